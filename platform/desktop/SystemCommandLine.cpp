#include "SystemCommandLine.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolm {

namespace {
std::string parentOf(const std::string& hostPath)
{
    size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}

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
    std::optional<std::string> host = m_hostPathOf(request.path);
    // Only absolute host paths are passed on, so none can be taken for an option.
    if (!host || host->empty() || host->front() != '/')
        return {};
    if (!opener.empty())
        return { opener, CommandRequest::verbName(request.verb), *host };
    if (request.selectsFile())
        return { m_options.xdgOpen, parentOf(*host) };
    return { m_options.xdgOpen, *host };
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
    call << QStringList { QString::fromStdString(fileUri(hostPath)) } << QString();
    // One answer comes per call, the timeout's included, so xdg-open runs at most once; a reply
    // that comes after the timeout is dropped by the bus library.
    auto* watcher
        = new QDBusPendingCallWatcher(bus.asyncCall(call, m_options.fileManagerTimeoutMs));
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
    return true;
}

void SystemCommandLine::run(const CommandRequest& request, ShowMode)
{
    const char* openerVariable = std::getenv("TOLMWIN_OPENER");
    std::string opener = openerVariable ? openerVariable : "";
    std::vector<std::string> argv = fallbackArguments(request, opener);
    if (argv.empty()) {
        note("no drive behind " + request.path);
        return;
    }
    if (opener.empty() && request.verb != CommandRequest::Verb::Start
        && showInFileManager(request, *m_hostPathOf(request.path), argv))
        return;
    if (!spawnDetached(argv))
        note("cannot start " + argv[0]);
}

bool SystemCommandLine::spawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The exec's outcome comes back through a close-on-exec pipe: it stays silent when the
    // exec succeeds and carries errno when it fails.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // The intermediate child leaves at once, so the program is adopted by init and the
        // caller never has to reap it. Only async-signal-safe calls from here on.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 127 : 0);
        ::execvp(args[0], args.data());
        int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) { }
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

} // namespace tolm
