#pragma once

#include "SessionService.h"

namespace tolm {

// Restart and shutdown through systemd-logind on the system bus. Only the program's start-up
// creates one: nothing else may reach a real shutdown.
class LogindSessionService : public SessionService {
public:
    void reboot() override;
    void powerOff() override;
};

} // namespace tolm
