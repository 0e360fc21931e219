# fish completion for tolvane; installed as share/fish/vendor_completions.d/tolvane.fish.

set -l tolvane_verbs open edit explore find print runas properties
set -l tolvane_shows 0 1 2 3 4 5 6 7 8 9 10 11 SW_HIDE Hide SW_SHOWNORMAL ShowNormal SW_NORMAL \
    Normal SW_SHOWMINIMIZED ShowMinimized Minimized SW_SHOWMAXIMIZED ShowMaximized Maximized \
    Maximize SW_SHOWNOACTIVATE ShowNoActivate NoActivate SW_SHOW Show SW_MINIMIZE Minimize \
    SW_SHOWMINNOACTIVE ShowMinNoActive MinNoActive SW_SHOWNA ShowNA SW_RESTORE Restore \
    SW_SHOWDEFAULT ShowDefault SW_FORCEMINIMIZE ForceMinimize

# The value in the same word after "=": fish completes the long forms (--operation=edit) by
# itself; for a short one (-o=edit) it completes the text after the option letter, "=edit",
# which these offer as well.
function __tolvane_values --argument-names option
    printf '%s\n' $argv[2..-1]
    if string match -q -- "-$option=*" (commandline -ct)
        printf '=%s\n' $argv[2..-1]
    end
end
function __tolvane_directories
    set -l word (commandline -ct)
    if string match -q -- "-d=*" $word
        __fish_complete_directories (string sub -s 4 -- $word) | string replace -r -- '^' '='
    else
        __fish_complete_directories
    end
end

complete -c tolvane -s o -l operation -x -a "(__tolvane_values o $tolvane_verbs)" -d "Operation (shell verb)"
complete -c tolvane -s p -l params -x -d "Parameters for the program"
complete -c tolvane -s d -l directory -x -a "(__tolvane_directories)" -d "Working directory"
complete -c tolvane -s s -l show-cmd -x -a "(__tolvane_values s $tolvane_shows)" -d "Show command"
# The value of -w is optional, but a word right after a bare -w is taken as its value, so only
# the two values are offered there (an option may follow as well).
complete -c tolvane -s w -l wait -x -a "(__tolvane_values w finish idle)" -d "Wait for the program"
complete -c tolvane -s t -l wait-time -x -a "(__tolvane_values t infinite)" -d "Time-out: 250, 1.5s, 2m, 1h, 1d, infinite"
complete -c tolvane -o hwnd -l window-handle -x -d "Parent window handle"
complete -c tolvane -s h -l help -d "Show the help"
complete -c tolvane -s V -l version -d "Show the version"
complete -c tolvane -l license -d "Show the licence"
complete -c tolvane -l home -d "Open the home page"
complete -c tolvane -l source -d "Open the source page"

