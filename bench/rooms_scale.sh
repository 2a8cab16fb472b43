#!/usr/bin/env bash
# Time of `varna-ctl rooms` edits on a database of many rooms: for each size
# in SIZES, a fresh database of that many rooms (UNITS of them with one placed
# unit), then the wall time of rooms add, rooms import of IMPORT rows, rooms
# remove, rooms list and rooms export -o. A command still running after
# LIMIT_S seconds is stopped and shown as ">LIMIT_S".
#   bench/rooms_scale.sh [varna-ctl]   (SIZES="100000 1000000" IMPORT=1000 UNITS=0 LIMIT_S=600)
set -euo pipefail
cd "$(dirname "$0")/.."
ctl=$(realpath "${1:-build/bin/varna-ctl}")
sizes=${SIZES:-100000 1000000}
import=${IMPORT:-1000}
units=${UNITS:-0}
limit=${LIMIT_S:-600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Rooms at 10.0.0.1 and up, named "room K"; an address a.b.c.d is stored as
# a + b*2^8 + c*2^16 + d*2^24.
make_db() { # make_db FILE ROOMS UNITS
    sqlite3 "$1" <<SQL
create table host(name text,IP integer NOT NULL);
create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);
with recursive k(i) as (select 0 union all select i + 1 from k where i + 1 < $2),
a(i, h) as (select i, 167772161 + i from k)
insert into host select 'room ' || i,
    (h >> 24) + ((h >> 16) & 255) * 256 + ((h >> 8) & 255) * 65536 + (h & 255) * 16777216 from a;
insert into Unit select IP, 'seat', 10001, 10, 20, 0 from host where rowid <= $3;
SQL
}

# Seconds of one command, or ">limit" when it had to be stopped.
timed() {
    local start end rc=0
    start=$(date +%s.%N)
    timeout "$limit" "$@" >/dev/null 2>&1 || rc=$?
    end=$(date +%s.%N)
    if [ $rc -eq 124 ]; then echo ">$limit"; return; fi
    [ $rc -eq 0 ] || { echo "failed($rc)"; return; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }'
}

{
    echo "name,address"
    for ((i = 0; i < import; i++)); do echo "imported $i,172.16.$((i / 250)).$((i % 250 + 1))"; done
} >import.csv
printf "%10s %8s %8s %8s %8s %8s\n" ROOMS ADD IMPORT REMOVE LIST EXPORT
for n in $sizes; do
    make_db rooms.db "$n" "$units"
    add=$(timed "$ctl" --db rooms.db rooms add New 192.168.200.1)
    imp=$(timed "$ctl" --db rooms.db rooms import import.csv)
    rem=$(timed "$ctl" --db rooms.db rooms remove New)
    list=$(timed "$ctl" --db rooms.db rooms list)
    exp=$(timed "$ctl" --db rooms.db rooms export -o out.csv)
    printf "%10s %8s %8s %8s %8s %8s\n" "$n" "$add" "$imp" "$rem" "$list" "$exp"
    rm -f rooms.db out.csv
done
