/*
 * Tests the rules that keep folders out of a scan, from the text a user writes to the decision on
 * one folder. ExclusionRules turns that text, or the file tolmwin.exclude in a directory, into an
 * ordered list of rules beside its problems and warnings. FolderExclusions joins the rules to one
 * drive's root line and host directories, and admits() answers for a parent line and a name. The
 * order of the rules carries meaning throughout, since the last one that matches wins. Fixed
 * tables pin the edge cases, and two seeded random tests compare the fast matching with a plain,
 * slower reckoning.
 */
#include "ExclusionRules.h"
#include "FixtureTree.h"
#include "FolderExclusions.h"
#include "IoError.h"
#include "NamePattern.h"
#include "WildcardMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <sys/stat.h>

namespace tolm {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ExclusionRules. Without it a failed comparison of rules would print their raw bytes. The cast to
// int prints the kind whether or not the enum has a stream operator.
void PrintTo(const ExclusionRules::Rule& rule, std::ostream* out)
{
    *out << int(rule.kind) << ':' << rule.text;
}
} // namespace tolm

using namespace tolm;
using Kind = ExclusionRules::Kind;
using Rule = ExclusionRules::Rule;

// Checks NamePattern twice: against a table of hand-picked names, then against matchesWildcards on
// random input.
TEST(NamePattern, MatchesTheWholeNameAsTheFileSystemSpellsIt)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // The rows with two fixed ends guard against counting the same bytes twice: ab*ab needs at
    // least four bytes, so the three of aba fail although the name both starts and ends with ab.
    // Likewise a*bc*d refuses abd, because the middle part must be found between the two ends.
    const Case cases[] = {
        { "node_modules", "node_modules", true },
        { "node_modules", "Node_modules", false }, // case counts
        { "node_modules", "node_modules2", false }, // the whole name
        { "build", "rebuild", false },
        { "*.bak", "site.bak", true },
        { "*.bak", "site.bak.old", false },
        { "*.bak", ".bak", true },
        { "cache*", "cache", true },
        { "cache*", "caches", true },
        { "?", "\xc3\xa9", true }, // one character, two bytes
        { "?", "ab", false },
        { "caf?", "caf\xc3\xa9", true },
        { "a?c", "ac", false },
        { "*", "anything", true },
        { "a*b*c", "aXXbYYc", true },
        { "a*b*c", "aXXcYYb", false },
        { "*tmp*", "my.tmp.dir", true },
        { ".*", ".config", true },
        { ".*", "config", false },
        { "*ab*", "xaby", true }, // a part between wildcards that the name must hold
        { "*ab*", "xbay", false },
        { "a*bc*d", "abcd", true },
        { "a*bc*d", "abd", false },
        { "a*bc*d", "abcbcd", true },
        { "ab*ab", "abab", true },
        { "ab*ab", "aba", false },
        { "*?\xc3\xa9?*", "x\xc3\xa9y", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamePattern(c.pattern).matches(c.name), c.matches)
            << c.pattern << " on " << c.name;
    // What the quick refusals turn away, the full match would have too.
    std::mt19937 random(7);
    // Builds a word of 1 to most characters drawn from letters, so it is never empty. A letter
    // given once in letters is as likely as the others.
    auto word = [&](const char* letters, std::size_t most) {
        std::string text;
        for (std::size_t n = 1 + random() % most; n > 0; --n)
            text += letters[random() % std::strlen(letters)];
        return text;
    };
    // With two letters and short words, matches and near misses both come up often. Names are
    // plain ASCII here, so a ? that takes one character and the byte-by-byte comparison of
    // matchesWildcards cannot disagree over multi-byte characters.
    for (int i = 0; i < 20000; ++i) {
        const std::string pattern = word("ab*?", 6);
        const std::string name = word("ab", 7);
        EXPECT_EQ(NamePattern(pattern).matches(name),
            matchesWildcards(pattern, name, [](char p, char c) { return p == c; }))
            << pattern << " on " << name;
    }
}

