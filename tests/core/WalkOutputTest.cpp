#include "WalkOutput.h"

#include "FixtureTree.h"
#include "IoError.h"
#include "KillPoint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using namespace tolm;

namespace {

std::string numbered(const std::string& prefix, int from, int to)
{
    std::string lines;
    for (int i = from; i < to; ++i)
        lines += prefix + std::to_string(i) + "\r\n";
    return lines;
}

void appendNumbered(WalkOutput::Writer& writer, const std::string& prefix, int from, int to)
{
    for (int i = from; i < to; ++i)
        writer.appendLine(prefix + std::to_string(i));
}

// Writes segment on a thread of its own through body, and closes it.
std::jthread writing(
    WalkOutput& output, WalkOutput::Segment* segment, std::function<void(WalkOutput::Writer&)> body)
{
    return std::jthread([&output, segment, body = std::move(body)] {
        WalkOutput::Writer writer(output);
        writer.start(segment);
        body(writer);
        writer.close();
    });
}

WalkOutput::Limits limits(std::size_t chunkSize, std::size_t chunks, std::size_t segments = 1024)
{
    WalkOutput::Limits limits;
    limits.chunkSize = chunkSize;
    limits.chunkLimit = chunks;
    limits.segmentLimit = segments;
    return limits;
}

// The names in directory, "." and ".." left out.
std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    while (dirent* entry = dir ? ::readdir(dir) : nullptr)
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    if (dir)
        ::closedir(dir);
    return names;
}

} // namespace

// Segments come out depth first, each where its parent marked its place, whichever thread writes
// first and wherever the chunks end; with too few chunks for what waits, the lines of writers
// that are ahead wait in the scratch file instead, and come back at their place, while the
// chunks in use never pass the limit; with a slow reader too. The scratch file never has a name.
TEST(WalkOutputTest, ReadsEverySegmentInItsPlaceWithinItsChunksWhateverTheOrderAndSpeed)
{
    const std::string expected = numbered("r", 0, 10) + numbered("a", 0, 50) + numbered("c", 0, 200)
        + numbered("a", 50, 100) + numbered("r", 10, 20) + numbered("b", 0, 100) + "end\r\n";
    tolm::test::FixtureTree scratch;
    for (std::size_t chunks : { 1u, 2u, 64u }) {
        for (bool slowReader : { false, true }) {
            WalkOutput output(limits(64, chunks), scratch.root());
            WalkOutput::Segment* root = output.newSegment(0);
            WalkOutput::Segment* a = output.newSegment(1);
            WalkOutput::Segment* b = output.newSegment(2);
            WalkOutput::Segment* c = output.newSegment(3);
            std::atomic<int> finished { 0 };
            std::vector<std::jthread> writers;
            // The deepest and the last first, the root last.
            writers.push_back(writing(output, c, [&](auto& w) {
                appendNumbered(w, "c", 0, 200);
                ++finished;
            }));
            writers.push_back(writing(output, b, [&](auto& w) {
                appendNumbered(w, "b", 0, 100);
                ++finished;
            }));
            writers.push_back(writing(output, a, [c](auto& w) {
                appendNumbered(w, "a", 0, 50);
                w.insert(c);
                appendNumbered(w, "a", 50, 100);
            }));
            writers.push_back(writing(output, root, [&, a, b](auto& w) {
                appendNumbered(w, "r", 0, 10);
                w.insert(a);
                appendNumbered(w, "r", 10, 20);
                w.insert(b);
                w.appendLine("end");
            }));
            std::string read;
            output.read([&](std::string_view lines) {
                // Held back until the writers that are ahead have written everything.
                while (slowReader && finished.load() < 2)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                read.append(lines);
            });
            const WalkOutput::Stats stats = output.stats();
            EXPECT_EQ(read, expected) << chunks << " chunks, slow " << slowReader;
            EXPECT_LE(stats.peakChunks, chunks);
            if (chunks == 1) {
                EXPECT_GT(stats.spilledBytes, 0u);
            }
            if (chunks == 64) {
                EXPECT_EQ(stats.spilledBytes, 0u) << "what fits stays in memory";
            }
            EXPECT_EQ(namesIn(scratch.root()), std::vector<std::string> {});
        }
    }
}

