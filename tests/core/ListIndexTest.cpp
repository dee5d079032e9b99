// The list's index: believed only for the very list it was made from, never trusted when cut
// short or damaged, and only ever a superset of the blocks that hold a text.

#include "ListIndex.h"

#include "CrlfText.h"
#include "FixtureTree.h"
#include "ListFile.h"
#include "ListIndexBuilder.h"
#include "ListLine.h"
#include "TextCompare.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolm;

namespace {

// The paths are built from m_dir, and members are initialised in the order they are declared, so
// m_dir has to stay first. The index path is written out here while buildFor is given only the
// list, so this name must stay the one that the builder derives from tolmwin.dat.
class ListIndexTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;
    std::string m_list = m_dir.path("tolmwin.dat");
    std::string m_index = m_dir.path("tolmwin.idx");

    // Makes 1 to 4 folders below C: for each line, three names in four with a number from 0 to 39
    // after them. A seed gives the same lines each time in one build. They come unsorted and may
    // repeat, so a text can stand in many blocks.
    std::vector<std::string> lines(size_t count, unsigned seed) const
    {
        std::mt19937 random(seed);
        const char* names[] = { "Music", "src", "Photos 2019", "node_modules", "Caf\xC3\xA9",
            "Projects", "build", "lib", "x", "Ab" };
        std::vector<std::string> out;
        for (size_t i = 0; i < count; ++i) {
            std::string line = "C:";
            for (unsigned d = 0, depth = 1 + random() % 4; d < depth; ++d)
                line += std::string("\\") + names[random() % 10]
                    + (random() % 4 ? std::to_string(random() % 40) : "");
            out.push_back(line);
        }
        return out;
    }

    // Opens the index against the list as it is now and keeps only the verdict. The variable why
    // starts without a value, so open has to set it on every outcome.
    ListIndex::State state() const
    {
        ListFile list = ListFile::openForReading(m_list);
        ListIndex::State why;
        ListIndex::open(m_index, list.fd(), &why);
        return why;
    }

    // The list goes out of scope on return, so the index handed back has to answer without it.
    std::optional<ListIndex> open() const
    {
        ListFile list = ListFile::openForReading(m_list);
        return ListIndex::open(m_index, list.fd());
    }
};

// Whether a line, cut as the lookups cut it, holds text as holding says, A to Z folded.
bool holds(std::string_view line, const std::string& text, ListIndex::Holding holding)
{
    // The cut comes before the search for the last backslash, so a long line is judged by the name
    // that ends at the cut and not by its real last name.
    line = line.substr(0, LineReadLimit);
    if (holding == ListIndex::Holding::Line)
        return containsFold(line, text);
    // The name is what follows the last backslash. "C:" has none and so holds no name, while "C:\"
    // has an empty one.
    const size_t slash = line.rfind('\\');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view name = line.substr(slash + 1);
    // In C:\src\lib3 the text lib is held by the name, but the name is not lib.
    return holding == ListIndex::Holding::Name ? containsFold(name, text) : equalsFold(name, text);
}

// The blocks whose lines really hold text.
std::vector<std::uint32_t> truth(const std::vector<std::string>& lines, const std::string& text,
    ListIndex::Holding holding = ListIndex::Holding::Line)
{
    std::vector<std::uint32_t> blocks;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto block = std::uint32_t(i / ListIndex::BlockLines);
        if (holds(lines[i], text, holding) && (blocks.empty() || blocks.back() != block))
            blocks.push_back(block);
    }
    return blocks;
}

// Counts lines, not occurrences: C:\x\x counts once for x.
size_t linesHolding(const std::vector<std::string>& lines, const std::string& text)
{
    return size_t(std::count_if(lines.begin(), lines.end(),
        [&](const std::string& line) { return holds(line, text, ListIndex::Holding::Line); }));
}

