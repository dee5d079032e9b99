#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The folders that a scan leaves out, as the lines of tolmwin.exclude give them: a line that
// begins with '/' is a host path, "!NAME" lets a name pattern in again and "!/PATH" a host
// path, any other line is a folder-name pattern; blank lines and those that begin with '#' say
// nothing. The default lines stand before every file's, and a later line wins over an earlier
// one. A line that cannot be read is kept as a problem and otherwise ignored.
class ExclusionRules {
public:
    enum class Kind {
        Path, // text: an absolute path without "." or "..", slashes single, none at the end
        Name, // text: a folder-name pattern (NamePattern)
        LetIn, // text: a folder-name pattern let in again
        LetInPath, // text: a host path let in again, as Path
    };
    struct Rule {
        Kind kind;
        std::string text;
        bool operator==(const Rule&) const = default;
    };
    struct Problem {
        std::string source; // the file, or the option the line came from
        std::size_t line; // from 1; 0 for the file as a whole
        std::string reason; // the line's bytes in it are made safe to show (shownLine)
        bool ignored = true; // false for a warning about a line that stands
        // "source:line: reason; the line is ignored", without the line for the whole file and
        // without the end for a warning.
        std::string text() const;
    };

    static constexpr const char* FileName = "tolmwin.exclude";
    // A longer file is refused whole: it would cost the scan more than it leaves out.
    static constexpr std::size_t MaxFileSize = 1024 * 1024;

    // The lines that stand before every file's: the trees that hold nobody's folders and
    // change all day.
    static const std::vector<std::string>& defaultLines();

    // The file's path in the directory of the program's files.
    static std::string pathIn(const std::string& windowsDirectory);

    // The defaults, then the rules of the file in windowsDirectory when there is one. A file
    // that exists but cannot be read, or is longer than MaxFileSize, is a problem, and the
    // defaults alone stand.
    static ExclusionRules fromDirectory(const std::string& windowsDirectory);

    // The rules of the lines of text (LF or CR LF, a UTF-8 byte order mark skipped), named
    // source in their problems; without the defaults.
    static ExclusionRules fromText(std::string_view text, const std::string& source);

    // The lines that the editor shows: the file's, none when there is none. Throws IoError
    // when the file exists but cannot be read or is longer than MaxFileSize.
    static std::vector<std::string> linesForEditing(const std::string& windowsDirectory);

    // Writes lines as the whole file, at once: the old file stays whole on any failure
    // (IoError).
    static void write(const std::string& windowsDirectory, const std::vector<std::string>& lines);

    // Adds one line after the others; number is its place in source, for its problem.
    void addLine(std::string_view line, const std::string& source, std::size_t number);

    // The line as a problem shows it: control bytes and bytes that are no UTF-8 written as
    // \xNN, so that no terminal takes them as commands, and cut after 60 characters.
    static std::string shownLine(std::string_view line);

    const std::vector<Rule>& rules() const { return m_rules; }
    // The lines that were ignored, and the files that could not be used, in their order.
    const std::vector<Problem>& problems() const { return m_problems; }
    // Lines that leave out every folder below every drive's root (such as "*"), with no "!"
    // line after them that lets some in again.
    const std::vector<Problem>& warnings() const { return m_warnings; }

private:
    std::vector<Rule> m_rules;
    std::vector<Problem> m_problems;
    std::vector<Problem> m_warnings;
};

} // namespace tolm
