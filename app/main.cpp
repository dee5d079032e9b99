#include "WindowedStart.h"

int main(int argc, char** argv)
{
    return tolm::runWindowedStart(argc, argv);
}
