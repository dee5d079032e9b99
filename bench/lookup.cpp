// The open-folder lookup on a 10,000,000-line list against four runs of grep -F -i -c of a text
// that matches nothing, side by side in one run: (a) no match, with a freshly written settings
// file; (b) a text inside a tenth of all folder names and no exact name, the cursor mid-list;
// (c) a path text with a backslash that only the last line holds, the cursor mid-list. Prints
// each time, its ratio and the peak memory of a process that runs the lookup once, beside the
// same on a 1,000-line list. Not run by ./test.
//   bench/lookup.sh [work directory]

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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr const char* Nothing = "qzxjvq";
constexpr const char* Inside = "midq"; // inside every tenth name, never a whole name
constexpr const char* PathText = "lastfolder\\final";

struct List {
    std::string dir;
    std::string middle; // a line in the middle, the cursor of (b) and (c)
    std::string afterMiddle; // the first line after it whose name holds Inside
    std::string last;
};

// Folder lines like a scan writes them: drive blocks, depth first, names of mixed length.
List writeList(const std::string& dir, long lines)
{
    const char* words[] = { "Documents", "src", "Projects", "node_modules", "lib", "Music",
        "Photos 2019", "build", "include", "share", "Videos", "tmp", "cache", "Downloads" };
    fs::create_directories(dir);
    List list { dir, {}, {}, {} };
    std::ofstream out(dir + "/tolmwin.dat", std::ios::binary);
    long written = 0;
    auto put = [&](const std::string& line) {
        out << line << "\r\n";
        if (++written == lines / 2)
            list.middle = line;
        else if (written > lines / 2 && list.afterMiddle.empty()
            && line.substr(line.rfind('\\')).find(Inside) != std::string::npos)
            list.afterMiddle = line;
    };
    for (char drive = 'C'; written < lines - 1; drive = drive == 'Y' ? 'C' : drive + 1) {
        std::string root = std::string(1, drive) + ":\\";
        put(root);
        for (int a = 0; a < 100 && written < lines - 1; ++a) {
            std::string first = root + words[a % 14] + std::to_string(a);
            put(first);
            for (int b = 0; b < 50 && written < lines - 1; ++b) {
                std::string second = first + "\\" + words[(a + b) % 14] + "_" + std::to_string(b);
                put(second);
                for (int c = 0; c < 40 && written < lines - 1; ++c) {
                    std::string name = words[(a + b + c) % 14];
                    if ((written + c) % 10 == 0)
                        name.insert(name.size() / 2, Inside);
                    put(second + "\\" + name + std::to_string(c));
                }
            }
        }
    }
    list.last = "Z:\\lastfolder\\final";
    put(list.last);
    return list;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void runGrep(const std::string& list)
{
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        ::execlp(
            "grep", "grep", "-F", "-i", "-c", Nothing, list.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

struct Case {
    const char* name;
    const char* text;
    bool cursorMid;
};

// One lookup of a case; returns what it did: the folder opened, or the last message.
std::string lookup(const List& list, const Case& c, const DriveMap& drives)
{
    SettingsFile settings(list.dir + "/tolmwin.ini");
    SettingsFile::Lines lines = SettingsFile::freshLines();
    if (c.cursorMid)
        lines[SettingsFile::CursorLine - 1] = list.middle;
    settings.writeLines(lines);
    RecordingMessageBox boxes;
    RecordingCommandLine commands;
    OpenFolderLookup(boxes, commands, drives, list.dir + "/tolmwin.dat", settings)
        .run(c.text, false);
    if (!commands.commandLines().empty())
        return commands.commandLines().back();
    return boxes.texts().empty() ? "" : boxes.texts().back();
}

// The peak memory, in KiB, of a process that runs the lookup once.
long peakOfOneLookup(const List& list, const Case& c, const DriveMap& drives)
{
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        lookup(list, c, drives);
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage { };
    ::wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string work = argc > 1 ? argv[1] : "/tmp/tolm-bench-lookup";
    const long lines = argc > 2 ? std::stol(argv[2]) : 10'000'000;
    std::fprintf(stderr, "writing the lists under %s ...\n", work.c_str());
    const List big = writeList(work + "/big", lines);
    const List small = writeList(work + "/small", 1000);

    // The folders that the cases open exist; every other line names a folder that does not.
    DriveMap drives;
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        drives.set(letter, work + "/drive" + std::string(1, letter));
    for (const List* list : { &big, &small }) {
        for (const std::string& line : { list->afterMiddle, list->last })
            fs::create_directories(*drives.hostPath(line));
    }

    const Case cases[] = {
        { "(a) nothing, fresh settings", Nothing, false },
        { "(b) in a tenth of names   ", Inside, true },
        { "(c) path, last line only  ", PathText, true },
    };
    const std::string listPath = big.dir + "/tolmwin.dat";
    std::printf("list: %ld lines, %.1f MB\n", lines, double(fs::file_size(listPath)) / 1e6);
    for (int i = 0; i < 2; ++i)
        runGrep(listPath); // warm the cache for both sides

    bool right = true;
    double worst = 0;
    for (const Case& c : cases) {
        double mine = 1e9, greps = 1e9;
        std::string outcome;
        // Turn about, so that a busy moment of the machine does not fall on one side only.
        for (int round = 0; round < 5; ++round) {
            auto start = Clock::now();
            outcome = lookup(big, c, drives);
            mine = std::min(mine, seconds(Clock::now() - start));
            start = Clock::now();
            for (int g = 0; g < 4; ++g)
                runGrep(listPath);
            greps = std::min(greps, seconds(Clock::now() - start));
        }
        const std::string expected = c.text == Nothing
            ? std::string("No Such Thing As ") + Nothing + "."
            : "explorer " + (c.text == Inside ? big.afterMiddle : big.last);
        const bool ok = outcome == expected;
        right = right && ok;
        worst = std::max(worst, mine / greps);
        std::printf("%s lookup %.3f s, 4 x grep %.3f s, ratio %.3f; peak %ld KiB (1,000 lines: "
                    "%ld KiB)%s\n",
            c.name, mine, greps, mine / greps, peakOfOneLookup(big, c, drives),
            peakOfOneLookup(small, c, drives), ok ? "" : ("  WRONG: " + outcome).c_str());
    }
    std::printf("worst ratio %.3f (aim at most 0.3, stretch 0.15)\n", worst);
    return right ? 0 : 1;
}
