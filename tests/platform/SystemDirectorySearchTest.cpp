#include "SystemDirectorySearch.h"

#include "FixtureTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolm;

namespace {

// What a search reported: whether the folder opened, and its names in the order given.
std::string listing(bool opened, const std::vector<std::string>& names)
{
    std::string out = opened ? "open:" : "closed:";
    for (const std::string& name : names)
        out += " " + name;
    return out;
}

template <typename Search> std::string searchOf(Search& search, const std::string& path, bool root)
{
    std::vector<std::string> names;
    bool opened = search.search(path, root, [&](std::string_view name) {
        names.emplace_back(name);
        return true;
    });
    // The system's order is its own; "." and ".." come first either way.
    if (names.size() > 2 && names[0] == ".")
        std::sort(names.begin() + 2, names.end());
    else
        std::sort(names.begin(), names.end());
    return listing(opened, names);
}

} // namespace

// A session opens folders relative to those above it: down a branch, back up to a sibling,
// across to another branch, the same folder twice, a folder that became a link, one that is
// gone, one that cannot be read, and a second drive inside the first. It must report what a
// search of each full path on its own reports.
TEST(SystemDirectorySearch, ASessionReportsWhatEachSearchAloneDoes)
{
    test::FixtureTree tree;
    for (const char* dir : { "c/a/b/c", "c/a/b2", "c/d/e", "c/locked", "c/mnt/x" })
        tree.mkdirp(dir);
    tree.touch("c/a/file.txt");
    tree.touch("c/a/b/c/deep.txt");
    tree.touch("c/d/e/e.txt");
    tree.touch("c/mnt/x/x.txt");
    tree.symlink(tree.path("c/d"), "c/a/link");
    ::chmod(tree.path("c/locked").c_str(), 0);
    const std::string c = tree.path("c");
    const std::vector<std::pair<std::string, bool>> order = { { c, true }, { c + "/a", false },
        { c + "/a/b", false }, { c + "/a/b/c", false }, { c + "/a/b2", false },
        { c + "/d/e", false }, { c + "/a/b/c", false }, { c + "/a/b/c", false },
        { c + "/a/link", false }, { c + "/a/gone", false }, { c + "/locked", false },
        { c + "/mnt", true }, { c + "/mnt/x", false }, { c + "/a", false } };

    SystemDirectorySearch search;
    for (unsigned sharers : { 1u, 1000000u }) { // plenty of descriptors, and as few as can be
        std::unique_ptr<DirectorySearch::Session> session = search.session(sharers);
        for (const auto& [path, root] : order)
            EXPECT_EQ(searchOf(*session, path, root), searchOf(search, path, root)) << path;
    }
    EXPECT_EQ(searchOf(search, c + "/a/link", false), "closed:");
    if (::geteuid() != 0) {
        EXPECT_EQ(searchOf(search, c + "/locked", false), "closed:");
    }
    ::chmod(tree.path("c/locked").c_str(), 0755);
}
