#!/usr/bin/env bash
# varna-ctl exporter scraped by a real Prometheus server on loopback, run with
# the documented configuration and alert rules (only the intervals shortened),
# and asked through its query API. Runs inside a private network namespace
# (scripts/netns) in a scratch folder.
# Usage: exporter_prometheus.sh VARNA_CTL VARNA_SIM DOCS_DIR
set -euo pipefail
ctl=$1
sim=$2
docs=$3
source "$(cd "$(dirname "$0")" && pwd)/../e2e/waits.sh"
[ "${VARNA_IN_NETNS:-}" = 1 ] || { echo "run inside scripts/netns" >&2; exit 2; }
command -v prometheus >/dev/null || { echo "FAIL: no prometheus (scripts/setup installs it)"; exit 1; }

rm -rf ./* 2>/dev/null || true
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- prometheus log (tail)"
    tail -n 30 prometheus.log 2>/dev/null || true
    echo "--- exporter log"
    cat exporter.log 2>/dev/null || true
    exit 1
}

stored() { echo $(($1 + $2 * 256 + $3 * 65536 + $4 * 16777216)); }
{
    echo "create table host(name text,IP integer NOT NULL);"
    echo "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);"
    echo "insert into host values('一号会议室',$(stored 127 0 0 2));"
    echo "insert into host values('Hall',$(stored 127 0 0 3));"
    echo "insert into host values('Silent',$(stored 127 0 0 9));"
} | sqlite3 demodb.db
"$sim" --rooms 2 --first-ip 127.0.0.2 --mics 3 >sim.log 2>&1 &
pids+=($!)
wait_until "the simulator" file_has sim.log running
"$ctl" --db demodb.db exporter --listen 127.0.0.1:9123 >exporter.log 2>&1 &
pids+=($!)

# The documented scrape job and rules, scraped every second.
mkdir conf
cp "$docs/monitoring/varna-alerts.yml" conf/
sed 's/^\(  [a-z_]*_interval:\) 15s$/\1 1s/' "$docs/monitoring/prometheus.yml" >conf/prometheus.yml
grep -q 'scrape_interval: 1s' conf/prometheus.yml || fail "the documented configuration sets no scrape_interval"
prometheus --config.file=conf/prometheus.yml --storage.tsdb.path=data \
    --web.listen-address=127.0.0.1:9090 >prometheus.log 2>&1 &
pids+=($!)

# query EXPRESSION: the first value of an instant query, or nothing.
query() {
    curl -s --max-time 5 --get --data-urlencode "query=$1" http://127.0.0.1:9090/api/v1/query |
        python3 -c '
import json, sys
answer = json.load(sys.stdin)
result = answer["data"]["result"] if answer.get("status") == "success" else []
print(result[0]["value"][1] if result else "")' 2>/dev/null || true
}
query_is() { [ "$(query "$1")" = "$2" ]; }

wait_until "Prometheus to scrape the exporter" query_is 'up{job="varna"}' 1
# Two rooms answer; the silent one counts as down, not as missing.
wait_until "sum(varna_room_up) to be 2" query_is 'sum(varna_room_up)' 2
[ "$(query 'count(varna_room_up)')" = 3 ] || fail "count(varna_room_up) is $(query 'count(varna_room_up)')"
[ "$(query 'varna_room_up{room="一号会议室"}')" = 1 ] || fail "the first room is not up by its name"
# The rules loaded: the server lists the documented alert groups.
rules=$(curl -s --max-time 5 http://127.0.0.1:9090/api/v1/rules)
grep -q '"groups":\[{' <<<"$rules" || fail "no rule groups loaded: $rules"
echo "ok: Prometheus scrapes the exporter; sum(varna_room_up) = 2"
