#pragma once

#include "SessionService.h"

#include <vector>

namespace tolm {

// Test fake: records each request and does nothing else.
class RecordingSessionService : public SessionService {
public:
    enum class Request { Reboot, PowerOff };

    void reboot() override { m_requests.push_back(Request::Reboot); }
    void powerOff() override { m_requests.push_back(Request::PowerOff); }

    const std::vector<Request>& requests() const { return m_requests; }

private:
    std::vector<Request> m_requests;
};

} // namespace tolm
