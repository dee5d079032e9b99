#pragma once

namespace tolm {

// Ignores SIGXFSZ for the whole process, so that a write past the limit of file size (ulimit -f)
// fails with EFBIG and is reported like a full disk, instead of ending the process with a core
// dump in the middle of a list. Call once at the start of main.
void ignoreFileSizeSignal();

} // namespace tolm
