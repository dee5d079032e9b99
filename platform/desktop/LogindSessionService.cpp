#include "LogindSessionService.h"

#include <QDBusConnection>

namespace tolm {

QDBusMessage LogindSessionService::managerCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        method);
    call << true; // interactive: polkit may ask the user for authorisation
    call.setAutoStartService(false);
    return call;
}

// Fire and forget: a refusal (no privilege, no logind, an inhibitor) leaves the program running
// and is not reported, so no reply is awaited.
void LogindSessionService::reboot()
{
    QDBusConnection::systemBus().send(managerCall(QStringLiteral("Reboot")));
}

void LogindSessionService::powerOff()
{
    QDBusConnection::systemBus().send(managerCall(QStringLiteral("PowerOff")));
}

} // namespace tolm
