# fish completion for tolvane; installed as share/fish/vendor_completions.d/tolvane.fish.

set -l tolvane_verbs open edit explore find print runas properties
set -l tolvane_shows 0 1 2 3 4 5 6 7 8 9 10 11 SW_HIDE Hide SW_SHOWNORMAL ShowNormal SW_NORMAL \
    Normal SW_SHOWMINIMIZED ShowMinimized Minimized SW_SHOWMAXIMIZED ShowMaximized Maximized \
    Maximize SW_SHOWNOACTIVATE ShowNoActivate NoActivate SW_SHOW Show SW_MINIMIZE Minimize \
    SW_SHOWMINNOACTIVE ShowMinNoActive MinNoActive SW_SHOWNA ShowNA SW_RESTORE Restore \
    SW_SHOWDEFAULT ShowDefault SW_FORCEMINIMIZE ForceMinimize

complete -c tolvane -s o -l operation -x -a "$tolvane_verbs" -d "Operation (shell verb)"
complete -c tolvane -s p -l params -x -d "Parameters for the program"
complete -c tolvane -s d -l directory -x -a "(__fish_complete_directories)" -d "Working directory"
complete -c tolvane -s s -l show-cmd -x -a "$tolvane_shows" -d "Show command"
# The value of -w is optional, but a word right after a bare -w is taken as its value, so only
# the two values are offered there (an option may follow as well).
complete -c tolvane -s w -l wait -x -a "finish idle" -d "Wait for the program"
complete -c tolvane -s t -l wait-time -x -a "infinite" -d "Time-out: 250, 1.5s, 2m, 1h, 1d, infinite"
complete -c tolvane -o hwnd -l window-handle -x -d "Parent window handle"
complete -c tolvane -s h -l help -d "Show the help"
complete -c tolvane -s V -l version -d "Show the version"
complete -c tolvane -l license -d "Show the licence"
complete -c tolvane -l home -d "Open the home page"
complete -c tolvane -l source -d "Open the source page"
