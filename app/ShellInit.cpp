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
    if [ "$#" -eq 0 ]; then
        tolm_dir=$(@TOLMWIN@ query --all | _tolm_pick)
    else
        tolm_dir=$(@TOLMWIN@ query -- "$@" | _tolm_pick)
    fi || return
    [ -n "$tolm_dir" ] || return 1
    tolm_dir=$(@TOLMWIN@ cd --picked "$tolm_dir" -- "$@") && builtin cd -- "$tolm_dir"
}
_tolm_pick() {
    if command -v fzf >/dev/null 2>&1; then
        command fzf --select-1 --exit-0
        return
    fi
    local tolm_list tolm_n tolm_count tolm_rows=$((${LINES:-24} - 3))
    ((tolm_rows > 0)) || tolm_rows=1
    tolm_list=$(command head -n "$((tolm_rows + 1))")
    [ -n "$tolm_list" ] || return 1
    tolm_count=$(printf '%s\n' "$tolm_list" | command wc -l)
    if [ "$tolm_count" -eq 1 ]; then
        printf '%s\n' "$tolm_list"
        return
    fi
    printf '%s\n' "$tolm_list" | command head -n "$tolm_rows" |
        command awk '{ printf "%3d) %s\n", NR, $0 }' >&2
    [ "$tolm_count" -gt "$tolm_rows" ] && printf '(the first %d)\n' "$tolm_rows" >&2
    printf 'number: ' >&2
    read -r tolm_n </dev/tty || return 1
    case $tolm_n in '' | *[!0-9]*) return 1 ;; esac
    [ "$tolm_n" -le "$tolm_rows" ] || return 1
    tolm_list=$(printf '%s\n' "$tolm_list" | command sed -n "${tolm_n}p")
    [ -n "$tolm_list" ] && printf '%s\n' "$tolm_list"
}
)sh";

