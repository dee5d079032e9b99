#include "ListIndex.h"

#include "FdRead.h"
#include "ListIndexFormat.h"
#include "ListLine.h"
#include "TextCompare.h"

#include <algorithm>
#include <array>

namespace tolm {

// The index file (tolmwin.idx), in the byte order of the machine that wrote it; every number
// is unsigned unless said otherwise:
//
//   header, 136 bytes:
//     0  "TolmIdx1"                 8  u32 version (2)       12 u32 lines per block (32)
//     16 u64 list size              24 i64 list mtime, ns    32 u64 list inode
//     40 u64 list device            48 u64 hash of the list's first 4096 bytes
//     56 u64 hash of its last 4096 bytes (both the whole list when it is shorter)
//     64 u64 blocks                 72 u64 table entries
//     80 u64 where the offsets are  88 u64 where the table is   96 u64 where the postings are
//     104 u64 the index's own size  112 u64 hash of the offsets
//     120 u32 the cut of the lines (LineReadLimit)
//     124 u8[4] the blocks of a unit of the posting lists of each class (1, 8, 2, 1)
//     128 u64 hash of bytes 0 to 127
//   offsets: blocks + 1 u64, where each block's first line begins; the last is where the
//     lines end (the list's size, or its Ctrl-Z). Block b holds lines 32 b to 32 b + 31.
//   table: one 32-byte entry a gram, ordered by key:
//     u32 key: the class in the top 8 bits, the gram in the low 24; u32 the kind;
//     u32 the number of units; u32 the posting list's bytes; u64 where it begins, from the
//     postings' start; u32 the lines that hold the gram (class 1, else 0); u32 the low half
//     of hash(posting list, seed of the entry's other fields).
//   postings: for each entry the units (runs of blocks, by class) that hold its gram, either
//     as LEB128 gaps (the first from -1) or, where that is shorter, as a bitmap of all units.
//
// The classes: 0, a trigram: three consecutive bytes of one line (its first byte highest),
// over blocks; 1, a short gram, one or two consecutive bytes of a line as cut, over units of
// 8 blocks, with the number of lines that hold it; 2, a short gram of a folder name (what
// follows the last backslash of a line as cut), over units of 2 blocks; 3, a folder name of
// one or two bytes, over blocks. Bytes are folded A to Z
// to a to z, as the lookup folds them; a line's end and the LF after it belong to no gram. A
// short gram's code is its byte, or for two bytes 256 + (first << 8 | second). A text is
// looked for in the blocks that hold every trigram of it, or its short gram, so that the index
// can only ever spare blocks in which no line holds the text.
//
// What is checked before anything is believed: the header's hash and sizes, the list's stamp
// against the list open at that moment, the offsets' hash; each posting list's hash where it is
// read, and, for a gram that the table lacks, the two entries around its place.

using namespace listIndexFormat;

struct ListIndex::Entry {
    std::uint32_t key;
    Kind kind;
    std::uint32_t count;
    std::uint32_t lines;
    std::string_view bytes;
    std::uint64_t at;
    std::uint32_t check;

