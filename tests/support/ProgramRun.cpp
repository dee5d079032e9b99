/*
 * Runs a program to its end and gathers its exit status and both outputs. The environment is
 * merged in a map and then laid out as the null-terminated pointer arrays that posix_spawnp takes.
 * The child writes into two files in the work folder, which are read once it has ended and then
 * deleted.
 */
#include "ProgramRun.h"

#include "FixtureTree.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tolm::test {

ProgramRun ProgramRun::run(const std::vector<std::string>& argv,
    const std::map<std::string, std::optional<std::string>>& env, const std::string& workDir)
{
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // The first '=' splits the entry, so "A=b=c" gives the name A and the value "b=c".
        size_t eq = entry.find('=');
        if (eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    // These pointers reach into the strings of entries, which must not grow or change from here
    // until the spawn.
    std::vector<char*> envp;
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The outputs go to files, so that neither can fill a pipe while the other is read.
    std::string outPath = workDir + "/.run.out", errPath = workDir + "/.run.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(
        &actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(
        &actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The change of folder comes after the opens: a relative workDir is then resolved from this
    // process's folder, as it is when the files are read back.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    ProgramRun result;
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        result.err = "cannot start " + argv[0];
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // A wait interrupted by a signal returns -1 and is taken up again.
    while (::waitpid(pid, &status, 0) < 0) { }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = fileContent(outPath);
    result.err = fileContent(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

} // namespace tolm::test
