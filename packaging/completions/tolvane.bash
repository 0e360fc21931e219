# bash completion for tolvane                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/tolvane; needs nothing beyond bash itself.

_tolvane() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" equals=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # bash splits "-w=finish" at "=" (COMP_WORDBREAKS): the option then stands two words back.
  if [[ $cur == "=" ]]; then
    equals=1
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    equals=1
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  local verbs="open edit explore find print runas properties"
  local shows="0 1 2 3 4 5 6 7 8 9 10 11 SW_HIDE Hide SW_SHOWNORMAL ShowNormal SW_NORMAL Normal
    SW_SHOWMINIMIZED ShowMinimized Minimized SW_SHOWMAXIMIZED ShowMaximized Maximized Maximize
    SW_SHOWNOACTIVATE ShowNoActivate NoActivate SW_SHOW Show SW_MINIMIZE Minimize
    SW_SHOWMINNOACTIVE ShowMinNoActive MinNoActive SW_SHOWNA ShowNA SW_RESTORE Restore
    SW_SHOWDEFAULT ShowDefault SW_FORCEMINIMIZE ForceMinimize"
  local options="-o --operation -p --params -d --directory -s --show-cmd -w --wait -t
    --wait-time -hwnd --window-handle -h --help -V --version --license --home --source"

  local IFS=$'\n'
  case $prev in
    -o | --operation)
      COMPREPLY=($(IFS=' ' compgen -W "$verbs" -- "$cur")); return ;;
    -s | --show-cmd)
      COMPREPLY=($(IFS=$' \n' compgen -W "$shows" -- "$cur")); return ;;
    -w | --wait)
      # The value is optional: after a bare -w the next word may be an option as well.
      [[ $equals ]] && options=""
      COMPREPLY=($(IFS=$' \n' compgen -W "finish idle $options" -- "$cur")); return ;;
    -t | --wait-time)
      COMPREPLY=($(IFS=' ' compgen -W "infinite" -- "$cur")); return ;;
    -d | --directory)
      compopt -o filenames 2>/dev/null
      COMPREPLY=($(compgen -d -- "$cur")); return ;;
    -p | --params | -hwnd | --window-handle)
      return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(IFS=$' \n' compgen -W "$options" -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _tolvane tolvane tolvane.exe
