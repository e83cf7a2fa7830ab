#!/bin/sh
# What saving costs: the preference store's writes and syncs at START and per
# turn pair of a real game (the window-less front end, the computer playing
# the user's seat through three rounds), counted from the system calls.
# Usage: save-io.sh GAME_BINARY
# Needs strace. Prints, for START (menu to the first turn) and per turn pair:
# writes to the store's files (journal lines, temporary files), file
# replacements and fsync/fdatasync calls on them or their directory. The
# main thread's time per save is measured by bench/bench_storage.cpp
# (BM_SaveGameDataToFileStore, BM_RoundEndWithLongHistory).
set -eu

game=${1:?usage: save-io.sh GAME_BINARY}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# $1 = label, $2 = the data directory, the rest = game arguments
trace() {
  label=$1 dir=$2
  shift 2
  mkdir -p "$dir"
  strace -f -y -qq -o "$work/$label.log" -e trace=write,fsync,fdatasync,rename "$game" --data-dir "$dir" "$@" \
    >/dev/null 2>&1 || true
}

# $1 = label, $2 = the data directory: "WRITES REPLACEMENTS SYNCS"
count() {
  log=$work/$1.log dir=$2
  writes=$(grep -cE "^[0-9]+ +write\([0-9]+<$dir/(prefs|\.prefs)" "$log" || true)
  renames=$(grep -cE "^[0-9]+ +rename\(\"$dir/prefs[^\"]*\", \"$dir/prefs.json\"" "$log" || true)
  # A sync of the directory counts when the same thread's call before it was on the store's files.
  syncs=$(awk -v dir="$dir" '
    { pid = $1; call = $2 }
    call ~ /^f(data)?sync\(/ && (index(call, "<" dir "/prefs") || (index(call, "<" dir ">") && last[pid])) { n++ }
    { last[pid] = index($0, dir "/prefs") > 0 || index($0, dir "/.prefs") > 0 }
    END { print n + 0 }' "$log")
  echo "$writes $renames $syncs"
}

# A player's data directory that exists already: the game has run once.
mkdir -p "$work/start"
"$game" --data-dir "$work/start" --seed 3 --open-screen menu --frames 5 >/dev/null 2>&1 || true
trace start "$work/start" --seed 3 --open-screen table --after 3
set -- $(count start "$work/start")
echo "START (menu to the first turn, and closing): $1 writes, $2 file replacements, $3 syncs"

trace play "$work/play" --seed 3 --open-screen board --after 600 --record "$work/rounds.jsonl"
set -- $(count play "$work/play")
turns=$(grep -o '"D",' "$work/rounds.jsonl" | wc -l)
pairs=$((turns / 2))
echo "three rounds: $pairs turn pairs, $1 writes, $2 file replacements, $3 syncs"
if [ "$pairs" -gt 0 ]; then
  awk -v w="$1" -v r="$2" -v s="$3" -v p="$pairs" \
    'BEGIN { printf "per turn pair: %.2f writes, %.2f file replacements, %.2f syncs\n", w / p, r / p, s / p }'
fi
