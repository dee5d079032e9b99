#pragma once

#include "FixtureTree.h"

#include <string>
#include <string_view>

namespace tolm {

// A fixture tree with the shorter spelling some tests use: dir / "name", write() that makes
// the parents, read() of a file in it.
class ScratchDir : public test::FixtureTree {
public:
    const std::string& path() const { return root(); }
    // path() joined with a relative name.
    std::string operator/(std::string_view name) const;

    // Creates the folder and its parents (relative to path()); returns its full path.
    std::string mkdirs(std::string_view name) const;
    // Writes bytes to a file (relative to path()), making its parents; returns its full path.
    std::string write(std::string_view name, std::string_view bytes) const;
    // The bytes of a file relative to path(), or "<missing>".
    std::string read(std::string_view name) const;
};

} // namespace tolm
