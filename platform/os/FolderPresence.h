#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
    // Listed folders kept.
    static constexpr size_t MaxListings = 256;

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>()(name);
        }
    };
    // The entries that are folders.
    using Folders = std::unordered_set<std::string, NameHash, std::equal_to<>>;
    struct Parent {
        std::string path;
        int asked = 0;
        std::shared_ptr<const Folders> folders; // once listed; null when it cannot be
        bool unlistable = false;
    };

    std::shared_ptr<const Folders> listing(const std::string& path);

    Parent m_parent;
    std::unordered_map<std::string, std::shared_ptr<const Folders>> m_kept;
    std::deque<std::string> m_keptOrder;
};

} // namespace tolm
