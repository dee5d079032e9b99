#!/usr/bin/env bash
# The shell functions of `tolmwin init` as a user meets them: bash, zsh and fish run
# interactively in a terminal (a tmux pane), where Tab goes through each shell's own completion
# and the pick reads its answer from the terminal; fzf and the numbered menu both.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-shells.XXXXXX)
socket=tolm-e2e-shells-$$
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    tmux -L "$socket" capture-pane -p -t shell 2>/dev/null | sed 's/^/  | /' >&2 || true
    exit 1
}
for tool in tmux bash zsh fish fzf; do
    command -v $tool >/dev/null || fail "$tool is not installed (scripts/setup installs it)"
done

mkdir -p "$work"/c/TEMP "$work"/c/Music "$work/c/src/tolm/app" "$work/c/it's odd" "$work/c/My Docs" \
    "$work/c/Über" "$work/c/say \"hi\"" "$work"/d/TEMP "$work"/d/Musicals "$work"/win "$work"/home
printf '%s\r\n' 'C:\' 'C:\TEMP' 'C:\Music' 'C:\src' 'C:\src\tolm' 'C:\src\tolm\app' "C:\\it's odd" 'C:\My Docs' \
    'C:\Über' 'C:\say "hi"' 'D:\' 'D:\TEMP' 'D:\Musicals' >"$work/win/tolmwin.dat"
# More folders than a screenful of the menu.
for i in $(seq -w 1 60); do
    mkdir -p "$work/d/many/f$i"
    printf 'D:\\many\\f%s\r\n' "$i" >>"$work/win/tolmwin.dat"
done
# A PATH without fzf, for the numbered menu.
mkdir "$work/nofzf"
for program in /usr/bin/*; do
    [ "${program##*/}" = fzf ] || ln -s "$program" "$work/nofzf/"
done
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform

pane() { tmux -L "$socket" capture-pane -p -t shell; }
# Waits until the pane shows text (a fixed string); the deadline is for a hung shell only.
await() {
    local i
    for ((i = 0; i < 600; i++)); do
        pane | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "$2: the terminal never showed: $1"
}
keys() { tmux -L "$socket" send-keys -t shell "$@"; }
# Empties the line being edited (C-u, not C-c: an interrupt would flush what is typed next) and
# waits until the shell shows it empty: a key that comes while a shell still draws a list of
# matches can be taken by the list, so it is sent again until the line is seen empty.
clear_line() {
    local i
    for ((i = 0; i < 100; i++)); do
        ((i % 10 == 0)) && keys C-u
        pane | sed '/^ *$/d' | tail -n 1 | grep -qF -- "$1" || return 0
        sleep 0.05
    done
    fail "$shell: the line still holds $1"
}
# Types a command, Enter, and waits for the line it makes the shell print.
run() {
    keys -l "$1"
    keys Enter
    await "$2" "$3"
}
# The shell's current directory is $1, by a line that only this answer holds.
checks=0
at() {
    checks=$((checks + 1))
    run "echo \"at$checks:\$PWD|\"" "at$checks:$1|" "$2"
}
# Types a start, Tab, Enter: the shell changes into the folder the Tab gave.
completes_into() {
    keys -l "tcd $1"
    keys Tab
    sleep 0.3
    keys Enter
    at "$2" "$shell: tcd $1<Tab>"
}

