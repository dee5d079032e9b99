#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace tolm {

// Reads the program's text files line by line with the rules every reader keeps: CR ends a
// line, an LF right after it belongs to the line end (a lone LF is an ordinary byte), and
// Ctrl-Z (26) or the physical end ends the file. A line longer than the caller's limit is cut
// to it; the rest is skipped. Lines are handed out as views into the reader's buffer, so a
// million-line list streams without a copy.
class LineReader {
public:
    // Fills the buffer with up to capacity bytes; returns 0 at the end of the file. Throws
    // IoError on a read error.
    using Refill = std::function<size_t(char* buffer, size_t capacity)>;

    static constexpr size_t NoLimit = std::numeric_limits<size_t>::max();

    // start is the offset in the file at which refill begins, for offsetOf().
    explicit LineReader(Refill refill, size_t bufferSize = 256 * 1024, std::uint64_t start = 0);
    // Reads the bytes in memory; the caller keeps them alive while the reader is used.
    explicit LineReader(std::string_view bytes);

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Gives the next line, at most limit bytes of it, valid until the next call. False at the
    // end of the file (a last line without its CR is still a line).
    bool next(std::string_view& line, size_t limit = NoLimit);

    // Gives the next run of whole lines, valid until the next call: every line in it ends with
    // CR (an LF right after a CR belongs to that line end), except that the last line may lack
    // its CR at the end of the file, or when it alone fills the buffer: then the run holds the
    // line's first part and the rest of it is skipped. False at the end of the file. Lets a
    // caller search many lines at once; it can be mixed with next().
    bool nextBlock(std::string_view& block);

    // Starts over as a new reader whose refill begins at offset start, keeping the buffer.
    void restart(std::uint64_t start);

    // The offset in the file of at, a byte of the last line or run given out.
    std::uint64_t offsetOf(const char* at) const { return m_base + std::uint64_t(at - m_origin); }

private:
    bool fill();
    bool fillAfterTail();
    bool skipPendingLineEnd();
    void passLineEnd(const char* cr);

    Refill m_refill;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    const char* m_origin = nullptr; // the byte at offset m_base of the file
    std::uint64_t m_base = 0;
    size_t m_filled = 0; // bytes read into the buffer from m_origin on
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    bool m_atEnd = false;
    bool m_skipLf = false;
    bool m_skipRestOfLine = false;
    std::string m_spill;
};

} // namespace tolm
