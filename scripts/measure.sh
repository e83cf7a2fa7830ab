#!/bin/sh
# Measures the game in a virtual X server: time from exec to the first
# presented frame, resident memory after start, and CPU used while the table
# sits idle for 10 seconds.
# Usage: measure.sh [GAME_BINARY]   (default: build/gin-rummy)
# SDL_RENDER_DRIVER=software measures the software renderer instead of GL.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/gin-rummy}
idle=${IDLE_SECONDS:-10}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT INT TERM
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

xvfb-run -a -s "-screen 0 1280x720x24" sh -s "$game" "$data" "$idle" <<'EOF'
set -eu
game=$1 data=$2 idle=$3
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# Exec to first frame: a run that presents one frame and quits, five times.
for i in 1 2 3 4 5; do
  t0=$(now_ms)
  "$game" --data-dir "$data" --frames 1 --verbose 2>"$data/first.log"
  t1=$(now_ms)
  inside=$(sed -n 's/.*first frame presented \([0-9.]*\) ms after start.*/\1/p' "$data/first.log")
  echo "run $i: exec to exit $(( t1 - t0 )) ms, main() to first present $inside ms"
done

"$game" --data-dir "$data" 2>"$data/run.log" &
pid=$!
sleep 3
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
hz=$(getconf CLK_TCK)
c0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
sleep "$idle"
c1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
kill -TERM "$pid"
wait "$pid" || true
echo "resident memory 3 s after start: $(( rss / 1024 )) MB"
awk -v c="$(( c1 - c0 ))" -v hz="$hz" -v s="$idle" \
  'BEGIN { printf "idle CPU over %d s: %.2f s of CPU = %.2f %% of one core\n", s, c / hz, 100 * c / hz / s }'
EOF
