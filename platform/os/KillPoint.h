#pragma once

#include <atomic>
#include <stop_token>

namespace tolm {

// Thrown by killPoint() to unwind a job that is being killed; it is not an error and is never
// reported. Only the worker-thread component catches it.
struct JobKilled { };

// Installs the flag that killPoint() checks on the calling thread (nullptr removes it). Handy for
// tests of a job body; a flag set this way does not wake waits (use a token for that).
void setThreadKillFlag(const std::atomic<bool>* flag);

// Installs the kill request of the calling thread's job as a stop token (a default token removes
// it). The worker-thread component installs one for each worker.
void setThreadKillToken(std::stop_token token);

// The calling thread's kill token, for waits that must end when the job is killed (for example
// std::condition_variable_any::wait with a stop token). A thread without a job gets a token that
// never stops.
std::stop_token threadKillToken();

// True when the calling thread's job has been asked to stop.
bool killRequested();

// Throws JobKilled when the calling thread's job has been asked to stop. Jobs call it at every
// unit of work (each folder entered, each list line) and in every wait for the main thread, and
// after a system call that failed with EINTR (the kill interrupts slow calls with a signal).
void killPoint();

} // namespace tolm
