// The folders that match a text, in the lookup's order. The order is checked on examples and
// against the lookup itself: with every folder gone and every dialog answered Ignore, the
// lookup offers each candidate in turn, and those offers, each line once, are the query.

#include "FolderQuery.h"
#include "ListLine.h"

#include "CrlfText.h"
#include "DriveMap.h"
#include "FixtureTree.h"
#include "OpenFolderLookup.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

using namespace tolm;

namespace {

// One answer in a form that compares easily. The two vectors run in step: passes[i] is the pass
// that found lines[i], so both must be appended together.
struct Listing {
    std::vector<std::string> lines;
    std::vector<int> passes;
    FolderQuery::Status status;
};

class FolderQueryTest : public ::testing::Test {
protected:
    // Starts without a tolmwin.dat, which the NoList check relies on; list() writes it, and
    // query() and visited() then read it by its path.
    test::FixtureTree m_dir;

    std::string listPath() const { return m_dir.path("tolmwin.dat"); }

    // With lastLineEnd false the last line goes to the file without its CR LF, so it ends at the
    // end of the file.
    void list(const std::vector<std::string>& lines, bool lastLineEnd = true)
    {
        m_dir.touch("tolmwin.dat", test::crlfText(lines, lastLineEnd));
    }

    Listing query(const std::string& text, const std::optional<std::string>& cursor = {},
        size_t limit = FolderQuery::NoLimit, std::stop_token stop = {}) const
    {
        // A new FolderQuery is made for each call, so no state of an earlier query can carry over
        // when a test rewrites the list.
        FolderQuery::Result result = FolderQuery(listPath()).run(text, cursor, limit, stop);
        Listing listing { {}, {}, result.status };
        for (const FolderQuery::Match& match : result.matches) {
            listing.lines.push_back(match.line);
            listing.passes.push_back(match.pass);
        }
        return listing;
    }

