#!/usr/bin/env bash
# Configures and builds one preset (debug by default; also release, asan, tsan).
#   scripts/build.sh PRESET [TARGET...]   builds only the given targets
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
shift || true
cmake --preset "$preset" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
