#include "PrivateBus.h"
#include "QtTestMain.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // The session bus of every test here: the program's connection to it, once made, stays for
    // the process.
    tolm::test::PrivateBus bus;
    if (!bus.started()) {
        std::fprintf(stderr, "no dbus-daemon for a private session bus\n");
        return 1;
    }
    return runQtTests(argc, argv);
}
