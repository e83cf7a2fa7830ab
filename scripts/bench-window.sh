#!/bin/sh
# The window's figures beside a peer program and a bare SDL window, in one run
# on a virtual X server:
#   first    exec to the first picture on screen (median of RUNS interleaved
#            starts of the game, the peer and the bare SDL table probe)
#   animate  CPU per presented frame over every thread: the game's --demo hard
#            against the probe redrawing 22 moving cards every frame
#   idle     CPU, system calls and threads of each program sitting idle
#            (watched for IDLE_SECONDS after SETTLE_SECONDS)
#   resize   the game's (and the probe's) first frame after each size change,
#            and the game's resident memory before growing and after shrinking back
#   memory   the game's anonymous and resident memory over MEMORY_SECONDS of
#            --demo hard (sampled every 30 s), beside the peer's resident
#            memory on its start screen
# Usage: bench-window.sh [-b BUILD_DIR] [first|animate|idle|resize|memory ...]
# (default: all but memory, which takes five minutes)
# IDLE_SCREEN=NAME leaves the game idle on that screen instead of the main menu
# (the names of --open-screen: table is the table waiting for the user's move).
# SDL_RENDER_DRIVER=software measures the software renderer instead of GL
# (PROBE_RENDER_DRIVER sets the probe's alone); the peer is the solitaire
# program "sol" when it is installed.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ "${1:-}" = "-b" ]; then
  build=$2
  shift 2
fi
figures=${*:-first animate idle resize}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export RUNS=${RUNS:-6} SECONDS_ANIMATED=${SECONDS_ANIMATED:-15} IDLE_SECONDS=${IDLE_SECONDS:-10}
export MEMORY_SECONDS=${MEMORY_SECONDS:-300}
# Idle is watched after SETTLE_SECONDS; the game closes its sound device after
# 20 s without a sound, so the default watches it past that.
export SETTLE_SECONDS=${SETTLE_SECONDS:-25}
peer=$(command -v sol || command -v /usr/games/sol || true)
for figure in $figures; do
  case $figure in
    resize) screen=2560x1440x24 ;;
    *) screen=1280x720x24 ;;
  esac
  xvfb-run -a -s "-screen 0 $screen" sh -s "$figure" "$build" "$work" "$peer" <<'EOF'
set -eu
figure=$1 build=$2 work=$3 peer=$4
game=$build/gin-rummy watch=$build/screen-watch
probe=$build/table-probe
if [ -n "${PROBE_RENDER_DRIVER:-}" ]; then probe="env SDL_RENDER_DRIVER=$PROBE_RENDER_DRIVER $probe"; fi
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fresh() { rm -rf "$work/data" "$work/home"; mkdir -p "$work/data" "$work/home"; }
# The game and the peer each start with their own fresh settings, as on a first run.
# exec: a background call's process id is the program's own.
run_game() { HOME=$work/home exec "$game" --data-dir "$work/data" "$@"; }
run_peer() { HOME=$work/home XDG_CONFIG_HOME=$work/home/.config exec "$peer" "$@"; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }

case $figure in
first)
  : >"$work/game.ms"
  : >"$work/peer.ms"
  : >"$work/probe.ms"
  for i in $(seq "$RUNS"); do
    fresh
    HOME=$work/home "$watch" first-picture "$game" --data-dir "$work/data" >>"$work/game.ms"
    if [ -n "$peer" ]; then
      fresh
      HOME=$work/home XDG_CONFIG_HOME=$work/home/.config "$watch" first-picture "$peer" >>"$work/peer.ms" 2>/dev/null
    fi
    $watch first-picture $probe >>"$work/probe.ms" 2>/dev/null
  done
  g=$(median <"$work/game.ms") f=$(median <"$work/probe.ms")
  p=$( [ -s "$work/peer.ms" ] && median <"$work/peer.ms" || echo 0)
  echo "first picture after exec, median of $RUNS: game $g ms, peer $p ms, bare SDL $f ms" \
    "(game/peer $(awk -v a="$g" -v b="$p" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')," \
    "game/bare $(awk -v a="$g" -v b="$f" 'BEGIN { printf "%.2f", a / b }'))"
  echo "  game runs: $(tr '\n' ' ' <"$work/game.ms")"
  echo "  peer runs: $(tr '\n' ' ' <"$work/peer.ms")"
  echo "  bare runs: $(tr '\n' ' ' <"$work/probe.ms")"
  ;;
animate)
  fresh
  # One after the other, so that neither takes the other's share of the renderer's threads.
  run_game --demo hard --verbose 2>"$work/demo.log" &
  pid=$!
  sleep "$SECONDS_ANIMATED"
  kill -TERM "$pid"
  wait "$pid" || true
  $probe --animate --seconds "$SECONDS_ANIMATED" 2>"$work/probe.log"
  g=$(sed -n 's/.*since the first frame: \([0-9.]*\) s, [0-9]* ticks, \([0-9]*\) presents, \([0-9]*\) ms of CPU.*/\1 \2 \3/p' "$work/demo.log")
  f=$(sed -n 's/.*since the first frame: \([0-9.]*\) s, \([0-9]*\) presents, \([0-9]*\) ms of CPU.*/\1 \2 \3/p' "$work/probe.log")
  echo "$g" "$f" | awk '{
    printf "animating, CPU per presented frame (all threads): game %.1f ms (%d frames in %.1f s, %.0f %% of a core),",
      $3 / $2, $2, $1, 100 * $3 / 1000 / $1
    printf " bare SDL %.1f ms (%d frames, %.0f %% of a core); game/bare %.2f\n", $6 / $5, $5, 100 * $6 / 1000 / $4,
      ($3 / $2) / ($6 / $5) }'
  ;;