// The damage test finds its expected blocks by position in this array, so it must fill and read
// them in the same order.
constexpr ListIndex::Holding Holdings[]
    = { ListIndex::Holding::Line, ListIndex::Holding::Name, ListIndex::Holding::NameIs };

// Both lists must be ascending. Extra blocks in all pass, since they only cost a reader time; a
// block missing from it would lose a line.
bool includes(const std::vector<std::uint32_t>& all, const std::vector<std::uint32_t>& some)
{
    return std::includes(all.begin(), all.end(), some.begin(), some.end());
}

} // namespace

TEST_F(ListIndexTest, NamesTheBlocksThatHoldATextAndNoFewer)
{
    std::vector<std::string> list = lines(5000, 1);
    // Past the cut a line holds nothing, and its folder name ends at the cut.
    list[4000] = "C:\\" + std::string(LineReadLimit - 6, 'q') + "\\Zq\\zk";
    // In the line above, 3 + (LineReadLimit - 6) + 3 bytes reach just to the end of \Zq, so \zk is
    // cut off and the name reads Zq. That line lies in block 4000 / 32 = 125, this one in 4100 /
    // 32 = 128.
    list[4100] = "C:\\Zq";
    m_dir.touch("tolmwin.dat", test::crlfText(list));
    ASSERT_TRUE(ListIndexBuilder::buildFor(m_list));
    std::optional<ListIndex> index = open();
    ASSERT_TRUE(index);
    // Rounded up: 156 full blocks take 4992 lines and block 157 the last 8.
    EXPECT_EQ(index->blockCount(), (5000 + 31) / 32);
    // The texts run from one byte upwards, with and without backslashes. Only A to Z fold, so the
    // upper case CAF finds the name in the list, but the text ending in \x89 does not, as its last
    // byte differs.
    for (const std::string text :
        { "music1", "MUSIC12\\src", "Caf\xC3\xA9", "CAF\xC3\xA9", "caf\xC3\x89", "ts 2019\\", "zzz",
            "C:\\", "s 2", "node_modules39\\Projects0", "s", "Mu", "x", "X", "ab", "aB", "b3",
            "\xC3", "\\", "\\x", "7\\", "zq", "zk", "q\\", "qq", "\xA9" }) {
        for (ListIndex::Holding holding : Holdings) {
            std::optional<std::vector<std::uint32_t>> blocks = index->blocksFor(text, holding);
            ASSERT_TRUE(blocks) << text << " " << int(holding);
            EXPECT_TRUE(includes(*blocks, truth(list, text, holding)))
                << text << " " << int(holding);
        }
        // Up to two bytes the index gives an exact count of lines; from three on it must give none
        // rather than an estimate.
        if (text.size() <= 2)
            EXPECT_EQ(index->linesHolding(text, LineReadLimit), linesHolding(list, text)) << text;
        else
            EXPECT_FALSE(index->linesHolding(text, LineReadLimit)) << text;
    }
    // The short grams spare blocks, as the trigrams do.
    EXPECT_EQ(*index->blocksFor("zk"), std::vector<std::uint32_t> {});
    EXPECT_EQ(*index->blocksFor("zq", ListIndex::Holding::NameIs),
        (std::vector<std::uint32_t> { 125, 128 }));
    // A name such as x7 holds x without being x. The strict comparison shows that NameIs is not
    // simply answered with the blocks for Name.
    EXPECT_LT(index->blocksFor("x", ListIndex::Holding::NameIs)->size(),
        index->blocksFor("x", ListIndex::Holding::Name)->size());
    // Counted for the lookups' cut only.
    EXPECT_FALSE(index->linesHolding("s", 512));
    // A text that the index cannot tell.
    for (const std::string text : { "", "a\rb", "ab\nc", "\n", "\r" }) {
        // No answer is not the same as an empty one: an empty list of blocks would claim that no
        // line holds the text, and a reader would skip the whole list.
        EXPECT_FALSE(index->blocksFor(text)) << text;
        EXPECT_FALSE(index->linesHolding(text, LineReadLimit)) << text;
    }
    // Blocks in order give the lines in order.
    EXPECT_EQ(index->block(0).begin, 0u);
    // This list has no Ctrl-Z, so the last block reaches the end of the file.
    EXPECT_EQ(index->block(std::uint32_t(index->blockCount() - 1)).end,
        std::filesystem::file_size(m_list));
}

