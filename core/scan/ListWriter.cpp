/*
 * Gathers small pieces in one buffer and passes them to the list file in the order they were
 * added, so whatever bypasses the buffer empties it first.
 */
#include "ListWriter.h"

#include "ListFile.h"

#include <cstring>

namespace tolm {

ListWriter::ListWriter(ListFile& file)
    : m_file(file)
    , m_buffer(new char[bufferSize])
{ }

void ListWriter::appendLine(std::string_view line)
{
    appendLines(line);
    appendLines("\r\n");
}

void ListWriter::appendLines(std::string_view lines)
{
    m_added += lines.size();
    if (lines.size() > bufferSize - m_used) {
        flush();
        // The buffer is empty by now, so only a piece larger than all of it goes straight to the
        // file.
        if (lines.size() > bufferSize) {
            write(lines);
            return;
        }
    }
    std::memcpy(m_buffer.get() + m_used, lines.data(), lines.size());
    m_used += lines.size();
}

void ListWriter::appendFromSource(std::uint64_t offset, std::uint64_t length)
{
    if (length == 0)
        return;
    m_added += length;
    flush();
    m_file.copyFromSource(offset, length);
}

void ListWriter::flush()
{
    if (m_used == 0)
        return;
    std::size_t used = m_used;
    // Reset before the write, so that if it throws, a later flush does not write the same bytes
    // twice.
    m_used = 0;
    write(std::string_view(m_buffer.get(), used));
}

void ListWriter::write(std::string_view bytes)
{
    m_file.write(bytes);
    if (m_written)
        m_written(bytes);
}

void ListWriter::finish()
{
    flush();
    m_file.finish();
}

} // namespace tolm
