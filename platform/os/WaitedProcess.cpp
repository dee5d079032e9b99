#include "WaitedProcess.h"

#include "ExecArguments.h"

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
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return { errno };
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return { err };
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
            ::close(null);
        }
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execvp(args[0], args.data());
        const int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) { }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (n == sizeof err && err != 0)
        return { err };
    if (WIFSIGNALED(status))
        return { 0, -1, WTERMSIG(status) };
    return { 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

std::string WaitedProcess::failure(const std::string& name, const Outcome& outcome)
{
    if (outcome.startError)
        return "cannot start " + name + ": " + std::strerror(outcome.startError);
    if (outcome.signal)
        return name + " was ended by signal " + std::to_string(outcome.signal);
    if (outcome.exitStatus != 0)
        return name + " ended with status " + std::to_string(outcome.exitStatus);
    return {};
}

} // namespace tolm