    // Whether the posting list and the entry's fields are as written.
    bool sound() const
    {
        return std::uint32_t(
                   hash(bytes, entrySeed(key, kind, count, at, std::uint32_t(bytes.size()), lines)))
            == check;
    }
};

namespace {

constexpr std::uint64_t Mix = 0xff51afd7ed558ccdull;

std::uint64_t finish(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return h;
}

// The trigrams of text, folded, without repeats.
std::vector<std::uint32_t> trigramsOf(std::string_view text)
{
    std::vector<std::uint32_t> trigrams;
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        trigrams.push_back(std::uint32_t(static_cast<unsigned char>(lowerAZ(text[i]))) << 16
            | std::uint32_t(static_cast<unsigned char>(lowerAZ(text[i + 1]))) << 8
            | std::uint32_t(static_cast<unsigned char>(lowerAZ(text[i + 2]))));
    }
    std::sort(trigrams.begin(), trigrams.end());
    trigrams.erase(std::unique(trigrams.begin(), trigrams.end()), trigrams.end());
    return trigrams;
}

// The code of a short gram (ListIndexFormat.h), folded.
std::uint32_t shortCode(std::string_view text)
{
    const auto first = std::uint32_t(static_cast<unsigned char>(lowerAZ(text[0])));
    if (text.size() == 1)
        return first;
    return 256 + (first << 8 | std::uint32_t(static_cast<unsigned char>(lowerAZ(text[1]))));
}

// Decodes a list of gaps into blocks; false when it is malformed.
bool decodeDeltas(std::string_view bytes, std::uint32_t count, std::uint64_t blocks,
    std::vector<std::uint32_t>& out)
{
    out.clear();
    out.reserve(count);
    std::int64_t block = -1;
    size_t i = 0;
    while (i < bytes.size()) {
        std::uint64_t gap = 0;
        for (int shift = 0;; shift += 7) {
            if (i == bytes.size() || shift > 28)
                return false;
            const auto byte = static_cast<unsigned char>(bytes[i++]);
            gap |= std::uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                break;
        }
        block += std::int64_t(gap);
        if (gap == 0 || std::uint64_t(block) >= blocks)
            return false;
        out.push_back(std::uint32_t(block));
    }
    return out.size() == count;
}

} // namespace

std::uint64_t ListIndex::hash(std::string_view bytes, std::uint64_t seed)
{
    // Four lanes, so that the multiplications overlap: a few gigabytes a second.
    std::array<std::uint64_t, 4> lane { seed ^ 0x9e3779b97f4a7c15ull, seed + bytes.size(), ~seed,
        seed * Mix };
    const char* p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 32; n -= 32, p += 32) {
        for (size_t k = 0; k < 4; ++k) {
            lane[k] = (lane[k] ^ load<std::uint64_t>(p + 8 * k)) * Mix;
            lane[k] ^= lane[k] >> 31;
        }
    }
    std::uint64_t h
        = finish(lane[0]) ^ finish(lane[1] + 1) ^ finish(lane[2] + 2) ^ finish(lane[3] + 3);
    for (; n >= 8; n -= 8, p += 8)
        h = finish(h ^ load<std::uint64_t>(p));
    std::uint64_t last = 0;
    std::memcpy(&last, p, n);
    return finish(h ^ last ^ (std::uint64_t(n) << 56));
}

ListIndex::ListStamp ListIndex::stampOf(int listFd)
{
    const FileIdentity identity = fileIdentity(listFd);
    ListStamp stamp;
    stamp.size = std::uint64_t(std::max<std::int64_t>(identity.size, 0));
    stamp.modifiedNanoseconds = identity.modifiedNanoseconds;
    stamp.inode = identity.inode;
    stamp.device = identity.device;
    std::array<char, StampBytes> bytes;
    size_t n = readAt(listFd, 0, bytes.data(), bytes.size(), "the directory list");
    stamp.headHash = hash({ bytes.data(), n });
    const std::uint64_t tail = stamp.size > StampBytes ? stamp.size - StampBytes : 0;
    n = readAt(listFd, tail, bytes.data(), bytes.size(), "the directory list");
    stamp.tailHash = hash({ bytes.data(), n });
    return stamp;
}

std::string ListIndex::pathFor(const std::string& listPath)
{
    if (listPath.ends_with(".dat"))
        return listPath.substr(0, listPath.size() - 4) + ".idx";
    return listPath + ".idx";
}

std::optional<ListIndex> ListIndex::open(const std::string& indexPath, int listFd, State* state)
{
    return open(
        indexPath, [listFd](const ListStamp& made) { return made == stampOf(listFd); }, state);
}

std::optional<ListIndex> ListIndex::open(const std::string& indexPath,
    const std::vector<ListStamp>& stamps, std::size_t& which, State* state)
{
    return open(
        indexPath,
        [&](const ListStamp& made) {
            which = std::size_t(std::find(stamps.begin(), stamps.end(), made) - stamps.begin());
            return which < stamps.size();
        },
        state);
}

