#!/usr/bin/env bash
# Installs the editors that `make bench` measures beside ours (nano, vim,
# joe for jstar, e3 for e3ws, mg), when missing. As root it installs them;
# otherwise it names the command, and the benchmark skips what is missing.
set -u
want="nano vim joe e3 mg"
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing >/dev/null ||
    echo "bench: could not install$missing; those editors are skipped" >&2
else
  echo "bench: to measure the other editors too, run:  sudo apt-get install$missing" >&2
fi
exit 0
