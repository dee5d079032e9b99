#include "StandardError.h"

#include "WriteAll.h"

#include <unistd.h>

namespace tolm {

void writeStandardError(std::string_view text)
{
    writeAll(STDERR_FILENO, text);
}

} // namespace tolm
