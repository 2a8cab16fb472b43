#!/usr/bin/env bash
# varna-ctl against simulated central units. Runs inside a private network
# namespace (scripts/netns) in a scratch working directory.
# Usage: ctl_sim.sh VARNA_CTL VARNA_SIM
set -uo pipefail
ctl=$1
sim=$2
password=90817263  # the factory administrator password

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION EXPECTED ACTUAL
    [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}

source "$(cd "$(dirname "$0")" && pwd)/../e2e/waits.sh"

rm -rf ./* 2>/dev/null
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

# An address a.b.c.d is stored as a + b*2^8 + c*2^16 + d*2^24.
stored() { echo $(($1 + $2 * 256 + $3 * 65536 + $4 * 16777216)); }
schema="create table host(name text,IP integer NOT NULL);
create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);"
{
    echo "$schema"
    for i in $(seq 2 21); do echo "insert into host values('Room $((i - 1))',$(stored 127 0 0 "$i"));"; done
} | sqlite3 status.db
{
    echo "$schema"
    echo "insert into host values('一号会议室',$(stored 127 0 0 2));"
    echo "insert into host values('Lossy',$(stored 127 0 0 40));"
    echo "insert into host values('Silent',$(stored 127 0 0 19));"
    echo "insert into host values('Moved',$(stored 127 0 0 50));"
    echo "insert into host values('Spare',$(stored 127 0 0 41));"
    echo "insert into host values('Slow',$(stored 127 0 0 42));"
    echo "insert into host values('Slower',$(stored 127 0 0 43));"
    echo "insert into Unit values($(stored 127 0 0 2),'席位1',10001,40,40,0);"
    echo "insert into Unit values($(stored 127 0 0 2),'Guest',10002,150,40,1);"
} | sqlite3 demodb.db

"$sim" --rooms 17 --first-ip 127.0.0.2 --mics 6 --verbose >sim_a.log 2>&1 & pids+=($!)
"$sim" --rooms 3 --first-ip 127.0.0.19 --silent >sim_b.log 2>&1 & pids+=($!)
"$sim" --rooms 1 --first-ip 127.0.0.40 --mics 6 --drop 50 --seed 7 >sim_c.log 2>&1 & pids+=($!)
"$sim" --rooms 1 --first-ip 127.0.0.41 --mics 4 >sim_d.log 2>&1 & pids+=($!)
# Slow to answer, so that its read phase can be cut short; its version text is GBK.
"$sim" --rooms 1 --first-ip 127.0.0.42 --mics 4 --delay 400 --verbose \
    --version-text $'V2.1 \xbb\xe1\xd2\xe9\\' >sim_e.log 2>&1 & pids+=($!)
# Slower than the read back a restore does after a signal.
"$sim" --rooms 1 --first-ip 127.0.0.43 --mics 0 --delay 3000 --verbose >sim_f.log 2>&1 & pids+=($!)
for log in sim_a.log sim_b.log sim_c.log sim_d.log sim_e.log sim_f.log; do
    wait_until "the simulator logging to $log running" file_has "$log" running
done
# Everything sent to a verbose simulator's unit before this call is in its log
# once a line of our own, sent after it, is: it logs what it receives in order.
marks=0
logged_all() { # logged_all ADDRESS LOG
    marks=$((marks + 1))
    printf 'ctl-mark-%s\r\n' "$marks" >"/dev/udp/$1/6000"
    wait_until "$2 to show what $1 received" file_has "$2" "< ctl-mark-$marks\$"
}

values() { grep -v '"takenAt"' "$1"; }  # a snapshot without its time stamp
# Set lines the simulator received, apart from switching reports on and off.
set_lines() { grep -E '< [a-z]+-s-' sim_a.log | grep -vc -- '-s-reqsync-'; }

echo "--- status: 20 rooms, 3 silenced"
"$ctl" --db status.db status --json >status.json
check "status exit" 0 $?
check "online rooms" 17 "$(grep -c '"online": true' status.json)"
check "offline rooms" 3 "$(grep -c '"online": false' status.json)"
"$ctl" --db status.db status >status.txt
for a in 127.0.0.19 127.0.0.20 127.0.0.21; do
    grep -q "$a *offline" status.txt || fail "status: $a not shown offline"
done
grep -q "Room 1 *127.0.0.2 *online *VARNA-SIM.* 50001 *management *6 *0" status.txt ||
    fail "status: room 1's line: $(grep 'Room 1 ' status.txt)"
"$ctl" --db status.db status --fail-offline >/dev/null
check "status --fail-offline with offline rooms" 5 $?

echo "--- status: two rows at one address are one room with one link"
{
    echo "$schema"
    echo "insert into host values('Twice A',$(stored 127 0 0 2));"
    echo "insert into host values('Other',$(stored 127 0 0 3));"
    echo "insert into host values('Twice B',$(stored 127 0 0 2));"
} | sqlite3 twice.db
links() { grep -c '^127.0.0.2: reports to' sim_a.log; }
logged_all 127.0.0.2 sim_a.log
links_before=$(links)
"$ctl" --db twice.db status >twice.txt
check "status exit, two rows at one address" 0 $?
logged_all 127.0.0.2 sim_a.log
check "links to the room of two rows" 1 "$(($(links) - links_before))"
check "rows listed, each online" "Other online|Twice A online|Twice B online" \
    "$(sed -E -n 's/^(Twice A|Other|Twice B) .* (online|offline) .*/\1 \2/p' twice.txt | sort | paste -sd'|')"

