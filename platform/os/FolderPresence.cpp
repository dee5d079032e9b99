/*
 * Answers whether folders exist, saving a stat per path when many share a parent. The first
 * questions about a parent go to stat; once there are enough of them, its subfolders are listed in
 * one pass and later names are looked up in memory. Listings stay in a cache bounded by number and
 * bytes, the oldest dropped first, while the current parent holds its own reference, so eviction
 * cannot take away a listing in use.
 */
#include "FolderPresence.h"

#include "FileSystem.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tolm {

std::shared_ptr<const FolderPresence::Folders> FolderPresence::listing(const std::string& path)
{
    if (auto kept = m_kept.find(path); kept != m_kept.end())
        return kept->second;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return nullptr;
    auto folders = std::make_shared<Folders>();
    // Counts files too, not just folders, so a directory with few subfolders among very many files
    // is also given up.
    size_t entries = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (++entries > MaxEntries) {
            ::closedir(dir);
            return nullptr;
        }
        struct stat st;
        // A link to a folder counts, as for stat.
        if (entry->d_type == DT_DIR
            || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                && ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)))
            folders->bytes += folders->listed.emplace_back(entry->d_name).capacity() + 48;
    }
    ::closedir(dir);
    folders->byName.resize(folders->listed.size());
    // Sorts indices, not names, because the look-ahead in contains needs listing order: c, a, b
    // gives byName 1, 2, 0.
    for (unsigned i = 0; i < folders->byName.size(); ++i)
        folders->byName[i] = i;
    std::sort(folders->byName.begin(), folders->byName.end(),
        [&listed = folders->listed](unsigned a, unsigned b) { return listed[a] < listed[b]; });
    // One that could never fit is used but not kept; else the oldest go until it fits.
    if (folders->bytes > MaxKeptBytes)
        return folders;
    // The map, the order queue and the byte total must change together, or the limits stop
    // matching what is held.
    while (!m_keptOrder.empty()
        && (m_keptOrder.size() == MaxListings || m_keptBytes + folders->bytes > MaxKeptBytes)) {
        auto oldest = m_kept.find(m_keptOrder.front());
        m_keptBytes -= oldest->second->bytes;
        m_kept.erase(oldest);
        m_keptOrder.pop_front();
    }
    m_keptOrder.push_back(path);
    m_kept.emplace(path, folders);
    m_keptBytes += folders->bytes;
    return folders;
}

bool FolderPresence::contains(Parent& parent, std::string_view name)
{
    const std::vector<std::string>& listed = parent.folders->listed;
    // The list names a folder's subfolders in the order of its listing, passing over the few
    // that a scan leaves out: look a little ahead first.
    for (size_t at = parent.next; at < listed.size() && at < parent.next + 4; ++at) {
        if (listed[at] == name) {
            parent.next = at + 1;
            return true;
        }
    }
    const std::vector<unsigned>& byName = parent.folders->byName;
    auto found = std::lower_bound(byName.begin(), byName.end(), name,
        [&listed](unsigned index, std::string_view key) { return listed[index] < key; });
    if (found == byName.end() || listed[*found] != name)
        return false;
    // Resumes after the match, so one jump in the order costs one binary search and the following
    // names hit the look-ahead again.
    parent.next = *found + 1;
    return true;
}

bool FolderPresence::exists(std::string_view hostPath)
{
    const size_t slash = hostPath.find_last_of('/');
    if (hostPath.empty() || hostPath.front() != '/' || slash == hostPath.size() - 1)
        return isExistingFolder(std::string(hostPath));
    // "/a/b" splits into "/a" and "b"; "/a" keeps "/" as its parent rather than an empty path.
    const std::string_view parent = hostPath.substr(0, slash == 0 ? 1 : slash);
    const std::string_view name = hostPath.substr(slash + 1);
    if (name == "." || name == "..")
        return isExistingFolder(std::string(hostPath));
    if (m_parent.path != parent) {
        m_parent = Parent();
        m_parent.path = parent;
        if (auto kept = m_kept.find(m_parent.path); kept != m_kept.end())
            m_parent.folders = kept->second;
    }
    // A failed listing is remembered in unlistable, so it is not attempted again on each question
    // while this parent stays current.
    if (!m_parent.folders && !m_parent.unlistable && ++m_parent.asked > AskedBeforeListing) {
        m_parent.folders = listing(m_parent.path);
        m_parent.unlistable = !m_parent.folders;
    }
    if (!m_parent.folders)
        return isExistingFolder(std::string(hostPath));
    return contains(m_parent, name);
}

} // namespace tolm
