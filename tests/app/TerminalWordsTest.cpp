// The terminal words end to end: the real tolmwin, with no display and a Qt platform that does
// not exist (any GUI start would abort), on fixture drives through TOLMWIN_DRIVES.

#include "CrlfText.h"
#include "FixtureTree.h"
#include "ProgramRun.h"
#include "RecordingProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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
        { { "find", "*.none" }, 1, "" },
        // A listed folder that is gone is passed over, named, with the advice to rescan.
        { { "cd", "gone" }, 1, "passed over " + c("GONE") },
        { { "query", "gone" }, 1, "rescan your drives" },
        { { "cd" }, 2, "Usage: tolmwin" },
        { { "cd", "-rf" }, 2, "unknown option -rf" },
        { { "query", "-0" }, 2, "needs a text" },
        { { "open", "-0", "x" }, 2, "unknown option -0" },
        { { "find", "*.a", "*.b" }, 2, "find takes one mask" },
        { { "init" }, 2, "needs a shell" },
        { { "init", "csh" }, 2, "init takes bash, zsh or fish" },
        { { "init", "bash", "--cmd", "x;rm" }, 2, "cannot name a shell function" },
        { { "--version", "x" }, 2, "takes no further argument" },
    };
    for (const Case& c : cases) {
        ProgramRun run = tolmwin(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args.size() << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_NE(run.err.find(c.errHas), std::string::npos) << c.args[0] << ": " << run.err;
    }
    std::filesystem::remove(m_dir.path("win/tolmwin.dat"));
    for (const Lines& args : { Lines { "cd", "temp" }, Lines { "open", "temp" },
             Lines { "query", "temp" }, Lines { "find", "*" } }) {
        ProgramRun run = tolmwin(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.err, "You must scan your drives first \n") << args[0];
    }
    m_env["TOLMWIN_DRIVES"] = "C";
    ProgramRun run = tolmwin({ "cd", "temp" });
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("TOLMWIN_DRIVES"), std::string::npos) << run.err;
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

TEST_F(TerminalWordsTest, HelpVersionAndTheWindowForEverythingElse)
{
    ProgramRun run = tolmwin({ "--help" });
    EXPECT_EQ(run.status, 0);
    for (const char* word : { "open [--explore] TEXT", "cd TEXT", "query [-0] TEXT",
             "find [-0] MASK", "init bash|zsh|fish", "TOLMWIN_DRIVES", "tolmwin.ini" })
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    EXPECT_EQ(tolmwin({ "-h" }).out, run.out);
    run = tolmwin({ "--version" });
    EXPECT_EQ(run.out, "tolmwin 1.2\n");
    EXPECT_EQ(run.status, 0);
    // Any other word goes to the window, which needs a display.
    m_env["QT_QPA_PLATFORM"] = std::nullopt;
    for (const std::string& word : { "CD", "help", "--cd" }) {
        run = tolmwin({ word, "temp" });
        EXPECT_EQ(run.status, 1) << word;
        EXPECT_NE(run.err.find("graphical display"), std::string::npos) << word << run.err;
    }
}

} // namespace
