/*
 * Starts a forked dbus-daemon through a shell and reads its address and process id from the first
 * two lines it prints. The constructor then puts the address into the environment, so clients that
 * look up the session bus afterwards find this daemon. The destructor ends the daemon by that
 * process id and removes the configuration file, which is made only for a given service folder.
 */
#include "PrivateBus.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace tolm::test {

PrivateBus::PrivateBus(const std::string& serviceDir)
{
    std::string command = "dbus-daemon --fork --print-address=1 --print-pid=1";
    if (serviceDir.empty()) {
        command += " --session";
    } else {
        char name[] = "/tmp/tolm-bus-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        m_config = name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the daemon reads it.
        std::ofstream(m_config) << "<busconfig><type>session</type>"
                                   "<listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                                   "<servicedir>"
                                << serviceDir
                                << "</servicedir>"
                                   "<policy context=\"default\">"
                                   "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                   "<allow eavesdrop=\"true\"/>"
                                   "<allow own=\"*\"/></policy></busconfig>";
        command += " --config-file=" + m_config;
    }
    FILE* out = ::popen(command.c_str(), "r");
    char address[512] = {}, pid[32] = {};
    // Both lines must arrive; otherwise m_pid stays 0 and started() is false.
    if (out && std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out)) {
        m_address = QString::fromUtf8(address).trimmed();
        m_pid = std::atoi(pid);
    }
    if (out)
        ::pclose(out);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8().constData(), 1);
}

PrivateBus::~PrivateBus()
{
    // A pid of 0 would send the signal to the whole process group of the test.
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
    if (!m_config.empty())
        ::unlink(m_config.c_str());
}

} // namespace tolm::test
