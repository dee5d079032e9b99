#include "UniqueFd.h"

#include <cerrno>

namespace tolm {

int UniqueFd::close() noexcept
{
    if (m_fd < 0)
        return 0;
    // Linux frees the descriptor even when close fails: it is never tried again.
    const int rc = ::close(release());
    return rc == 0 || errno == EINTR ? 0 : errno;
}

} // namespace tolm
