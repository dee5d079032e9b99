#pragma once

#include <QString>
#include <string>

namespace tolm::test {

// A dbus-daemon of our own for the length of a test; DBUS_SESSION_BUS_ADDRESS points at it.
// Its services start with the environment of the test process at the bus's creation.
class PrivateBus {
public:
    // A session bus; with serviceDir, one that starts the services of the .service files there
    // (and only those).
    explicit PrivateBus(const std::string& serviceDir = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool started() const { return m_pid > 0 && !m_address.isEmpty(); }
    const QString& address() const { return m_address; }

private:
    QString m_address;
    int m_pid = 0;
    std::string m_config;
};

} // namespace tolm::test
