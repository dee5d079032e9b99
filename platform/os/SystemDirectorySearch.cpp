#include "SystemDirectorySearch.h"

#include "DescriptorBatch.h"
#include "Directory.h"
#include "DirectoryReader.h"

#include <algorithm>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace tolm {

namespace {

constexpr std::size_t BufferSize = 256 * 1024;

bool isDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

// The final component must not be a link: the list names real folders, and a link put in place
// since the scan would have us report another folder's entries under this path. A drive root
// itself may be reached through a link, as the scanner enters it. (openat ignores the parent
// for an absolute path, which every host path is, so an unopened parent serves.)
Directory openFolder(const std::string& hostPath, bool driveRoot)
{
    return driveRoot ? Directory::open(hostPath) : Directory::openAt(Directory(), hostPath.c_str());
}

// Reports the entries of an open folder as search() does.
void list(const Directory& folder, bool driveRoot, const DirectorySearch::EntryCallback& onEntry)
{
    // The system lists "." and ".." wherever its hash order puts them; they are reported first,
    // as the user expects of every folder.
    if (!driveRoot && (!onEntry(".") || !onEntry("..")))
        return;
    thread_local std::unique_ptr<char[]> buffer(new char[BufferSize]);
    DirectoryReader reader(folder, buffer.get(), BufferSize);
    DirectoryReader::Entry entry;
    while (reader.next(entry)) {
        if (!isDotOrDotDot(entry.name) && !onEntry(entry.name))
            break;
    }
}

// The length of ancestor's part of path when path lies below the folder ancestor, else 0.
std::size_t prefixBelow(const std::string& path, const std::string& ancestor)
{
    if (path.size() <= ancestor.size() || !path.starts_with(ancestor))
        return 0;
    if (ancestor.back() == '/')
        return ancestor.size();
    return path[ancestor.size()] == '/' ? ancestor.size() + 1 : 0;
}

// A quarter of the limit of open files, for the folders that the sessions keep or hold.
std::size_t quarterOfLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return std::max<std::size_t>(4, std::size_t(limit.rlim_cur / 4));
    return 256;
}

} // namespace

namespace {

class SystemSession : public DirectorySearch::Session {
public:
    // A quarter of the limit of open files is shared among the sessions: each keeps half of its
    // share open and holds the other half for its close batch. Whatever it holds it closes on
    // its own thread, whose table the numbers may belong to alone.
    explicit SystemSession(unsigned sharers)
        : m_closer(std::max<std::size_t>(1, share(sharers) / 2))
        , m_keep(std::clamp<std::size_t>(share(sharers) - m_closer.capacity(), 1, 32))
    { }

    bool search(const std::string& hostPath, bool driveRoot,
        const DirectorySearch::EntryCallback& onEntry) override
    {
        // Leave the folders that this one does not lie below.
        std::size_t prefix = 0;
        while (!m_open.empty() && !(prefix = prefixBelow(hostPath, m_open.back().path))) {
            done(m_open.back().folder.release());
            m_open.pop_back();
        }
        Directory folder = driveRoot || m_open.empty()
            ? openFolder(hostPath, driveRoot)
            : Directory::openAt(m_open.back().folder, hostPath.c_str() + prefix);
        if (!folder.isOpen())
            return false;
        list(folder, driveRoot, onEntry);
        if (m_open.size() == m_keep) {
            done(m_open.front().folder.release());
            m_open.erase(m_open.begin());
        }
        m_open.push_back(Open { hostPath, std::move(folder) });
        return true;
    }

private:
    struct Open {
        std::string path;
        Directory folder;
    };

    static std::size_t share(unsigned sharers)
    {
        return std::max<std::size_t>(2, quarterOfLimit() / sharers);
    }
    void done(int fd) { m_closer.add(fd); }

    DescriptorBatch m_closer; // done with
    std::size_t m_keep = 1;
    std::vector<Open> m_open; // the folders above the next one, outermost first
};

} // namespace

bool SystemDirectorySearch::search(
    const std::string& hostPath, bool driveRoot, const EntryCallback& onEntry)
{
    Directory folder = openFolder(hostPath, driveRoot);
    if (!folder.isOpen())
        return false;
    list(folder, driveRoot, onEntry);
    return true;
}

SystemDirectorySearch::SystemDirectorySearch() = default;
SystemDirectorySearch::~SystemDirectorySearch() = default;

std::unique_ptr<DirectorySearch::Session> SystemDirectorySearch::session(unsigned sharers)
{
    return std::make_unique<SystemSession>(std::max(1u, sharers));
}

} // namespace tolm
