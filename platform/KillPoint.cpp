/*
 * Keeps a kill flag pointer per thread; the flag belongs to the installer and must outlive its use
 * there.
 */
#include "KillPoint.h"

namespace tolm {

namespace {
thread_local const std::atomic<bool>* t_killFlag = nullptr;
}

void setThreadKillFlag(const std::atomic<bool>* flag)
{
    t_killFlag = flag;
}

bool killRequested()
{
    return t_killFlag && t_killFlag->load(std::memory_order_acquire);
}

void killPoint()
{
    if (killRequested())
        throw JobKilled {};
}

} // namespace tolm
