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
    m_reader = std::make_unique<LineReader>(
        [fd](char* buffer, size_t capacity) { return readSome(fd, buffer, capacity); });
    return true;
}

void ListStream::close()
{
    m_reader.reset();
    m_file = ListFile();
    m_index = 0;
    m_atEnd = false;
}

bool ListStream::next(std::string_view& line, size_t limit)
{
    if (!m_reader || m_atEnd || !m_reader->next(line, limit)) {
        m_atEnd = true;
        return false;
    }
    ++m_index;
    return true;
}

} // namespace tolm
