#include "KillPoint.h"

#include <new>
#include <pthread.h>
#include <system_error>

namespace tolm {

namespace {

thread_local const std::atomic<bool>* t_killFlag = nullptr;

// The token lies in plain storage: a thread_local with a destructor has the C library allocate at
// the thread's first use and abort when that fails (under a limit of address space), while the
// destructor of a thread-specific key needs no allocation.
struct TokenSlot {
    alignas(std::stop_token) unsigned char bytes[sizeof(std::stop_token)];
    bool held;

    std::stop_token& token() { return *std::launder(reinterpret_cast<std::stop_token*>(bytes)); }
    void release()
    {
        if (held) {
            token().~stop_token();
            held = false;
        }
    }
};
thread_local TokenSlot t_slot {};

pthread_key_t slotKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t made;
        if (int error = pthread_key_create(
                &made, [](void* slot) { static_cast<TokenSlot*>(slot)->release(); }))
            throw std::system_error(error, std::generic_category(), "pthread_key_create");
        return made;
    }();
    return key;
}

} // namespace

void setThreadKillFlag(const std::atomic<bool>* flag)
{
    t_killFlag = flag;
}

void setThreadKillToken(std::stop_token token)
{
    const pthread_key_t key = slotKey();
    t_slot.release();
    if (!token.stop_possible()) {
        pthread_setspecific(key, nullptr);
        return;
    }
    new (t_slot.bytes) std::stop_token(std::move(token));
    t_slot.held = true;
    // It fails only when no memory is left for a key past the first block of the thread's keys:
    // the token is then released by the next set on this thread rather than at the thread's end.
    pthread_setspecific(key, &t_slot);
}

std::stop_token threadKillToken()
{
    return t_slot.held ? t_slot.token() : std::stop_token();
}

bool killRequested()
{
    return (t_killFlag && t_killFlag->load(std::memory_order_acquire))
        || (t_slot.held && t_slot.token().stop_requested());
}

void killPoint()
{
    if (killRequested())
        throw JobKilled {};
}

} // namespace tolm