// Covers the whole line grammar in one text: what is skipped, what becomes a rule of which kind,
// and what is reported and dropped.
TEST(ExclusionRules, ReadsEachLineAsAPathANameOrALetIn)
{
    ExclusionRules rules = ExclusionRules::fromText("\xef\xbb\xbf# a comment after a BOM\r\n"
                                                    "\n"
                                                    "   \t\n"
                                                    "node_modules\r\n"
                                                    "  *.bak  \n"
                                                    "/srv//backup/\n"
                                                    "/\n"
                                                    "!.config\n"
                                                    "! keep\n"
                                                    "a/b\n"
                                                    "!\n"
                                                    "!/home//ann/\n"
                                                    "/srv/../etc\n"
                                                    "/srv/./x\n"
                                                    "tab\there\n"
                                                    "!a/b\n"
                                                    "last",
        "ex");
    // The expected texts show the clean-up: blanks around a line and after the ! are gone, and
    // /srv//backup/ has become /srv/backup, with doubled and trailing slashes removed. A lone /
    // stays as it is. Rules keep the order of their lines, on which the later decision depends.
    EXPECT_EQ(rules.rules(),
        (std::vector<Rule> { { Kind::Name, "node_modules" }, { Kind::Name, "*.bak" },
            { Kind::Path, "/srv/backup" }, { Kind::Path, "/" }, { Kind::LetIn, ".config" },
            { Kind::LetIn, "keep" }, { Kind::LetInPath, "/home/ann" }, { Kind::Name, "last" } }));
    std::vector<std::string> problems;
    for (const ExclusionRules::Problem& problem : rules.problems())
        problems.push_back(problem.text());
    EXPECT_EQ(problems,
        (std::vector<std::string> {
            "ex:10: a folder name cannot hold a slash (a path begins with one): a/b; the line is "
            "ignored",
            "ex:11: a ! with no folder name after it: !; the line is ignored",
            "ex:13: a path with a . or .. in it: /srv/../etc; the line is ignored",
            "ex:14: a path with a . or .. in it: /srv/./x; the line is ignored",
            "ex:15: a control character cannot stand in a folder's name or path: tab\\x09here; the "
            "line is ignored",
            "ex:16: a ! line takes a folder name or a path that begins with a slash: !a/b; the "
            "line is ignored",
        }));
    EXPECT_TRUE(rules.warnings().empty());
    EXPECT_EQ(ExclusionRules::fromText("\xef\xbb\xbfnode_modules\n", "ex").rules(),
        (std::vector<Rule> { { Kind::Name, "node_modules" } }))
        << "the mark is no part of the first line";
}

TEST(ExclusionRules, HostileBytesAreShownEscapedAndEveryLaterProblemStillCounts)
{
    // The explicit length 5 keeps the NUL and what follows it; a string built from the bare
    // literal would end at a/. The literal with \x9b is split in two because a hex escape takes in
    // as many hex digits as follow, and the 2 of 2J would join it.
    const std::string text = std::string("a/\0b\n", 5) // a NUL inside the line
        + "\x1b]0;owned\x07\n" // a terminal's title command
        + "\x1b[2J\n" // clears the screen
        + "x\x7f\n" // DEL
        + "c1\xc2\x9b"
          "2J/\n" // CSI as UTF-8, a slash to make the line bad
        + "caf\xc3\xa9/\xff\xfe/\xe2\x82/\n" // UTF-8 kept, no UTF-8 escaped
        + std::string(200, 'n') + "/\n" // long: cut
        + "after/all\n";
    const ExclusionRules rules = ExclusionRules::fromText(text, "ex");
    std::vector<std::string> reasons;
    // The offending text comes last in a reason, after its final colon and blank, so cutting there
    // leaves the line number and the escaped text. None of the inputs holds a colon followed by a
    // blank, which would move the cut.
    for (const ExclusionRules::Problem& problem : rules.problems())
        reasons.push_back(std::to_string(problem.line) + " "
            + problem.reason.substr(problem.reason.rfind(": ") + 2));
    // Valid UTF-8 such as the é of café stays readable, while stray bytes, the truncated sequence
    // e2 82 and the C1 control c2 9b are written as \x escapes. The line of 200 letters is cut to
    // 60 and three dots.
    EXPECT_EQ(reasons,
        (std::vector<std::string> {
            "1 a/\\x00b",
            "2 \\x1b]0;owned\\x07",
            "3 \\x1b[2J",
            "4 x\\x7f",
            "5 c1\\xc2\\x9b2J/",
            "6 caf\xc3\xa9/\\xff\\xfe/\\xe2\\x82/",
            "7 " + std::string(60, 'n') + "...",
            "8 after/all",
        }));
    // The cast matters where char is signed: the bytes of é would be negative there and would
    // count as below 0x20.
    for (const ExclusionRules::Problem& problem : rules.problems())
        for (char c : problem.text())
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << problem.text();
}

