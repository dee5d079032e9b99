#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// A text of several words taken as parts of a folder's path, in order, the last one in the
// folder's own name: "tolm app" is C:\src\tolm\app, and C:\tolm\apps, but not C:\app\tolm. The
// terminal's lookup tries it when the whole text matches nothing. Letter case is folded for A to
// Z, as everywhere in the lookup.
class PathWords {
public:
    // The words of text (split at blanks), or none when it holds fewer than two. text is in the
    // list's form (with \ for /).
    static std::optional<PathWords> of(std::string_view text);

    // The word that the folder's name must hold: the one to look up.
    const std::string& lastWord() const { return m_words.back(); }

    // Whether a list line holds the words in order, the last in its final part.
    bool matches(std::string_view line) const;

private:
    explicit PathWords(std::vector<std::string> words);

    std::vector<std::string> m_words; // folded to lower case
};

} // namespace tolm
