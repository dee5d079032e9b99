#include "LogindManagerCall.h"

namespace tolm {

QDBusMessage logindManagerCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        method);
    call << true; // interactive: polkit may ask the user for authorisation
    call.setAutoStartService(false);
    return call;
}

} // namespace tolm
