# bash completion for tolvane                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/tolvane; needs nothing beyond bash itself.

# Adds to COMPREPLY each word of the list (one word a line) that begins with $2; with $3 = i,
# in any letter case. Each candidate stays one word: nothing is split or globbed.
_tolvane_words() {
  local word prefix=$2
  [[ $3 == i ]] && prefix=${prefix,,}
  while IFS= read -r word; do
    [[ -n $word ]] || continue
    if [[ $3 == i ]]; then
      [[ ${word,,} == "$prefix"* ]] && COMPREPLY+=("$word")
    else
      [[ $word == "$prefix"* ]] && COMPREPLY+=("$word")
    fi
  done <<<"$1"
}

# Adds the files (with $2 = d, the folders) whose names begin with $1. The glob keeps every name
# whole, a line break or a "*" in it included; a leading "~" goes through compgen, which knows
# the home folders.
_tolvane_files() {
  local name
  compopt -o filenames 2>/dev/null
  if [[ $1 == \~* ]]; then
    local -a found
    if [[ $2 == d ]]; then mapfile -t found < <(compgen -d -- "$1"); else mapfile -t found < <(compgen -f -- "$1"); fi
    COMPREPLY+=("${found[@]}")
    return
  fi
  # The caller's glob settings stay the caller's: no match gives nothing, never an error.
  local settings
  settings=$(shopt -p nullglob failglob)
  shopt -s nullglob
  shopt -u failglob
  for name in "$1"*; do
    [[ $2 == d && ! -d $name ]] && continue
    COMPREPLY+=("$name")
  done
  eval "$settings"
}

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

  local verbs="open
edit
explore
find
print
runas
properties"
  local shows="0
1
2
3
4
5
6
7
8
9
10
11
SW_HIDE
Hide
SW_SHOWNORMAL
ShowNormal
SW_NORMAL
Normal
SW_SHOWMINIMIZED
ShowMinimized
Minimized
SW_SHOWMAXIMIZED
ShowMaximized
Maximized
Maximize
SW_SHOWNOACTIVATE
ShowNoActivate
NoActivate
SW_SHOW
Show
SW_MINIMIZE
Minimize
SW_SHOWMINNOACTIVE
ShowMinNoActive
MinNoActive
SW_SHOWNA
ShowNA
SW_RESTORE
Restore
SW_SHOWDEFAULT
ShowDefault
SW_FORCEMINIMIZE
ForceMinimize"
  local options="-o
--operation
-p
--params
-d
--directory
-s
--show-cmd
-w
--wait
-t
--wait-time
-hwnd
--window-handle
-h
--help
-V
--version
--license
--home
--source"

  COMPREPLY=()
  case $prev in
    -o | --operation)
      _tolvane_words "$verbs" "$cur" i; return ;;
    -s | --show-cmd)
      # The program reads the names in any letter case: so does the completion.
      _tolvane_words "$shows" "$cur" i; return ;;
    -w | --wait)
      # The value is optional: after a bare -w the next word may be an option as well.
      _tolvane_words "finish
idle" "$cur" i
      [[ $equals ]] || _tolvane_words "$options" "$cur"
      return ;;
    -t | --wait-time)
      _tolvane_words "infinite" "$cur" i; return ;;
    -d | --directory)
      _tolvane_files "$cur" d; return ;;
    -p | --params | -hwnd | --window-handle)
      return ;;
  esac
  if [[ $cur == -* ]]; then
    _tolvane_words "$options" "$cur"
    return
  fi
  _tolvane_files "$cur"
}
complete -F _tolvane tolvane tolvane.exe
