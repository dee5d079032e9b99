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

// The list was replaced by another writer while it was being revised: the revision was dropped,
// and may be made again from the list now in place.
class ListChanged : public ListBusy {
public:
    using ListBusy::ListBusy;
};

} // namespace tolm
