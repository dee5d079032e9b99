/*
 * Finds the directory a text names in three steps: expanded() replaces "-" and "~", a relative
 * result is put behind currentDirectory(), and directory() tidies the path and checks that the
 * folder exists. A step that has no answer ends the search with nothing.
 */
#include "ShellPath.h"

#include "FileSystem.h"

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace tolm {

ShellPath::ShellPath(std::string home, std::string pwd, std::string oldpwd)
    : m_home(std::move(home))
    , m_pwd(std::move(pwd))
    , m_oldpwd(std::move(oldpwd))
{ }

std::string ShellPath::currentDirectory() const
{
    // PWD is the shell's name for the current directory only while it still names it.
    if (!m_pwd.empty() && m_pwd.front() == '/' && canonicalPath(m_pwd) == canonicalPath("."))
        return m_pwd;
    std::error_code error;
    std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string() : here.string();
}

std::optional<std::string> ShellPath::expanded(const std::string& text) const
{
    if (text == "-")
        return m_oldpwd.empty() ? std::nullopt : std::optional(m_oldpwd);
    // front() needs a text that is not empty; directory() has turned empty ones away.
    if (text.front() != '~')
        return text;
    size_t slash = text.find('/');
    // For "~ann/src" slash is 4, user is "ann" and rest is "/src"; for "~" both are empty.
    std::string user = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string rest = slash == std::string::npos ? std::string() : text.substr(slash);
    if (user.empty())
        return m_home.empty() ? std::nullopt : std::optional(m_home + rest);
    struct passwd* entry = ::getpwnam(user.c_str());
    if (!entry || !entry->pw_dir)
        return std::nullopt;
    return std::string(entry->pw_dir) + rest;
}

std::optional<std::string> ShellPath::directory(const std::string& text) const
{
    if (text.empty())
        return std::nullopt;
    std::optional<std::string> path = expanded(text);
    if (!path || path->empty())
        return std::nullopt;
    std::filesystem::path full(*path);
    if (full.is_relative()) {
        std::string here = currentDirectory();
        if (here.empty())
            return std::nullopt;
        full = std::filesystem::path(here) / full;
    }
    // Works on the text alone, without following links: from /home/link, "../x" is /x wherever
    // link points... in the shell's view, /home/x.
    std::string normal = full.lexically_normal().string();
    // "docs/" keeps its slash through the step above, so it is cut here; the root "/" must keep
    // its own.
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    if (!isExistingFolder(normal))
        return std::nullopt;
    return normal;
}

} // namespace tolm
