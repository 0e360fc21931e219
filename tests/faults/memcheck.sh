#!/bin/sh
# memcheck.sh VALGRIND [VALGRIND OPTIONS] PROGRAM [ARGUMENTS]
# Runs the program under valgrind with valgrind's messages in a file of their own, so that the
# program's standard output and error stay exactly its own (a closed one stays closed: the log
# is opened on a descriptor of its own number, and no command runs before the program). Then
# the error reports (lines "==PID== ...") go to standard error; valgrind's notes (lines
# "--PID-- ...", such as a system call this valgrind release does not know and answers with
# ENOSYS) are dropped. The exit status is valgrind's: the program's, or the one given with
# --error-exitcode.
valgrind=$1
shift
log="${TMPDIR:-/tmp}/tolvane-memcheck.$$"
exec 9>"$log" || exit 125
"$valgrind" --log-fd=9 "$@"
status=$?
exec 9>&-
while IFS= read -r line; do
  case $line in
    --[0-9]*--*) ;;
    *) printf '%s\n' "$line" >&2 ;;
  esac
done < "$log"
command -p rm -f "$log"
exit "$status"
