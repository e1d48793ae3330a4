#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) and runs them.
#   scripts/fuzz.sh                 every target for 60 s
#   scripts/fuzz.sh TARGET [SECONDS] one target (csv_number, lending, documentation,
#                                   measure_blocks, module_answers, settings_file, or all)
# Targets run side by side, one per core. Each run starts from the seeds in fuzz/seeds/<target> and
# keeps what it finds in build/fuzz/corpus/<target>; a failing input is written to
# build/fuzz/crash-*, and the run ends with an error. The last line of each run gives its
# executions ("stat::number_of_executed_units").
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
seconds=${2:-60}
all=(csv_number lending documentation measure_blocks module_answers settings_file)
if [ "$target" = all ]; then targets=("${all[@]}"); else targets=("$target"); fi
scripts/setup.sh
scripts/build.sh fuzz
export QT_QPA_PLATFORM=offscreen
# Caches of the Qt and font libraries live until the end of the process: not leaks of the program.
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
for t in "${targets[@]}"; do
  [ -x "build/fuzz/fuzz/fuzz_$t" ] || { echo "no fuzz target $t (one of: ${all[*]})" >&2; exit 2; }
done
# One target's run: its log in build/fuzz/log-<target>.txt, its exit status as the function's.
fuzz_one() {
  local t=$1
  local corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  local seeds=()
  [ -d "fuzz/seeds/$t" ] && seeds=("fuzz/seeds/$t")
  # -rss_limit_mb and -malloc_limit_mb: a value that makes the program ask for gigabytes is a find.
  # The targets on Qt's settings and widgets leave Qt's caches filled from one input to the next;
  # looking for leaks after each input would take nearly all of their time.
  local leaks=1
  case $t in measure_blocks | settings_file) leaks=0 ;; esac
  "build/fuzz/fuzz/fuzz_$t" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -detect_leaks=$leaks -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build/fuzz/crash-"$t"- >"build/fuzz/log-$t.txt" 2>&1
}
# Each target runs on one core: as many run side by side as the machine has cores. Their results
# are printed in the targets' order once a group has ended.
group=$(nproc)
failed=0
for ((first = 0; first < ${#targets[@]}; first += group)); do
  names=("${targets[@]:first:group}")
  pids=()
  for t in "${names[@]}"; do
    echo "== fuzz_$t for $seconds s (log: build/fuzz/log-$t.txt)"
    fuzz_one "$t" &
    pids+=($!)
  done
  for i in "${!names[@]}"; do
    t=${names[$i]}
    status=0
    wait "${pids[$i]}" || status=$?
    log=build/fuzz/log-$t.txt
    echo "-- fuzz_$t"
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb|INFO: seed corpus)' "$log" || true
    if [ "$status" -ne 0 ]; then
      tail -n 40 "$log" >&2
      echo "fuzz_$t found a failing input (exit $status)" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || exit 1
done
