/*
 * Maps the shorter spellings onto the methods of FixtureTree, which gets each name as a string
 * relative to the root.
 */
#include "ScratchDir.h"

#include <filesystem>

namespace tolm {

std::string ScratchDir::operator/(std::string_view name) const
{
    return FixtureTree::path(std::string(name));
}

std::string ScratchDir::mkdirs(std::string_view name) const
{
    return mkdirp(std::string(name));
}

std::string ScratchDir::write(std::string_view name, std::string_view bytes) const
{
    std::string full = *this / name;
    // For "win/a.ini" this makes the folder win; one that already exists is no error.
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    return touch(std::string(name), std::string(bytes));
}

std::string ScratchDir::read(std::string_view name) const
{
    return test::fileContent(*this / name);
}

} // namespace tolm
