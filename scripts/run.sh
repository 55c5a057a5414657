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
# tool or its options changed), tests/fixtures/tryout_files.py writes the
# try-out's gun into its data folder, the try-out's small mission stage
# (content/tryout/mission, under the default stage's id) that starts
# with that gun and whose walls, floors and ceilings show the brick, plate,
# tile and concrete images the stage package tool generates from the short
# descriptions of content/tryout/stage_patterns.json
# (built into the data folder, where it takes the default stage's place for
# the try-out alone) and, unless --savedir is given, a save
# image with a ready agent "Tester" into its own save folder tryout/save/
# (kept once there), and the game plays it. Beside that stage the script
# builds the combat simulator's try-out arena (content/tryout/arena), which
# the simulator's arena choice lists, and puts a ready match on it ("Try-out
# arena": four simulants, one minute; and one of eight simulants) among the
# save folder's scenarios (kept once there), which the simulator's Load
# Scenario offers. --no-tryout (or QV_NO_TRYOUT=1)
# keeps the plain behaviour: the game starts on data/ and reports the
# missing ROM itself.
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
      files=tests/fixtures/tryout_files.py
      mkdir -p tryout
      # The bare hand an unarmed player holds; a body with joints for the gun and the hat and boxes a shot can hit,
      # a head, and the animations of walking, running, firing and dying; the try-out gun's model (file 1700) with
      # its muzzle flash and cartridge cases; the menu's HUD piece; the block font, whose digits make the HUD's counts
      # readable; and the texts of stage 0x46, the try-out arena's.
      options="--hand-model --body-model --boxed-body --body-joints --chr-anims --chr-run-anim --death-anims"
      options+=" --attack-anims"
      options+=" --gun-model 1700 --gun-flash --cart-models --hud-piece-model --block-font"
      options+=" --text-bank 62"
      # A new tool or other options may write another image: its extracted data go with the old one.
      if [ ! -f tryout/qv.ntsc-final.z64 ] || [ "$tool" -nt tryout/qv.ntsc-final.z64 ] \
        || [ "$(cat tryout/image-options.txt 2>/dev/null)" != "$options" ]; then
        rm -rf tryout/data
        # shellcheck disable=SC2086 # the options are words
        "$tool" tryout/qv.ntsc-final.z64 $options >/dev/null
        printf '%s\n' "$options" > tryout/image-options.txt
      fi
      # The try-out's gun: the data folder's first weapon (catalog slot 86).
      weapons=tryout/data/ntsc-final/weapons
      if [ ! -f "$weapons/tryout_gun.qvweapon" ] || [ "$files" -nt "$weapons/tryout_gun.qvweapon" ]; then
        mkdir -p "$weapons"
        # The game seals its data folder's archives with a digest beside each: a gun written afresh goes without
        # the old one, to be sealed again, and is not set aside as a damaged copy.
        rm -f "$weapons/tryout_gun.qvweapon.sha256"
        python3 "$files" weapon "$weapons/tryout_gun.qvweapon" 1700
      fi
      # The mission stage's door, pickups and lift are drawn with the data folder's own models.
      meshes=tryout/data/ntsc-final/meshes
      if [ ! -f "$meshes/tryout_crate.qvmesh" ] || [ "$files" -nt "$meshes/tryout_crate.qvmesh" ]; then
        python3 "$files" meshes "$meshes"
      fi
      # The stage that starts with it: the try-out's small mission under the default stage's id in the data
      # folder, which the catalog takes before the package beside the program, with its surfaces in the
      # patterns' images. Every other run keeps the default stage as it is.
      stagepack="$build/bin/qv_stagepack"
      stagesrc=content/tryout/mission
      package=tryout/data/ntsc-final/scenarios/qv_default_stage.qvscenario
      patterns=content/tryout/stage_patterns.json
      stale=0
      if [ ! -f "$package" ] || [ "$files" -nt "$package" ] || [ "$stagepack" -nt "$package" ] \
        || [ "$patterns" -nt "$package" ]; then
        stale=1
      elif [ -n "$(find "$stagesrc" -newer "$package" -print -quit)" ]; then
        stale=1
      fi
      if [ "$stale" = 1 ]; then
        mkdir -p "$(dirname "$package")"
        if ! python3 "$files" stage "$stagesrc" tryout/stage "$patterns"; then
          echo "run.sh: writing the try-out's stage failed (errors above); the try-out starts unarmed" >&2
          rm -f "$package"
        # Leak checking is the tests' business, as in the build's own call of the tool.
        elif ! ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$stagepack" tryout/stage "$package" \
          >/dev/null; then
          echo "run.sh: building the try-out's stage failed (errors above); the try-out starts unarmed" >&2
          rm -f "$package"
        fi
      fi
      # The combat simulator's try-out arena beside it: its stage package (stage 0x46, kind mp), the arena entry
      # that lists it in the simulator's arena choice and the models its matches need and the image lacks (the
      # pistol its players start with, the scenarios' briefcase, terminal and uplink), all rebuilt when missing or
      # when the tool or the arena's sources changed.
      arenasrc=content/tryout/arena
      arenapkg=tryout/data/ntsc-final/scenarios/qv_scenario_tryout_arena.qvscenario
      arena=tryout/data/ntsc-final/arenas/qv_arena_tryout.qvarena
      meshes=tryout/data/ntsc-final/meshes
      models="pistol briefcase terminal uplink"
      stale=0
      for f in "$arenapkg" "$arena" $(for m in $models; do echo "$meshes/tryout_$m.qvmesh"; done); do
        if [ ! -f "$f" ]; then stale=1; fi
      done
      if [ "$stale" = 1 ] || [ "$stagepack" -nt "$arenapkg" ] || [ "$files" -nt "$arena" ] \
        || [ -n "$(find "$arenasrc" -newer "$arenapkg" -print -quit)" ]; then
        mkdir -p "$(dirname "$arenapkg")" "$(dirname "$arena")" "$meshes"
        # The game seals each archive of the data folder with a digest beside it, and sets aside one that no longer
        # matches: a rewritten archive goes without the old digest.
        rm -f "$arena" "$arena.sha256" "$arenapkg.sha256"
        for m in $models; do rm -f "$meshes/tryout_$m.qvmesh" "$meshes/tryout_$m.qvmesh.sha256"; done
        if ! ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$stagepack" "$arenasrc" "$arenapkg" \
          >/dev/null; then
          echo "run.sh: building the try-out's arena failed (errors above); the combat simulator goes without it" >&2
          rm -f "$arenapkg"
        elif ! python3 "$files" arena "$arenasrc" "$arena" "$meshes"; then
          echo "run.sh: writing the try-out's arena entry failed (errors above); the combat simulator goes without it" >&2
          rm -f "$arena"
          for m in $models; do rm -f "$meshes/tryout_$m.qvmesh"; done
        fi
      fi
      base=(--basedir "$PWD/tryout")
      # The try-out keeps its saves and settings in its own folder, which starts with a ready agent, "Tester".
      case " ${args[*]:-} " in
        *" --savedir "*) ;;
        *)
          mkdir -p tryout/save
          if [ ! -f tryout/save/eeprom.bin ]; then
            python3 "$files" save-image tryout/save/eeprom.bin Tester
          fi
          # Ready matches of the combat simulator (its Load Scenario) on the try-out arena: four simulants for a
          # minute, and eight for five minutes.
          mkdir -p tryout/save/scenarios
          if [ ! -f "tryout/save/scenarios/Try-out arena.json" ]; then
            cp content/tryout/arena/match.json "tryout/save/scenarios/Try-out arena.json"
          fi
          if [ ! -f "tryout/save/scenarios/Try-out arena - eight simulants.json" ]; then
            cp content/tryout/arena/match8.json "tryout/save/scenarios/Try-out arena - eight simulants.json"
          fi
          base+=(--savedir "$PWD/tryout/save")
          ;;
      esac
    else
      base=(--basedir "$PWD/data")
    fi
    ;;
esac
exec "$build/bin/QorvaneVell" "${base[@]}" ${args[@]+"${args[@]}"}
