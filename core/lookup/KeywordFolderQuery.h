#pragma once

#include "FolderQuery.h"

namespace tolm {

// FolderQuery for the terminal's lookup, where a text of several words that matches nothing as
// a whole is tried as parts of the path (PathWords): the folders whose names hold the last word,
// in FolderQuery's order, that hold the others before it. The window's Start does not do this.
class KeywordFolderQuery {
public:
    explicit KeywordFolderQuery(std::string listPath);

    // As FolderQuery's, and then with the words when the text gave no match.
    FolderQuery::Result run(std::string_view text, const std::optional<std::string>& cursor,
        size_t limit = FolderQuery::NoLimit) const;
    FolderQuery::Status each(std::string_view text, const std::optional<std::string>& cursor,
        const FolderQuery::Visit& visit) const;

private:
    std::string m_listPath;
};

} // namespace tolm