// A warning differs from a problem in that the rule stays in force; the user is told only that it
// leaves nothing but the roots.
TEST(ExclusionRules, ALineThatEveryFolderMatchesIsWarnedOfUnlessALetInFollows)
{
    struct Case {
        const char* text;
        std::vector<std::size_t> warned; // the lines
    };
    const Case cases[] = {
        { "*\n", { 1 } }, { "node_modules\n**\n?*\n", { 2, 3 } }, { "*?*\n", { 1 } },
        { "??*\n*.*\n?\n", {} }, // short names and names without a dot stay
        { "*\n!src\n", {} }, { "*\n!/home\n", {} }, { "!src\n*\n", { 2 } }, { "!*\n", {} },
        { "a/*\n", {} }, // ignored, not warned
    };
    for (const Case& c : cases) {
        const ExclusionRules rules = ExclusionRules::fromText(c.text, "ex");
        std::vector<std::size_t> warned;
        for (const ExclusionRules::Problem& warning : rules.warnings()) {
            warned.push_back(warning.line);
            // Warnings use the same Problem type as rejected lines; this flag tells them apart,
            // and the text of a warning does not say that the line is ignored.
            EXPECT_FALSE(warning.ignored);
        }
        EXPECT_EQ(warned, c.warned) << c.text;
    }
    EXPECT_EQ(ExclusionRules::fromText("*", "ex").warnings().at(0).text(),
        "ex:1: every folder's name matches this, so the scan lists the drives' roots alone: *");
}

// Walks one directory through the states its file can be in: missing, empty, written, at the size
// limit, past it, and replaced by a folder. The steps build on each other, so their order counts.
TEST(ExclusionRules, TheDefaultsStandBeforeTheFileWhateverItHolds)
{
    test::FixtureTree dir;
    const std::vector<Rule> defaults { { Kind::Path, "/tmp" }, { Kind::Path, "/var/tmp" },
        { Kind::Path, "/var/cache" }, { Kind::Path, "/var/spool" } };
    // Takes the rules by value and puts the defaults in front. Being first, they are the weakest,
    // so a line of the file can overrule them.
    auto withDefaults = [&](std::vector<Rule> rules) {
        rules.insert(rules.begin(), defaults.begin(), defaults.end());
        return rules;
    };

    // A missing file is an ordinary state: no problem is reported, and the lines for editing are
    // empty and do not show the built-in defaults.
    ExclusionRules missing = ExclusionRules::fromDirectory(dir.root());
    EXPECT_EQ(missing.rules(), defaults);
    EXPECT_TRUE(missing.problems().empty());
    EXPECT_TRUE(ExclusionRules::linesForEditing(dir.root()).empty());

    dir.touch("tolmwin.exclude", "");
    EXPECT_EQ(ExclusionRules::fromDirectory(dir.root()).rules(), defaults) << "an empty file";
    EXPECT_TRUE(ExclusionRules::linesForEditing(dir.root()).empty());

    // Each line is written with a newline after it. The comment line survives the round trip to
    // linesForEditing, though it yields no rule.
    ExclusionRules::write(dir.root(), { "# mine", "node_modules", "!tmp" });
    EXPECT_EQ(test::fileContent(dir.path("tolmwin.exclude")), "# mine\nnode_modules\n!tmp\n");
    EXPECT_EQ(ExclusionRules::fromDirectory(dir.root()).rules(),
        withDefaults({ { Kind::Name, "node_modules" }, { Kind::LetIn, "tmp" } }));
    EXPECT_EQ(ExclusionRules::linesForEditing(dir.root()),
        (std::vector<std::string> { "# mine", "node_modules", "!tmp" }));

    // A file of 1 MiB is read; one byte more and it is refused whole, with its name.
    const std::string mebibyte = "node_modules\n" + std::string(1024 * 1024 - 14, '#') + "\n";
    // The text is exactly the limit: 13 bytes for the first line with its newline, 1048576 - 14
    // hash signs and a last newline make 1048576. The hash signs form one comment, hence two lines
    // but a single rule.
    dir.touch("tolmwin.exclude", mebibyte);
    EXPECT_EQ(ExclusionRules::fromDirectory(dir.root()).rules(),
        withDefaults({ { Kind::Name, "node_modules" } }));
    EXPECT_EQ(ExclusionRules::linesForEditing(dir.root()).size(), 2u);
    dir.touch("tolmwin.exclude", mebibyte + "x");
    const ExclusionRules tooLong = ExclusionRules::fromDirectory(dir.root());
    // node_modules is missing here too, which shows that a file past the limit is not read up to
    // the limit and cut, but dropped as a whole.
    EXPECT_EQ(tooLong.rules(), defaults);
    ASSERT_EQ(tooLong.problems().size(), 1u);
    EXPECT_EQ(tooLong.problems()[0].text(),
        dir.path("tolmwin.exclude")
            + ": cannot be read (it is longer than 1 MiB); the default exclusions alone apply");
    // The two readers fail differently: fromDirectory falls back to the defaults and reports a
    // problem, so a scan can go on, while linesForEditing throws, so that a caller cannot take an
    // unreadable file for an empty one.
    EXPECT_THROW(ExclusionRules::linesForEditing(dir.root()), IoError);

    // A folder in the file's place cannot be read: the defaults stand, and it is said once.
    dir.remove("tolmwin.exclude");
    // A directory cannot be read as a file even by root, whom permission bits would not stop, so
    // this case works under any user.
    dir.mkdirp("tolmwin.exclude");
    ExclusionRules unreadable = ExclusionRules::fromDirectory(dir.root());
    EXPECT_EQ(unreadable.rules(), defaults);
    ASSERT_EQ(unreadable.problems().size(), 1u);
    EXPECT_EQ(unreadable.problems()[0].line, 0u);
    EXPECT_NE(
        unreadable.problems()[0].text().find(dir.path("tolmwin.exclude") + ": cannot be read"),
        std::string::npos)
        << unreadable.problems()[0].text();
    EXPECT_THROW(ExclusionRules::linesForEditing(dir.root()), IoError);
    EXPECT_THROW(ExclusionRules::write(dir.root(), { "x" }), IoError);
}

