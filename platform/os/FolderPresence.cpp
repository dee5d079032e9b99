#include "FolderPresence.h"

#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace tolm {

namespace {

// Paths with an empty name (a "//", a "/" at the end) are walked whole. A "." or ".." is looked
// up in the folder held as a walk would look it up there.
bool plainName(std::string_view name)
{
    return !name.empty();
}

bool holds(std::string_view folder, std::string_view path)
{
    return folder == "/"
        || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// Failures that say nothing about the path: the answer must come another way.
bool outOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// A lookup in the folder took place: it can be searched.
bool searchedIn(int result, int error)
{
    return result >= 0 || error == ENOENT;
}

} // namespace

FolderPresence::FolderPresence()
{
    m_held.reserve(MaxHeld);
}

FolderPresence::~FolderPresence() = default;

FolderPresence::Folder* FolderPresence::enter(std::string_view path)
{
    if (m_held.empty()) {
        m_held.emplace_back("/", ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!m_held.back().fd.isOpen()) {
            m_held.clear();
            return nullptr;
        }
    }
    while (m_held.size() > 1 && m_held.back().path != path && !holds(m_held.back().path, path))
        m_held.pop_back();
    while (m_held.back().path != path) {
        Folder& outer = m_held.back();
        if (!outer.fd.isOpen())
            return &outer; // nothing below it exists
        if (m_held.size() == MaxHeld)
            return nullptr;
        const size_t from = outer.path.size() + (outer.path == "/" ? 0 : 1);
        const size_t end = std::min(path.find('/', from), path.size());
        m_name.assign(path.substr(from, end - from));
        if (!plainName(m_name))
            return nullptr;
        const int fd = ::openat(outer.fd.get(), m_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 && outOfResources(errno))
            return nullptr;
        m_held.emplace_back(std::string(path.substr(0, end)), fd);
    }
    return &m_held.back();
}

bool FolderPresence::list(Folder& folder)
{
    const int fd = ::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    auto listing = std::make_unique<Listing>();
    size_t entries = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (++entries > MaxEntries) {
            ::closedir(dir);
            return false;
        }
        struct stat st;
        // A link to a folder counts, as for stat.
        if (entry->d_type == DT_DIR
            || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                && ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)))
            listing->listed.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    listing->byName.resize(listing->listed.size());
    for (unsigned i = 0; i < listing->byName.size(); ++i)
        listing->byName[i] = i;
    std::sort(listing->byName.begin(), listing->byName.end(),
        [&listed = listing->listed](unsigned a, unsigned b) { return listed[a] < listed[b]; });
    folder.listing = std::move(listing);
    return true;
}

bool FolderPresence::listed(Folder& folder, const char* nameText)
{
    const std::string_view name = nameText;
    const std::vector<std::string>& listed = folder.listing->listed;
    // The list names a folder's subfolders in the order of its listing, passing over the few
    // that a scan leaves out: look a little ahead first.
    for (size_t at = folder.next; at < listed.size() && at < folder.next + 4; ++at) {
        if (listed[at] == name) {
            folder.next = at + 1;
            return true;
        }
    }
    const std::vector<unsigned>& byName = folder.listing->byName;
    auto found = std::lower_bound(byName.begin(), byName.end(), name,
        [&listed](unsigned index, std::string_view key) { return listed[index] < key; });
    if (found == byName.end() || listed[*found] != name)
        return false;
    folder.next = *found + 1;
    return true;
}

bool FolderPresence::exists(std::string_view hostPath, std::string_view next)
{
    if (hostPath.size() < 2 || hostPath.size() >= PATH_MAX || hostPath.front() != '/')
        return isExistingFolder(std::string(hostPath));
    if (++m_answers > ReopenAfter) {
        m_held.clear();
        m_answers = 1;
    }
    const size_t slash = hostPath.find_last_of('/');
    Folder* folder = enter(hostPath.substr(0, slash == 0 ? 1 : slash));
    m_name.assign(hostPath.substr(slash + 1));
    if (!folder || !plainName(m_name))
        return isExistingFolder(std::string(hostPath));
    if (!folder->fd.isOpen())
        return false;
    if (holds(hostPath, next) && m_held.size() < MaxHeld) {
        // Opened rather than looked at: the paths that follow are inside it.
        const int fd = ::openat(folder->fd.get(), m_name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        if (fd < 0 && outOfResources(error))
            return isExistingFolder(std::string(hostPath));
        folder->searched = folder->searched || searchedIn(fd, error);
        m_held.emplace_back(std::string(hostPath), fd);
        return fd >= 0;
    }
    // Listed only once a lookup in it has shown that it can be searched, since a listing can
    // be read without that.
    if (!folder->listing && !folder->unlistable && folder->searched
        && ++folder->asked > AskedBeforeListing)
        folder->unlistable = !list(*folder);
    if (folder->listing)
        return listed(*folder, m_name.c_str());
    struct stat st;
    const int result = ::fstatat(folder->fd.get(), m_name.c_str(), &st, 0);
    folder->searched = folder->searched || searchedIn(result, errno);
    return result == 0 && S_ISDIR(st.st_mode);
}

} // namespace tolm
