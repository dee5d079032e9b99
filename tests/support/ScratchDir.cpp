#include "ScratchDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tolm {

ScratchDir::ScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tolm-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // Tests may leave read-only entries behind; removal works on their parents' rights.
    std::filesystem::remove_all(m_path, ignored);
}

std::string ScratchDir::operator/(std::string_view name) const
{
    return m_path + "/" + std::string(name);
}

std::string ScratchDir::mkdirs(std::string_view name) const
{
    std::string full = *this / name;
    std::filesystem::create_directories(full);
    return full;
}

std::string ScratchDir::write(std::string_view name, std::string_view bytes) const
{
    std::string full = *this / name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + full);
    return full;
}

std::string ScratchDir::read(std::string_view name) const
{
    std::ifstream in(*this / name, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

} // namespace tolm
