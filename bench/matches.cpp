// The matches under the main window's text field on a 1,000,000-line list: the time from the
// end of the typing pause (the request to the worker) to the answer on the main thread, for a
// text that matches nothing, a common folder name and a text inside many names, the cursor mid
// list; side by side in one run with one grep -F -i -c of the same text over the same list
// (a full read, as the search makes). Not run by ./test.
//   bench/matches.sh [work directory] [lines]
//   bench_matches WORK LINES WINDIR WORD...: every keystroke of the words on the list in WINDIR

#include "FolderMatchList.h"
#include "MatchWorker.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tolm;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Three levels under each drive root; every name from a short table with its number, so that
// common names (src, build) recur everywhere and whole names repeat.
std::string writeList(const std::string& dir, long lines)
{
    const char* names[] = { "src", "build", "Documents", "node_modules", "include", "Music",
        "Photos", "lib", "share", "Templates", "cache", "Downloads", "test", "docs" };
    fs::create_directories(dir);
    std::ofstream out(dir + "/tolmwin.dat", std::ios::binary);
    long written = 0;
    std::string middle;
    auto put = [&](const std::string& line) {
        out << line << "\r\n";
        if (++written == lines / 2)
            middle = line;
    };
    for (char drive = 'C'; written < lines; drive = drive == 'Z' ? 'C' : drive + 1) {
        const std::string root = std::string(1, drive) + ":\\";
        put(root);
        for (int a = 0; a < 100 && written < lines; ++a) {
            const std::string first = root + names[a % 14] + std::to_string(a);
            put(first);
            for (int b = 0; b < 40 && written < lines; ++b) {
                const std::string second = first + "\\" + names[(a + b) % 14];
                put(second);
                for (int c = 0; c < 30 && written < lines; ++c)
                    put(second + "\\" + names[(a + b + c) % 14] + "_" + std::to_string(c));
            }
        }
    }
    return middle;
}

// The count goes to a file: GNU grep stops at the first match when its output is /dev/null.
double grepOnce(const std::string& text, const std::string& list)
{
    std::fflush(stdout);
    const auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!std::freopen((list + ".count").c_str(), "w", stdout))
            ::_exit(127);
        ::execlp("grep", "grep", "-F", "-i", "-c", text.c_str(), list.c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return milliseconds(Clock::now() - start);
}

// One request through the window's worker; the time until its answer arrives on this thread.
double ask(MatchWorker& worker, const std::string& text, size_t& found)
{
    QEventLoop loop;
    auto connection = QObject::connect(
        &worker, &MatchWorker::answered, &loop, [&](const std::string&, const MatchAnswer& answer) {
            found = answer.lines.size();
            loop.quit();
        });
    const auto start = Clock::now();
    worker.request(text);
    loop.exec();
    const double taken = milliseconds(Clock::now() - start);
    QObject::disconnect(connection);
    return taken;
}

// Every keystroke of the words, as typed one letter after another, on the list in windir: the
// best of five answers for each, and the slowest keystroke.
int keystrokes(const std::string& windir, const std::vector<std::string>& words)
{
    const std::string listPath = windir + "/tolmwin.dat";
    SettingsFile settings(windir + "/tolmwin.ini");
    MatchWorker worker(FolderMatchList::listQuery(listPath, settings), FolderMatchList::Limit);
    double slowest = 0;
    for (const std::string& word : words) {
        for (size_t length = 1; length <= word.size(); ++length) {
            const std::string text = word.substr(0, length);
            double best = 1e9;
            size_t found = 0;
            for (int round = 0; round < 5; ++round)
                best = std::min(best, ask(worker, text, found));
            slowest = std::max(slowest, best);
            std::printf("%-14s %8.2f ms (%zu shown)\n", text.c_str(), best, found);
        }
    }
    std::printf("slowest keystroke %.2f ms\n", slowest);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string work = argc > 1 ? argv[1] : "/tmp/tolm-bench-matches";
    const long lines = argc > 2 ? std::stol(argv[2]) : 1'000'000;
    if (argc > 3)
        return keystrokes(argv[3], std::vector<std::string>(argv + 4, argv + argc));
    std::fprintf(stderr, "writing the list under %s ...\n", work.c_str());
    const std::string middle = writeList(work, lines);
    const std::string listPath = work + "/tolmwin.dat";
    SettingsFile settings(work + "/tolmwin.ini");
    SettingsFile::Lines fresh = SettingsFile::freshLines();
    fresh[SettingsFile::CursorLine - 1] = middle;
    settings.writeLines(fresh);
    std::printf("list: %ld lines, %.1f MB, cursor mid list\n", lines,
        double(fs::file_size(listPath)) / 1e6);

    MatchWorker worker(FolderMatchList::listQuery(listPath, settings), FolderMatchList::Limit);
    const char* texts[] = { "qzxjvq", "src", "ment" };
    for (int i = 0; i < 2; ++i)
        grepOnce(texts[0], listPath); // warm the cache for both sides
    double worst = 0;
    for (const char* text : texts) {
        double mine = 1e9, grep = 1e9;
        size_t found = 0;
        // Turn about, so that a busy moment of the machine does not fall on one side only.
        for (int round = 0; round < 7; ++round) {
            mine = std::min(mine, ask(worker, text, found));
            grep = std::min(grep, grepOnce(text, listPath));
        }
        worst = std::max(worst, mine);
        std::printf("%-8s request to answer %6.1f ms (%zu shown), grep -F -i -c %6.1f ms, "
                    "ratio %.2f\n",
            text, mine, found, grep, mine / grep);
    }
    std::printf("slowest answer %.1f ms (aim: within 100 ms of the pause)\n", worst);
    return worst <= 100 ? 0 : 1;
}
