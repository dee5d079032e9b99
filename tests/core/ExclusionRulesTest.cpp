/*
 * Checks how the lines of an exclusion file become rules and how those rules decide which folders
 * of a drive are admitted. The tests build on each other: wildcard matching of one name, parsing
 * of text into rules and problems, reading and writing the file in a directory, and last the
 * verdict on a folder given by its parent's list line and its name. The verdict tests get their
 * rules from fromText or fromDirectory and hand them to FolderExclusions with the drive's root and
 * the host directories behind it.
 */
#include "ExclusionRules.h"
#include "FixtureTree.h"
#include "FolderExclusions.h"
#include "IoError.h"
#include "NamePattern.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tolm;
using Kind = ExclusionRules::Kind;
using Rule = ExclusionRules::Rule;

TEST(NamePattern, MatchesTheWholeNameAsTheFileSystemSpellsIt)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A star may stand for nothing, as in cache* on cache, while a question mark must take one
    // character, so a?c fails on ac. The pieces between stars must come in order: aXXcYYb has its
    // only b at the end, with no c after it, so a*b*c fails.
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamePattern(c.pattern).matches(c.name), c.matches)
            << c.pattern << " on " << c.name;
}

TEST(ExclusionRules, ReadsEachLineAsAPathANameOrALetIn)
{
    ExclusionRules rules = ExclusionRules::fromText("# a comment\r\n"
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
                                                    "!/home\n"
                                                    "/srv/../etc\n"
                                                    "/srv/./x\n"
                                                    "tab\there\n"
                                                    "last",
        "ex");
    // Paths are normalised: /srv//backup/ loses its doubled and its trailing slash, while / alone
    // stays. Spaces around a name and after the ! are dropped. Rules keep the order of their
    // lines, which matters because the last one that fits a folder decides.
    EXPECT_EQ(rules.rules(),
        (std::vector<Rule> { { Kind::Name, "node_modules" }, { Kind::Name, "*.bak" },
            { Kind::Path, "/srv/backup" }, { Kind::Path, "/" }, { Kind::LetIn, ".config" },
            { Kind::LetIn, "keep" }, { Kind::Name, "last" } }));
    std::vector<std::string> problems;
    for (const ExclusionRules::Problem& problem : rules.problems())
        problems.push_back(problem.text());
    // A bad line costs only itself: the six here are reported in order, and the line after them,
    // last, still becomes a rule although it has no line end.
    EXPECT_EQ(problems,
        (std::vector<std::string> {
            "ex:10: a folder name cannot hold a slash (a path begins with one): a/b; the line is "
            "ignored",
            "ex:11: a ! with no folder name after it: !; the line is ignored",
            "ex:12: a ! line takes a folder name, not a path: !/home; the line is ignored",
            "ex:13: a path with a . or .. in it: /srv/../etc; the line is ignored",
            "ex:14: a path with a . or .. in it: /srv/./x; the line is ignored",
            "ex:15: a control character cannot stand in a folder's name or path: tab\there; the "
            "line is ignored",
        }));
}

