#!/usr/bin/env bash
# Start-up to the first paint and memory then: the real tool with 0, 1000 and
# 10,000 stored rooms next to a bare Qt window (the floor) and the same window
# drawing a line in each of the tool's two faces (bare-text: what the font
# system costs to start). The tool reads its stored rooms once its first
# frame is out: listed-N is the tool up to its first paint that shows them.
# In paired runs (one of each
# per round, so load on the machine hits all alike), medians printed. Two
# figures of time: wall clock from the launch to the first paint, and the
# process's own CPU time until then (perf stat task-clock; the process ends
# right after the first paint), which other load on a shared machine barely
# changes.
# Runs in a private network namespace (the rooms' links stay inside it) with
# a private X display.
#   bench/startup.sh [build-dir]   (ROUNDS=7 ROOMS_LIST="0 1000 10000" PROBE=path BARE=path
#                                   IDLE_S=2: memory after two idle seconds, not at the first paint)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export PROBE=${PROBE:-$build/bin/bench_startup_probe}
# The bare window is its own binary, linked with Qt Widgets only.
export BARE=${BARE:-$build/bin/bench_bare_window}
export ROUNDS=${ROUNDS:-7} ROOMS_LIST=${ROOMS_LIST:-"0 1000 10000"}
# A single-instance scope of the bench's own: a copy of the tool running
# elsewhere for the same user would otherwise take each start over.
export VARNA_INSTANCE=bench-startup-$$
exec scripts/netns scripts/with-xvfb bash -c '
  set -euo pipefail
  work=$(mktemp -d)
  trap "rm -rf $work" EXIT
  # Room k at 127.x.y.z from 127.0.0.2 upward, stored as a + b*2^8 + c*2^16 + d*2^24.
  mkdir -p "$work/bare"
  for rooms in $ROOMS_LIST; do
    mkdir -p "$work/$rooms"
    python3 - "$work/$rooms/demodb.db" "$rooms" <<PY
import sqlite3, sys
db = sqlite3.connect(sys.argv[1]); n = int(sys.argv[2])
db.execute("create table host(name text,IP integer NOT NULL)")
db.execute("create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer)")
for k in range(n):
    a = 0x7F000002 + k
    ip = (a >> 24) + ((a >> 16) & 255) * 256 + ((a >> 8) & 255) * 65536 + (a & 255) * 16777216
    db.execute("insert into host values(?,?)", ("room %d" % (k + 1), ip))
db.commit()
PY
  done
  run() {  # dir mode -> "wall-ms rss anon cpu-ms"
    local t0 out cpu probe=$PROBE
    [ "$2" = bare ] || [ "$2" = text ] && probe=$BARE
    cd "$1"
    t0=${EPOCHREALTIME/./}
    out=$(perf stat -x, -e task-clock -o "$work/perf" "$probe" "$2" "${IDLE_S:-0}" 2>/dev/null)
    cpu=$(awk -F, "/task-clock/ { print \$1 }" "$work/perf")
    cd - >/dev/null
    awk -v t0="$t0" -v cpu="$cpu" "{ printf \"%.1f %d %d %.1f\n\", (\$2 - t0) / 1000, \$4, \$6, cpu }" <<<"$out"
  }
  for r in $(seq "$ROUNDS"); do
    echo "bare $(run "$work/bare" bare)" >>"$work/results"
    echo "bare-text $(run "$work/bare" text)" >>"$work/results"
    for rooms in $ROOMS_LIST; do
      echo "tool-$rooms $(run "$work/$rooms" tool)" >>"$work/results"
      [ "$rooms" = 0 ] || echo "listed-$rooms $(run "$work/$rooms" listed)" >>"$work/results"
    done
  done
  median() { sort -n | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
  printf "%-12s %10s %10s %9s %9s   (median of %d paired runs)\n" what wall-ms cpu-ms rss-MiB anon-MiB "$ROUNDS"
  for what in bare bare-text $(for n in $ROOMS_LIST; do echo tool-$n; [ "$n" = 0 ] || echo listed-$n; done); do
    ms=$(awk -v w=$what "\$1 == w { print \$2 }" "$work/results" | median)
    rss=$(awk -v w=$what "\$1 == w { print \$3 / 1024 }" "$work/results" | median)
    anon=$(awk -v w=$what "\$1 == w { print \$4 / 1024 }" "$work/results" | median)
    cpu=$(awk -v w=$what "\$1 == w { print \$5 }" "$work/results" | median)
    printf "%-12s %10s %10s %9.1f %9.1f\n" "$what" "$ms" "$cpu" "$rss" "$anon"
  done
'
