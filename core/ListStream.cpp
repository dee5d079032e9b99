/*
 * Hands out the list file in blocks, a given-back remainder before anything newly read; open()
 * starts over with a new reader.
 */
#include "ListStream.h"

#include "FdRead.h"

namespace tolm {

ListStream::ListStream(std::string path)
    : m_path(std::move(path))
{ }

bool ListStream::open()
{
    close();
    m_file = ListFile::openForReading(m_path);
    if (!m_file.isOpen())
        return false;
    int fd = m_file.fd();
    m_identity = fileIdentity(fd);
    m_reader = std::make_unique<LineReader>([fd](char* buffer, size_t capacity) {
        return readSome(fd, buffer, capacity, "the directory list");
    });
    return true;
}

void ListStream::close()
{
    // The reader's callback holds m_file's bare descriptor, so the reader goes first.
    m_reader.reset();
    m_file = ListFile();
    m_pending = {};
    m_identity = {};
}

bool ListStream::nextBlock(std::string_view& block)
{
    if (!m_reader)
        return false;
    if (!m_pending.empty()) {
        block = m_pending;
        m_pending = {};
        return true;
    }
    return m_reader->nextBlock(block);
}

void ListStream::giveBack(std::string_view block, const char* from)
{
    // Needs from inside block or at its end: of 10 bytes with from at 4, the last 6 come next; at
    // the end, nothing is pending.
    m_pending = block.substr(size_t(from - block.data()));
}

} // namespace tolm
