#include "AtomicFile.h"

#include "FdRead.h"
#include "IoError.h"
#include "OpenRegularFile.h"
#include "UniqueFd.h"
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
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.isOpen())
        fail("Cannot create a file beside", path, errno);
    ::fchmod(fd.get(), 0644);
    int err = writeAll(fd.get(), bytes);
    if (!err && ::fsync(fd.get()) != 0)
        err = errno;
    // Closed whatever came before: a failed save must not leave its descriptor open.
    if (const int closeError = fd.close(); !err)
        err = closeError;
    if (err) {
        ::unlink(temp.c_str());
        fail("Cannot write", path, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        fail("Cannot replace", path, err);
    }
}

bool readWholeFile(const std::string& path, std::string& out, FollowLinks follow, size_t limit)
{
    out.clear();
    const UniqueFd fd
        = openRegularFile(path, O_RDONLY | (follow == FollowLinks::No ? O_NOFOLLOW : 0));
    if (!fd.isOpen())
        return false;
    char buffer[65536];
    while (out.size() < limit) {
        size_t n
            = readSome(fd.get(), buffer, std::min(sizeof buffer, limit - out.size()), path.c_str());
        if (n == 0)
            break;
        out.append(buffer, n);
    }
    return true;
}

} // namespace tolm
