#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real program through its close sequence:
# every room is told to stop reporting, the database is rewritten and the
# process exits normally. Run inside scripts/netns and scripts/with-xvfb:
#   signal_close.sh path/to/varna path/to/varna-sim
set -euo pipefail
prefix=varna-sig
source "$(dirname "$0")/../e2e/harness.sh" "$@"

window_count() { xdotool search --classname "^$name\$" 2>/dev/null | wc -l; }
has_one_window() { [ "$(window_count)" -eq 1 ]; }
room=$(stored 127 0 0 2)

start_simulator --rooms 1 --mics 2
for signal in TERM INT HUP; do
    # A unit row of a room that no longer exists: a save drops it, so its
    # absence proves the file was rewritten.
    rm -f demodb.db
    make_database "
      insert into host values('Main hall',$room);
      insert into Unit values($room,'Chair',10001,100,100,0);
      insert into Unit values($(stored 127 0 0 9),'Orphan',10002,0,0,1);"
    : >sim.log
    start_tool
    wait_until "the main window" has_one_window
    wait_until "handshake" sim_heard 127.0.0.2 "sys-s-reqsync-1"
    kill -s "$signal" "$tool"
    wait_until "the tool to end after SIG$signal" process_ended "$tool"
    status=0
    wait "$tool" || status=$?
    [ "$status" = 0 ] || fail "SIG$signal: exit status $status"
    wait_until "room told to stop reporting after SIG$signal" sim_heard 127.0.0.2 "sys-s-reqsync-0"
    [ "$(sqlite3 demodb.db 'select count(*) from Unit where name = "Orphan"')" = 0 ] ||
        fail "SIG$signal: the database was not written"
    [ "$(sqlite3 demodb.db 'select name from host')" = "Main hall" ] ||
        fail "SIG$signal: rooms not saved: $(sqlite3 demodb.db 'select * from host')"
    [ "$(sqlite3 demodb.db 'select name, ID from Unit')" = "Chair|10001" ] ||
        fail "SIG$signal: units not saved: $(sqlite3 demodb.db 'select * from Unit')"
    echo "ok: SIG$signal ran the close sequence"
done
rm -rf "$work"
