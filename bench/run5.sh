#!/usr/bin/env bash
# Runs a benchmark command five times (RUNS=N another count) and prints the minimum, median and
# maximum of its key figures: for bench_diagram the longest turn's processor time and the longest
# stall of the event loop, for bench_chart_paint per kind the full paint's median, the drawn-anew
# total, its longest step's processor time and its ratio to the reference.
#
#   bench/run5.sh taskset -c 0,1 env QT_QPA_PLATFORM=offscreen build/release/bench/bench_diagram --x A 40000000
#   bench/run5.sh taskset -c 0,1 build/release/bench/bench_chart_paint --reference ref.txt
#
# Each run's whole output is kept in a temporary folder, named at the end.
set -euo pipefail
if [ $# -eq 0 ]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
runs=${RUNS:-5}
out=$(mktemp -d "${TMPDIR:-/tmp}/run5.XXXXXX")
for ((i = 1; i <= runs; ++i)); do
  if ! "$@" >"$out/run$i.txt" 2>&1; then
    echo "run $i failed; its output: $out/run$i.txt" >&2
    exit 1
  fi
done
# Every "name=value" figure of every run, gathered per name (bench_chart_paint's lines give the
# kind first), then min/median/max per name in the order they first appeared.
python3 - "$out" "$runs" <<'EOF'
import os, re, sys
out, runs = sys.argv[1], int(sys.argv[2])
figures = {}
for i in range(1, runs + 1):
    with open(os.path.join(out, f"run{i}.txt"), encoding="utf-8", errors="replace") as f:
        for line in f:
            words = line.split()
            pairs = re.findall(r"([A-Za-z_][A-Za-z0-9_]*)=(-?[0-9.]+)", line)
            if not pairs:
                continue
            # A line that starts with a name of its own (a kind) gives its figures under it.
            kind = words[0] if "=" not in words[0] else ""
            for name, value in pairs:
                # Counts ("n=15") are no figures.
                if name == "n":
                    continue
                key = f"{kind} {name}".strip()
                try:
                    figures.setdefault(key, []).append(float(value))
                except ValueError:
                    pass
if not figures:
    print("no name=value figures in the output")
for key, values in figures.items():
    v = sorted(values)
    print(f"{key:45s} n={len(v)} min {v[0]:.2f} median {v[len(v) // 2]:.2f} max {v[-1]:.2f}")
EOF
echo "outputs: $out"
