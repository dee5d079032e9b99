#include "AtomicFile.h"
#include "IoError.h"
#include "ProgramRun.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

using namespace tolm;

namespace {

// Set for the run of this program that strace makes with every fsync failing.
constexpr const char* InjectedVariable = "TOLM_TEST_FSYNC_FAILS";

std::size_t openDescriptors()
{
    std::size_t count = 0;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (::readdir(fds))
            ++count;
        ::closedir(fds);
    }
    return count;
}

std::size_t entriesIn(const std::string& directory)
{
    std::size_t count = 0;
    if (DIR* dir = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            count += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    return count;
}

std::string thisProgram()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

bool onPath(const std::string& program)
{
    return test::ProgramRun::run({ "sh", "-c", "command -v " + program }, {}, "/").status == 0;
}

} // namespace

// Runs only inside the strace run below: each save fails at its fsync, as on a disk that
// reports a write error late, and must close its descriptor and remove its temporary file.
TEST(AtomicFileUnderInjection, FailedSavesCloseTheirFiles)
{
    if (!std::getenv(InjectedVariable))
        GTEST_SKIP() << "runs under strace from AtomicFile.FailedSavesLeaveNoDescriptorBehind";
    ScratchDir dir;
    const std::string path = dir.write("tolmwin.ini", "old");
    const std::size_t before = openDescriptors();
    int failures = 0;
    for (int i = 0; i < 50; ++i) {
        try {
            writeFileAtomically(path, "new");
        } catch (const IoError& error) {
            ++failures;
            EXPECT_NE(std::string(error.what()).find("Input/output error"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(failures, 50);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(entriesIn(dir.path()), 1u); // no temporary file beside it
    EXPECT_EQ(dir.read("tolmwin.ini"), "old");
}

TEST(AtomicFile, FailedSavesLeaveNoDescriptorBehind)
{
    if (!onPath("strace"))
        GTEST_SKIP() << "strace is not installed (scripts/setup test installs it)";
    const test::ProgramRun run = test::ProgramRun::run(
        { "strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
            "inject=fsync:error=EIO", thisProgram(),
            "--gtest_filter=AtomicFileUnderInjection.FailedSavesCloseTheirFiles" },
        // LeakSanitizer cannot run under a tracer; the descriptors are what this counts.
        { { InjectedVariable, "1" }, { "ASAN_OPTIONS", "detect_leaks=0" } }, "/");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}
