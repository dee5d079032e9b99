/*
 * Runs this executable's tests under the QApplication that runQtTests sets up.
 */
#include "QtTestMain.h"

int main(int argc, char** argv)
{
    return runQtTests(argc, argv);
}