// Each row reads as one question: with these lines in the file, is this name below this parent
// listed? Hidden names are the one thing refused without a rule.
TEST(FolderExclusions, TheLastRuleThatNamesAFolderDecides)
{
    struct Case {
        const char* text; // the file's lines
        const char* parent; // list line of the parent
        const char* name;
        bool admitted;
    };
    // Drive C is the directory /data (also reached as /real/data).
    const Case cases[] = {
        { "", "C:\\", ".config", false }, // hidden without a rule
        { "", "C:\\", "config", true },
        { "!.*", "C:\\", ".config", true },
        { "!.*", "C:\\a", ".", false }, // never the folder itself or its parent
        { "!.*", "C:\\a", "..", false },
        { "!.config", "C:\\a", ".config", true },
        { "!.config", "C:\\a", ".cache", false },
        { "node_modules", "C:\\a\\b", "node_modules", false },
        { "node_modules\n!node_modules", "C:\\a", "node_modules", true },
        { "!node_modules\nnode_modules", "C:\\a", "node_modules", false },
        { "!.*\n.git", "C:\\a", ".git", false },
        { "/data/backup", "C:\\", "backup", false },
        { "/data/backup", "C:\\a", "backup", true }, // the same name elsewhere
        { "/data/a/backup", "C:\\a", "backup", false },
        { "/data/a/backup", "C:\\ab", "backup", true },
        { "/data/a/backup", "C:\\a", "backups", true },
        { "/data/old-logs", "C:\\old", "logs", true }, // its start, but not its separator
        { "/real/data/a", "C:\\", "a", false }, // through the link's target
        { "/data/backup\n!backup", "C:\\", "backup", true },
        { "backup\n!/data/a/backup", "C:\\a", "backup", true }, // a path let in again
        { "backup\n!/data/a/backup", "C:\\b", "backup", false },
        { "!/data/a/backup\nbackup", "C:\\a", "backup", false },
        { "/data/a/backup\n!/data/a/backup", "C:\\a", "backup", true },
        { "!/data/.git", "C:\\", ".git", true },
        { "!/data/.git", "C:\\a", ".git", false },
        { "/data", "C:\\", "data", true }, // the root itself is no folder below the root
        { "/", "C:\\", "a", true },
        { "/elsewhere/a", "C:\\", "a", true },
        // Wildcards filed by their start, their end or neither: the latest match still wins.
        { "cache*\n!*che", "C:\\a", "cache", true },
        { "!*che\ncache*", "C:\\a", "cache", false },
        { "!*a*\ncache*\n!*che", "C:\\a", "cache", true },
        { "!*che\ncache*\n*a*", "C:\\a", "cache", false },
        { "node_modules_*", "C:\\a", "node_modules_x", false }, // a start past its key
        { "node_modules_*", "C:\\a", "node_modulesx", true },
        { "*.tar.gz.part", "C:\\a", "x.tar.gz.part", false },
        { "*.tar.gz.part", "C:\\a", "x.tar.gz.parts", true },
        { "abc*", "C:\\a", "ab", true }, // shorter than the key
        { "a*\n!a*\na*", "C:\\a", "ab", false }, // a pattern again takes its new place
        { "a*\n!a*", "C:\\a", "ab", true },
        { "?\xc3\xa9*", "C:\\a", "\xc3\xa9\xc3\xa9s", false },
        { "*\n!.config", "C:\\a", "src", false },
        { "*\n!.config", "C:\\a", ".config", true },
        { "x\n.*", "C:\\a", ".git", false },
        { "x", "C:\\a", ".git", false }, // hidden with rules that say nothing of it
        { "x", "C:\\a", "", false }, // a broken filesystem's empty name
        { "", "C:\\a", "", false },
    };
    for (const Case& c : cases) {
        // Each host path of the drive is a prefix that path rules are measured against:
        // /data/a/backup and /real/data/a turn into C:\a\backup and C:\a. A path outside both,
        // such as /elsewhere/a, concerns no folder of this drive.
        FolderExclusions exclusions(
            ExclusionRules::fromText(c.text, "ex"), "C:\\", { "/data", "/real/data" });
        const std::string_view parent = c.parent;
        // The second argument is 0 when the parent is the root line, three characters such as C:\,
        // and 1 for deeper parents, C:\a\b included. The root line already ends in a backslash, so
        // a name joins it without another.
        EXPECT_EQ(exclusions.admits(parent, parent.size() == 3 ? 0 : 1, c.name), c.admitted)
            << c.text << " | " << c.parent << " | " << c.name;
    }
}

