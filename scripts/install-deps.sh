#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing,
# and the locale of the 8-bit terminal test. As root it does so; otherwise
# it prints every missing step at once, to be run as root.
# With the argument "bench" it installs the editors that `make bench`
# measures beside ours instead; those are optional: what is missing is
# skipped by the benchmark.
set -u
if [ "${1:-}" = bench ]; then
  want="nano vim joe e3 mg"
  optional=1
  purpose="the benchmark's other editors"
else
  want="cmake ninja-build g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev
        tmux libvterm-dev clang libclang-rt-14-dev python3 libbenchmark-dev git groff-base
        debhelper dpkg-dev build-essential lintian mandoc file cron bash less locales luit
        clang-format-14"
  optional=0
  purpose="building and testing"
fi
# The end-to-end test of a terminal with an 8-bit character set runs under
# this locale, which a fresh system does not have.
locale_name=en_US.ISO-8859-1
make_locale="localedef -i en_US -f ISO-8859-1 $locale_name"

missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
need_locale=0
if [ "$optional" = 0 ] && ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
  need_locale=1
fi
[ -z "$missing" ] && [ "$need_locale" = 0 ] && exit 0

steps=()
[ -n "$missing" ] && steps+=("apt-get update" "apt-get install -y --no-install-recommends$missing")
[ "$need_locale" = 1 ] && steps+=("$make_locale")

if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  failed=""
  if [ -n "$missing" ] && ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing; }; then
    failed="the packages$missing"
  elif [ "$need_locale" = 1 ] && ! $make_locale; then
    failed="the locale $locale_name"
  fi
  [ -z "$failed" ] && exit 0
  echo "could not install $failed" >&2
else
  # Without sudo (a minimal system has none) the steps are for a root shell.
  if command -v sudo >/dev/null 2>&1; then
    prefix="sudo "
    echo "Missing for $purpose. Run:" >&2
  else
    prefix=""
    echo "Missing for $purpose. Run as root:" >&2
  fi
  for step in "${steps[@]}"; do echo "  $prefix$step" >&2; done
fi
[ "$optional" = 1 ] && exit 0
exit 1
