#!/bin/sh
# --record naming a file that cannot be appended to stops the game before it
# plays: a message on stderr, a non-zero exit, and no progress stored.
# Usage: record-open-test.sh GAME_BINARY
set -u

game=${1:?usage: record-open-test.sh GAME_BINARY}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

SDL_VIDEODRIVER=dummy "$game" --data-dir "$work/data" --record "$work/no-such-dir/rounds.jsonl" --frames 30 \
  >"$work/out.txt" 2>"$work/err.txt"
status=$?
cat "$work/err.txt"
fail=0
if [ "$status" -eq 0 ]; then
  echo "exit status 0"
  fail=1
fi
if ! grep -q "cannot append rounds to $work/no-such-dir/rounds.jsonl" "$work/err.txt"; then
  echo "no message on stderr"
  fail=1
fi
if [ -e "$work/data/prefs.json" ]; then
  echo "the game played and stored its preferences"
  fail=1
fi
exit $fail
