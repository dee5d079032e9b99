#include "ParallelFolderWalk.h"

#include "Directory.h"
#include "DriveScanner.h"
#include "FindJob.h"
#include "FixtureTree.h"
#include "FolderExclusions.h"
#include "IoError.h"
#include "KillPoint.h"
#include "OwnFileTable.h"
#include "RecordingMessageBox.h"
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <sched.h>
#include <stop_token>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace tolm;
using tolm::test::fileContent;
using tolm::test::fileExists;

namespace {

constexpr DriveNumber C = *DriveNumber::ofCharacter('C');

// A tree of irregular fan-out with names of real length, a deep chain (deeper than the folders
// a thread keeps open) and a folder of many subfolders.
void makeIrregularTree(const tolm::test::FixtureTree& c)
{
    std::mt19937 random(2323);
    std::vector<std::string> folders { "" };
    for (int i = 0; i < 1200; ++i) {
        const std::string& parent = folders[random() % folders.size()];
        std::string path = (parent.empty() ? "" : parent + "/") + "Quarterly-Report-Archive-"
            + std::to_string(i);
        if (path.size() < 200) {
            c.mkdirp(path);
            folders.push_back(path);
        }
    }
    for (int chains = 0; chains < 6; ++chains) {
        std::string chain = "chain" + std::to_string(chains);
        for (int i = 0; i < 40; ++i)
            chain += "/link-" + std::to_string(i);
        c.mkdirp(chain);
    }
    for (int i = 0; i < 2000; ++i)
        c.mkdirp("wide/Customer-Project-" + std::to_string(i));
}

std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    while (dirent* entry = dir ? ::readdir(dir) : nullptr)
        if (entry->d_name[0] != '.')
            names.push_back(entry->d_name);
    if (dir)
        ::closedir(dir);
    return names;
}

class ParallelFolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override { makeIrregularTree(c); }
    void TearDown() override
    {
        Directory::setOpenat2ForTesting(nullptr);
        WorkerPool::setLauncher(nullptr);
        OwnFileTable::refuseForTesting(false);
    }

    // The temporary list of a scan of drive C on threads, or the error's text.
    std::string scan(unsigned threads)
    {
        DriveScanner s(DriveMap::fromSpecification("C=" + c.root()), windir.root(), boxes);
        s.setWalkThreads(threads);
        bool first = true;
        try {
            s.ButtonXClick(C, first);
        } catch (const IoError& e) {
            return std::string("error: ") + e.what();
        }
        return fileContent(s.tempPath());
    }

    // The lines of a walk of drive C through a ParallelFolderWalk of its own.
    std::string walk(ParallelFolderWalk& walk, ParallelFolderWalk::ScannerSide scannerSide = {})
    {
        std::string lines = "C:\\\r\n";
        if (!scannerSide.write)
            scannerSide.write = [&](std::string_view more) { lines.append(more); };
        scannerSide.isMountPoint = [](const std::string&, bool&) { return false; };
        Directory root = Directory::open(c.root());
        walk.run(root, "C:\\", false, scannerSide);
        return lines;
    }

    tolm::test::FixtureTree windir, c, scratch;
    RecordingMessageBox boxes;
    const FolderExclusions m_noExclusions;
};

// Set by refusingOpenat2: what openat2 answers, and how often it was asked.
std::atomic<int> refusal { 0 };
std::atomic<int> openat2Calls { 0 };

int refusingOpenat2(int, const char*, open_how*, std::size_t)
{
    ++openat2Calls;
    errno = refusal.load();
    return -1;
}

// Set by slowOpenat2: the most descriptors seen open at once, counted below countBelow.
std::atomic<int> peakOpen { 0 };
int countBelow = 0;

int openDescriptors()
{
    int open = 0;
    for (int fd = 0; fd < countBelow; ++fd)
        open += ::fcntl(fd, F_GETFD) != -1;
    return open;
}

// openat2 after a pause, so that every thread is deep down its chain at the same time.
int slowOpenat2(int dirFd, const char* path, open_how* how, std::size_t size)
{
    const int open = openDescriptors();
    for (int peak = peakOpen.load(); open > peak && !peakOpen.compare_exchange_weak(peak, open);) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return int(::syscall(SYS_openat2, dirFd, path, how, size));
}

