/*
 * Sets a process-wide signal disposition, which programs started by exec inherit.
 */
#include "FileSizeSignal.h"

#include <csignal>

namespace tolm {

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tolm
