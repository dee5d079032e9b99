#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolm {

// Folders watched by inotify for changes among their subfolders. Each is known by its parent and
// its name, not by a path: a watch follows its folder where it is moved, so a path would go
// stale, and a subtree moved within the watched ones costs one event. Watches are added with
// IN_MASK_ADD, so that one folder watched for two reasons keeps both. Not thread-safe.
class FolderWatch {
public:
    using Id = int; // the watch descriptor
    static constexpr Id None = -1;

    // Throws IoError when inotify cannot be had (its limit of instances).
    FolderWatch();

    // For poll(): readable when events wait.
    int descriptor() const { return m_fd.get(); }

    enum class Added {
        Watched,
        Known, // watched already (a second name of the same folder)
        NoRoom, // the user's watches have run out (ENOSPC): not an error
        Failed, // gone, refused, or no folder
    };

    // Watches the folder at hostPath as the top of a tree of its own; id is its watch.
    Added watchTop(const std::string& hostPath, Id& id);
    // Watches the subfolder name of the watched folder parent; id is its watch.
    Added watch(Id parent, const std::string& name, Id& id);
    // Adds the watch of the folder at hostPath for adopt() to record, and nothing else: the one
    // call here that is safe on any thread. Watched stands for a watch the folder may have had.
    Added addFolder(const std::string& hostPath, Id& id) const;
    // Records id, a watch that addFolder gave for the subfolder name of parent: Watched, or Known
    // when the folder was watched already.
    Added adopt(Id parent, const std::string& name, Id id);
    // Watches a file's folder for its files, apart from the folders: see FileEvent.
    Added watchFiles(const std::string& hostPath, Id& id);

    // Stops watching id and every folder watched below it.
    void forget(Id id);

    // The watched subfolder name of parent, or None.
    Id child(Id parent, std::string_view name) const;
    // The watched folder that id is a subfolder of; None for a top or a folder not watched.
    Id parentOf(Id id) const;
    // Gives a watched folder a new place (where it was moved to).
    void move(Id id, Id parent, const std::string& name);

    // The top above id, and the names from it down to id joined by separator ("" for a top).
    std::string relativePath(Id id, char separator, Id& top) const;
    // A top's host path as it was given.
    const std::string& topPath(Id top) const;
    bool isWatched(Id id) const { return m_folders.contains(id); }
    // Folders watched (files' folders aside).
    std::size_t size() const { return m_folders.size(); }

    struct Event {
        enum class Kind {
            Made, // subfolder name made in folder
            Gone, // subfolder name removed from folder
            MovedFrom, // subfolder name moved out of folder (cookie pairs it)
            MovedTo, // subfolder name moved into folder
            Attributes, // subfolder name's permissions or owner changed
            FileEvent, // a file name in a watchFiles folder was made, written, moved or removed
            Lost, // folder's watch is gone (the folder removed, its filesystem unmounted)
            Overflow, // the queue overflowed: events were lost
        };
        Kind kind;
        Id folder;
        std::string name; // Lost: the folder's own
        std::uint32_t cookie = 0;
        Id parent = None; // Lost: the folder's parent, None for a top
    };

    // Hands every event queued to handle, in order, without waiting; handle sees the watches as
    // they were when the event came (a Lost folder is forgotten after it returns). Throws
    // IoError when the read fails.
    void read(const std::function<void(const Event&)>& handle);

    // A quarter of the user's inotify watches (max_user_watches), the most worth taking: the
    // limit is shared with every program of the user. 8192 when it cannot be read.
    static std::size_t fairShare();

private:
    struct Folder {
        Id parent;
        std::string name; // a top's host path
        std::vector<Id> children;
    };

    Added add(const std::string& path, std::uint32_t mask, Id& id);
    void detach(Id id);

    UniqueFd m_fd;
    std::unordered_map<Id, Folder> m_folders;
    std::unordered_map<Id, bool> m_fileWatches;
    std::vector<char> m_buffer;
};

} // namespace tolm
