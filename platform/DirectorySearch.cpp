/*
 * Supplies a default session that holds no state but a reference to the search that made it and
 * forwards to it, so that search must outlive the session.
 */
#include "DirectorySearch.h"

namespace tolm {

namespace {

class PlainSession : public DirectorySearch::Session {
public:
    explicit PlainSession(DirectorySearch& search)
        : m_search(search)
    { }
    bool search(const std::string& hostPath, bool driveRoot,
        const DirectorySearch::EntryCallback& onEntry) override
    {
        return m_search.search(hostPath, driveRoot, onEntry);
    }

private:
    DirectorySearch& m_search;
};

} // namespace

std::unique_ptr<DirectorySearch::Session> DirectorySearch::session(unsigned)
{
    return std::make_unique<PlainSession>(*this);
}

} // namespace tolm
