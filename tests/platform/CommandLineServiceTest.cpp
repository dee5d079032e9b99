/*
 * Checks how a command request becomes a printed line, an argument vector and finally a started
 * process. Paths on drive C map into a temporary fixture tree, and small recording programs stand
 * in for the real openers, so the tests compare what those programs received. The tests that start
 * openers set or clear TOLMWIN_OPENER first, since it decides whether the custom opener or
 * xdg-open is run.
 */
#include "CommandRequest.h"
#include "DriveMap.h"
#include "FixtureTree.h"
#include "RecordingCommandLine.h"
#include "RecordingProgram.h"
#include "SystemCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace tolm;
using Verb = CommandRequest::Verb;

namespace {

// Drive C is the fixture tree; no other letter is mapped.
DriveMap driveC(const test::FixtureTree& dir)
{
    DriveMap drives;
    drives.set('C', dir.root());
    return drives;
}

} // namespace

TEST(CommandLineService, RequestsPrintAsTheFiveForms)
{
    struct Case {
        CommandRequest request;
        const char* line;
        const char* opener;
    } cases[] = {
        { { Verb::Folder, "C:\\WINDOWS" }, "explorer C:\\WINDOWS", "folder" },
        { { Verb::Explore, "C:\\WINDOWS" }, "explorer /e,C:\\WINDOWS", "explore" },
        { { Verb::Select, "C:\\A\\b.txt" }, "explorer /select,C:\\A\\b.txt", "select" },
        { { Verb::SelectExplore, "C:\\A\\b.txt" },
            "explorer /select,C:\\A\\b.txt, /e, C:\\A\\b.txt", "select" },
        { { Verb::Start, "C:\\A\\read me.txt" }, "start C:\\A\\read me.txt", "start" },
        { { Verb::Folder, "C:\\my dir; rm -rf ~" }, "explorer C:\\my dir; rm -rf ~", "folder" },
    };
    // Both select verbs share the opener word "select" though their printed lines differ. The path
    // is printed without quoting, as the last case shows.
    for (const Case& c : cases) {
        EXPECT_EQ(c.request.commandLine(), c.line);
        EXPECT_STREQ(CommandRequest::verbName(c.request.verb), c.opener) << c.line;
    }
}

