#pragma once

#include "DirectorySearch.h"

#include <memory>

namespace tolm {

// The real backend: open(O_DIRECTORY | O_NOFOLLOW) and getdents64 with a large buffer (one per
// thread). Safe to call from several threads at once. Its sessions keep the folders above the
// last one open and open the next folder relative to the nearest of them, so a run of folders
// in the list's order costs one short open each, and close what they leave in batches.
class SystemDirectorySearch : public DirectorySearch {
public:
    SystemDirectorySearch();
    ~SystemDirectorySearch() override;

    bool search(const std::string& hostPath, bool driveRoot, const EntryCallback& onEntry) override;
    std::unique_ptr<Session> session(unsigned sharers) override;
};

} // namespace tolm
