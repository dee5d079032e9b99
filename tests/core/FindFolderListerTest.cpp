#include "FindFolderLister.h"
#include "DirectorySearch.h"
#include "DriveMap.h"
#include "IoError.h"
#include "LineReader.h"
#include "WildcardMask.h"

#include <gtest/gtest.h>

#include <string>

using namespace tolm;

namespace {

// Every folder holds the names "<folder>.txt" and "other".
class NamingSearch : public DirectorySearch {
public:
    bool search(const std::string& hostPath, bool, const EntryCallback& onEntry) override
    {
        const std::string leaf = hostPath.substr(hostPath.rfind('/') + 1);
        return onEntry(leaf + ".txt") && onEntry("other");
    }
};

} // namespace

TEST(FindFolderLister, AReadErrorComesAfterEveryFolderReadBeforeIt)
{
    // 300 lines, then the list cannot be read further.
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "C:\\f" + std::to_string(i) + "\r\n";
    bool delivered = false;
    LineReader list([&](char* buffer, std::size_t capacity) -> std::size_t {
        if (delivered)
            throw IoError("Cannot read the directory list: Input/output error");
        delivered = true;
        EXPECT_GE(capacity, bytes.size());
        bytes.copy(buffer, bytes.size());
        return bytes.size();
    });
    DriveMap drives;
    drives.set('C', "/c");
    NamingSearch search;
    const WildcardMask mask("*.txt");
    FindFolderLister lister(drives, search, mask, list, 3);
    for (int i = 0; i < 300; ++i) {
        const FindFolderLister::Folder* folder = lister.next();
        ASSERT_NE(folder, nullptr) << i;
        const std::string name = "f" + std::to_string(i);
        EXPECT_EQ(folder->line, "C:\\" + name);
        ASSERT_EQ(folder->ends.size(), 1u);
        EXPECT_EQ(folder->name(0), name + ".txt");
    }
    EXPECT_THROW(lister.next(), IoError);
}
