/*
 * Changes a real folder tree on disk, one random step at a time, and tells a callback which
 * folders each step touched. A step lists the tree afresh, draws a kind of change and the folders
 * it concerns, applies it, calls back and then logs it. The disk itself holds the state between
 * steps; the object keeps just the generator, a name counter and the log.
 */
#include "RandomChanges.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace tolm::test {

namespace fs = std::filesystem;

RandomChanges::RandomChanges(std::string root, std::string outside, unsigned seed)
    : m_root(std::move(root))
    , m_outside(std::move(outside))
    , m_random(seed)
    , m_log("seed " + std::to_string(seed) + "\n")
{
    // Folders are moved between the two places by rename, which does not cross file systems, so
    // outside must be on the same one as root.
    fs::create_directories(m_outside);
}

std::vector<std::string> RandomChanges::exclusionLines()
{
    return { "node_modules", "*.bak", "!.config" };
}

std::string RandomChanges::newName()
{
    static const char* const words[] = { "project", "Downloads", "src", "node_modules",
        "release-2026.bak", ".cache", ".config", "caf\xc3\xa9", "Photos 2026", "build", "x" };
    const std::string word = words[m_random() % std::size(words)];
    return word + "-" + std::to_string(++m_made) + (word.ends_with(".bak") ? ".bak" : "");
}

// The first entry is below itself, which callers skip with begin() + 1. Links to folders are left
// out, and a folder that cannot be read is listed without its contents.
std::vector<std::string> RandomChanges::folders(const std::string& below) const
{
    std::vector<std::string> found { below };
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(
             below, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            found.push_back(it->path().string());
    }
    return found;
}

// among must not be empty, as its size is the divisor.
std::string RandomChanges::pick(const std::vector<std::string>& among)
{
    return among[m_random() % among.size()];
}

void RandomChanges::populate(int count)
{
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> all = folders(m_root);
        std::string parent = pick(all);
        // Deep trees are few: most folders are made near the top.
        if (std::count(parent.begin() + long(m_root.size()), parent.end(), '/') > 4)
            parent = m_root;
        // A parent four levels down still gets a child, while one at five levels ("/a/b/c/d/e")
        // has been swapped for the root.
        fs::create_directory(parent + "/" + newName());
    }
}

std::string RandomChanges::step(const Changed& changed)
{
    const std::vector<std::string> all = folders(m_root);
    // Without the root, which must not be removed, renamed, moved or closed.
    std::vector<std::string> belowRoot(all.begin() + 1, all.end());
    std::string did;
    auto parentOf = [](const std::string& path) { return fs::path(path).parent_path().string(); };
    const unsigned kind = m_random() % 12;
    if (belowRoot.empty() || kind < 3) {
        const std::string parent = pick(all);
        std::string made = parent + "/" + newName();
        // Three new levels at once, yet just the existing parent is reported.
        if (kind == 1)
            made += "/" + newName() + "/" + newName();
        fs::create_directories(made);
        changed(parent, false);
        did = "mkdir -p " + made;
    } else if (kind == 3) {
        const std::string gone = pick(belowRoot);
        // An earlier step may have taken the permissions that remove_all needs to empty a folder.
        for (const std::string& folder : folders(gone))
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(gone);
        changed(parentOf(gone), false);
        did = "rm -r " + gone;
    } else if (kind == 4) {
        const std::string from = pick(belowRoot);
        const std::string to = parentOf(from) + "/" + newName();
        fs::rename(from, to);
        changed(parentOf(from), false);
        did = "mv " + from + " " + to;
    } else if (kind == 5) {
        const std::string from = pick(belowRoot);
        std::vector<std::string> targets;
        // A folder cannot move into itself or its own subtree. The added slash keeps siblings
        // eligible: for "x-1", "x-12" remains a target.
        for (const std::string& folder : all)
            if (folder != from && !folder.starts_with(from + "/"))
                targets.push_back(folder);
        if (targets.empty())
            return "nothing to move";
        const std::string to = pick(targets) + "/" + newName();
        fs::rename(from, to);
        changed(parentOf(from), false);
        changed(parentOf(to), false);
        did = "mv " + from + " " + to;
    } else if (kind == 6) {
        const std::string from = pick(belowRoot);
        const std::string to = m_outside + "/" + newName();
        fs::rename(from, to);
        changed(parentOf(from), false);
        did = "mv " + from + " " + to + " (out)";
    } else if (kind == 7) {
        std::vector<std::string> outside = folders(m_outside);
        // Entry 0 is m_outside itself, so a size of 1 means there is nothing to bring in and a
        // small tree is made first.
        std::string from = outside.size() > 1 ? pick({ outside.begin() + 1, outside.end() }) : "";
        if (from.empty()) {
            from = m_outside + "/" + newName();
            fs::create_directories(from + "/" + newName());
        }
        const std::string parent = pick(all);
        const std::string to = parent + "/" + newName();
        fs::rename(from, to);
        changed(parent, false);
        did = "mv " + from + " " + to + " (in)";
    } else if (kind <= 10) {
        static const fs::perms modes[]
            = { fs::perms::none, fs::perms::owner_all, fs::perms::owner_exec };
        // Kinds 8, 9 and 10 give modes 000, 700 and 100.
        const fs::perms mode = modes[kind - 8];
        const std::string folder = pick(belowRoot);
        fs::permissions(folder, mode);
        // The folder's own state changed, so it is reported itself, not its parent.
        changed(folder, true);
        char octal[8];
        std::snprintf(octal, sizeof octal, "%03o", unsigned(mode));
        did = std::string("chmod ") + octal + " " + folder;
    } else {
        const std::string parent = pick(all);
        std::ofstream(parent + "/file-" + std::to_string(++m_made) + ".txt") << "x";
        changed(parent, false);
        did = "touch a file in " + parent;
    }
    m_log += did + "\n";
    return did;
}

} // namespace tolm::test
