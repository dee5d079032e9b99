/*
 * Searches the list for the whole text and, if that read ends without a match and PathWords gives
 * words, searches again for the last word, keeping the lines that match the words.
 */
#include "KeywordFolderQuery.h"

#include "PathWords.h"

namespace tolm {

KeywordFolderQuery::KeywordFolderQuery(std::string listPath)
    : m_listPath(std::move(listPath))
{ }

FolderQuery::Result KeywordFolderQuery::run(
    std::string_view text, const std::optional<std::string>& cursor, size_t limit) const
{
    FolderQuery query(m_listPath);
    FolderQuery::Result result = query.run(text, cursor, limit);
    const std::optional<PathWords> words = PathWords::of(text);
    if (result.status != FolderQuery::Status::Done || !result.matches.empty() || !words)
        return result;
    // Set only now, so the whole-text run stays unfiltered; rejected lines take none of limit's
    // places.
    query.setAccept([&words](std::string_view line) { return words->matches(line); });
    return query.run(words->lastWord(), cursor, limit);
}

FolderQuery::Status KeywordFolderQuery::each(std::string_view text,
    const std::optional<std::string>& cursor, const FolderQuery::Visit& visit) const
{
    const FolderQuery query(m_listPath);
    bool visited = false;
    FolderQuery::Status status = query.each(text, cursor, [&](std::string_view line, int pass) {
        // Noted before the call: a visit that returns false also ends in Done, and must not start
        // the word search.
        visited = true;
        return visit(line, pass);
    });
    const std::optional<PathWords> words = PathWords::of(text);
    if (status != FolderQuery::Status::Done || visited || !words)
        return status;
    return query.each(words->lastWord(), cursor, [&](std::string_view line, int pass) {
        // each() does not use the accept filter, so the words are checked here; true for a
        // rejected line keeps the read going.
        return !words->matches(line) || visit(line, pass);
    });
}

} // namespace tolm
