#pragma once

#include "DirectorySearch.h"

namespace tolm {

// The real backend: open(O_DIRECTORY | O_NOFOLLOW) and getdents64 with a large buffer (one per
// thread). Safe to call from several threads at once.
class SystemDirectorySearch : public DirectorySearch {
public:
    bool search(const std::string& hostPath, bool driveRoot, const EntryCallback& onEntry) override;
};

} // namespace tolm
