#!/usr/bin/env bash
# Runs the README's quick start as a newcomer would: in a clean Debian 12 root made with
# debootstrap, on a fresh clone of this repository's HEAD, with only a compiler and CMake
# installed; then the README's lines for a fresh machine (the sudo form of the apt line, the
# install, man-db and bash-completion) and checks that `man tolvane` and Tab work. With --full
# it then runs the README's test command there too, which installs everything else itself.
#
#   bash scripts/check-quickstart.sh [--full] [--keep]
#
# Needs root, debootstrap, the Debian mirror and mount namespaces. Where the machine does not
# allow that, it says why and exits with 77 (skipped). The commands are read from the README
# (the code blocks after its "... command" markers), so what is checked is what a reader types.
#
# Environment: QUICKSTART_MIRROR (default http://deb.debian.org/debian), QUICKSTART_DIR (where
# the root is made; default a new folder under /tmp), QUICKSTART_LOG (default build/logs/quickstart.log).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
full=0 keep=0
for arg in "$@"; do
  case $arg in
    --full) full=1 ;;
    --keep) keep=1 ;;
    *) echo "check-quickstart.sh: unknown argument $arg" >&2; exit 2 ;;
  esac
done
mirror=${QUICKSTART_MIRROR:-http://deb.debian.org/debian}
log=${QUICKSTART_LOG:-$repo/build/logs/quickstart.log}
mkdir -p "$(dirname "$log")"
: >"$log"

skip() { echo "check-quickstart: skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root (debootstrap and chroot)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (apt-get install debootstrap)"
command -v unshare >/dev/null || skip "unshare (util-linux) is missing"
unshare --mount --propagation private true 2>/dev/null || skip "this machine allows no mount namespace"
command -v git >/dev/null || skip "git is missing"

# A command block of the README: the line after the marker's code fence.
readme_command() {
  awk -v marker="<!-- $1 -->" '
    $0 == marker { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    found && inside { print }
  ' "$repo/README.md"
}
quick_start=$(readme_command "quick start command")
test_command=$(readme_command "test command")
sudo_apt=$(readme_command "sudo apt command")
install_command=$(readme_command "install command")
man_command=$(readme_command "man and completion command")
for marker in "quick start" test "sudo apt" install "man and completion"; do
  [ -n "$(readme_command "$marker command")" ] || { echo "check-quickstart: no $marker command in README.md" >&2; exit 1; }
done

root=${QUICKSTART_DIR:-$(mktemp -d /tmp/tolvane-quickstart.XXXXXX)}
cleanup() { [ "$keep" = 1 ] && echo "check-quickstart: root kept in $root" || rm -rf "$root"; }
trap cleanup EXIT

t0=$SECONDS
echo "check-quickstart: making a Debian 12 root in $root (log: $log)"
if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >>"$log" 2>&1; then
  tail -n 5 "$log"
  skip "debootstrap could not make the root (no access to $mirror?)"
fi
echo "check-quickstart: the root took $((SECONDS - t0)) s"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-hardlinks "$repo" "$root/home/newcomer/tolvane"

# Everything inside runs in a mount namespace of its own: /proc, /dev and /dev/pts are mounted
# for the root and vanish with the namespace, whatever happens.
in_root() {
  unshare --mount --propagation private bash -c '
    set -e
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    exec chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1"' \
    in_root "$root" "$1"
}

step() {  # title command
  local start=$SECONDS status=0
  echo "check-quickstart: $1"
  in_root "$2" >>"$log" 2>&1 || status=$?
  printf 'check-quickstart: %s: %s in %d s\n' "$1" "$([ $status = 0 ] && echo passed || echo "FAILED ($status)")" \
    $((SECONDS - start))
  if [ $status != 0 ]; then tail -n 40 "$log"; exit 1; fi
}

step "a compiler and CMake" \
  "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends g++ cmake make >/dev/null"
step "the quick start: $quick_start" "cd /home/newcomer/tolvane && $quick_start"
# The README's other lines for a fresh machine: the apt line in its sudo form (sudo lets root
# through without a password), the install, and what `man tolvane` and Tab need; then both work.
step "the sudo form of the apt line: $sudo_apt" \
  "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends sudo >/dev/null && $sudo_apt >/dev/null"
step "the install: ${install_command//$'\n'/; }" "cd /home/newcomer/tolvane && ${install_command//$'\n'/ && }"
step "man and Tab: $man_command" "DEBIAN_FRONTEND=noninteractive $man_command >/dev/null"
step "man tolvane and Tab work" '
  set -e
  man -w tolvane | grep -q "/man1/tolvane\.1\.gz$"
  man tolvane 2>/dev/null | grep -q "tolvane"
  cd /tmp && bash -c "source /usr/share/bash-completion/bash_completion
    _completion_loader tolvane
    COMP_WORDS=(tolvane -o \"\"); COMP_CWORD=2; COMP_LINE=\"tolvane -o \"; COMP_POINT=\${#COMP_LINE}
    _tolvane tolvane \"\" -o
    printf \"%s\\n\" \"\${COMPREPLY[@]}\"" | grep -qx runas'
if [ "$full" = 1 ]; then
  step "the test command: $test_command" "cd /home/newcomer/tolvane && $test_command"
fi
echo "check-quickstart: passed in $((SECONDS - t0)) s"
