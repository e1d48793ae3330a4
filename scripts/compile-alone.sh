#!/usr/bin/env bash
# Checks that every source and header file of the program, the tools, the tests, the benchmarks and
# the fuzz targets compiles on its own: each .cpp with its own command but without unity build or
# precompiled header, each .h in a unit that includes only it (syntax only, nothing is linked).
#   scripts/compile-alone.sh [--quick|--changed] [--record] [FILE...]   only the given files;
#   --quick preprocesses only and looks for types a file names without reaching their definition;
#   --changed compiles only the files changed since they were recorded compiling alone (CI runs
#   both); --record records the files this run saw compile alone (scripts/alone-checked.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Configured only: the check reads the compile commands and builds nothing.
cmake --preset alone >/dev/null
# Two preprocessors more than the cores, as scripts/build.sh runs compilers.
exec python3 scripts/compile-alone.py build/alone -j "$(($(nproc) + 2))" "$@"
