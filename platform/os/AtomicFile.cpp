/*
 * Writing goes through a temporary file that takes the target's name only as the last step, so a
 * failure before that leaves the target alone. Reading collects chunks until the file ends or the
 * limit is reached.
 */
#include "AtomicFile.h"

#include "FdRead.h"
#include "IoError.h"
#include "OpenRegularFile.h"
#include "WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolm {

namespace {
[[noreturn]] void fail(const std::string& what, const std::string& path, int err)
{
    throw IoError(what + " " + path + ": " + std::strerror(err));
}
} // namespace

void writeFileAtomically(const std::string& path, std::string_view bytes)
{
    // A name of its own for each writer: two processes rewriting at once must not share one
    // temporary file, and a planted link at a fixed name must not be followed.
    std::string temp = path + ".XXXXXX";
    // Replaces the six X in place, so temp holds the real name afterwards for the rename and the
    // clean-up.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        fail("Cannot create a file beside", path, errno);
    ::fchmod(fd, 0644);
    if (int err = writeAll(fd, bytes)) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail("Cannot write", path, err);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail("Cannot write", path, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, since unlink may overwrite errno.
        int err = errno;
        ::unlink(temp.c_str());
        fail("Cannot replace", path, err);
    }
}

bool readWholeFile(const std::string& path, std::string& out, FollowLinks follow, size_t limit)
{
    // A failed open therefore leaves out empty, while a read error leaves the bytes read so far in
    // it.
    out.clear();
    int fd = openRegularFile(path, O_RDONLY | (follow == FollowLinks::No ? O_NOFOLLOW : 0));
    if (fd < 0)
        return false;
    char buffer[65536];
    try {
        while (out.size() < limit) {
            // With a limit of 100000 the first read asks for 65536 bytes and the next for at most
            // 34464. The loop condition keeps the subtraction above zero.
            size_t n
                = readSome(fd, buffer, std::min(sizeof buffer, limit - out.size()), path.c_str());
            if (n == 0)
                break;
            out.append(buffer, n);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

} // namespace tolm