// Set by watchingOpenat2: a pipe to look for (its number may stand for a folder in a thread's
// own table), and how often a thread that walks saw it.
int watched = -1;
ino_t watchedInode = 0;
std::atomic<int> seenByAWalker { 0 };

int watchingOpenat2(int dirFd, const char* path, open_how* how, std::size_t size)
{
    ++openat2Calls;
    struct stat st;
    if (::fstat(watched, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_ino == watchedInode)
        ++seenByAWalker;
    return int(::syscall(SYS_openat2, dirFd, path, how, size));
}

bool threadsMayHaveTablesOfTheirOwn()
{
    bool permitted = false;
    std::thread([&] {
        permitted = OwnFileTable::take({ STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO });
    }).join();
    return permitted;
}

} // namespace

// On every shape, random fan-out, long chains and a folder of many subfolders, the walk on any
// number of threads writes the one thread's list, whether its lines fit in memory or wait in
// the scratch file.
TEST_F(ParallelFolderWalkTest, OnEveryShapeTheThreadsWriteTheOneThreadsList)
{
    const std::string sequential = scan(1);
    WalkOutput::Limits tiny;
    tiny.chunkSize = 512;
    tiny.chunkLimit = 2;
    tiny.segmentLimit = 8;
    for (unsigned threads : { 2u, 3u, 8u, 16u }) {
        for (bool spill : { false, true }) {
            // Threads with tables of descriptors of their own, and threads that share one.
            OwnFileTable::refuseForTesting(threads == 3);
            ParallelFolderWalk parallel(threads, DriveScanner::maxLineLength, m_noExclusions,
                scratch.root(), spill ? tiny : WalkOutput::Limits {});
            EXPECT_EQ(walk(parallel), sequential) << threads << " threads, spill " << spill;
            EXPECT_EQ(parallel.stats().spilledBytes > 0, spill) << threads << " threads";
            EXPECT_LE(parallel.stats().peakChunks, spill ? 2u : WalkOutput::Limits {}.chunkLimit);
        }
    }
}

// However openat2 is refused (a seccomp filter, a container runtime, an older kernel), the
// threads that take over folders by their path open them a name at a time: the list is the
// one thread's, whole; and the refusal is remembered, not asked again for every folder.
TEST_F(ParallelFolderWalkTest, AnOpenat2ThatIsRefusedStillGivesTheWholeList)
{
    const std::string sequential = scan(1);
    ASSERT_GT(std::count(sequential.begin(), sequential.end(), '\n'), 1000);
    for (int err : { EPERM, ENOSYS, EINVAL, E2BIG, EACCES }) {
        refusal = err;
        openat2Calls = 0;
        Directory::setOpenat2ForTesting(refusingOpenat2);
        EXPECT_EQ(scan(8), sequential) << std::strerror(err);
        // A few tries by threads that meet it at once, not one for each folder.
        EXPECT_LE(openat2Calls.load(), 3 * 8) << std::strerror(err);
    }
}

// Opened a name at a time, a link anywhere on the way is never followed, and a folder that
// refuses keeps its own reason.
TEST_F(ParallelFolderWalkTest, ANameAtATimeFollowsNoLinkOnTheWay)
{
    c.mkdirp("real/below");
    c.symlink(c.path("real"), "link");
    c.mkdirp("closed/below");
    ::chmod(c.path("closed").c_str(), 0);
    refusal = EPERM;
    Directory::setOpenat2ForTesting(refusingOpenat2);
    Directory root = Directory::open(c.root());
    EXPECT_TRUE(Directory::openBelow(root, "real/below").isOpen());
    for (const char* path : { "link/below", "link" }) {
        Directory through = Directory::openBelow(root, path);
        EXPECT_FALSE(through.isOpen()) << path;
        EXPECT_TRUE(through.error() == ELOOP || through.error() == ENOTDIR) << path;
    }
    if (::geteuid() != 0) {
        EXPECT_EQ(Directory::openBelow(root, "closed/below").error(), EACCES);
    }
    ::chmod(c.path("closed").c_str(), 0755);
}

