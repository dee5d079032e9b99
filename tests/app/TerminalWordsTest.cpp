// The terminal words end to end: the real tolmwin, with no display and a Qt platform that does
// not exist (any GUI start would abort), on fixture drives through TOLMWIN_DRIVES.

#include "CrlfText.h"
#include "FixtureTree.h"
#include "ListFile.h"
#include "ListIndex.h"
#include "ProgramRun.h"
#include "RecordingProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;
using test::ProgramRun;

namespace {

using Lines = std::vector<std::string>;

const std::string Odd = "it's \"q\" $(x) `y`"; // a name that a shell must not read as code

class TerminalWordsTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;
    test::RecordingProgram m_opener { m_dir, "opener" };
    std::map<std::string, std::optional<std::string>> m_env;

    void SetUp() override
    {
        for (const char* folder : { "c/TEMP", "c/TEMPFILES", "c/WINDOWS/SYSTEM", "c/a b", "c/-rf",
                 "d/TEMP", "win", "work" })
            m_dir.mkdirp(folder);
        m_dir.mkdirp("c/" + Odd);
        m_dir.touch("c/a.ini");
        m_dir.touch("c/WINDOWS/win.ini");
        m_dir.touch("c/WINDOWS/SYSTEM/B.INI");
        m_env = {
            { "TOLMWIN_WINDIR", m_dir.path("win") },
            { "TOLMWIN_DRIVES", "C=" + m_dir.path("c") + ",D=" + m_dir.path("d") },
            { "TOLMWIN_OPENER", m_opener.path() },
            { "DISPLAY", std::nullopt },
            { "WAYLAND_DISPLAY", std::nullopt },
            { "QT_QPA_PLATFORM", "no-such-platform" },
        };
        list({ "C:\\", "C:\\TEMP", "C:\\TEMPFILES", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "C:\\a b",
            "C:\\" + Odd, "C:\\-rf", "C:\\GONE", "D:\\", "D:\\TEMP" });
    }

    void list(const Lines& lines) { m_dir.touch("win/tolmwin.dat", test::crlfText(lines)); }
    std::string settings() const { return test::fileContent(m_dir.path("win/tolmwin.ini")); }
    std::string c(const std::string& rest) const { return m_dir.path("c/" + rest); }

    ProgramRun tolmwin(const Lines& args) const
    {
        Lines argv { TOLMWIN_BINARY };
        argv.insert(argv.end(), args.begin(), args.end());
        return ProgramRun::run(argv, m_env, m_dir.path("work"));
    }
};

std::string lines(const Lines& paths, char end = '\n')
{
    std::string text;
    for (const std::string& path : paths)
        text += path + end;
    return text;
}

TEST_F(TerminalWordsTest, CdStepsThroughTheMatchesAsStartDoes)
{
    struct Step {
        Lines args;
        std::string out; // the folder, relative to the fixture
    };
    const std::vector<Step> steps = {
        { { "cd", "temp" }, "c/TEMP" }, { { "cd", "temp" }, "d/TEMP" },
        { { "cd", "temp" }, "c/TEMP" }, // round the end of the list
        { { "cd", "TEMPF" }, "c/TEMPFILES" }, // part of a name
        { { "cd", "windows\\sys" }, "c/WINDOWS/SYSTEM" }, // a backslash: the whole path
        { { "cd", "a", "b" }, "c/a b" }, // the words joined by one blank
        { { "cd", "--", "-rf" }, "c/-rf" }, { { "cd", "$(x) `y`" }, "c/" + Odd },
        { { "cd", "temp" }, "d/TEMP" }, // after the cursor, whatever text set it
    };
    for (const Step& step : steps) {
        ProgramRun run = tolmwin(step.args);
        EXPECT_EQ(run.status, 0) << step.args.back() << ": " << run.err;
        EXPECT_EQ(run.out, m_dir.path(step.out) + "\n") << step.args.back();
        EXPECT_EQ(run.err, "");
    }
    // The settings file was created first and holds the cursor and the recent texts.
    Lines ini = test::crlfLines(settings());
    ASSERT_EQ(ini.size(), 15u);
    EXPECT_EQ(ini[2], "D:\\TEMP");
    EXPECT_EQ(Lines(ini.begin() + 6, ini.begin() + 12),
        (Lines { "TEMPF", "windows\\sys", "a b", "-rf", "$(x) `y`", "temp" }));
    EXPECT_TRUE(m_opener.waitForCalls(0).empty()); // cd opens nothing
}

