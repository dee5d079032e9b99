#include "KnownWords.h"

#include "TextCompare.h"

#include <algorithm>
#include <vector>

namespace tolm {

namespace {

using Word = TerminalCommand::Word;

// One line a word. An offered word also gets its completion in packaging/completions and its
// entry in --help and in the man page (KnownWordsTest asks for them).
constexpr KnownWord Table[] = {
    { "--help", WordTaker::Terminal, Word::Help },
    { "-h", WordTaker::Terminal, Word::Help, false, false },
    { "--version", WordTaker::Terminal, Word::Version },
    { "open", WordTaker::Terminal, Word::Open },
    { "cd", WordTaker::Terminal, Word::Cd },
    { "query", WordTaker::Terminal, Word::Query },
    { "find", WordTaker::Terminal, Word::Find },
    { "init", WordTaker::Terminal, Word::Init },
    { "index", WordTaker::Terminal, Word::Index },
    { "drives", WordTaker::Terminal, Word::Drives },
    { "watch", WordTaker::Terminal, Word::Watch },
    { "scanall", WordTaker::Scan, Word::Usage, true },
    { "scanexcept", WordTaker::Scan, Word::Usage, true },
    { "tray", WordTaker::Window, Word::Usage, true },
    // The session bus starts it for the desktop's search.
    { "search-provider", WordTaker::Window, Word::Usage, false, false },
};

// The edits (insert, delete, change, swap of neighbours) that turn a into b, A to Z folded.
size_t distance(std::string_view a, std::string_view b)
{
    const std::string x = toLowerAZ(a);
    const std::string y = toLowerAZ(b);
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    for (size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        for (size_t j = 1; j <= y.size(); ++j) {
            const size_t change = x[i - 1] == y[j - 1] ? 0 : 1;
            d[i][j] = std::min({ d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change });
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[x.size()][y.size()];
}

} // namespace

std::span<const KnownWord> KnownWords::all()
{
    return Table;
}

const KnownWord* KnownWords::find(std::string_view argument)
{
    for (const KnownWord& word : Table) {
        if (word.anyCase ? equalsFold(word.name, argument) : word.name == argument)
            return &word;
    }
    return nullptr;
}

std::string_view KnownWords::nearest(std::string_view argument)
{
    // One slip in a short word, two in a long one: "x" is no "cd", and "quer" is "query".
    const size_t allowed = argument.size() < 5 ? 1 : 2;
    std::string_view best;
    size_t bestDistance = allowed + 1;
    for (const KnownWord& word : Table) {
        if (!word.offered)
            continue;
        // "help" means --help; an argument with a dash is told an unknown option instead.
        std::string_view plain = word.name;
        while (plain.starts_with('-'))
            plain.remove_prefix(1);
        const size_t d = distance(argument, plain);
        if (d < bestDistance) {
            best = word.name;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace tolm
