#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the optimised game program and
# starts it with the given arguments. Usage: scripts/run.sh [QorvaneVell args...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target QorvaneVell updater >&2 2>/dev/null \
  || cmake --build build/release -j "$(nproc)" --target QorvaneVell >&2
exec build/release/bin/QorvaneVell "$@"
