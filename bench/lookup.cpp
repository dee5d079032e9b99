// The worst open-folder lookup (a text that matches nothing, after a cursor in the middle, so
// the cursor search and all three passes read the whole list) against four runs of
// grep -F -i -c over the same million-line list. Prints both times and their ratio, and the
// lookup's time when every pass reads the list (no skipping of reads that cannot match).

#include "DriveMap.h"
#include "OpenFolderLookup.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Lines = 1000000;
constexpr const char* Text = "qzxjvq";

// Folder lines like a scan writes them: drive blocks, depth first, names of mixed length.
void writeList(const std::string& path, std::string& middle)
{
    const char* words[] = { "Documents", "src", "Projects", "node_modules", "lib", "Music",
        "Photos 2019", "build", "include", "share", "Videos", "tmp", "cache", "Downloads" };
    std::ofstream out(path, std::ios::binary);
    int written = 0;
    for (char drive = 'C'; written < Lines; ++drive) {
        std::string root = std::string(1, drive) + ":\\";
        out << root << "\r\n";
        ++written;
        for (int a = 0; a < 100 && written < Lines; ++a) {
            std::string first = root + words[a % 14] + std::to_string(a);
            out << first << "\r\n";
            ++written;
            for (int b = 0; b < 50 && written < Lines; ++b) {
                std::string second = first + "\\" + words[(a + b) % 14] + "_" + std::to_string(b);
                out << second << "\r\n";
                ++written;
                for (int c = 0; c < 40 && written < Lines; ++c) {
                    std::string third = second + "\\" + words[(a + b + c) % 14] + std::to_string(c);
                    out << third << "\r\n";
                    if (++written == Lines / 2)
                        middle = third;
                }
            }
        }
    }
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void runGrep(const std::string& list)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        ::execlp("grep", "grep", "-F", "-i", "-c", Text, list.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

template <typename F> double best(int runs, F f)
{
    double least = 1e9;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        least = std::min(least, seconds(Clock::now() - start));
    }
    return least;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : "/tmp/tolm-bench-lookup";
    std::filesystem::create_directories(dir);
    std::string list = dir + "/tolmwin.dat";
    std::string middle;
    writeList(list, middle);
    SettingsFile settings(dir + "/tolmwin.ini");
    SettingsFile::Lines lines = SettingsFile::freshLines();
    lines[SettingsFile::CursorLine - 1] = middle;
    settings.writeLines(lines);

    DriveMap drives;
    RecordingMessageBox boxes;
    RecordingCommandLine commands;
    bool skipReads = true;
    auto lookup = [&] {
        OpenFolderLookup search(boxes, commands, drives, list, settings);
        search.setSkipReadsThatCannotMatch(skipReads);
        search.run(Text, false);
    };
    auto fourGreps = [&] {
        for (int i = 0; i < 4; ++i)
            runGrep(list);
    };
    lookup();
    fourGreps();
    double lookupTime = best(5, lookup);
    skipReads = false;
    double readingTime = best(5, lookup);
    double grepTime = best(3, fourGreps);

    bool noMatch = boxes.texts().back() == std::string("No Such Thing As ") + Text + ".";
    std::printf("list: %d lines, %.1f MB\n", Lines, double(std::filesystem::file_size(list)) / 1e6);
    std::printf("lookup (cursor search + 3 passes):          %.3f s%s\n", lookupTime,
        noMatch ? "" : "  (WRONG: it matched)");
    std::printf("  the same, every pass reading the list:    %.3f s\n", readingTime);
    std::printf("4 x grep -F -i -c:                          %.3f s\n", grepTime);
    std::printf("ratio: %.3f (aim: at most 0.35); every pass reading: %.3f\n",
        lookupTime / grepTime, readingTime / grepTime);
    return noMatch ? 0 : 1;
}
