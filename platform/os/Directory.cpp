#include "Directory.h"

#include "KillPoint.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/openat2.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolm {

namespace {

constexpr int baseFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// O_NOATIME spares an inode write per folder, but only the owner (or root) may ask for it;
// once refused it is not tried again. open(flags) makes one attempt.
template <typename Open> int openWithoutAtime(Open open, int flags)
{
    static std::atomic<bool> noatimeRefused { false };
    auto retrying = [&](int withFlags) {
        int fd;
        do
            fd = open(withFlags);
        while (fd < 0 && errno == EINTR && !killRequested());
        if (fd < 0 && errno == EINTR)
            throw JobKilled {}; // interrupted by the kill: the folder is not to pass for refused
        return fd;
    };
    if (!noatimeRefused.load(std::memory_order_relaxed)) {
        int fd = retrying(flags | O_NOATIME);
        if (fd >= 0 || errno != EPERM)
            return fd;
        int fallback = retrying(flags);
        // Refused for the flag, not for the folder: stop asking for it.
        if (fallback >= 0)
            noatimeRefused.store(true, std::memory_order_relaxed);
        return fallback;
    }
    return retrying(flags);
}

int openWithoutAtime(int dirFd, const char* path, int flags)
{
    return openWithoutAtime([&](int withFlags) { return ::openat(dirFd, path, withFlags); }, flags);
}

// Whether the process may search every folder whatever its mode: CAP_DAC_READ_SEARCH or
// CAP_DAC_OVERRIDE in its effective set, as root has them outside a restricted container. Asked
// once: a walk spares a look at each folder.
bool searchesEveryFolder()
{
    static const bool every = [] {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const std::uint32_t wanted = (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_DAC_OVERRIDE);
        return (data[0].effective & wanted) != 0;
    }();
    return every;
}

enum class OpenBelowState { Unknown, Works, Refused };

// Remembered for the rest of the run, so that a refused call costs one try in all.
std::atomic<OpenBelowState>& openBelowState()
{
    static std::atomic<OpenBelowState> state { OpenBelowState::Unknown };
    return state;
}

int systemOpenat2(int dirFd, const char* path, open_how* how, std::size_t size)
{
    return int(::syscall(SYS_openat2, dirFd, path, how, size));
}

Directory::Openat2& openat2Call()
{
    static Directory::Openat2 call = systemOpenat2;
    return call;
}

// What a filter, a container runtime or an older kernel answers for the call itself; each may
// also be the folder's own answer.
bool mayBeRefusalOfTheCall(int err)
{
    return err == EPERM || err == ENOSYS || err == EINVAL || err == E2BIG || err == EACCES;
}

} // namespace

Directory Directory::open(const std::string& hostPath)
{
    int fd = openWithoutAtime(AT_FDCWD, hostPath.c_str(), baseFlags);
    return fd >= 0 ? Directory(fd, 0) : Directory(-1, errno);
}

Directory Directory::openBelow(const Directory& root, const char* relative)
{
    OpenBelowState state = openBelowState().load(std::memory_order_relaxed);
    if (state != OpenBelowState::Refused) {
        auto open = [&](int flags) {
            open_how how {};
            how.flags = std::uint64_t(flags);
            how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
            return openat2Call()(root.fd(), relative, &how, sizeof how);
        };
        int fd = openWithoutAtime(open, baseFlags | O_NOFOLLOW);
        if (fd >= 0) {
            if (state == OpenBelowState::Unknown)
                openBelowState().store(OpenBelowState::Works, std::memory_order_relaxed);
            return Directory(fd, 0);
        }
        const int err = errno;
        if (!mayBeRefusalOfTheCall(err) || state == OpenBelowState::Works)
            return Directory(-1, err == EXDEV ? ELOOP : err);
        // A seccomp filter answers a call it does not know with EPERM or the like, and an older
        // kernel may not know the call or a flag: tell that from a folder that refuses by
        // opening the root itself the same way.
        open_how how {};
        how.flags = std::uint64_t(baseFlags | O_NOFOLLOW);
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
        const UniqueFd probe(openat2Call()(root.fd(), ".", &how, sizeof how));
        if (probe.isOpen()) {
            openBelowState().store(OpenBelowState::Works, std::memory_order_relaxed);
            return Directory(-1, err);
        }
        openBelowState().store(OpenBelowState::Refused, std::memory_order_relaxed);
    }
    return openByNames(root, relative);
}

// One name at a time from root, never following a link: what openat2 resolves in one call.
Directory Directory::openByNames(const Directory& root, const char* relative)
{
    Directory current;
    const Directory* at = &root;
    std::string name;
    for (const char* from = relative;;) {
        const char* slash = std::strchr(from, '/');
        name.assign(from, slash ? std::size_t(slash - from) : std::strlen(from));
        Directory next = openAt(*at, name.c_str());
        if (!next.isOpen() || !slash)
            return next;
        current = std::move(next);
        at = &current;
        from = slash + 1;
    }
}

void Directory::setOpenat2ForTesting(Openat2 call)
{
    openat2Call() = call ? call : systemOpenat2;
    openBelowState().store(OpenBelowState::Unknown, std::memory_order_relaxed);
}

Directory Directory::openAt(const Directory& parent, const char* name)
{
    int fd = openWithoutAtime(parent.fd(), name, baseFlags | O_NOFOLLOW);
    return fd >= 0 ? Directory(fd, 0) : Directory(-1, errno);
}

Directory::Standing Directory::standing() const
{
    Standing standing;
    if (searchesEveryFolder()) {
        standing.maySearch = true;
        return standing;
    }
    static const uid_t user = ::geteuid();
    struct statx st { };
    if (::statx(fd(), "", AT_EMPTY_PATH, STATX_MODE | STATX_UID, &st) != 0)
        return standing;
    standing.maySearch = (st.stx_mask & (STATX_MODE | STATX_UID)) == (STATX_MODE | STATX_UID)
        && st.stx_uid == user && (st.stx_mode & S_IXUSR) != 0;
    standing.mountRoot = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
        && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return standing;
}

bool Directory::canEnter(const std::string& hostPath)
{
    return ::faccessat(AT_FDCWD, hostPath.c_str(), X_OK, AT_EACCESS) == 0;
}

bool Directory::canEnter(const Directory& parent, const char* name)
{
    return ::faccessat(parent.fd(), name, X_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace tolm
