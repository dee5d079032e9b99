#include "QtTestMain.h"

int main(int argc, char** argv)
{
    // The windows get their directory from the start-up: a handler that read the environment
    // instead would fail here, as this one cannot be created.
    qputenv("TOLMWIN_WINDIR", "/proc/self/no-windows-directory");
    return runQtTests(argc, argv);
}
