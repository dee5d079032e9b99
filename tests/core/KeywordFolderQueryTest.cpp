// Several words as parts of a folder's path, in order, the last in the folder's name, tried
// only when the whole text matches nothing; run and each agree.

#include "KeywordFolderQuery.h"
#include "PathWords.h"

#include "CrlfText.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tolm;

namespace {

using Lines = std::vector<std::string>;

TEST(PathWordsTest, WordsInOrderTheLastInTheName)
{
    struct Case {
        const char* text;
        const char* line;
        bool matches;
    };
    const std::vector<Case> cases = {
        { "tolm app", "C:\\src\\tolm\\app", true },
        { "tolm app", "C:\\tolm\\apps", true },
        { "TOLM App", "C:\\src\\Tolm\\APP", true }, // A to Z folded
        { "tolm app", "C:\\tolmapp", true }, // both in one part, in order
        { "tolm app", "C:\\app\\tolm", false }, // out of order
        { "tolm app", "C:\\src\\tolm\\app\\docs", false }, // the last word not in the name
        { "app app", "C:\\app", false }, // each word needs a place of its own
        { "app app", "C:\\app\\app", true },
        { "app tolm app", "C:\\app\\tolm\\x\\app", true },
        { "src\\tolm app", "C:\\src\\tolm\\app", true }, // a word may hold the list's \ ...
        { "src tolm\\app", "C:\\src\\tolm\\app", true }, // ... the last too, ending in the name
        { "src tolm\\", "C:\\src\\tolm\\app", false },
        { "c: übung", "C:\\Übung", false }, // only A to Z folded
        { "c: Übung", "C:\\x\\Übung", true },
        { "a b", "C:\\", false },
    };
    for (const Case& c : cases) {
        std::optional<PathWords> words = PathWords::of(c.text);
        ASSERT_TRUE(words) << c.text;
        EXPECT_EQ(words->matches(c.line), c.matches) << c.text << " / " << c.line;
    }
    for (const char* single : { "app", " app  ", "", "  " })
        EXPECT_FALSE(PathWords::of(single)) << single;
    EXPECT_EQ(PathWords::of("  Tolm   APP ")->lastWord(), "app");
}

class KeywordFolderQueryTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;

    Lines viaRun(const std::string& text, const std::optional<std::string>& cursor = {}) const
    {
        Lines lines;
        for (const FolderQuery::Match& match :
            KeywordFolderQuery(m_dir.path("tolmwin.dat")).run(text, cursor).matches)
            lines.push_back(match.line);
        return lines;
    }
    Lines viaEach(const std::string& text, const std::optional<std::string>& cursor = {}) const
    {
        Lines lines;
        KeywordFolderQuery(m_dir.path("tolmwin.dat"))
            .each(text, cursor, [&](std::string_view line, int) {
                lines.emplace_back(line);
                return true;
            });
        return lines;
    }
};

TEST_F(KeywordFolderQueryTest, TheWordsOnlyWhenTheWholeTextMatchesNothing)
{
    m_dir.touch("tolmwin.dat",
        test::crlfText({ "C:\\", "C:\\src", "C:\\src\\tolm", "C:\\src\\tolm\\app",
            "C:\\src\\tolm\\app\\docs", "C:\\tolm app", "C:\\work\\tolm\\apps", "C:\\apps\\tolm",
            "D:\\", "D:\\tolm\\app" }));
    struct Case {
        std::string text;
        std::optional<std::string> cursor;
        Lines matches;
    };
    const std::vector<Case> cases = {
        // The whole text matches a folder: that one alone, as Start would find it.
        { "tolm app", {}, { "C:\\tolm app" } },
        // Else the words: names equal to the last word first, then names that hold it, each
        // round the list from the cursor.
        { "tolm  app", {},
            { "C:\\src\\tolm\\app", "D:\\tolm\\app", "C:\\tolm app", "C:\\work\\tolm\\apps" } },
        { "tolm  app", "C:\\src\\tolm\\app",
            { "D:\\tolm\\app", "C:\\src\\tolm\\app", "C:\\tolm app", "C:\\work\\tolm\\apps" } },
        { "src app", {}, { "C:\\src\\tolm\\app" } },
        { "app tolm", {}, { "C:\\apps\\tolm" } },
        { "nothing app", {}, {} },
        { "appx", {}, {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(viaRun(c.text, c.cursor), c.matches) << c.text;
        EXPECT_EQ(viaEach(c.text, c.cursor), c.matches) << c.text;
    }
    KeywordFolderQuery query(m_dir.path("tolmwin.dat"));
    EXPECT_EQ(query.run("tolm  app", {}, 1).matches.size(), 1u);
    std::filesystem::remove(m_dir.path("tolmwin.dat"));
    EXPECT_EQ(query.run("tolm app", {}).status, FolderQuery::Status::NoList);
}

} // namespace