echo "--- snapshot, four changes, diff, restore"
"$ctl" snapshot 一号会议室 -o first.json
check "snapshot exit" 0 $?
grep -q '"missing": \[\]' first.json || fail "snapshot of a healthy room has missing values"
grep -q '"map.10002.name": "Guest"' first.json || fail "placed unit missing from the snapshot"
"$ctl" send 127.0.0.2 pxm-s-aivol-2,2,33 sys-s-micmax-6 unit-s-hpvol-10003,9 came-s-bindid-2,5,10004
"$ctl" diff 127.0.0.2 first.json >diff.txt
check "diff exit with differences" 1 $?
check "diff lines" "audio.input2.volume: room 33, file 60
camera.2.preset.05.unit: room 10004, file 0
meeting.micMax: room 6, file 4
unit.10003.hpVol: room 9, file 5" "$(cat diff.txt)"

before=$(set_lines)
"$ctl" restore 127.0.0.2 first.json --dry-run >dry.txt
check "dry run exit" 0 $?
check "dry run lines" 4 "$(grep -c '^would send' dry.txt)"
logged_all 127.0.0.2 sim_a.log
check "set lines sent by the dry run" "$before" "$(set_lines)"
"$ctl" diff 127.0.0.2 first.json >diff2.txt
check "room after the dry run" "$(cat diff.txt)" "$(cat diff2.txt)"

"$ctl" restore 127.0.0.2 first.json >restore.txt
check "restore exit" 0 $?
check "restored values" 4 "$(grep -c '^restored:' restore.txt)"
"$ctl" snapshot 127.0.0.2 -o second.json
[ "$(values first.json)" = "$(values second.json)" ] || fail "second snapshot differs from the first"

echo "--- a replacement unit with fewer registered units"
"$ctl" restore Spare first.json >spare.txt
# The address, the MAC and the placed units of another room are not written without --include.
check "restore onto the spare unit" 8 $?
grep -q "not written: map.10001.name (needs --include seatplan)" spare.txt ||
    fail "seat plan not held back: $(grep map.10001.name spare.txt)"
grep -q "restored: units.registered = \[10001,10002,10003,10004,10005,10006\]" spare.txt ||
    fail "units not registered: $(grep units.registered spare.txt)"
