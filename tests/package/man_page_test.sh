#!/usr/bin/env bash
# The man page renders without a single warning, as `man -l` would show it.
set -eu
page=$1
. "$(dirname "$0")/lib.sh"
[ -s "$page" ] || fail "no man page at $page"
out=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed: $out"
[ -z "$out" ] || fail "groff warnings:
$out"
# A page that renders but lost its sections to a macro slip is caught here.
text=$(groff -man -Tutf8 "$page" 2>/dev/null | sed 's/.\x08//g')
for section in NAME SYNOPSIS DESCRIPTION "FILE FORMAT" KEYS "FILES AND PATHS" "EXIT STATUS" \
               "RESCUE FILE" ENVIRONMENT EXAMPLES; do
  grep -qx "$section" <<<"$text" || fail "section $section missing from the rendered page"
done
echo "man page: ok"