// Threads that share the process's table of descriptors (where the system refuses them their
// own) and are deep down long chains at once, below the folders they keep open, keep the walk's
// descriptors within three quarters of a low limit of open files, with their close batches:
// none of them runs out, and the list is whole.
TEST_F(ParallelFolderWalkTest, ThreadsDeepDownAtOnceStayWithinALowLimitOfOpenFiles)
{
    OwnFileTable::refuseForTesting(true);
    tolm::test::FixtureTree deep;
    std::string chain;
    for (int i = 0; i < 40; ++i)
        chain += "/x";
    for (const char* branch : { "a", "b", "c", "d", "e", "f" })
        deep.mkdirp(branch + chain);
    Directory root = Directory::open(deep.root());
    rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    countBelow = int(std::min<rlim_t>(saved.rlim_cur, 65536));
    const int before = openDescriptors();
    rlimit limit = saved;
    limit.rlim_cur = rlim_t(before + 160);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    countBelow = int(limit.rlim_cur);
    peakOpen = 0;
    Directory::setOpenat2ForTesting(slowOpenat2);
    std::string lines;
    ParallelFolderWalk::ScannerSide side;
    side.write = [&](std::string_view more) { lines.append(more); };
    side.isMountPoint = [](const std::string&, bool&) { return false; };
    std::string error;
    try {
        ParallelFolderWalk(6, DriveScanner::maxLineLength, m_noExclusions, scratch.root())
            .run(root, "C:\\", false, side);
    } catch (const IoError& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(error, "");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 6 * 41);
    EXPECT_GT(peakOpen.load(), before + 6 * 2) << "the threads were not deep down at once";
    EXPECT_LE(peakOpen.load(), before + int(limit.rlim_cur) / 4 * 3);
}

// The threads walk with tables of descriptors of their own, in which nothing else of the process
// stays open: a pipe that the program had open is not kept alive by a walk that goes on.
TEST_F(ParallelFolderWalkTest, TheThreadsKeepNoOtherDescriptorOfTheProcessOpen)
{
    if (!threadsMayHaveTablesOfTheirOwn())
        GTEST_SKIP() << "threads share the table of descriptors here";
    const std::string sequential = scan(1);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    watched = ends[1];
    struct stat st;
    ASSERT_EQ(::fstat(watched, &st), 0);
    watchedInode = st.st_ino;
    seenByAWalker = 0;
    openat2Calls = 0;
    Directory::setOpenat2ForTesting(watchingOpenat2);
    EXPECT_EQ(scan(6), sequential);
    EXPECT_GT(openat2Calls.load(), 0) << "no thread opened a folder by its path";
    EXPECT_EQ(seenByAWalker.load(), 0);
    ::close(ends[0]);
    ::close(ends[1]);
}

// A thread that runs out of descriptors in a table of its own (never the thread that writes)
// ends the scan with what to do about it, and leaves no temporary list.
TEST_F(ParallelFolderWalkTest, AThreadThatRunsOutOfDescriptorsEndsTheScanSayingWhatToDo)
{
    refusal = EMFILE; // for the folders below those a thread keeps open
    Directory::setOpenat2ForTesting(refusingOpenat2);
    const std::string result = scan(4);
    EXPECT_TRUE(result.starts_with("error: Cannot scan C:\\")) << result;
    EXPECT_NE(result.find("ulimit -n"), std::string::npos) << result;
    EXPECT_FALSE(fileExists(windir.path("tolmwin.tmp")));
}

// A thread that cannot be started, the first, the second or the last, ends the scan with its
// reason: the started ones are stopped and joined, and no temporary list is left.
TEST_F(ParallelFolderWalkTest, AThreadThatCannotStartEndsTheScanWithItsReason)
{
    for (int refused : { 1, 2, 6 }) {
        std::atomic<int> started { 0 };
        WorkerPool::setLauncher([&](std::function<void()> body) {
            if (++started == refused)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::thread(std::move(body));
        });
        EXPECT_EQ(scan(6), "error: Cannot start a thread: Resource temporarily unavailable")
            << refused;
        EXPECT_FALSE(fileExists(windir.path("tolmwin.tmp"))) << refused;
    }
}