// Lines as every reader tells them: a lone LF is a byte of the line, an LF after a CR belongs to
// the line end, Ctrl-Z ends the list; pieces of any size give the same index.
TEST_F(ListIndexTest, TellsLinesAsTheReadersDo)
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "C:\\line" + std::to_string(i) + (i % 7 == 0 ? "\r" : "\r\n");
    bytes += "C:\\lone\nfeed\r\nC:\\last\x1A"
             "C:\\afterctrlz\r\n";
    m_dir.touch("tolmwin.dat", bytes);
    ASSERT_TRUE(ListIndexBuilder::buildFor(m_list));
    std::optional<ListIndex> index = open();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->blockCount(), 4u); // 102 lines
    EXPECT_EQ(index->block(1).begin, bytes.find("C:\\line32\r"));
    EXPECT_FALSE(index->blocksFor("e\nf"));
    EXPECT_EQ(*index->blocksFor("feed"), std::vector<std::uint32_t> { 3 });
    EXPECT_EQ(*index->blocksFor("line5"), (std::vector<std::uint32_t> { 0, 1 }));
    EXPECT_EQ(*index->blocksFor("lone"), std::vector<std::uint32_t> { 3 });
    EXPECT_EQ(*index->blocksFor("afterctrlz"), std::vector<std::uint32_t> {});
    // The last block stops before the Ctrl-Z and not at the end of the file.
    EXPECT_EQ(index->block(3).end, bytes.find('\x1A'));
    // The short grams too: the last line lacks its CR, and nothing after the Ctrl-Z counts.
    EXPECT_EQ(index->linesHolding("ne", LineReadLimit), 101u);
    // The 101 above are the hundred numbered lines and lone; st stands only in last, the line
    // without a line end.
    EXPECT_EQ(index->linesHolding("st", LineReadLimit), 1u);
    EXPECT_EQ(index->linesHolding("af", LineReadLimit), 0u);
    // Folder names go by pairs of blocks.
    EXPECT_EQ(
        *index->blocksFor("st", ListIndex::Holding::Name), (std::vector<std::uint32_t> { 2, 3 }));
    EXPECT_EQ(
        *index->blocksFor("fe", ListIndex::Holding::Name), (std::vector<std::uint32_t> { 2, 3 }));
    EXPECT_EQ(*index->blocksFor("zz", ListIndex::Holding::Name), std::vector<std::uint32_t> {});

    const std::string whole = test::fileContent(m_index);
    // Made on several threads, the index is the same byte for byte.
    for (unsigned threads : { 2, 3, 8 }) {
        // Each build overwrites the index, so the reference was read beforehand. The list is not
        // touched in between, or its stamp would make the bytes differ.
        ASSERT_TRUE(ListIndexBuilder::buildFor(m_list, threads));
        EXPECT_EQ(test::fileContent(m_index), whole) << threads;
    }
    // Pieces of one byte part every CR from its LF, so the builder has to carry its state from one
    // add to the next.
    for (size_t piece : { 1, 2, 3, 5, 64 }) {
        ListIndexBuilder builder;
        for (size_t at = 0; at < bytes.size(); at += piece)
            builder.add(std::string_view(bytes).substr(at, piece));
        ListFile list = ListFile::openForReading(m_list);
        // The stamp must be that of the same list, since the pieces are compared with the whole
        // index file.
        builder.write(m_dir.path("pieces.idx"), ListIndex::stampOf(list.fd()));
        EXPECT_EQ(test::fileContent(m_dir.path("pieces.idx")), whole) << piece;
    }
}

