#!/usr/bin/env bash
# `make install` puts exactly the programs, their man pages and the README under
# DESTDIR/PREFIX with the usual modes, and `make uninstall` takes them away
# again, for the default PREFIX and for another one. It builds in a folder
# of its own, so that the tree's build/ stays as the developer left it.
set -eu
src=$1
. "$(dirname "$0")/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for prefix in "" /opt/editors; do
  dest=$work/dest${prefix//\//_}
  args=(DESTDIR="$dest" BUILD_DIR="$work/build")
  [ -n "$prefix" ] && args+=(PREFIX="$prefix")
  clean_make -C "$src" install "${args[@]}" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "make install ${args[*]}"; }
  # A static program that calls the name service warns at its link; the
  # editor needs none.
  if grep -q "in statically linked applications" "$work/log"; then
    grep "in statically linked applications" "$work/log" >&2
    fail "the static link warns (make install ${args[*]})"
  fi

  p=${prefix:-/usr/local}
  p=${p#/}
  want="755 $p/bin/norvile
755 $p/bin/norvile-unix"
  [ -e "$work/build/norvile-install" ] && want="$want
755 $p/bin/norvile-install
644 $p/share/man/man1/norvile-install.1"
  want="$want
644 $p/share/doc/norvile/README.md
644 $p/share/man/man1/norvile.1"
  want=$(sort <<<"$want")
  got=$(cd "$dest" && find . -type f -printf '%m %P\n' | sort)
  same_list "installed files (${args[*]})" "$want" "$got"
  cmp -s "$src/doc/norvile.1" "$dest/$p/share/man/man1/norvile.1" || fail "man page differs from doc/norvile.1"
  [ "$(readlink "$dest/$p/share/man/man1/norvile-unix.1")" = norvile.1 ] || fail "man1/norvile-unix.1 is no link to norvile.1"
  cmp -s "$work/build/norvile" "$dest/$p/bin/norvile" || fail "bin/norvile differs from the built norvile"
  # norvile-unix starts the program installed beside it, also through a link.
  ln -s "$dest/$p/bin/norvile-unix" "$work/editor"
  [ "$("$work/editor" --version)" = "$("$work/build/norvile" --version)" ] || fail "installed norvile-unix does not start norvile"
  rm "$work/editor"

  clean_make -C "$src" uninstall "${args[@]}" >"$work/log" 2>&1 || { cat "$work/log" >&2; fail "make uninstall ${args[*]}"; }
  left=$(cd "$dest" && find . \( -type f -o -type l -o -path "*/doc/norvile" \) -printf '%P\n' | sort)
  same_list "files left after make uninstall (${args[*]})" "" "$left"
done
echo "make install and uninstall: ok"
