/*
 * Turns lines of text into an ordered list of rules, with a separate list of problems for the
 * lines it had to refuse. Both loading routes split their text with splitLines() and pass line
 * after line to addLine(), which trims, checks and classifies it. Rules are appended in reading
 * order and that order is their precedence, so the defaults must go in before a file's lines.
 * linesForEditing() and write() work on raw lines without parsing them, so remarks, blank lines
 * and refused lines survive an edit.
 */
#include "ExclusionRules.h"

#include "AtomicFile.h"
#include "IoError.h"
#include "WindowsDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tolm {

namespace {

// Strips blanks and tabs at both ends only. The result points into the caller's text, and a line
// of nothing but blanks gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Bytes from 0x80 up pass, so names in UTF-8 are accepted. A tab inside the line is refused, since
// trimmed() removes only those at the ends.
bool holdsControlByte(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// The path with its slashes single and none at the end; empty when a component is "." or "..",
// which would make the line name another folder than it seems to.
std::string normalPath(std::string_view path)
{
    // Rebuilt component by component, empty ones dropped: "/srv//data/" becomes "/srv/data". "/"
    // and "//" have no component at all and come out as "/", which keeps the empty result free to
    // mean a refused path.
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
    return normal.empty() ? "/" : normal;
}

std::vector<std::string> splitLines(std::string_view text)
{
    // An editor's byte order mark is no part of the first line.
    if (text.starts_with("\xef\xbb\xbf"))
        text.remove_prefix(3);
    // Blank lines are kept so that the numbers in problems agree with the file, while a final line
    // feed adds none: "a\n\nb\n" gives "a", "" and "b".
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

// The bytes of the UTF-8 sequence that begins text, or 0 when it is not one.
std::size_t sequenceLength(std::string_view text)
{
    // Reads the first byte unchecked, so text must not be empty.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1
        : lead >= 0xc2 && lead <= 0xdf     ? 2
        : lead >= 0xe0 && lead <= 0xef     ? 3
        : lead >= 0xf0 && lead <= 0xf4     ? 4
                                           : 0;
    // The length has to be checked before the loop below, which would otherwise read past a
    // sequence cut off at the end of the text.
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xc0) != 0x80)
            return 0;
    // Overlong forms, surrogates and what lies past U+10FFFF.
    if ((lead == 0xe0 && byte(1) < 0xa0) || (lead == 0xed && byte(1) >= 0xa0)
        || (lead == 0xf0 && byte(1) < 0x90) || (lead == 0xf4 && byte(1) >= 0x90))
        return 0;
    return length;
}

// Every name matches a pattern of stars with at most one '?': names are never empty.
bool matchesEveryName(std::string_view pattern)
{
    return pattern.find('*') != std::string_view::npos
        && pattern.find_first_not_of("*?") == std::string_view::npos
        && std::count(pattern.begin(), pattern.end(), '?') <= 1;
}

} // namespace

std::string ExclusionRules::Problem::text() const
{
    return source + (line ? ":" + std::to_string(line) : std::string()) + ": " + reason
        + (line && ignored ? "; the line is ignored" : "");
}

std::string ExclusionRules::shownLine(std::string_view line)
{
    static constexpr std::size_t shownCharacters = 60;
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < line.size();) {
        // Tested before the next character is added, so a line of exactly 60 is shown whole and
        // the dots appear only with a 61st. A character written as escapes still counts as one.
        if (characters++ == shownCharacters)
            return shown + "...";
        const std::size_t length = sequenceLength(line.substr(at));
        const unsigned char byte = static_cast<unsigned char>(line[at]);
        // C0 and C1 controls and DEL are commands to a terminal, not characters.
        const bool control = byte < 0x20 || byte == 0x7f
            || (byte == 0xc2 && length == 2 && static_cast<unsigned char>(line[at + 1]) < 0xa0);
        if (length && !control) {
            shown.append(line.substr(at, length));
            at += length;
            continue;
        }
        // A byte that begins no valid sequence has length 0 but must still be stepped over, or the
        // loop would never end. A C1 control takes both its bytes: 0xc2 0x85 is shown as \xc2\x85.
        for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i, ++at) {
            const unsigned char b = static_cast<unsigned char>(line[at]);
            shown += { '\\', 'x', hex[b >> 4], hex[b & 15] };
        }
    }
    return shown;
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
    // The number advances for blank and remark lines too, although addLine() makes no rule of
    // them.
    for (const std::string& line : splitLines(text))
        rules.addLine(line, source, ++number);
    return rules;
}