"$ctl" diff Spare first.json >spare_diff.txt
# Left: what names the unit itself (address, MAC, default address) and the
# placed units, which belong to another room.
check "spare unit after the restore" "" "$(grep -v -E '^(network\.(ip|mac|defaultIp)|map\.)' spare_diff.txt)"

echo "--- a room that loses half its datagrams"
"$ctl" snapshot Lossy -o lossy.json --wait 20
check "lossy snapshot exit" 0 $?
"$ctl" send Lossy pxm-s-aovol-1,2,12 sys-s-micmode-4 unit-s-btngain-10002,8 pxm-s-pstype-1
"$ctl" restore Lossy lossy.json --wait 20 >lossy_restore.txt
rc=$?
"$ctl" diff Lossy lossy.json --wait 20 >lossy_diff.txt
if [ $rc -eq 0 ]; then
    check "lossy room after a successful restore" "" "$(cat lossy_diff.txt)"
else
    case $rc in 1 | 8) ;; *) fail "lossy restore exit $rc" ;; esac
    # What restore says did not take or could not read is exactly what still differs.
    check "reported failures" "$(cut -d: -f1 lossy_diff.txt)" \
        "$(sed -n 's/^\(did not take\|not read\): \([^ ]*\) .*/\2/p' lossy_restore.txt | sort)"
fi

# A value the unit refuses (no room allows 0 open microphones) is reported,
# and only that one, while the others are still put back.
sed 's/"meeting.micMax": 4/"meeting.micMax": 0/' lossy.json >lossy_bad.json
"$ctl" send Lossy pxm-s-aovol-1,2,12
"$ctl" restore Lossy lossy_bad.json --wait 20 >lossy_bad.txt
check "restore with a refused value" 1 $?
check "what did not take" "meeting.micMax" "$(sed -n 's/^did not take: \([^ ]*\) .*/\1/p' lossy_bad.txt)"
grep -q "restored: audio.output1.volume = 60" lossy_bad.txt || fail "output 1 not restored"

echo "--- guarded values and the password"
"$ctl" send 127.0.0.2 sys-s-devid-50009
"$ctl" restore 127.0.0.2 first.json >guard.txt
check "restore without --include" 8 $?
grep -q "not written: mode.hostId (needs --include ids)" guard.txt || fail "host ID not held back"
echo wrong | "$ctl" restore 127.0.0.2 first.json --include ids >/dev/null 2>&1
check "wrong password" 7 $?
echo "$password" | "$ctl" restore 127.0.0.2 first.json --include ids >guard2.txt
check "restore with --include ids" 0 $?
grep -q "restored: mode.hostId = 50001" guard2.txt || fail "host ID not restored: $(cat guard2.txt)"

echo "--- backup before a factory reset, restore onto the reset unit"
"$ctl" send 127.0.0.2 pxm-s-aovol-3,2,20 sys-s-devid-50003
"$ctl" backup 127.0.0.2 >backup.txt
check "backup exit" 0 $?
file=$(cat backup.txt)
case "$file" in backups/127.0.0.2-*.json) ;; *) fail "backup file name: $file" ;; esac
"$ctl" send 127.0.0.2 sys-s-default >/dev/null
echo "$password" | "$ctl" restore 127.0.0.2 "$file" --include network,ids >reset.txt
check "restore after the reset" 0 $?
grep -q "restored: audio.output3.volume = 20" reset.txt || fail "output 3 not restored"
"$ctl" diff 127.0.0.2 "$file" >reset_diff.txt
check "room after restoring the backup" "" "$(cat reset_diff.txt)"

