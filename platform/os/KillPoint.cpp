/*
 * A thread's job can be stopped by either of two sources, a flag or a stop token, both kept per
 * thread and polled together.
 */
#include "KillPoint.h"

namespace tolm {

namespace {
// Borrowed: the flag must outlive its installation here.
thread_local const std::atomic<bool>* t_killFlag = nullptr;
thread_local std::stop_token t_killToken;
} // namespace

void setThreadKillFlag(const std::atomic<bool>* flag)
{
    t_killFlag = flag;
}

void setThreadKillToken(std::stop_token token)
{
    t_killToken = std::move(token);
}

std::stop_token threadKillToken()
{
    return t_killToken;
}

bool killRequested()
{
    return (t_killFlag && t_killFlag->load(std::memory_order_acquire))
        || t_killToken.stop_requested();
}

void killPoint()
{
    if (killRequested())
        throw JobKilled {};
}

} // namespace tolm
