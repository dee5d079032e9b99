#include "FixtureTree.h"
#include "ParsedCommandLine.h"
#include "RecordingCommandLine.h"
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

// Drive C is the scratch directory; no other letter is mapped.
SystemCommandLine::HostPathOf scratchDrive(const test::FixtureTree& dir)
{
    return [root = dir.root()](std::string_view line) -> std::optional<std::string> {
        if (!line.starts_with("C:\\"))
            return std::nullopt;
        std::string rest(line.substr(3));
        std::replace(rest.begin(), rest.end(), '\\', '/');
        return rest.empty() ? root : root + "/" + rest;
    };
}

// A program that appends its argument count and arguments, one call per line, to calls.
std::string writeRecorder(const test::FixtureTree& dir, const std::string& name)
{
    // One write per call, so that programs running side by side do not interleave their lines.
    std::string path = dir.touch(name,
        "#!/bin/sh\nline=\"$#\"\nfor a in \"$@\"; do line=\"$line|$a\"; done\n"
        "printf '%s\\n' \"$line\" >> \"$(dirname \"$0\")/calls\"\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// The recorded calls once count of them are there; the started programs run detached.
std::vector<std::string> waitForCalls(const test::FixtureTree& dir, size_t count)
{
    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        lines.clear();
        std::istringstream in(test::fileContent(dir.path("calls")));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return lines;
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
    SystemCommandLine service(scratchDrive(dir), { false, "xdg-open" });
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
    ::setenv("TOLMWIN_OPENER", writeRecorder(dir, "opener").c_str(), 1);
    SystemCommandLine service(scratchDrive(dir), { false, "/nonexistent/xdg-open" });
    const char* names[]
        = { "my dir", "it's \"q\"; touch pwned1", "-rf", "$(touch pwned2)`touch pwned3`" };
    for (const char* name : names)
        service.run(std::string("explorer C:\\") + name, ShowMode::Normal);
    service.run("explorer /select,C:\\d\\f.txt, /e, C:\\d\\f.txt", ShowMode::Normal);
    service.run("explorer Q:\\unmapped", ShowMode::Normal);
    service.run("format C:", ShowMode::Normal);
    ::unsetenv("TOLMWIN_OPENER");

    std::vector<std::string> calls = waitForCalls(dir, 5);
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
    SystemCommandLine service(scratchDrive(dir), { false, writeRecorder(dir, "xdg-open") });
    service.run("explorer /select,C:\\d e\\f.txt", ShowMode::Normal);
    service.run("start C:\\d e\\f.txt", ShowMode::Hide);
    std::vector<std::string> calls = waitForCalls(dir, 2);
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
