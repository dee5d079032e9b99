/*
 * Streams the list file through a LineReader that is replaced on each open and on each seek that
 * really moves. A run handed back waits in m_pending as a view into that reader's buffer, so both
 * are dropped together. offsetOf() does not check for a reader, so it needs a successful open()
 * first.
 */
#include "ListStream.h"

#include "FdRead.h"
#include "IoError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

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
    m_identity = fileIdentity(m_file.fd());
    startReader(0);
    return true;
}

void ListStream::startReader(std::uint64_t offset)
{
    // The reader keeps only the descriptor number, so it can refill only while m_file stays open.
    int fd = m_file.fd();
    m_reader = std::make_unique<LineReader>(
        [fd](char* buffer, size_t capacity) {
            return readSome(fd, buffer, capacity, "the directory list");
        },
        ReaderBuffer, offset);
    m_pending = {};
    m_untouched = offset == 0;
}

void ListStream::seek(std::uint64_t offset)
{
    if (!m_reader || (m_untouched && offset == 0))
        return;
    // The part handed back already begins at offset: keep the buffer and read nothing again.
    if (!m_pending.empty() && m_reader->offsetOf(m_pending.data()) == offset)
        return;
    if (::lseek(m_file.fd(), off_t(offset), SEEK_SET) < 0)
        throw IoError(std::string("Cannot read the directory list: ") + std::strerror(errno));
    startReader(offset);
}

void ListStream::close()
{
    m_reader.reset();
    m_file = ListFile();
    m_pending = {};
    m_identity = {};
}

bool ListStream::nextBlock(std::string_view& block)
{
    if (!m_reader)
        return false;
    m_untouched = false;
    if (!m_pending.empty()) {
        block = m_pending;
        m_pending = {};
        return true;
    }
    return m_reader->nextBlock(block);
}

void ListStream::giveBack(std::string_view block, const char* from)
{
    // With from at the block's end m_pending stays empty, and nextBlock() reads on.
    m_pending = block.substr(size_t(from - block.data()));
}

} // namespace tolm