echo "--- moving a room to the file's address and back"
sed 's/"network.ip": "127.0.0.2"/"network.ip": "127.0.0.50"/' first.json >moved.json
echo "$password" | "$ctl" restore 127.0.0.2 moved.json --include network,ids >move.txt 2>&1
check "restore to another address" 0 $?
grep -q 'restored: network.ip = "127.0.0.50"' move.txt || fail "not moved: $(cat move.txt)"
echo "$password" | "$ctl" restore Moved first.json --include network >back.txt 2>&1
# Moved has no placed units: the file's seat plan is left for --include seatplan.
check "restore back to the first address" 8 $?
grep -q 'restored: network.ip = "127.0.0.2"' back.txt || fail "not moved back: $(cat back.txt)"
"$ctl" snapshot 127.0.0.2 -o back.json
grep -q '"network.ip": "127.0.0.2"' back.json || fail "room not back at 127.0.0.2"

# A room that does not answer leaves no file for a script to mistake for a backup.
"$ctl" backup Silent --wait 1 >silent_backup.txt 2>/dev/null
check "backup of a silent room" 5 $?
check "backup of a silent room: output" "" "$(cat silent_backup.txt)"
check "backup of a silent room: files" "" "$(ls backups | grep '^127.0.0.19-')"
"$ctl" send Silent sys-g-ack --wait 0.5 >/dev/null 2>&1
check "send to a silent room" 5 $?

echo "--- files that must not reach a room: refused before anything is sent"
received() { logged_all 127.0.0.2 sim_a.log; grep ' < ' sim_a.log | grep -vc ctl-mark; }
# diff reads a file as restore does: it refuses the same files, with the same message.
bad_value() { # bad_value NAME SED-EXPRESSION
    sed "$2" first.json >"bad_$1.json"
    before=$(received)
    "$ctl" restore 127.0.0.2 "bad_$1.json" >/dev/null 2>"bad_$1.err"
    check "bad file $1: exit" 6 $?
    "$ctl" diff 127.0.0.2 "bad_$1.json" >/dev/null 2>"bad_$1.diff_err"
    check "bad file $1: diff exit" 6 $?
    check "bad file $1: diff's message" "$(cat "bad_$1.err")" "$(cat "bad_$1.diff_err")"
    check "bad file $1: datagrams at the room" "$before" "$(received)"
}
bad_value smuggled_line 's/"network.mac": "\([^"]*\)"/"network.mac": "\1\\r\\nsys-s-default"/'
bad_value negative_volume 's/"audio.input1.volume": [0-9]*/"audio.input1.volume": -5/'
bad_value huge_number 's/"meeting.speakMode": [0-9]*/"meeting.speakMode": 9223372036854775808/'
bad_value zone_gain 's/"zones.zone1.output1.gain": [0-9]*/"zones.zone1.output1.gain": -93/'
bad_value unknown_key 's/"values": {/"values": {"audio.input9.volume": 3,/'
bad_value name_type 's/"name": "一号会议室"/"name": 7/'
bad_value taken_at 's/"takenAt": "[^"]*"/"takenAt": [1]/'
grep -q "audio.input1.volume: outside 0 to 99" bad_negative_volume.err ||
    fail "the reason for a negative volume: $(cat bad_negative_volume.err)"
# Another spelling of a known key would be a second value for it, written after the first.
bad_value leading_zero 's/"values": {/"values": {"audio.input01.volume": 50,/'
bad_value camera_zero 's/"values": {/"values": {"camera.01.address": 9,/'
bad_value unit_zero 's/"values": {/"values": {"map.010001.name": "x",/'
bad_value upper_case 's/"values": {/"values": {"Audio.input1.volume": 50,/'
grep -q "audio.input01.volume: not a value this tool knows" bad_leading_zero.err ||
    fail "the reason for a key with a leading zero: $(cat bad_leading_zero.err)"
bad_value both_missing 's/"missing": \[\]/"missing": ["meeting.micMax"]/'
grep -q '"meeting.micMax" is both in "values" and in "missing"' bad_both_missing.err ||
    fail "the reason for a key both read and missing: $(cat bad_both_missing.err)"
