#pragma once

#include <atomic>

namespace tolm {

// Thrown by killPoint() to unwind a job that is being killed; it is not an error and is never
// reported. Only the worker-thread component catches it.
struct JobKilled { };

// Installs the flag that killPoint() checks on the calling thread (nullptr removes it). The
// worker-thread component installs it for each worker; threads without one are never killed.
void setThreadKillFlag(const std::atomic<bool>* flag);

// True when the calling thread's job has been asked to stop.
bool killRequested();

// Throws JobKilled when the calling thread's job has been asked to stop. Jobs call it at every
// unit of work (each folder entered, each list line) and in every wait for the main thread.
void killPoint();

} // namespace tolm
