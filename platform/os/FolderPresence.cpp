#include "FolderPresence.h"

#include "FileSystem.h"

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
            folders->emplace(entry->d_name);
    }
    ::closedir(dir);
    if (m_keptOrder.size() == MaxListings) {
        m_kept.erase(m_keptOrder.front());
        m_keptOrder.pop_front();
    }
    m_keptOrder.push_back(path);
    m_kept.emplace(path, folders);
    return folders;
}

bool FolderPresence::exists(std::string_view hostPath)
{
    const size_t slash = hostPath.find_last_of('/');
    if (hostPath.empty() || hostPath.front() != '/' || slash == hostPath.size() - 1)
        return isExistingFolder(std::string(hostPath));
    const std::string_view parent = hostPath.substr(0, slash == 0 ? 1 : slash);
    const std::string_view name = hostPath.substr(slash + 1);
    if (name == "." || name == "..")
        return isExistingFolder(std::string(hostPath));
    if (m_parent.path != parent) {
        m_parent = Parent { std::string(parent) };
        if (auto kept = m_kept.find(m_parent.path); kept != m_kept.end())
            m_parent.folders = kept->second;
    }
    if (!m_parent.folders && !m_parent.unlistable && ++m_parent.asked > AskedBeforeListing) {
        m_parent.folders = listing(m_parent.path);
        m_parent.unlistable = !m_parent.folders;
    }
    if (!m_parent.folders)
        return isExistingFolder(std::string(hostPath));
    return m_parent.folders->contains(name);
}

} // namespace tolm
