#pragma once

#include "UniqueFd.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// Tells whether folders exist, for a long run of paths in the directory list's order, without a
// walk of each whole path: the folders above the path asked are held open (a descriptor each,
// the root first), and each path is looked up by its last name in the folder that holds it. The
// list names a folder's subfolders right after it, so the folders held change little from one
// path to the next. A folder of which more than one subfolder is asked is listed once, and the
// rest are looked up among its entries.
//
// The answers are a stat's of each path, as of the moment that the folders above it were opened
// and its own folder was listed: a change to a folder that is neither (a name gone, replaced by
// a file or a link, the folder made unsearchable) is seen at once, others once the folders held
// are opened anew, which is after ReopenAfter answers at most. Not to be shared between threads.
class FolderPresence {
public:
    FolderPresence();
    ~FolderPresence();
    FolderPresence(const FolderPresence&) = delete;
    FolderPresence& operator=(const FolderPresence&) = delete;

    // True when hostPath (absolute) names an existing directory, a symbolic link to one
    // included, as isExistingFolder says. next is the path that will be asked next, when the
    // caller knows it: a folder that holds it is opened to answer, and then held for it.
    bool exists(std::string_view hostPath, std::string_view next = {});

    // Subfolders of one folder asked for one by one before the folder is listed.
    static constexpr int AskedBeforeListing = 1;
    // A folder with more entries than this is not held in memory.
    static constexpr size_t MaxEntries = 65536;
    // Answers given before the folders held are opened anew from the root.
    static constexpr int ReopenAfter = 4096;
    // Folders held at most (a path deeper than this is walked whole).
    static constexpr size_t MaxHeld = 64;

private:
    // The entries of a folder that are folders, in the order the system lists them, which is
    // the order in which a scan wrote them into the list; and their indexes by name.
    struct Listing {
        std::vector<std::string> listed;
        std::vector<unsigned> byName;
    };
    struct Folder {
        Folder(std::string folderPath, int descriptor)
            : path(std::move(folderPath))
            , fd(descriptor)
        { }
        std::string path; // "/" for the root
        UniqueFd fd; // none when the path names no folder that can be searched
        bool readable = false; // fd may be listed
        int asked = 0;
        bool searched = false; // a lookup in it succeeded or found no such name
        bool unlistable = false;
        std::unique_ptr<Listing> listing;
        size_t next = 0; // the entry after the one found last: usually the one asked next
    };

    // The folder held for path (a folder, or an entry without a descriptor when something
    // above it is gone); null when it cannot be held (too deep, out of descriptors).
    Folder* enter(std::string_view path);
    bool listed(Folder& folder, const char* name);
    bool list(Folder& folder);

    std::vector<Folder> m_held; // each inside the one before
    int m_answers = 0;
    std::string m_name; // the last name, zero-terminated
};

} // namespace tolm
