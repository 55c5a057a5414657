#!/usr/bin/env bash
# Builds the benchmarks in a Release build of their own (build/bench), runs
# each benchmark program once, one after another (they need the machine to
# themselves), and prints one table: benchmark, what it measures, figure,
# reference measured in the same run, ratio (figure over reference), goal
# (the largest ratio allowed) and whether it is met. Each program reports its
# rows as "BENCH" lines (bench/bench_row.h); a program that fails or reports
# no row gets a row saying so. Each program's whole output is kept under
# build/bench/bench-logs/. Usage: scripts/bench.sh [name-regex]
# (e.g. scripts/bench.sh 'trig|log' runs qv_trig_bench and qv_log_bench).
# Set QV_BENCH_JOBS to change the build's parallelism (default 6).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build/bench
JOBS=${QV_BENCH_JOBS:-6}
FILTER=${1:-.}

# The benchmarks run the fixture ROM tool and the network harness, which come with the test tree.
flock /tmp/qv_ninja_bench.lock cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=ON \
  -DQV_TESTS=ON >/dev/null
mapfile -t TARGETS < <(ninja -C "$BUILD" -t targets all | sed -n 's/^\(qv_[a-z0-9_]*_bench\): .*/\1/p' | sort -u \
  | grep -E -- "$FILTER")
if [ "${#TARGETS[@]}" -eq 0 ]; then
  echo "no benchmark matches '$FILTER'" >&2
  exit 1
fi
flock /tmp/qv_ninja_bench.lock ninja -C "$BUILD" -j "$JOBS" "${TARGETS[@]}" >/dev/null

LOGS=$BUILD/bench-logs
mkdir -p "$LOGS"
# One run at a time per build folder: the rows file and the logs are the run's, and the programs need the
# machine to themselves anyway.
exec 9>"$LOGS/.run.lock"
if ! flock -n 9; then
  echo "another scripts/bench.sh run is using $BUILD; waiting for it to end" >&2
  flock 9
fi
ROWS=$LOGS/rows.tsv
: >"$ROWS"
# The GL rows need a display: without one, every program runs on its own virtual screen.
RUN=()
if [ -z "${DISPLAY:-}" ]; then
  RUN=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
for t in "${TARGETS[@]}"; do
  echo "running $t" >&2
  rc=0
  (cd "$BUILD" && "${RUN[@]}" "./$t") >"$LOGS/$t.txt" 2>&1 || rc=$?
  grep -a $'^BENCH\t' "$LOGS/$t.txt" | sed "s/^BENCH\t/$t\t/" >>"$ROWS" || true
  # Google Benchmark names a benchmark that gave up, and why, on its "ERROR OCCURRED:" line.
  grep -ao "^BM_[^ ]* *ERROR OCCURRED: '[^']*'" "$LOGS/$t.txt" | sort -u \
    | sed "s/^\(BM_[^ ]*\) *ERROR OCCURRED: \(.*\)/$t\t(skipped)\t\1: \2\tFAIL/" >>"$ROWS" || true
  if [ "$rc" -ne 0 ] || ! grep -aq $'^BENCH\t' "$LOGS/$t.txt"; then
    printf '%s\t(program)\t%s\t%s\n' "$t" "exit $rc, $(grep -ac $'^BENCH\t' "$LOGS/$t.txt") rows" \
      "$([ "$rc" -ne 0 ] && echo FAIL || echo 'NO ROW')" >>"$ROWS"
  fi
done

python3 - "$ROWS" <<'EOF'
import sys

rows, missed, failed = [], 0, 0
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    f = line.rstrip("\n").split("\t")
    if len(f) == 4:  # a program that gave no figures
        rows.append([f[0].removeprefix("qv_").removesuffix("_bench"), f[2], "-", "-", "-", "-", f[3]])
        failed += 1
        continue
    prog, key, what, figure, unit, refname, reference, goal = f[:8]
    figure, reference, goal = float(figure), float(reference), float(goal)
    ratio = figure / reference if reference > 0 else None
    if ratio is None or goal <= 0:
        met = "NO GOAL" if goal <= 0 else "NO REF"
        missed += 1
    else:
        met = "met" if ratio <= goal else "MISSED"
        missed += met != "met"
    rows.append([prog.removeprefix("qv_").removesuffix("_bench"), what, f"{figure:.4g} {unit}",
                 f"{refname} {reference:.4g} {unit}", f"{ratio:.3g}" if ratio is not None else "-",
                 f"<= {goal:.3g}" if goal > 0 else "-", met])

head = ["benchmark", "what it measures", "figure", "reference (same run)", "ratio", "goal", "met"]
cap = [22, 70, 14, 48, 8, 9, 7]
def cut(s, n):
    return s if len(s) <= n else s[: n - 1] + "~"
width = [min(cap[i], max(len(r[i]) for r in rows + [head])) for i in range(7)]
for r in [head, ["-" * w for w in width]] + rows:
    print("  ".join(cut(c, width[i]).ljust(width[i]) for i, c in enumerate(r)).rstrip())
print(f"\n{len(rows)} rows: {len(rows) - missed - failed} goals met, {missed} not met or incomplete, "
      f"{failed} programs failed (figures from a single run; a busy machine makes them noisy)")
EOF
