#include "DirectoryReader.h"
#include "Directory.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <memory>
#include <set>
#include <string>

using namespace tolm;

namespace {

std::set<std::string> namesByLibc(const std::string& path)
{
    std::set<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    while (const dirent* entry = ::readdir(dir))
        names.insert(entry->d_name);
    ::closedir(dir);
    return names;
}

} // namespace

// Every entry comes, whatever the size of the folder against the buffer: a batch ends the listing
// only when the filesystem's last position says that the folder ends there.
TEST(DirectoryReader, ListsEveryEntryOfFoldersSmallAndLargeWithBuffersOfAnySize)
{
    ScratchDir dir;
    dir.mkdirs("empty");
    dir.mkdirs("one/a");
    for (int i = 0; i < 3000; ++i) // over 32 KiB of entries: hashed in blocks, read in batches
        dir.mkdirs("many/a-folder-name-of-some-real-length-" + std::to_string(i));
    for (const char* folder : { "empty", "one", "many" }) {
        for (std::size_t size : { DirectoryReader::preferredBufferSize, std::size_t(512) }) {
            Directory directory = Directory::open(dir / folder);
            ASSERT_TRUE(directory.isOpen());
            auto buffer = std::make_unique<char[]>(size);
            DirectoryReader reader(directory, buffer.get(), size);
            std::multiset<std::string> listed;
            DirectoryReader::Entry entry;
            while (reader.next(entry))
                listed.insert(std::string(entry.name));
            const std::set<std::string> expected = namesByLibc(dir / folder);
            EXPECT_EQ(listed, std::multiset<std::string>(expected.begin(), expected.end()))
                << folder << " with " << size << " bytes";
            EXPECT_FALSE(reader.next(entry)) << "the end stays the end";
        }
    }
}