std::optional<ListIndex> ListIndex::open(const std::string& indexPath,
    const std::function<bool(const ListStamp&)>& madeFrom, State* state)
{
    State ignored;
    State& why = state ? *state : ignored;
    ListIndex index;
    index.m_file = MappedFile::open(indexPath);
    if (!index.m_file.isOpen()) {
        why = State::Missing;
        return std::nullopt;
    }
    why = State::Damaged;
    const std::string_view file = index.m_file.bytes();
    if (file.size() < HeaderBytes || std::memcmp(file.data(), Magic, sizeof Magic) != 0)
        return std::nullopt;
    const char* h = file.data();
    if (load<std::uint64_t>(h + HeaderHashAt) != hash({ h, HeaderHashAt })
        || load<std::uint32_t>(h + VersionAt) != Version
        || load<std::uint32_t>(h + BlockLinesAt) != BlockLines
        || load<std::uint64_t>(h + FileSizeAt) != file.size()
        || load<std::uint32_t>(h + LineCutAt) != LineReadLimit
        || load<std::uint32_t>(h + UnitBlocksAt) != UnitBlocks)
        return std::nullopt;
    const std::uint64_t blocks = load<std::uint64_t>(h + BlockCountAt);
    const std::uint64_t trigrams = load<std::uint64_t>(h + TrigramCountAt);
    const std::uint64_t offsetsAt = load<std::uint64_t>(h + OffsetsAt);
    const std::uint64_t tableAt = load<std::uint64_t>(h + TableAt);
    const std::uint64_t postingsAt = load<std::uint64_t>(h + PostingsAt);
    if (blocks >= UINT32_MAX || trigrams > (std::uint64_t(1) << 32) || offsetsAt != HeaderBytes
        || tableAt != offsetsAt + (blocks + 1) * 8 || postingsAt != tableAt + trigrams * EntryBytes
        || postingsAt > file.size())
        return std::nullopt;

    ListStamp recorded;
    recorded.size = load<std::uint64_t>(h + ListSizeAt);
    recorded.modifiedNanoseconds = load<std::int64_t>(h + ListModifiedAt);
    recorded.inode = load<std::uint64_t>(h + ListInodeAt);
    recorded.device = load<std::uint64_t>(h + ListDeviceAt);
    recorded.headHash = load<std::uint64_t>(h + HeadHashAt);
    recorded.tailHash = load<std::uint64_t>(h + TailHashAt);
    if (!madeFrom(recorded)) {
        why = State::Stale;
        return std::nullopt;
    }
    const std::string_view offsets = file.substr(offsetsAt, (blocks + 1) * 8);
    if (load<std::uint64_t>(h + OffsetsHashAt) != hash(offsets))
        return std::nullopt;
    index.m_blockCount = blocks;
    index.m_entryCount = trigrams;
    index.m_offsets = offsets.data();
    index.m_table = file.data() + tableAt;
    index.m_postings = file.substr(postingsAt);
    for (std::uint64_t b = 0; b < blocks; ++b) {
        if (index.offset(b) >= index.offset(b + 1) || index.offset(b + 1) > recorded.size)
            return std::nullopt;
    }
    why = State::Current;
    return index;
}

std::uint64_t ListIndex::offset(std::uint64_t block) const
{
    return load<std::uint64_t>(m_offsets + block * 8);
}

ListIndex::Range ListIndex::block(std::uint32_t block) const
{
    return { offset(block), offset(block + 1), std::uint64_t(block) * BlockLines,
        (std::uint64_t(block) + 1) * BlockLines };
}

