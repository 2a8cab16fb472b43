#!/usr/bin/env bash
# Idle CPU and memory of the real tool with ROOMS rooms served by SIMS
# simulator processes whose answers are delayed by 0, 3000/SIMS, 2*3000/SIMS,
# ... ms, so the rooms' polls are spread over the 3000 ms poll period as after
# hours of running (SIMS is the number of poll phases). Every pair of
# ROOMS_LIST and SIMS_LIST is measured. Each binary in TOOLS is measured in
# turn, ROUNDS times (paired runs, each round starting at the next binary);
# the tool's own CPU time over MEASURE_S seconds comes from
# /proc/<pid>/schedstat (nanoseconds on a CPU), so other
# load on the machine does not count (the main thread's, where all of this
# work runs), with its wake-ups per second. Medians are printed. By default
# bench_idle_floor runs next to the tool: the same polls with the same
# timings and nothing else, the least any tool could cost. Private network
# namespace and display.
#   bench/idle_cpu.sh [build-dir]
#   (ROOMS_LIST="1000 10000" SIMS_LIST="10 100 200" ROUNDS=3 WARM_S=20 MEASURE_S=60
#    TOOLS="build/bin/varna /tmp/old/varna")
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export SIM=$build/bin/varna-sim
export TOOLS=${TOOLS:-"$build/bin/varna $build/bin/bench_idle_floor"}
export ROOMS_LIST=${ROOMS_LIST:-${ROOMS:-1000}} SIMS_LIST=${SIMS_LIST:-${SIMS:-10}}
export ROUNDS=${ROUNDS:-3} WARM_S=${WARM_S:-20} MEASURE_S=${MEASURE_S:-60}
# A single-instance scope of the bench's own: a copy of the tool running
# elsewhere for the same user would otherwise take each start over.
export VARNA_INSTANCE=bench-idle-$$
exec scripts/netns scripts/with-xvfb bash -c '
  set -euo pipefail
  work=$(mktemp -d)
  pids=()
  trap "kill \${pids[*]} 2>/dev/null || true; wait 2>/dev/null; rm -rf $work" EXIT
  cd "$work"
  ulimit -n "$(ulimit -Hn)"
  # Voluntary context switches of the main thread (the one measured): how often it slept and woke.
  wakeups() { awk "/^voluntary_ctxt_switches:/ { print \$2 }" /proc/$1/status; }
  median() { sort -n | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
  measure() {  # rooms sims
    local rooms=$1 sims=$2 per s first count ip n=0 r tool pid t0 t1 w0 w1 rss
    rm -f demodb.db results
    python3 - demodb.db "$rooms" <<PY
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
    cp demodb.db pristine.db
    per=$(( (rooms + sims - 1) / sims ))
    pids=()
    for ((s = 0; s < sims; s++)); do
      first=$((0x7F000002 + s * per))
      count=$(( rooms - s * per < per ? rooms - s * per : per ))
      [ "$count" -gt 0 ] || break
      ip="$((first >> 24 & 255)).$((first >> 16 & 255)).$((first >> 8 & 255)).$((first & 255))"
      "$SIM" --rooms "$count" --mics 4 --first-ip "$ip" --delay $((s * 3000 / sims)) >/dev/null 2>&1 &
      pids+=($!)
    done
    sleep 2
    local tools=($TOOLS) k
    for r in $(seq "$ROUNDS"); do
      # Each round starts at the next tool: the first of a round was measured
      # some 10 % higher than the same binary after it, whatever it was.
      k=$(( (r - 1) % ${#tools[@]} ))
      for tool in "${tools[@]:k}" "${tools[@]:0:k}"; do
        n=$((n + 1))
        cp pristine.db demodb.db
        cp "$tool" "./varna-idle-$n"
        "./varna-idle-$n" >/dev/null 2>&1 &
        pid=$!
        sleep "$WARM_S"
        t0=$(cut -d" " -f1 /proc/$pid/schedstat)
        w0=$(wakeups $pid)
        sleep "$MEASURE_S"
        t1=$(cut -d" " -f1 /proc/$pid/schedstat)
        w1=$(wakeups $pid)
        rss=$(awk "/^VmRSS:/ { print \$2 }" /proc/$pid/status)
        kill -TERM $pid; wait $pid 2>/dev/null || true
        rm -f "./varna-idle-$n"
        awk -v t="$tool" -v d=$((t1 - t0)) -v s="$MEASURE_S" -v rss="$rss" -v w=$((w1 - w0)) \
          "BEGIN { printf \"%s %.3f %.1f %.1f\n\", t, 100 * d / 1e9 / s, rss / 1024, w / s }" >>results
      done
    done
    kill "${pids[@]}" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
    echo "$rooms rooms, $sims poll phases, idle over ${MEASURE_S} s, median of $ROUNDS paired runs"
    for tool in $TOOLS; do
      cpu=$(awk -v t="$tool" "\$1 == t { print \$2 }" results | median)
      rss=$(awk -v t="$tool" "\$1 == t { print \$3 }" results | median)
      wake=$(awk -v t="$tool" "\$1 == t { print \$4 }" results | median)
      printf "  %-40s CPU %6.2f %% of a core   RSS %7.1f MiB   %6.1f wake-ups/s\n" \
        "$tool" "$cpu" "$rss" "$wake"
    done
  }
  for rooms in $ROOMS_LIST; do
    for sims in $SIMS_LIST; do measure "$rooms" "$sims"; done
  done
'
