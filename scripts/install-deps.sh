#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# As root it installs them; otherwise it prints the one command to run.
set -eu
want="cmake ninja-build g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev
      tmux libvterm-dev clang libclang-rt-14-dev python3 libbenchmark-dev git groff-base
      debhelper dpkg-dev build-essential"
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends $missing
else
  echo "Missing packages. Run:  sudo apt-get install$missing" >&2
  exit 1
fi
