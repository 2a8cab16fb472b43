#!/usr/bin/env bash
# Cost of `varna-ctl exporter` with ROOMS simulated rooms whose polls are
# spread over SIMS phases of the 3000 ms poll period (see idle_cpu.sh):
#  - idle CPU of the exporter (every thread, from /proc/<pid>/task/*/schedstat)
#    over MEASURE_S seconds, next to bench_idle_floor (the same polls in a bare
#    epoll loop), ROUNDS paired runs, medians;
#  - the time of one scrape of /metrics, median of SCRAPES scrapes.
# Runs in a private network namespace.
#   bench/exporter.sh [build-dir]   (ROOMS=1000 SIMS=10 ROUNDS=3 WARM_S=20 MEASURE_S=60 SCRAPES=20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export CTL=$build/bin/varna-ctl SIM=$build/bin/varna-sim FLOOR=$build/bin/bench_idle_floor
export ROOMS=${ROOMS:-1000} SIMS=${SIMS:-10} ROUNDS=${ROUNDS:-3} WARM_S=${WARM_S:-20}
export MEASURE_S=${MEASURE_S:-60} SCRAPES=${SCRAPES:-20}
exec scripts/netns bash -c '
  set -euo pipefail
  work=$(mktemp -d)
  pids=()
  trap "kill \${pids[*]} 2>/dev/null || true; wait 2>/dev/null; rm -rf $work" EXIT
  cd "$work"
  ulimit -n "$(ulimit -Hn)"
  median() { sort -n | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
  cpu_ns() { cat /proc/$1/task/*/schedstat 2>/dev/null | awk "{ s += \$1 } END { print s }"; }
  python3 - demodb.db "$ROOMS" <<PY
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
  per=$(( (ROOMS + SIMS - 1) / SIMS ))
  for ((s = 0; s < SIMS; s++)); do
    first=$((0x7F000002 + s * per))
    count=$(( ROOMS - s * per < per ? ROOMS - s * per : per ))
    [ "$count" -gt 0 ] || break
    ip="$((first >> 24 & 255)).$((first >> 16 & 255)).$((first >> 8 & 255)).$((first & 255))"
    "$SIM" --rooms "$count" --mics 4 --first-ip "$ip" --delay $((s * 3000 / SIMS)) >/dev/null 2>&1 &
    pids+=($!)
  done
  sleep 2
  : >results
  for r in $(seq "$ROUNDS"); do
    for tool in exporter floor; do
      if [ $tool = exporter ]; then
        "$CTL" --db demodb.db exporter --listen 127.0.0.1:9123 >/dev/null 2>&1 &
      else
        "$FLOOR" >/dev/null 2>&1 &
      fi
      pid=$!
      sleep "$WARM_S"
      t0=$(cpu_ns $pid)
      sleep "$MEASURE_S"
      t1=$(cpu_ns $pid)
      echo "$tool $(awk -v d=$((t1 - t0)) -v s="$MEASURE_S" "BEGIN { printf \"%.3f\", 100 * d / 1e9 / s }")" >>results
      if [ $tool = exporter ] && [ "$r" = 1 ]; then
        for i in $(seq "$SCRAPES"); do
          curl -s -o scrape.txt -w "%{time_total}\n" http://127.0.0.1:9123/metrics >>scrapes
        done
        series=$(grep -c "^varna_room_up" scrape.txt || true)
      fi
      kill -TERM $pid; wait $pid 2>/dev/null || true
    done
  done
  echo "$ROOMS rooms, $SIMS poll phases, idle over ${MEASURE_S} s, median of $ROUNDS paired runs"
  for tool in exporter floor; do
    printf "  %-10s CPU %6.2f %% of a core (all threads)\n" $tool \
      "$(awk -v t=$tool "\$1 == t { print \$2 }" results | median)"
  done
  printf "  scrape of %s rooms: median %.1f ms over %s scrapes\n" "$series" \
    "$(awk "{ print \$1 * 1000 }" scrapes | median)" "$SCRAPES"
'
