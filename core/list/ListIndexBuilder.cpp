#include "ListIndexBuilder.h"

#include "FdRead.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListFile.h"
#include "ListIndexFormat.h"
#include "ReplacementFile.h"
#include "TextCompare.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace tolm {

using namespace listIndexFormat;

namespace {
constexpr char CtrlZ = 26;
constexpr std::size_t TrigramSpace = std::size_t(1) << 24;

const std::array<unsigned char, 256> Folded = [] {
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = static_cast<unsigned char>(lowerAZ(static_cast<char>(c)));
    return table;
}();

void putGap(std::vector<unsigned char>& out, std::uint32_t gap)
{
    // Grown by halves, not doubled: the lists are most of the memory.
    if (out.capacity() - out.size() < 5)
        out.reserve(out.capacity() + out.capacity() / 2 + 16);
    while (gap >= 0x80) {
        out.push_back(static_cast<unsigned char>(gap | 0x80));
        gap >>= 7;
    }
    out.push_back(static_cast<unsigned char>(gap));
}

// Writes through a buffer of its own.
class BufferedOut {
public:
    explicit BufferedOut(ReplacementFile& file)
        : m_file(file)
    {
        m_buffer.reserve(Size);
    }
    void put(std::string_view bytes)
    {
        if (m_buffer.size() + bytes.size() > Size)
            flush();
        if (bytes.size() >= Size)
            m_file.write(bytes);
        else
            m_buffer.append(bytes);
    }
    void flush()
    {
        m_file.write(m_buffer);
        m_buffer.clear();
    }

private:
    static constexpr std::size_t Size = 1 << 20;
    ReplacementFile& m_file;
    std::string m_buffer;
};
} // namespace

ListIndexBuilder::ListIndexBuilder()
    : m_inBlock(new std::uint64_t[TrigramSpace / 64]())
{ }

ListIndexBuilder::ListIndexBuilder(std::uint64_t offset)
    : ListIndexBuilder()
{
    m_offset = m_linesEnd = offset;
}

ListIndexBuilder::~ListIndexBuilder() = default;

ListIndexBuilder::Posting& ListIndexBuilder::posting(std::uint32_t trigram)
{
    std::unique_ptr<std::uint32_t[]>& ids = m_ids[trigram >> 12];
    if (!ids)
        ids.reset(new std::uint32_t[4096]());
    std::uint32_t& id = ids[trigram & 0xfff];
    if (id == 0) {
        m_postings.push_back(Posting { trigram, 0, 0, {}, {} });
        id = std::uint32_t(m_postings.size());
    }
    return m_postings[id - 1];
}

void ListIndexBuilder::startLine()
{
    if (m_linesInBlock == ListIndex::BlockLines)
        endBlock();
    if (m_linesInBlock == 0)
        m_blockStarts.push_back(m_offset);
    ++m_linesInBlock;
    m_inLine = true;
    m_lineBytes = 0;
}