# The parser would keep the last of two values for one key.
bad_value duplicate 's/"values": {/"values": {"audio.input1.volume": 50,/'
grep -q 'the key "audio.input1.volume" is given twice' bad_duplicate.err ||
    fail "the reason for a key given twice: $(cat bad_duplicate.err)"
python3 -c 'print("{\"format\": \"varna-snapshot\", \"version\": 2, \"values\": " + "[" * 200000 + "]" * 200000 + "}")' >bad_deep.json
"$ctl" restore 127.0.0.2 bad_deep.json >/dev/null 2>&1
check "deeply nested file" 6 $?
head -c 200000000 /dev/zero | tr '\0' ' ' >bad_large.json
"$ctl" diff 127.0.0.2 bad_large.json >/dev/null 2>&1
check "a 200 MB file" 6 $?

echo "--- a signal while the room is read sends nothing"
"$ctl" snapshot Slow -o slow.json --wait 20
check "snapshot of the slow room" 0 $?
sed 's/"meeting.micMax": [0-9]*/"meeting.micMax": 7/' slow.json >slow_changed.json
reads=$(grep -c -- '-g-' sim_e.log)
"$ctl" restore Slow slow_changed.json --wait 20 >slow_int.txt 2>&1 &
restore_pid=$!
# Each answer comes 400 ms late: the restore is still reading once the first
# of its questions arrived.
wait_until "the restore's first question at the slow room" lines_more_than sim_e.log -g- "$reads"
kill -INT $restore_pid
wait $restore_pid
check "restore interrupted while reading" 9 $?
logged_all 127.0.0.42 sim_e.log
# The next restore may get the same local port: the answers still owed to the
# interrupted one must be out first, or it would count them as its own. They
# leave in order, so they are out once the slow room answered a question of ours.
slow_drained() {
    exec 3<>/dev/udp/127.0.0.42/6000
    printf 'sys-g-ack\r\n' >&3
    [ -n "$(timeout "$wait_seconds" dd bs=2048 count=1 <&3 2>/dev/null)" ] ||
        fail "the slow room did not answer (waited ${wait_seconds} s)"
    exec 3<&-
}
slow_drained
slow_sets() { grep -E '< [a-z]+-s-' "${1:-sim_e.log}" | grep -vc -- '-s-reqsync-'; }
slow_sets_at_least() { [ "$(slow_sets "${2:-sim_e.log}")" -ge "$1" ]; }
check "set lines at the slow room" 0 "$(slow_sets)"
"$ctl" restore Slow slow_changed.json --wait 1.5 >slow_short.txt 2>&1
rc=$?
[ $rc -ne 0 ] || fail "a restore with a short wait reported success: $(cat slow_short.txt)"
grep -q "^restored: meeting.micMax" slow_short.txt && ! grep -q "^not read" slow_short.txt &&
    fail "short wait: values restored while others were never read"
"$ctl" diff Slow slow.json --wait 20 >slow_diff.txt
rc=$?
grep -q 'version' slow_diff.txt && fail "the GBK version text does not diff cleanly: $(cat slow_diff.txt)"
grep -q '"version": "V2.1 \\\\xbb\\\\xe1\\\\xd2\\\\xe9\\\\\\\\"' slow.json ||
    fail "the GBK version is not kept byte for byte: $(grep '"version"' slow.json)"

echo "--- a signal after the set lines went out: what the room took is read back"
"$ctl" send Slow pxm-s-aovol-1,2,11 pxm-s-aovol-2,2,12 pxm-s-aovol-3,2,13 >/dev/null
"$ctl" snapshot Slow -o slow_now.json --wait 20
check "snapshot of the slow room before the signal" 0 $?
sed -e 's/"audio.output1.volume": [0-9]*/"audio.output1.volume": 21/' \
    -e 's/"audio.output2.volume": [0-9]*/"audio.output2.volume": 22/' \
    -e 's/"audio.output3.volume": [0-9]*/"audio.output3.volume": 23/' slow_now.json >slow_sig.json