// Without a custom opener, xdg-open gets a path alone, and a select verb is reduced to the
// containing folder: C:\d\f.txt gives root/d, and C:\f.txt gives the root itself. A custom opener
// gets the verb word and the full path of the file. An unmapped drive gives an empty vector.
// Because the mapped path is absolute, a name such as -rf arrives as root/-rf and cannot be taken
// for an option.
TEST(CommandLineService, ArgumentVectorsKeepThePathOneAbsoluteArgument)
{
    test::FixtureTree dir;
    SystemCommandLine service(driveC(dir), { false, "xdg-open" });
    const std::string& root = dir.root();
    struct Case {
        CommandRequest request;
        const char* opener;
        std::vector<std::string> argv;
    } cases[] = {
        { { Verb::Folder, "C:\\-rf" }, "", { "xdg-open", root + "/-rf" } },
        { { Verb::Explore, "C:\\a b" }, "", { "xdg-open", root + "/a b" } },
        { { Verb::SelectExplore, "C:\\d\\f.txt" }, "", { "xdg-open", root + "/d" } },
        { { Verb::Select, "C:\\f.txt" }, "", { "xdg-open", root } },
        { { Verb::Start, "C:\\d\\f.txt" }, "", { "xdg-open", root + "/d/f.txt" } },
        { { Verb::Explore, "C:\\x" }, "my-opener", { "my-opener", "explore", root + "/x" } },
        { { Verb::Folder, "C:\\" }, "my-opener", { "my-opener", "folder", root } },
        { { Verb::Select, "C:\\x" }, "my-opener", { "my-opener", "select", root + "/x" } },
        { { Verb::SelectExplore, "C:\\x" }, "my-opener", { "my-opener", "select", root + "/x" } },
        { { Verb::Start, "C:\\x" }, "my-opener", { "my-opener", "start", root + "/x" } },
        { { Verb::Folder, "D:\\x" }, "my-opener", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(service.fallbackArguments(c.request, c.opener), c.argv)
            << c.request.commandLine();
}

TEST(CommandLineService, FileUriEncodesTheBytes)
{
    // Encoding works byte by byte, so the two-byte é becomes %C3%A9, while the slashes stay as
    // separators.
    EXPECT_EQ(SystemCommandLine::fileUri("/tmp/a b/\xC3\xA9#?%;\"x"),
        "file:///tmp/a%20b/%C3%A9%23%3F%25%3B%22x");
}

TEST(CommandLineService, OpenerIsRunWithoutAShell)
{
    test::FixtureTree dir;
    test::RecordingProgram opener(dir, "opener");
    ::setenv("TOLMWIN_OPENER", opener.path().c_str(), 1);
    // The fallback path does not exist, so a request that wrongly went to xdg-open would be
    // missing from the recorded calls.
    SystemCommandLine service(driveC(dir), { false, "/nonexistent/xdg-open" });
    // Each name would be split, unquoted or executed if a shell saw it; the touch commands would
    // then leave files behind.
    const char* names[]
        = { "my dir", "it's \"q\"; touch pwned1", "-rf", "$(touch pwned2)`touch pwned3`" };
    for (const char* name : names)
        service.run({ Verb::Folder, std::string("C:\\") + name }, ShowMode::Normal);
    service.run({ Verb::SelectExplore, "C:\\d\\f.txt" }, ShowMode::Normal);
    // Drive Q is not mapped, so this request must start nothing.
    service.run({ Verb::Folder, "Q:\\unmapped" }, ShowMode::Normal);
    ::unsetenv("TOLMWIN_OPENER");

    // Four names and one selected file make five calls.
    std::vector<std::string> calls = opener.waitForCalls(5);
    // The programs run detached and may record in any order, so both lists are sorted before they
    // are compared.
    std::sort(calls.begin(), calls.end());
    std::vector<std::string> expected;
    // A record is the argument count followed by the arguments, joined with bars.
    for (const char* name : names)
        expected.push_back("2|folder|" + dir.root() + "/" + name);
    expected.push_back("2|select|" + dir.root() + "/d/f.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
    for (const char* stray : { "pwned1", "pwned2", "pwned3" }) {
        // Stray files are looked for both in the fixture tree and in the test's working directory.
        EXPECT_FALSE(std::filesystem::exists(dir.path(stray)));
        EXPECT_FALSE(std::filesystem::exists(stray));
    }
}

TEST(CommandLineService, FallsBackToXdgOpenOnTheFolderOfASelectedFile)
{
    test::FixtureTree dir;
    ::unsetenv("TOLMWIN_OPENER");
    test::RecordingProgram xdgOpen(dir, "xdg-open");
    SystemCommandLine service(driveC(dir), { false, xdgOpen.path() });
    // Selecting passes on the folder "d e", whereas starting passes on the file itself; the space
    // does not split either path.
    service.run({ Verb::Select, "C:\\d e\\f.txt" }, ShowMode::Normal);
    service.run({ Verb::Start, "C:\\d e\\f.txt" }, ShowMode::Hide);
    std::vector<std::string> calls = xdgOpen.waitForCalls(2);
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls,
        (std::vector<std::string> {
            "1|" + dir.root() + "/d e", "1|" + dir.root() + "/d e/f.txt" }));
}

TEST(CommandLineService, SpawnReportsAProgramThatCannotStart)
{
    // A program that cannot be executed and an empty vector must both be reported as failure to
    // the caller.
    EXPECT_FALSE(SystemCommandLine::spawnDetached({ "/nonexistent/program" }));
    EXPECT_FALSE(SystemCommandLine::spawnDetached({}));
    EXPECT_TRUE(SystemCommandLine::spawnDetached({ "true" }));
}

TEST(CommandLineService, RecordingFakeKeepsRequestsAndShowModes)
{
    // The fake keeps each request in two views: its printed line with the show mode, and the
    // request itself, both in call order.
    RecordingCommandLine fake;
    fake.run({ Verb::Start, "C:\\a" }, ShowMode::Hide);
    fake.run({ Verb::Folder, "C:\\a" }, ShowMode::Normal);
    EXPECT_EQ(fake.calls(),
        (std::vector<RecordingCommandLine::Call> {
            { "start C:\\a", ShowMode::Hide }, { "explorer C:\\a", ShowMode::Normal } }));
    EXPECT_EQ(fake.requests(),
        (std::vector<CommandRequest> { { Verb::Start, "C:\\a" }, { Verb::Folder, "C:\\a" } }));
}
