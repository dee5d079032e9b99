#pragma once

#include <stdexcept>
#include <string>

namespace tolm {

// An input/output or conversion failure that abandons the current operation; the caller (the
// application's general error handler, or the worker-thread component) reports or swallows it.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The list files are held by another writer (another scan, an append): nothing was changed, and
// the same request may succeed later.
class ListBusy : public IoError {
public:
    using IoError::IoError;
};

} // namespace tolm
