#!/usr/bin/env bash
# varna-ctl exporter keeps answering scrapes while other clients connect and
# send nothing, or send their request one byte a second, and open again each
# time they are dropped. Runs inside a private network namespace (scripts/netns)
# in a scratch folder.
# Usage: exporter_slow_clients.sh VARNA_CTL VARNA_SIM SLOW_CLIENTS_PY
# IDLE, TRICKLING, SCRAPES and SCRAPE_MAX_S override the load, the number of
# scrapes and how long each may take (for figures; the test uses the defaults).
set -uo pipefail
ctl=$1
sim=$2
slow=$3
idle=${IDLE:-4}
trickling=${TRICKLING:-4}
scrapes=${SCRAPES:-6}
scrape_gap_s=2     # spreads the scrapes over more than one connection time limit
scrape_max_s=${SCRAPE_MAX_S:-2}  # a scrape not answered by then counts as not answered

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf ./* 2>/dev/null
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

wait_for() {
    local what=$1
    shift
    for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
    fail "gave up waiting for $what"
    return 1
}
url=http://127.0.0.1:9124/metrics
up() { curl -s --max-time 5 "$url" | grep -qF 'varna_room_up{address="127.0.0.2",room="Hall"} 1'; }

sqlite3 demodb.db "create table host(name text,IP integer NOT NULL);
create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);
insert into host values('Hall',$((127 + 2 * 16777216)));"
"$sim" --rooms 1 --first-ip 127.0.0.2 --mics 3 >sim.log 2>&1 & pids+=($!)
wait_for "the simulator" grep -q running sim.log
"$ctl" --db demodb.db exporter --listen 127.0.0.1:9124 >exporter.log 2>&1 & pids+=($!)
wait_for "the room up" up || exit 1

python3 "$slow" 127.0.0.1 9124 "$idle" "$trickling" >slow.log 2>slow.err & pids+=($!)
wait_for "the slow clients" grep -q holding slow.log

answered=0
for i in $(seq "$scrapes"); do
    sleep "$scrape_gap_s"
    seconds=$(curl -s -o scrape.txt -w '%{time_total}' --max-time "$scrape_max_s" "$url")
    if [ $? -eq 0 ] && grep -q '^varna_room_up{' scrape.txt; then
        answered=$((answered + 1))
        echo "scrape $i answered in $seconds s"
    else
        echo "scrape $i not answered within $scrape_max_s s"
    fi
done
echo "$answered of $scrapes scrapes answered beside $idle idle and $trickling trickling clients"
sort slow.err | uniq -c
[ "$answered" -eq "$scrapes" ] || fail "only $answered of $scrapes scrapes answered"

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
