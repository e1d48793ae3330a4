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
# Two compilers more than the cores the build may use (nproc counts only those, also under taskset):
# on a machine busy with other work each process gets about its share of the cores, so two compilers
# beside six busy processes on two cores had half a core between them; on an idle machine the two
# more only queue.
cmake --build --preset "$preset" -j "$(($(nproc) + 2))" "${targets[@]}"
