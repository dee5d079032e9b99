# bash completion for tolmwin
_tolmwin() {
    local cur=${COMP_WORDS[COMP_CWORD]} choices=
    if ((COMP_CWORD == 1)); then
        choices="open cd query find init scanall scanexcept tray --help --version"
    else
        case ${COMP_WORDS[1]} in
        open) [[ $cur == -* ]] && choices="--explore --" ;;
        cd) [[ $cur == -* ]] && choices="--" ;;
        query | find) [[ $cur == -* ]] && choices="-0 --" ;;
        init)
            if ((COMP_CWORD == 2)); then
                choices="bash zsh fish"
            elif [[ ${COMP_WORDS[COMP_CWORD - 1]} != --cmd ]]; then
                choices="--cmd"
            fi
            ;;
        esac
    fi
    COMPREPLY=($(compgen -W "$choices" -- "$cur"))
}
complete -F _tolmwin tolmwin
