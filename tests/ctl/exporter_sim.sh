#!/usr/bin/env bash
# varna-ctl exporter against simulated central units, scraped with curl.
# Runs inside a private network namespace (scripts/netns) in a scratch folder.
# Usage: exporter_sim.sh VARNA_CTL VARNA_SIM DOCS_DIR
set -uo pipefail
ctl=$1
sim=$2
docs=$3

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf ./* 2>/dev/null
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

# wait_for DESCRIPTION COMMAND...: polls until the command succeeds, at most 30 s.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 300); do "$@" && return 0; sleep 0.1; done
    fail "gave up waiting for $what"
    return 1
}
scrape() { curl -s --max-time 5 http://127.0.0.1:9123/metrics >metrics.txt; }
has() { scrape && grep -qF -- "$1" metrics.txt; }

stored() { echo $(($1 + $2 * 256 + $3 * 65536 + $4 * 16777216)); }
{
    echo "create table host(name text,IP integer NOT NULL);"
    echo "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);"
    echo "insert into host values('一号会议室',$(stored 127 0 0 2));"
    echo "insert into host values('Hall',$(stored 127 0 0 3));"
    echo "insert into host values('Silent',$(stored 127 0 0 9));"
    echo "insert into Unit values($(stored 127 0 0 2),'席位1',10001,40,40,0);"
    echo "insert into Unit values($(stored 127 0 0 2),'席位2',10002,140,40,0);"
} | sqlite3 demodb.db

"$sim" --rooms 2 --first-ip 127.0.0.2 --mics 5 --verbose >sim.log 2>&1 & pids+=($!)
"$sim" --rooms 1 --first-ip 127.0.0.4 --mics 3 >sim2.log 2>&1 & pids+=($!)
wait_for "the simulators" grep -q running sim.log
wait_for "the second simulator" grep -q running sim2.log
"$ctl" --db demodb.db exporter --listen 127.0.0.1:9123 >exporter.log 2>&1 & pids+=($!)

room='address="127.0.0.2",room="一号会议室"'
wait_for "room 1 up" has "varna_room_up{$room} 1"
wait_for "room 1's registration" has "varna_room_units_registered{$room} 5"
wait_for "room 1's info" has 'varna_room_info{address="127.0.0.2",device_id="50001",mode="management",room="一号会议室",version="VARNA-SIM V1.0.0"} 1'
has "varna_room_units_placed{$room} 2" || fail "placed units: $(grep units_placed metrics.txt)"
has "varna_room_open_microphones{$room} 0" || fail "open microphones: $(grep open_micro metrics.txt)"
has 'varna_room_up{address="127.0.0.9",room="Silent"} 0' || fail "silent room not down"
grep -q '^varna_room_last_seen_timestamp_seconds{address="127.0.0.2"' metrics.txt || fail "no last-seen time"
grep -q 'last_seen_timestamp_seconds{address="127.0.0.9"' metrics.txt && fail "a time for a room never heard"
has "varna_exporter_rooms 3" || fail "room count: $(grep exporter_rooms metrics.txt)"
grep -q "^# TYPE varna_room_up gauge" metrics.txt || fail "no type line"
grep -q "^# HELP varna_exporter_scrape_duration_seconds " metrics.txt || fail "no scrape duration"

# The room list is read again when the database changes.
sqlite3 demodb.db "insert into host values('Annex',$(stored 127 0 0 4)); delete from host where name='Hall';"
wait_for "the added room up" has 'varna_room_up{address="127.0.0.4",room="Annex"} 1'
wait_for "the removed room gone" bash -c '! grep -q "room=\"Hall\"" metrics.txt && grep -q "varna_exporter_rooms 3" metrics.txt'

# A second row at a listed room's address is no second room: no link opens
# (and closes) beside the room's own when the list is read again.
sqlite3 demodb.db "insert into host values('Copy',$(stored 127 0 0 2));"
wait_for "the database read again" bash -c '[ "$(grep -c " changed; " exporter.log)" -ge 2 ]'
printf 'exporter-mark\r\n' >/dev/udp/127.0.0.2/6000
wait_for "the simulator to log what came before the mark" grep -q '< exporter-mark' sim.log
grep -q '^127.0.0.2 < sys-s-reqsync-0' sim.log && fail "a second link to 127.0.0.2 came and went"
has "varna_exporter_rooms 3" || fail "room count with a shared address: $(grep exporter_rooms metrics.txt)"
[ "$(grep -c '^varna_room_up{address="127.0.0.2"' metrics.txt)" = 1 ] ||
    fail "127.0.0.2 listed other than once: $(grep 'varna_room_up{' metrics.txt)"

# HEAD answers as GET does, with the headers and without the body.
head_answer=$(timeout 5 bash -c 'exec 3<>/dev/tcp/127.0.0.1/9123 &&
    printf "HEAD /metrics HTTP/1.1\r\nHost: varna\r\n\r\n" >&3 && cat <&3')
grep -q "^HTTP/1.1 200 " <<<"$head_answer" || fail "HEAD /metrics: $(head -1 <<<"$head_answer")"
grep -qi "^Content-Type: text/plain" <<<"$head_answer" || fail "HEAD /metrics without a type"
grep -q "varna_" <<<"$head_answer" && fail "HEAD /metrics sent a body"

# Where it was not told to listen, nothing answers.
curl -s --max-time 2 http://127.0.0.2:9123/metrics >/dev/null && fail "answers on an address it was not given"
"$ctl" --db demodb.db exporter --listen 127.0.0.1:9123 >second.log 2>&1
[ $? -eq 2 ] || fail "a second exporter on a taken port: $(cat second.log)"

# The documented configuration and rules.
promtool check config "$docs/monitoring/prometheus.yml" >promtool.log 2>&1 || fail "promtool config: $(cat promtool.log)"
promtool check rules "$docs/monitoring/varna-alerts.yml" >>promtool.log 2>&1 || fail "promtool rules: $(cat promtool.log)"

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
