#include "DetachedProcess.h"

#include "ExecArguments.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolm {

int DetachedProcess::start(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return EINVAL;
    std::vector<char*> args = execArguments(argv);

    // The exec's outcome comes back through a close-on-exec pipe: it stays silent when the
    // exec succeeds and carries errno when it fails.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return errno;
    UniqueFd reportRead(ends[0]);
    UniqueFd reportWrite(ends[1]);
    const int report[2] = { ends[0], ends[1] };
    pid_t child = ::fork();
    if (child < 0)
        return errno;
    if (child == 0) {
        // The intermediate child leaves at once, so the program is adopted by init and the
        // caller never has to reap it. Only async-signal-safe calls from here on.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                int err = errno;
                ssize_t ignored = ::write(report[1], &err, sizeof err);
                (void)ignored;
            }
            ::_exit(grandchild < 0 ? 127 : 0);
        }
        ::execvp(args[0], args.data());
        int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    reportWrite.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) { }
    reportRead.reset();
    if (n == sizeof err && err != 0)
        return err;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : ECHILD;
}

} // namespace tolm
