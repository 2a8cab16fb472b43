#!/usr/bin/env bash
# CPU use of one varna-sim process serving ROOMS central units while as many
# host links keep their rooms alive (sim_load). Runs inside a private network
# namespace so that its 1000 local ports and addresses touch nothing else.
#   bench/sim_load.sh [build-dir]   (ROOMS=1000 MEASURE_S=30 SIM_ARGS="--multicast" …)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
export ROOMS=${ROOMS:-1000} MEASURE_S=${MEASURE_S:-30} SIM_ARGS=${SIM_ARGS:-} BUILD=$build
exec scripts/netns bash -c '
  set -euo pipefail
  log=$(mktemp)
  "$BUILD/bin/varna-sim" --rooms "$ROOMS" --mics 8 $SIM_ARGS >/dev/null & sim=$!
  sleep 1
  "$BUILD/bin/sim_load" --rooms "$ROOMS" >"$log" & load=$!
  trap "kill $sim $load 2>/dev/null; rm -f $log" EXIT
  for _ in $(seq 120); do grep -q "all rooms online" "$log" && break; sleep 1; done
  grep -q "all rooms online" "$log" || { echo "rooms did not come online"; tail -3 "$log"; exit 1; }
  ticks() { awk "{print \$14 + \$15}" /proc/$1/stat; }
  hz=$(getconf CLK_TCK)
  s0=$(ticks $sim); l0=$(ticks $load)
  sleep "$MEASURE_S"
  s1=$(ticks $sim); l1=$(ticks $load)
  echo "rooms online: $(tail -1 "$log")"
  awk -v t=$((s1 - s0)) -v hz=$hz -v s=$MEASURE_S \
    "BEGIN { printf \"varna-sim CPU: %.2f%% of one core over %d s\n\", 100 * t / hz / s, s }"
  awk -v t=$((l1 - l0)) -v hz=$hz -v s=$MEASURE_S \
    "BEGIN { printf \"sim_load CPU:  %.2f%% of one core over %d s\n\", 100 * t / hz / s, s }"
  ps -o pid,%cpu,rss,cmd -p $sim,$load
'