ExclusionRules ExclusionRules::fromDirectory(const std::string& windowsDirectory)
{
    const std::string path = pathIn(windowsDirectory);
    ExclusionRules rules;
    for (const std::string& line : defaultLines())
        rules.addLine(line, path, 0);
    std::string text;
    std::string failure;
    try {
        // The limit passed is one byte above MaxFileSize, which tells a file of exactly 1048576
        // bytes, still accepted, from a longer one.
        if (readWholeFile(path, text, FollowLinks::Yes, MaxFileSize + 1)) {
            if (text.size() <= MaxFileSize) {
                std::size_t number = 0;
                for (const std::string& line : splitLines(text))
                    rules.addLine(line, path, ++number);
                // Leaves before the failure check; every other way out of the try block ends with
                // the defaults alone.
                return rules;
            }
            failure = "it is longer than 1 MiB";
        } else if (errno != ENOENT) {
            // A missing file is the normal case and leaves failure empty, so no problem is noted.
            // errno must be read before another call can change it.
            failure = std::strerror(errno);
        }
    } catch (const IoError& e) {
        failure = e.what();
    }
    if (!failure.empty())
        rules.m_problems.push_back(
            { path, 0, "cannot be read (" + failure + "); the default exclusions alone apply" });
    return rules;
}

std::vector<std::string> ExclusionRules::linesForEditing(const std::string& windowsDirectory)
{
    // Unlike fromDirectory(), failures are thrown here: an empty result would look like a missing
    // file, and saving it would replace the lines that could not be read.
    const std::string path = pathIn(windowsDirectory);
    std::string text;
    if (readWholeFile(path, text, FollowLinks::Yes, MaxFileSize + 1)) {
        if (text.size() > MaxFileSize)
            throw IoError("Cannot read " + path + ": it is longer than 1 MiB");
        return splitLines(text);
    }
    if (errno != ENOENT)
        throw IoError("Cannot read " + path + ": " + std::strerror(errno));
    return {};
}

void ExclusionRules::write(
    const std::string& windowsDirectory, const std::vector<std::string>& lines)
{
    std::string text;
    // Each line ends in a plain line feed, so a file read with CR LF or a byte order mark is saved
    // without them. No lines give an empty file.
    for (const std::string& line : lines)
        text.append(line).push_back('\n');
    writeFileAtomically(pathIn(windowsDirectory), text);
}

// Warnings depend on order: "*" adds one, a later "!work" clears all so far, and another "*" after
// that adds one again.
void ExclusionRules::addLine(std::string_view line, const std::string& source, std::size_t number)
{
    line = trimmed(line);
    if (line.empty() || line.front() == '#')
        return;
    // Captures line after trimming, so problems quote the trimmed text.
    auto problem = [&](std::string reason) {
        m_problems.push_back({ source, number, std::move(reason) + ": " + shownLine(line) });
    };
    if (holdsControlByte(line))
        return problem("a control character cannot stand in a folder's name or path");
    const bool letIn = line.front() == '!';
    // Blanks after the mark do not count: "! work" is the same rule as "!work".
    const std::string_view text = letIn ? trimmed(line.substr(1)) : line;
    if (text.empty())
        return problem("a ! with no folder name after it");
    if (text.front() == '/') {
        std::string path = normalPath(text);
        if (path.empty())
            return problem("a path with a . or .. in it");
        m_rules.push_back({ letIn ? Kind::LetInPath : Kind::Path, std::move(path) });
    } else if (text.find('/') != std::string_view::npos) {
        // Reached for text such as "a/b", which is neither an absolute path nor a single folder
        // name.
        return problem(letIn ? "a ! line takes a folder name or a path that begins with a slash"
                             : "a folder name cannot hold a slash (a path begins with one)");
    } else {
        m_rules.push_back({ letIn ? Kind::LetIn : Kind::Name, std::string(text) });
    }
    // A line that lets folders in again brings some below each root back.
    if (letIn)
        m_warnings.clear();
    else if (matchesEveryName(text))
        m_warnings.push_back({ source, number,
            "every folder's name matches this, so the scan lists the drives' roots alone: "
                + shownLine(line),
            false });
}

} // namespace tolm
