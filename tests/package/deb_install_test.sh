#!/usr/bin/env bash
# As root: the package installs, registers norvile as an "editor"
# alternative with its man page, and a purge removes every file of it and
# the alternative. Skipped (77) without root, or when a norvile package is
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

lists_norvile() { update-alternatives --list editor 2>/dev/null | grep -qx /usr/bin/norvile; }

dpkg_waiting "$out/install.log" -i "$deb" || { cat "$out/install.log" >&2; fail "dpkg -i $deb"; }
installed=1
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\.||')
for f in $files; do [ -e "$f" ] || fail "$f not installed"; done
lists_norvile || fail "update-alternatives --list editor does not list /usr/bin/norvile"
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
[ "$(readlink -f /etc/alternatives/editor 2>/dev/null)" != /usr/bin/norvile ] || fail "/etc/alternatives/editor still points to norvile"
status=$(dpkg-query -W -f='${db:Status-Status}' norvile 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = not-installed ] || fail "dpkg still knows norvile as $status"
echo "package install and purge: ok"
