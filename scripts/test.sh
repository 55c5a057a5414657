#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the test configuration
# (AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test;
# GL tests run under Xvfb. Also builds the fuzz targets with clang and
# gives each a short run. Usage: scripts/test.sh [ctest args...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

JOBS=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build/test -j "$JOBS"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/test --output-on-failure -j "$JOBS" "$@"

# ThreadSanitizer: the boot pool and progress tests and the threaded log test (label tsan) in their own build.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build/tsan -j "$JOBS" --target qv_boot_pool_test qv_log_thread_test
# Extraction and verification fan out on the boot pool: their tests too.
cmake --build build/tsan -j "$JOBS" --target qv_romextract_test qv_romextract_audio_thread_test
# Archives and the archive VFS are read from boot workers: their thread tests too.
cmake --build build/tsan -j "$JOBS" --target qv_archive_thread_test
# The catalog is used from boot workers: its thread test too.
cmake --build build/tsan -j "$JOBS" --target qv_catalog_thread_test
# The path layer reads the mod table from boot workers.
cmake --build build/tsan -j "$JOBS" --target qv_modmgr_thread_test
# The UPnP port mapping runs on a worker thread of its own.
cmake --build build/tsan -j "$JOBS" --target qv_net_upnp_test
# Weapon archives register from boot workers into the graph runtimes.
cmake --build build/tsan -j "$JOBS" --target qv_weapongraph_runtime_thread_test
ctest --test-dir build/tsan -L tsan --output-on-failure -j "$JOBS"

# Fuzz targets: built with clang's libFuzzer, each run briefly on its own seeds.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF -DQV_SANITIZE=ON >/dev/null
cmake --build build/fuzz -j "$JOBS"
fuzzed=0
for f in build/fuzz/*_fuzz; do
  [ -x "$f" ] || continue
  "$f" -runs=20000 -max_total_time=15 >/dev/null 2>build/fuzz/$(basename "$f").log || {
    cat build/fuzz/$(basename "$f").log; echo "fuzz target $f failed"; exit 1; }
  fuzzed=$((fuzzed + 1))
done
echo "fuzz targets run: $fuzzed"
