#!/usr/bin/env bash
# The main window's paint figures next to their floor, a bare fill and copy of
# a picture of the same size: every benchmark repeated with the repetitions
# interleaved at random (so load on the machine hits figure and floor alike),
# medians of CPU time printed with the ratio to the floor.
#   bench/main_window.sh [build-dir]   (REPS=9 FILTER=1920)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
out=$(mktemp)
# The windows load their rooms from the working folder: a scratch one, so that
# a rooms file left there cannot change the figures.
scratch=$(mktemp -d)
trap 'rm -rf "$out" "$scratch"' EXIT
(cd "$scratch" && QT_QPA_PLATFORM=offscreen "$build/bin/bench_main_window" \
  --benchmark_filter="${FILTER:-1920}" --benchmark_repetitions="${REPS:-9}" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null)
python3 - "$out" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        rows[b["run_name"]] = b["cpu_time"]
floors = {name.split("/", 1)[1]: t for name, t in rows.items() if name.startswith("BM_FillAndCopy/")}
print("%-36s %10s %10s %7s" % ("figure (median CPU us)", "figure", "floor", "ratio"))
for name, t in rows.items():
    if name.startswith("BM_FillAndCopy/"):
        continue
    floor = floors.get(name.split("/", 1)[1])
    print("%-36s %10.0f %10.0f %6.2fx" % (name, t, floor, t / floor))
PY
