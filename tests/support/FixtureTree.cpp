/*
 * Builds and removes a temporary folder tree for tests, and reads files back for comparison. The
 * constructor fixes the root, and the member functions resolve their relative paths against it
 * through path(). Setup errors throw, while cleanup ignores errors.
 */
#include "FixtureTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tolm::test {

namespace fs = std::filesystem;

FixtureTree::FixtureTree()
{
    // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tolm-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
}

FixtureTree::~FixtureTree()
{
    std::error_code ec;
    // Tests may leave folders without permissions behind.
    for (auto it = fs::recursive_directory_iterator(m_root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Rights are added before increment() descends, since a folder of mode 0 could not be
        // opened. Links are skipped because permissions() would follow them and change a target
        // that may lie outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_root, ec);
}

std::string FixtureTree::path(const std::string& relative) const
{
    return relative.empty() ? m_root : m_root + "/" + relative;
}

std::string FixtureTree::mkdirp(const std::string& relative) const
{
    std::string p = path(relative);
    fs::create_directories(p);
    return p;
}

std::string FixtureTree::touch(const std::string& relative, const std::string& content) const
{
    std::string p = path(relative);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed open, as with a missing parent folder, also ends here.
    if (!out)
        throw std::runtime_error("cannot write " + p);
    return p;
}

void FixtureTree::symlink(const std::string& target, const std::string& relative) const
{
    fs::create_symlink(target, path(relative));
}

void FixtureTree::remove(const std::string& relative) const
{
    fs::remove_all(path(relative));
}

std::string fileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream out;
    // An empty file sets the fail bit of out, but str() still gives an empty string.
    out << in.rdbuf();
    return out.str();
}

bool fileExists(const std::string& path)
{
    // access() follows links, so a dangling link counts as missing.
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    // "a\r\n\r\nb" gives "a", "" and "b<no crlf>"; "a\r\n" gives just "a", and an empty text no
    // lines.
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no crlf>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

} // namespace tolm::test