    // What each() visits, with its passes, and the same with every line after its first
    // visit left out, which is what run() gives.
    Listing visited(const std::string& text, const std::optional<std::string>& cursor = {},
        bool once = false) const
    {
        // The status has no value until each() returns below, so it must not be read inside the
        // callback.
        Listing listing;
        std::set<std::string> seen;
        listing.status
            = FolderQuery(listPath()).each(text, cursor, [&](std::string_view line, int pass) {
                  // Doubles are told by their exact bytes, so C:\a and C:\A would both stay.
                  // Without once the set is not touched and repeated lines come through.
                  if (!once || seen.insert(std::string(line)).second) {
                      listing.lines.emplace_back(line);
                      listing.passes.push_back(pass);
                  }
                  // Returning true asks for the next match, so the visit goes on through all the
                  // passes.
                  return true;
              });
        return listing;
    }
};

using Lines = std::vector<std::string>;

TEST_F(FolderQueryTest, OrderOfTheLookup)
{
    // The expected lines and passes stand side by side and must have the same length.
    struct Case {
        const char* what;
        Lines list;
        std::optional<std::string> cursor;
        std::string text;
        Lines expected;
        std::vector<int> passes;
    };
    const Lines temps = { "C:\\", "C:\\TEMP", "C:\\TEMPFILES", "D:\\", "D:\\TEMP" };
    const Lines windows = { "C:\\", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "D:\\", "D:\\win" };
    // Pass 1 takes names equal to the text, pass 2 names that hold it, pass 3 paths that hold it;
    // a line is listed in the first pass it fits. For "win" with the cursor on C:\WINDOWS, pass 1
    // gives D:\win, pass 2 wraps round to C:\WINDOWS, and pass 3 adds C:\WINDOWS\SYSTEM, whose
    // name SYSTEM does not hold the text.
    const std::vector<Case> cases = {
        { "exact names first, then part of a name", temps, {}, "temp",
            { "C:\\TEMP", "D:\\TEMP", "C:\\TEMPFILES" }, { 1, 1, 2 } },
        { "each pass from the line after the cursor line", temps, "C:\\TEMP", "temp",
            { "D:\\TEMP", "C:\\TEMP", "C:\\TEMPFILES" }, { 1, 1, 2 } },
        { "the cursor line comes last in its pass", temps, "D:\\TEMP", "temp",
            { "C:\\TEMP", "D:\\TEMP", "C:\\TEMPFILES" }, { 1, 1, 2 } },
        { "the cursor line found with case ignored", temps, "c:\\temp", "TEMP",
            { "D:\\TEMP", "C:\\TEMP", "C:\\TEMPFILES" }, { 1, 1, 2 } },
        { "a cursor that is no line starts at the top", temps, "C:\\gone", "temp",
            { "C:\\TEMP", "D:\\TEMP", "C:\\TEMPFILES" }, { 1, 1, 2 } },
        { "an empty cursor starts at the top", temps, "", "temp",
            { "C:\\TEMP", "D:\\TEMP", "C:\\TEMPFILES" }, { 1, 1, 2 } },
        { "an empty cursor starts at the top, even beside an empty line",
            { "C:\\x\\a", "", "D:\\a" }, "", "a", { "C:\\x\\a", "D:\\a" }, { 1, 1 } },
        { "a name holds the text after the path does", { "C:\\tempx\\atempb", "C:\\b" }, {}, "temp",
            { "C:\\tempx\\atempb" }, { 2 } },
        { "a cursor on the last line starts at the top", windows, "D:\\win", "i",
            { "C:\\WINDOWS", "D:\\win", "C:\\WINDOWS\\SYSTEM" }, { 2, 2, 3 } },
        { "pass 3 wraps round too", windows, "C:\\WINDOWS", "win",
            { "D:\\win", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM" }, { 1, 2, 3 } },
        { "a backslash in the text: only the whole path", windows, {}, "windows\\sys",
            { "C:\\WINDOWS\\SYSTEM" }, { 3 } },
        { "a drive: every line of it, its root line too", windows, "C:\\WINDOWS",
            "c:", { "C:\\WINDOWS\\SYSTEM", "C:\\", "C:\\WINDOWS" }, { 3, 3, 3 } },
        { "a root line is no name", { "C:\\", "D:\\" }, {}, "\\", { "C:\\", "D:\\" }, { 3, 3 } },
        { "A to Z folded, nothing else", { "C:\\\xC9t\xE9", "C:\\\xE9t\xC9" }, {}, "\xC9T\xE9",
            { "C:\\\xC9t\xE9" }, { 1 } },
        { "a folder listed twice, once", { "D:\\x", "C:\\y", "D:\\x", "D:\\x\\x" }, {}, "x",
            { "D:\\x", "D:\\x\\x" }, { 1, 1 } },
        { "a double across the cursor, where its first copy in search order stands",
            { "D:\\x", "C:\\y", "D:\\x\\x", "D:\\x" }, "C:\\y", "x", { "D:\\x\\x", "D:\\x" },
            { 1, 1 } },
        { "blanks and quotes are ordinary", { "C:\\a b", "C:\\\"q\" $(x)" }, {}, " ",
            { "C:\\a b", "C:\\\"q\" $(x)" }, { 2, 2 } },
        { "no match", temps, {}, "xyz", {}, {} },
        { "an empty text matches nothing", temps, {}, "", {}, {} },
        { "an empty list", {}, {}, "temp", {}, {} },
    };
    for (const Case& c : cases) {
        list(c.list);
        // run() drops doubles itself, while each() needs once set to do so; after that both must
        // give the same lines, passes and status.
        for (const Listing& got : { query(c.text, c.cursor), visited(c.text, c.cursor, true) }) {
            EXPECT_EQ(got.status, FolderQuery::Status::Done) << c.what;
            EXPECT_EQ(got.lines, c.expected) << c.what;
            EXPECT_EQ(got.passes, c.passes) << c.what;
        }
    }
}

TEST_F(FolderQueryTest, EachVisitsDoublesAndStopsWhenAsked)
{
    list({ "D:\\x", "C:\\y", "D:\\x", "D:\\x\\x", "C:\\ax" });
    // The search starts at the third line, so pass 1 meets D:\x, then D:\x\x, and after wrapping
    // round the D:\x of the first line; pass 2 adds C:\ax.
    Listing got = visited("x", "C:\\y");
    EXPECT_EQ(got.lines, (Lines { "D:\\x", "D:\\x\\x", "D:\\x", "C:\\ax" }));
    EXPECT_EQ(got.passes, (std::vector<int> { 1, 1, 1, 2 }));
    // The callback returns true at the first call and false at the second, so two of the four
    // matches are visited. A visit ended by its callback still counts as Done; Stopped is what a
    // stop token gives.
    size_t calls = 0;
    EXPECT_EQ(
        FolderQuery(listPath()).each("x", {}, [&](std::string_view, int) { return ++calls < 2; }),
        FolderQuery::Status::Done);
    EXPECT_EQ(calls, 2u);
    std::filesystem::remove(listPath());
    EXPECT_EQ(visited("x").status, FolderQuery::Status::NoList);
}

TEST_F(FolderQueryTest, LinesAsTheLookupReadsThem)
{
    // A last line without its line end is a line; a long line is its first LineReadLimit bytes.
    std::string longLine = "C:\\ab\\" + std::string(LineReadLimit, 'a') + "ab";
    // The long line has LineReadLimit + 8 bytes, so the cut takes its final "ab" and six of the
    // a's before it. What is left holds "ab" in the parent folder alone, hence pass 3.
    list({ "C:\\b", longLine, "C:\\ab" }, false);
    Listing got = query("ab");
    EXPECT_EQ(got.lines, (Lines { "C:\\ab", longLine.substr(0, LineReadLimit) }));
    EXPECT_EQ(got.passes, (std::vector<int> { 1, 3 })); // the cut name holds no "ab"
}

TEST_F(FolderQueryTest, ALimitKeepsTheFirstOfTheOrder)
{
    // Seven lines but five different ones, C:\x standing there three times, so a limit that
    // counted doubles would come out short.
    const Lines lines = { "C:\\x", "C:\\x", "C:\\ax", "C:\\x\\q", "D:\\x", "D:\\xa", "C:\\x" };
    list(lines);
    for (const std::optional<std::string>& cursor :
        { std::optional<std::string>(), std::optional<std::string>("C:\\ax") }) {
        Lines all = query("x", cursor).lines;
        ASSERT_EQ(all.size(), 5u);
        // Runs from no places at all to one more than there are matches; the min keeps the end of
        // the expected range inside the vector.
        for (size_t limit = 0; limit <= 6; ++limit) {
            Lines expected(all.begin(), all.begin() + std::ptrdiff_t(std::min(limit, all.size())));
            EXPECT_EQ(query("x", cursor, limit).lines, expected) << limit;
        }
    }
}

TEST_F(FolderQueryTest, ALongListReadInManyRuns)
{
    // Well over one read buffer, the cursor line in the middle of the second run: the limited
    // query may stop reading early and must still agree with the full one.
    Lines lines;
    for (int i = 0; i < 30000; ++i)
        lines.push_back("C:\\folder" + std::to_string(i % 7000) + "\\sub" + std::to_string(i));
    lines.push_back("D:\\sub1");
    list(lines);
    for (const std::optional<std::string>& cursor : { std::optional<std::string>(),
             std::optional<std::string>(lines[9001]), std::optional<std::string>("C:\\none") }) {
        Lines all = query("sub1", cursor).lines;
        // The largest limit below is 20 and the expected range is cut without a min, so there must
        // be at least that many matches.
        ASSERT_GT(all.size(), 20u);
        EXPECT_EQ(visited("sub1", cursor, true).lines, all);
        EXPECT_EQ(all.front(), cursor == lines[9001] ? "D:\\sub1" : lines[1]);
        for (size_t limit : { 1u, 12u, 20u }) {
            Lines expected(all.begin(), all.begin() + std::ptrdiff_t(limit));
            EXPECT_EQ(query("sub1", cursor, limit).lines, expected);
        }
    }
}

TEST_F(FolderQueryTest, NoListAndAStop)
{
    EXPECT_EQ(query("temp").status, FolderQuery::Status::NoList);
    list({ "C:\\temp" });
    std::stop_source stop;
    // The stop is asked for before the query starts, so even the one matching line must not be
    // given.
    stop.request_stop();
    Listing got = query("temp", {}, FolderQuery::NoLimit, stop.get_token());
    EXPECT_EQ(got.status, FolderQuery::Status::Stopped);
    EXPECT_TRUE(got.lines.empty());
}

// The lines that the lookup offers in turn, each once, when every folder is gone and every
// dialog is answered Ignore.
Lines offersOfTheLookup(const test::FixtureTree& dir, const std::string& listPath,
    const std::optional<std::string>& cursor, const std::string& text)
{
    // Both drives lead to directories that the test does not make, so no listed folder is found
    // and the lookup has to ask about it.
    DriveMap drives;
    drives.set('C', dir.path("none-c"));
    drives.set('D', dir.path("none-d"));
    SettingsFile settings(dir.path("tolmwin.ini"));
    // No cursor and an empty cursor are different cases here: an empty string is written as the
    // third line, while no cursor replaces the second line and leaves the third as it was.
    SettingsFile::Lines lines = SettingsFile::freshLines();
    if (cursor)
        lines[2] = *cursor;
    else
        lines[1] = "[nocursor]";
    settings.writeLines(lines);
    RecordingMessageBox boxes;
    // The random lists have at most 13 lines, so even an offer of each line in all three passes
    // would use 39 answers.
    for (int i = 0; i < 1000; ++i)
        boxes.scriptAnswer(BoxAnswer::Ignore);
    RecordingCommandLine commands;
    OpenFolderLookup(boxes, commands, drives, listPath, settings).run(text, false);
    // A command here would mean that the lookup opened a folder, and the offers would then not be
    // the full order.
    EXPECT_TRUE(commands.commandLines().empty());
    Lines offers;
    std::set<std::string> seen;
    for (const RecordingMessageBox::Box& box : boxes.boxes()) {
        // Boxes with other buttons are not offers of a folder and would put foreign lines into the
        // result.
        if (box.buttons != BoxButtons::CancelIgnore)
            continue;
        // The offered line is the box text up to its first CR.
        std::string line = box.text.substr(0, box.text.find('\r'));
        if (seen.insert(line).second)
            offers.push_back(line);
    }
    return offers;
}

TEST_F(FolderQueryTest, AgreesWithTheOffersOfTheLookup)
{
    // The fixed seed makes a failing round come back the same on the next run. Plain remainders
    // are used in place of library distributions, whose results may differ between standard
    // libraries.
    std::mt19937 random(14);
    // The list given must not be empty, since the remainder would divide by zero; the cursor
    // choice below checks lines for that reason.
    auto pick = [&](const Lines& from) { return from[random() % from.size()]; };
    // Few names, some differing only in case or holding one another, so that doubles and matches
    // in different passes come up often.
    const Lines names = { "a", "A", "ab", "Ab", "b", "temp", "TEMP", "x y", "\xE9" };
    const Lines texts = { "a", "ab", "AB", "temp", "b", "x", "c:", "a\\b", "\xC9", "zz", "\\" };
    for (int round = 0; round < 300; ++round) {
        Lines lines;
        size_t count = random() % 14;
        for (size_t i = 0; i < count; ++i) {
            std::string line = random() % 2 ? "C:\\" : "D:\\";
            // About one line in seven stays a bare root such as C:\; the others get one to three
            // names. The root already ends in a backslash, so one is added only before the second
            // and third name.
            if (random() % 7) {
                int depth = 1 + int(random() % 3);
                for (int d = 0; d < depth; ++d)
                    line += (d ? "\\" : "") + pick(names);
            }
            lines.push_back(line);
        }
        bool lastLineEnd = random() % 5 != 0;
        list(lines, lastLineEnd);
        std::optional<std::string> cursor;
        // One round in five has no cursor. The others take a listed line two times in three, if
        // there is one, or else an empty cursor or a folder that is not listed.
        if (random() % 5)
            cursor = !lines.empty() && random() % 3 ? pick(lines) : pick({ "", "C:\\gone" });
        std::string text = pick(texts);
        Lines expected = offersOfTheLookup(m_dir, listPath(), cursor, text);
        ASSERT_EQ(query(text, cursor).lines, expected) << "round " << round << " text " << text;
        ASSERT_EQ(visited(text, cursor, true).lines, expected) << "round " << round;
        // The limit is 0 to 3. This comes last because resize cuts the expected lines for good;
        // the min keeps it from padding them with empty strings.
        size_t limit = random() % 4;
        expected.resize(std::min(limit, expected.size()));
        ASSERT_EQ(query(text, cursor, limit).lines, expected) << "round " << round;
    }
}

} // namespace
