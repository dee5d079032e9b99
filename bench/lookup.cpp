// The open-folder lookup on a 10,000,000-line list, both the class and the real `tolmwin cd`,
// against four runs of grep -F -i -c of a text that matches nothing, turn about in one run: (a)
// no match, with a freshly written settings file; (b) a text inside a tenth of all folder names
// and no exact name, the cursor mid-list; (c) a path text with a backslash that only the last line
// holds, the cursor mid-list. Prints the medians, their ratios, what tolmwin cd printed (checked
// against the folder expected) and the peak memory of a lookup and of tolmwin cd, beside the same
// on a 1,000-line list. Not run by ./test.
//   bench/lookup.sh [work directory] [lines]
//   bench_lookup WORK LINES TOLMWIN
#include "DriveMap.h"
#include "OpenFolderLookup.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tolm;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr const char* Nothing = "qzxjvq";
constexpr const char* Inside = "midq"; // inside every tenth name, never a whole name
constexpr const char* PathText = "lastfolder\\final";
constexpr int Rounds = 7;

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

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Child {
    double seconds = 0;
    long peakKiB = 0;
    int status = 0;
};

// Runs argv with its standard output and error into the file out, and TOLMWIN_WINDIR set to
// windir when one is given.
Child run(
    const std::vector<std::string>& argv, const std::string& out, const std::string& windir = {})
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);
    const auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!windir.empty())
            ::setenv("TOLMWIN_WINDIR", windir.c_str(), 1);
        if (!std::freopen(out.c_str(), "w", stdout))
            ::_exit(127);
        ::dup2(::fileno(stdout), STDERR_FILENO);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    Child child;
    struct rusage usage { };
    ::wait4(pid, &child.status, 0, &usage);
    child.seconds = seconds(Clock::now() - start);
    child.peakKiB = usage.ru_maxrss;
    return child;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
    const char* name;
    const char* text;
    bool cursorMid;
};

// A settings file as the case starts from: fresh, or with the cursor on the middle line.
void writeSettings(const List& list, const Case& c)
{
    SettingsFile::Lines lines = SettingsFile::freshLines();
    if (c.cursorMid)
        lines[SettingsFile::CursorLine - 1] = list.middle;
    SettingsFile(list.dir + "/tolmwin.ini").writeLines(lines);
}

// One lookup of a case; returns what it did: the folder opened, or the last message.
std::string lookup(const List& list, const Case& c, const DriveMap& drives)
{
    SettingsFile settings(list.dir + "/tolmwin.ini");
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
    writeSettings(list, c);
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
    const std::string tolmwin = argc > 3 ? argv[3] : "build-bench/tolmwin";
    std::fprintf(stderr, "writing the lists under %s ...\n", work.c_str());
    const List big = writeList(work + "/big", lines);
    const List small = writeList(work + "/small", 1000);

    // The folders that the cases open exist; every other line names a folder that does not.
    DriveMap drives;
    std::string driveSetting;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const std::string root = work + "/drive" + std::string(1, letter);
        fs::create_directories(root);
        drives.set(letter, root);
        driveSetting += (driveSetting.empty() ? "" : ",") + std::string(1, letter) + "=" + root;
    }
    for (const List* list : { &big, &small }) {
        for (const std::string& line : { list->afterMiddle, list->last })
            fs::create_directories(*drives.hostPath(line));
    }
    // tolmwin cd reads the same list and settings file as the class, and opens nothing.
    ::setenv("TOLMWIN_DRIVES", driveSetting.c_str(), 1);
    ::setenv("TOLMWIN_OPENER", "true", 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const std::string out = work + "/cd.out";

    const Case cases[] = {
        { "(a) nothing, fresh settings", Nothing, false },
        { "(b) in a tenth of names   ", Inside, true },
        { "(c) path, last line only  ", PathText, true },
    };
    const std::string listPath = big.dir + "/tolmwin.dat";
    const std::vector<std::string> grep { "grep", "-F", "-i", "-c", Nothing, listPath };
    std::printf("list: %ld lines, %.1f MB; medians of %d runs, turn about\n", lines,
        double(fs::file_size(listPath)) / 1e6, Rounds);
    for (int i = 0; i < 2; ++i)
        run(grep, "/dev/null"); // warm the cache for every side

    bool right = true;
    double worstClass = 0, worstCd = 0;
    for (const Case& c : cases) {
        std::vector<double> mine, cds, greps;
        std::string outcome, printed;
        long cdPeak = 0;
        const std::vector<std::string> cd { tolmwin, "cd", c.text };
        // Turn about, so that a busy moment of the machine does not fall on one side only.
        for (int round = 0; round < Rounds; ++round) {
            writeSettings(big, c);
            auto start = Clock::now();
            outcome = lookup(big, c, drives);
            mine.push_back(seconds(Clock::now() - start));
            start = Clock::now();
            for (int g = 0; g < 4; ++g)
                run(grep, "/dev/null");
            greps.push_back(seconds(Clock::now() - start));
            writeSettings(big, c);
            const Child child = run(cd, out, big.dir);
            cds.push_back(child.seconds);
            cdPeak = std::max(cdPeak, child.peakKiB);
            printed = contents(out);
        }
        const std::string expectedLine = c.text == Inside ? big.afterMiddle : big.last;
        const std::string expected = c.text == Nothing
            ? std::string("No Such Thing As ") + Nothing + "."
            : "explorer " + expectedLine;
        const std::string expectedPrint
            = c.text == Nothing ? expected + "\n" : *drives.hostPath(expectedLine) + "\n";
        const bool ok = outcome == expected && printed == expectedPrint;
        right = right && ok;
        writeSettings(small, c);
        const long cdSmallPeak = run(cd, out, small.dir).peakKiB;
        const double g = median(greps);
        worstClass = std::max(worstClass, median(mine) / g);
        worstCd = std::max(worstCd, median(cds) / g);
        std::printf("%s lookup %.3f s (ratio %.3f), tolmwin cd %.3f s (ratio %.3f), 4 x grep "
                    "%.3f s\n",
            c.name, median(mine), median(mine) / g, median(cds), median(cds) / g, g);
        std::printf("    peaks: lookup %ld KiB (1,000 lines: %ld KiB), tolmwin cd %ld KiB "
                    "(1,000 lines: %ld KiB)\n",
            peakOfOneLookup(big, c, drives), peakOfOneLookup(small, c, drives), cdPeak,
            cdSmallPeak);
        std::printf("    tolmwin cd printed: %s", printed.c_str());
        if (!ok)
            std::printf("    WRONG: expected %s    and the class %s, did %s\n",
                expectedPrint.c_str(), expected.c_str(), outcome.c_str());
    }
    std::printf("worst ratio: lookup %.3f, tolmwin cd %.3f (aim at most 0.3, stretch 0.15)\n",
        worstClass, worstCd);
    return right ? 0 : 1;
}
