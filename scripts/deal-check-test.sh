#!/bin/sh
# The deal check from the command line: --verify-deal on a good stock, a
# tampered one and malformed arguments, and the README's recipe with
# sha256sum alone giving the same fingerprint as the game.
# Usage: deal-check-test.sh GAME_BINARY
set -eu

game=${1:?usage: deal-check-test.sh GAME_BINARY}
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

stock="17 3 52 40 8 21 34 1 46 29 12 5 38 50 25 9 44 2 31 19 48 14 7 36 27 42 11 23 33 6 49 16 39 28 4 45 20 10 51 35 13 30 24 41 15 47 26 18 37 32 43 22"
salt=9f86d081884c7d659a2feaa0c55ad015
# The recipe of the README.
fingerprint=$(printf '%s %s' "$stock" "$salt" | sha256sum | cut -c1-12)
tampered=$(echo "$stock" | sed 's/^17 3 /3 17 /')

check() {
  # $1 = expected status, $2 = what, the rest = arguments
  want=$1
  what=$2
  shift 2
  set +e
  out=$("$game" --verify-deal "$@" 2>&1)
  got=$?
  set -e
  [ "$got" = "$want" ] || fail "$what: exit $got, expected $want ($out)"
  echo "$what: exit $got: $out"
}

check 0 "good stock" "$fingerprint" "$stock" "$salt"
check 1 "tampered stock" "$fingerprint" "$tampered" "$salt"
check 1 "another salt" "$fingerprint" "$stock" 0f86d081884c7d659a2feaa0c55ad015
check 2 "stock of 51 cards" "$fingerprint" "${stock% 22}" "$salt"
check 2 "salt not hex" "$fingerprint" "$stock" "not-a-salt"
check 2 "fingerprint not hex" "not-hex-digits" "$stock" "$salt"
check 2 "two arguments" "$fingerprint" "$stock"
exit $failed
