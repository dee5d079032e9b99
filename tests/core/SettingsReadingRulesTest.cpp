/*
 * Checks how LineReader cuts bytes into lines, with the same input read from memory and through a
 * refill function that hands it out in pieces. Both ways must give equal lines, however the pieces
 * fall. The last test compares two ways of reading: line by line with next, and in runs from
 * nextBlock that a second reader then splits.
 */
#include "IoError.h"
#include "LineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace tolm;

namespace {

std::vector<std::string> allLines(LineReader& reader, size_t limit)
{
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line, limit))
        lines.emplace_back(line);
    // These are copies, so they do not depend on the reader's buffer once it moves on.
    return lines;
}

// Reads bytes through a refill that hands out at most bufferSize bytes at a time, so that
// every CR, LF and Ctrl-Z falls on a buffer boundary in some run.
std::vector<std::string> readChunked(std::string_view bytes, size_t bufferSize, size_t limit)
{
    size_t offset = 0;
    LineReader reader(
        [&](char* buffer, size_t capacity) {
            // Once offset has reached the end, n is 0, and that tells the reader that the input is
            // over.
            size_t n = std::min(capacity, bytes.size() - offset);
            std::memcpy(buffer, bytes.data() + offset, n);
            offset += n;
            return n;
        },
        bufferSize);
    return allLines(reader, limit);
}

using Lines = std::vector<std::string>;

} // namespace

TEST(SettingsReadingRules, LineEndsCtrlZAndLimitsInEveryBufferLayout)
{
    struct Case {
        // A std::string, so that the case with a zero byte keeps its full 5 bytes. The literals
        // with \x1a are split because a hex escape would swallow a following a, b, c or d.
        std::string bytes;
        // Counts the characters kept of a line; the rest is dropped up to the line end. With 3,
        // "abcdef" gives "abc" and the next line is "xy", while "abc" fits exactly and leaves no
        // empty line behind.
        size_t limit;
        Lines expected;
    } cases[] = {
        { "a\r\nb\r\n", LineReader::NoLimit, { "a", "b" } },
        { "a\rb", LineReader::NoLimit, { "a", "b" } },
        { "a\nb\r\nc", LineReader::NoLimit, { "a\nb", "c" } }, // a lone LF is a character
        { "a\r\n\r\nb", LineReader::NoLimit, { "a", "", "b" } },
        { "a\r\r\nb", LineReader::NoLimit, { "a", "", "b" } },
        { "\n\r\n", LineReader::NoLimit, { "\n" } },
        { "ab\x1a"
          "cd\r\nef\r\n",
            LineReader::NoLimit, { "ab" } },
        { "\x1a"
          "ab\r\n",
            LineReader::NoLimit, {} },
        { "", LineReader::NoLimit, {} },
        { "\r\n", LineReader::NoLimit, { "" } },
        { "abcdef\r\nxy\r\n", 3, { "abc", "xy" } },
        { "abc\r\nxy", 3, { "abc", "xy" } },
        { std::string("a\0b\r\n", 5), LineReader::NoLimit, { std::string("a\0b", 3) } },
    };
    for (const Case& c : cases) {
        LineReader memory(c.bytes);
        EXPECT_EQ(allLines(memory, c.limit), c.expected) << "in memory: " << c.bytes;
        // With size 1 a CR and its LF come in separate refills and must still count as one line
        // end; 4096 takes each case whole.
        for (size_t size : { 1, 2, 3, 5, 4096 })
            EXPECT_EQ(readChunked(c.bytes, size, c.limit), c.expected)
                << "buffer " << size << ": " << c.bytes;
    }
}

TEST(SettingsReadingRules, LongLinesAcrossBuffersAreCutAndSkipped)
{
    std::string longLine(1100, 'x');
    std::string bytes = longLine + "\r\nshort\r\n" + std::string(600, 'y') + "\r\n";
    Lines expected = { std::string(512, 'x'), "short", std::string(512, 'y') };
    // The input is 1711 bytes: 7 spreads the long line over many refills, 513 is one more than the
    // limit, and the last size holds everything at once.
    for (size_t size : { 7, 100, 513, 1 << 16 })
        EXPECT_EQ(readChunked(bytes, size, 512), expected) << size;
    EXPECT_EQ(readChunked(bytes, 64, LineReader::NoLimit)[0], longLine);
}

TEST(SettingsReadingRules, ReadErrorPropagates)
{
    // The return type must be written out, since a body that only throws would otherwise be
    // deduced as void.
    LineReader reader([](char*, size_t) -> size_t { throw IoError("Cannot read: I/O error"); });
    std::string_view line;
    EXPECT_THROW(reader.next(line), IoError);
}

// Runs of lines split at their line ends must give the lines that next() gives, whatever the
// buffer size, as long as the buffer holds a line's first limit bytes.
TEST(SettingsReadingRules, RunsOfLinesHoldTheSameLines)
{
    // CR is there twice to make line ends frequent. Ctrl-Z stands last so that a draw from the
    // first five leaves it out.
    const char alphabet[] = { 'a', 'b', '\r', '\n', '\r', '\x1a' };
    // A fixed seed repeats the same inputs on every run, so the round number in a failure is
    // enough to find its case again.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(random() % 60, ' ');
        // Only every third round may draw Ctrl-Z, which ends the input early; the others are read
        // to their last byte.
        for (char& c : bytes)
            c = alphabet[random() % (round % 3 ? 5 : 6)];
        const size_t limit = 8;
        LineReader plain(bytes);
        Lines expected = allLines(plain, limit);

        size_t offset = 0;
        LineReader chunked(
            [&](char* buffer, size_t capacity) {
                // Hands out 1 to 9 bytes even when more would fit, so a short refill must not be
                // taken for the end; only 0 means that.
                size_t n = std::min({ capacity, bytes.size() - offset, size_t(1 + random() % 9) });
                std::memcpy(buffer, bytes.data() + offset, n);
                offset += n;
                return n;
            },
            limit + random() % 12);
        Lines lines;
        std::string_view block;
        while (chunked.nextBlock(block)) {
            ASSERT_FALSE(block.empty());
            // A new reader knows nothing of the run before. If a run stopped between CR and LF,
            // the LF would open the next run as a character and the lines would differ.
            LineReader inBlock(block); // the same line ends, within the run
            std::string_view line;
            while (inBlock.next(line, limit))
                lines.emplace_back(line);
        }
        ASSERT_EQ(lines, expected) << "round " << round;
    }
}
