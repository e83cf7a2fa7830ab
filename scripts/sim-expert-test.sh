#!/bin/sh
# A short Expert-against-Hard simulation with the card check on: every round
# must end, and fewer than 1 % may stop as endless. The win rate is measured
# by longer runs, not here.
# Usage: sim-expert-test.sh GAME_BINARY
set -eu

game=${1:?usage: sim-expert-test.sh GAME_BINARY}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

status=0
for order in "expert hard" "hard expert"; do
  set -- $order
  "$game" --data-dir "$work/data" --simulate 200 --p1 "$1" --p2 "$2" --seed 18 >"$work/out.txt" 2>"$work/err.txt" || status=1
  cat "$work/out.txt" "$work/err.txt"
  if grep -q FAILED "$work/err.txt"; then status=1; fi
  rounds=$(sed -n 's/^rounds \([0-9]*\) .*/\1/p' "$work/out.txt")
  endless=$(sed -n 's/^  endless \([0-9]*\)$/\1/p' "$work/out.txt")
  if [ -z "$rounds" ] || [ "$rounds" -lt 200 ]; then
    echo "expected 200 rounds, got '${rounds}'"
    status=1
  elif [ $((endless * 100)) -ge "$rounds" ]; then
    echo "$endless of $rounds rounds endless: 1 % or more"
    status=1
  fi
done
exit $status
