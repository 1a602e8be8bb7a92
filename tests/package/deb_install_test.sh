#!/usr/bin/env bash
# As root: the package installs, registers norvile-unix (not the memo
# format command) as an "editor" alternative with its man page, the
# alternative runs the editor, and a purge removes every file of it and the
# alternative. Skipped (77) without root, or when a norvile package is
# already installed (the test never replaces a real installation).
set -eu
out=$1
. "$(dirname "$0")/lib.sh"

[ "$(id -u)" = 0 ] || { echo "not root: dpkg -i not tried"; exit 77; }
if [ "$(dpkg-query -W -f='${db:Status-Status}' norvile 2>/dev/null || true)" = installed ]; then
  echo "a norvile package is installed already: left alone"; exit 77
fi
deb=$(ls "$out"/norvile_*_*.deb) || fail "no package in $out: the build test must run first"

installed=
trap '[ -n "$installed" ] && dpkg_waiting /dev/null --purge norvile || true' EXIT

lists_norvile() { update-alternatives --list editor 2>/dev/null | grep -qx '/usr/bin/norvile\(-unix\)\?'; }

dpkg_waiting "$out/install.log" -i "$deb" || { cat "$out/install.log" >&2; fail "dpkg -i $deb"; }
installed=1
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\.||')
for f in $files; do [ -e "$f" ] || fail "$f not installed"; done
update-alternatives --list editor | grep -qx /usr/bin/norvile-unix || fail "the editor alternatives do not list /usr/bin/norvile-unix"
! update-alternatives --list editor | grep -qx /usr/bin/norvile || fail "the memo format command is an editor alternative"
update-alternatives --query editor | grep -A1 -x 'Alternative: /usr/bin/norvile-unix' | grep -qx 'Priority: 10' ||
  fail "norvile-unix is not an editor alternative of priority 10"
# Reached through a link of another name, as /usr/bin/editor reaches it.
link=$(mktemp -d)
ln -s /usr/bin/norvile-unix "$link/editor"
[ "$("$link/editor" --version)" = "$(/usr/bin/norvile --version)" ] || fail "norvile-unix through a link does not start norvile"
rm -r "$link"
update-alternatives --query editor | grep -q '^ editor.1.gz /usr/share/man/man1/norvile.1.gz$' ||
  fail "the editor alternative has no man page slave for norvile"
if command -v man >/dev/null; then
  [ "$(man -w norvile 2>/dev/null)" = /usr/share/man/man1/norvile.1.gz ] || fail "man -w norvile does not find the page"
fi

dpkg_waiting "$out/purge.log" --purge norvile || { cat "$out/purge.log" >&2; fail "dpkg --purge norvile"; }
installed=
for f in $files; do [ ! -e "$f" ] || fail "$f left after purge"; done
[ ! -e /usr/share/doc/norvile ] || fail "/usr/share/doc/norvile left after purge"
! lists_norvile || fail "the editor alternative still lists /usr/bin/norvile after purge"
! grep -qs norvile /var/lib/dpkg/alternatives/editor || fail "dpkg's alternatives record still names norvile"
case $(readlink -f /etc/alternatives/editor 2>/dev/null) in
  /usr/bin/norvile | /usr/bin/norvile-unix) fail "/etc/alternatives/editor still points to norvile" ;;
esac
status=$(dpkg-query -W -f='${db:Status-Status}' norvile 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg still knows norvile as $status"
echo "package install and purge: ok"