slow_drained
logged_all 127.0.0.42 sim_e.log
sets=$(slow_sets)
"$ctl" restore Slow slow_sig.json --wait 20 >slow_sig.txt 2>&1 &
restore_pid=$!
# The room answers 400 ms late: the three set lines are in while their reports
# are still on their way back.
wait_until "the restore's set lines at the slow room" slow_sets_at_least $((sets + 3))
sets=$(slow_sets)
kill -TERM $restore_pid
wait $restore_pid
check "restore interrupted after sending" 9 $?
logged_all 127.0.0.42 sim_e.log
check "set lines after the signal" "$sets" "$(slow_sets)"
check "values read back after the signal" 3 "$(grep -c '^restored: audio.output[123].volume = 2[123]$' slow_sig.txt)"
grep -q -E '^(did not take|not confirmed):' slow_sig.txt &&
    fail "values the room took reported as not taken: $(cat slow_sig.txt)"
grep -q '^summary: 3 written, 0 not written, 0 failed$' slow_sig.txt ||
    fail "the summary after the signal: $(grep summary slow_sig.txt)"
slow_drained
"$ctl" diff Slow slow_sig.json --wait 20 >slow_sig_diff.txt
check "slow room after the interrupted restore" "" "$(cat slow_sig_diff.txt)"

# A room whose reports take longer than the read back after a signal: what
# was sent is not confirmed, and not said to have failed either.
"$ctl" snapshot Slower -o slower.json --wait 40
check "snapshot of the slower room" 0 $?
# Its outputs are at the factory volume, which is none of these.
sed -e 's/"audio.output1.volume": [0-9]*/"audio.output1.volume": 21/' \
    -e 's/"audio.output2.volume": [0-9]*/"audio.output2.volume": 22/' \
    -e 's/"audio.output3.volume": [0-9]*/"audio.output3.volume": 23/' slower.json >slower_sig.json
"$ctl" restore Slower slower_sig.json --wait 40 >slower_sig.txt 2>&1 &
restore_pid=$!
wait_until "the restore's set lines at the slower room" slow_sets_at_least 3 sim_f.log
kill -TERM $restore_pid
wait $restore_pid
check "restore interrupted before the read back" 9 $?
check "values not confirmed after the signal" 3 "$(grep -c '^not confirmed: audio.output[123].volume (sent, interrupted' slower_sig.txt)"
grep -q -E '^did not take:' slower_sig.txt && fail "values sent reported as failed: $(cat slower_sig.txt)"
grep -q '^summary: 0 written, 0 not written, 0 failed, 3 not confirmed$' slower_sig.txt ||
    fail "the summary with values not confirmed: $(grep summary slower_sig.txt)"

echo "--- a move onto an address where another device answers"
sed 's/"network.ip": "127.0.0.2"/"network.ip": "127.0.0.3"/' first.json >onto_other.json
echo "$password" | "$ctl" restore 127.0.0.2 onto_other.json --include network >onto.txt 2>&1
check "move onto another room's address" 1 $?
grep -q "a different device answers at 127.0.0.3" onto.txt || fail "no word of the other device: $(cat onto.txt)"
sed 's/"network.ip": "127.0.0.2"/"network.ip": "224.1.1.9"/' first.json >onto_group.json
echo "$password" | "$ctl" restore 127.0.0.2 onto_group.json --include network >group.txt 2>&1
check "move onto a multicast address" 1 $?
grep -q "multicast address is not a device's" group.txt || fail "multicast move: $(cat group.txt)"

