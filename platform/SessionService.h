#pragma once

namespace tolm {

// Restart and shutdown of the machine. Both ask the session manager interactively, so that it
// may ask the user or refuse for lack of a privilege; the outcome is not reported back.
class SessionService {
public:
    virtual ~SessionService() = default;

    virtual void reboot() = 0;
    virtual void powerOff() = 0;
};

} // namespace tolm
