#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer with float-to-integer and signed overflow checks)
# and runs each: first over its seed corpus in fuzz/corpus/, then for a while
# on new inputs. Prints the executions of each target; any crash or broken
# property stops the script with the input under the work directory.
# Usage: fuzz.sh [SECONDS_PER_TARGET]   (default 60)
# Environment: GINRUMMY_FUZZ_BUILD_DIR (default: build-fuzz), GINRUMMY_FUZZ_WORK
# (new inputs and crashes; default: a fresh temporary directory), CLANGXX.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${GINRUMMY_FUZZ_BUILD_DIR:-build-fuzz}
case $build in /*) ;; *) build="$root/$build" ;; esac

GINRUMMY_EXTRA_PACKAGES="clang-14 libclang-rt-14-dev" GINRUMMY_SETUP_NO_BUILD=1 "$root/scripts/setup.sh"
clangxx=${CLANGXX:-$(command -v clang++-14)}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$clangxx" \
    -DGINRUMMY_FUZZ=ON -DGINRUMMY_BUILD_TESTS=OFF -DGINRUMMY_BUILD_BENCH=OFF
fi
jobs=$(nproc 2>/dev/null || echo 4)
cmake --build "$build" -j "$jobs" --target fuzz

work=${GINRUMMY_FUZZ_WORK:-$(mktemp -d)}
mkdir -p "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
for corpus in "$root"/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  mkdir -p "$work/$target"
  # The readers of JSON get its tokens and the stored member names to splice in.
  dict=
  [ "$target" = fuzz_cards ] || dict="-dict=$root/fuzz/json.dict"
  # New inputs go to the work directory (the first one named); the seeds stay as they are.
  # shellcheck disable=SC2086 # $dict is empty or one word
  if ! "$build/fuzz/$target" $dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$target-" "$work/$target" "$corpus" >"$work/$target.log" 2>&1; then
    tail -n 60 "$work/$target.log" >&2
    echo "FAIL: $target: the input is in $work/$target-*" >&2
    exit 1
  fi
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$work/$target.log")
  echo "$target: $runs, corpus $(ls "$corpus" | wc -l) seeds + $(ls "$work/$target" | wc -l) found"
done
