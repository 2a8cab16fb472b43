#!/usr/bin/env bash
# What varna-ctl restore and send record in the change history, read back
# with varna-ctl history, against simulated central units. Runs inside a
# private network namespace (scripts/netns) in a scratch working directory.
# Usage: ctl_history.sh VARNA_CTL VARNA_SIM
set -uo pipefail
ctl=$1
sim=$2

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

stored() { echo $(($1 + $2 * 256 + $3 * 65536 + $4 * 16777216)); }
make_db() { # make_db FILE
    {
        echo "create table host(name text,IP integer NOT NULL);"
        echo "create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);"
        echo "insert into host values('Main',$(stored 127 0 0 2));"
        echo "insert into host values('Second',$(stored 127 0 0 3));"
        echo "insert into host values('Third',$(stored 127 0 0 4));"
        echo "insert into host values('Silent',$(stored 127 0 0 19));"
        echo "insert into host values('Slow',$(stored 127 0 0 42));"
        echo "insert into host values('Slower',$(stored 127 0 0 43));"
    } | sqlite3 "$1"
}
make_db demodb.db

"$sim" --rooms 3 --first-ip 127.0.0.2 --mics 4 >sim_a.log 2>&1 & pids+=($!)
"$sim" --rooms 1 --first-ip 127.0.0.19 --silent >sim_b.log 2>&1 & pids+=($!)
# Slow to answer, so that a restore can be stopped between its set line and
# the room's answer.
"$sim" --rooms 1 --first-ip 127.0.0.42 --mics 4 --delay 400 --verbose >sim_slow.log 2>&1 &
slow_sim=$!
pids+=($slow_sim)
# Slower than the read back a restore does after a signal.
"$sim" --rooms 1 --first-ip 127.0.0.43 --mics 0 --delay 3000 --verbose >sim_slower.log 2>&1 & pids+=($!)
for log in sim_a.log sim_b.log sim_slow.log sim_slower.log; do
    wait_until "the simulator logging to $log running" file_has "$log" running
done

# history ROOM --json reduced to one line per entry: origin what before sent outcome [reported].
entries() { # entries ROOM [ORIGIN]
    "$ctl" history "$1" --json | jq -r --arg origin "${2:-}" '.entries | reverse | .[]
        | select($origin == "" or .origin == $origin)
        | [.origin, .what, (.before | tojson), (.sent | tojson), .outcome]
          + (if .reported != null then [.reported | tojson] else [] end) | join(" ")'
}
# Set lines the slow room received, apart from switching reports on and off.
slow_sets() { grep -E '< [a-z]+-s-' "${1:-sim_slow.log}" | grep -vc -- '-s-reqsync-'; }
slow_sets_more_than() { [ "$(slow_sets "${2:-sim_slow.log}")" -gt "$1" ]; }

echo "--- send records what it writes, settled from the replies"
"$ctl" snapshot Main -o main.json
check "snapshot exit" 0 $?
# The room answers a bare link's questions, not its set lines: only the
# value asked for again is confirmed. The queries and the line the catalogue
# does not know leave no entry; send held no value before.
"$ctl" send Main pxm-s-aivol-2,2,33 pxm-g-aivol-2 sys-s-micmax-6 pxm-s-aovol-1,2,12 \
    sys-g-ack xyz-s-nothing-1 >/dev/null
check "send exit" 0 $?
check "send's entries" "send audio.input2.volume null 33 confirmed
send meeting.micMax null 6 not confirmed
send audio.output1.volume null 12 not confirmed" "$(entries Main)"

echo "--- a dry run records nothing; restore records three confirmed values"
"$ctl" restore Main main.json --dry-run >/dev/null
check "dry run exit" 0 $?
check "entries after the dry run" 3 "$(entries Main | wc -l)"
"$ctl" restore Main main.json >restore.txt
check "restore exit" 0 $?
check "restore's entries" "restore audio.input2.volume 33 60 confirmed
restore audio.output1.volume 12 60 confirmed
restore meeting.micMax 6 4 confirmed" "$(entries Main restore | sort -k2)"
# The same outcome as the summary, key by key.
check "restored keys" "$(sed -n 's/^restored: \([^ ]*\) .*/\1/p' restore.txt | sort)" \
    "$(entries Main restore | cut -d' ' -f2 | sort)"
# The text form shows the values plainly, newest first.
"$ctl" history Main >history.txt
grep -q "  audio.input2.volume  33 -> 60  restore  confirmed$" history.txt ||
    fail "text form: $(cat history.txt)"
grep -q "  audio.input2.volume  ? -> 33  send  confirmed$" history.txt ||
    fail "text form of an unknown value: $(cat history.txt)"

echo "--- a refused value, a silent room"
# No room allows 0 open microphones: the room keeps reporting 4.
jq '.values["meeting.micMax"] = 0' main.json >refused.json
"$ctl" restore Main refused.json >refused.txt
check "restore with a refused value" 1 $?
check "refused entry" "restore meeting.micMax 4 0 different 4" "$(entries Main restore | tail -1)"
"$ctl" send Main sys-s-micmax-0 sys-g-micmax >/dev/null
check "send of a refused value" 0 $?
check "refused entry of send" "send meeting.micMax null 0 different 4" "$(entries Main send | tail -1)"
"$ctl" send Silent pxm-s-aovol-1,2,12 --wait 0.5 >/dev/null 2>&1
check "send to a silent room" 5 $?
check "silent room's entry" "send audio.output1.volume null 12 not confirmed" "$(entries Silent)"

