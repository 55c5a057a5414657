#!/usr/bin/env bash
# Runs every fuzz target for a longer stretch than CI gives it (default two minutes each),
# several side by side, and names each target that finds something with its input.
# Kept out of CI: it takes about (targets x minutes / jobs) of the whole machine.
# Usage: scripts/fuzz-long.sh [seconds per target] [target-name-regex]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-120}"
FILTER="${2:-.}"
JOBS=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF -DQV_SANITIZE=ON >/dev/null
cmake --build build/fuzz -j "$JOBS"
out=build/fuzz/long
rm -rf "$out" && mkdir -p "$out/artifacts"
ls build/fuzz/*_fuzz | grep -E "$FILTER" | xargs -P "$JOBS" -I{} sh -c \
  'n=$(basename "$1"); if "$1" -max_total_time="$2" -timeout=30 -rss_limit_mb=2048 \
     -artifact_prefix="$3/artifacts/$n-" >/dev/null 2>"$3/$n.log"; then rm -f "$3/$n.log"; \
   else echo "$n" >>"$3/failed.txt"; fi' _ {} "$SECONDS_EACH" "$out"
if [ -s "$out/failed.txt" ]; then
  while read -r n; do
    echo "fuzz target $n found something; the end of its log:"
    grep -v '^\[' "$out/$n.log" | tail -n 60
    for a in "$out"/artifacts/"$n"-*; do
      [ -f "$a" ] && echo "input $a"
    done
  done <"$out/failed.txt"
  exit 1
fi
echo "every fuzz target ran ${SECONDS_EACH} s without a finding: $(ls build/fuzz/*_fuzz | grep -cE "$FILTER")"
