#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tolm {

// Lists the entries of one folder, given by its host path, for the file finder.
class DirectorySearch {
public:
    // Receives each name, valid only during the call; returns false to end the listing.
    using EntryCallback = std::function<bool(std::string_view name)>;

    virtual ~DirectorySearch() = default;

    // Calls onEntry for every entry of the folder: "." and ".." first unless it is a drive root,
    // then the others in the order the system lists them. Returns false, reporting nothing, when
    // the folder cannot be opened (gone, unreadable, not a folder, or a symbolic link now; a
    // drive root may be reached through a link). A read error part-way ends the listing; what
    // was reported stays reported.
    virtual bool search(const std::string& hostPath, bool driveRoot, const EntryCallback& onEntry)
        = 0;

    // A run of searches on one thread, best in the list's order, with the contract of search().
    // A backend may keep the folders above the last one searched open, to open the next one
    // relative to them, and close folders in batches.
    class Session {
    public:
        virtual ~Session() = default;
        virtual bool search(
            const std::string& hostPath, bool driveRoot, const EntryCallback& onEntry)
            = 0;
    };

    // A new session, used by one thread at a time. sharers is the number of sessions that run
    // at once, which share the process's limit of open files. By default each search of the
    // session is a plain search().
    virtual std::unique_ptr<Session> session(unsigned sharers);
};

} // namespace tolm
