#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the optimised game program and
# starts it with the given arguments. Usage: scripts/run.sh [QorvaneVell args...]
#
# The game's base folder is data/ at the repository root (created on the
# first run, ignored by git, untouched by rebuilds): the ROM image goes
# there as data/qv.ntsc-final.z64, and the extracted assets land beside it.
# A --basedir of your own replaces it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
if ! cmake --build build/release -j "$(nproc)" --target QorvaneVell updater >&2; then
  echo "run.sh: building QorvaneVell and updater failed (errors above); building the game alone" >&2
  cmake --build build/release -j "$(nproc)" --target QorvaneVell >&2
fi
base=()
case " $* " in
  *" --basedir "*) ;;
  *)
    mkdir -p data
    base=(--basedir "$PWD/data")
    ;;
esac
exec build/release/bin/QorvaneVell "${base[@]}" "$@"
