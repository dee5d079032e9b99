#pragma once

#include <string_view>

namespace tolm {

// Writes text to standard error as it is, whole (retrying on EINTR and short writes); a
// standard error that cannot be written is let be.
void writeStandardError(std::string_view text);

} // namespace tolm
