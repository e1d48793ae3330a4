#!/usr/bin/env bash
# Configures and builds one preset (debug by default; also release, asan, tsan, fuzz).
#   scripts/build.sh PRESET [TARGET...]   builds only the given targets
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
shift || true
# TQ7_WERROR=ON in the environment (as CI sets it) makes a warning of the program's own code an error.
cmake --preset "$preset" -DTQ7_WERROR="${TQ7_WERROR:-OFF}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