template <typename F> void ListIndexBuilder::forEachBlock(const Posting& p, F f)
{
    if (!p.bits.empty()) {
        for (size_t word = 0; word < p.bits.size(); ++word) {
            for (std::uint64_t bits = p.bits[word]; bits; bits &= bits - 1)
                f(word * 64 + std::uint64_t(__builtin_ctzll(bits)));
        }
        return;
    }
    std::uint64_t block = std::uint64_t(-1);
    for (size_t i = 0; i < p.gaps.size();) {
        std::uint64_t gap = 0;
        for (int shift = 0;; shift += 7) {
            const unsigned char byte = p.gaps[i++];
            gap |= std::uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        block += gap;
        f(block);
    }
}

void ListIndexBuilder::makeBitmap(Posting& p)
{
    std::vector<std::uint64_t> bits(p.last / 64 + 1, 0);
    forEachBlock(
        p, [&](std::uint64_t block) { bits[block / 64] |= std::uint64_t(1) << (block % 64); });
    p.bits = std::move(bits);
    p.gaps = {};
}

void ListIndexBuilder::addBlock(Posting& p, std::uint32_t block)
{
    if (!p.bits.empty()) {
        p.bits.resize(block / 64 + 1);
        p.bits[block / 64] |= std::uint64_t(1) << (block % 64);
        p.last = block;
    } else {
        putGap(p.gaps, p.count == 0 ? block + 1 : block - p.last);
        p.last = block;
        if (p.gaps.size() > 64 && p.gaps.size() > block / 8 + 8)
            makeBitmap(p);
    }
    ++p.count;
}

void ListIndexBuilder::endBlock()
{
    const auto block = std::uint32_t(m_blockStarts.size() - 1);
    for (std::uint32_t trigram : m_blockTrigrams) {
        m_inBlock[trigram / 64] &= ~(std::uint64_t(1) << (trigram % 64));
        addBlock(posting(trigram), block);
    }
    m_blockTrigrams.clear();
    m_linesInBlock = 0;
}

void ListIndexBuilder::append(ListIndexBuilder& other, std::uint32_t first)
{
    if (other.m_linesInBlock > 0)
        other.endBlock();
    if (m_linesInBlock > 0)
        endBlock();
    for (Posting& theirs : other.m_postings) {
        Posting& mine = posting(theirs.trigram);
        forEachBlock(
            theirs, [&](std::uint64_t block) { addBlock(mine, first + std::uint32_t(block)); });
        theirs.gaps = {};
        theirs.bits = {};
    }
    for (std::uint64_t start : other.m_blockStarts)
        m_blockStarts.push_back(start);
    m_linesEnd = other.m_linesEnd;
}

void ListIndexBuilder::appendPart(ListIndexBuilder& part)
{
    if (m_linesInBlock > 0)
        endBlock();
    append(part, std::uint32_t(m_blockStarts.size()));
}

void ListIndexBuilder::add(std::string_view bytes)
{
    if (m_ended)
        return;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    // Nothing after a Ctrl-Z belongs to the list.
    if (const void* z = std::memchr(p, CtrlZ, bytes.size())) {
        end = static_cast<const char*>(z);
        m_ended = true;
    }
    while (p < end) {
        if (m_afterCr) {
            m_afterCr = false;
            if (*p == '\n') {
                ++p;
                m_linesEnd = ++m_offset;
                continue;
            }
        }
        if (!m_inLine)
            startLine();
        // The rest of the line in this piece, a trigram at each byte from its third on.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        const char* stop = cr ? cr : end;
        m_offset += std::uint64_t(stop - p);
        std::uint32_t window = m_window;
        std::uint32_t lineBytes = m_lineBytes;
        for (; p < stop; ++p) {
            window = ((window << 8) | Folded[static_cast<unsigned char>(*p)]) & TrigramMask;
            if (++lineBytes < 3)
                continue;
            std::uint64_t& word = m_inBlock[window / 64];
            const std::uint64_t bit = std::uint64_t(1) << (window % 64);
            if (!(word & bit)) {
                word |= bit;
                m_blockTrigrams.push_back(window);
            }
        }
        m_window = window;
        m_lineBytes = lineBytes;
        if (cr) {
            ++p;
            ++m_offset;
            m_inLine = false;
            m_afterCr = true;
        }
        m_linesEnd = m_offset;
    }
}

void ListIndexBuilder::write(const std::string& indexPath, const ListIndex::ListStamp& stamp)
{
    writeUncommitted(indexPath, stamp).commit();
}

ReplacementFile ListIndexBuilder::writeUncommitted(
    const std::string& indexPath, const ListIndex::ListStamp& stamp)
{
    if (m_linesInBlock > 0)
        endBlock();
    const std::uint64_t blocks = m_blockStarts.size();
    std::sort(m_postings.begin(), m_postings.end(),
        [](const Posting& a, const Posting& b) { return a.trigram < b.trigram; });
    const std::uint64_t bitmapBytes = (blocks + 7) / 8;

    std::string offsets;
    offsets.resize((blocks + 1) * 8);
    for (std::uint64_t b = 0; b < blocks; ++b)
        store(offsets.data() + b * 8, m_blockStarts[b]);
    store(offsets.data() + blocks * 8, m_linesEnd);

    // The table first: each list's place follows from the sizes alone.
    std::string table;
    table.resize(m_postings.size() * EntryBytes);
    std::uint64_t at = 0;
    // Each list in the shorter of its two forms.
    auto gapBytes = [](const Posting& p) {
        if (p.bits.empty())
            return std::uint64_t(p.gaps.size());
        std::uint64_t bytes = 0;
        std::uint64_t previous = std::uint64_t(-1);
        forEachBlock(p, [&](std::uint64_t block) {
            for (std::uint64_t gap = block - previous; gap >= 0x80; gap >>= 7)
                ++bytes;
            ++bytes;
            previous = block;
        });
        return bytes;
    };
    auto kindOf = [&](const Posting& p) { return gapBytes(p) > bitmapBytes ? Bitmap : Deltas; };
    std::string list;
    auto listOf = [&](const Posting& p, Kind kind) -> std::string_view {
        if (kind == Deltas && p.bits.empty())
            return { reinterpret_cast<const char*>(p.gaps.data()), p.gaps.size() };
        list.clear();
        if (kind == Bitmap)
            list.assign(bitmapBytes, '\0');
        std::uint64_t previous = std::uint64_t(-1);
        forEachBlock(p, [&](std::uint64_t block) {
            if (kind == Bitmap) {
                list[block / 8]
                    = char(static_cast<unsigned char>(list[block / 8]) | (1u << (block % 8)));
                return;
            }
            std::uint64_t gap = block - previous;
            for (; gap >= 0x80; gap >>= 7)
                list += char(gap | 0x80);
            list += char(gap);
            previous = block;
        });
        return list;
    };
    for (size_t i = 0; i < m_postings.size(); ++i) {
        const Posting& p = m_postings[i];
        const Kind kind = kindOf(p);
        const std::string_view bytes = listOf(p, kind);
        const std::uint32_t key = p.trigram | (std::uint32_t(kind) << 24);
        char* e = table.data() + i * EntryBytes;
        store(e, key);
        store(e + 4, p.count);
        store(e + 8, at);
        store(e + 16, std::uint32_t(bytes.size()));
        store(e + 20,
            std::uint32_t(
                ListIndex::hash(bytes, entrySeed(key, p.count, at, std::uint32_t(bytes.size())))));
        at += bytes.size();
    }

    std::string header(HeaderBytes, '\0');
    char* h = header.data();
    std::memcpy(h, Magic, sizeof Magic);
    store(h + VersionAt, Version);
    store(h + BlockLinesAt, ListIndex::BlockLines);
    store(h + ListSizeAt, stamp.size);
    store(h + ListModifiedAt, stamp.modifiedNanoseconds);
    store(h + ListInodeAt, stamp.inode);
    store(h + ListDeviceAt, stamp.device);
    store(h + HeadHashAt, stamp.headHash);
    store(h + TailHashAt, stamp.tailHash);
    store(h + BlockCountAt, blocks);
    store(h + TrigramCountAt, std::uint64_t(m_postings.size()));
    store(h + OffsetsAt, std::uint64_t(HeaderBytes));
    store(h + TableAt, std::uint64_t(HeaderBytes + offsets.size()));
    store(h + PostingsAt, std::uint64_t(HeaderBytes + offsets.size() + table.size()));
    store(h + FileSizeAt, std::uint64_t(HeaderBytes + offsets.size() + table.size() + at));
    store(h + OffsetsHashAt, ListIndex::hash(offsets));
    store(h + HeaderHashAt, ListIndex::hash({ h, HeaderHashAt }));

    ReplacementFile file(indexPath);
    BufferedOut out(file);
    out.put(header);
    out.put(offsets);
    offsets = {};
    out.put(table);
    table = {};
    for (Posting& p : m_postings) {
        out.put(listOf(p, kindOf(p)));
        p.gaps = {};
        p.bits = {};
    }
    out.flush();
    return file;
}

bool ListIndexBuilder::buildFor(const std::string& listPath)
{
    return buildFor(listPath, 1);
}

namespace {

// Where every block of BlockLines lines begins, read as the builder reads lines; the last entry
// is where the lines end.
std::vector<std::uint64_t> blockStarts(int fd, char* buffer, size_t size)
{
    std::vector<std::uint64_t> starts;
    std::uint64_t offset = 0;
    std::uint64_t lines = 0;
    std::uint64_t linesEnd = 0;
    bool inLine = false;
    bool afterCr = false;
    for (;;) {
        size_t n = readAt(fd, offset, buffer, size, "the directory list");
        if (n == 0)
            break;
        bool ended = false;
        if (const void* z = std::memchr(buffer, CtrlZ, n)) {
            n = size_t(static_cast<const char*>(z) - buffer);
            ended = true;
        }
        const char* p = buffer;
        const char* end = buffer + n;
        while (p < end) {
            if (afterCr) {
                afterCr = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            if (!inLine) {
                if (lines++ % ListIndex::BlockLines == 0)
                    starts.push_back(offset + std::uint64_t(p - buffer));
                inLine = true;
            }
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
            if (!cr) {
                p = end;
                break;
            }
            p = cr + 1;
            inLine = false;
            afterCr = true;
        }
        offset += n;
        linesEnd = offset;
        if (ended)
            break;
        killPoint();
    }
    starts.push_back(linesEnd);
    return starts;
}

// Feeds the bytes [from, to) of the list to builder.
void feed(int fd, ListIndexBuilder& builder, std::uint64_t from, std::uint64_t to)
{
    constexpr size_t Piece = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[Piece]);
    while (from < to) {
        const size_t n = readAt(fd, from, buffer.get(),
            size_t(std::min<std::uint64_t>(Piece, to - from)), "the directory list");
        if (n == 0)
            break;
        builder.add({ buffer.get(), n });
        from += n;
        killPoint();
    }
}

} // namespace

bool ListIndexBuilder::buildFor(const std::string& listPath, unsigned threads)
{
    ListFile list = ListFile::openForReading(listPath);
    if (!list.isOpen())
        return false;
    const int fd = list.fd();
    const ListIndex::ListStamp stamp = ListIndex::stampOf(fd);
    ListIndexBuilder builder;
    if (threads <= 1) {
        feed(fd, builder, 0, stamp.size);
    } else {
        std::vector<std::uint64_t> starts;
        {
            std::unique_ptr<char[]> buffer(new char[1 << 20]);
            starts = blockStarts(fd, buffer.get(), 1 << 20);
        }
        const size_t blocks = starts.size() - 1;
        threads = unsigned(std::min<size_t>(threads, std::max<size_t>(blocks / 16, 1)));
        // Whole blocks to each thread: its lines are told as they would be from the top.
        std::vector<std::unique_ptr<ListIndexBuilder>> parts;
        std::vector<size_t> firsts;
        for (unsigned t = 0; t < threads; ++t) {
            parts.push_back(t == 0 ? nullptr : std::make_unique<ListIndexBuilder>());
            firsts.push_back(blocks * t / threads);
            if (parts.back())
                parts.back()->m_offset = starts[firsts.back()];
        }
        firsts.push_back(blocks);
        std::vector<std::exception_ptr> errors(threads);
        const std::stop_token kill = threadKillToken();
        {
            std::vector<std::jthread> workers;
            for (unsigned t = 1; t < threads; ++t) {
                workers.emplace_back([&, t] {
                    setThreadKillToken(kill);
                    try {
                        feed(fd, *parts[t], starts[firsts[t]], starts[firsts[t + 1]]);
                    } catch (...) {
                        errors[t] = std::current_exception();
                    }
                    setThreadKillToken({});
                });
            }
            try {
                feed(fd, builder, 0, starts[firsts[1]]);
            } catch (...) {
                errors[0] = std::current_exception();
            }
        }
        for (const std::exception_ptr& error : errors) {
            if (error)
                std::rethrow_exception(error);
        }
        for (unsigned t = 1; t < threads; ++t) {
            builder.append(*parts[t], std::uint32_t(firsts[t]));
            parts[t].reset();
        }
    }
    // The list is only ever replaced, never changed in place; a list that was is not indexed.
    if (!(ListIndex::stampOf(fd) == stamp))
        throw IoError("The directory list " + listPath + " changed while it was indexed");
    builder.write(ListIndex::pathFor(listPath), stamp);
    return true;
}

} // namespace tolm
