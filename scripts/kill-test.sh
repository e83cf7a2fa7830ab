#!/usr/bin/env bash
# Kills the game while it saves, again and again, and checks after each kill
# that what it left on the disk is sound.
#
# The real binary plays matches computer against computer at full speed
# (--simulate with --save-in saves through the same store, records and
# round controller as a game at the table does) and is killed with SIGKILL:
# every other run at a random moment, the others at their Nth write to the
# store (the Nth journal line or file replacement, N drawn from 1 to 150;
# needs strace, else those runs are killed at random moments too). Each run
# starts from what the previous one left: it reads the store with the game's
# own reader and prints it in one line, and continues a saved round when one
# is offered, checking that the table it gives holds every card once.
#
# After each kill:
#   - the store opened (its summary line was printed) and no file was set
#     aside as unreadable;
#   - a saved round stored is offered (not refused), and continues into a
#     table that holds all 52 cards once;
#   - the statistics equal what the history says: the user's knocks, gins
#     and undercuts, and the rounds, counted beside the matches finished
#     before, never change without the history;
#   - no round stored before the kill is lost: the history grows, unless a
#     match ended (counted in "played"), and then only by its rounds.
#
# Usage: kill-test.sh GAME_BINARY [KILLS]   (default 1000 kills)
set -u

