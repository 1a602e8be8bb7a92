#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# As root it installs them; otherwise it prints the one command to run.
# With the argument "bench" it installs the editors that `make bench`
# measures beside ours instead; those are optional: what is missing is
# skipped by the benchmark.
set -u
if [ "${1:-}" = bench ]; then
  want="nano vim joe e3 mg"
  optional=1
else
  want="cmake ninja-build g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev
        tmux libvterm-dev clang libclang-rt-14-dev python3 libbenchmark-dev git groff-base
        debhelper dpkg-dev build-essential lintian mandoc file cron bash less locales luit"
  optional=0
fi
# The end-to-end test of a terminal with an 8-bit character set runs under
# this locale, which a fresh system does not have.
locale_name=en_US.ISO-8859-1
make_locale() {
  [ "${1:-}" = bench ] && return 0
  locale -a 2>/dev/null | grep -qix 'en_US.iso88591' && return 0
  if [ "$(id -u)" = 0 ]; then
    localedef -i en_US -f ISO-8859-1 "$locale_name" || echo "could not make the locale $locale_name" >&2
  else
    echo "Missing locale. Run:  sudo localedef -i en_US -f ISO-8859-1 $locale_name" >&2
  fi
}
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
  make_locale "${1:-}"
  exit 0
fi
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing; then
    make_locale "${1:-}"
    exit 0
  fi
  echo "could not install:$missing" >&2
else
  echo "Missing packages. Run:  sudo apt-get install$missing" >&2
fi
[ "$optional" = 1 ] && exit 0
exit 1
