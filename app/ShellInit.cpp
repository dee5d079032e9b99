#include "ShellInit.h"

namespace tolm {

std::string ShellInit::quoted(TerminalCommand::Shell shell, std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (shell == TerminalCommand::Shell::Fish && (c == '\'' || c == '\\'))
            out += std::string("\\") + c;
        else if (shell != TerminalCommand::Shell::Fish && c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string ShellInit::code(
    TerminalCommand::Shell shell, const std::string& functionName, const std::string& program)
{
    const std::string tolmwin = quoted(shell, program);
    std::string code;
    if (shell == TerminalCommand::Shell::Fish) {
        code = "function " + functionName
            + " --description 'change into the next folder that matches the text'\n"
              "    set -l tolm_dir ("
            + tolmwin
            + " cd $argv)\n"
              "    or return\n"
              "    builtin cd $tolm_dir\n"
              "end\n";
    } else {
        code = functionName
            + "() {\n"
              "    local tolm_dir\n"
              "    tolm_dir=$("
            + tolmwin
            + " cd \"$@\") && builtin cd -- \"$tolm_dir\"\n"
              "}\n";
    }
    code += completion(shell);
    return code;
}

} // namespace tolm