// Shared among threads, the blocks give the same index as on one thread, whatever the lines.
TEST_F(ListIndexTest, ThreadsMakeTheSameIndex)
{
    for (unsigned seed = 0; seed < 6; ++seed) {
        // The lists run from 3000 to 8555 lines, so the share of each thread and the fill of the
        // last block vary.
        std::string bytes = test::crlfText(lines(3000 + seed * 1111, 10 + seed), seed != 2);
        if (seed == 3) // a lone CR, LF only lines, a Ctrl-Z halfway
            bytes.replace(bytes.size() / 3, 4, "\r\n\n\r");
        if (seed == 4)
            bytes.insert(bytes.size() / 2, "\x1A");
        m_dir.touch("tolmwin.dat", bytes);
        // One thread gives the reference that the other builds are held to.
        ASSERT_TRUE(ListIndexBuilder::buildFor(m_list, 1));
        const std::string one = test::fileContent(m_index);
        for (unsigned threads : { 2, 5, 15 }) {
            ASSERT_TRUE(ListIndexBuilder::buildFor(m_list, threads));
            ASSERT_EQ(test::fileContent(m_index), one) << seed << " " << threads;
        }
    }
}

// Every way the list can change under its index makes the index stale.
TEST_F(ListIndexTest, IsNeverBelievedForAListThatChanged)
{
    const std::vector<std::string> list = lines(3000, 2);
    const std::string text = test::crlfText(list);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // Changes one byte and leaves the size as it was. With keepTime the modification time is put
    // back too, so neither size nor that time gives the edit away. An ASSERT in here leaves only
    // the lambda, not the test.
    auto editInPlace = [&](size_t at, bool keepTime) {
        struct stat before;
        ::stat(m_list.c_str(), &before);
        int fd = ::open(m_list.c_str(), O_WRONLY);
        // An a becomes b and anything else becomes a, so the write is a real change whatever stood
        // there.
        char byte = text[at] == 'a' ? 'b' : 'a';
        ASSERT_EQ(::pwrite(fd, &byte, 1, off_t(at)), 1);
        ::close(fd);
        if (keepTime) {
            const timespec times[2] = { before.st_atim, before.st_mtim };
            ::utimensat(AT_FDCWD, m_list.c_str(), times, 0);
        }
    };
    const std::vector<Change> changes = {
        { "replaced by another scan's list",
            [&] {
                m_dir.touch("new.tmp", test::crlfText(lines(3000, 3)));
                ListFile::replace(m_dir.path("new.tmp"), m_list);
            } },
        { "replaced by the same lines",
            [&] {
                // The bytes are equal, but they are in another file: the same content is not
                // enough for the index to be believed.
                m_dir.touch("new.tmp", text);
                ListFile::replace(m_dir.path("new.tmp"), m_list);
            } },
        { "appended",
            [&] {
                ListFile append = ListFile::openForAppend(m_list);
                append.write("C:\\appended\r\n");
                append.finish();
            } },
        { "appended in place",
            [&] { std::ofstream(m_list, std::ios::app | std::ios::binary) << "C:\\more\r\n"; } },
        { "edited to the same size", [&] { editInPlace(text.size() / 2, false); } },
        { "edited at its start, its time put back", [&] { editInPlace(100, true); } },
        { "edited at its end, its time put back", [&] { editInPlace(text.size() - 10, true); } },
        { "touched",
            [&] {
                const timespec times[2] = { { 0, UTIME_NOW }, { 0, UTIME_NOW } };
                ::utimensat(AT_FDCWD, m_list.c_str(), times, 0);
            } },
        { "touched into the past",
            [&] {
                // The time moves backwards, so a check that only asks whether the list is newer
                // than its index would miss this.
                const timespec times[2] = { { 1000000, 0 }, { 1000000, 0 } };
                ::utimensat(AT_FDCWD, m_list.c_str(), times, 0);
            } },
    };
    for (const Change& change : changes) {
        // List and index are made afresh for each change, and found current first, so that Stale
        // can only come from the change itself.
        m_dir.touch("tolmwin.dat", text);
        ASSERT_TRUE(ListIndexBuilder::buildFor(m_list));
        ASSERT_EQ(state(), ListIndex::State::Current) << change.what;
        change.make();
        EXPECT_EQ(state(), ListIndex::State::Stale) << change.what;
    }
}

