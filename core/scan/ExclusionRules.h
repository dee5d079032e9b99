#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The folders that a scan leaves out, as the lines of tolmwin.exclude give them: a line that
// begins with '/' is a host path, "!NAME" lets a name pattern in again, any other line is a
// folder-name pattern; blank lines and those that begin with '#' say nothing. A later line wins
// over an earlier one. A line that cannot be read is kept as a problem and otherwise ignored.
class ExclusionRules {
public:
    enum class Kind {
        Path, // text: an absolute path without "." or "..", slashes single, none at the end
        Name, // text: a folder-name pattern (NamePattern)
        LetIn, // text: a folder-name pattern let in again
    };
    struct Rule {
        Kind kind;
        std::string text;
        bool operator==(const Rule&) const = default;
    };
    struct Problem {
        std::string source; // the file, or the option the line came from
        std::size_t line; // from 1; 0 for the file as a whole
        std::string reason;
        // "source:line: reason; the line is ignored", or without the line for the whole file.
        std::string text() const;
    };

    static constexpr const char* FileName = "tolmwin.exclude";

    // The lines that stand when there is no file: the trees that hold nobody's folders and
    // change all day.
    static const std::vector<std::string>& defaultLines();

    // The file's path in the directory of the program's files.
    static std::string pathIn(const std::string& windowsDirectory);

    // The rules of the file in windowsDirectory, or the defaults when there is none. A file
    // that exists but cannot be read is a problem, and the defaults stand.
    static ExclusionRules fromDirectory(const std::string& windowsDirectory);

    // The rules of the lines of text (LF or CR LF), named source in their problems.
    static ExclusionRules fromText(std::string_view text, const std::string& source);

    // The lines that the editor shows: the file's, or the defaults when there is none. Throws
    // IoError when the file exists but cannot be read.
    static std::vector<std::string> linesForEditing(const std::string& windowsDirectory);

    // Writes lines as the whole file, at once: the old file stays whole on any failure
    // (IoError).
    static void write(const std::string& windowsDirectory, const std::vector<std::string>& lines);

    // Adds one line after the others; number is its place in source, for its problem.
    void addLine(std::string_view line, const std::string& source, std::size_t number);

    const std::vector<Rule>& rules() const { return m_rules; }
    const std::vector<Problem>& problems() const { return m_problems; }

private:
    std::vector<Rule> m_rules;
    std::vector<Problem> m_problems;
};

} // namespace tolm
