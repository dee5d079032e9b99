// Whether folders exist, asked in runs as the terminal's query asks: the answers must be those
// of a stat of each path, before a folder is listed and after, whatever the entry is.

#include "FolderPresence.h"
#include "FileSystem.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(FolderPresence, AnswersAsAStatOfEachPathWould)
{
    test::FixtureTree dir;
    // Enough subfolders that the folder gets listed; gone ones, a file, links among them.
    std::vector<std::string> paths;
    for (int i = 0; i < 3 * FolderPresence::AskedBeforeListing; ++i) {
        std::string name = "top/sub" + std::to_string(i);
        if (i % 3 != 2)
            dir.mkdirp(name);
        paths.push_back(dir.path(name));
    }
    dir.mkdirp("top/sub1/deep");
    dir.touch("top/file");
    dir.symlink(dir.path("top/sub0"), "top/link-to-folder");
    dir.symlink(dir.path("top/file"), "top/link-to-file");
    dir.symlink(dir.path("none"), "top/dangling");
    for (const char* name : { "top/file", "top/link-to-folder", "top/link-to-file", "top/dangling",
             "top/sub1/deep", "top/sub1/none", "top", "none/sub", "top/file/x" })
        paths.push_back(dir.path(name));
    paths.push_back("/");
    paths.push_back("relative/path");
    // The same paths again, in another order, the second time against the listings kept.
    std::vector<std::string> asked = paths;
    asked.insert(asked.end(), paths.rbegin(), paths.rend());
    FolderPresence presence;
    for (const std::string& path : asked)
        EXPECT_EQ(presence.exists(path), isExistingFolder(path)) << path;
}