// Completion of the folders: the text is every word typed so far (several words are tried as
// parts of the path). One match on the first word becomes that folder, quoted as the word was
// started; several are offered in the lookup's order and leave the word as it was typed.
// Readline puts the matches' common start in place of the word: the word itself among them
// keeps that start empty. A later word only lists them, since it stands for part of the text.
constexpr const char* BashCompletion = R"sh(_tolm_dequote() {
    local tolm_raw=$1 tolm_quote= tolm_i tolm_c
    REPLY=
    case $tolm_raw in \'* | \"*) tolm_quote=${tolm_raw:0:1} tolm_raw=${tolm_raw:1} ;; esac
    for ((tolm_i = 0; tolm_i < ${#tolm_raw}; tolm_i++)); do
        tolm_c=${tolm_raw:tolm_i:1}
        if [[ $tolm_quote == \' ]]; then
            [[ $tolm_c == \' ]] && continue
        elif [[ $tolm_c == \\ ]]; then
            ((tolm_i++))
            tolm_c=${tolm_raw:tolm_i:1}
        elif [[ $tolm_c == [\"\'] ]]; then
            continue
        fi
        REPLY+=$tolm_c
    done
}
_tolm_complete_dirs() {
    local tolm_word tolm_text= tolm_i
    local -a tolm_dirs
    for ((tolm_i = 1; tolm_i <= COMP_CWORD; tolm_i++)); do
        _tolm_dequote "${COMP_WORDS[tolm_i]}"
        tolm_text+=${tolm_text:+ }$REPLY
    done
    tolm_word=$REPLY
    [ -n "$tolm_word" ] || return
    mapfile -t tolm_dirs < <(@TOLMWIN@ query -- "$tolm_text" 2>/dev/null | command head -n 200)
    if ((${#tolm_dirs[@]} == 1 && COMP_CWORD == 1)); then
        compopt -o filenames
        COMPREPLY=("${tolm_dirs[@]}")
    elif ((${#tolm_dirs[@]})); then
        compopt -o nosort 2>/dev/null
        COMPREPLY=("${tolm_dirs[@]}" "$tolm_word")
    fi
}
complete -F _tolm_complete_dirs @NAME@ @NAME@i
)sh";

// zsh: the first Tab lists several matches and keeps the word; the next goes round them (on
// the first word). Before compinit there is no compdef: the next prompt registers them.
constexpr const char* ZshCompletion = R"sh(_tolm_complete_dirs() {
    local -a tolm_dirs
    local tolm_word=${(Q)PREFIX}${(Q)SUFFIX} tolm_text
    [[ -n $tolm_word ]] || return 1
    tolm_text=${(j: :)${(Q)words[2,CURRENT-1]}}
    tolm_text=${tolm_text:+$tolm_text }$tolm_word
    tolm_dirs=(${(f)"$(@TOLMWIN@ query -- "$tolm_text" 2>/dev/null | command head -n 200)"})
    (($#tolm_dirs)) || return 1
    if (($#tolm_dirs == 1 && CURRENT == 2)); then
        compadd -U -f -S "${compstate[quote]}/" -- $tolm_dirs
    else
        compadd -U -V tolm-folders -f -- $tolm_dirs
        [[ $compstate[old_list] == shown && $CURRENT == 2 ]] || compstate[insert]=
        compstate[list]='list force'
    fi
}
_tolm_compdef() {
    if (($+functions[compdef])); then
        compdef _tolm_complete_dirs @NAME@ @NAME@i
        compdef _tolmwin tolmwin
        add-zsh-hook -d precmd _tolm_compdef 2>/dev/null
    else
        autoload -Uz add-zsh-hook
        add-zsh-hook precmd _tolm_compdef
    fi
}
)sh";

// Called after the completion of the words, which defines _tolmwin.
constexpr const char* ZshRegistration = "_tolm_compdef\n";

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
function @NAME@i --description 'pick one of the folders that match the text, or of all'
    set -l tolm_dir
    if test (count $argv) -eq 0
        set tolm_dir (@TOLMWIN@ query --all | _tolm_pick)
    else
        set tolm_dir (@TOLMWIN@ query -- $argv | _tolm_pick)
    end
    or return
    test -n "$tolm_dir"; or return 1
    set tolm_dir (@TOLMWIN@ cd --picked $tolm_dir -- $argv)
    or return
    cd $tolm_dir
end
function _tolm_pick
    if command -q fzf
        command fzf --select-1 --exit-0
        return
    end
    # A command substitution would not read the function's standard input; read does. The
    # menu is the first screenful.
    set -l tolm_lines 24
    set -q LINES; and set tolm_lines $LINES
    set -l tolm_rows (math "max(1, $tolm_lines - 3)")
    set -l tolm_list
    while test (count $tolm_list) -le $tolm_rows; and read -l tolm_line
        set -a tolm_list $tolm_line
    end
    test (count $tolm_list) -gt 0; or return 1
    if test (count $tolm_list) -eq 1
        echo $tolm_list[1]
        return
    end
    set -l tolm_shown (math "min($tolm_rows, "(count $tolm_list)")")
    for i in (seq $tolm_shown)
        printf '%3d) %s\n' $i $tolm_list[$i] >&2
    end
    test (count $tolm_list) -gt $tolm_rows; and printf '(the first %d)\n' $tolm_rows >&2
    read -P 'number: ' tolm_n </dev/tty; or return 1
    string match -qr '^[0-9]+$' -- $tolm_n; or return 1
    test $tolm_n -ge 1 -a $tolm_n -le $tolm_shown; or return 1
    echo $tolm_list[$tolm_n]
end
# The token as typed, quotes and escapes undone (an open quote too). fish inserts a chosen
# folder in place of the token: only the first word is completed, since a later one stands for
# part of the text.
function _tolm_complete_dirs
    test (count (commandline -opc)) -eq 1; or return
    set -l tolm_token (commandline -ct)
    set -l tolm_word (string unescape -- $tolm_token; or string unescape -- $tolm_token\"
        or string unescape -- $tolm_token\')
    test -n "$tolm_word"; or return
    @TOLMWIN@ query -- $tolm_word 2>/dev/null | command head -n 200
end
complete -c @NAME@ -f -k -a '(_tolm_complete_dirs)'
complete -c @NAME@i -f -k -a '(_tolm_complete_dirs)'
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
    if (shell == TerminalCommand::Shell::Zsh)
        code += ZshRegistration;
    return code;
}

} // namespace tolm