// Threads of a pool that are waiting for work when a later one cannot start are stopped and
// joined, not left waiting.
TEST_F(ParallelFolderWalkTest, APoolThatCannotStartEveryThreadJoinsThoseThatDid)
{
    std::atomic<int> launched { 0 };
    std::atomic<int> left { 0 };
    WorkerPool::setLauncher([&](std::function<void()> body) {
        if (++launched == 4)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
    });
    auto waitForStop = [&](unsigned) {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, threadKillToken(), [] { return false; });
        ++left;
    };
    EXPECT_THROW(WorkerPool(5, waitForStop, [](std::exception_ptr) {}), IoError);
    EXPECT_EQ(left.load(), 3);
}

// With a slow list disk the lines that do not fit the pool wait in the scratch file, whichever
// thread writes them: the chunks in use stay within the limit, the list is the one thread's,
// and no scratch file shows in the directory.
TEST_F(ParallelFolderWalkTest, ASlowSinkKeepsTheChunksWithinTheLimit)
{
    const std::string sequential = scan(1);
    WalkOutput::Limits limits;
    limits.chunkSize = 1024;
    limits.chunkLimit = 4;
    ParallelFolderWalk parallel(
        8, DriveScanner::maxLineLength, m_noExclusions, scratch.root(), limits);
    std::string lines = "C:\\\r\n";
    ParallelFolderWalk::ScannerSide scannerSide;
    scannerSide.write = [&](std::string_view more) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        lines.append(more);
    };
    walk(parallel, scannerSide);
    EXPECT_EQ(lines, sequential);
    EXPECT_LE(parallel.stats().peakChunks, 4u);
    EXPECT_GT(parallel.stats().spilledBytes, 0u);
    EXPECT_EQ(namesIn(scratch.root()), std::vector<std::string> {});
}

// A kill while lines wait in the scratch file unwinds the walk at once and leaves no file.
TEST_F(ParallelFolderWalkTest, AKillDuringASpillLeavesNothingBehind)
{
    WalkOutput::Limits limits;
    limits.chunkSize = 1024;
    limits.chunkLimit = 2;
    for (int at : { 50, 800 }) {
        ParallelFolderWalk parallel(
            8, DriveScanner::maxLineLength, m_noExclusions, scratch.root(), limits);
        std::stop_source kill;
        setThreadKillToken(kill.get_token());
        int lines = 0;
        ParallelFolderWalk::ScannerSide scannerSide;
        scannerSide.status = [&](const std::string&) {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            if (++lines == at)
                kill.request_stop();
        };
        scannerSide.write = [](std::string_view) {};
        EXPECT_THROW(walk(parallel, scannerSide), JobKilled) << at;
        setThreadKillToken({});
        EXPECT_EQ(lines, at);
        EXPECT_GT(parallel.stats().spilledBytes, 0u) << at;
        EXPECT_EQ(namesIn(scratch.root()), std::vector<std::string> {});
    }
}

// What leaves a thread's body (out of memory while taking over a folder) goes to the pool's
// failure handler on that thread, never to std::terminate.
TEST_F(ParallelFolderWalkTest, WhatLeavesAThreadOfThePoolIsHandedToItsFailureHandler)
{
    std::atomic<int> failures { 0 };
    {
        WorkerPool pool(
            3, [](unsigned) { throw std::bad_alloc(); },
            [&](std::exception_ptr failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::bad_alloc&) {
                    ++failures;
                }
            });
    }
    EXPECT_EQ(failures.load(), 3);
}

// The walk and the finder take as many threads as the cores that taskset leaves them.
TEST(WorkerPoolTest, TheWalkAndTheFinderFollowTheAffinityMask)
{
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    if (CPU_COUNT(&saved) < 3)
        GTEST_SKIP() << "needs three cores";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, picked = 0; cpu < CPU_SETSIZE && picked < 2; ++cpu)
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &two);
            ++picked;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned cores = WorkerPool::affinityCores();
    const unsigned walk = ParallelFolderWalk::defaultThreads();
    const unsigned find = FindJob::defaultSearchThreads();
    ::sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(cores, 2u);
    EXPECT_EQ(walk, 2u);
    EXPECT_EQ(find, 2u);
    EXPECT_EQ(WorkerPool::affinityCores(), unsigned(CPU_COUNT(&saved)));
}
