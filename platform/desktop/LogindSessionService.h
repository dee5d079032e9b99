#pragma once

#include "SessionService.h"

#include <QDBusMessage>

namespace tolm {

// Restart and shutdown through systemd-logind on the system bus. Only the program's start-up
// creates one: nothing else may reach a real shutdown.
class LogindSessionService : public SessionService {
public:
    void reboot() override;
    void powerOff() override;

    // The logind Manager call for method ("Reboot", "PowerOff"), interactive, not yet sent.
    static QDBusMessage managerCall(const QString& method);
};

} // namespace tolm