game=${1:?usage: kill-test.sh GAME_BINARY [KILLS]}
kills=${2:-1000}
work=$(mktemp -d "${TMPDIR:-/tmp}/kill-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
data=$work/data
mkdir "$data"

# LeakSanitizer cannot run under a tracer: a sanitizer build is traced without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
use_strace=0
if command -v strace >/dev/null 2>&1 &&
  strace -f -qq -o /dev/null -e trace=write "$game" --version >/dev/null 2>&1; then
  use_strace=1
else
  echo "kill-test: no usable strace: every kill is at a random moment"
fi

failures=0
fail() {
  echo "kill-test: after kill $1: $2"
  echo "  before: ${prev_line:-none}"
  echo "  after:  ${summary:-none}"
  failures=$((failures + 1))
}
prev_line=

# The previous state: the summary's values and the history's rounds.
declare -A prev=()
prev_rounds=""
have_prev=0

# Reads "stored round R knock K ... saved S text T rounds LIST" into cur and cur_rounds.
declare -A cur=()
cur_rounds=""
parse() {
  local line=$1
  cur=()
  cur_rounds=${line#* rounds}
  local -a w
  read -r -a w <<<"${line%% rounds*}"
  local i
  for ((i = 1; i + 1 < ${#w[@]}; i += 2)); do cur[${w[i]}]=${w[i + 1]}; done
}

check() {
  local n=$1
  local h=${cur[history]} s=${cur[saved]}
  # The round whose ending is still to be continued is recorded in the
  # history but not yet counted in "round".
  local counted=$h
  if ((s >= 0 && s == h - 1)); then counted=$((h - 1)); fi
  if [ "${cur[text]}" = set ] && ((s < 0)); then fail "$n" "a saved round is stored but not offered"; fi
  local b_round=$((cur[round] - counted)) b_knock=$((cur[knock] - cur[knocks]))
  local b_gin=$((cur[gin] - cur[gins])) b_undercut=$((cur[undercut] - cur[undercuts]))
  if ((b_round < 0 || b_knock < 0 || b_gin < 0 || b_undercut < 0)); then
    fail "$n" "statistics below what the history holds: ${cur[round]}/${cur[knock]}/${cur[gin]}/${cur[undercut]}"
  fi
  # A finished match whose history is not erased yet: its rounds count with
  # the matches finished (the "base" counts), and the history is empty.
  local knocks=${cur[knocks]} gins=${cur[gins]} undercuts=${cur[undercuts]} rounds=$cur_rounds
  if [ "${cur[text]}" = empty ] && ((h > 0)); then
    b_round=$((b_round + counted)) b_knock=$((b_knock + knocks)) b_gin=$((b_gin + gins))
    b_undercut=$((b_undercut + undercuts))
    counted=0 knocks=0 gins=0 undercuts=0 rounds=""
  fi
  if ((have_prev)); then
    if ((cur[played] < prev[played] || cur[won] < prev[won])); then
      fail "$n" "matches counted went down: played ${prev[played]} -> ${cur[played]}, won ${prev[won]} -> ${cur[won]}"
    elif ((cur[played] == prev[played])); then
      case $rounds in
        "$prev_rounds"*) ;;
        *) fail "$n" "rounds lost from the history: [$prev_rounds] -> [$rounds]" ;;
      esac
      if ((b_round != prev[b_round] || b_knock != prev[b_knock] || b_gin != prev[b_gin] ||
        b_undercut != prev[b_undercut])); then
        fail "$n" "statistics out of step with the history: base ${prev[b_round]}/${prev[b_knock]}/${prev[b_gin]}/${prev[b_undercut]} -> $b_round/$b_knock/$b_gin/$b_undercut"
      fi
      if ((cur[won] != prev[won])); then fail "$n" "a match won without one played"; fi
    else
      # The match of the previous state ended: its rounds are in the base now.
      if ((b_round < prev[b_round] + prev[counted] || b_knock < prev[b_knock] + prev[knocks] ||
        b_gin < prev[b_gin] + prev[gins] || b_undercut < prev[b_undercut] + prev[undercuts])); then
        fail "$n" "a finished match lost rounds from the statistics"
      fi
      if ((cur[won] - prev[won] > cur[played] - prev[played])); then fail "$n" "more matches won than played"; fi
    fi
  fi
  prev=()
  local k
  for k in "${!cur[@]}"; do prev[$k]=${cur[$k]}; done
  prev[b_round]=$b_round prev[b_knock]=$b_knock prev[b_gin]=$b_gin prev[b_undercut]=$b_undercut
  prev[counted]=$counted prev[knocks]=$knocks prev[gins]=$gins prev[undercuts]=$undercuts
  prev_rounds=$rounds
  prev_line=$summary
  have_prev=1
}

levels=(easy normal hard)
nth_write=0
resumed=0
for ((i = 1; i <= kills + 1; i++)); do
  out=$work/out
  # Short matches end often; long ones grow the history.
  target=$((i % 3 == 0 ? 200 : 30))
  args=(--simulate 100000 --matches --target "$target" --p1 "${levels[i % 3]}" --p2 "${levels[(i / 3) % 3]}"
    --seed "$i" --save-in "$data")
  # Each run in the background, waited for quietly: the shell reports no kill.
  if ((i > kills)); then
    # The last run only reads what the last kill left, and plays one match.
    "$game" --simulate 1 --matches --target 30 --seed "$i" --save-in "$data" >"$out" 2>"$work/err" &
  elif ((use_strace && i % 2 == 0)); then
    nth_write=$((RANDOM % 150 + 1))
    strace -f -qq -o /dev/null -P "$data/prefs.journal" -P "$data/prefs.json" -e trace=write,rename \
      -e inject=write,rename:signal=KILL:when=$nth_write "$game" "${args[@]}" >"$out" 2>"$work/err" &
  else
    timeout -s KILL "0.$(printf %03d $((RANDOM % 400 + 50)))" "$game" "${args[@]}" >"$out" 2>"$work/err" &
  fi
  wait $! 2>/dev/null
  status=$?
  n=$((i - 1))
  summary=$(grep -m1 '^stored ' "$out")
  if [ -z "$summary" ]; then
    # Killed before it had read the store: nothing to check yet.
    if ((status == 137 && i <= kills)); then continue; fi
    fail "$n" "the store did not open (exit status $status): $(head -c 300 "$work/err")"
    continue
  fi
  if grep -q '^FAILED' "$out" "$work/err"; then fail "$n" "$(grep -h '^FAILED' "$out" "$work/err" | head -1)"; fi
  if grep -q '^continued round' "$out"; then resumed=$((resumed + 1)); fi
  for f in "$data"/prefs.json.broken-*; do
    if [ -e "$f" ]; then
      fail "$n" "the store was unreadable: $f"
      rm -f "$f"
    fi
  done
  parse "$summary"
  check "$n"
done

echo "kill-test: $kills kills, $resumed saved rounds continued, last state: $summary"
if ((failures > 0)); then
  echo "kill-test: $failures failures"
  exit 1
fi
echo "kill-test: passed"
