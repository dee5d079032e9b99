#include "LogindSessionService.h"

#include "LogindManagerCall.h"

#include <QDBusConnection>

namespace tolm {

// Fire and forget: a refusal (no privilege, no logind, an inhibitor) leaves the program running
// and is not reported, so no reply is awaited.
void LogindSessionService::reboot()
{
    QDBusConnection::systemBus().send(logindManagerCall(QStringLiteral("Reboot")));
}

void LogindSessionService::powerOff()
{
    QDBusConnection::systemBus().send(logindManagerCall(QStringLiteral("PowerOff")));
}

} // namespace tolm
