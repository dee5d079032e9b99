/*
 * Hands a request to the window's bus name if that is registered; otherwise keeps it in m_pending,
 * starts the program and sends it when the watcher sees the name appear. A timer drops the request
 * if that takes too long. m_pending being set also means that a start is under way, so each way
 * out of the wait must clear it.
 */
#include "WindowLauncher.h"

#include "SystemCommandLine.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <chrono>
#include <cstdio>
#include <utility>

namespace tolm {

WindowLauncher::WindowLauncher(QString program, QObject* parent)
    : QObject(parent)
    , m_program(std::move(program))
    , m_watcher(QString::fromLatin1(ServiceName), QDBusConnection::sessionBus(),
          QDBusServiceWatcher::WatchForRegistration)
{
    using namespace std::chrono_literals;
    m_patience.setSingleShot(true);
    m_patience.setInterval(30s); // a first start on a cold disk, with the settings file
    connect(&m_patience, &QTimer::timeout, this, &WindowLauncher::giveUp);
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // The name can also appear when no request is waiting.
        if (!m_pending)
            return;
        m_patience.stop();
        // Emptied before sending, so a later registration cannot send the same request again.
        send(*std::exchange(m_pending, std::nullopt));
    });
}

void WindowLauncher::present(const QString& text, const QString& startupId)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface() && bus.interface()->isServiceRegistered(QString::fromLatin1(ServiceName))) {
        send({ text, startupId });
        return;
    }
    // Read before the assignment below, which would make it true for the first request too, and
    // nothing would be started.
    bool starting = m_pending.has_value();
    m_pending = Request { text, startupId }; // the newest wins when the window is on its way
    if (starting)
        return;
    if (!SystemCommandLine::spawnDetached({ m_program.toStdString() })) {
        std::fprintf(stderr, "tolmwin search-provider: cannot start %s\n", qPrintable(m_program));
        m_pending.reset();
        return;
    }
    // Runs from the start of the program; newer requests do not extend it.
    m_patience.start();
}

void WindowLauncher::send(const Request& request)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(ServiceName),
        QString::fromLatin1(ObjectPath), QString::fromLatin1(Interface),
        QStringLiteral("OpenFolderMode"));
    call << request.text << request.startupId;
    QDBusConnection::sessionBus().asyncCall(call);
}

void WindowLauncher::giveUp()
{
    std::fprintf(stderr, "tolmwin search-provider: the window did not come onto the bus\n");
    // The next present() may start the program again.
    m_pending.reset();
}

} // namespace tolm
