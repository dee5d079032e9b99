#pragma once

#include <optional>
#include <string>

namespace tolm {

// A text of the terminal words read as the shell's cd would read a directory: "~" and "~/..."
// (the home), "~user/...", "-" (the previous directory), absolute, or relative to the current
// directory as the shell names it (PWD, so that ".." leaves a symbolic link the way it came in).
class ShellPath {
public:
    // The values of HOME, PWD and OLDPWD; empty for unset.
    ShellPath(std::string home, std::string pwd, std::string oldpwd);

    // The directory that text names, as an absolute path without "." or ".." parts; nothing
    // when it names none that exists.
    std::optional<std::string> directory(const std::string& text) const;

private:
    std::optional<std::string> expanded(const std::string& text) const;
    std::string currentDirectory() const;

    std::string m_home;
    std::string m_pwd;
    std::string m_oldpwd;
};

} // namespace tolm
