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
// list. Lines are cut as the lookups cut them (LineReadLimit) for what the index tells of
// folder names and of texts of one or two bytes. Memory grows with the index, not with the list.
class ListIndexBuilder {
public:
    ListIndexBuilder();
    // Where a part of the list (appendPart) may begin: at a multiple of these blocks.
    static constexpr std::uint32_t PartBlocks = 8;

    // A part of the list: its bytes from offset on, which must be where a block begins whose
    // number is a multiple of PartBlocks.
    explicit ListIndexBuilder(std::uint64_t offset);
    ~ListIndexBuilder();
    ListIndexBuilder(const ListIndexBuilder&) = delete;
    ListIndexBuilder& operator=(const ListIndexBuilder&) = delete;

    // The next bytes of the list.
    void add(std::string_view bytes);
    // The next part of the list, whose bytes follow those added here: its blocks after these,
    // which must be a multiple of PartBlocks (else std::logic_error).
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
    // A gram's blocks (or spans) as gaps while they are few, as a bitmap once that is shorter:
    // a gram of most blocks would take a byte a block as gaps.
    struct Posting {
        std::uint32_t key; // class and gram (ListIndexFormat.h)
        std::uint32_t last = 0;
        std::uint32_t count = 0;
        std::vector<unsigned char> gaps;
        std::vector<std::uint64_t> bits;
    };

    void startLine();
    void endLine();
    void endBlock();
    void endSpan();
    void endUnits(bool last);
    // Ends the line, block and span under way.
    void finish();
    void trigram(std::uint32_t gram);
    void lineGrams(std::string_view line, size_t same);
    void nameGrams(std::string_view line);
    void nameGram(std::uint32_t key, std::uint32_t code);
    static void makeBitmap(Posting& p);
    // Adds the blocks of other, which come after this one's, first is the first of them (the
    // first of a span).
    void append(ListIndexBuilder& other, std::uint32_t first);
    void addBlock(Posting& p, std::uint32_t block);
    // Calls f with each block of p, in order.
    template <typename F> static void forEachBlock(const Posting& p, F f);
    Posting& posting(std::uint32_t key);

    std::uint64_t m_offset = 0; // bytes taken so far
    bool m_ended = false; // a Ctrl-Z was seen
    bool m_afterCr = false;
    bool m_inLine = false;
    std::string m_line; // the line being read, as cut
    std::string m_previous; // the line before, as cut
    bool m_pastCut = false;
    std::uint32_t m_window = 0; // the last bytes of the line past the cut, folded
    std::uint32_t m_linesInBlock = 0;
    std::uint64_t m_linesEnd = 0; // where the last line taken ends, with its line end
    std::vector<std::uint64_t> m_blockStarts;
    std::vector<std::uint32_t> m_blockTrigrams; // those of the block being read
    std::unique_ptr<std::uint64_t[]> m_inBlock; // a bit for every trigram of it
    // 1 + a trigram's posting, by its top 12 bits, then its low 12.
    std::array<std::unique_ptr<std::uint32_t[]>, 4096> m_ids;
    // 1 + a short gram's posting, for each class but the trigrams'.
    std::array<std::unique_ptr<std::uint32_t[]>, 3> m_shortIds;
    std::vector<Posting> m_postings;

    // A short gram held in lines: the lines that hold it, counted by runs of lines in a row
    // that hold it; the last span (1 + its number) that was given it.
    struct LineGramCount {
        std::uint64_t lines = 0;
        std::uint64_t runStart = 0; // the first line of the run that goes on
        std::uint32_t span = 0;
        bool inRun = false;
        bool inLine = false; // the line before holds it
    };
    std::unique_ptr<LineGramCount[]> m_lineGrams;
    std::uint64_t m_lineIndex = 0; // the lines ended
    // The short grams of the line before, in the order of where each first ends in it.
    std::vector<std::uint32_t> m_order;
    std::vector<std::uint32_t> m_orderEnd;
    std::vector<std::uint32_t> m_gone;
    std::uint32_t m_markedSpan = 0; // the span that the grams of the line before were given
    std::uint32_t m_spanNumber = 0; // 1 + the span's number
    std::vector<std::uint32_t> m_spanGrams; // those of the span being read
    // The grams of the folder names, by class, with the last unit (1 + its number) given each.
    std::array<std::unique_ptr<std::uint32_t[]>, 2> m_nameStamp;
    std::array<std::vector<std::uint32_t>, 2> m_nameKeys; // those of the unit being read
};

} // namespace tolm
