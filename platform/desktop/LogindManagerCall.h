#pragma once

#include <QDBusMessage>
#include <QString>

namespace tolm {

// The logind Manager call for method ("Reboot", "PowerOff"), interactive, not yet sent.
QDBusMessage logindManagerCall(const QString& method);

} // namespace tolm
