#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the test configuration
# (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test;
# GL tests run under Xvfb. Then runs the ThreadSanitizer tests and the
# network load test (an optimised build), and builds the fuzz targets with
# clang and gives each a short run. Usage: scripts/test.sh [ctest args...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS=$(nproc)
# The builds below take some 25 GB together; a run that stops on a full disk says so from this line.
df -h . | tail -n 1 | awk '{print "disk: " $4 " free of " $2}'
# Debug sections compressed (-gz): the test build's few hundred executables take some 13 GB without.
# Line tables only (-g1): the sanitizers' reports keep their file and line, and the build is faster.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -gz" >/dev/null
cmake --build build/test -j "$JOBS"
# A first run has no timings of its own: ctest starts the tests known to be long first from a recorded list
# (tests/ctest_costs.txt, those of five seconds or more), so none of them is left to run alone at the end.
mkdir -p build/test/Testing/Temporary
[ -f build/test/Testing/Temporary/CTestCostData.txt ] || cp tests/ctest_costs.txt build/test/Testing/Temporary/CTestCostData.txt

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --test-dir build/test --output-on-failure -j "$JOBS" "$@"

# ThreadSanitizer: every test labelled tsan (boot pool, logging, extraction, archives, catalog, mods,
# UPnP worker, graph runtimes) is built and run in a build of its own; the targets are the tests the
# modules label tsan, so a new threaded test joins without editing this script.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
mapfile -t tsan_targets < <(python3 - <<'PY'
import glob, re
names = set()
for path in glob.glob("cmake/modules/*.cmake"):
    text = re.sub(r"#[^\n]*", "", open(path).read())
    for m in re.finditer(r"qv_test\(\s*(\w+)([^)]*)\)", text):
        if re.search(r"LABELS[^A-Z]*\btsan\b", m.group(2)):
            names.add(m.group(1))
print("\n".join(sorted(names)))
PY
)
cmake --build build/tsan -j "$JOBS" --target "${tsan_targets[@]}"
ctest --test-dir build/tsan -L tsan --output-on-failure -j "$JOBS"

# The network load test (a dedicated server, 16 clients and 8 simulants for a minute) holds the server's own
# thread times to a 60 Hz frame, so it runs on an optimised build without sanitizers. It runs in the background
# while the fuzz targets build and run: it measures thread time, which a busy machine does not inflate.
cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=OFF -DQV_LOAD_TEST=ON >/dev/null
cmake --build build/rel -j "$JOBS" --target qv_net_load_program_test QorvaneVell qv_romfixture_tool
ctest --test-dir build/rel -R '^NetLoadProgram\.' --no-tests=error --output-on-failure -V >build/rel/load.log 2>&1 &
load_pid=$!
trap 'kill "$load_pid" 2>/dev/null || true' EXIT
load_check() {
  if ! wait "$load_pid"; then
    tail -n 300 build/rel/load.log
    echo "the network load test failed"
    return 1
  fi
  grep 'NET.LOAD tick' build/rel/load.log || true
}

# Fuzz targets: built with clang's libFuzzer, each run briefly on its own seeds.
# Line tables only, compressed, as in the test build: a crash report keeps its file and line, and the
# 185 targets take a third of the disk full debug information takes.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -gz -DNDEBUG" \
  -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF -DQV_SANITIZE=ON >/dev/null
df -h . | tail -n 1 | awk '{print "disk before the fuzz build: " $4 " free"}'
cmake --build build/fuzz -j "$JOBS"
# Each target runs single-threaded, so several run side by side.
# The total time is only checked between inputs, so one input that takes a minute
# fails as a hang instead of holding the run for libFuzzer's default 20 minutes.
# A failing target is named with the end of its log (the game's own "[" log lines left out, they
# drown the sanitizer report) and its input in base64, so the run can be repeated from CI output.
rm -rf build/fuzz/artifacts build/fuzz/failed.txt && mkdir -p build/fuzz/artifacts
# The targets log nothing of the game's; a passing target's captured output goes as well.
ls build/fuzz/*_fuzz | xargs -P "$JOBS" -I{} sh -c \
  'n=$(basename "$1"); if "$1" -runs=20000 -max_total_time=15 -timeout=60 \
     -artifact_prefix="build/fuzz/artifacts/$n-" >/dev/null 2>"$1.log"; then rm -f "$1.log"; \
   else echo "$1" >>build/fuzz/failed.txt; fi' _ {}
if [ -s build/fuzz/failed.txt ]; then
  while read -r t; do
    echo "fuzz target $t failed; the end of its log:"
    grep -v '^\[' "$t.log" | tail -n 80
    for a in build/fuzz/artifacts/"$(basename "$t")"-*; do
      [ -f "$a" ] && echo "input $a (base64): $(head -c 8192 "$a" | base64 -w0)"
    done
  done <build/fuzz/failed.txt
  load_check || true
  exit 1
fi
echo "fuzz targets run: $(ls build/fuzz/*_fuzz | wc -l)"
load_check