// The entry of key, its posting list checked unless the caller checks it where it uses it
// (Entry::sound); false when there is none or it is damaged.
bool ListIndex::findEntry(std::uint32_t key, Entry& entry, bool& damaged, bool check) const
{
    auto keyAt = [this](std::uint64_t i) { return load<std::uint32_t>(m_table + i * EntryBytes); };
    auto read = [&](std::uint64_t i, Entry& out) {
        const char* e = m_table + i * EntryBytes;
        const auto found = load<std::uint32_t>(e + KeyAt);
        const auto kind = load<std::uint32_t>(e + KindAt);
        const auto count = load<std::uint32_t>(e + CountAt);
        const auto bytes = load<std::uint32_t>(e + BytesAt);
        const auto at = load<std::uint64_t>(e + WhereAt);
        const auto lines = load<std::uint32_t>(e + LinesAt);
        const auto sum = load<std::uint32_t>(e + CheckAt);
        if (at > m_postings.size() || bytes > m_postings.size() - at)
            return false;
        out = { found, Kind(kind), count, lines, m_postings.substr(at, bytes), at, sum };
        return out.kind == Deltas || (out.kind == Bitmap && bytes == (units(found) + 7) / 8);
    };
    std::uint64_t lo = 0;
    std::uint64_t hi = m_entryCount;
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        if (keyAt(mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < m_entryCount && keyAt(lo) == key) {
        damaged = !read(lo, entry) || (check && !entry.sound());
        return !damaged;
    }
    // Absent only if the entries on both sides are sound and in order around it.
    Entry around;
    if ((lo > 0 && (!read(lo - 1, around) || !around.sound() || around.key >= key))
        || (lo < m_entryCount && (!read(lo, around) || !around.sound() || around.key <= key)))
        damaged = true;
    return false;
}

std::uint64_t ListIndex::units(std::uint32_t key) const
{
    const std::uint32_t blocks = unitBlocks(key >> 24);
    return (m_blockCount + blocks - 1) / blocks;
}

std::optional<std::vector<std::uint32_t>> ListIndex::blocksFor(
    std::string_view text, Holding holding) const
{
    std::vector<unsigned char> bits((m_blockCount + 7) / 8);
    if (!markBlocks(text, holding, bits))
        return std::nullopt;
    std::vector<std::uint32_t> blocks;
    for (std::uint64_t b = 0; b < m_blockCount; ++b) {
        if (bits[b / 8] >> (b % 8) & 1)
            blocks.push_back(std::uint32_t(b));
    }
    return blocks;
}

bool ListIndex::markBlocks(
    std::string_view text, Holding holding, std::vector<unsigned char>& bits) const
{
    if (text.empty() || text.find_first_of("\r\n") != std::string_view::npos)
        return false;
    // A folder name is what follows the line's last backslash: it holds none.
    if (holding != Holding::Line && text.find('\\') != std::string_view::npos)
        return true;
    auto mark = [&](std::uint64_t block) { bits[block / 8] |= (1u << (block % 8)); };
    if (text.size() >= 3) {
        std::optional<std::vector<std::uint32_t>> blocks;
        if (holding == Holding::NameIs) {
            // A folder name is what follows a backslash.
            std::string named(1, '\\');
            named += text;
            blocks = trigramBlocks(named);
        } else {
            blocks = trigramBlocks(text);
        }
        if (!blocks)
            return false;
        for (std::uint32_t b : *blocks)
            mark(b);
        return true;
    }
    const Class kind = holding == Holding::Line ? LineGram
        : holding == Holding::Name              ? NameGram
                                                : NameIs;
    Entry entry;
    bool damaged = false;
    if (!findEntry(keyOf(kind, shortCode(text)), entry, damaged))
        return !damaged;
    const std::uint32_t unit = unitBlocks(kind);
    auto markUnit = [&](std::uint64_t u) {
        for (std::uint64_t b = u * unit; b < (u + 1) * unit && b < m_blockCount; ++b)
            mark(b);
    };
    if (entry.kind == Bitmap) {
        for (size_t byte = 0; byte < entry.bytes.size(); ++byte) {
            const auto units = static_cast<unsigned char>(entry.bytes[byte]);
            if (unit == 1) { // the same bits
                bits[byte] |= units;
            } else if (unit == 8 && units == 0xff) {
                std::fill_n(bits.begin() + std::ptrdiff_t(byte * 8),
                    std::min<std::uint64_t>(8, bits.size() - byte * 8), 0xff);
            } else {
                for (unsigned u = units; u; u &= u - 1)
                    markUnit(byte * 8 + unsigned(__builtin_ctz(u)));
            }
        }
        return true;
    }
    std::vector<std::uint32_t> units;
    if (!decodeDeltas(entry.bytes, entry.count, this->units(entry.key), units))
        return false;
    for (std::uint32_t u : units)
        markUnit(u);
    return true;
}

std::optional<std::uint64_t> ListIndex::linesHolding(std::string_view text, std::size_t limit) const
{
    if (text.empty() || text.size() > 2 || limit != LineReadLimit
        || text.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    Entry entry;
    bool damaged = false;
    if (!findEntry(keyOf(LineGram, shortCode(text)), entry, damaged))
        return damaged ? std::nullopt : std::optional<std::uint64_t>(0);
    // A count that a u32 could not hold was not kept.
    if (entry.lines == UINT32_MAX)
        return std::nullopt;
    return entry.lines;
}

std::optional<std::vector<std::uint32_t>> ListIndex::trigramBlocks(std::string_view text) const
{
    std::vector<Entry> entries;
    for (std::uint32_t trigram : trigramsOf(text)) {
        Entry entry;
        bool damaged = false;
        if (!findEntry(trigram, entry, damaged, false))
            return damaged ? std::nullopt : std::optional(std::vector<std::uint32_t> {});
        entries.push_back(entry);
    }
    // The rarest first; bitmaps last, as they only test the blocks that are left.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::pair(a.kind, a.count) < std::pair(b.kind, b.count);
    });
    const double blockBytes
        = double(offset(m_blockCount)) / double(std::max<std::uint64_t>(m_blockCount, 1));
    std::vector<std::uint32_t> blocks;
    std::vector<std::uint32_t> other;
    bool first = true;
    for (const Entry& entry : entries) {
        // Reading a few blocks costs less than checking and reading a long list that would
        // spare them: the blocks left are then a superset, as every answer of the index is.
        if (!first && double(blocks.size()) * blockBytes < 8.0 * double(entry.bytes.size()))
            continue;
        if (!entry.sound())
            return std::nullopt;
        if (entry.kind == Bitmap) {
            if (first) {
                for (std::uint32_t b = 0; b < m_blockCount; ++b)
                    blocks.push_back(b);
                first = false;
            }
            std::erase_if(blocks, [&](std::uint32_t b) {
                return !(static_cast<unsigned char>(entry.bytes[b / 8]) & (1u << (b % 8)));
            });
            continue;
        }
        if (!decodeDeltas(entry.bytes, entry.count, m_blockCount, first ? blocks : other))
            return std::nullopt;
        if (!first) {
            std::vector<std::uint32_t> both;
            both.reserve(std::min(blocks.size(), other.size()));
            std::set_intersection(
                blocks.begin(), blocks.end(), other.begin(), other.end(), std::back_inserter(both));
            blocks.swap(both);
        }
        first = false;
    }
    return blocks;
}

