#include "DriveMap.h"
#include "FixtureTree.h"
#include "ParsedCommandLine.h"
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
using Verb = ParsedCommandLine::Verb;

namespace {

// Drive C is the fixture tree; no other letter is mapped.
DriveMap driveC(const test::FixtureTree& dir)
{
    DriveMap drives;
    drives.set('C', dir.root());
    return drives;
}

} // namespace

TEST(CommandLineService, RecognisesTheFiveForms)
{
    struct Case {
        const char* line;
        std::optional<Verb> verb;
        const char* path;
    } cases[] = {
        { "explorer C:\\WINDOWS", Verb::Folder, "C:\\WINDOWS" },
        { "explorer /e,C:\\WINDOWS", Verb::Explore, "C:\\WINDOWS" },
        { "explorer /select,C:\\A\\b.txt", Verb::Select, "C:\\A\\b.txt" },
        { "explorer /select,C:\\A\\b.txt, /e, C:\\A\\b.txt", Verb::Select, "C:\\A\\b.txt" },
        { "explorer /select,C:\\A\\x, /e, C:\\A\\y", Verb::Select, "C:\\A\\x, /e, C:\\A\\y" },
        { "start C:\\A\\read me.txt", Verb::Start, "C:\\A\\read me.txt" },
        { "explorer C:\\my dir; rm -rf ~", Verb::Folder, "C:\\my dir; rm -rf ~" },
        { "explorer ", std::nullopt, "" },
        { "notepad C:\\A", std::nullopt, "" },
        { "Explorer C:\\A", std::nullopt, "" },
    };
    for (const Case& c : cases) {
        std::optional<ParsedCommandLine> parsed = ParsedCommandLine::parse(c.line);
        ASSERT_EQ(parsed.has_value(), c.verb.has_value()) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->verb, *c.verb) << c.line;
            EXPECT_EQ(parsed->path, c.path) << c.line;
        }
    }
}

TEST(CommandLineService, ArgumentVectorsKeepThePathOneAbsoluteArgument)
{
    test::FixtureTree dir;
    SystemCommandLine service(driveC(dir), { false, "xdg-open" });
    const std::string& root = dir.root();
    struct Case {
        const char* line;
        const char* opener;
        std::vector<std::string> argv;
    } cases[] = {
        { "explorer C:\\-rf", "", { "xdg-open", root + "/-rf" } },
        { "explorer /e,C:\\a b", "", { "xdg-open", root + "/a b" } },
        { "explorer /select,C:\\d\\f.txt, /e, C:\\d\\f.txt", "", { "xdg-open", root + "/d" } },
        { "explorer /select,C:\\f.txt", "", { "xdg-open", root } },
        { "start C:\\d\\f.txt", "", { "xdg-open", root + "/d/f.txt" } },
        { "explorer /e,C:\\x", "my-opener", { "my-opener", "explore", root + "/x" } },
        { "explorer C:\\", "my-opener", { "my-opener", "folder", root } },
        { "explorer /select,C:\\x", "my-opener", { "my-opener", "select", root + "/x" } },
        { "start C:\\x", "my-opener", { "my-opener", "start", root + "/x" } },
        { "explorer D:\\x", "my-opener", {} },
    };
    for (const Case& c : cases) {
        auto parsed = ParsedCommandLine::parse(c.line);
        ASSERT_TRUE(parsed) << c.line;
        EXPECT_EQ(service.fallbackArguments(*parsed, c.opener), c.argv) << c.line;
    }
}

TEST(CommandLineService, FileUriEncodesTheBytes)
{
    EXPECT_EQ(SystemCommandLine::fileUri("/tmp/a b/\xC3\xA9#?%;\"x"),
        "file:///tmp/a%20b/%C3%A9%23%3F%25%3B%22x");
}

TEST(CommandLineService, OpenerIsRunWithoutAShell)
{
    test::FixtureTree dir;
    test::RecordingProgram opener(dir, "opener");
    ::setenv("TOLMWIN_OPENER", opener.path().c_str(), 1);
    SystemCommandLine service(driveC(dir), { false, "/nonexistent/xdg-open" });
    const char* names[]
        = { "my dir", "it's \"q\"; touch pwned1", "-rf", "$(touch pwned2)`touch pwned3`" };
    for (const char* name : names)
        service.run(std::string("explorer C:\\") + name, ShowMode::Normal);
    service.run("explorer /select,C:\\d\\f.txt, /e, C:\\d\\f.txt", ShowMode::Normal);
    service.run("explorer Q:\\unmapped", ShowMode::Normal);
    service.run("format C:", ShowMode::Normal);
    ::unsetenv("TOLMWIN_OPENER");

    std::vector<std::string> calls = opener.waitForCalls(5);
    std::sort(calls.begin(), calls.end());
    std::vector<std::string> expected;
    for (const char* name : names)
        expected.push_back("2|folder|" + dir.root() + "/" + name);
    expected.push_back("2|select|" + dir.root() + "/d/f.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(calls, expected);
    for (const char* stray : { "pwned1", "pwned2", "pwned3" }) {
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
    service.run("explorer /select,C:\\d e\\f.txt", ShowMode::Normal);
    service.run("start C:\\d e\\f.txt", ShowMode::Hide);
    std::vector<std::string> calls = xdgOpen.waitForCalls(2);
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls,
        (std::vector<std::string> {
            "1|" + dir.root() + "/d e", "1|" + dir.root() + "/d e/f.txt" }));
}

TEST(CommandLineService, SpawnReportsAProgramThatCannotStart)
{
    EXPECT_FALSE(SystemCommandLine::spawnDetached({ "/nonexistent/program" }));
    EXPECT_FALSE(SystemCommandLine::spawnDetached({}));
    EXPECT_TRUE(SystemCommandLine::spawnDetached({ "true" }));
}

TEST(CommandLineService, RecordingFakeKeepsLinesAndShowModes)
{
    RecordingCommandLine fake;
    fake.run("start C:\\a", ShowMode::Hide);
    fake.run("explorer C:\\a", ShowMode::Normal);
    EXPECT_EQ(fake.calls(),
        (std::vector<RecordingCommandLine::Call> {
            { "start C:\\a", ShowMode::Hide }, { "explorer C:\\a", ShowMode::Normal } }));
}
