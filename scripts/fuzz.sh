#!/usr/bin/env bash
# Fuzz campaign: every fuzz target (or the ones named) for the same time each, starting from the
# committed seeds in fuzz/corpus/<target>/ and keeping what it learns in a working corpus under
# the build folder, so the committed seeds stay small. Prints executions and speed per target;
# exits 1 when a target found a crash, a leak or a timeout (the reproducer is kept in the
# working folder).
#
#   scripts/fuzz.sh [seconds-per-target] [target...]      (default 300 s; targets: all)
#   BUILD_DIR=build/fuzz   JOBS=1 (parallel workers per target)   MERGE=1 (merge new finds
#   back into fuzz/corpus/<target>/, minimised; review before committing)
set -euo pipefail

SECONDS_EACH=${1:-300}
shift || true
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build/fuzz}
JOBS=${JOBS:-1}

if [[ ! -d $BUILD_DIR ]]; then
  (cd "$ROOT" && cmake --preset fuzz >/dev/null)
fi
cmake --build "$BUILD_DIR" -j 4 >/dev/null

if [[ $# -gt 0 ]]; then
  TARGETS=("$@")
else
  TARGETS=()
  for src in "$ROOT"/fuzz/*.cpp; do TARGETS+=("$(basename "$src" .cpp)"); done
fi

# Memory each target may use: the decoders' own budgets plus the fuzzer's bookkeeping.
malloc_limit() {
  case $1 in
    texture_fuzz) echo 64 ;;
    tuning_fuzz) echo 96 ;;
    *) echo 256 ;;
  esac
}

STATUS=0
printf '%-22s %14s %12s %8s %s\n' target executions "exec/s" corpus result
for t in "${TARGETS[@]}"; do
  exe=$BUILD_DIR/fuzz/fuzz_$t
  [[ -x $exe ]] || { echo "no fuzz target $t ($exe)" >&2; STATUS=2; continue; }
  seeds=$ROOT/fuzz/corpus/$t
  work=$BUILD_DIR/corpus/$t
  mkdir -p "$work" "$seeds"
  log=$BUILD_DIR/corpus/$t.log
  # Each target forks its workers in a folder of its own: libFuzzer names their logs fuzz-N.log
  # in the current folder, so two targets run side by side would otherwise share them.
  run=$BUILD_DIR/corpus/$t.run
  rm -rf "$run" && mkdir -p "$run"
  parallel=()
  [[ $JOBS -gt 1 ]] && parallel=(-jobs="$JOBS" -workers="$JOBS")
  rc=0
  (cd "$run" && "$exe" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb="$(malloc_limit "$t")" -print_final_stats=1 "${parallel[@]}" \
    -artifact_prefix="$BUILD_DIR/corpus/$t-" "$work" "$seeds") >"$log" 2>&1 || rc=$?
  if [[ $JOBS -gt 1 ]]; then cat "$run"/fuzz-*.log >>"$log" 2>/dev/null || true; fi
  execs=$(awk '/stat::number_of_executed_units/ {s += $NF} END {print s + 0}' "$log")
  speed=$(awk '/stat::average_exec_per_sec/ {s += $NF} END {print s + 0}' "$log")
  units=$(find "$work" -type f | wc -l)
  result=ok
  if [[ $rc -ne 0 ]]; then
    result="FAILED (exit $rc, see $log)"
    STATUS=1
  fi
  printf '%-22s %14s %12s %8s %s\n' "$t" "$execs" "$speed" "$units" "$result"
  if [[ ${MERGE:-0} == 1 ]]; then
    "$exe" -merge=1 -malloc_limit_mb="$(malloc_limit "$t")" "$seeds" "$work" >/dev/null 2>&1 || true
  fi
done
exit $STATUS
