#!/usr/bin/env bash
# Builds the Debian package from a copy of the tree, so that neither the
# build folder nor the artefacts that dpkg-buildpackage puts in the parent
# folder land in the repository, and checks what the package holds. The
# .deb is left in OUT for the install test.
set -eu
src=$1 out=$2
. "$(dirname "$0")/lib.sh"

for tool in dpkg-buildpackage dh dpkg-deb; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/norvile"

# The tracked and new files of the work tree, without what .gitignore
# leaves out (the build folders); a tree without git is copied whole.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -co --exclude-standard -z |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar -cf - --null -T -) | tar -xf - -C "$work/norvile"
else
  tar -cf - -C "$src" --exclude='./build*' --exclude=./.git . | tar -xf - -C "$work/norvile"
fi

before=$(ls -d "$(dirname "$src")"/norvile*_* 2>/dev/null || true)
(cd "$work/norvile" &&
   DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) >"$work/log" 2>&1 ||
  { tail -n 80 "$work/log" >&2; fail "dpkg-buildpackage -us -uc -b"; }
after=$(ls -d "$(dirname "$src")"/norvile*_* 2>/dev/null || true)
same_list "package files beside the repository" "$before" "$after"

deb=$(ls "$work"/norvile_*_*.deb)
want="usr/bin/norvile
usr/bin/norvile-unix"
if [ -e "$work/norvile/debian/build/norvile-install" ]; then
  want="$want
usr/bin/norvile-install"
fi
want="$want
usr/share/doc/norvile/README.md
usr/share/doc/norvile/changelog.gz
usr/share/doc/norvile/copyright
usr/share/man/man1/norvile.1.gz"
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
same_list "files in $(basename "$deb")" "$want" "$got"

# The man page in the package is the one in the tree.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/norvile.1.gz | gunzip |
  cmp -s - "$src/doc/norvile.1" || fail "packaged man page differs from doc/norvile.1"

rm -rf "$out" && mkdir -p "$out"
cp "$deb" "$out/"
echo "package build: ok ($(basename "$deb"))"
