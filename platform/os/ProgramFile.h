#pragma once

#include "UniqueFd.h"

#include <optional>
#include <string>

namespace tolm {

// A program file in a folder, held through the folder's descriptor, so that what was checked is
// what runs even when a folder above is renamed meanwhile. Move-only; owns the descriptor.
class ProgramFile {
public:
    enum class Trust {
        Any, // any executable regular file
        Owned, // and the folder and the file belong to root or to this user, and neither may
               // be written by its group or by others
    };

    // The executable regular file name in folder (no symbolic link at name); nothing when there
    // is none or trust refuses it.
    static std::optional<ProgramFile> find(
        const std::string& folder, const char* name, Trust trust);

    ProgramFile(ProgramFile&& other) noexcept = default;
    ProgramFile& operator=(ProgramFile&& other) noexcept = default;
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;
    ~ProgramFile() = default;

    const std::string& path() const { return m_path; }

    // Replaces this process by the program with argv and the environment. Returns only when
    // that failed, with the errno.
    int exec(char** argv) const;

private:
    ProgramFile(UniqueFd folder, std::string name, std::string path);

    UniqueFd m_folder;
    std::string m_name;
    std::string m_path;
};

} // namespace tolm