// Takes one directory through four states: no file, an empty file, a written file and a folder in
// the file's place. Each step starts from what the one before left, so their order matters.
TEST(ExclusionRules, TheFileOrTheDefaultsWhenItIsMissingOrUnreadable)
{
    test::FixtureTree dir;
    const std::vector<Rule> defaults { { Kind::Path, "/tmp" }, { Kind::Path, "/var/tmp" },
        { Kind::Path, "/var/cache" }, { Kind::Path, "/var/spool" } };

    ExclusionRules missing = ExclusionRules::fromDirectory(dir.root());
    EXPECT_EQ(missing.rules(), defaults);
    EXPECT_TRUE(missing.problems().empty());
    EXPECT_EQ(ExclusionRules::linesForEditing(dir.root()), ExclusionRules::defaultLines());

    // Empty is not the same as missing: the file gives no rules at all, and the defaults must not
    // come back.
    dir.touch("tolmwin.exclude", "");
    EXPECT_TRUE(ExclusionRules::fromDirectory(dir.root()).rules().empty()) << "an empty file";
    EXPECT_TRUE(ExclusionRules::linesForEditing(dir.root()).empty());

    // The comment line must survive the round trip through linesForEditing, although fromDirectory
    // makes no rule of it.
    ExclusionRules::write(dir.root(), { "# mine", "node_modules", "!.config" });
    EXPECT_EQ(test::fileContent(dir.path("tolmwin.exclude")), "# mine\nnode_modules\n!.config\n");
    EXPECT_EQ(ExclusionRules::fromDirectory(dir.root()).rules(),
        (std::vector<Rule> { { Kind::Name, "node_modules" }, { Kind::LetIn, ".config" } }));
    EXPECT_EQ(ExclusionRules::linesForEditing(dir.root()),
        (std::vector<std::string> { "# mine", "node_modules", "!.config" }));

    // A folder in the file's place cannot be read: the defaults stand, and it is said once.
    dir.remove("tolmwin.exclude");
    dir.mkdirp("tolmwin.exclude");
    ExclusionRules unreadable = ExclusionRules::fromDirectory(dir.root());
    EXPECT_EQ(unreadable.rules(), defaults);
    ASSERT_EQ(unreadable.problems().size(), 1u);
    EXPECT_EQ(unreadable.problems()[0].line, 0u);
    EXPECT_NE(
        unreadable.problems()[0].text().find(dir.path("tolmwin.exclude") + ": cannot be read"),
        std::string::npos)
        << unreadable.problems()[0].text();
    // Editing gets no fallback, unlike reading the rules: a caller shown the defaults here would
    // not learn that the existing entry could not be read.
    EXPECT_THROW(ExclusionRules::linesForEditing(dir.root()), IoError);
    EXPECT_THROW(ExclusionRules::write(dir.root(), { "x" }), IoError);
}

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
        { "/real/data/a", "C:\\", "a", false }, // through the link's target
        { "/data/backup\n!backup", "C:\\", "backup", true },
        { "/data", "C:\\", "data", true }, // the root itself is no folder below the root
        { "/", "C:\\", "a", true },
        { "/elsewhere/a", "C:\\", "a", true },
    };
    // A path rule is compared with the folder's whole host path. Under /data/a/backup, backup in
    // C:\a is /data/a/backup and is refused, while in C:\ab it is /data/ab/backup and is admitted.
    // Where no rule fits, a leading dot alone decides: .config is refused and config admitted.
    for (const Case& c : cases) {
        FolderExclusions exclusions(
            ExclusionRules::fromText(c.text, "ex"), "C:\\", { "/data", "/real/data" });
        const std::string_view parent = c.parent;
        EXPECT_EQ(exclusions.admits(parent, parent.size() == 3 ? 0 : 1, c.name), c.admitted)
            << c.text << " | " << c.parent << " | " << c.name;
    }
}

TEST(FolderExclusions, TheDefaultsWorkOnlyBelowADrivesRoot)
{
    // The directory does not exist, so this yields the four default path rules.
    const ExclusionRules defaults = ExclusionRules::fromDirectory("/nonexistent-tolm-dir");
    const FolderExclusions slash(defaults, "C:\\", { "/" });
    EXPECT_FALSE(slash.admits("C:\\", 0, "tmp"));
    EXPECT_FALSE(slash.admits("C:\\var", 1, "tmp"));
    EXPECT_FALSE(slash.admits("C:\\var", 1, "cache"));
    EXPECT_FALSE(slash.admits("C:\\var", 1, "spool"));
    // No default names /var/lib or /home/tmp, and /var itself stays admitted although three of the
    // rules lie below it.
    EXPECT_TRUE(slash.admits("C:\\var", 1, "lib"));
    EXPECT_TRUE(slash.admits("C:\\home", 1, "tmp"));
    EXPECT_TRUE(slash.admits("C:\\", 0, "var"));
    // Drives rooted at an excluded folder or inside one, as test fixtures under /tmp are.
    const FolderExclusions tmp(defaults, "D:\\", { "/tmp" });
    // This folder is /tmp/tmp on the host. The rule /tmp names the drive's root, not a folder
    // below it, so it refuses nothing here.
    EXPECT_TRUE(tmp.admits("D:\\", 0, "tmp"));
    EXPECT_TRUE(tmp.admits("D:\\", 0, "x"));
    const FolderExclusions inside(defaults, "E:\\", { "/var/cache/apt" });
    // The host path /var/cache/apt/archives lies under the excluded /var/cache, yet it is
    // admitted: a rule is held against the folder itself, not against the folders above it. The
    // refusal of dot names still applies.
    EXPECT_TRUE(inside.admits("E:\\", 0, "archives"));
    EXPECT_FALSE(inside.admits("E:\\", 0, ".hidden"));
}
