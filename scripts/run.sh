#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
#   scripts/run.sh [--simulate] [PROGRAM ARGUMENTS...]
# --simulate first starts the sensor simulator on a pseudo-terminal and hands that port to the
# program (TQ7_EXTRA_PORTS), so the program finds a simulated sensor without hardware; the
# simulator is stopped when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."

simulate=0
args=()
for arg in "$@"; do
  if [[ $arg == --simulate ]]; then simulate=1; else args+=("$arg"); fi
done

scripts/setup.sh
scripts/build.sh release

if [[ $simulate == 0 ]]; then
  exec build/release/app/tq7 "${args[@]}"
fi

link="${XDG_RUNTIME_DIR:-/tmp}/tq7-sim-$$"
build/release/tools/sensorsim/tq7-sensorsim --link "$link" >/dev/null &
sim=$!
stop_simulator() {
  kill "$sim" 2>/dev/null || true
  wait "$sim" 2>/dev/null || true
}
trap stop_simulator EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The simulator makes its link once the pseudo-terminal is open.
for _ in $(seq 100); do
  [[ -e $link ]] && break
  kill -0 "$sim" 2>/dev/null || { echo "run.sh: the sensor simulator did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -e $link ]] || { echo "run.sh: the sensor simulator did not start" >&2; exit 1; }

export TQ7_EXTRA_PORTS="$link=Tervik USB sensor interface port${TQ7_EXTRA_PORTS:+;$TQ7_EXTRA_PORTS}"
status=0
build/release/app/tq7 "${args[@]}" || status=$?
exit "$status"