# zsh-early: the init code before compinit, which defines compdef only afterwards.
for shell in bash zsh zsh-early fish; do
    pickers="fzf menu"
    case $shell in
    bash) start=(bash --norc --noprofile -i) init='eval "$("$TOLMWIN" init bash)"' ;;
    zsh) start=(zsh -f -i) init='autoload -U compinit; compinit -u -D; eval "$("$TOLMWIN" init zsh)"' ;;
    zsh-early)
        start=(zsh -f -i) init='eval "$("$TOLMWIN" init zsh)"; autoload -U compinit; compinit -u -D'
        pickers=fzf
        ;;
    fish) start=(fish --no-config -i) init='"$TOLMWIN" init fish | source' ;;
    esac
    for picker in $pickers; do
        path=$PATH
        [ $picker = menu ] && path=$work/nofzf
        rm -f "$work/win/tolmwin.ini"
        # A server of its own for each round: a client that reaches the last round's server while
        # it is still exiting fails with "server exited unexpectedly".
        socket=tolm-e2e-shells-$$-$shell-$picker
        tmux -L "$socket" -f /dev/null new-session -d -s shell -x 200 -y 50 \
            env -i HOME="$work/home" PATH="$path" TERM=xterm-256color LANG=C.UTF-8 TOLMWIN="$tolmwin" \
            TOLMWIN_WINDIR="$work/win" TOLMWIN_DRIVES="C=$work/c,D=$work/d" \
            QT_QPA_PLATFORM=no-such-platform "${start[@]}"
        keys -l "$init"
        keys Enter
        if [ $shell = fish ]; then
            run 'echo ready (math 6 \* 7)' "ready 42" "$shell: init"
        else
            run 'echo "ready $((6 * 7))"' "ready 42" "$shell: init"
        fi
        if [ $picker = fzf ]; then
            # Several matches are offered in the lookup's order, and the word stays as typed
            # (bash lists them at the second Tab).
            keys -l 'tcd mus'
            keys Tab
            [ $shell = bash ] && keys Tab
            await "$work/d/Musicals" "$shell: Tab after tcd mus lists the matches"
            pane | grep -qE "[#%>] tcd mus\$" || fail "$shell: the typed word changed"
            pane | grep -qF "$work/c/Music " || fail "$shell: Music is not offered"
            pane | grep -qE "/c/Music .*/d/Musicals" || fail "$shell: not in the lookup's order"
            clear_line 'tcd mus'
            # One match becomes that folder, quoted for the shell.
            keys -l 'tcd musica'
            keys Tab
            await "tcd $work/d/Musicals" "$shell: Tab after tcd musica"
            keys Enter
            at "$work/d/Musicals" "$shell: tcd of the completed path"
            keys -l "tcd it"
            keys Tab
            await "tcd $work/c/it\\'s\\ odd" "$shell: Tab quotes"
            keys Enter
            at "$work/c/it's odd" "$shell: tcd of a quoted path"
            # Quoted and escaped starts, a name with a double quote, and UTF-8.
            completes_into '"My D' "$work/c/My Docs"
            completes_into "'My D" "$work/c/My Docs"
            completes_into 'My\ D' "$work/c/My Docs"
            completes_into 'say' "$work/c/say \"hi\""
            completes_into '"say \"h' "$work/c/say \"hi\""
            completes_into 'Üb' "$work/c/Über"
            # The options of the words.
            keys -l 'tolmwin find --u'
            keys Tab
            await 'tolmwin find --unsorted' "$shell: find's options"
            clear_line 'tolmwin find'
            keys -l 'tolmwin SCANALL --ex'
            keys Tab
            await 'tolmwin SCANALL --exclude' "$shell: scanall's options"
            clear_line 'tolmwin SCANALL'
            # Paths as the shell types them, and home.
            run 'tcd src/tolm' "tcd src/tolm" "$shell: tcd src/tolm"
            at "$work/c/src/tolm" "$shell: tcd src/tolm"
            run 'tcd ..' "tcd .." "$shell: tcd .."
            at "$work/c/src" "$shell: tcd .."
            run 'tcd' "tcd" "$shell: tcd alone"
            at "$work/home" "$shell: tcd alone"
            # Several words that match nothing as a whole: parts of the path, in order.
            run 'tcd tolm app' "tcd tolm app" "$shell: several words"
            at "$work/c/src/tolm/app" "$shell: several words"
            # fzf: the matches of query, narrowed by typing, picked with Enter.
            keys -l 'tcdi temp'
            keys Enter
            await "2/2" "$shell: fzf lists the two matches"
            keys -l "'d/TEMP"
            await "1/2" "$shell: fzf narrows"
            keys Enter
            at "$work/d/TEMP" "$shell: tcdi through fzf"
            # tcdi alone: every folder, streamed into fzf; the pick is Start's place, so that
            # tcd steps on from it (round the list to C:\Music, not D:\Musicals after D:\TEMP).
            keys -l 'tcdi'
            keys Enter
            await "/73" "$shell: fzf lists every folder"
            keys -l "'Musicals"
            await "1/73" "$shell: fzf narrows every folder"
            keys Enter
            at "$work/d/Musicals" "$shell: tcdi alone through fzf"
            run 'tcd mus' 'tcd mus' "$shell: tcd after tcdi"
            at "$work/c/Music" "$shell: tcd steps on from the folder that tcdi picked"
        else
            # tcdi alone: the first screenful of every folder (the pane is 50 lines).
            keys -l 'tcdi'
            keys Enter
            await "number:" "$shell: the menu of every folder"
            pane | grep -qF "  3) $work/c/Music" || fail "$shell: the menu does not start at the top"
            pane | grep -qF "(the first 47)" || fail "$shell: the menu does not say it is cut"
            pane | grep -qF " 48) " && fail "$shell: the menu is longer than the screen"
            keys -l 3
            keys Enter
            at "$work/c/Music" "$shell: tcdi alone from the menu"
            run 'tcd mus' 'tcd mus' "$shell: tcd after tcdi"
            at "$work/d/Musicals" "$shell: tcd steps on from the folder that tcdi picked"
            keys C-l
            keys -l 'tcdi temp'
            keys Enter
            await "  2) $work/d/TEMP" "$shell: the menu numbers the matches"
            await "number:" "$shell: the menu"
            keys -l 2
            keys Enter
            at "$work/d/TEMP" "$shell: tcdi from the menu"
        fi
        if [ $shell = fish ]; then
            # fish's own cd keeps the history that prevd goes back through.
            run "tcd music; prevd; pwd; echo prev=\$dirprev[-1]" "prev=" "$shell: prevd"
            pane | grep -qF "$work/d/TEMP" || fail "fish: prevd did not go back"
        fi
        tmux -L "$socket" kill-server
    done
    echo "shells: $shell ok"
done
