// The one table of first words: a mistyped word gets the nearest, and every word that a person
// is offered is completed by each shell and described by --help and the man page.

#include "KnownWords.h"
#include "ProgramRun.h"
#include "ShellInit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace tolm;
using test::ProgramRun;

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shell's answer, one candidate a line, to a Tab after "tolmwin " and after "tolmwin -".
std::string completed(const std::string& shell)
{
    std::string script;
    if (shell == "bash") {
        script
            = "eval \"$(\"$TOLMWIN\" init bash)\"; for w in '' -; do COMP_WORDS=(tolmwin \"$w\"); "
              "COMP_CWORD=1; _tolmwin; printf '%s\\n' \"${COMPREPLY[@]}\"; done";
    } else {
        script = "\"$TOLMWIN\" init fish | source; complete -C 'tolmwin '; complete -C 'tolmwin -'";
    }
    return ProgramRun::run({ shell, "-c", script }, { { "TOLMWIN", TOLMWIN_BINARY } }, "/").out;
}

} // namespace

TEST(KnownWordsTest, AMistypedWordGetsTheNearestOffered)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "quer", "query" },
        { "CD", "cd" },
        { "qeury", "query" }, // two letters swapped
        { "scnaall", "scanall" },
        { "help", "--help" },
        { "version", "--version" },
        { "TRAY", "tray" }, // taken as it is (any case), but nearest still finds it
        { "x", "" },
        { "music", "" },
        { "search-provide", "" }, // not offered
        { "", "" },
    };
    for (const auto& [typed, meant] : cases)
        EXPECT_EQ(KnownWords::nearest(typed), meant) << typed;
    EXPECT_NE(KnownWords::find("SCANALL"), nullptr);
    EXPECT_NE(KnownWords::find("Tray"), nullptr);
    EXPECT_EQ(KnownWords::find("CD"), nullptr);
    EXPECT_EQ(KnownWords::find("QUERY"), nullptr);
}

TEST(KnownWordsTest, EveryOfferedWordIsCompletedAndDescribed)
{
    const std::string help = TerminalCommand::usage();
    const std::filesystem::path root
        = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
    const std::string manPage = fileText(root / "packaging/tolmwin.1.in");
    ASSERT_FALSE(manPage.empty());
    // zsh completes only at a prompt: its script must hold the word as a word of its own.
    std::set<std::string> zsh;
    std::string token;
    for (char c : ShellInit::completion(TerminalCommand::Shell::Zsh)) {
        if (std::string_view(" \t\n()'\":").find(c) == std::string_view::npos) {
            token += c;
        } else if (!token.empty()) {
            zsh.insert(token);
            token.clear();
        }
    }
    const std::string bash = completed("bash");
    const std::string fish = completed("fish");
    for (const KnownWord& word : KnownWords::all()) {
        if (!word.offered)
            continue;
        const std::string name(word.name);
        EXPECT_NE(help.find("  " + name), std::string::npos) << name << " is not in --help";
        std::string roff;
        for (char c : name)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manPage.find(".B tolmwin " + roff), std::string::npos)
            << name << " is not in the man page's synopsis";
        EXPECT_NE(bash.find(name + "\n"), std::string::npos) << name << " is not completed by bash";
        EXPECT_NE(fish.find(name + "\t"), std::string::npos) << name << " is not completed by fish";
        EXPECT_TRUE(zsh.contains(name)) << name << " is not in zsh's completion";
    }
}
