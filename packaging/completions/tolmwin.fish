# fish completion for tolmwin
# The first word, in lower case (the scan words are taken in any case), when it is the given one
# and no -- has ended the options.
function __tolmwin_word
    set -l tokens (commandline -opc)
    contains -- -- $tokens[3..]; and return 1
    set -q tokens[2]; and contains -- (string lower -- $tokens[2]) $argv
end
complete -c tolmwin -f
complete -c tolmwin -n __fish_use_subcommand -a open -d 'open the next matching folder'
complete -c tolmwin -n __fish_use_subcommand -a cd -d 'print the next matching folder'
complete -c tolmwin -n __fish_use_subcommand -a query -d 'print every matching folder'
complete -c tolmwin -n __fish_use_subcommand -a find -d 'print the files that match a mask'
complete -c tolmwin -n __fish_use_subcommand -a init -d 'print shell code for a cd function'
complete -c tolmwin -n __fish_use_subcommand -a index -d 'make the index of the directory list anew'
complete -c tolmwin -n __fish_use_subcommand -a drives -d 'print the drive letters'
complete -c tolmwin -n __fish_use_subcommand -a watch -d 'keep the directory list fresh'
complete -c tolmwin -n __fish_use_subcommand -a scanall -d 'scan every drive'
complete -c tolmwin -n __fish_use_subcommand -a scanexcept -d 'scan every drive but some'
complete -c tolmwin -n __fish_use_subcommand -a tray -d 'start in the system tray'
complete -c tolmwin -n __fish_use_subcommand -l help -s h -d 'print the help'
complete -c tolmwin -n __fish_use_subcommand -l version -d 'print the version'
complete -c tolmwin -n '__tolmwin_word open' -l explore -d 'a two-pane view'
complete -c tolmwin -n '__tolmwin_word query find' -s 0 -d 'end each path with NUL'
complete -c tolmwin -n '__tolmwin_word find' -l unsorted -d 'print as they are found'
complete -c tolmwin -n '__tolmwin_word query' -l all -d 'every folder of the list'
complete -c tolmwin -n '__tolmwin_word query' -l count -d 'print how many lines match'
complete -c tolmwin -n '__tolmwin_word cd' -l picked -r -d 'record a folder picked from query'
complete -c tolmwin -n '__tolmwin_word init; and not __fish_seen_subcommand_from bash zsh fish' -a 'bash zsh fish'
complete -c tolmwin -n '__tolmwin_word init' -l cmd -x -d 'the name of the function'
complete -c tolmwin -n '__tolmwin_word watch' -l watch-limit -x -d 'the most folders watched'
complete -c tolmwin -n '__tolmwin_word scanall scanexcept' -l exclude -x -d 'leave out folders so named'
