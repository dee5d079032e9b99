// The cost of the exclusion rules in the walk: scans one drive on one thread, turn about, without
// rules (an empty tolmwin.exclude) and with four host paths below the drive's root and ten name
// patterns that name none of its folders (or the lines of RULES, a file), checks that both
// lists are the same, and prints the medians of wall and CPU time and their ratios; then the
// decision alone, the rules tried on every name of the list, in nanoseconds a folder. Not run by
// ./test.
//   bench/exclude_bench.sh runs it; bench_exclusions TREE [RUNS [RULES]]

#include "DriveScanner.h"
#include "ExclusionRules.h"
#include "FolderExclusions.h"
#include "StderrMessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

using namespace tolm;
using Clock = std::chrono::steady_clock;

namespace {

// The process's CPU time, and in user the part of it outside the kernel, where the rules run.
double cpuSeconds(double& user)
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    user = seconds(usage.ru_utime);
    return user + seconds(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    std::vector<double> wall, cpu, user;
};

std::string scan(const std::string& tree, const std::string& windir, Timing& timing)
{
    StderrMessageBox boxes;
    DriveScanner scanner(DriveMap::fromSpecification("C=" + tree), windir, boxes);
    scanner.setWalkThreads(1);
    scanner.beginRun();
    bool first = true;
    const Clock::time_point start = Clock::now();
    double user = 0;
    double userAfter = 0;
    const double cpu = cpuSeconds(user);
    scanner.ButtonXClick(DriveNumber::C(), first);
    timing.cpu.push_back(cpuSeconds(userAfter) - cpu);
    timing.user.push_back(userAfter - user);
    timing.wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    std::ifstream in(scanner.tempPath(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    scanner.abandonRun();
    return bytes.str();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_exclusions TREE [RUNS [RULES]]\n");
        return 2;
    }
    const std::string tree = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    const std::string work = std::filesystem::temp_directory_path() / "tolm-bench-exclusions";
    std::filesystem::create_directories(work + "/plain");
    std::filesystem::create_directories(work + "/rules");
    std::ofstream(work + "/plain/tolmwin.exclude").flush();
    std::vector<std::string> lines { tree + "/tmp", tree + "/var/tmp", tree + "/var/cache",
        tree + "/var/spool", "node_modules", "__pycache__", "build", "target", "dist", "CVS",
        ".git", "*.bak", "*~", "cache*" };
    std::string label = "4 paths and 10 names";
    if (argc > 3) {
        std::ifstream in(argv[3]);
        lines.clear();
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        label = std::to_string(lines.size()) + " rules of " + argv[3];
    }
    ExclusionRules::write(work + "/rules", lines);

    Timing plain, rules;
    const std::string list = scan(tree, work + "/plain", plain);
    if (scan(tree, work + "/rules", rules) != list) {
        std::fprintf(stderr, "the lists differ\n");
        return 1;
    }
    plain = rules = {};
    // ABBA: what one run leaves to the next (its list's pages being written back) falls on
    // both sides alike.
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            scan(tree, work + "/plain", plain);
            scan(tree, work + "/rules", rules);
        } else {
            scan(tree, work + "/rules", rules);
            scan(tree, work + "/plain", plain);
        }
    }
    const double folders = double(std::count(list.begin(), list.end(), '\n'));
    std::printf("%.0f folders on one thread, %d runs each: without rules %.3f s (CPU %.3f s), "
                "with %s %.3f s (CPU %.3f s): wall %.3f, CPU %.3f of without; outside the "
                "kernel %.3f s and %.3f s\n",
        folders, runs, median(plain.wall), median(plain.cpu), label.c_str(), median(rules.wall),
        median(rules.cpu), median(rules.wall) / median(plain.wall),
        median(rules.cpu) / median(plain.cpu), median(plain.user), median(rules.user));

    // The decision alone, for every folder of the list, against the walk's time a folder.
    const FolderExclusions exclusions(
        ExclusionRules::fromDirectory(work + "/rules"), "C:\\", { tree });
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t from = list.find("\r\n") + 2;
    while (from < list.size()) {
        const std::size_t end = list.find("\r\n", from);
        const std::size_t cut = list.rfind('\\', end);
        entries.emplace_back(list.substr(from, std::max<std::size_t>(cut, 3) - from),
            list.substr(cut + 1, end - cut - 1));
        from = end + 2;
    }
    std::size_t admitted = 0;
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < 5; ++round)
        for (const auto& [parent, name] : entries)
            admitted += exclusions.admits(parent, parent.size() == 3 ? 0 : 1, name);
    const double perFolder
        = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / 5 / folders;
    std::printf("the decision alone: %.1f ns a folder (%zu admitted), %.2f %% of the walk's "
                "%.0f ns a folder\n",
        perFolder, admitted / 5, 100 * perFolder / (median(plain.wall) / folders * 1e9),
        median(plain.wall) / folders * 1e9);
    std::filesystem::remove_all(work);
    return 0;
}
