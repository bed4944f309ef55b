#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIRUDED_TESTS=OFF -DZIRUDED_BENCH=OFF
cmake --build build --target ziruded
exec build/app/ziruded
