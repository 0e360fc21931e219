#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix of the project's own (never the user's
# ~/.wine), quietly, and with the exit status of the program.
set -u
WINE=""
for candidate in "${WINE64:-}" /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then WINE="$candidate"; break; fi
done
if [ -z "$WINE" ]; then
  echo "wine-run.sh: no Wine loader found (install wine64)" >&2
  exit 127
fi
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/tolvane-wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "$WINE" "$@"
