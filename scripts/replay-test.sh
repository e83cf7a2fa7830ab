#!/bin/sh
# Recorded rounds replayed in the real window under a virtual X server: the
# simulator records a few rounds, each is replayed move by move and must end
# with the RoundWin it recorded; a record with a changed result must not.
# Usage: replay-test.sh GAME_BINARY
set -eu

game=${1:?usage: replay-test.sh GAME_BINARY}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$game" --data-dir "$work/data" --simulate 3 --p1 hard --p2 normal --seed 4 --record "$work/rounds.jsonl" >/dev/null

replay() {
  # $1 = file, $2 = line; the game's result line goes to $work/out.txt
  # In a sanitizer build leaks are not checked here (the GL driver and D-Bus
  # leak at exit, as in screenshot-test.sh): the exit status is the replay's.
  set +e
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} SDL_RENDER_DRIVER=software \
    "$here/xvfb.sh" 1280x720x24 \
    "$game" --data-dir "$work/data" --replay "$1" --round "$2" --after 600 >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
}

failed=0
for n in 1 2; do
  recorded=$(sed -n "${n}p" "$work/rounds.jsonl" | sed 's/.*"RoundWin"://; s/}$//')
  replay "$work/rounds.jsonl" "$n"
  cat "$work/out.txt"
  if [ "$recorded" = null ]; then
    grep -q "holds no result" "$work/out.txt" || { echo "FAIL: round $n: $(cat "$work/err.txt")" >&2; failed=1; }
  elif [ "$status" != 0 ] || ! grep -qF "ended as recorded: $recorded" "$work/out.txt"; then
    echo "FAIL: round $n (exit $status) did not end with its recorded RoundWin $recorded" >&2
    failed=1
  fi
done

# The same round with another result on record: a difference, exit 1.
sed -n 1p "$work/rounds.jsonl" | sed 's/"WinDeadwood":\([0-9]*\)/"WinDeadwood":1\1/' >"$work/changed.jsonl"
replay "$work/changed.jsonl" 1
cat "$work/out.txt"
if [ "$status" != 1 ] || ! grep -q "the record with" "$work/out.txt"; then
  echo "FAIL: a changed record replayed with exit $status" >&2
  failed=1
fi
exit $failed
