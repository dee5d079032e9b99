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

// A folder inside dirFd, open for listing where it may be read (without touching its time of
// last access where the process may ask that), else for lookups only. -1 with errno set when it
// is no folder that can be reached.
int openFolder(int dirFd, const char* name, bool& readable)
{
    constexpr int flags = O_DIRECTORY | O_CLOEXEC;
    int fd = ::openat(dirFd, name, O_RDONLY | O_NOATIME | flags);
    if (fd < 0 && errno == EPERM)
        fd = ::openat(dirFd, name, O_RDONLY | flags);
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::openat(dirFd, name, O_PATH | flags);
    return fd;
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
        bool readable = false;
        m_held.emplace_back("/", openFolder(AT_FDCWD, "/", readable)).readable = readable;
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
        bool readable = false;
        const int fd = openFolder(outer.fd.get(), m_name.c_str(), readable);
        if (fd < 0 && outOfResources(errno))
            return nullptr;
        m_held.emplace_back(std::string(path.substr(0, end)), fd).readable = readable;
    }
    return &m_held.back();
}

bool FolderPresence::list(Folder& folder)
{
    auto listing = std::make_unique<Listing>();
    size_t entries = 0;
    alignas(8) char buffer[32 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(folder.fd.get(), buffer, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (++entries > MaxEntries)
                return false;
            struct stat st;
            // A link to a folder counts, as for stat.
            if (entry->d_type == DT_DIR
                || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                    && ::fstatat(folder.fd.get(), entry->d_name, &st, 0) == 0
                    && S_ISDIR(st.st_mode)))
                listing->listed.emplace_back(entry->d_name);
        }
    }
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
        bool readable = false;
        const int fd = openFolder(folder->fd.get(), m_name.c_str(), readable);
        const int error = errno;
        if (fd < 0 && outOfResources(error))
            return isExistingFolder(std::string(hostPath));
        folder->searched = folder->searched || searchedIn(fd, error);
        m_held.emplace_back(std::string(hostPath), fd).readable = readable;
        return fd >= 0;
    }
    // Listed only once a lookup in it has shown that it can be searched, since a listing can
    // be read without that. A listing spares the lookups of the rest, and the reads of their
    // inodes, which a disk short of memory for them makes the dearest part.
    if (++folder->asked > AskedBeforeListing && !folder->listing && !folder->unlistable
        && folder->searched)
        folder->unlistable = !folder->readable || !list(*folder);
    if (folder->listing)
        return listed(*folder, m_name.c_str());
    struct stat st;
    const int result = ::fstatat(folder->fd.get(), m_name.c_str(), &st, 0);
    folder->searched = folder->searched || searchedIn(result, errno);
    return result == 0 && S_ISDIR(st.st_mode);
}

} // namespace tolm