idle)
  # Each program on its own: started, left to settle, then watched for IDLE_SECONDS.
  for who in game peer probe; do
    fresh
    case $who in
      game) run_game ${IDLE_SCREEN:+--open-screen "$IDLE_SCREEN"} 2>/dev/null & ;;
      peer) [ -n "$peer" ] || continue; run_peer 2>/dev/null & ;;
      probe) $probe 2>/dev/null & ;;
    esac
    pid=$!
    sleep "$SETTLE_SECONDS"
    threads=$(ls /proc/"$pid"/task | wc -l)
    rss=$(awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status)
    # CPU first, then the system calls: tracing costs CPU of its own.
    c0=$(cpu_ns "$pid")
    sleep "$IDLE_SECONDS"
    c1=$(cpu_ns "$pid")
    timeout -s INT "$IDLE_SECONDS" strace -f -c -o "$work/strace.$who" -p "$pid" 2>/dev/null || true
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    calls=$(awk '$NF == "total" { print $(NF - 1) } ' "$work/strace.$who")
    recv=$(awk '$NF == "recvmsg" { print $4 }' "$work/strace.$who")
    if [ "$who" = game ] && [ -n "${IDLE_SCREEN:-}" ]; then who="game ($IDLE_SCREEN)"; fi
    awk -v who="$who" -v c="$(( c1 - c0 ))" -v s="$IDLE_SECONDS" -v n="${calls:-0}" -v r="${recv:-0}" \
      -v t="$threads" -v m="$rss" 'BEGIN {
      printf "idle %-5s: %.2f %% CPU, %.0f system calls/s (%.0f recvmsg/s), %d threads, %d MB resident\n",
        who, 100 * c / 1e9 / s, n / s, r / s, t, m / 1024 }'
  done
  ;;
memory)
  kb() { awk -v k="$2:" '$1 == k { print $2 }' /proc/"$1"/status; }
  fresh
  run_game --demo hard 2>/dev/null &
  pid=$!
  sleep 5
  anon0=$(kb "$pid" RssAnon) rss0=$(kb "$pid" VmRSS) most=0
  elapsed=0
  while [ "$elapsed" -lt "$MEMORY_SECONDS" ]; do
    sleep 30
    elapsed=$(( elapsed + 30 ))
    anon=$(kb "$pid" RssAnon) rss=$(kb "$pid" VmRSS)
    [ "$anon" -gt "$most" ] && most=$anon
    samples="${samples:-}$(( anon / 1024 )) "
  done
  kill -TERM "$pid"
  wait "$pid" || true
  echo "memory over ${MEMORY_SECONDS} s of --demo hard: game anonymous $(( anon0 / 1024 )) -> $(( anon / 1024 )) MB" \
    "(most $(( most / 1024 )) MB), resident $(( rss0 / 1024 )) -> $(( rss / 1024 )) MB"
  echo "  anonymous every 30 s: $samples"
  if [ -n "$peer" ]; then
    fresh
    run_peer 2>/dev/null &
    pid=$!
    sleep "$SETTLE_SECONDS"
    echo "  peer resident on its start screen: $(( $(kb "$pid" VmRSS) / 1024 )) MB"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
  fi
  ;;
resize)
  # The probe three times: making its pictures again at each size, drawing the
  # old ones scaled, and drawing nothing but a cleared window (the floor).
  for who in game probe probe-keep probe-clear; do
    fresh
    case $who in
      game) run_game --verbose 2>"$work/resize.$who" & ;;
      probe) $probe 2>"$work/resize.$who" & ;;
      probe-keep) $probe --keep 2>"$work/resize.$who" & ;;
      probe-clear) $probe --clear 2>"$work/resize.$who" & ;;
    esac
    pid=$!
    sleep 6
    before=$(awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status)
    "$watch" resize "$pid" 1600x900 1920x1080 2560x1440 1280x720
    sleep 4  # past the picture cache letting go of the old sizes
    after=$(awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status)
    kill -TERM "$pid"
    wait "$pid" || true
    echo "resize $who: $(sed -n 's/.*\(first\|slow\)\( frame at [0-9x]*: [0-9.]* ms\( ([^)]*)\)*\).*/\1\2;/p; s/.*frame at \([0-9x]*\) took \([0-9.]*\) ms.*/frame at \1: \2 ms;/p' "$work/resize.$who" | tr '\n' ' ')"
    echo "  resident memory at 1280x720: $(( before / 1024 )) MB before, $(( after / 1024 )) MB after growing and shrinking back"
  done
  ;;
esac
EOF
done
