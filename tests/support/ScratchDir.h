#pragma once

#include <string>
#include <string_view>

namespace tolm {

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() joined with a relative name.
    std::string operator/(std::string_view name) const;

    // Creates the folder and its parents (relative to path()); returns its full path.
    std::string mkdirs(std::string_view name) const;
    // Writes bytes to a file (relative to path()); returns its full path.
    std::string write(std::string_view name, std::string_view bytes) const;
    // The bytes of a file relative to path(), or "<missing>".
    std::string read(std::string_view name) const;

private:
    std::string m_path;
};

} // namespace tolm
