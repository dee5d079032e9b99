// Whether folders exist, asked in runs as the terminal's query asks: the answers must be those
// of a stat of each path, before a folder is listed and after, whatever the entry is, with the
// next path told or not, and while the tree changes between one question and the next.

#include "FolderPresence.h"
#include "FileSystem.h"
#include "FixtureTree.h"

#include <functional>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolm;

namespace {

// Asks every path, the one after it told as next when tellNext, and compares with a stat of
// each path at that moment; before is run just before the question of that index.
void expectAsStat(const std::vector<std::string>& paths, bool tellNext,
    const std::function<void(size_t)>& before = {})
{
    FolderPresence presence;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (before)
            before(i);
        const std::string next = tellNext && i + 1 < paths.size() ? paths[i + 1] : std::string();
        EXPECT_EQ(presence.exists(paths[i], next), isExistingFolder(paths[i]))
            << paths[i] << (tellNext ? " (next told)" : "");
    }
}

} // namespace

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
    dir.symlink("loop", "top/loop");
    dir.mkdirp("top/link-to-folder-inside/x");
    for (const char* name : { "top/file", "top/link-to-folder", "top/link-to-file", "top/dangling",
             "top/sub1/deep", "top/sub1/none", "top", "none/sub", "top/file/x", "top/loop",
             "top/loop/x", "top/link-to-folder/../sub1", "top/./sub0", "top//sub0", "top/sub0/",
             "top/link-to-file/x" })
        paths.push_back(dir.path(name));
    // Odd names: blanks, a leading dash, a line end, bytes that are no UTF-8, the longest name.
    for (const std::string& name :
        { std::string(" lead and trail "), std::string("-n"), std::string("line\nend"),
            std::string("\xff\xfe"), std::string(255, 'n'), std::string("...") }) {
        dir.mkdirp("odd/" + name + "/in");
        paths.push_back(dir.path("odd/" + name));
        paths.push_back(dir.path("odd/" + name + "/in"));
    }
    paths.push_back("/");
    paths.push_back("relative/path");
    paths.push_back("");
    // The same paths again, in another order, the second time against the listings made.
    std::vector<std::string> asked = paths;
    asked.insert(asked.end(), paths.rbegin(), paths.rend());
    expectAsStat(asked, false);
    expectAsStat(asked, true);
}

TEST(FolderPresence, DeepAndLongPathsAreAnsweredAsAStatWould)
{
    test::FixtureTree dir;
    // Deeper than the folders held, and longer than a path that one walk takes (made a folder
    // at a time, relative to the last).
    std::vector<std::string> paths;
    std::string deep = dir.root();
    for (size_t depth = 0; depth < FolderPresence::MaxHeld + 8; ++depth) {
        deep += "/d" + std::to_string(depth);
        paths.push_back(deep);
    }
    dir.mkdirp(deep.substr(dir.root().size() + 1));
    const std::string name(200, 'l');
    int fd = ::open(dir.root().c_str(), O_PATH | O_DIRECTORY);
    std::string longPath = dir.root();
    while (longPath.size() < PATH_MAX + 400) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int inner = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY);
        ::close(fd);
        fd = inner;
        longPath += "/" + name;
        paths.push_back(longPath);
    }
    ::close(fd);
    expectAsStat(paths, true);
    expectAsStat(paths, false);
}

