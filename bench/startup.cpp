// Runs several commands turn about, each to its end with its output thrown away, and prints the
// median wall time of each in microseconds, one line per command: the start-up of a program
// measured without a shell or a timing program in between.
//   bench_startup RUNS COMMAND... [';' COMMAND...]...

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup RUNS COMMAND... [';' COMMAND...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == ";")
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    for (auto& command : commands)
        command.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::vector<double>> times(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t c = 0; c < commands.size(); ++c) {
            auto start = std::chrono::steady_clock::now();
            pid_t pid;
            if (posix_spawn(&pid, commands[c][0], &actions, nullptr, commands[c].data(), environ)
                != 0) {
                std::fprintf(stderr, "cannot start %s\n", commands[c][0]);
                return 1;
            }
            int status;
            waitpid(pid, &status, 0);
            times[c].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    for (auto& t : times) {
        std::sort(t.begin(), t.end());
        std::printf("%.0f\n", t[t.size() / 2]);
    }
    return 0;
}
