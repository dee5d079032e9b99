/*
 * Mirrors a forest of watched folders in memory, keyed by inotify watch descriptor, and translates
 * the kernel's raw records into events about it. A path is built only when needed, by climbing the
 * parent links to a top and joining the names on the way back. The kernel gives one descriptor per
 * folder, so a folder watched both for subfolders and for files stands in both maps under the same
 * id, and the reader consults both to sort each record. The maps change only through the calls
 * here and when the kernel reports that a watch has ended.
 */
#include "FolderWatch.h"

#include "IoError.h"
#include "KillPoint.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace tolm {

namespace {

// What a folder's watch is for: its subfolders coming, going and changing. IN_DONT_FOLLOW and
// IN_ONLYDIR: never a link, never anything but a folder.
constexpr std::uint32_t FolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
    | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD | IN_EXCL_UNLINK;
// Without IN_DONT_FOLLOW, so the files' folder may be reached through a symbolic link.
// IN_CLOSE_WRITE reports a file when its writer closes it, not at each write.
constexpr std::uint32_t FileMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_CLOSE_WRITE | IN_ONLYDIR | IN_MASK_ADD;

} // namespace

// IN_NONBLOCK is what lets read() drain the queue and return at EAGAIN instead of waiting.
FolderWatch::FolderWatch()
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_buffer(64 * 1024)
{
    if (!m_fd.isOpen())
        throw IoError(std::string("Cannot watch folders (inotify): ") + std::strerror(errno));
}

std::size_t FolderWatch::fairShare()
{
    std::ifstream limit("/proc/sys/fs/inotify/max_user_watches");
    std::size_t watches = 0;
    if (!(limit >> watches) || watches == 0)
        return 8192;
    // For example 65536 gives 16384; a limit below 4 would divide to 0, so at least 1 is returned.
    return std::max<std::size_t>(1, watches / 4);
}

FolderWatch::Added FolderWatch::add(const std::string& path, std::uint32_t mask, Id& id)
{
    id = ::inotify_add_watch(m_fd.get(), path.c_str(), mask);
    // inotify hands back the existing descriptor for a folder already watched, so finding it in
    // either map, before the caller records it, means Known.
    if (id >= 0)
        return m_folders.contains(id) || m_fileWatches.contains(id) ? Added::Known : Added::Watched;
    return errno == ENOSPC ? Added::NoRoom : Added::Failed;
}

FolderWatch::Added FolderWatch::watchTop(const std::string& hostPath, Id& id)
{
    Added added = add(hostPath, FolderMask, id);
    // A folder known only for its files gets its folder entry here; one already in the tree keeps
    // its parent and name.
    if (added == Added::Watched || (added == Added::Known && !m_folders.contains(id)))
        m_folders[id] = { None, hostPath, {} };
    return added == Added::Known && !m_folders.contains(id) ? Added::Watched : added;
}

FolderWatch::Added FolderWatch::watch(Id parent, const std::string& name, Id& id)
{
    Id top = None;
    const std::string below = relativePath(parent, '/', top);
    const std::string& root = topPath(top);
    // With the top "/srv", below "a/b" and name "c" this gives "/srv/a/b/c"; with the top "/" and
    // nothing below, "/c", without a doubled slash.
    const std::string path
        = (root == "/" ? root : root + "/") + (below.empty() ? "" : below + "/") + name;
    const Added added = addFolder(path, id);
    return added == Added::Watched ? adopt(parent, name, id) : added;
}

FolderWatch::Added FolderWatch::addFolder(const std::string& hostPath, Id& id) const
{
    // Neither map is read here, so a folder already watched cannot be told apart; adopt() decides
    // that.
    id = ::inotify_add_watch(m_fd.get(), hostPath.c_str(), FolderMask);
    if (id >= 0)
        return Added::Watched;
    return errno == ENOSPC ? Added::NoRoom : Added::Failed;
}

FolderWatch::Added FolderWatch::adopt(Id parent, const std::string& name, Id id)
{
    // One watched for its files till now is watched for its folders from now on.
    if (m_folders.contains(id))
        return Added::Known;
    // The parent must be watched already: the indexing below would otherwise create an empty entry
    // for it.
    m_folders[id] = { parent, name, {} };
    m_folders[parent].children.push_back(id);
    return Added::Watched;
}

FolderWatch::Added FolderWatch::watchFiles(const std::string& hostPath, Id& id)
{
    Added added = add(hostPath, FileMask, id);
    if (added == Added::Watched || added == Added::Known)
        m_fileWatches[id] = true;
    return added;
}

// Cuts id from its parent's list of children and leaves it parentless, its own subtree intact.
// Does nothing for a top or an unknown id.
void FolderWatch::detach(Id id)
{
    auto it = m_folders.find(id);
    if (it == m_folders.end() || it->second.parent == None)
        return;
    auto parent = m_folders.find(it->second.parent);
    if (parent != m_folders.end())
        std::erase(parent->second.children, id);
    it->second.parent = None;
}

