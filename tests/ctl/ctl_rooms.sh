#!/usr/bin/env bash
# varna-ctl's rooms commands, its data folder and what it leaves untouched:
# real database files read back with sqlite3, a scratch HOME, no display.
# Runs inside a private network namespace (scripts/netns): status and
# snapshot link rooms on loopback addresses where nothing answers.
# Usage: ctl_rooms.sh VARNA_CTL VARNA_SIM [VARNA]
set -uo pipefail
ctl=$1
sim=$2
varna=${3:-}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION EXPECTED ACTUAL
    [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

rm -rf ./* 2>/dev/null
holders=()
cleanup() { for p in "${holders[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY XDG_DATA_HOME
export HOME=$PWD/home
mkdir -p "$HOME" work
cd work

# An address a.b.c.d is stored as a + b*2^8 + c*2^16 + d*2^24.
stored() { echo $(($1 + $2 * 256 + $3 * 65536 + $4 * 16777216)); }
schema="create table host(name text,IP integer NOT NULL);
create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);"

echo "--- --version and --help: no display, no file"
programs=("$ctl" "$sim")
[ -n "$varna" ] && programs+=("$varna")
version=$(cat "$(dirname "$0")/../../CMakeLists.txt" | sed -n 's/^project(varna VERSION \([0-9.]*\).*/\1/p')
for program in "${programs[@]}"; do
    name=$(basename "$program")
    check "$name --version" "$name $version" "$("$program" --version 2>&1)"
    "$program" --help >help.txt 2>&1
    check "$name --help exit" 0 $?
    grep -q "^Usage: $name" help.txt || fail "$name --help: $(head -n 2 help.txt)"
    rm help.txt
done
check "files left by --version and --help" "" "$(find . "$HOME" -mindepth 1)"

echo "--- the data folder"
data=$HOME/.local/share/varna/demodb.db
"$ctl" --help | tr -d '\n' | grep -q "Here that is $data" || fail "--help does not name $data"
"$ctl" rooms list >/dev/null 2>err.txt
check "no database yet" 3 $?
grep -q "$data not found" err.txt || fail "the error does not name $data: $(cat err.txt)"
"$ctl" rooms add 一号会议室 10.0.0.200
check "add creates the database in the data folder" \
    "一号会议室|$(stored 10 0 0 200)" "$(sqlite3 "$data" 'select name, IP from host')"
XDG_DATA_HOME=$PWD/xdg "$ctl" rooms add Other 10.0.0.3 >/dev/null
check "XDG_DATA_HOME" "Other" "$(sqlite3 xdg/varna/demodb.db 'select name from host')"
XDG_DATA_HOME=relative "$ctl" rooms list | grep -q 一号会议室 || fail "a relative XDG_DATA_HOME is not ignored"
echo "$schema insert into host values('Here', $(stored 127 0 0 9));" | sqlite3 demodb.db
check "demodb.db in the working folder first" "127.0.0.9" "$("$ctl" rooms export | sed -n 2p | cut -d, -f2)"
check "--db after the command" "一号会议室,10.0.0.200" "$("$ctl" rooms export --db "$data" | sed -n 2p)"
rm -r demodb.db xdg err.txt

echo "--- add, import, export, remove, read back with sqlite3"
db=$PWD/rooms.db
ctl_db() { "$ctl" --db "$db" "$@"; }
ctl_db rooms add "二号会议室" 192.168.1.9 >/dev/null
# Placed units of that room: they stay through every later change.
sqlite3 "$db" "insert into Unit values($(stored 192 168 1 9),'主席',10001,40,50,0)"
cat >in.csv <<'CSV'
name,address
"Hall, east",192.168.1.10
"Say ""hi""",010.000.001.002

十个字的会议室名称呀,172.16.0.1
CSV
ctl_db rooms import in.csv >/dev/null
check "import exit" 0 $?
# Saved in the window's order: by address text.
check "rooms stored as the tool stores them" "Say \"hi\"|$(stored 10 0 1 2)
十个字的会议室名称呀|$(stored 172 16 0 1)
Hall, east|$(stored 192 168 1 10)
二号会议室|$(stored 192 168 1 9)" "$(sqlite3 "$db" 'select name, IP from host order by rowid')"
ctl_db rooms export -o out.csv
ctl_db rooms list --json >list.json
grep -q '"format": "varna-rooms"' list.json && grep -q '"placed": 1' list.json ||
    fail "rooms list --json: $(cat list.json)"
rm -f again.db
"$ctl" --db again.db rooms import - <out.csv >/dev/null
check "export, import again" "$(sqlite3 "$db" 'select name, IP from host order by IP')" \
    "$(sqlite3 again.db 'select name, IP from host order by IP')"
check "export -o - is the output" "$(cat out.csv)" "$(ctl_db rooms export -o -)"

printf 'X,1.2.3.4\n' >nohead.csv
printf 'name,address\nGood,1.2.3.4\nBad,1.2.3.x\n' >badrow.csv
printf 'name,address\nA,1.2.3.4\nB,1.2.3.4\n' >twice.csv
before=$(sqlite3 "$db" .dump)
while IFS='|' read -r what expected args; do
    eval "set -- $args"
    ctl_db rooms "$@" >/dev/null 2>err.txt
    check "$what: exit" "$expected" $?
    [ -s err.txt ] || fail "$what: no message"
    check "$what: database unchanged" "$before" "$(sqlite3 "$db" .dump)"
done <<'CASES'
an address twice|2|add New 192.168.1.10
the same name twice|2|add 二号会议室 192.168.1.99
eleven Chinese characters|2|add 十一个字的会议室名称呀 192.168.1.99
a character GBK lacks|2|add "Room 😀" 192.168.1.99
three numbers|2|add X 192.168.1
a number past 255|2|add X 192.168.1.256
no header line|6|import nohead.csv
a bad row among good ones|6|import badrow.csv
no such room|4|remove Nowhere
an address twice in the file|6|import twice.csv
CASES
grep -q "twice.csv: line 3: a room at 1.2.3.4" err.txt || fail "the clash does not name the address: $(cat err.txt)"
ctl_db rooms add X 192.168.1.99 >/dev/null 2>err.txt
ctl_db rooms add X 192.168.1.98 >/dev/null 2>err.txt
grep -q "192.168.1.99 and 192.168.1.98" err.txt || fail "name clash: $(cat err.txt)"
ctl_db rooms remove X >/dev/null
ctl_db rooms remove "Hall, east" >/dev/null
check "remove by name" "" "$(sqlite3 "$db" "select name from host where name like 'Hall%' or name = 'X'")"
ctl_db rooms remove 192.168.1.9 >/dev/null
check "remove by address takes the placed units" "0" "$(sqlite3 "$db" 'select count(*) from Unit')"
# A floor plan goes with its room; a room added later at the address has none.
ctl_db rooms add Plan 192.168.1.77 >/dev/null
sqlite3 "$db" "create table FloorPlan(IP INTEGER PRIMARY KEY, Picture BLOB NOT NULL);
insert into FloorPlan values($(stored 192 168 1 77), x'89504e47'), ($(stored 10 9 9 9), x'00');"
ctl_db rooms remove Plan >/dev/null
check "remove takes the floor plan, and only its own" "$(stored 10 9 9 9)" \
    "$(sqlite3 "$db" 'select IP from FloorPlan')"

echo "--- refused while a window holds the database"
sqlite3 "$db" "insert into host values('Kept', $(stored 10 9 9 9))"
before=$(sqlite3 "$db" .dump)
# The window's lock: flock(2) on the file itself, held by a sleeping process.
(flock 9 && exec sleep 60) 9<"$db" >/dev/null 2>&1 &
holders+=($!)
for _ in $(seq 50); do flock -n "$db" true || break; sleep 0.1; done
for change in "add Held 10.1.1.1" "remove Kept" "import in.csv"; do
    # shellcheck disable=SC2086
    ctl_db rooms $change >/dev/null 2>err.txt
    check "rooms $change while held" 10 $?
    grep -q "a window holds $db" err.txt || fail "rooms $change: $(cat err.txt)"
done
check "held database unchanged" "$before" "$(sqlite3 "$db" .dump)"
ctl_db rooms list >/dev/null
check "list while held" 0 $?
kill "${holders[@]}"
wait 2>/dev/null
holders=()

echo "--- commands that only read leave the file as it was"
ro=$PWD/ro.db
{
    echo "$schema"
    echo "insert into host values('Quiet', $(stored 127 0 0 31));"
    echo "insert into host values('Twin', $(stored 127 0 0 32));"
    echo "insert into host values('Twin', $(stored 127 0 0 33));"
    echo "insert into Unit values($(stored 127 0 0 31),'U',10001,1,2,0);"
} | sqlite3 "$ro"
"$ctl" --db "$ro" snapshot Quiet --wait 0.2 -o snap.json 2>/dev/null
check "snapshot of a room that does not answer" 5 $?
echo '{"format":"varna-snapshot","version":2,"room":{"name":"Quiet","address":"127.0.0.31"},"takenAt":"x","values":{},"missing":[]}' >file.json
echo "not a database" >junk.db
sqlite3 empty.db "create table other(x)"
snap() { sha256sum "$1"; stat -c '%s %Y %y' "$1"; }
for file in "$ro" junk.db empty.db; do
    before=$(snap "$file")
    "$ctl" --db "$file" status --wait 0.2 >/dev/null 2>&1
    "$ctl" --db "$file" status --json --wait 0.2 >/dev/null 2>&1
    "$ctl" --db "$file" snapshot Quiet --wait 0.2 >/dev/null 2>&1
    "$ctl" --db "$file" diff Quiet file.json --wait 0.2 >/dev/null 2>&1
    "$ctl" --db "$file" diff Quiet - --wait 0.2 <file.json >/dev/null 2>&1
    "$ctl" --db "$file" rooms list >/dev/null 2>&1
    "$ctl" --db "$file" rooms export >/dev/null 2>&1
    check "$file after reading" "$before" "$(snap "$file")"
done
check "no journal left" "" "$(ls ./*-journal ./*-wal 2>/dev/null)"
for file in junk.db empty.db; do
    "$ctl" --db "$file" rooms list >/dev/null 2>err.txt
    check "$file is no rooms database" 3 $?
    grep -q "$file" err.txt || fail "$file: $(cat err.txt)"
done
"$ctl" --db "$ro" snapshot Twin --wait 0.2 >/dev/null 2>err.txt
check "a name two rooms share" 4 $?
grep -q "127.0.0.32 and 127.0.0.33" err.txt || fail "shared name: $(cat err.txt)"

echo "--- exit codes for monitoring"
"$ctl" --db "$ro" status --wait 0.2 >/dev/null 2>&1
check "status without --fail-offline" 0 $?
"$ctl" --db "$ro" status --fail-offline --wait 0.2 >/dev/null 2>&1
check "status --fail-offline" 5 $?
"$ctl" --db "$ro" send Quiet sys-g-ack --wait 0.3 >/dev/null 2>&1
check "send to a room that does not answer" 5 $?
"$ctl" --db "$ro" backup Quiet --wait 0.3 >/dev/null 2>&1
check "backup of a room that does not answer" 5 $?
check "no backup file" "" "$(ls backups 2>/dev/null)"

echo "--- usage errors say what is allowed"
while IFS='|' read -r what pattern args; do
    eval "set -- $args"
    "$ctl" --db "$ro" "$@" >/dev/null 2>err.txt
    check "$what: exit" 2 $?
    grep -qF -- "$pattern" err.txt || fail "$what: $(cat err.txt)"
done <<'CASES'
a mistyped command|status, snapshot, backup, diff, restore, send, trace, rooms|stauts
a mistyped rooms command|list, add, remove, import, export|rooms lst
--wait of zero|seconds from 0.1 to 3600, not "0"|status --wait 0
--wait that is no number|seconds from 0.1 to 3600, not "soon"|send Quiet x --wait soon
CASES
"$ctl" --db "$ro" send Quiet sys-g-ack --wait 300 >/dev/null 2>err.txt
grep -q "read as milliseconds" err.txt || fail "send --wait 300: $(cat err.txt)"

echo "--- a save that fails says why"
# A read-only mount and a full one, in a mount namespace of this test's own;
# the first save on each works, the second cannot.
unshare -m bash -s "$ctl" >save-fail.txt 2>&1 <<'MOUNTS'
ctl=$1
mkdir -p mnt
for kind in read-only full; do
    mount -t tmpfs -o size=64k tmpfs mnt || { echo "cannot mount"; exit 1; }
    "$ctl" --db mnt/demodb.db rooms add Before 10.0.0.1 >/dev/null || echo "$kind: first save failed"
    if [ $kind = read-only ]; then
        mount -o remount,ro mnt
    else
        dd if=/dev/zero of=mnt/fill bs=4k 2>/dev/null
    fi
    "$ctl" --db mnt/demodb.db rooms add After 10.0.0.2 >/dev/null 2>err.txt
    code=$?
    echo "$kind: exit $code $(cat err.txt)"
    echo "$kind: rooms $(sqlite3 mnt/demodb.db 'select name from host')"
    umount mnt
done
MOUNTS
if grep -q "cannot mount" save-fail.txt; then
    echo "skipped: no mount namespace here"
else
    check "saves on a read-only and a full mount" \
        "read-only: exit 3 varna-ctl: cannot write mnt/demodb.db: the file or its folder is read-only; nothing was changed
read-only: rooms Before
full: exit 3 varna-ctl: cannot write mnt/demodb.db: the disk is full; nothing was changed
full: rooms Before" "$(cat save-fail.txt)"
fi

echo "--- addresses no device can have are refused, names as before"
printf 'name,address\nGood,10.7.0.1\nGroup,224.1.1.1\n' >group.csv
before=$(sqlite3 "$db" .dump)
while IFS='|' read -r what expected pattern args; do
    eval "set -- $args"
    ctl_db rooms "$@" >/dev/null 2>err.txt
    check "$what: exit" "$expected" $?
    grep -qF -- "$pattern" err.txt || fail "$what: $(cat err.txt)"
    check "$what: database unchanged" "$before" "$(sqlite3 "$db" .dump)"
done <<'CASES'
this network|2|"0.0.0.0" cannot be a room's address: an address of 0.x.x.x|add Zero 0.0.0.0
broadcast|2|"255.255.255.255" cannot be a room's address: a reserved or broadcast|add All 255.255.255.255
multicast|2|"224.1.1.1" cannot be a room's address: a multicast address|add Group 224.1.1.1
a multicast row among good ones|6|group.csv: line 3: "224.1.1.1" cannot be a room's address|import group.csv
a character GBK lacks|2|the name "会议😀": holds characters the tool cannot keep|add 会议😀 10.7.0.2
CASES

echo "--- many rooms: add, import and remove finish"
# 300,000 rooms at 10.0.0.1 and up, two of them sharing an address. Checking
# each room against every other took a minute for one add; the deadline is a
# bound for that, not a timing.
big=$PWD/big.db
big_rooms=300000
sqlite3 "$big" <<SQL
$schema
with recursive k(i) as (select 1 union all select i + 1 from k where i < $big_rooms)
insert into host select 'room ' || i,
    10 + ((i >> 16) & 255) * 256 + ((i >> 8) & 255) * 65536 + (i & 255) * 16777216 from k;
insert into host values('Twin A', $(stored 192 168 7 7));
insert into host values('Twin B', $(stored 192 168 7 7));
SQL
{
    echo "name,address"
    for i in $(seq 0 999); do echo "imported $i,172.16.$((i / 250)).$((i % 250 + 1))"; done
} >many.csv
big_deadline=30
timeout $big_deadline "$ctl" --db "$big" rooms add New 192.168.200.1 >/dev/null 2>&1
check "add to $big_rooms rooms" 0 $?
timeout $big_deadline "$ctl" --db "$big" rooms import many.csv >/dev/null 2>&1
check "import of 1000 rows into $big_rooms rooms" 0 $?
timeout $big_deadline "$ctl" --db "$big" rooms remove New >/dev/null 2>&1
check "remove from $big_rooms rooms" 0 $?
check "rooms after add, import and remove" "$((big_rooms + 1000 + 1))" \
    "$(sqlite3 "$big" 'select count(*) from host')"
check "rows sharing an address are one room, the later name" "Twin B" \
    "$(sqlite3 "$big" "select group_concat(name) from host where IP = $(stored 192 168 7 7)")"

echo "--- export -o: a write that fails leaves the old file"
ctl_db rooms export -o old.csv
old=$(sha256sum old.csv)
# A file size limit far below the export of the many rooms; ignored, SIGXFSZ
# turns into a failed write.
(
    trap '' XFSZ
    ulimit -f 256
    exec "$ctl" --db "$big" rooms export -o old.csv
) >/dev/null 2>err.txt
check "export past the file size limit: exit" 6 $?
grep -q "nothing was written to old.csv" err.txt || fail "export past the limit: $(cat err.txt)"
check "the old export" "$old" "$(sha256sum old.csv)"
check "no draft left" "" "$(ls old.csv.* 2>/dev/null)"

echo "--- a seat plan that cannot be saved is reported in English"
source "$(cd "$(dirname "$0")" && pwd)/../e2e/waits.sh"
"$sim" --rooms 1 --first-ip 127.0.0.70 --mics 2 >sim.log 2>&1 &
holders+=($!)
wait_until "the simulator running" file_has sim.log running
seat=$PWD/seat.db
{
    echo "$schema"
    # Enough rooms that rewriting them needs a journal past the size limit below.
    echo "with recursive k(i) as (select 1 union all select i + 1 from k where i < 20000)"
    echo "insert into host select 'filler ' || i, 10 + i * 256 from k;"
    echo "insert into host values('Seat', $(stored 127 0 0 70));"
    echo "insert into Unit values($(stored 127 0 0 70),'主席',10001,40,50,0);"
} | sqlite3 "$seat"
"$ctl" --db "$seat" snapshot Seat -o seat.json >/dev/null
check "snapshot with the seat plan" 0 $?
sqlite3 "$seat" "update Unit set x = 99"
before=$(sqlite3 "$seat" .dump)
# Another program's write transaction, open until released: it holds the
# lock while its flag file exists.
hold_write_lock() {
    touch lock.flag
    python3 - "$1" lock.flag <<'PY' &
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("begin immediate")
db.execute("create table held(x)")
while os.path.exists(sys.argv[2]):
    time.sleep(0.05)
db.execute("rollback")
PY
    holders+=($!)
    wait_until "the write lock on $1 taken" write_locked "$1"
}
write_locked() { ! sqlite3 "$1" "begin immediate; rollback" 2>/dev/null; }
release_write_lock() {
    rm -f lock.flag
    wait "${holders[-1]}"
    unset 'holders[-1]'
}
while IFS='|' read -r what reason limit lock; do
    cp "$seat" failing.db
    [ "$lock" = held ] && hold_write_lock failing.db
    (
        trap '' XFSZ
        ulimit -f "$limit"
        exec "$ctl" --db failing.db restore Seat seat.json --include seatplan </dev/null
    ) >restore.txt 2>&1
    check "$what: exit" 1 $?
    [ "$lock" = held ] && release_write_lock
    grep -qF "cannot write: the seat plan ($reason)" restore.txt ||
        fail "$what: $(grep -a 'seat plan' restore.txt)"
    LC_ALL=C grep -aq '[^ -~]' restore.txt && fail "$what: not English: $(cat restore.txt)"
    check "$what: seat plan unchanged" "$before" "$(sqlite3 failing.db .dump)"
done <<'CASES'
another program writing|the file is in use by another program (locked)|unlimited|held
a file size limit|reading or writing the file failed|64|free
CASES

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