TEST(FolderExclusions, TheDefaultsWorkOnlyBelowADrivesRoot)
{
    // No such directory exists, so the rules are the four defaults alone.
    const ExclusionRules defaults = ExclusionRules::fromDirectory("/nonexistent-tolm-dir");
    // With the drive at /, the host path /var/cache is the line C:\var\cache. The defaults are
    // paths, not names, which is why C:\home\tmp is admitted.
    const FolderExclusions slash(defaults, "C:\\", { "/" });
    EXPECT_FALSE(slash.admits("C:\\", 0, "tmp"));
    EXPECT_FALSE(slash.admits("C:\\var", 1, "tmp"));
    EXPECT_FALSE(slash.admits("C:\\var", 1, "cache"));
    EXPECT_FALSE(slash.admits("C:\\var", 1, "spool"));
    EXPECT_TRUE(slash.admits("C:\\var", 1, "lib"));
    EXPECT_TRUE(slash.admits("C:\\home", 1, "tmp"));
    EXPECT_TRUE(slash.admits("C:\\", 0, "var"));
    // Drives rooted at an excluded folder or inside one, as test fixtures under /tmp are.
    const FolderExclusions tmp(defaults, "D:\\", { "/tmp" });
    // On this drive D:\tmp is the host folder /tmp/tmp, which no default names, and /tmp itself is
    // the root, which a rule does not shut out.
    EXPECT_TRUE(tmp.admits("D:\\", 0, "tmp"));
    EXPECT_TRUE(tmp.admits("D:\\", 0, "x"));
    const FolderExclusions inside(defaults, "E:\\", { "/var/cache/apt" });
    EXPECT_TRUE(inside.admits("E:\\", 0, "archives"));
    // Starting inside an excluded folder lifts only that exclusion; names with a leading dot are
    // still refused.
    EXPECT_FALSE(inside.admits("E:\\", 0, ".hidden"));

    // A file of one line keeps them; a later line lets one in again, by name or by path.
    test::FixtureTree dir;
    dir.touch("tolmwin.exclude", "node_modules\n");
    const FolderExclusions oneLine(ExclusionRules::fromDirectory(dir.root()), "C:\\", { "/" });
    EXPECT_FALSE(oneLine.admits("C:\\", 0, "tmp"));
    EXPECT_FALSE(oneLine.admits("C:\\var", 1, "spool"));
    EXPECT_FALSE(oneLine.admits("C:\\home", 1, "node_modules"));
    dir.touch("tolmwin.exclude", "!tmp\n!/var/cache\n");
    // The name rule !tmp reopens both /tmp and /var/tmp, while the path rule reopens /var/cache
    // alone. /var/spool has no later rule and stays excluded.
    const FolderExclusions letIn(ExclusionRules::fromDirectory(dir.root()), "C:\\", { "/" });
    EXPECT_TRUE(letIn.admits("C:\\", 0, "tmp"));
    EXPECT_TRUE(letIn.admits("C:\\var", 1, "tmp"));
    EXPECT_TRUE(letIn.admits("C:\\var", 1, "cache"));
    EXPECT_FALSE(letIn.admits("C:\\var", 1, "spool"));
}

