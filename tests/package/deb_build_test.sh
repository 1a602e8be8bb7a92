#!/usr/bin/env bash
# Builds the Debian package from a copy of the tree, so that neither the
# build folder nor the artefacts that dpkg-buildpackage puts in the parent
# folder land in the repository, and checks what the package holds. The
# .deb is left in OUT for the install test.
set -eu
src=$1 out=$2
. "$(dirname "$0")/lib.sh"

for tool in dpkg-buildpackage dh dpkg-deb lintian; do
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

# What the build leaves in the tree is ignored by git.
git -C "$work/norvile" init -q && git -C "$work/norvile" add -A &&
  git -C "$work/norvile" -c user.name=t -c user.email=t@t commit -qm tree || fail "git commit of the copied tree"
before=$(ls -d "$(dirname "$src")"/norvile*_* 2>/dev/null || true)
(cd "$work/norvile" &&
   DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) >"$work/log" 2>&1 ||
  { tail -n 80 "$work/log" >&2; fail "dpkg-buildpackage -us -uc -b"; }
after=$(ls -d "$(dirname "$src")"/norvile*_* 2>/dev/null || true)
same_list "package files beside the repository" "$before" "$after"
same_list "files that git status shows after the build" "" "$(git -C "$work/norvile" status --porcelain)"

deb=$(ls "$work"/norvile_*_*.deb)
want="usr/bin/norvile
usr/bin/norvile-unix"
if [ -e "$work/norvile/debian/build/norvile-install" ]; then
  want="$want
usr/bin/norvile-install
usr/share/man/man1/norvile-install.1.gz"
fi
want="$want
usr/share/doc/norvile/README.md
usr/share/doc/norvile/changelog.gz
usr/share/doc/norvile/copyright
usr/share/man/man1/norvile-unix.1.gz
usr/share/man/man1/norvile.1.gz"
want=$(sort <<<"$want")
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort)
same_list "files in $(basename "$deb")" "$want" "$got"

# The man page in the package is the one in the tree.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/man/man1/norvile.1.gz | gunzip |
  cmp -s - "$src/doc/norvile.1" || fail "packaged man page differs from doc/norvile.1"

# Debian's checks find no error; the editor is a dynamic PIE, not the
# static program that `make` builds.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian" >&2; fail "lintian reports errors on $(basename "$deb")"; }
dpkg-deb -x "$deb" "$work/root"
file_type=$(file -b "$work/root/usr/bin/norvile")
case $file_type in
  *"pie executable"*dynamically\ linked*) ;;
  *) fail "usr/bin/norvile is not a dynamic PIE: $file_type" ;;
esac
# The packaged norvile-unix runs the packaged norvile, whose version is the package's.
version=$(dpkg-deb -f "$deb" Version)
[ "$("$work/root/usr/bin/norvile-unix" --version)" = "norvile $version" ] ||
  fail "norvile-unix --version does not say norvile $version"

# The source package leaves out build folders, even in a tree that has them.
mkdir -p "$work/norvile/build" "$work/norvile/build-test"
touch "$work/norvile/build/norvile" "$work/norvile/build-test/norvile"
(cd "$work" && dpkg-source -b norvile) >"$work/source.log" 2>&1 ||
  { cat "$work/source.log" >&2; fail "dpkg-source -b"; }
in_source=$(tar -tf "$work"/norvile_*.tar.* | grep -E '(^|/)(build|build-[^/]*|debian/build)/' || true)
same_list "build files in the source package" "" "$in_source"

rm -rf "$out" && mkdir -p "$out"
cp "$deb" "$out/"
echo "package build: ok ($(basename "$deb"))"