echo "--- a move to an address written with a leading zero is a move to the decimal address"
# Read as octal, 127.0.0.050 would be 127.0.0.40: the room would move to one
# address and be followed to another.
sed 's/"network.ip": "127.0.0.2"/"network.ip": "127.0.0.050"/' first.json >zero.json
echo "$password" | "$ctl" restore 127.0.0.2 zero.json --include network,ids >zero.txt 2>&1
check "move to 127.0.0.050" 0 $?
"$ctl" snapshot 127.0.0.50 -o zero_at.json >/dev/null 2>&1 ||
    fail "room not at 127.0.0.50: $(cat zero.txt)"
echo "$password" | "$ctl" restore 127.0.0.50 first.json --include network >zero_back.txt 2>&1
"$ctl" snapshot 127.0.0.2 -o zero_back.json >/dev/null 2>&1 ||
    fail "room not back at 127.0.0.2: $(cat zero_back.txt)"

echo "--- backup, factory reset, restore with the seat plan"
"$ctl" backup 一号会议室 >seat_backup.txt
check "backup before the reset" 0 $?
seat_file=$(cat seat_backup.txt)
grep -q '"map.10002.type": 1' "$seat_file" || fail "the placed unit's type is not in the backup"
units_before=$(sqlite3 demodb.db "select ID,name,x,y,type from Unit order by ID")
"$ctl" send 127.0.0.2 sys-s-default >/dev/null
# What the window does on a reset: the room's placed units leave the database.
sqlite3 demodb.db "delete from Unit where IP=$(stored 127 0 0 2)"
# A holder that keeps the lock until told to let go.
mkfifo release
flock demodb.db sh -c ': >held; read -r _ <release' &
holder=$!
wait_until "the lock taken" test -e held
echo "$password" | "$ctl" restore 一号会议室 "$seat_file" --include network,ids,seatplan >held.txt 2>&1
check "seat plan restore while a window holds the database" 10 $?
echo >release
wait $holder
echo "$password" | "$ctl" restore 一号会议室 "$seat_file" --include network,ids,seatplan >seat.txt 2>&1
check "restore with the seat plan" 0 $?
"$ctl" diff 一号会议室 "$seat_file" >seat_diff.txt
check "room after restoring values and seat plan" "" "$(cat seat_diff.txt)"
check "placed units in the database" "$units_before" \
    "$(sqlite3 demodb.db "select ID,name,x,y,type from Unit order by ID")"

echo "--- trace"
"$ctl" trace 127.0.0.2 >trace.txt &
trace_pid=$!
traced() { grep -q ' < .*sys-r-ack' trace.txt && grep -q ' > .*sys-s-reqsync-1' trace.txt; }
wait_until "the trace to show the link's start" traced
kill -INT $trace_pid
wait $trace_pid
check "trace exit on Ctrl-C" 0 $?
grep -q -E '^[0-9:.]{12} > 127.0.0.2:6000 sys-g-ack\\r\\n$' trace.txt || fail "trace: no ack sent"
grep -q -E '^[0-9:.]{12} < 127.0.0.2:6000 sys-r-ack\\r\\n' trace.txt || fail "trace: no ack received"
grep -q -E ' > .*sys-s-reqsync-1' trace.txt || fail "trace: no query batch"

echo "--- errors and exit codes"
"$ctl" --db nothing.db status >/dev/null 2>&1
check "missing database" 3 $?
"$ctl" snapshot "No such room" >/dev/null 2>&1
check "unknown room" 4 $?
"$ctl" snapshot Silent --wait 1 >/dev/null 2>&1
check "offline room" 5 $?
sed 's/"version": 2/"version": 99/' first.json >future.json
"$ctl" diff 127.0.0.2 future.json >/dev/null 2>&1
check "wrong format version" 6 $?
echo "not json" >bad.json
"$ctl" restore 127.0.0.2 bad.json >/dev/null 2>&1
check "unreadable file" 6 $?
"$ctl" restore 127.0.0.2 first.json --include reset >/dev/null 2>&1
check "unknown --include" 2 $?
"$ctl" frobnicate >/dev/null 2>&1
check "unknown command" 2 $?

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
