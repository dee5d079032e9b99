// The lookups read through the list's index give what they give without it: random lists of
// many blocks, cursors and texts (letter case, accents, backslashes, blanks, 1 to 20 bytes, many
// of one or two, which the index tells by its short grams), with a current index, a stale one
// and none.

#include "CrlfText.h"
#include "DriveMap.h"
#include "FixtureTree.h"
#include "FolderQuery.h"
#include "LineReader.h"
#include "ListFile.h"
#include "ListIndexBuilder.h"
#include "ListLine.h"
#include "ListStream.h"
#include "OpenFolderLookup.h"
#include "RecordingCommandLine.h"
#include "RecordingMessageBox.h"
#include "SettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

using namespace tolm;

namespace {

std::string answers(
    const std::string& list, const std::string& text, const std::optional<std::string>& cursor)
{
    std::ostringstream out;
    const FolderQuery query(list);
    for (size_t limit : { size_t(1), size_t(3), size_t(20), FolderQuery::NoLimit }) {
        FolderQuery::Result result = query.run(text, cursor, limit);
        out << "run " << limit << " " << int(result.status) << ":";
        for (const FolderQuery::Match& match : result.matches)
            out << " " << match.pass << match.line;
        out << "\n";
    }
    size_t visits = 0;
    out << "each " << int(query.each(text, cursor, [&](std::string_view line, int pass) {
        out << " " << pass << line;
        ++visits;
        return true;
    })) << "\n";
    const std::optional<size_t> count = query.count(text);
    out << "count " << (count ? std::to_string(*count) : "none") << "\n";
    if (count) {
        EXPECT_EQ(*count, visits) << text;
    }
    return out.str();
}

std::vector<std::string> randomList(std::mt19937& random, size_t count)
{
    const std::vector<std::string> names
        = { "Music", "music", "MUSIC", "Caf\xC3\xA9", "caf\xC3\x89", "src", "tolm src", "a b", "x",
              "Projects", "node_modules", "\xC3\xA9t\xC3\xA9", "Photos 2019", "ab", "AB", "lib" };
    std::vector<std::string> list;
    for (size_t i = 0; i < count; ++i) {
        std::string line = random() % 2 ? "C:\\" : "D:\\";
        if (random() % 20) {
            for (unsigned d = 0, depth = 1 + random() % 4; d < depth; ++d)
                line += (d ? "\\" : "") + names[random() % names.size()]
                    + (random() % 3 ? std::to_string(random() % 9) : "");
        }
        if (random() % 200 == 0) // past the cut, the text beyond it
            line += "\\" + std::string(LineReadLimit - random() % 8, 'p') + "\\mu";
        list.push_back(line);
    }
    return list;
}

std::string randomText(
    std::mt19937& random, const std::vector<std::string>& list, size_t longest = 20)
{
    const size_t length = 1 + random() % longest;
    if (random() % 2) { // a piece of a line, its case changed here and there
        const std::string& line = list[random() % list.size()];
        std::string text = line.substr(random() % line.size(), length);
        for (char& c : text) {
            if (random() % 3 == 0)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        return text;
    }
    const std::string pieces[] = { "mus", "\\", " ", "ic", "CAF", "\xC3\xA9", "\xC3\x89", "src",
        "C:\\", "o", "2019", "node", "_", "zz", "1" };
    std::string text;
    while (text.size() < length)
        text += pieces[random() % std::size(pieces)];
    return text.substr(0, length);
}

} // namespace

TEST(IndexedLookup, AnswersAsTheListDoesForEveryTextAndCursor)
{
    test::FixtureTree dir;
    const std::string list = dir.path("tolmwin.dat");
    std::mt19937 random(36);
    for (int round = 0; round < 12; ++round) {
        // One list longer than a read of the stream, which then moves between filters inside
        // a run of blocks.
        const std::vector<std::string> lines
            = randomList(random, round == 5 ? 30000 : 200 + random() % 3000);
        dir.touch("tolmwin.dat", test::crlfText(lines, round % 3 != 0));
        std::vector<std::pair<std::string, std::optional<std::string>>> asks;
        for (int i = 0; i < 25; ++i) {
            std::optional<std::string> cursor;
            if (random() % 4)
                cursor = random() % 5 ? lines[random() % lines.size()] : "C:\\not listed";
            asks.emplace_back(randomText(random, lines, i % 2 ? 2 : 20), cursor);
        }
        std::filesystem::remove(dir.path("tolmwin.idx"));
        std::vector<std::string> plain;
        for (const auto& [text, cursor] : asks)
            plain.push_back(answers(list, text, cursor));

        ASSERT_TRUE(ListIndexBuilder::buildFor(list));
        for (size_t i = 0; i < asks.size(); ++i)
            ASSERT_EQ(answers(list, asks[i].first, asks[i].second), plain[i])
                << "round " << round << ", text '" << asks[i].first << "'";

        // An index of the list before it was replaced is not believed for the new one.
        const std::vector<std::string> next = randomList(random, 500);
        dir.touch("next.tmp", test::crlfText(next));
        ListFile::replace(dir.path("next.tmp"), list);
        const std::string text = randomText(random, next);
        const std::string withStale = answers(list, text, {});
        std::filesystem::remove(dir.path("tolmwin.idx"));
        ASSERT_EQ(withStale, answers(list, text, {})) << "round " << round;
    }
}

// Start through the index: the cursor line lies in a block that holds no match, and the
// search still goes on after it, round the list, and past the list's last block.
TEST(IndexedLookup, StartGoesOnAfterACursorInABlockWithoutMatches)
{
    test::FixtureTree dir;
    DriveMap drives;
    drives.set('C', dir.mkdirp("c"));
    dir.mkdirp("windir");
    std::vector<std::string> lines;
    for (int i = 0; i < 2000; ++i)
        lines.push_back("C:\\filler" + std::to_string(i));
    for (int at : { 100, 1900, 1999 })
        lines[size_t(at)] = "C:\\Kilimanjaro" + std::to_string(at);
    for (const std::string& line : lines)
        std::filesystem::create_directories(*drives.hostPath(line));
    const std::string list = dir.touch("windir/tolmwin.dat", test::crlfText(lines));
    ASSERT_TRUE(ListIndexBuilder::buildFor(list));
    SettingsFile settings(dir.path("windir/tolmwin.ini"));
    SettingsFile::Lines fresh = SettingsFile::freshLines();
    fresh[2] = "C:\\filler1000";
    settings.writeLines(fresh);
    RecordingMessageBox boxes;
    RecordingCommandLine commands;
    for (int i = 0; i < 4; ++i)
        OpenFolderLookup(boxes, commands, drives, list, settings).run("kilimanjaro", false);
    EXPECT_EQ(commands.commandLines(),
        (std::vector<std::string> { "explorer C:\\Kilimanjaro1900", "explorer C:\\Kilimanjaro1999",
            "explorer C:\\Kilimanjaro100", "explorer C:\\Kilimanjaro1900" }));
    EXPECT_TRUE(boxes.boxes().empty());
}

// A stream that moves to another filter inside a run of blocks goes on at the next line, past
// the LF of the last line end it gave, and gives no more than the new filter holds.
TEST(IndexedLookup, AStreamMovesBetweenFiltersAtTheNextLine)
{
    test::FixtureTree dir;
    std::vector<std::string> lines;
    for (int i = 0; i < 60000; ++i)
        lines.push_back("C:\\folder" + std::to_string(i) + (i % 3 ? "\\x" : "\\y"));
    const std::string list = dir.touch("tolmwin.dat", test::crlfText(lines));
    ASSERT_TRUE(ListIndexBuilder::buildFor(list));
    ListStream stream(list);
    // Each level holds every block; the last none.
    stream.useIndexFor(
        std::vector<std::vector<ListIndex::Wanted>> { { { "C:", ListIndex::Holding::Line } },
            { { "x", ListIndex::Holding::NameIs } }, { { "zz", ListIndex::Holding::Line } } });
    ASSERT_TRUE(stream.open());
    std::vector<std::string> read;
    std::string_view block;
    auto take = [&] {
        LineReader reader(block);
        for (std::string_view line; reader.next(line);)
            read.emplace_back(line);
    };
    ASSERT_TRUE(stream.nextBlock(block));
    take();
    ASSERT_LT(read.size(), lines.size() / 3); // more than one read
    stream.narrowTo(1);
    ASSERT_TRUE(stream.nextBlock(block));
    take();
    stream.narrowTo(2);
    EXPECT_FALSE(stream.nextBlock(block));
    stream.narrowTo(0);
    while (stream.nextBlock(block))
        take();
    EXPECT_EQ(read, lines);
}
