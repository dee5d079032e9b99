/*
 * Cuts a byte stream into lines that end in CR, with an LF directly after it dropped; an LF
 * elsewhere stays in the line. A line that lies whole in the buffer is returned as a view into it,
 * and one that crosses a refill is gathered in m_spill. Either view holds only until the next call
 * of next().
 */
#include "LineReader.h"

#include <algorithm>
#include <cstring>

namespace tolm {

namespace {
constexpr char CtrlZ = 26;
}

LineReader::LineReader(Refill refill, size_t bufferSize)
    : m_refill(std::move(refill))
    , m_buffer(new char[bufferSize])
    , m_capacity(bufferSize)
{ }

// The bytes are not copied and must outlive the reader. With m_atEnd set from the start, fill()
// never calls the unset m_refill.
LineReader::LineReader(std::string_view bytes)
    : m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
    , m_atEnd(true)
{
    if (bytes.empty())
        m_pos = m_end = nullptr;
    else if (const void* z = std::memchr(m_pos, CtrlZ, bytes.size()))
        m_end = static_cast<const char*>(z);
}

// Overwrites the buffer, so it may be called only when every byte in it has been used.
bool LineReader::fill()
{
    if (m_atEnd)
        return false;
    size_t n = m_refill(m_buffer.get(), m_capacity);
    if (n == 0) {
        m_atEnd = true;
        return false;
    }
    // Anything after a Ctrl-Z is not part of the file, so the search for it is done once per
    // block instead of once per line.
    if (const void* z = std::memchr(m_buffer.get(), CtrlZ, n)) {
        n = static_cast<size_t>(static_cast<const char*>(z) - m_buffer.get());
        m_atEnd = true;
    }
    m_pos = m_buffer.get();
    m_end = m_pos + n;
    // A block that starts with Ctrl-Z leaves no bytes, which counts as the end.
    return n > 0;
}

bool LineReader::next(std::string_view& line, size_t limit)
{
    if (m_skipLf) {
        if (m_pos == m_end && !fill())
            return false;
        if (*m_pos == '\n')
            ++m_pos;
        m_skipLf = false;
    }
    bool spilled = false;
    m_spill.clear();
    for (;;) {
        if (m_pos == m_end && !fill()) {
            // A last line without CR is still returned, while a final CR adds no empty line:
            // "a\rb" gives two lines, "a\r" one.
            if (!spilled)
                return false;
            line = m_spill;
            return true;
        }
        const char* cr = static_cast<const char*>(std::memchr(m_pos, '\r', size_t(m_end - m_pos)));
        const char* stop = cr ? cr : m_end;
        size_t length = size_t(stop - m_pos);
        if (cr && !spilled) {
            line = std::string_view(m_pos, std::min(length, limit));
        } else {
            // The line runs past the buffer: keep what fits under the limit, skip the rest.
            m_spill.append(m_pos, std::min(length, limit - m_spill.size()));
            spilled = true;
            line = m_spill;
        }
        if (!cr) {
            m_pos = m_end;
            continue;
        }
        m_pos = cr + 1;
        if (m_pos < m_end) {
            if (*m_pos == '\n')
                ++m_pos;
        } else {
            // The LF may open the next block, but refilling now would overwrite the line just
            // returned, so the next call skips it.
            m_skipLf = true;
        }
        return true;
    }
}

} // namespace tolm
