#pragma once

#include <string>
#include <string_view>

namespace tolm {

// Writes text to standard error as it is, whole (retrying on EINTR and short writes); a
// standard error that cannot be written is let be.
void writeStandardError(std::string_view text);

// text as a terminal can show it without being steered by it: a backslash doubled, every
// control byte as \xNN.
std::string printable(std::string_view text);

} // namespace tolm
