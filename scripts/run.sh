#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the optimised game program and
# starts it with the given arguments. Usage: scripts/run.sh [--no-tryout] [QorvaneVell args...]
#
# The game's base folder is data/ at the repository root (created on the
# first run, ignored by git, untouched by rebuilds): the ROM image goes
# there as data/qv.ntsc-final.z64, and the extracted assets land beside it.
# A --basedir of your own replaces it.
#
# Without a ROM image there, the game starts as a try-out instead: the
# project's fixture ROM tool writes its own synthetic image (nothing of any
# original) into tryout/ (ignored by git, rebuilt when missing or when the
# tool changed), and the game plays it with the default stage beside the
# program. --no-tryout (or QV_NO_TRYOUT=1) keeps the plain behaviour: the
# game starts on data/ and reports the missing ROM itself.
#
# QV_RUN_BUILD_DIR=<build folder> runs the programs of an existing build
# (one configured with the tests or with -DQV_FIXTURE_TOOL=ON) instead of
# building build/release; the tests run the script that way.
set -euo pipefail
cd "$(dirname "$0")/.."

tryout=1
if [ "${QV_NO_TRYOUT:-0}" = 1 ]; then tryout=0; fi
args=()
for a in "$@"; do
  if [ "$a" = --no-tryout ]; then tryout=0; else args+=("$a"); fi
done

build="${QV_RUN_BUILD_DIR:-}"
if [ -z "$build" ]; then
  bash scripts/setup.sh >&2
  build=build/release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF \
    -DQV_FIXTURE_TOOL=ON >/dev/null
  if ! cmake --build "$build" -j "$(nproc)" --target QorvaneVell updater >&2; then
    echo "run.sh: building QorvaneVell and updater failed (errors above); building the game alone" >&2
    cmake --build "$build" -j "$(nproc)" --target QorvaneVell >&2
  fi
fi

base=()
case " ${args[*]:-} " in
  *" --basedir "*) ;;
  *)
    mkdir -p data
    if [ "$tryout" = 1 ] && [ ! -f data/qv.ntsc-final.z64 ]; then
      echo "run.sh: no ROM image at data/qv.ntsc-final.z64; put your own image there to play the game." >&2
      echo "run.sh: starting a try-out on the project's own placeholder image and default stage (folder tryout/)." >&2
      tool="$build/bin/qv_romfixture_tool"
      if [ -z "${QV_RUN_BUILD_DIR:-}" ]; then
        cmake --build "$build" -j "$(nproc)" --target qv_romfixture_tool >&2
      fi
      mkdir -p tryout
      # A new tool may write another image: its extracted data go with the old one.
      if [ ! -f tryout/qv.ntsc-final.z64 ] || [ "$tool" -nt tryout/qv.ntsc-final.z64 ]; then
        rm -rf tryout/data
        # The bodies' hand model: the unarmed player's gun memory loads it.
        "$tool" tryout/qv.ntsc-final.z64 --hand-model >/dev/null
      fi
      base=(--basedir "$PWD/tryout")
    else
      base=(--basedir "$PWD/data")
    fi
    ;;
esac
exec "$build/bin/QorvaneVell" "${base[@]}" ${args[@]+"${args[@]}"}
