#pragma once

#include <string>
#include <vector>

namespace tolm::test {

// A temporary directory tree for one test, removed with everything in it on destruction.
class FixtureTree {
public:
    FixtureTree();
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    const std::string& root() const { return m_root; }

    // root()/relative, with '/' separators.
    std::string path(const std::string& relative) const;

    // Creates the directory relative and its missing parents; returns its path.
    std::string mkdirp(const std::string& relative) const;

    // Creates (or overwrites) a file with the given content; parents must exist.
    std::string touch(const std::string& relative, const std::string& content = {}) const;

    void symlink(const std::string& target, const std::string& relative) const;
    void remove(const std::string& relative) const; // recursively

private:
    std::string m_root;
};

// The whole content of a file, or nothing when it cannot be read ("<missing>").
std::string fileContent(const std::string& path);
bool fileExists(const std::string& path);

// Lines of a CR LF text (the CR LF removed); a last line without CR LF is kept with a "<no crlf>"
// mark so tests notice it.
std::vector<std::string> crlfLines(const std::string& text);

} // namespace tolm::test
