#pragma once

#include "MappedFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The index beside the directory list: for every three bytes that occur in a line (A to Z
// folded, as the lookup compares), the blocks of BlockLines lines that hold them, so that a
// lookup reads only the blocks that can hold its text; for texts of one or two bytes, the
// blocks of the lines and of the folder names that hold them, the blocks of the folder names
// that are them, and the number of lines that hold them. The list stays the truth: an index is
// believed only for the very list it was made from, and only as a superset of the blocks that
// can match, never as an answer. The format is described at the reader, in ListIndex.cpp.
class ListIndex {
public:
    static constexpr std::uint32_t BlockLines = 32;
    // How much of each end of the list the index's record of the list covers.
    static constexpr std::size_t StampBytes = 4096;

    // What tells the list that an index was made from: its size, its time of last change, its
    // file and the checksums of its first and last StampBytes.
    struct ListStamp {
        std::uint64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        std::uint64_t inode = 0;
        std::uint64_t device = 0;
        std::uint64_t headHash = 0;
        std::uint64_t tailHash = 0;
        bool operator==(const ListStamp&) const = default;
    };

    // A run of whole blocks of the list: [begin, end) in bytes, and the number of lines before
    // it and before its end (whole blocks; the list's last block may hold fewer).
    struct Range {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint64_t firstLine;
        std::uint64_t endLine;
        bool operator==(const Range&) const = default;
    };

    // Which lines of a text a lookup wants.
    enum class Holding {
        Line, // the line contains the text
        Name, // the folder name (what follows the line's last backslash) contains it
        NameIs, // the folder name is the text
    };

    struct Wanted {
        std::string text;
        Holding holding = Holding::Line;
    };

    enum class State {
        Current, // made from the list as it is
        Missing,
        Stale, // made from another list, or from this one before it changed
        Damaged, // cut short, or not an index at all
    };

    // The stamp of the list open as listFd. Throws IoError when it cannot be read.
    static ListStamp stampOf(int listFd);

    // tolmwin.idx beside tolmwin.dat; any other list gets ".idx" added to its name.
    static std::string pathFor(const std::string& listPath);

    // The index at indexPath when it was made from the list open as listFd; else nothing, and
    // state (when given) says why. Throws IoError when the list cannot be read.
    static std::optional<ListIndex> open(
        const std::string& indexPath, int listFd, State* state = nullptr);
    // The index at indexPath when it was made from one of the lists stamped stamps (which then
    // says which); else nothing, as open() above.
    static std::optional<ListIndex> open(const std::string& indexPath,
        const std::vector<ListStamp>& stamps, std::size_t& which, State* state = nullptr);

    // The blocks that can hold a line that holds text (A to Z folded, lines cut to
    // LineReadLimit bytes), in order; nothing when the index cannot tell: an empty text, one
    // with a CR or an LF, or a damaged part of the index.
    std::optional<std::vector<std::uint32_t>> blocksFor(
        std::string_view text, Holding holding = Holding::Line) const;

    // The runs of lines that can hold a line containing one of texts: the blocks of each, joined
    // where they touch. Nothing when the index cannot tell for one of them.
    std::optional<std::vector<Range>> rangesFor(const std::vector<std::string>& texts) const;
    // The same for lines that hold one of wanted as it says.
    std::optional<std::vector<Range>> rangesFor(const std::vector<Wanted>& wanted) const;

    // The number of lines, each cut to limit bytes, that contain text (A to Z folded), for a
    // text of one or two bytes; nothing for any other, for another limit than the index's, or
    // when the part of the index that it needs is damaged.
    std::optional<std::uint64_t> linesHolding(std::string_view text, std::size_t limit) const;

    std::uint64_t blockCount() const { return m_blockCount; }
    // The bytes of block (less than blockCount()).
    Range block(std::uint32_t block) const;

    // The checksum that the index keeps of its parts and of the list's ends.
    static std::uint64_t hash(std::string_view bytes, std::uint64_t seed = 0);

private:
    struct Entry;
    ListIndex() = default;
    static std::optional<ListIndex> open(const std::string& indexPath,
        const std::function<bool(const ListStamp&)>& madeFrom, State* state);
    bool findEntry(std::uint32_t key, Entry& entry, bool& damaged, bool check = true) const;
    std::optional<std::vector<std::uint32_t>> trigramBlocks(std::string_view text) const;
    // Marks the blocks that can hold a line that holds text; false when the index cannot tell.
    bool markBlocks(std::string_view text, Holding holding, std::vector<unsigned char>& bits) const;
    std::uint64_t offset(std::uint64_t block) const;
    // The blocks, or the spans, that the posting lists of key's class go by.
    std::uint64_t units(std::uint32_t key) const;

    MappedFile m_file;
    std::uint64_t m_blockCount = 0;
    std::uint64_t m_entryCount = 0;
    const char* m_offsets = nullptr;
    const char* m_table = nullptr;
    std::string_view m_postings;
};

} // namespace tolm
