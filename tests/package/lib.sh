# Helpers shared by the install and package tests.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs make as a user would, not as a child of the make that runs ctest:
# the outer make's job server and variables must not leak in.
clean_make() {
  env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u DESTDIR -u PREFIX make --no-print-directory "$@"
}

# Compares two sorted lists given as strings; prints both on a difference.
same_list() {
  local what=$1 want=$2 got=$3
  if [ "$want" != "$got" ]; then
    echo "expected $what:" >&2; printf '%s\n' "$want" >&2
    echo "found:" >&2; printf '%s\n' "$got" >&2
    fail "$what differ"
  fi
}

# dpkg gives up at once while another dpkg or apt holds its lock (someone
# installing packages meanwhile): wait for the lock, up to 5 minutes.
# Usage: dpkg_waiting LOG dpkg-arguments...
dpkg_waiting() {
  local log=$1 i
  shift
  for i in $(seq 60); do
    dpkg "$@" >"$log" 2>&1 && return 0
    grep -q 'lock.*locked by another process\|could not get lock' "$log" || return 1
    sleep 5
  done
  return 1
}
