/*
 * Opens or shows a path by way of other programs. run() first builds the argument vector of the
 * fallback, then tries the file manager if the request allows it, and starts the vector directly
 * if no call could be made. When a call was made, the vector travels with it and is started from
 * the event loop if an error comes back. Failures go to stderr only; the caller learns of none.
 */
#include "SystemCommandLine.h"

#include "DetachedProcess.h"
#include "ProcessOpener.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace tolm {

namespace {
void note(const std::string& text)
{
    std::fprintf(stderr, "tolmwin: %s\n", text.c_str());
}
} // namespace

SystemCommandLine::SystemCommandLine(HostPathOf hostPathOf)
    : SystemCommandLine(std::move(hostPathOf), Options {})
{ }

SystemCommandLine::SystemCommandLine(HostPathOf hostPathOf, Options options)
    : m_hostPathOf(std::move(hostPathOf))
    , m_options(std::move(options))
{ }

SystemCommandLine::SystemCommandLine(DriveMap drives)
    : SystemCommandLine(std::move(drives), Options {})
{ }

// The lambda owns the map, so later changes to the caller's map have no effect here.
SystemCommandLine::SystemCommandLine(DriveMap drives, Options options)
    : SystemCommandLine([drives = std::move(drives)](
                            std::string_view listPath) { return drives.hostPath(listPath); },
        std::move(options))
{ }

std::string SystemCommandLine::fileUri(const std::string& hostPath)
{
    QByteArray bytes(hostPath.data(), qsizetype(hostPath.size()));
    return "file://" + QUrl::toPercentEncoding(bytes, "/").toStdString();
}

std::vector<std::string> SystemCommandLine::fallbackArguments(
    const CommandRequest& request, const std::string& opener) const
{
    return ProcessOpener(m_hostPathOf, opener, m_options.xdgOpen).arguments(request);
}

bool SystemCommandLine::showInFileManager(const CommandRequest& request,
    const std::string& hostPath, std::vector<std::string> fallback) const
{
    // Without an application object there is no event loop for the bus (a command-line run).
    if (!m_options.fileManagerOverDBus || !QCoreApplication::instance())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QString method = request.selectsFile() ? "ShowItems" : "ShowFolders";
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", method);
    // Both methods take a list of URIs and a start-up id, which is left empty.
    call << QStringList { QString::fromStdString(fileUri(hostPath)) } << QString();
    // One answer comes per call, the timeout's included, so xdg-open runs at most once; a reply
    // that comes after the timeout is dropped by the bus library.
    auto* watcher
        = new QDBusPendingCallWatcher(bus.asyncCall(call, m_options.fileManagerTimeoutMs));
    // The handler captures the vector by value and not this, so it still works if the service is
    // gone when the answer comes.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
        [fallback = std::move(fallback)](QDBusPendingCallWatcher* done) {
            done->deleteLater();
            if (!done->isError())
                return;
            // No file manager on the bus is common enough to pass in silence.
            if (done->error().type() != QDBusError::ServiceUnknown)
                note("the file manager did not answer (" + done->error().name().toStdString()
                    + "); trying " + fallback[0]);
            if (!spawnDetached(fallback))
                note("cannot start " + fallback[0]);
        });
    // True means only that the call is on its way; run() must then not start the vector itself, or
    // the path could open twice.
    return true;
}

void SystemCommandLine::run(const CommandRequest& request, ShowMode)
{
    const char* openerVariable = std::getenv("TOLMWIN_OPENER");
    // A variable that is set but empty counts as unset.
    std::string opener = openerVariable ? openerVariable : "";
    std::vector<std::string> argv = fallbackArguments(request, opener);
    // This check also guards what follows: past it the path has a host path, so the optional can
    // be dereferenced, and argv[0] exists.
    if (argv.empty()) {
        note("no drive behind " + request.path);
        return;
    }
    // A chosen opener takes precedence over the file manager, and Start requests never go to it.
    if (opener.empty() && request.verb != CommandRequest::Verb::Start
        && showInFileManager(request, *m_hostPathOf(request.path), argv))
        return;
    if (!spawnDetached(argv))
        note("cannot start " + argv[0]);
}

bool SystemCommandLine::spawnDetached(const std::vector<std::string>& argv)
{
    return DetachedProcess::start(argv) == 0;
}

} // namespace tolm