TEST_F(TerminalWordsTest, SeveralWordsThatMatchNothingAsAWholeArePartsOfThePath)
{
    for (const char* folder : { "c/src/tolm/app", "d/tolm/app", "d/tolm/apps", "d/src/app" })
        m_dir.mkdirp(folder);
    list({ "C:\\", "C:\\src", "C:\\src\\tolm", "C:\\src\\tolm\\app", "C:\\a b", "D:\\",
        "D:\\src\\app", "D:\\tolm\\app", "D:\\tolm\\apps" });
    // query: every folder with the words in order, the last in its name, in Start's order.
    ProgramRun run = tolmwin({ "query", "tolm", "app" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.out, lines({ c("src/tolm/app"), m_dir.path("d/tolm/app"), m_dir.path("d/tolm/apps") }));
    // cd steps round those of the first pass that has any (names equal to the last word), and
    // records the text as it was typed.
    for (const char* folder : { "c/src/tolm/app", "d/tolm/app", "c/src/tolm/app" }) {
        run = tolmwin({ "cd", "tolm", "app" });
        EXPECT_EQ(run.out, m_dir.path(folder) + "\n") << run.err;
    }
    EXPECT_EQ(test::crlfLines(settings())[11], "tolm app");
    EXPECT_EQ(tolmwin({ "cd", "src app" }).out, m_dir.path("d/src/app") + "\n");
    // A text that matches as a whole is not split: "a b" is the folder of that name.
    EXPECT_EQ(tolmwin({ "query", "a", "b" }).out, lines({ c("a b") }));
    for (const Lines& args : { Lines { "cd", "app", "tolm" }, Lines { "query", "app", "tolm" } }) {
        run = tolmwin(args);
        EXPECT_EQ(run.status, 1) << args[0];
        EXPECT_EQ(run.err, "No Such Thing As app tolm.\n");
    }
}

TEST_F(TerminalWordsTest, EveryFolderAndAPickedOneRecordedAsStartsPlace)
{
    // query --all: every folder that exists, from the one after the cursor round the list.
    ProgramRun run = tolmwin({ "query", "--all" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        lines({ m_dir.path("c"), c("TEMP"), c("TEMPFILES"), c("WINDOWS"), c("WINDOWS/SYSTEM"),
            c("a b"), c(Odd), c("-rf"), m_dir.path("d"), m_dir.path("d/TEMP") }));
    EXPECT_NE(run.err.find("passed over " + c("GONE")), std::string::npos) << run.err;
    EXPECT_FALSE(test::fileExists(m_dir.path("win/tolmwin.ini"))); // changes nothing
    // cd --picked records a folder as cd would have, and prints it: the next cd steps on.
    run = tolmwin({ "cd", "--picked", c("TEMPFILES"), "--", "temp" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c("TEMPFILES") + "\n");
    Lines ini = test::crlfLines(settings());
    EXPECT_EQ(ini[2], "C:\\TEMPFILES");
    EXPECT_EQ(ini[11], "temp");
    EXPECT_EQ(tolmwin({ "cd", "temp" }).out, m_dir.path("d/TEMP") + "\n");
    // Without a text only the place is recorded; a path as the shell may give it is taken.
    run = tolmwin({ "cd", "--picked", m_dir.path("d/TEMP/") });
    EXPECT_EQ(run.out, m_dir.path("d/TEMP") + "\n") << run.err;
    ini = test::crlfLines(settings());
    EXPECT_EQ(ini[2], "D:\\TEMP");
    EXPECT_EQ(ini[11], "temp");
    // --all goes on after the place: D:\TEMP was the last line, so from the top.
    EXPECT_EQ(tolmwin({ "query", "--all" }).out.substr(0, m_dir.path("c").size() + 1),
        m_dir.path("c") + "\n");
    tolmwin({ "cd", "--picked", c("-rf") });
    EXPECT_EQ(tolmwin({ "query", "--all" }).out.substr(0, m_dir.path("d").size() + 1),
        m_dir.path("d") + "\n");
    // A folder that is none of the drives', or none at all, is refused and nothing changes.
    const std::string before = settings();
    for (const std::string& folder :
        { m_dir.path("work"), c("GONE"), c("a.ini"), c("TEMP/../a b"), std::string("relative") }) {
        run = tolmwin({ "cd", "--picked", folder });
        EXPECT_EQ(run.status, 2) << folder;
        EXPECT_NE(run.err.find("is no folder of the drives"), std::string::npos) << run.err;
    }
    EXPECT_EQ(settings(), before);
}

TEST_F(TerminalWordsTest, OpenRunsTheOpenerAndRecordsTheFolder)
{
    ProgramRun run = tolmwin({ "open", "temp" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c("TEMP") + "\n");
    run = tolmwin({ "open", "--explore", "temp" });
    EXPECT_EQ(run.out, m_dir.path("d/TEMP") + "\n");
    EXPECT_EQ(m_opener.waitForCalls(2),
        (Lines { "2|folder|" + c("TEMP"), "2|explore|" + m_dir.path("d/TEMP") }));
    EXPECT_EQ(test::crlfLines(settings())[2], "D:\\TEMP");
}

TEST_F(TerminalWordsTest, QueryListsInTheLookupsOrderAndChangesNothing)
{
    ASSERT_EQ(tolmwin({ "cd", "temp" }).status, 0); // the cursor is now C:\TEMP
    const std::string before = settings();
    ProgramRun run = tolmwin({ "query", "temp" });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, lines({ m_dir.path("d/TEMP"), c("TEMP"), c("TEMPFILES") }));
    run = tolmwin({ "query", "-0", "temp" });
    EXPECT_EQ(run.out, lines({ m_dir.path("d/TEMP"), c("TEMP"), c("TEMPFILES") }, '\0'));
    EXPECT_EQ(settings(), before);

    // Without a settings file: from the top, and still no file.
    std::filesystem::remove(m_dir.path("win/tolmwin.ini"));
    EXPECT_EQ(tolmwin({ "query", "temp" }).out,
        lines({ c("TEMP"), m_dir.path("d/TEMP"), c("TEMPFILES") }));
    EXPECT_FALSE(test::fileExists(m_dir.path("win/tolmwin.ini")));
}

TEST_F(TerminalWordsTest, FindPrintsTheSortedEntries)
{
    ProgramRun run = tolmwin({ "find", "*.INI" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, lines({ c("a.ini"), c("WINDOWS/SYSTEM/B.INI"), c("WINDOWS/win.ini") }));
    run = tolmwin({ "find", "-0", "system" });
    EXPECT_EQ(run.out, lines({ c("WINDOWS/SYSTEM") }, '\0'));
    EXPECT_FALSE(test::fileExists(m_dir.path("win/tolmwin.ini")));
}

TEST_F(TerminalWordsTest, FailuresAndTheirStatuses)
{
    struct Case {
        Lines args;
        int status;
        std::string errHas; // a part of standard error
    };
    const std::vector<Case> cases = {
        { { "cd", "xyz" }, 1, "No Such Thing As xyz.\n" },
        { { "query", "xyz" }, 1, "No Such Thing As xyz.\n" },
        { { "open", "xyz" }, 1, "No Such Thing As xyz.\n" },
        { { "find", "*.none" }, 1, "No Such Thing As *.none.\n" },
        // A listed folder that is gone is passed over, named, with the advice to rescan.
        { { "cd", "gone" }, 1, "passed over " + c("GONE") },
        { { "query", "gone" }, 1, "rescan your drives" },
        { { "cd" }, 2, "tolmwin: cd needs a text\n" },
        { { "cd", "-rf" }, 2, "tolmwin: unknown option '-rf'\nTry 'tolmwin --help'.\n" },
        { { "--verison" }, 2, "tolmwin: unknown option '--verison'\nTry 'tolmwin --help'.\n" },
        { { "-V" }, 2, "tolmwin: unknown option '-V'\n" },
        { { "--cd", "temp" }, 2, "tolmwin: unknown option '--cd'\n" },
        { { "query", "-0" }, 2, "needs a text" },
        { { "open", "-0", "x" }, 2, "unknown option '-0'" },
        { { "find", "--sorted", "*" }, 2, "unknown option '--sorted'" },
        { { "find", "*.a", "*.b" }, 2, "find takes one mask" },
        { { "init" }, 2, "needs a shell" },
        { { "init", "csh" }, 2, "init takes bash, zsh or fish" },
        { { "init", "bash", "--frob" }, 2, "unknown option '--frob'" },
        { { "init", "bash", "--cmd", "x;rm" }, 2, "cannot name a shell function" },
        // The shell's own words, which the function would shadow (local made bash recurse).
        { { "init", "bash", "--cmd", "local" }, 2, "local is a word of bash itself" },
        { { "init", "bash", "--cmd", "builtin" }, 2, "builtin is a word of bash" },
        { { "init", "zsh", "--cmd", "cd" }, 2, "cd is a word of zsh" },
        { { "init", "zsh", "--cmd", "whence" }, 2, "whence is a word of zsh" },
        { { "init", "fish", "--cmd", "command" }, 2, "command is a word of fish" },
        { { "init", "fish", "--cmd", "string" }, 2, "string is a word of fish" },
        { { "init", "bash", "--cmd", "eval" }, 2, "eval is a word of bash" },
        { { "--version", "x" }, 2, "takes no further argument" },
        { { "index", "x" }, 2, "index takes no further argument" },
        { { "cd", "--count", "x" }, 2, "unknown option '--count'" },
        { { "query", "--all", "x" }, 2, "query --all takes no text" },
        { { "cd", "--all" }, 2, "unknown option '--all'" },
        { { "cd", "--picked" }, 2, "--picked needs a folder" },
        { { "query", "--picked", "/" }, 2, "unknown option '--picked'" },
    };
    for (const Case& c : cases) {
        ProgramRun run = tolmwin(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args.size() << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << c.args[0] << ": " << run.err;
        // A usage error is two lines: what is wrong, and where to look; never the whole help.
        if (c.status == 2) {
            EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), "Try 'tolmwin --help'.\n") << run.err;
        }
    }
    // The same names are fine for a shell that has no such word.
    EXPECT_EQ(tolmwin({ "init", "fish", "--cmd", "local" }).status, 0);
    EXPECT_EQ(tolmwin({ "init", "bash", "--cmd", "whence" }).status, 0);
    std::filesystem::remove(m_dir.path("win/tolmwin.dat"));
    for (const Lines& args :
        { Lines { "cd", "temp" }, Lines { "open", "temp" }, Lines { "query", "temp" },
            Lines { "find", "*" }, Lines { "query", "--count", "temp" }, Lines { "index" } }) {
        ProgramRun run = tolmwin(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(
            run.err, "You must scan your drives first \ntolmwin: scan them with: tolmwin scanall\n")
            << args[0];
    }
    m_env["TOLMWIN_DRIVES"] = "C";
    ProgramRun run = tolmwin({ "cd", "temp" });
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("TOLMWIN_DRIVES"), std::string::npos) << run.err;
}

// query --count counts what query looks at, gone folders too; index makes the index at once,
// and the lookups answer the same through it.
TEST_F(TerminalWordsTest, QueryCountAndTheIndex)
{
    struct Case {
        std::string text;
        std::string out;
        int status;
    };
    const std::vector<Case> cases = { { "temp", "3\n", 0 }, { "GONE", "1\n", 0 },
        { "c:/w", "2\n", 0 }, { "xyz", "0\n", 1 }, { "t", "5\n", 0 } };
    auto check = [&](const char* when) {
        for (const Case& c : cases) {
            ProgramRun run = tolmwin({ "query", "--count", c.text });
            EXPECT_EQ(run.out, c.out) << when << " " << c.text;
            EXPECT_EQ(run.status, c.status) << when << " " << c.text;
        }
        EXPECT_EQ(tolmwin({ "query", "temp" }).out,
            lines({ c("TEMP"), m_dir.path("d/TEMP"), c("TEMPFILES") }))
            << when;
    };
    check("without the index");
    ProgramRun run = tolmwin({ "index" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_TRUE(test::fileExists(m_dir.path("win/tolmwin.idx")));
    check("with the index");
    // A scan writes the index of its list.
    std::filesystem::remove(m_dir.path("win/tolmwin.idx"));
    EXPECT_EQ(tolmwin({ "scanall" }).status, 0);
    EXPECT_TRUE(test::fileExists(m_dir.path("win/tolmwin.idx")));
    EXPECT_EQ(tolmwin({ "query", "--count", "temp" }).out, "3\n");
}

// A kill at any moment while the index is written leaves the old index whole, or the new one:
// nothing half written, and nothing else beside them.
TEST_F(TerminalWordsTest, AKillWhileTheIndexIsWrittenLeavesTheOldPair)
{
    Lines big;
    for (int i = 0; i < 200000; ++i)
        big.push_back("C:\\TEMP\\folder number " + std::to_string(i) + "\\and a longer name");
    list(big);
    ASSERT_EQ(tolmwin({ "index" }).status, 0);
    const std::string old = test::fileContent(m_dir.path("win/tolmwin.idx"));
    const std::string expected = tolmwin({ "query", "--count", "number 1999" }).out;
    ASSERT_EQ(expected, "111\n");
    bool sawOld = false;
    for (int round = 0; round < 12; ++round) {
        // The same list anew: the old index is stale for it, the new one would be current.
        list(big);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("TOLMWIN_WINDIR", m_dir.path("win").c_str(), 1);
            ::execl(TOLMWIN_BINARY, TOLMWIN_BINARY, "index", nullptr);
            ::_exit(127);
        }
        ::usleep(useconds_t(5000 + round * 15000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string now = test::fileContent(m_dir.path("win/tolmwin.idx"));
        if (now == old)
            sawOld = true;
        // A kill between the naming of the new index and its rename leaves its name, which
        // the next writer removes.
        const std::string litter = "tolmwin.idx." + std::to_string(pid) + "-0";
        auto names = [&] {
            Lines found;
            for (const auto& entry : std::filesystem::directory_iterator(m_dir.path("win")))
                found.push_back(entry.path().filename());
            std::sort(found.begin(), found.end());
            std::erase(found, litter);
            return found;
        };
        EXPECT_EQ(names(), (Lines { "tolmwin.dat", "tolmwin.idx" })) << round;
        EXPECT_EQ(tolmwin({ "query", "--count", "number 1999" }).out, expected) << round;
        ASSERT_EQ(tolmwin({ "index" }).status, 0);
        EXPECT_FALSE(test::fileExists(m_dir.path("win/" + litter)));
        EXPECT_EQ(tolmwin({ "query", "--count", "number 1999" }).out, expected) << round;
    }
    EXPECT_TRUE(sawOld); // some kill came before the new index was in place
}

// A watcher's splices leave the index stale for a moment; its keeper makes it anew a few
// seconds later, so that the lookups read through the index again.
TEST_F(TerminalWordsTest, AWatchersSplicesGetTheirIndexAMomentLater)
{
    m_dir.mkdirp("c/home/ann");
    m_env["HOME"] = m_dir.path("c/home/ann");
    ASSERT_EQ(tolmwin({ "scanall" }).status, 0);
    const std::string listPath = m_dir.path("win/tolmwin.dat");
    auto indexState = [&] {
        ListFile list = ListFile::openForReading(listPath);
        ListIndex::State state = ListIndex::State::Missing;
        if (list.isOpen())
            ListIndex::open(ListIndex::pathFor(listPath), list.fd(), &state);
        return state;
    };
    ASSERT_EQ(indexState(), ListIndex::State::Current);
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto& [name, value] : m_env) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        ::execl(TOLMWIN_BINARY, TOLMWIN_BINARY, "watch", nullptr);
        ::_exit(127);
    }
    m_dir.mkdirp("c/home/ann/kilimanjaro-notes");
    bool spliced = false;
    bool current = false;
    for (int i = 0; i < 200 && !(spliced && current); ++i) {
        ::usleep(50000);
        spliced = test::fileContent(listPath).find("kilimanjaro-notes") != std::string::npos;
        current = spliced && indexState() == ListIndex::State::Current;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(spliced);
    EXPECT_TRUE(current);
    EXPECT_EQ(tolmwin({ "query", "--count", "kilimanjaro-notes" }).out, "1\n");
}

TEST_F(TerminalWordsTest, AGoneFolderIsPassedOverInOrder)
{
    list({ "C:\\", "C:\\GONE", "C:\\TEMP\\gone", "C:\\TEMPFILES" });
    ProgramRun run = tolmwin({ "cd", "gone" });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << run.err;
    EXPECT_LT(run.err.find(c("GONE")), run.err.find(c("TEMP/gone"))) << run.err;
    run = tolmwin({ "cd", "TEMP" });
    EXPECT_EQ(run.out, c("TEMPFILES") + "\n"); // C:\TEMP\gone is gone
    // A line that would leave its drive names no folder, whatever lies there.
    list({ "C:\\", "C:\\..\\d\\TEMP" });
    run = tolmwin({ "query", "temp" });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("passed over C:\\..\\d\\TEMP"), std::string::npos) << run.err;
}

TEST_F(TerminalWordsTest, QueryPassesOverWhatIsGoneInAListInTreeOrder)
{
    // Under one folder: a gone folder with a folder of its own listed, a file, links to a
    // folder and to nothing; then the folders after it, and the last line of the list.
    m_dir.touch("c/TEMP/file");
    m_dir.symlink(c("WINDOWS"), "c/TEMP/link");
    m_dir.symlink(c("none"), "c/TEMP/dangling");
    m_dir.mkdirp("c/TEMP/kept/in");
    list({ "C:\\", "C:\\TEMP", "C:\\TEMP\\gone", "C:\\TEMP\\gone\\in", "C:\\TEMP\\file",
        "C:\\TEMP\\file\\in", "C:\\TEMP\\link", "C:\\TEMP\\link\\SYSTEM", "C:\\TEMP\\dangling",
        "C:\\TEMP\\kept", "C:\\TEMP\\kept\\in", "C:\\TEMPFILES", "C:\\WINDOWS\\SYSTEM" });
    ProgramRun run = tolmwin({ "query", "--all" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
        lines({ m_dir.path("c"), c("TEMP"), c("TEMP/link"), c("TEMP/link/SYSTEM"), c("TEMP/kept"),
            c("TEMP/kept/in"), c("TEMPFILES"), c("WINDOWS/SYSTEM") }));
    Lines passed;
    for (const char* gone :
        { "TEMP/gone", "TEMP/gone/in", "TEMP/file", "TEMP/file/in", "TEMP/dangling" })
        passed.push_back("tolmwin: passed over " + c(gone)
            + ", which the directory list holds but is no longer a folder; rescan your drives "
              "(tolmwin scanall)");
    EXPECT_EQ(run.err, lines(passed));
}

TEST_F(TerminalWordsTest, TheInitFunctionChangesIntoTheFolderInARealShell)
{
    // Each shell evaluates the code of init, changes into two folders (one whose name a shell
    // would read as code), stays where it is when nothing matches, and completes the words.
    struct Shell {
        std::string program;
        std::string script;
        std::string completion; // what completing "tolmwin qu" prints
    };
    const std::string cdAndBack = "j temp && pwd; j \"$ODD\" && pwd; j xyz; echo \"rc=$?\"; pwd; ";
    const std::vector<Shell> shells = {
        { "bash",
            "eval \"$(\"$TOLMWIN\" init bash --cmd j)\"; " + cdAndBack
                + "COMP_WORDS=(tolmwin qu); COMP_CWORD=1; _tolmwin; echo \"${COMPREPLY[@]}\"",
            "query" },
        { "zsh",
            "autoload -U compinit; compinit -u -D; eval \"$(\"$TOLMWIN\" init zsh --cmd j)\"; "
                + cdAndBack + "echo ${_comps[tolmwin]}",
            "_tolmwin" },
        { "fish",
            "\"$TOLMWIN\" init fish --cmd j | source; j temp && pwd; j \"$ODD\" && pwd; j xyz; "
            "echo \"rc=$status\"; pwd; complete -C 'tolmwin qu' | string split -f1 \\t",
            "query" },
    };
    m_env["TOLMWIN"] = TOLMWIN_BINARY;
    m_env["ODD"] = "$(x) `y`";
    m_env["HOME"] = m_dir.path("work");
    for (const Shell& shell : shells) {
        if (ProgramRun::run({ "sh", "-c", "command -v " + shell.program }, {}, m_dir.root()).status
            != 0) {
            ADD_FAILURE() << shell.program << " is not installed (scripts/setup installs it)";
            continue;
        }
        ASSERT_EQ(tolmwin({ "cd", "TEMPFILES" }).status, 0); // then D:\TEMP comes next
        ProgramRun run
            = ProgramRun::run({ shell.program, "-c", shell.script }, m_env, m_dir.path("work"));
        EXPECT_EQ(
            run.out, lines({ m_dir.path("d/TEMP"), c(Odd), "rc=1", c(Odd), shell.completion }))
            << shell.program << ": " << run.err;
        EXPECT_EQ(run.err, "No Such Thing As xyz.\n") << shell.program;
    }
}

TEST_F(TerminalWordsTest, HelpVersionTheWindowAndUnknownWords)
{
    ProgramRun run = tolmwin({ "--help" });
    EXPECT_EQ(run.status, 0);
    for (const char* word : { "open [--explore] TEXT", "cd TEXT", "query [-0] TEXT",
             "find [-0] [--unsorted] MASK", "init bash|zsh|fish", "TOLMWIN_DRIVES", "tolmwin.ini" })
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    EXPECT_EQ(tolmwin({ "-h" }).out, run.out);
    run = tolmwin({ "--version" });
    EXPECT_EQ(run.out, "tolmwin 1.2\n");
    EXPECT_EQ(run.status, 0);
    // No word, and the window's own words in any letter case, go to the window, which needs a
    // display.
    m_env["QT_QPA_PLATFORM"] = std::nullopt;
    for (const Lines& args : { Lines {}, Lines { "tray" }, Lines { "TRAY" } }) {
        run = tolmwin(args);
        EXPECT_EQ(run.status, 1) << args.size();
        EXPECT_NE(run.err.find("graphical display"), std::string::npos) << run.err;
    }
    // Every other word is a mistake, with the nearest word when one is near.
    struct Case {
        Lines args;
        std::string problem;
    };
    const std::vector<Case> cases = {
        { { "quer", "music" }, "unknown word 'quer'; did you mean 'query'?" },
        { { "CD", "etc" }, "unknown word 'CD'; did you mean 'cd'?" },
        { { "help" }, "unknown word 'help'; did you mean '--help'?" },
        { { "Scan-all" }, "unknown word 'Scan-all'; did you mean 'scanall'?" },
        { { "music" }, "unknown word 'music'" },
        { { "" }, "unknown word ''" },
    };
    for (const Case& c : cases) {
        run = tolmwin(c.args);
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tolmwin: " + c.problem + "\nTry 'tolmwin --help'.\n");
    }
}

TEST_F(TerminalWordsTest, TheTerminalAndScanWordsLoadNoQt)
{
    // The dynamic loader names every library it loads; a start of the window, handed over to
    // the desktop program, shows that the trace sees Qt where there is some.
    const std::string traces = m_dir.mkdirp("traces");
    m_env["LD_DEBUG"] = "files";
    auto loaded = [&](const Lines& args) {
        std::filesystem::remove_all(traces);
        std::filesystem::create_directory(traces);
        m_env["LD_DEBUG_OUTPUT"] = traces + "/ld";
        tolmwin(args);
        std::string text;
        for (const auto& file : std::filesystem::directory_iterator(traces))
            text += test::fileContent(file.path());
        return text;
    };
    for (const Lines& args : { Lines { "query", "temp" }, Lines { "cd", "temp" },
             Lines { "open", "temp" }, Lines { "find", "*.ini" }, Lines { "--help" },
             Lines { "--verison" }, Lines { "init", "zsh" }, Lines { "scanall" },
             Lines { "scanexcept", "d" }, Lines { "quer", "temp" } }) {
        std::string trace = loaded(args);
        EXPECT_NE(trace.find("libc.so"), std::string::npos) << args[0] << ": no trace";
        EXPECT_EQ(trace.find("libQt"), std::string::npos) << args[0] << " loads Qt";
    }
    EXPECT_NE(loaded({ "tray" }).find("libQt6Widgets"), std::string::npos);
}

TEST_F(TerminalWordsTest, PathsAsAShellUserTypesThem)
{
    m_dir.mkdirp("home/Music");
    m_dir.symlink(c("WINDOWS"), "work/win-link");
    m_env["HOME"] = m_dir.path("home");
    m_env["OLDPWD"] = c("TEMP");
    m_env["PWD"] = std::nullopt;
    struct Case {
        Lines args;
        std::string out;
    };
    const std::vector<Case> cases = {
        // A "/" stands for the list's "\".
        { { "cd", "WINDOWS/sys" }, c("WINDOWS/SYSTEM") },
        // A directory that exists is taken as it is, without a lookup.
        { { "cd", "~/Music" }, m_dir.path("home/Music") }, { { "cd", "~" }, m_dir.path("home") },
        { { "cd", "-" }, c("TEMP") }, { { "cd", ".." }, m_dir.root() },
        { { "cd", "." }, m_dir.path("work") }, { { "cd", "../c/a b" }, c("a b") },
        { { "cd", "win-link/SYSTEM" }, m_dir.path("work/win-link/SYSTEM") },
        { { "cd", c("TEMPFILES") }, c("TEMPFILES") },
        { { "cd", "--", "-rf" }, c("-rf") }, // no such directory here: the list's folder
    };
    for (const Case& step : cases) {
        ProgramRun run = tolmwin(step.args);
        EXPECT_EQ(run.status, 0) << step.args.back() << ": " << run.err;
        EXPECT_EQ(run.out, step.out + "\n") << step.args.back();
    }
    // Only the lookups went to the settings: the last folder found in the list is C:\-rf.
    Lines ini = test::crlfLines(settings());
    EXPECT_EQ(ini[2], "C:\\-rf");
    EXPECT_EQ(ini[11], "-rf");
    EXPECT_EQ(ini[10], "WINDOWS\\sys");

    // ".." as the shell names it: out of a link the way it came in, by PWD.
    ProgramRun run = ProgramRun::run(
        { TOLMWIN_BINARY, "cd", ".." },
        [&] {
            auto env = m_env;
            env["PWD"] = m_dir.path("work/win-link");
            return env;
        }(),
        m_dir.path("work/win-link"));
    EXPECT_EQ(run.out, m_dir.path("work") + "\n") << run.err;
    // Open takes a directory as it is too.
    run = tolmwin({ "open", "~/Music" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(m_opener.waitForCalls(1), (Lines { "2|folder|" + m_dir.path("home/Music") }));
}

TEST_F(TerminalWordsTest, FindLeavesOutTheDotEntriesAndCanPrintUnsorted)
{
    ProgramRun run = tolmwin({ "find", "*" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("/.\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("/..\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c("WINDOWS/win.ini") + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(tolmwin({ "find", ".." }).status, 1); // nothing but dot entries match
    // Unsorted: folder by folder in the list's order, the deepest folder listed first here.
    list({ "C:\\WINDOWS\\SYSTEM", "C:\\WINDOWS", "C:\\" });
    run = tolmwin({ "find", "--unsorted", "*.INI" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, lines({ c("WINDOWS/SYSTEM/B.INI"), c("WINDOWS/win.ini"), c("a.ini") }));
    EXPECT_EQ(tolmwin({ "find", "*.INI" }).out,
        lines({ c("a.ini"), c("WINDOWS/SYSTEM/B.INI"), c("WINDOWS/win.ini") }));
    run = tolmwin({ "find", "--unsorted", "-0", "system" });
    EXPECT_EQ(run.out, lines({ c("WINDOWS/SYSTEM") }, '\0'));
}

TEST_F(TerminalWordsTest, OpenFailsWhenTheOpenerCannotStartOrFails)
{
    m_env["TOLMWIN_OPENER"] = m_dir.path("no-such-opener");
    ProgramRun run = tolmwin({ "open", "temp" });
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot start " + m_dir.path("no-such-opener")), std::string::npos)
        << run.err;
    // Nothing was opened, so nothing moved: the next open offers the same folder.
    EXPECT_EQ(test::crlfLines(settings())[2], "");
    // One that starts but fails: its reason, and ours; what it prints never reaches our output.
    m_dir.touch(
        "failing-opener", "#!/bin/sh\necho \"on stdout\"\necho \"cannot open $2\" >&2\nexit 3\n");
    std::filesystem::permissions(m_dir.path("failing-opener"), std::filesystem::perms::owner_all);
    m_env["TOLMWIN_OPENER"] = m_dir.path("failing-opener");
    for (const Lines& args : { Lines { "open", "temp" }, Lines { "open", "--explore", "temp" },
             Lines { "open", c("TEMP") } }) {
        run = tolmwin(args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
            "on stdout\ncannot open " + c("TEMP") + "\ntolmwin: " + m_dir.path("failing-opener")
                + " ended with status 3\n");
    }
    m_env["TOLMWIN_OPENER"] = "false";
    EXPECT_EQ(tolmwin({ "open", "temp" }).err, "tolmwin: false ended with status 1\n");
    EXPECT_EQ(test::crlfLines(settings())[2], "");
    m_env["TOLMWIN_OPENER"] = m_opener.path();
    EXPECT_EQ(tolmwin({ "open", "temp" }).out, c("TEMP") + "\n");
    EXPECT_EQ(test::crlfLines(settings())[2], "C:\\TEMP");
}

TEST_F(TerminalWordsTest, TheSettingsFileIsMadeSureOfOnlyWhenAFolderOpens)
{
    // Nothing to open: no file comes of it.
    for (const Lines& args : { Lines { "cd", "xyz" }, Lines { "open", "gone" } }) {
        EXPECT_EQ(tolmwin(args).status, 1) << args[1];
        EXPECT_FALSE(test::fileExists(m_dir.path("win/tolmwin.ini"))) << args[1];
    }
    // An invalid file is replaced, with a word, and then records the folder.
    m_dir.touch("win/tolmwin.ini", test::crlfText({ "old", "file" }));
    ProgramRun run = tolmwin({ "open", "temp" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, c("TEMP") + "\n");
    EXPECT_EQ(run.err, "tolmwin: Removed invalid or old TOLMWIN.INI in Windows directory\n");
    EXPECT_EQ(m_opener.waitForCalls(1), (Lines { "2|folder|" + c("TEMP") }));
    Lines ini = test::crlfLines(settings());
    ASSERT_EQ(ini.size(), 15u);
    EXPECT_EQ(ini[5], "[lastsearch]");
    EXPECT_EQ(ini[2], "C:\\TEMP");
    EXPECT_EQ(ini[11], "temp");
}

TEST_F(TerminalWordsTest, QueryPrintsEveryMatchPassByPass)
{
    // Each line under its strictest pass, every copy of a line the list holds twice.
    list({ "C:\\", "C:\\TEMPFILES", "C:\\TEMP", "D:\\", "D:\\TEMP", "C:\\TEMP" });
    ProgramRun run = tolmwin({ "query", "temp" });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, lines({ c("TEMP"), m_dir.path("d/TEMP"), c("TEMP"), c("TEMPFILES") }));
    run = tolmwin({ "query", "WINDOWS/sys" });
    EXPECT_EQ(run.out, "");
    list({ "C:\\", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM" });
    EXPECT_EQ(tolmwin({ "query", "WINDOWS/sys" }).out, lines({ c("WINDOWS/SYSTEM") }));
}

// The scan's title and progress line, through a terminal: sent only when TERM takes them.
std::string scanOnATerminal(const std::map<std::string, std::optional<std::string>>& env)
{
    std::vector<std::string> entries;
    for (const auto& [name, value] : env) {
        if (value)
            entries.push_back(name + "=" + *value);
    }
    entries.push_back("PATH=/usr/bin:/bin");
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        std::vector<char*> envp;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* argv[] = { const_cast<char*>(TOLMWIN_BINARY), const_cast<char*>("scanall"), nullptr };
        ::execve(TOLMWIN_BINARY, argv, envp.data());
        ::_exit(127);
    }
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        out.append(buffer, size_t(std::max<ssize_t>(n, 0)));
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    return out;
}

TEST_F(TerminalWordsTest, TheScanSendsEscapesOnlyToATerminalThatTakesThem)
{
    auto env = m_env;
    env["TERM"] = "xterm";
    EXPECT_NE(scanOnATerminal(env).find("\033]0;Tolm Scanning Drive C."), std::string::npos);
    env["TERM"] = "dumb";
    EXPECT_EQ(scanOnATerminal(env).find('\033'), std::string::npos);
    // Standard error no terminal: nothing, whatever TERM says.
    m_env["TERM"] = "xterm";
    ProgramRun run = tolmwin({ "scanall" });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

} // namespace
