/*
 * Builds the shell code that "tolmwin init" prints. code() quotes the program for the shell, fills
 * it and the function name into the templates and appends the completion script of the words. bash
 * and zsh share their functions and differ in the folder completion, while fish has one template
 * for both. In the generated code the picking function pipes the matches of query into _tolm_pick
 * and changes into the line that comes back.
 */
#include "ShellInit.h"

namespace tolm {

namespace {

// Replaces every @TOLMWIN@ and @NAME@ of a template.
std::string filled(std::string code, const std::string& tolmwin, const std::string& name)
{
    // One key is replaced throughout before the next is begun. With the name "tcd", "@NAME@i() {"
    // becomes "tcdi() {".
    for (const auto& [key, value] :
        { std::pair<std::string, const std::string&> { "@TOLMWIN@", tolmwin },
            std::pair<std::string, const std::string&> { "@NAME@", name } }) {
        // The search goes on behind the inserted value. A value that holds its own key would
        // otherwise be found again and the loop would not end.
        for (size_t at = code.find(key); at != std::string::npos;
             at = code.find(key, at + value.size()))
            code.replace(at, key.size(), value);
    }
    return code;
}

// bash and zsh: no text goes home and "-" back, as for cd; a text that names a directory is
// taken by tolmwin cd as it is. The pick reads its answer from the terminal, since the matches
// come on standard input.
constexpr const char* PosixCode = R"sh(@NAME@() {
    if [ "$#" -eq 0 ]; then
        builtin cd
    elif [ "$#" -eq 1 ] && [ "$1" = - ]; then
        builtin cd -
    else
        local tolm_dir
        tolm_dir=$(@TOLMWIN@ cd "$@") && builtin cd -- "$tolm_dir"
    fi
}
@NAME@i() {
    local tolm_dir
    tolm_dir=$(@TOLMWIN@ query "$@" | _tolm_pick) && [ -n "$tolm_dir" ] && builtin cd -- "$tolm_dir"
}
_tolm_pick() {
    if command -v fzf >/dev/null 2>&1; then
        command fzf --select-1 --exit-0
        return
    fi
    local tolm_list tolm_n
    tolm_list=$(command cat)
    [ -n "$tolm_list" ] || return 1
    if [ "$(printf '%s\n' "$tolm_list" | command wc -l)" -eq 1 ]; then
        printf '%s\n' "$tolm_list"
        return
    fi
    printf '%s\n' "$tolm_list" | command awk '{ printf "%3d) %s\n", NR, $0 }' >&2
    printf 'number: ' >&2
    read -r tolm_n </dev/tty || return 1
    case $tolm_n in '' | *[!0-9]*) return 1 ;; esac
    tolm_list=$(printf '%s\n' "$tolm_list" | command sed -n "${tolm_n}p")
    [ -n "$tolm_list" ] && printf '%s\n' "$tolm_list"
}
)sh";

// IFS is a newline alone, so that a folder name with blanks stays one match. "--" keeps a typed
// word with a leading dash from being read as an option, and an empty word offers nothing. At most
// 200 folders are taken, since a short text can match very many. "-o filenames" makes bash quote
// the matches as file names.
constexpr const char* BashCompletion = R"sh(_tolm_complete_dirs() {
    local cur=${COMP_WORDS[COMP_CWORD]} IFS=$'\n'
    [ -n "$cur" ] || return
    COMPREPLY=($(@TOLMWIN@ query -- "$cur" 2>/dev/null | command head -n 200))
}
complete -o filenames -F _tolm_complete_dirs @NAME@ @NAME@i
)sh";

// The (f) flag splits the output at newlines only. compadd needs -U because query also matches in
// the middle of a name or path, and zsh would otherwise drop the folders that do not begin with
// the typed text. compdef exists only once zsh's completion system is loaded; without the test the
// generated code would fail in a shell that has not loaded it.
constexpr const char* ZshCompletion = R"sh(_tolm_complete_dirs() {
    local -a tolm_dirs
    [[ -n $PREFIX$SUFFIX ]] || return 1
    tolm_dirs=(${(f)"$(@TOLMWIN@ query -- "$PREFIX$SUFFIX" 2>/dev/null | command head -n 200)"})
    compadd -U -f -- $tolm_dirs
}
if (($+functions[compdef])); then
    compdef _tolm_complete_dirs @NAME@ @NAME@i
fi
)sh";

// fish: through fish's own cd, so that prevd and $dirprev see the change.
constexpr const char* FishCode
    = R"sh(function @NAME@ --description 'change into the next folder that matches the text'
    if test (count $argv) -eq 0
        cd
    else if test "$argv" = -
        cd -
    else
        set -l tolm_dir (@TOLMWIN@ cd $argv)
        or return
        cd $tolm_dir
    end
end
function @NAME@i --description 'pick one of the folders that match the text'
    set -l tolm_dir (@TOLMWIN@ query $argv | _tolm_pick)
    or return
    test -n "$tolm_dir"; and cd $tolm_dir
end
function _tolm_pick
    if command -q fzf
        command fzf --select-1 --exit-0
        return
    end
    # A command substitution would not read the function's standard input; read does.
    set -l tolm_list
    while read -l tolm_line
        set -a tolm_list $tolm_line
    end
    test (count $tolm_list) -gt 0; or return 1
    if test (count $tolm_list) -eq 1
        echo $tolm_list[1]
        return
    end
    for i in (seq (count $tolm_list))
        printf '%3d) %s\n' $i $tolm_list[$i] >&2
    end
    read -P 'number: ' tolm_n </dev/tty; or return 1
    string match -qr '^[0-9]+$' -- $tolm_n; or return 1
    test $tolm_n -ge 1 -a $tolm_n -le (count $tolm_list); or return 1
    echo $tolm_list[$tolm_n]
end
function _tolm_complete_dirs
    set -l tolm_token (commandline -ct)
    test -n "$tolm_token"; or return
    @TOLMWIN@ query -- $tolm_token 2>/dev/null | command head -n 200
end
complete -c @NAME@ -f -a '(_tolm_complete_dirs)'
complete -c @NAME@i -f -a '(_tolm_complete_dirs)'
)sh";

} // namespace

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
    // The templates use @TOLMWIN@ bare as a command word, so the quotes have to come with the
    // value; a path with blanks would fall apart without them.
    const std::string tolmwin = quoted(shell, program);
    std::string code;
    switch (shell) {
    case TerminalCommand::Shell::Fish:
        code = filled(FishCode, tolmwin, functionName);
        break;
    case TerminalCommand::Shell::Bash:
        code = filled(PosixCode, tolmwin, functionName)
            + filled(BashCompletion, tolmwin, functionName);
        break;
    case TerminalCommand::Shell::Zsh:
        code = filled(PosixCode, tolmwin, functionName)
            + filled(ZshCompletion, tolmwin, functionName);
        break;
    }
    code += completion(shell);
    return code;
}

} // namespace tolm
