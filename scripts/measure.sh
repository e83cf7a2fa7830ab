#!/bin/sh
# Measures the game in a virtual X server: time from exec to the first
# presented frame, resident memory 3 s after start, and CPU used while the
# screen sits idle for 10 seconds after the start-up animations.
# Usage: measure.sh [GAME_BINARY]   (default: build/gin-rummy)
# SDL_RENDER_DRIVER=software measures the software renderer instead of GL.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/gin-rummy}
idle=${IDLE_SECONDS:-10}
# Start-up fades and moves (or the opening deal) are over after a few seconds.
warmup=${WARMUP_SECONDS:-8}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT INT TERM
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

xvfb-run -a -s "-screen 0 1280x720x24" sh -s "$game" "$data" "$idle" "$warmup" <<'EOF'
set -eu
game=$1 data=$2 idle=$3 warmup=$4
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
sleep $(( warmup - 3 ))
# CPU time of every thread in nanoseconds (schedstat is finer than the tick counts of stat).
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{ s += $1 } END { printf "%d", s }'; }
main_ns() { awk '{ printf "%d", $1 }' "/proc/$pid/schedstat"; }
c0=$(cpu_ns) m0=$(main_ns)
sleep "$idle"
c1=$(cpu_ns) m1=$(main_ns)
kill -TERM "$pid"
wait "$pid" || true
echo "resident memory 3 s after start: $(( rss / 1024 )) MB"
awk -v c="$(( c1 - c0 ))" -v m="$(( m1 - m0 ))" -v s="$idle" 'BEGIN {
  printf "idle CPU over %d s: %.1f ms = %.2f %% of one core (main thread %.1f ms = %.2f %%)\n",
    s, c / 1e6, 100 * c / 1e9 / s, m / 1e6, 100 * m / 1e9 / s }'
EOF