std::optional<std::vector<ListIndex::Range>> ListIndex::rangesFor(
    const std::vector<std::string>& texts) const
{
    std::vector<Wanted> wanted;
    for (const std::string& text : texts)
        wanted.push_back({ text, Holding::Line });
    return rangesFor(wanted);
}

std::optional<std::vector<ListIndex::Range>> ListIndex::rangesFor(
    const std::vector<Wanted>& wanted) const
{
    std::vector<unsigned char> bits((m_blockCount + 7) / 8);
    for (const Wanted& w : wanted) {
        if (!markBlocks(w.text, w.holding, bits))
            return std::nullopt;
    }
    auto marked = [&](std::uint64_t b) { return bits[b / 8] >> (b % 8) & 1; };
    std::vector<Range> ranges;
    for (std::uint64_t b = 0; b < m_blockCount;) {
        if (b % 8 == 0 && bits[b / 8] == 0) {
            b += 8;
            continue;
        }
        if (!marked(b)) {
            ++b;
            continue;
        }
        std::uint64_t end = b + 1;
        while (end < m_blockCount) {
            if (end % 8 == 0 && bits[end / 8] == 0xff)
                end += 8;
            else if (marked(end))
                ++end;
            else
                break;
        }
        end = std::min(end, m_blockCount);
        ranges.push_back({ offset(b), offset(end), b * BlockLines, end * BlockLines });
        b = end;
    }
    return ranges;
}

} // namespace tolm
