/*
 * Starts a program with fork and exec, waits for its end and tells apart three endings: it never
 * started, a signal ended it, or it exited. A pipe carries the exec's errno from child to parent,
 * and waitpid supplies the rest. The failure text is made from that outcome alone.
 */
#include "WaitedProcess.h"

#include "ExecArguments.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolm {

WaitedProcess::Outcome WaitedProcess::run(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return { EINVAL };
    std::vector<char*> args = execArguments(argv);

    // The exec's errno comes back through a close-on-exec pipe, which stays silent on success.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return { errno };
    UniqueFd reportRead(ends[0]);
    UniqueFd reportWrite(ends[1]);
    const int report[2] = { ends[0], ends[1] };
    const pid_t child = ::fork();
    if (child < 0)
        return { errno };
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        UniqueFd null(::open("/dev/null", O_RDONLY));
        if (null.isOpen()) {
            ::dup2(null.get(), STDIN_FILENO);
            null.reset();
        }
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execvp(args[0], args.data());
        const int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    // The parent's copy of the write end must go first: while it is open, the read below would
    // never see end of file after a successful exec.
    reportWrite.reset();
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) { }
    reportRead.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // By now the child has been waited for, so this return leaves no zombie behind.
    if (n == sizeof err && err != 0)
        return { err };
    if (WIFSIGNALED(status))
        return { 0, -1, WTERMSIG(status) };
    return { 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

std::string WaitedProcess::failure(const std::string& name, const Outcome& outcome)
{
    // The order matters: an outcome with a start error or a signal also has exitStatus -1, so the
    // status is judged last.
    if (outcome.startError)
        return "cannot start " + name + ": " + std::strerror(outcome.startError);
    if (outcome.signal)
        return name + " was ended by signal " + std::to_string(outcome.signal);
    if (outcome.exitStatus != 0)
        return name + " ended with status " + std::to_string(outcome.exitStatus);
    return {};
}

} // namespace tolm
