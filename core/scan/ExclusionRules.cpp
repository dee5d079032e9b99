/*
 * Turns lines of text into an ordered list of rules and a separate list of problems. The file, the
 * defaults and extra lines all go through addLine, which appends at most one rule or one problem
 * for a line and goes on after a malformed one. The order of m_rules is the order of the lines,
 * and FolderExclusions depends on it to let a later line win. The editor's functions carry the
 * lines unparsed, so that remarks and malformed lines survive being edited.
 */
#include "ExclusionRules.h"

#include "AtomicFile.h"
#include "IoError.h"
#include "WindowsDirectory.h"

#include <cerrno>
#include <cstring>

namespace tolm {

namespace {

std::string_view trimmed(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    // A character that is not blank was found above, so the search from the end finds one too and
    // the length cannot wrap.
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool holdsControlByte(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative and pass for control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// The path with its slashes single and none at the end; empty when a component is "." or "..",
// which would make the line name another folder than it seems to.
std::string normalPath(std::string_view path)
{
    std::string normal;
    std::size_t from = 0;
    while (from < path.size()) {
        std::size_t end = path.find('/', from);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view component = path.substr(from, end - from);
        if (component == "." || component == "..")
            return {};
        if (!component.empty()) {
            normal += '/';
            normal.append(component);
        }
        from = end + 1;
    }
    // "//srv///data/" gives "/srv/data". A path of slashes alone gives "/", so an empty result can
    // only mean a refused component.
    return normal.empty() ? "/" : normal;
}

// Empty lines are kept, since line numbers are counted from the result: "a\n\nb\n" gives "a", ""
// and "b", with nothing after the last line feed.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(from, end - from);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        from = end + 1;
    }
    return lines;
}

} // namespace

std::string ExclusionRules::Problem::text() const
{
    return source + (line ? ":" + std::to_string(line) : std::string()) + ": " + reason
        + (line ? "; the line is ignored" : "");
}

const std::vector<std::string>& ExclusionRules::defaultLines()
{
    static const std::vector<std::string> lines { "/tmp", "/var/tmp", "/var/cache", "/var/spool" };
    return lines;
}

std::string ExclusionRules::pathIn(const std::string& windowsDirectory)
{
    return joinPath(windowsDirectory, FileName);
}

ExclusionRules ExclusionRules::fromText(std::string_view text, const std::string& source)
{
    ExclusionRules rules;
    std::size_t number = 0;
    for (const std::string& line : splitLines(text))
        rules.addLine(line, source, ++number);
    return rules;
}

ExclusionRules ExclusionRules::fromDirectory(const std::string& windowsDirectory)
{
    const std::string path = pathIn(windowsDirectory);
    std::string text;
    std::string failure;
    try {
        if (readWholeFile(path, text))
            return fromText(text, path);
        // A missing file leaves failure empty, so the defaults then apply without a problem being
        // reported.
        if (errno != ENOENT)
            failure = std::strerror(errno);
    } catch (const IoError& e) {
        failure = e.what();
    }
    ExclusionRules rules;
    for (const std::string& line : defaultLines())
        rules.addLine(line, path, 0);
    if (!failure.empty())
        rules.m_problems.push_back(
            { path, 0, "cannot be read (" + failure + "); the default exclusions apply" });
    return rules;
}

std::vector<std::string> ExclusionRules::linesForEditing(const std::string& windowsDirectory)
{
    const std::string path = pathIn(windowsDirectory);
    std::string text;
    if (readWholeFile(path, text))
        return splitLines(text);
    // Falling back to the defaults here would let the editor save them over rules that it could
    // not show.
    if (errno != ENOENT)
        throw IoError("Cannot read " + path + ": " + std::strerror(errno));
    return defaultLines();
}

void ExclusionRules::write(
    const std::string& windowsDirectory, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append(line).push_back('\n');
    writeFileAtomically(pathIn(windowsDirectory), text);
}

void ExclusionRules::addLine(std::string_view line, const std::string& source, std::size_t number)
{
    line = trimmed(line);
    if (line.empty() || line.front() == '#')
        return;
    // Captures line by reference after the trimming, so the problem quotes the text without the
    // blanks around it.
    auto problem = [&](std::string reason) {
        m_problems.push_back({ source, number, std::move(reason) + ": " + std::string(line) });
    };
    if (holdsControlByte(line))
        return problem("a control character cannot stand in a folder's name or path");
    if (line.front() == '/') {
        std::string path = normalPath(line);
        if (path.empty())
            return problem("a path with a . or .. in it");
        m_rules.push_back({ Kind::Path, std::move(path) });
        return;
    }
    const bool letIn = line.front() == '!';
    // Trimmed again, so that "! cache" lets in "cache". "!/srv" leaves "/srv" as its pattern,
    // which the slash check below refuses.
    const std::string_view pattern = letIn ? trimmed(line.substr(1)) : line;
    if (pattern.empty())
        return problem("a ! with no folder name after it");
    if (pattern.find('/') != std::string_view::npos)
        return problem(letIn ? "a ! line takes a folder name, not a path"
                             : "a folder name cannot hold a slash (a path begins with one)");
    m_rules.push_back({ letIn ? Kind::LetIn : Kind::Name, std::string(pattern) });
}

} // namespace tolm
