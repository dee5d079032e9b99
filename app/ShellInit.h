#pragma once

#include "TerminalCommand.h"

#include <string>
#include <string_view>

namespace tolm {

// The shell code of "tolmwin init": a function that runs "tolmwin cd" with its arguments and
// changes into the folder printed, only when cd succeeded; one named after it with an "i" that
// lets the user pick among the matches of "tolmwin query" (with fzf when it is there, else from
// a numbered menu); the completion of both with the matching folders; then the completion of
// the words.
class ShellInit {
public:
    // functionName must be a valid function name (TerminalCommand checks it); program is the
    // tolmwin to run, quoted for the shell here.
    static std::string code(
        TerminalCommand::Shell shell, const std::string& functionName, const std::string& program);

    // The completion script for the shell, as installed under packaging/completions.
    static std::string_view completion(TerminalCommand::Shell shell);

    // text as one word of the shell: single-quoted, the quotes inside escaped.
    static std::string quoted(TerminalCommand::Shell shell, std::string_view text);
};

} // namespace tolm