echo "--- a restore killed right after its first set line left"
"$ctl" snapshot Slow -o slow.json --wait 20
check "slow snapshot exit" 0 $?
"$ctl" send Slow pxm-s-aovol-2,2,21 --wait 2 >/dev/null
sets=$(slow_sets)
"$ctl" restore Slow slow.json --wait 20 >/dev/null 2>&1 &
restore_pid=$!
wait_until "the restore's set line at the slow room" slow_sets_more_than "$sets"
kill -9 $restore_pid
wait $restore_pid 2>/dev/null
check "killed restore's entry" "restore audio.output2.volume 21 60 pending" "$(entries Slow restore)"

# Its answers, owed to the killed restore's port, are drained before the next
# command may get that port.
slow_drained() {
    exec 3<>/dev/udp/127.0.0.42/6000
    printf 'sys-g-ack\r\n' >&3
    [ -n "$(timeout "$wait_seconds" dd bs=2048 count=1 <&3 2>/dev/null)" ] ||
        fail "the slow room did not answer (waited ${wait_seconds} s)"
    exec 3<&-
}
slow_drained

echo "--- a restore stopped before the room answered"
"$ctl" snapshot Slower -o slower.json --wait 40
check "snapshot of the slower room" 0 $?
jq '.values["audio.output2.volume"] = 22' slower.json >slower_sig.json
sets=$(slow_sets sim_slower.log)
"$ctl" restore Slower slower_sig.json --wait 40 >slower_sig.txt 2>&1 &
restore_pid=$!
wait_until "the restore's set line at the slower room" slow_sets_more_than "$sets" sim_slower.log
kill -TERM $restore_pid
wait $restore_pid
check "restore stopped after sending" 9 $?
grep -q "^not confirmed: audio.output2.volume" slower_sig.txt ||
    fail "summary of the stopped restore: $(cat slower_sig.txt)"
check "stopped restore's entry" "not confirmed" \
    "$(entries Slower restore | sed -n 's/^restore audio.output2.volume [0-9]* 22 //p')"

echo "--- writers at once keep all their entries"
"$ctl" snapshot Second -o second.json
"$ctl" send Main pxm-s-aivol-3,2,31 pxm-s-aivol-4,2,32 pxm-s-aovol-3,2,33 sys-g-ack >/dev/null
"$ctl" send Second pxm-s-aivol-3,2,41 pxm-s-aivol-4,2,42 pxm-s-aovol-3,2,43 sys-g-ack >/dev/null
main_before=$(entries Main | wc -l)
second_before=$(entries Second | wc -l)
"$ctl" restore Main main.json >/dev/null &
a=$!
"$ctl" restore Second second.json >/dev/null &
b=$!
"$ctl" send Third pxm-s-aivol-1,2,1 pxm-s-aivol-2,2,2 pxm-s-aivol-3,2,3 pxm-s-aivol-4,2,4 \
    pxm-g-aivol-1 pxm-g-aivol-2 pxm-g-aivol-3 pxm-g-aivol-4 >/dev/null &
c=$!
wait $a
check "first restore at once" 0 $?
wait $b
check "second restore at once" 0 $?
wait $c
check "send at once" 0 $?
check "entries of the first restore" 3 "$(($(entries Main | wc -l) - main_before))"
check "entries of the second restore" 3 "$(($(entries Second | wc -l) - second_before))"
check "confirmed of both restores" 6 \
    "$( (entries Main restore | tail -3; entries Second restore | tail -3) | grep -c ' confirmed$')"
check "entries of the send" 4 "$(entries Third | grep -c ' confirmed$')"

echo "--- a history that cannot be opened"
mkdir -p blocked/history.db
make_db blocked/demodb.db
"$ctl" --db blocked/demodb.db send Third pxm-s-aivol-1,2,5 pxm-s-aivol-2,2,6 pxm-g-aivol-2 \
    >blocked_send.txt 2>blocked_send.err
check "send without a history" 0 $?
check "send's replies" 1 "$(grep -c 'pxm-r-aivol-2' blocked_send.txt)"
check "said once" 1 "$(grep -c 'not recorded' blocked_send.err)"
"$ctl" --db blocked/demodb.db snapshot Third -o third.json
"$ctl" --db blocked/demodb.db send Third pxm-s-aivol-1,2,7 sys-g-ack >/dev/null 2>&1
"$ctl" --db blocked/demodb.db restore Third third.json >blocked_restore.txt 2>blocked_restore.err
check "restore without a history" 0 $?
grep -q "^restored: audio.input1.volume = 5" blocked_restore.txt || fail "not restored: $(cat blocked_restore.txt)"
check "restore said once" 1 "$(grep -c 'not recorded' blocked_restore.err)"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