// The indexes find what trying every rule from the last finds, on rules and names made of few
// letters so that they meet often.
TEST(FolderExclusions, DecidesAsTryingEveryRuleFromTheLastWould)
{
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937 random(20270103);
    const std::string letters = "ab.c";
    // Draws 1 to most characters. A wild word picks from seven: four letters, one ? and two
    // chances of *, so stars are frequent. The dot among the letters also yields hidden names and
    // the names . and .. themselves.
    auto word = [&](std::size_t most, bool wild) {
        std::string text;
        const std::size_t length = 1 + random() % most;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned pick = random() % (wild ? 7 : 4);
            text += pick < 4 ? letters[pick] : pick == 4 ? '?' : '*';
        }
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines;
        for (std::size_t count = random() % 12; count > 0; --count) {
            // Kind 0 is a path below /d of one or two parts, a let-in one time in three; kind 1 is
            // a name let in; kinds 2 and 3 are names shut out.
            const unsigned kind = random() % 4;
            std::string line = kind == 0
                ? "/d/" + word(2, false) + (random() % 2 ? "/" + word(2, false) : "")
                : word(10, true);
            if (kind == 0 && random() % 3 == 0)
                line = "!" + line;
            else if (kind == 1)
                line = "!" + line;
            lines.push_back(line);
        }
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        // Some random paths hold a . or .. part and are dropped while reading. The check below
        // therefore goes over the rules that were read, not over the lines, so both sides decide
        // on the same list.
        const ExclusionRules rules = ExclusionRules::fromText(text, "ex");
        const FolderExclusions exclusions(rules, "C:\\", { "/d" });
        for (int ask = 0; ask < 40; ++ask) {
            const std::string name = word(11, false);
            const bool top = random() % 2;
            const std::string parent = top ? "C:\\" : "C:\\" + word(2, false);
            std::optional<bool> expected;
            const std::string line = parent + (top ? "" : "\\") + name;
            // The slow reference: it goes from the last rule to the first and stops at the first
            // one that sets expected, which stays empty when no rule speaks of the folder.
            for (auto rule = rules.rules().rbegin(); rule != rules.rules().rend() && !expected;
                 ++rule) {
                std::string path
                    = rule->text.starts_with("/d/") ? "C:\\" + rule->text.substr(3) : "";
                std::replace(path.begin(), path.end(), '/', '\\');
                switch (rule->kind) {
                case Kind::Path:
                case Kind::LetInPath:
                    if (path == line)
                        expected = rule->kind == Kind::LetInPath;
                    break;
                case Kind::Name:
                case Kind::LetIn:
                    if (NamePattern(rule->text).matches(name))
                        expected = rule->kind == Kind::LetIn;
                    break;
                }
            }
            // Without a deciding rule, a leading dot refuses the name. The names . and .. are
            // refused even when a rule lets them in, so they are tested outside value_or. front()
            // is valid because word() never returns an empty string.
            const bool admitted
                = expected.value_or(name.front() != '.') && name != "." && name != "..";
            EXPECT_EQ(exclusions.admits(parent, top ? 0 : 1, name), admitted)
                << text << "| " << parent << " | " << name;
        }
    }
}
