#include "WalkOutput.h"

#include "IoError.h"
#include "KillPoint.h"

#include <gtest/gtest.h>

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

} // namespace

// Segments come out depth first, each where its parent marked its place, whichever thread writes
// first and wherever the chunks end; with a single chunk to share, the writers that are ahead
// wait for the reader instead of taking the room it needs.
TEST(WalkOutputTest, ReadsEverySegmentInItsPlaceWhateverTheOrderOfWriting)
{
    const std::string expected = numbered("r", 0, 10) + numbered("a", 0, 50) + numbered("c", 0, 200)
        + numbered("a", 50, 100) + numbered("r", 10, 20) + numbered("b", 0, 100) + "end\r\n";
    for (std::size_t chunks : { 1u, 2u, 64u }) {
        WalkOutput output(64, chunks);
        WalkOutput::Segment* root = output.newSegment(0);
        WalkOutput::Segment* a = output.newSegment(1);
        WalkOutput::Segment* b = output.newSegment(2);
        WalkOutput::Segment* c = output.newSegment(3);
        std::vector<std::jthread> writers;
        // The deepest and the last first, the root last.
        writers.push_back(writing(output, c, [](auto& w) { appendNumbered(w, "c", 0, 200); }));
        writers.push_back(writing(output, b, [](auto& w) { appendNumbered(w, "b", 0, 100); }));
        writers.push_back(writing(output, a, [c](auto& w) {
            appendNumbered(w, "a", 0, 50);
            w.insert(c);
            appendNumbered(w, "a", 50, 100);
        }));
        writers.push_back(writing(output, root, [a, b](auto& w) {
            appendNumbered(w, "r", 0, 10);
            w.insert(a);
            appendNumbered(w, "r", 10, 20);
            w.insert(b);
            w.appendLine("end");
        }));
        std::string read;
        output.read([&](std::string_view lines) { read.append(lines); });
        EXPECT_EQ(read, expected) << chunks << " chunks";
    }
}

TEST(WalkOutputTest, AFailureIsThrownAtItsPlaceAfterEveryLineBeforeIt)
{
    WalkOutput output(64, 4);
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
    EXPECT_EQ(read, numbered("r", 0, 5) + numbered("f", 0, 30));
}

// A kill ends a reader that waits for lines and a writer that waits for room, however the kill
// and the waits fall.
TEST(WalkOutputTest, AKillEndsTheWaitsOfTheReaderAndOfAWriter)
{
    WalkOutput output(64, 1);
    output.newSegment(0); // where reading starts, never written
    WalkOutput::Segment* ahead = output.newSegment(1);
    std::stop_source kill;
    bool writerKilled = false;
    bool readerKilled = false;
    std::jthread writer([&] {
        setThreadKillToken(kill.get_token());
        WalkOutput::Writer w(output);
        w.start(ahead);
        try {
            for (;;)
                w.appendLine("line");
        } catch (const JobKilled&) {
            writerKilled = true;
        }
    });
    std::jthread reader([&] {
        setThreadKillToken(kill.get_token());
        try {
            output.read([](std::string_view) {});
        } catch (const JobKilled&) {
            readerKilled = true;
        }
    });
    kill.request_stop();
    writer.join();
    reader.join();
    EXPECT_TRUE(writerKilled);
    EXPECT_TRUE(readerKilled);
}
