#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolm {

// What the search provider asks of the lookup and of the opening of a folder, so that it keeps
// only the bus side: the desktop's search shows exactly what Start would open.
class FolderSource {
public:
    struct Match {
        std::string line; // the list line, C:\a\b
        std::string hostPath;
        int pass; // 1 exact name, 2 part of the name, 3 part of the path
    };

    virtual ~FolderSource() = default;

    // Whether the caller can use a folder of that host path at all; the empty one takes all.
    using Usable = std::function<bool(const std::string& hostPath)>;

    // The first limit usable folders that match text, in the lookup's order, each once, from
    // the lookup cursor on: a folder left out passes its place on to the next match. Nothing
    // when there is no list. Reads, never writes.
    virtual std::optional<std::vector<Match>> matches(
        const std::string& text, size_t limit, const Usable& usable)
        = 0;

    // Opens the folder whose host path is hostPath, as the lookup opens a match for text: only
    // a listed, existing folder; then the recent folders and the cursor. False when nothing
    // was opened.
    virtual bool open(const std::string& hostPath, const std::string& text, bool explore) = 0;
};

} // namespace tolm
