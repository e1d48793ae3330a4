#!/usr/bin/env bash
# Installs what is missing, builds and runs every test suite.
#   scripts/test.sh            every suite under AddressSanitizer and UBSan (what CI runs)
#   scripts/test.sh asan       the same
#   scripts/test.sh debug      every suite in a plain debug build (no sanitizer)
#   scripts/test.sh tsan       the port and link tests under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-asan}
scripts/setup.sh
if [ "$preset" = tsan ]; then
  # Only the suites labelled "threads" run under ThreadSanitizer: build just their executables.
  scripts/build.sh "$preset" tests_threads
else
  # Every suite, the program and the tools; the benchmarks are built by a plain build of the preset
  # (the sanitizer presets leave them out).
  scripts/build.sh "$preset" tests_all tq7 tq7-sensorsim tq7-hubsim tq7-modulepeer
fi
export QT_QPA_PLATFORM=offscreen
if [ "$preset" = asan ]; then
  # The leak check at a test's exit walks every thread's dynamic TLS as recorded through
  # __tls_get_addr. In a test that prints, that record can hold a block that is no longer there
  # (seen as "DTLS 13 at 0x...c493"), and the check's own tracer then dies on it ("Tracer caught
  # signal 11") although the test passed. Without the record the check still scans stacks, static
  # TLS and globals.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
  # Each test program keeps its cache folder below the temporary folder: under a long one the
  # system's fontconfig keeps blocks of its font cache until the process ends (tests/lsan.supp).
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$PWD/tests/lsan.supp"
fi
# Three tests to a core: most of them wait on a simulated sensor, a timer or a program they started
# for most of their time (one to a core keeps two cores a fifth busy in the debug suite).
jobs=$(($(nproc) * 3))
if [ "$jobs" -gt 16 ]; then jobs=16; fi
args=(--preset "$preset" -j "$jobs" --output-on-failure)
if [ "$preset" = tsan ]; then args+=(-L threads); fi
ctest "${args[@]}"
