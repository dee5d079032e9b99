# bash completion for tolmwin
_tolmwin() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} choices= i
    if ((COMP_CWORD == 1)); then
        choices="open cd query find init index drives watch scanall scanexcept tray --help --version"
    else
        # Options stand before the text; after -- there are none.
        for ((i = 2; i < COMP_CWORD; i++)); do
            [[ ${COMP_WORDS[i]} == -- ]] && return
        done
        case ${COMP_WORDS[1],,} in
        open) [[ $cur == -* ]] && choices="--explore --" ;;
        cd) [[ $cur == -* ]] && choices="--picked --" ;;
        query) [[ $cur == -* ]] && choices="-0 --all --count --" ;;
        find) [[ $cur == -* ]] && choices="-0 --unsorted --" ;;
        init)
            if ((COMP_CWORD == 2)); then
                choices="bash zsh fish"
            elif [[ $prev != --cmd ]]; then
                choices="--cmd"
            fi
            ;;
        watch) [[ $prev != --watch-limit ]] && choices="--watch-limit" ;;
        scanall | scanexcept)
            # After --exclude comes a pattern; scanexcept's letters are the user's to type.
            [[ $prev == --exclude ]] && return
            [[ $cur == -* || ${COMP_WORDS[1],,} == scanall ]] && choices="--exclude"
            ;;
        esac
    fi
    COMPREPLY=($(compgen -W "$choices" -- "$cur"))
}
complete -F _tolmwin tolmwin
