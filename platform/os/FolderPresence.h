#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolm {

// Tells whether folders exist, for a long run of paths in the directory list's order, with
// fewer system calls than one per path: a folder whose subfolders are asked for more than a few
// times is listed once, and its subfolders are then looked up among its entries. The last
// folders listed are kept (a bounded number), for a list that names them again. Not to be
// shared between threads.
class FolderPresence {
public:
    // True when hostPath (absolute) names an existing directory, a symbolic link to one
    // included, as isExistingFolder says; as of the moment it or its parent was looked at.
    bool exists(std::string_view hostPath);

    // Subfolders of one folder asked for one by one before the folder is listed.
    static constexpr int AskedBeforeListing = 8;
    // A folder with more entries than this is not held in memory.
    static constexpr size_t MaxEntries = 65536;
    // Listed folders kept, and the memory that they may take together.
    static constexpr size_t MaxListings = 256;
    static constexpr size_t MaxKeptBytes = 16 << 20;

private:
    // The entries of a folder that are folders, in the order the system lists them, which is
    // the order in which a scan wrote them into the list; and their indexes by name.
    struct Folders {
        std::vector<std::string> listed;
        std::vector<unsigned> byName;
        size_t bytes = 0; // about what it takes in memory
    };
    struct Parent {
        std::string path;
        int asked = 0;
        std::shared_ptr<const Folders> folders; // once listed; null when it cannot be
        bool unlistable = false;
        size_t next = 0; // the entry after the one found last: usually the one asked next
    };

    bool contains(Parent& parent, std::string_view name);

    std::shared_ptr<const Folders> listing(const std::string& path);

    Parent m_parent;
    std::unordered_map<std::string, std::shared_ptr<const Folders>> m_kept;
    std::deque<std::string> m_keptOrder;
    size_t m_keptBytes = 0;
};

} // namespace tolm
