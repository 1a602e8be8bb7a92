#!/usr/bin/env bash
# Checks that the tracked C and C++ files are laid out as .clang-format
# says, as clang-format 14 writes it: fails naming every file that it would
# change, with the number of lines it would change in each. With --fix it
# rewrites those files instead (`make format`).
#
# The version is fixed because another one lays some code out otherwise;
# clang-format 14 is installed with the other Debian packages when missing.
set -u
cd "$(dirname "$0")/.." || exit 1
formatter=clang-format-14

if ! command -v "$formatter" >/dev/null 2>&1; then
  scripts/install-deps.sh || exit 1
  command -v "$formatter" >/dev/null 2>&1 || { echo "format: $formatter is not installed" >&2; exit 1; }
fi
if ! "$formatter" --version | grep -q 'version 14\.'; then
  echo "format: $formatter is not clang-format 14: $("$formatter" --version)" >&2
  exit 1
fi
if ! listed=$(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp'); then
  echo "format: the files are listed by git, and this is no git checkout" >&2
  exit 1
fi
# A tracked file deleted from the working tree is left out.
files=$(printf '%s\n' "$listed" | while IFS= read -r f; do [ -e "$f" ] && printf '%s\n' "$f"; done)

if [ "${1:-}" = --fix ]; then
  printf '%s\n' "$files" | xargs -d '\n' -P "$(nproc)" -n 8 "$formatter" -i || exit 1
  echo "format: $(printf '%s\n' "$files" | wc -l) files laid out"
  exit 0
fi

# One line per file that is not as the formatter writes it. A file the
# formatter cannot read counts as such a file.
export formatter
# shellcheck disable=SC2016  # expanded by the inner shell
report=$(printf '%s\n' "$files" | xargs -d '\n' -P "$(nproc)" -I{} bash -c '
  laid_out=$(mktemp) || exit 1
  trap "rm -f \"$laid_out\"" EXIT
  if ! "$formatter" "$1" >"$laid_out"; then
    echo "$1 (clang-format failed)"
  elif ! cmp -s -- "$1" "$laid_out"; then
    echo "$1 ($(diff -- "$1" "$laid_out" | grep -c "^[<>]") lines)"
  fi' _ {} | sort)
if [ -n "$report" ]; then
  echo "format: $(printf '%s\n' "$report" | wc -l) files are not as .clang-format lays them out" \
    "(make format rewrites them):" >&2
  printf '%s\n' "$report" | sed 's/^/  /' >&2
  exit 1
fi
echo "format: $(printf '%s\n' "$files" | wc -l) files as .clang-format lays them out"
