#!/usr/bin/env bash
# The man pages render without a single warning, as `man -l` would show
# them, and mandoc's checks find nothing in them.
# Usage: man_page_test.sh PAGE SECTION...
set -eu
page=$1
shift
. "$(dirname "$0")/lib.sh"
[ -s "$page" ] || fail "no man page at $page"
out=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed: $out"
[ -z "$out" ] || fail "groff warnings:
$out"
command -v mandoc >/dev/null || fail "mandoc is missing: run scripts/install-deps.sh"
out=$(mandoc -Tlint "$page" 2>&1 || true)
[ -z "$out" ] || fail "mandoc -Tlint:
$out"
# A page that renders but lost its sections to a macro slip is caught here.
text=$(groff -man -Tutf8 "$page" 2>/dev/null | sed 's/.\x08//g')
for section in "$@"; do
  grep -qx "$section" <<<"$text" || fail "section $section missing from the rendered page"
done
echo "man page $(basename "$page"): ok"
