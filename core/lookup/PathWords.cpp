#include "PathWords.h"

#include "TextCompare.h"

namespace tolm {

PathWords::PathWords(std::vector<std::string> words)
    : m_words(std::move(words))
{ }

std::optional<PathWords> PathWords::of(std::string_view text)
{
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > at)
            words.push_back(toLowerAZ(text.substr(at, end - at)));
        at = end + 1;
    }
    if (words.size() < 2)
        return std::nullopt;
    return PathWords(std::move(words));
}

bool PathWords::matches(std::string_view line) const
{
    const std::string folded = toLowerAZ(line);
    const std::string_view path = folded;
    // Each word as early as it can stand leaves the most room for the rest; the last one then
    // as late as it can, which ends in the final part if any place does.
    size_t from = 0;
    for (size_t i = 0; i + 1 < m_words.size(); ++i) {
        const size_t at = path.find(m_words[i], from);
        if (at == std::string_view::npos)
            return false;
        from = at + m_words[i].size();
    }
    const size_t last = path.rfind(m_words.back());
    if (last == std::string_view::npos || last < from)
        return false;
    // A word with a \ in it may reach back over it; it must end in the final part.
    const size_t name = path.find_last_of('\\');
    return name == std::string_view::npos || last + m_words.back().size() > name + 1;
}

} // namespace tolm
