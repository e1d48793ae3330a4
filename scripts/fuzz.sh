#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UBSan) and runs them.
#   scripts/fuzz.sh                 every target for 60 s
#   scripts/fuzz.sh TARGET [SECONDS] one target (csv_number, lending, documentation,
#                                   measure_blocks, module_answers, settings_file, or all)
# Each run starts from the seeds in fuzz/seeds/<target> and keeps what it finds in
# build/fuzz/corpus/<target>; a failing input is written to build/fuzz/crash-*, and the run ends
# with an error. The last line of each run gives its executions ("stat::number_of_executed_units").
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
  binary=build/fuzz/fuzz/fuzz_$t
  [ -x "$binary" ] || { echo "no fuzz target $t (one of: ${all[*]})" >&2; exit 2; }
  corpus=build/fuzz/corpus/$t
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$t" ] && seeds=("fuzz/seeds/$t")
  log=build/fuzz/log-$t.txt
  echo "== fuzz_$t for $seconds s (log: $log)"
  # -rss_limit_mb and -malloc_limit_mb: a value that makes the program ask for gigabytes is a find.
  # The targets on Qt's settings and widgets leave Qt's caches filled from one input to the next;
  # looking for leaks after each input would take nearly all of their time.
  leaks=1
  case $t in measure_blocks | settings_file) leaks=0 ;; esac
  status=0
  "$binary" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
    -detect_leaks=$leaks -timeout=10 -print_final_stats=1 -artifact_prefix=build/fuzz/crash-"$t"- >"$log" 2>&1 ||
    status=$?
  grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb|INFO: seed corpus)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz_$t found a failing input (exit $status)" >&2
    exit 1
  fi
done