TEST(WalkOutputTest, AFailureIsThrownAtItsPlaceAfterEveryLineBeforeIt)
{
    tolm::test::FixtureTree scratch;
    for (std::size_t chunks : { 1u, 4u }) {
        WalkOutput output(limits(64, chunks), scratch.root());
        WalkOutput::Segment* root = output.newSegment(0);
        WalkOutput::Segment* failing = output.newSegment(1);
        std::jthread inner([&] {
            WalkOutput::Writer writer(output);
            writer.start(failing);
            appendNumbered(writer, "f", 0, 30);
            writer.fail(std::make_exception_ptr(IoError("Cannot scan C:\\f")));
        });
        std::jthread outer = writing(output, root, [&](auto& w) {
            appendNumbered(w, "r", 0, 5);
            w.insert(failing);
            w.appendLine("after");
        });
        std::string read;
        try {
            output.read([&](std::string_view lines) { read.append(lines); });
            ADD_FAILURE() << "no failure thrown";
        } catch (const IoError& e) {
            EXPECT_STREQ(e.what(), "Cannot scan C:\\f");
        }
        EXPECT_EQ(read, numbered("r", 0, 5) + numbered("f", 0, 30)) << chunks << " chunks";
    }
}

// A reader waiting for lines ends at a kill, and at a failure from a thread outside any
// segment, whichever comes while it waits.
TEST(WalkOutputTest, AKillOrAnAbortEndsTheReadersWait)
{
    tolm::test::FixtureTree scratch;
    for (bool kill : { true, false }) {
        WalkOutput output(limits(64, 1), scratch.root());
        output.newSegment(0); // where reading starts, never written
        std::stop_source stop;
        std::string ended;
        std::jthread reader([&] {
            setThreadKillToken(stop.get_token());
            try {
                output.read([](std::string_view) {});
                ended = "returned";
            } catch (const JobKilled&) {
                ended = "killed";
            } catch (const std::bad_alloc&) {
                ended = "out of memory";
            }
        });
        if (kill)
            stop.request_stop();
        else
            output.abort(std::make_exception_ptr(std::bad_alloc()));
        reader.join();
        EXPECT_EQ(ended, kill ? "killed" : "out of memory");
    }
}

// No more segments wait than the limit; once the reader is through one, there is room again and
// the room callback says so.
TEST(WalkOutputTest, SegmentsThatWaitAreBoundedAndTheirRoomIsAnnounced)
{
    tolm::test::FixtureTree scratch;
    WalkOutput output(limits(64, 4, 3), scratch.root());
    std::atomic<int> rooms { 0 };
    output.setRoomCallback([&] { ++rooms; });
    WalkOutput::Segment* root = output.newSegment(0);
    WalkOutput::Segment* a = output.newSegment(1);
    WalkOutput::Segment* b = output.newSegment(2);
    EXPECT_EQ(output.newSegment(3), nullptr);
    std::atomic<WalkOutput::Segment*> later { nullptr };
    std::jthread writer = writing(output, a, [](auto& w) { w.appendLine("a"); });
    std::jthread other = writing(output, b, [](auto& w) { w.appendLine("b"); });
    std::jthread first = writing(output, root, [&](auto& w) {
        w.insert(a);
        // Room comes only once the reader is through a.
        while (!(later = output.newSegment(3)))
            std::this_thread::yield();
        w.insert(later.load());
        w.insert(b);
    });
    std::jthread last([&] {
        while (!later)
            std::this_thread::yield();
        WalkOutput::Writer w(output);
        w.start(later.load());
        w.appendLine("later");
        w.close();
    });
    std::string read;
    output.read([&](std::string_view lines) { read.append(lines); });
    EXPECT_EQ(read, "a\r\nlater\r\nb\r\n");
    EXPECT_GE(rooms.load(), 1);
    EXPECT_LE(output.stats().peakSegments, 3u);
}
