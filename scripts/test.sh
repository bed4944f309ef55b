#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once as released,
# once more with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRUDED_TESTS=ON -DZIRUDED_BENCH=ON
cmake --build build -j "$jobs"
# The soaks and storms (random input for a minute, watched for the sanitizers' reports) run once,
# sanitized, below.
ctest --test-dir build --output-on-failure -j "$jobs" -LE soak

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The end-to-end tests under openbox and weston alone here: the other window managers and
# compositors ran above, on the same code. The soak and storm tests under each of theirs. The
# native play area at scale 2 alone: at scale 1 it ran above, and its sub-surface runs sanitized
# at scale 1 in the presenter tests.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIRUDED_SANITIZE=ON -DZIRUDED_TESTS=ON -DZIRUDED_BENCH=OFF \
  -DZIRUDED_E2E_WMS=openbox -DZIRUDED_WAYLAND_COMPOSITORS=weston -DZIRUDED_WAYLAND_PLAY_AREA_SCALES=2
cmake --build build-sanitize -j "$jobs"
# The soaks and storms mostly wait on their input's pace, and a short fuzzing run of the rules
# (clang, libFuzzer; `bash scripts/fuzz.sh 600` runs a long one) takes one core: both run beside
# the others, and their reports follow.
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -L soak >build-sanitize/soak.log 2>&1 &
soak=$!
bash scripts/fuzz.sh 30 >build-sanitize/fuzz.log 2>&1 &
fuzz=$!
status=0
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE soak || status=1
wait "$soak" || status=1
wait "$fuzz" || status=1
cat build-sanitize/soak.log build-sanitize/fuzz.log
[ "$status" -eq 0 ]
