// The index made while the list is written (ListIndexFeed, told by ListWriter) is the very index
// that ListIndexBuilder makes of the finished list, for the file installed, and a list that does
// not hold what the feed was told of gets no index from it.

#include "ListIndexFeed.h"

#include "CrlfText.h"
#include "FixtureTree.h"
#include "IoError.h"
#include "ListFile.h"
#include "ListIndex.h"
#include "ListIndexBuilder.h"
#include "ListWriter.h"

#include <gtest/gtest.h>

#include <random>

using namespace tolm;

namespace {

class ListIndexFeedTest : public ::testing::Test {
protected:
    test::FixtureTree m_dir;
    std::string m_list = m_dir.path("tolmwin.dat");

    static std::string someLines(size_t count)
    {
        std::vector<std::string> lines;
        for (size_t i = 0; i < count; ++i)
            lines.push_back("C:\\Projects\\Photos " + std::to_string(i * 7919 % 1000) + "\\src"
                + std::to_string(i % 13));
        return test::crlfText(lines);
    }
};

TEST_F(ListIndexFeedTest, MakesTheIndexThatTheFinishedListGets)
{
    const std::string plain = someLines(5000);
    auto with = [&](size_t at, std::string_view odd) {
        std::string bytes = plain;
        bytes.insert(at, odd);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        size_t piece = 70000; // the most bytes given to the writer at once
    };
    const std::vector<Case> cases = {
        { "scan lines", plain },
        { "a lone CR and lines ended by LF alone", with(plain.size() / 3, "Odd\rLF\nonly\n") },
        { "a CR at the end of the list", plain + "C:\\last\r" },
        { "a Ctrl-Z halfway, lines after it", with(plain.size() / 2, "\x1A") },
        // Written past the writer's buffer, straight to the file.
        { "lines longer than the writer's buffer",
            with(plain.size() / 4, std::string(ListWriter::bufferSize + 999, 'q') + "\r\n"),
            ListWriter::bufferSize * 3 },
        { "nothing", "" },
    };
    struct Threads {
        unsigned workers;
        std::uint64_t partBytes;
    };
    // One part; parts as short as they can be; parts of some blocks.
    const Threads threads[] = { { 1, ListIndexFeed::DefaultPartBytes }, { 3, 1 }, { 2, 5000 } };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        for (const Threads& t : threads) {
            SCOPED_TRACE(std::string(c.what) + ", parts of " + std::to_string(t.partBytes));
            ListFile file = ListFile::create(m_dir.path("tolmwin.tmp"));
            ASSERT_TRUE(file.isOpen());
            ListIndexFeed feed(file.fd(), t.workers, t.partBytes);
            {
                ListWriter out(file);
                out.setWritten([&](std::string_view bytes) { feed.written(bytes.size()); });
                // In pieces of any size, some splitting a CR from its LF.
                for (size_t at = 0; at < c.bytes.size();) {
                    const size_t n = std::min<size_t>(c.bytes.size() - at, 1 + random() % c.piece);
                    out.appendLines(std::string_view(c.bytes).substr(at, n));
                    at += n;
                }
                out.finish();
            }
            // As the scan does it: the index finished while the list goes in place.
            feed.end(m_dir.path("fed.idx"));
            file.install(m_list);
            feed.commit();
            {
                ListFile list = ListFile::openForReading(m_list);
                ListIndex::State state = ListIndex::State::Missing;
                ListIndex::open(m_dir.path("fed.idx"), list.fd(), &state);
                EXPECT_EQ(state, ListIndex::State::Current);
            }
            ASSERT_TRUE(ListIndexBuilder::buildFor(m_list));
            EXPECT_EQ(test::fileContent(m_dir.path("fed.idx")),
                test::fileContent(m_dir.path("tolmwin.idx")));
        }
    }
}

TEST_F(ListIndexFeedTest, MakesNoIndexOfBytesItWasNotToldOf)
{
    struct Case {
        const char* what;
        std::int64_t told; // more (or fewer) bytes than the file holds
    };
    for (const Case& c :
        { Case { "bytes written past it", -100 }, Case { "bytes never written", 100 } }) {
        SCOPED_TRACE(c.what);
        ListFile file = ListFile::create(m_dir.path("tolmwin.tmp"));
        ListIndexFeed feed(file.fd(), 2, 1000);
        const std::string bytes = someLines(300);
        file.write(bytes);
        feed.written(std::uint64_t(std::int64_t(bytes.size()) + c.told));
        feed.end(m_dir.path("fed.idx"));
        EXPECT_THROW(feed.commit(), IoError);
        EXPECT_FALSE(test::fileExists(m_dir.path("fed.idx")));
    }
}

// Another scan that puts its list in place between this one's list and its index: the index
// describes the file that this scan wrote, so that it is never believed for the other.
TEST_F(ListIndexFeedTest, AnIndexFollowsItsOwnListNotTheName)
{
    ListFile file = ListFile::create(m_dir.path("tolmwin.tmp"));
    ListIndexFeed feed(file.fd(), 2, 1000);
    const std::string bytes = someLines(3000);
    file.write(bytes);
    feed.written(bytes.size());
    feed.end(ListIndex::pathFor(m_list));
    file.install(m_list);
    m_dir.touch("other.tmp", someLines(2999));
    ListFile::replace(m_dir.path("other.tmp"), m_list);
    feed.commit();
    {
        ListFile list = ListFile::openForReading(m_list);
        ListIndex::State state = ListIndex::State::Missing;
        ListIndex::open(ListIndex::pathFor(m_list), list.fd(), &state);
        EXPECT_EQ(state, ListIndex::State::Stale);
    }
}

} // namespace
