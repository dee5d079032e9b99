#include "LineReader.h"

#include <algorithm>
#include <cstring>

namespace tolm {

namespace {
constexpr char CtrlZ = 26;
}

LineReader::LineReader(Refill refill, size_t bufferSize, std::uint64_t start)
    : m_refill(std::move(refill))
    , m_buffer(new char[bufferSize])
    , m_capacity(bufferSize)
    , m_origin(m_buffer.get())
    , m_base(start)
{ }

LineReader::LineReader(std::string_view bytes)
    : m_origin(bytes.data())
    , m_pos(bytes.data())
    , m_end(bytes.data() + bytes.size())
    , m_atEnd(true)
{
    if (bytes.empty())
        m_pos = m_end = nullptr;
    else if (const void* z = std::memchr(m_pos, CtrlZ, bytes.size()))
        m_end = static_cast<const char*>(z);
}

void LineReader::restart(std::uint64_t start)
{
    m_origin = m_buffer.get();
    m_base = start;
    m_filled = 0;
    m_pos = m_end = nullptr;
    m_atEnd = m_skipLf = m_skipRestOfLine = false;
}

bool LineReader::fill()
{
    if (m_atEnd)
        return false;
    size_t n = m_refill(m_buffer.get(), m_capacity);
    m_base += m_filled;
    m_filled = n;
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
    return n > 0;
}

// Moves past the CR at cr and an LF right after it, which may only come with the next block.
void LineReader::passLineEnd(const char* cr)
{
    m_pos = cr + 1;
    if (m_pos == m_end)
        m_skipLf = true;
    else if (*m_pos == '\n')
        ++m_pos;
}

bool LineReader::fillAfterTail()
{
    if (m_atEnd)
        return false;
    // Keep the unfinished line at the front of the buffer and read on after it.
    size_t tail = size_t(m_end - m_pos);
    char* buffer = m_buffer.get();
    std::memmove(buffer, m_pos, tail);
    size_t n = m_refill(buffer + tail, m_capacity - tail);
    m_base += std::uint64_t(m_pos - buffer);
    m_filled = tail + n;
    if (n == 0)
        m_atEnd = true;
    else if (const void* z = std::memchr(buffer + tail, CtrlZ, n)) {
        n = size_t(static_cast<const char*>(z) - (buffer + tail));
        m_atEnd = true;
    }
    m_pos = buffer;
    m_end = buffer + tail + n;
    return n > 0;
}

// Finishes the line end that the last call could not see whole: the rest of a line cut at the
// buffer's size, and the LF after a CR that ended the buffer. False at the end of the file.
bool LineReader::skipPendingLineEnd()
{
    while (m_skipRestOfLine) {
        if (m_pos == m_end && !fill())
            return false;
        const char* cr = static_cast<const char*>(std::memchr(m_pos, '\r', size_t(m_end - m_pos)));
        if (!cr) {
            m_pos = m_end;
            continue;
        }
        m_pos = cr + 1;
        m_skipRestOfLine = false;
        m_skipLf = true;
    }
    if (m_skipLf) {
        if (m_pos == m_end && !fill())
            return false;
        if (*m_pos == '\n')
            ++m_pos;
        m_skipLf = false;
    }
    return true;
}

bool LineReader::nextBlock(std::string_view& block)
{
    if (!skipPendingLineEnd())
        return false;
    if (m_pos == m_end && !fill())
        return false;
    for (;;) {
        const char* cr = static_cast<const char*>(::memrchr(m_pos, '\r', size_t(m_end - m_pos)));
        if (cr) {
            block = std::string_view(m_pos, size_t(cr + 1 - m_pos));
            passLineEnd(cr);
            return true;
        }
        bool full = m_pos == m_buffer.get() && size_t(m_end - m_pos) == m_capacity;
        if (m_atEnd || full || !m_refill) {
            block = std::string_view(m_pos, size_t(m_end - m_pos));
            m_skipRestOfLine = full;
            m_pos = m_end;
            return true;
        }
        if (!fillAfterTail() && m_pos == m_end)
            return false;
    }
}

bool LineReader::next(std::string_view& line, size_t limit)
{
    if (!skipPendingLineEnd())
        return false;
    bool spilled = false;
    m_spill.clear();
    for (;;) {
        if (m_pos == m_end && !fill()) {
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
        passLineEnd(cr);
        return true;
    }
}

} // namespace tolm
