/*
 * Turns the bytes of a list into an index that tells which blocks of lines hold a gram, and writes
 * it out as a replacement file. Bytes go through add, which splits them into lines; endLine
 * gathers each line's grams, and endBlock and endUnits hand them to addBlock, which keeps them as
 * gaps or as a bitmap. Block numbers must reach a posting in rising order, so bytes and parts are
 * taken in list order. finish closes what is open before joining or writing, and writing comes
 * last because it sorts and empties the postings. buildFor runs one builder, or several on threads
 * whose results it appends.
 */
#include "ListIndexBuilder.h"

#include "FdRead.h"
#include "IoError.h"
#include "KillPoint.h"
#include "ListFile.h"
#include "ListIndexFormat.h"
#include "ListLine.h"
#include "ReplacementFile.h"
#include "TextCompare.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

namespace tolm {

using namespace listIndexFormat;

// A part starts at a multiple of PartBlocks. While that is also a multiple of these unit sizes, no
// unit is split between two builders, and the division in append that turns a first block into a
// first unit leaves no remainder.
static_assert(ListIndexBuilder::PartBlocks % unitBlocks(LineGram) == 0
    && ListIndexBuilder::PartBlocks % unitBlocks(NameGram) == 0);

namespace {
constexpr char CtrlZ = 26;
// One place for each value of three bytes. As a bit set this is 2^24 / 64 = 262144 words, or 2 MiB
// for each builder.
constexpr std::size_t TrigramSpace = std::size_t(1) << 24;

const std::array<unsigned char, 256> Folded = [] {
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = static_cast<unsigned char>(lowerAZ(static_cast<char>(c)));
    return table;
}();

// Seven bits a byte, lowest first, with the top bit set on all but the last byte. A gap of 300
// becomes 0xAC 0x02: the low seven bits are 0x2C, and 2 is left. A 32-bit gap takes at most five
// bytes, which is the room asked for below.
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
    // The file is held by reference and must outlive this object. Nothing is flushed on
    // destruction, so the owner has to call flush after the last put.
    explicit BufferedOut(ReplacementFile& file)
        : m_file(file)
    {
        m_buffer.reserve(Size);
    }
    void put(std::string_view bytes)
    {
        // What is buffered goes out before a piece too large for the buffer is written directly;
        // otherwise the large piece would overtake earlier bytes.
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

// The arrays start at zero, and zero means "none yet" in them: ids, stamps and span marks are
// stored as 1 + the number they stand for.
ListIndexBuilder::ListIndexBuilder()
    : m_inBlock(new std::uint64_t[TrigramSpace / 64]())
    , m_lineGrams(new LineGramCount[ShortGrams]())
{
    for (auto& ids : m_shortIds)
        ids.reset(new std::uint32_t[ShortGrams]());
    for (auto& stamp : m_nameStamp)
        stamp.reset(new std::uint32_t[ShortGrams]());
}

// Starting at the part's place in the list makes the block starts it records places in the whole
// list, so append can copy them as they are.
ListIndexBuilder::ListIndexBuilder(std::uint64_t offset)
    : ListIndexBuilder()
{
    m_offset = m_linesEnd = offset;
}

ListIndexBuilder::~ListIndexBuilder() = default;

// Finds the posting of a key, or makes an empty one. The key's top byte is the class and the rest
// is the gram. The reference points into m_postings, so it holds only until a later call adds a
// posting.
ListIndexBuilder::Posting& ListIndexBuilder::posting(std::uint32_t key)
{
    const std::uint32_t gram = key & GramMask;
    std::uint32_t* id;
    if (key >> 24 == Trigram) {
        // Trigram ids come in pages of 4096, made when a gram first falls in one, so that trigrams
        // that never occur together with their neighbours take no memory.
        std::unique_ptr<std::uint32_t[]>& ids = m_ids[gram >> 12];
        if (!ids)
            ids.reset(new std::uint32_t[4096]());
        id = &ids[gram & 0xfff];
    } else {
        id = &m_shortIds[(key >> 24) - 1][gram];
    }
    if (*id == 0) {
        m_postings.push_back(Posting { key, 0, 0, {}, {} });
        *id = std::uint32_t(m_postings.size());
    }
    return m_postings[*id - 1];
}

// A full block is ended by the line after it, not by its own last line. A list that ends just as a
// block fills therefore gets no empty block, and finish ends the one still open.
void ListIndexBuilder::startLine()
{
    if (m_linesInBlock == ListIndex::BlockLines)
        endBlock();
    if (m_linesInBlock == 0) {
        // The size before the push is the number of the block that begins here, and m_offset is
        // still at the line's first byte, because add calls this before it moves on.
        if (m_blockStarts.size() % unitBlocks(LineGram) == 0)
            m_spanNumber = std::uint32_t(m_blockStarts.size() / unitBlocks(LineGram) + 1);
        m_blockStarts.push_back(m_offset);
    }
    ++m_linesInBlock;
    m_inLine = true;
    m_pastCut = false;
}

// Lists a gram once a block, however often it comes. The bit says whether it is listed already,
// and the list lets endBlock clear just those bits instead of wiping the whole set.
void ListIndexBuilder::trigram(std::uint32_t gram)
{
    std::uint64_t& word = m_inBlock[gram / 64];
    const std::uint64_t bit = std::uint64_t(1) << (gram % 64);
    if (!(word & bit)) {
        word |= bit;
        m_blockTrigrams.push_back(gram);
    }
}

// The line's short grams past the first `same` bytes, which it shares with the line before:
// those in the shared bytes are that line's, and go on its runs.
void ListIndexBuilder::lineGrams(std::string_view line, size_t same)
{
    // m_orderEnd rises, since grams are added in the order they end, so a binary search splits it.
    // After "abc", the line "abd" shares 2 bytes: a, b and ab end before place 2 and are kept,
    // while c and bc end at 2 and go to m_gone.
    const size_t keep
        = size_t(std::lower_bound(m_orderEnd.begin(), m_orderEnd.end(), same) - m_orderEnd.begin());
    m_gone.assign(m_order.begin() + std::ptrdiff_t(keep), m_order.end());
    for (std::uint32_t code : m_gone)
        m_lineGrams[code].inLine = false;
    m_order.resize(keep);
    m_orderEnd.resize(keep);
    // Only the first time a gram is seen in the line counts. A gram that was in m_gone and comes
    // again still has inRun set, so its run goes on from its old start.
    auto see = [this](std::uint32_t code, size_t end) {
        LineGramCount& gram = m_lineGrams[code];
        if (gram.inLine)
            return;
        gram.inLine = true;
        m_order.push_back(code);
        m_orderEnd.push_back(std::uint32_t(end));
        if (!gram.inRun) {
            gram.inRun = true;
            gram.runStart = m_lineIndex;
        }
    };
    // Codes below 256 are single bytes, and pairs follow from 256 on: "ab" is 256 + 0x6162 =
    // 25186. At the first new byte the pair reaches back to the last shared one, so no pair across
    // that border is missed.
    for (size_t e = same; e < line.size(); ++e) {
        const std::uint32_t c = Folded[static_cast<unsigned char>(line[e])];
        see(c, e);
        if (e > 0)
            see(256 + (std::uint32_t(Folded[static_cast<unsigned char>(line[e - 1])]) << 8 | c), e);
    }
    for (std::uint32_t code : m_gone) {
        LineGramCount& gram = m_lineGrams[code];
        if (!gram.inLine) {
            gram.lines += m_lineIndex - gram.runStart;
            gram.inRun = false;
        }
    }
    // A span holds every gram of its lines.
    const size_t from = m_markedSpan == m_spanNumber ? keep : 0;
    m_markedSpan = m_spanNumber;
    // The grams kept from the line before can be skipped only if that line was in the same span.
    // On the first line of a new span all of m_order is walked, or shared grams would be missing
    // from that span.
    for (size_t i = from; i < m_order.size(); ++i) {
        LineGramCount& gram = m_lineGrams[m_order[i]];
        if (gram.span != m_spanNumber) {
            gram.span = m_spanNumber;
            m_spanGrams.push_back(m_order[i]);
        }
    }
}

// Takes a name gram once for each unit of its class. The stamp holds 1 + the unit last given, so a
// new unit needs no clearing of the stamps.
void ListIndexBuilder::nameGram(std::uint32_t key, std::uint32_t code)
{
    const std::uint32_t c = (key >> 24) - NameGram;
    std::uint32_t& stamp = m_nameStamp[c][code];
    const auto unit = std::uint32_t((m_blockStarts.size() - 1) / unitBlocks(key >> 24) + 1);
    if (stamp != unit) {
        stamp = unit;
        m_nameKeys[c].push_back(key | code);
    }
}

// The folder name: what follows the line's last backslash, as cut.
void ListIndexBuilder::nameGrams(std::string_view line)
{
    // A line without a backslash has no folder name and gives no name grams; one that ends in a
    // backslash has an empty name and gives none either.
    const void* slash = ::memrchr(line.data(), '\\', line.size());
    if (!slash)
        return;
    const std::string_view name
        = line.substr(size_t(static_cast<const char*>(slash) - line.data()) + 1);
    std::uint32_t previous = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const std::uint32_t c = Folded[static_cast<unsigned char>(name[i])];
        nameGram(keyOf(NameGram, 0), c);
        if (i > 0)
            nameGram(keyOf(NameGram, 0), 256 + (previous << 8 | c));
        // Names of one or two bytes are also recorded whole, under a class of their own. For "ab"
        // the NameGram class gets a, b and ab, and the NameIs class gets ab alone; a name of three
        // bytes gets nothing there.
        if (i + 1 == name.size() && i < 2)
            nameGram(keyOf(NameIs, 0), i == 0 ? c : 256 + (previous << 8 | c));
        previous = c;
    }
}

void ListIndexBuilder::endLine()
{
    m_inLine = false;
    const std::string_view line = m_line;
    // What the line shares with the line before, eight bytes at a time.
    size_t same = 0;
    const size_t most = std::min(line.size(), m_previous.size());
    // The bytes are compared as they are, not folded. A difference in case alone only makes the
    // shared part shorter, which costs work but gives the same grams.
    while (same + 8 <= most
        && load<std::uint64_t>(line.data() + same) == load<std::uint64_t>(m_previous.data() + same))
        same += 8;
    while (same < most && line[same] == m_previous[same])
        ++same;
    lineGrams(line, same);
    // The block holds the trigrams of the line before when that is in the block too. Those
    // past the cut were taken as they came.
    const size_t from = m_linesInBlock > 1 ? std::max<size_t>(same, 2) : 2;
    // from is the place of a trigram's last byte, at least 2 so that two bytes come before it. If
    // "abcd" shares three bytes with the line before in the same block, only bcd is taken. Lines
    // under three bytes give no trigram.
    if (from < line.size()) {
        std::uint32_t window = std::uint32_t(Folded[static_cast<unsigned char>(line[from - 2])])
                << 8
            | Folded[static_cast<unsigned char>(line[from - 1])];
        for (size_t e = from; e < line.size(); ++e) {
            window = ((window << 8) | Folded[static_cast<unsigned char>(line[e])]) & GramMask;
            trigram(window);
        }
    }
    nameGrams(line);
    // The view line looks into m_line, so the swap must follow its last use. The line index also
    // moves on only now, as lineGrams counts runs with the number of the line being ended.
    m_previous.swap(m_line);
    m_line.clear();
    ++m_lineIndex;
}

template <typename F> void ListIndexBuilder::forEachBlock(const Posting& p, F f)
{
    if (!p.bits.empty()) {
        for (size_t word = 0; word < p.bits.size(); ++word) {
            // bits & (bits - 1) drops the lowest set bit, so the blocks of a word come out in
            // rising order.
            for (std::uint64_t bits = p.bits[word]; bits; bits &= bits - 1)
                f(word * 64 + std::uint64_t(__builtin_ctzll(bits)));
        }
        return;
    }
    // Starting one below zero matches the first gap, which addBlock stores as block + 1. Gaps 4
    // and 7 give blocks 3 and 10, the first by wrapping round.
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

// p.last must already be the highest block, as it sets the size. The bitmap is built aside because
// forEachBlock reads the gaps only while p.bits is empty.
void ListIndexBuilder::makeBitmap(Posting& p)
{
    std::vector<std::uint64_t> bits(p.last / 64 + 1, 0);
    forEachBlock(
        p, [&](std::uint64_t block) { bits[block / 64] |= std::uint64_t(1) << (block % 64); });
    p.bits = std::move(bits);
    p.gaps = {};
}

// block must be greater than the last one added to this posting. A repeated or earlier block would
// spoil the gaps and the count. For the classes counted in units, block is the unit's number.
void ListIndexBuilder::addBlock(Posting& p, std::uint32_t block)
{
    if (!p.bits.empty()) {
        // Grown by a quarter, not doubled: the bitmaps are most of the memory.
        const size_t words = block / 64 + 1;
        if (words > p.bits.capacity())
            p.bits.reserve(words + words / 4 + 4);
        if (words > p.bits.size())
            p.bits.resize(words);
        p.bits[block / 64] |= std::uint64_t(1) << (block % 64);
        p.last = block;
    } else {
        putGap(p.gaps, p.count == 0 ? block + 1 : block - p.last);
        p.last = block;
        // A bitmap up to this block takes about block / 8 bytes. At block 800 the change comes
        // once the gaps pass 108 bytes. The floor of 64 bytes keeps short lists as gaps, and a
        // posting never changes back.
        if (p.gaps.size() > 64 && p.gaps.size() > block / 8 + 8)
            makeBitmap(p);
    }
    ++p.count;
}

void ListIndexBuilder::endBlock()
{
    const auto block = std::uint32_t(m_blockStarts.size() - 1);
    // A bare trigram serves as its own key. Its bit is cleared as it is handed over, so the set is
    // empty for the next block.
    for (std::uint32_t trigram : m_blockTrigrams) {
        m_inBlock[trigram / 64] &= ~(std::uint64_t(1) << (trigram % 64));
        addBlock(posting(trigram), block);
    }
    m_blockTrigrams.clear();
    m_linesInBlock = 0;
    endUnits(false);
}

// Gives the grams of the names of the units that end with this block (or at all, at the end).
void ListIndexBuilder::endUnits(bool last)
{
    const auto blocks = std::uint32_t(m_blockStarts.size());
    for (std::uint32_t c = 0; c < m_nameKeys.size(); ++c) {
        const std::uint32_t unit = unitBlocks(NameGram + c);
        // A unit is complete when the blocks so far divide by its size: with units of 8, block 16
        // ends unit (16 - 1) / 8 = 1. At the end a part-filled unit is given too, while one
        // already given has left its keys empty and is not added twice.
        if (blocks % unit == 0 || (last && !m_nameKeys[c].empty())) {
            for (std::uint32_t key : m_nameKeys[c])
                addBlock(posting(key), (blocks - 1) / unit);
            m_nameKeys[c].clear();
        }
    }
    if (blocks % unitBlocks(LineGram) == 0 || (last && !m_spanGrams.empty()))
        endSpan();
}

void ListIndexBuilder::endSpan()
{
    const auto span = std::uint32_t(m_spanNumber - 1);
    for (std::uint32_t code : m_spanGrams)
        addBlock(posting(keyOf(LineGram, code)), span);
    m_spanGrams.clear();
}

// The open line must end first, as it still adds grams to the block and its units. A second call
// finds nothing open and changes nothing, so append and writeUncommitted can both call it.
void ListIndexBuilder::finish()
{
    if (m_inLine)
        endLine();
    // The grams of the last line are still in runs. m_lineIndex is now the number of lines ended,
    // so the difference takes in that last line.
    for (std::uint32_t code : m_order) {
        LineGramCount& gram = m_lineGrams[code];
        gram.lines += m_lineIndex - gram.runStart;
        gram.inRun = gram.inLine = false;
    }
    m_order.clear();
    m_orderEnd.clear();
    // Cleared along with m_order: if the text stayed, a later line could count as sharing grams
    // that m_order no longer holds, and they would go uncounted.
    m_previous.clear();
    if (m_linesInBlock > 0)
        endBlock();
    endUnits(true);
}

void ListIndexBuilder::append(ListIndexBuilder& other, std::uint32_t first)
{
    other.finish();
    finish();
    for (Posting& theirs : other.m_postings) {
        Posting& mine = posting(theirs.key);
        // The other builder numbers its units from 0. With first at 16 and units of 8 blocks, its
        // unit 0 becomes 2 here. Its numbers all come after those held here, which keeps the order
        // addBlock needs.
        const std::uint32_t shift = first / unitBlocks(theirs.key >> 24);
        forEachBlock(
            theirs, [&](std::uint64_t block) { addBlock(mine, shift + std::uint32_t(block)); });
        theirs.gaps = {};
        theirs.bits = {};
    }
    // A run of lines across the border was counted as two runs, one in each builder, and their sum
    // is the count of the whole.
    for (std::uint32_t code = 0; code < ShortGrams; ++code)
        m_lineGrams[code].lines += other.m_lineGrams[code].lines;
    for (std::uint64_t start : other.m_blockStarts)
        m_blockStarts.push_back(start);
    m_linesEnd = other.m_linesEnd;
}

void ListIndexBuilder::appendPart(ListIndexBuilder& part)
{
    finish();
    if (m_blockStarts.size() % PartBlocks != 0)
        throw std::logic_error("A part of the list's index begins inside a unit of its blocks");
    append(part, std::uint32_t(m_blockStarts.size()));
}

// The state of an unfinished line is kept in members, so a piece may end anywhere: between CR and
// LF, inside a line, or past its cut.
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
        // An LF counts as part of the line end only right after a CR, even when it opens the next
        // piece. It moves the offsets but starts no line; elsewhere an LF is an ordinary byte of
        // the line.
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
        // The rest of the line in this piece: kept up to the cut, its grams found at its end;
        // past the cut only its trigrams count, taken here.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        const char* stop = cr ? cr : end;
        m_offset += std::uint64_t(stop - p);
        // m_line never grows past LineReadLimit, so the subtraction cannot wrap. Bytes are left
        // over below only when the line is filled to the cut.
        const size_t kept = std::min(size_t(stop - p), LineReadLimit - m_line.size());
        m_line.append(p, kept);
        p += kept;
        if (p < stop) {
            static_assert(LineReadLimit >= 2);
            // The window starts with the last two kept bytes, so trigrams across the cut are
            // found: with "ab" kept and "c" next, abc is taken. In later pieces of the same line
            // m_pastCut keeps it from being started afresh.
            if (!m_pastCut) {
                m_window = std::uint32_t(Folded[static_cast<unsigned char>(m_line.end()[-2])]) << 8
                    | Folded[static_cast<unsigned char>(m_line.end()[-1])];
                m_pastCut = true;
            }
            std::uint32_t window = m_window;
            for (; p < stop; ++p) {
                window = ((window << 8) | Folded[static_cast<unsigned char>(*p)]) & GramMask;
                trigram(window);
            }
            m_window = window;
        }
        if (cr) {
            ++p;
            ++m_offset;
            endLine();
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
    finish();
    const std::uint64_t blocks = m_blockStarts.size();
    // After the sort the ids no longer lead to their postings, and the lists are emptied as they
    // are written. The builder can take no more bytes or parts after this, nor write a second
    // time.
    std::sort(m_postings.begin(), m_postings.end(),
        [](const Posting& a, const Posting& b) { return a.key < b.key; });
    // Each class by its units.
    auto bitmapBytes = [&](const Posting& p) {
        // Both divisions round up: 20 blocks in units of 8 are 3 units, and their bitmap is 1
        // byte.
        const std::uint32_t unit = unitBlocks(p.key >> 24);
        const std::uint64_t units = (blocks + unit - 1) / unit;
        return (units + 7) / 8;
    };

    std::string offsets;
    offsets.resize((blocks + 1) * 8);
    for (std::uint64_t b = 0; b < blocks; ++b)
        store(offsets.data() + b * 8, m_blockStarts[b]);
    // One entry more than there are blocks: block b runs from entry b to entry b + 1, and the last
    // block needs this end.
    store(offsets.data() + blocks * 8, m_linesEnd);

    // The table first: each list's place follows from the sizes alone.
    std::string table;
    table.resize(m_postings.size() * EntryBytes);
    std::uint64_t at = 0;
    // Each list in the shorter of its two forms.
    auto gapBytes = [](const Posting& p) {
        if (p.bits.empty())
            return std::uint64_t(p.gaps.size());
        // The posting is held as a bitmap, so its length as gaps is counted without writing them.
        // The steps must match those in listOf.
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
    // With equal sizes the gaps win. The form in memory does not decide: a posting held as a
    // bitmap may be written as gaps, and the other way round.
    auto kindOf = [&](const Posting& p) { return gapBytes(p) > bitmapBytes(p) ? Bitmap : Deltas; };
    std::string list;
    // The view points into the posting's gaps or into the shared string list, so it holds only
    // until the next call or a change to the posting.
    auto listOf = [&](const Posting& p, Kind kind) -> std::string_view {
        if (kind == Deltas && p.bits.empty())
            return { reinterpret_cast<const char*>(p.gaps.data()), p.gaps.size() };
        list.clear();
        if (kind == Bitmap)
            list.assign(bitmapBytes(p), '\0');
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
    // The first of two passes over the lists: it needs their bytes for size and check only. The
    // second pass makes them again to write them, so no posting may change in between.
    for (size_t i = 0; i < m_postings.size(); ++i) {
        const Posting& p = m_postings[i];
        const Kind kind = kindOf(p);
        const std::string_view bytes = listOf(p, kind);
        // As many as a u32 tells: too many to count.
        const auto lines = std::uint32_t(std::min<std::uint64_t>(
            p.key >> 24 == LineGram ? m_lineGrams[p.key & GramMask].lines : 0, UINT32_MAX));
        const auto size = std::uint32_t(bytes.size());
        char* e = table.data() + i * EntryBytes;
        store(e + KeyAt, p.key);
        store(e + KindAt, std::uint32_t(kind));
        store(e + CountAt, p.count);
        store(e + BytesAt, size);
        store(e + WhereAt, at);
        store(e + LinesAt, lines);
        // The seed is made from the entry's other fields, so the check depends on them as well as
        // on the list's bytes.
        store(e + CheckAt,
            std::uint32_t(
                ListIndex::hash(bytes, entrySeed(p.key, kind, p.count, at, size, lines))));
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
    store(h + LineCutAt, std::uint32_t(LineReadLimit));
    store(h + UnitBlocksAt, UnitBlocks);
    // Stored last, since it covers the header's bytes up to its own place.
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
    // Without this, the bytes still in the buffer would be missing from the end of the file.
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
    // The rules for CR, LF and Ctrl-Z must stay the same as in add. If they differed, a thread's
    // part could begin inside a line or at the wrong block. A list with no lines gives the single
    // entry 0.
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
        // n was cut at a Ctrl-Z if there was one, so the end of the lines lies before it.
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
    // Taken before the first read and compared after the last, so that a change during the reading
    // shows.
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
        // Each thread gets at least 16 blocks before rounding: 40 blocks with 8 threads asked for
        // give 2 threads. Rounding down to PartBlocks then moves a start by 7 at most, so no part
        // is left without blocks; here the parts start at 0 and 16.
        threads = unsigned(std::min<size_t>(threads, std::max<size_t>(blocks / 16, 1)));
        // Whole blocks to each thread: its lines are told as they would be from the top.
        std::vector<std::unique_ptr<ListIndexBuilder>> parts;
        std::vector<size_t> firsts;
        // The first part has no builder of its own: the calling thread feeds it to builder, to
        // which the others are appended.
        for (unsigned t = 0; t < threads; ++t) {
            parts.push_back(t == 0 ? nullptr : std::make_unique<ListIndexBuilder>());
            // Whole spans too, so that each thread's spans are the list's.
            firsts.push_back(blocks * t / threads / PartBlocks * PartBlocks);
            if (parts.back())
                parts.back()->m_offset = starts[firsts.back()];
        }
        firsts.push_back(blocks);
        // One place for each thread, written by that thread alone, so no lock is needed. An
        // exception that left a thread's function would end the program.
        std::vector<std::exception_ptr> errors(threads);
        const std::stop_token kill = threadKillToken();
        {
            // The end of this scope joins the threads, so the errors and parts are read only after
            // all of them are done.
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
        // Checked before anything is joined, so a failed part never reaches the index. If several
        // threads failed, the one with the lowest number is told.
        for (const std::exception_ptr& error : errors) {
            if (error)
                std::rethrow_exception(error);
        }
        // Parts are appended in list order, as the block numbers must rise, and each is freed
        // before the next is taken so that memory falls along the way.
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
