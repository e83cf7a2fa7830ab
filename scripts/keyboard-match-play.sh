#!/bin/sh
# The keyboard match of keyboard-match-test.sh, run inside its virtual X server.
# Over and over, U takes the upcard, Enter discards the focused card (and
# presses the round board's Continue) and P passes, until the statistics count
# a finished match: against such a hand the Hard level knocks early, so two or
# three rounds end it.
# Usage: keyboard-match-play.sh GAME_BINARY DATA_DIR OUTPUT_DIR SECONDS
set -eu
game=$1 data=$2 out=$3 limit=$4
prefs="$data/prefs.json"
pid=
window=

# launch NAME: starts the game (its log in OUTPUT_DIR) and waits for its window.
launch() {
  log="$out/keyboard-match-$1.log"
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$game" --data-dir "$data" --seed 5 --ads-first-after 100000 --verbose \
    >"$log" 2>&1 &
  pid=$!
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Gin Rummy$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    echo "FAIL: the game window did not open" >&2
    exit 1
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  sleep 1
}

# close: closes the window as a player does and waits for the game to end.
close() {
  xdotool windowclose "$window" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

key() { xdotool key --clearmodifiers "$@"; }

# expect_size WxH WHAT: the window has this size.
expect_size() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  if [ "${WIDTH}x${HEIGHT}" != "$1" ]; then
    echo "FAIL: $2: the window is ${WIDTH}x${HEIGHT}, expected $1" >&2
    close
    exit 1
  fi
}

# expect_switches N WHAT: the game has logged N switches of full screen.
# (Without a window manager the X server keeps a switched window's size as it
# was, so the switch is read from the game's log, and the screenshot is taken
# before the first switch.)
expect_switches() {
  got=$(grep -c -E 'full screen$|windowed$' "$log" || true)
  if [ "$got" != "$1" ]; then
    echo "FAIL: $2: $got switches of full screen, expected $1" >&2
    close
    exit 1
  fi
}

launch match
expect_size 1280x720 "the first start"
key Return # the menu's PLAY
sleep 1.5
key Return # the match settings' START
sleep 5    # the fade and the deal
key Right  # the focus ring shows on the hand
sleep 0.5
import -window "$window" "$out/focus-ring.png"

key F11
sleep 0.5
expect_switches 1 "F11"
key alt+Return
sleep 0.5
expect_switches 2 "Alt+Enter"

start=$(date +%s)
finished=0
while [ $(($(date +%s) - start)) -lt "$limit" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the game stopped during the match" >&2
    exit 1
  fi
  # The statistics count a match once its last round is on the board (in the
  # store's journal while the game runs, in the file once it is folded).
  if grep -q -s 'Played\\":[1-9]' "$prefs" "$data/prefs.journal"; then
    finished=1
    break
  fi
  key u
  sleep 0.15
  key Return
  sleep 0.15
  key p
  sleep 0.3
done
key F11 # full screen for the next start
sleep 0.5
expect_switches 3 "F11 again"
close
if [ "$finished" != 1 ]; then
  echo "FAIL: no match finished within $limit seconds" >&2
  exit 1
fi
echo "a match played to its end from the keyboard in $(($(date +%s) - start)) s"

# The next start keeps full screen: its first frame has the screen's size.
# (The caller checks the picture.)
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$game" --data-dir "$data" --frames 2 --screenshot "$out/next-start.png" \
  >"$out/keyboard-match-next-start.log" 2>&1 || true
