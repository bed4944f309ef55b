#!/usr/bin/env bash
# Builds the libFuzzer target of the rules with clang in build-fuzz/ and fuzzes it for
# SECONDS (default 30) from a copy of tests/fuzz/corpus; fails on any crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
bash scripts/setup.sh test

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIRUDED_FUZZ=ON -DZIRUDED_BENCH=OFF
cmake --build build-fuzz --target rules_fuzz -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r tests/fuzz/corpus "$work/corpus"
mkdir "$work/artifacts"

status=0
build-fuzz/tests/fuzz/rules_fuzz -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  mkdir -p build-fuzz/crashes
  cp "$work"/artifacts/* build-fuzz/crashes/ 2>/dev/null || true
  echo "fuzz: crash found (exit $status); inputs kept in build-fuzz/crashes/" >&2
  exit 1
fi
echo "fuzz: ${seconds}s, no crash; corpus grew to $(ls "$work/corpus" | wc -l) inputs"
