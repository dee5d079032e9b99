#include "UnfinishedFiles.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolm {

namespace {

struct Noted {
    std::uint64_t ticket;
    std::string path;
    dev_t device;
    ino_t inode;
};

// Never destroyed: a thread may end the process while others still note files.
std::mutex& notedMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<Noted>& noted()
{
    static auto* files = new std::vector<Noted>;
    return *files;
}

std::uint64_t lastTicket = 0; // guarded by notedMutex()

} // namespace

std::uint64_t UnfinishedFiles::add(const std::string& path, dev_t device, ino_t inode)
{
    std::lock_guard lock(notedMutex());
    noted().push_back({ ++lastTicket, path, device, inode });
    return lastTicket;
}

void UnfinishedFiles::remove(std::uint64_t ticket)
{
    if (ticket == 0)
        return;
    std::lock_guard lock(notedMutex());
    std::erase_if(noted(), [ticket](const Noted& file) { return file.ticket == ticket; });
}

void UnfinishedFiles::removeAllNow()
{
    std::lock_guard lock(notedMutex());
    for (const Noted& file : noted()) {
        // Another process's file may stand at the name by now: only ours goes.
        struct stat st;
        if (::lstat(file.path.c_str(), &st) == 0 && st.st_dev == file.device
            && st.st_ino == file.inode)
            ::unlink(file.path.c_str());
    }
}

} // namespace tolm