void FolderWatch::forget(Id id)
{
    // Only id needs unlinking from a parent that stays; the entries below it go together with
    // their parents.
    detach(id);
    std::vector<Id> going { id };
    while (!going.empty()) {
        const Id next = going.back();
        going.pop_back();
        auto it = m_folders.find(next);
        if (it == m_folders.end())
            continue;
        going.insert(going.end(), it->second.children.begin(), it->second.children.end());
        m_folders.erase(it);
        // A descriptor also watched for files must live on; its subfolder events are then dropped
        // by read(), since the id is no longer in m_folders.
        if (!m_fileWatches.contains(next))
            ::inotify_rm_watch(m_fd.get(), next);
    }
}

FolderWatch::Id FolderWatch::child(Id parent, std::string_view name) const
{
    auto it = m_folders.find(parent);
    if (it == m_folders.end())
        return None;
    // at() relies on each child listed having an entry, so an entry is unlinked from its parent
    // before it is erased alone.
    for (Id id : it->second.children)
        if (m_folders.at(id).name == name)
            return id;
    return None;
}

FolderWatch::Id FolderWatch::parentOf(Id id) const
{
    auto it = m_folders.find(id);
    return it == m_folders.end() ? None : it->second.parent;
}

void FolderWatch::move(Id id, Id parent, const std::string& name)
{
    detach(id);
    auto it = m_folders.find(id);
    if (it == m_folders.end() || !m_folders.contains(parent))
        return;
    // Only this link and name change: the folders below refer to id, so their paths follow by
    // themselves.
    it->second.parent = parent;
    it->second.name = name;
    m_folders[parent].children.push_back(id);
}

std::string FolderWatch::relativePath(Id id, char separator, Id& top) const
{
    std::vector<const std::string*> names;
    top = id;
    // Climbs from id, so the names come innermost first and are joined in reverse: "b", then "a",
    // becomes "a/b". An unknown id gives an empty path and itself as top.
    for (auto it = m_folders.find(id); it != m_folders.end() && it->second.parent != None;
         it = m_folders.find(it->second.parent)) {
        names.push_back(&it->second.name);
        top = it->second.parent;
    }
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += (path.empty() ? "" : std::string(1, separator)) + **name;
    return path;
}

const std::string& FolderWatch::topPath(Id top) const
{
    // Gives the returned reference something lasting to refer to when top is not watched.
    static const std::string none;
    auto it = m_folders.find(top);
    return it == m_folders.end() ? none : it->second.name;
}

void FolderWatch::read(const std::function<void(const Event&)>& handle)
{
    for (;;) {
        ssize_t n = ::read(m_fd.get(), m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR) {
            killPoint();
            continue;
        }
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0)
            throw IoError(std::string("Cannot read the folders' changes: ") + std::strerror(errno));
        for (ssize_t at = 0; at < n;) {
            const auto* raw = reinterpret_cast<const inotify_event*>(m_buffer.data() + at);
            // Advanced before the record is handled, so that each continue below moves on to the
            // next one. The length covers the name and its zero padding, which the conversion to a
            // string stops at.
            at += ssize_t(sizeof(inotify_event) + raw->len);
            const std::string name = raw->len ? std::string(raw->name) : std::string();
            using Kind = Event::Kind;
            if (raw->mask & IN_Q_OVERFLOW) {
                handle({ Kind::Overflow, None, {}, 0 });
                continue;
            }
            // The kernel sends this after a watch is removed by request too. forget() has erased
            // the entry by then, so no Lost event follows for it.
            if (raw->mask & IN_IGNORED) {
                m_fileWatches.erase(raw->wd);
                if (auto lost = m_folders.find(raw->wd); lost != m_folders.end()) {
                    handle({ Kind::Lost, raw->wd, lost->second.name, 0, lost->second.parent });
                    // The callback may change m_folders, which can invalidate the iterator or
                    // remove this very entry. The children are then walked in a copy, because
                    // forget() takes each one out of the original list.
                    lost = m_folders.find(raw->wd); // handle may have watched more
                    if (lost == m_folders.end())
                        continue;
                    // Whatever was watched below it is nobody's now.
                    for (Id child : std::vector<Id>(lost->second.children))
                        forget(child);
                    detach(raw->wd);
                    m_folders.erase(raw->wd);
                }
                continue;
            }
            // Files and subfolders part on IN_ISDIR, so a folder watched for both reasons yields
            // at most one event per record.
            if (m_fileWatches.contains(raw->wd) && !(raw->mask & IN_ISDIR) && !name.empty())
                handle({ Kind::FileEvent, raw->wd, name, 0 });
            // A record without a name concerns the watched folder itself, not a subfolder, and is
            // passed over.
            if (!(raw->mask & IN_ISDIR) || name.empty() || !m_folders.contains(raw->wd))
                continue;
            if (raw->mask & IN_CREATE)
                handle({ Kind::Made, raw->wd, name, 0 });
            else if (raw->mask & IN_DELETE)
                handle({ Kind::Gone, raw->wd, name, 0 });
            else if (raw->mask & IN_MOVED_FROM)
                handle({ Kind::MovedFrom, raw->wd, name, raw->cookie });
            else if (raw->mask & IN_MOVED_TO)
                handle({ Kind::MovedTo, raw->wd, name, raw->cookie });
            else if (raw->mask & IN_ATTRIB)
                handle({ Kind::Attributes, raw->wd, name, 0 });
        }
    }
}

} // namespace tolm