// Folders that the process may not read, or not search, or neither, and what lies under them,
// told or not which path comes next. Root may do all of that, so as root the questions are put
// by a child that has dropped to another user.
TEST(FolderPresence, AnswersAsAStatWouldForFoldersThatMayNotBeReadOrSearched)
{
    test::FixtureTree dir;
    std::vector<std::string> paths;
    for (const char* folder : { "read-only", "search-only", "neither", "neither/open" }) {
        paths.push_back(dir.path(folder));
        for (const char* sub : { "/a", "/b", "/c/d", "/c", "/gone" }) {
            if (sub != std::string("/gone"))
                dir.mkdirp(std::string(folder) + sub);
            paths.push_back(dir.path(std::string(folder) + sub));
        }
    }
    ::chmod(dir.root().c_str(), 0755);
    ::chmod(dir.path("read-only").c_str(), 0644);
    ::chmod(dir.path("search-only").c_str(), 0311);
    ::chmod(dir.path("neither").c_str(), 0);
    // Each answer as one byte: the presence's and the stat's, for both ways of asking.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::string answers;
        for (bool tellNext : { false, true }) {
            FolderPresence presence;
            for (size_t i = 0; i < paths.size(); ++i) {
                const std::string next = tellNext && i + 1 < paths.size() ? paths[i + 1] : "";
                answers += presence.exists(paths[i], next) ? '1' : '0';
                answers += isExistingFolder(paths[i]) ? '1' : '0';
            }
        }
        const bool written
            = ::write(out[1], answers.data(), answers.size()) == ssize_t(answers.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(out[1]);
    std::string answers;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        answers.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const char* folder : { "read-only", "search-only", "neither" })
        ::chmod(dir.path(folder).c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(answers.size(), 4 * paths.size());
    for (size_t i = 0; i < answers.size(); i += 2)
        EXPECT_EQ(answers[i], answers[i + 1])
            << paths[(i / 2) % paths.size()] << (i / 2 >= paths.size() ? " (next told)" : "");
    // The child was held to the folders' modes: read-only/a may not be reached.
    EXPECT_EQ(answers[3], '0') << paths[1];
}

// Folders of the list that have gone, or changed, in the time between one line and the next:
// each change is made just before its path (or one inside it) is asked.
TEST(FolderPresence, SeesChangesBetweenOneQuestionAndTheNext)
{
    test::FixtureTree dir;
    dir.mkdirp("elsewhere/x");
    std::vector<std::string> paths;
    struct Change {
        std::string folder; // relative; made with subfolders a and b before the run
        std::function<void(const std::string& path)> make; // the change, given the full path
    };
    const std::vector<Change> changes = {
        { "gone", [](const std::string& p) { ::rmdir((p + "/b").c_str()); } },
        { "tree-gone",
            [&](const std::string&) {
                // Its own folder and the rest of it, once the first subfolder was answered.
                dir.remove("tree-gone");
            } },
        { "to-file",
            [&](const std::string& p) {
                ::rmdir((p + "/b").c_str());
                dir.touch("to-file/b");
            } },
        { "to-link",
            [&](const std::string& p) {
                ::rmdir((p + "/b").c_str());
                dir.symlink(dir.path("elsewhere"), "to-link/b");
            } },
        { "to-dangling",
            [&](const std::string& p) {
                ::rmdir((p + "/b").c_str());
                dir.symlink(dir.path("none"), "to-dangling/b");
            } },
        { "made", [](const std::string& p) { ::mkdir((p + "/c").c_str(), 0755); } },
        { "unsearchable", [](const std::string& p) { ::chmod(p.c_str(), 0); } },
    };
    std::vector<std::pair<size_t, size_t>> at; // the change's index, made before this question
    for (size_t i = 0; i < changes.size(); ++i) {
        dir.mkdirp(changes[i].folder + "/a");
        dir.mkdirp(changes[i].folder + "/b");
        paths.push_back(dir.path(changes[i].folder));
        paths.push_back(dir.path(changes[i].folder + "/a"));
        at.emplace_back(i, paths.size());
        paths.push_back(dir.path(changes[i].folder + "/b"));
        paths.push_back(dir.path(changes[i].folder + "/b/x"));
        paths.push_back(dir.path(changes[i].folder + "/c"));
    }
    for (bool tellNext : { false, true }) {
        expectAsStat(paths, tellNext, [&](size_t question) {
            for (auto [change, before] : at)
                if (before == question)
                    changes[change].make(dir.path(changes[change].folder));
        });
        // Back as it was for the second run.
        for (const Change& change : changes) {
            ::chmod(dir.path(change.folder).c_str(), 0755);
            dir.remove(change.folder);
            dir.mkdirp(change.folder + "/a");
            dir.mkdirp(change.folder + "/b");
        }
    }
}

// The asks of path that it takes until presence answers as a stat does, ReopenAfter + 1 when it
// never does.
int asksUntilAsStat(FolderPresence& presence, const std::string& path)
{
    int asked = 1;
    while (presence.exists(path) != isExistingFolder(path) && asked <= FolderPresence::ReopenAfter)
        ++asked;
    return asked;
}

TEST(FolderPresence, AChangeThatTheFoldersHeldHideIsSeenOnceTheyAreOpenedAnew)
{
    test::FixtureTree dir;
    dir.mkdirp("top/old/kept");
    dir.mkdirp("listed/a");
    dir.mkdirp("listed/b");
    FolderPresence presence;
    const std::string kept = dir.path("top/old/kept");
    ASSERT_TRUE(presence.exists(kept));
    // Moved away and replaced by a link to a folder without it: a stat says gone at once; the
    // folder held still holds the name.
    ASSERT_EQ(::rename(dir.path("top/old").c_str(), dir.path("moved").c_str()), 0);
    dir.mkdirp("other");
    dir.symlink(dir.path("other"), "top/old");
    ASSERT_FALSE(isExistingFolder(kept));
    EXPECT_LE(asksUntilAsStat(presence, kept), FolderPresence::ReopenAfter);
    // A folder made in a folder listed since.
    ASSERT_TRUE(presence.exists(dir.path("listed/a")));
    ASSERT_TRUE(presence.exists(dir.path("listed/b")));
    dir.mkdirp("listed/c");
    EXPECT_LE(asksUntilAsStat(presence, dir.path("listed/c")), FolderPresence::ReopenAfter);
    // And the stale answers do not come back.
    EXPECT_FALSE(presence.exists(kept));
    EXPECT_TRUE(presence.exists(dir.path("listed/c")));
}