// A cut-short or damaged index is never trusted: it is refused whole, or the part of it that a
// text needs is, or what it answers still holds every block of the text.
TEST_F(ListIndexTest, IsNeverTrustedCutShortOrDamaged)
{
    const std::vector<std::string> list = lines(4000, 4);
    m_dir.touch("tolmwin.dat", test::crlfText(list));
    ASSERT_TRUE(ListIndexBuilder::buildFor(m_list));
    const std::string good = test::fileContent(m_index);
    // Any refusal will do for a cut index, down to one that lacks a single byte.
    for (size_t size : { size_t(0), size_t(7), size_t(128), size_t(135), size_t(136),
             good.size() / 2, good.size() - 1 }) {
        m_dir.touch("tolmwin.idx", good.substr(0, size));
        EXPECT_NE(state(), ListIndex::State::Current) << size;
    }
    // One byte too many is refused as well.
    m_dir.touch("tolmwin.idx", good + "x");
    EXPECT_EQ(state(), ListIndex::State::Damaged);
    m_dir.touch("tolmwin.idx", "not an index at all");
    EXPECT_EQ(state(), ListIndex::State::Damaged);
    std::filesystem::remove(m_index);
    EXPECT_EQ(state(), ListIndex::State::Missing);

    const std::vector<std::string> texts = { "music1", "src3\\lib", "PHOTOS 20", "Caf\xC3\xA9",
        "qqq", "node_modules7", "x", "ab", "B", "\xA9", "q", "s2" };
    // Worked out once, ahead of the rounds. The blocks lie flat, three to a text: those for text t
    // and holding h are at t * 3 + h. The counts have one entry to a text.
    std::vector<std::vector<std::uint32_t>> truths;
    std::vector<size_t> counts;
    for (const std::string& text : texts) {
        for (ListIndex::Holding holding : Holdings)
            truths.push_back(truth(list, text, holding));
        counts.push_back(linesHolding(list, text));
    }
    std::mt19937 random(9);
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        // The first 128 rounds damage bytes 0 to 127 one by one; the later ones pick a byte
        // anywhere.
        const size_t at = round < 128 ? size_t(round) : random() % bad.size();
        // The mask runs from 1 to 255 and is never 0, which would leave the byte unchanged.
        bad[at] = char(bad[at] ^ (1 + random() % 255));
        m_dir.touch("tolmwin.idx", bad);
        std::optional<ListIndex> index = open();
        // Refusing the whole index is a good outcome, and so is giving no answer for a text below.
        // Only a wrong answer fails.
        if (!index)
            continue;
        for (size_t t = 0; t < texts.size(); ++t) {
            for (size_t h = 0; h < std::size(Holdings); ++h) {
                if (std::optional<std::vector<std::uint32_t>> blocks
                    = index->blocksFor(texts[t], Holdings[h])) {
                    ASSERT_TRUE(includes(*blocks, truths[t * std::size(Holdings) + h]))
                        << "byte " << at << ", text " << texts[t] << ", holding " << h;
                }
            }
            if (std::optional<std::uint64_t> count = index->linesHolding(texts[t], LineReadLimit)) {
                // A count has no room for error as the blocks have: it must be exact or not be
                // given.
                ASSERT_EQ(*count, counts[t]) << "byte " << at << ", text " << texts[t];
            }
        }
    }
}
