#pragma once

#include "ListIndex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

class ReplacementFile;

// Makes the index of a directory list (ListIndex) from the list's bytes, given in order and in
// pieces of any size, and writes it beside the list in one replacement: the index in place is
// the old one whole until the new one is. Lines are told as every reader of the list tells them
// (LineReader): CR ends a line, an LF right after it belongs to the line end, Ctrl-Z ends the
// list. Memory grows with the index, not with the list.
class ListIndexBuilder {
public:
    ListIndexBuilder();
    // A part of the list: its bytes from offset on, which must be where a block begins.
    explicit ListIndexBuilder(std::uint64_t offset);
    ~ListIndexBuilder();
    ListIndexBuilder(const ListIndexBuilder&) = delete;
    ListIndexBuilder& operator=(const ListIndexBuilder&) = delete;

    // The next bytes of the list.
    void add(std::string_view bytes);
    // The next part of the list, whose bytes follow those added here: its blocks after these.
    void appendPart(ListIndexBuilder& part);

    // Writes the index of the bytes added, for the list that stamp describes, to indexPath.
    // Throws IoError when it cannot be written; the index in place is then untouched.
    void write(const std::string& indexPath, const ListIndex::ListStamp& stamp);
    // The same but for the last step: the index is not yet in indexPath's place until the
    // caller commits what this returns.
    ReplacementFile writeUncommitted(
        const std::string& indexPath, const ListIndex::ListStamp& stamp);

    // Reads the list at listPath and writes its index beside it (ListIndex::pathFor). False
    // when there is no list to read, or an append holds it; throws IoError when a read or the
    // write fails.
    static bool buildFor(const std::string& listPath);

    // The same, on threads threads at once (1: the calling thread alone), for a scan that has
    // all cores: the blocks are shared out after a first read that finds where each begins, and
    // the index is the same byte for byte. Memory grows with the threads.
    static bool buildFor(const std::string& listPath, unsigned threads);

private:
    // A trigram's blocks as gaps while they are few, as a bitmap once that is shorter: a
    // trigram of most blocks would take a byte a block as gaps.
    struct Posting {
        std::uint32_t trigram;
        std::uint32_t last = 0;
        std::uint32_t count = 0;
        std::vector<unsigned char> gaps;
        std::vector<std::uint64_t> bits;
    };

    void startLine();
    void endBlock();
    static void makeBitmap(Posting& p);
    // Adds the blocks of other, which come after this one's, first is the first of them.
    void append(ListIndexBuilder& other, std::uint32_t first);
    void addBlock(Posting& p, std::uint32_t block);
    // Calls f with each block of p, in order.
    template <typename F> static void forEachBlock(const Posting& p, F f);
    Posting& posting(std::uint32_t trigram);

    std::uint64_t m_offset = 0; // bytes taken so far
    bool m_ended = false; // a Ctrl-Z was seen
    bool m_afterCr = false;
    bool m_inLine = false;
    std::uint32_t m_lineBytes = 0;
    std::uint32_t m_window = 0; // the last bytes of the line, folded
    std::uint32_t m_linesInBlock = 0;
    std::uint64_t m_linesEnd = 0; // where the last line taken ends, with its line end
    std::vector<std::uint64_t> m_blockStarts;
    std::vector<std::uint32_t> m_blockTrigrams; // those of the block being read
    std::unique_ptr<std::uint64_t[]> m_inBlock; // a bit for every trigram of it
    // 1 + a trigram's posting, by its top 12 bits, then its low 12.
    std::array<std::unique_ptr<std::uint32_t[]>, 4096> m_ids;
    std::vector<Posting> m_postings;
};

} // namespace tolm
