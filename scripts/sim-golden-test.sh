#!/bin/sh
# Plays seeded computer-against-computer rounds and matches for every pairing
# of levels and compares what they print and record with the stored golden
# results: any change to a level's moves, the shuffle or the stored round
# record shows up as a difference.
# Usage: sim-golden-test.sh GAME_BINARY [--update]
set -eu

game=${1:?usage: sim-golden-test.sh GAME_BINARY [--update]}
golden="$(cd "$(dirname "$0")/.." && pwd)/tests/golden/simulate.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

run() {
  # $1 = label, the rest = simulator arguments
  label=$1
  shift
  rm -f "$work/record.jsonl"
  "$game" --data-dir "$work/data" "$@" --record "$work/record.jsonl" >"$work/out.txt"
  echo "== $label"
  # The speed line is the only one that changes from run to run.
  grep -v 'CPU s' "$work/out.txt"
  echo "record $(sha256sum <"$work/record.jsonl" | cut -d' ' -f1) $(wc -l <"$work/record.jsonl") lines"
}

{
  for p1 in easy normal hard; do
    for p2 in easy normal hard; do
      for seed in 1 7 11; do
        run "$p1-$p2 seed $seed rounds" --simulate 300 --p1 "$p1" --p2 "$p2" --seed "$seed"
      done
    done
  done
  run "hard-normal seed 3 matches" --simulate 40 --matches --p1 hard --p2 normal --seed 3
  run "normal-easy seed 5 matches to 50" --simulate 40 --matches --target 50 --p1 normal --p2 easy --seed 5
} >"$work/actual.txt"

if [ "${2:-}" = --update ]; then
  cp "$work/actual.txt" "$golden"
  echo "updated $golden"
  exit 0
fi
if diff -u "$golden" "$work/actual.txt"; then
  echo "simulated rounds and records match the golden results"
else
  echo "simulated rounds or records differ from the golden results (above: - golden, + now)" >&2
  exit 1
fi
