#!/usr/bin/env bash
# More rooms than the process may open descriptors for: the window links the
# rooms its budget allows, says once how many it could not link, still draws
# that message, ends on SIGTERM through its close sequence and saves every
# room, the unlinked ones included. Run inside scripts/netns and
# scripts/with-xvfb:
#   fd_limit_e2e.sh path/to/varna path/to/varna-sim
set -euo pipefail
prefix=varna-fd
source "$(dirname "$0")/../e2e/harness.sh" "$@"

# Well past what 1024 descriptors can link, hard limit included.
rooms=1500
limit=1024
unit_room=$(stored 127 0 9 9)
make_database "
  with recursive n(i) as (select 1 union all select i + 1 from n where i < $rooms)
  insert into host select printf('R%04d', i), 127 + (i / 250) * 65536 + (1 + i % 250) * 16777216
    from n;
  insert into host values('Z last', $unit_room);
  insert into Unit values($unit_room, 'Chair', 10001, 100, 100, 0);
  insert into Unit values($(stored 127 0 0 1), 'Orphan', 10002, 0, 0, 1);"
total=$((rooms + 1))

message_boxes() { xdotool search --onlyvisible --name '^网络错误$' 2>/dev/null | wc -l; }
message_shown() { [ "$(message_boxes)" -ge 1 ]; }

(ulimit -n "$limit" && exec "$varna") 2>varna.err &
tool=$!
pids+=($tool)
# Drawn, not only created: a window stuck painting never maps its box.
wait_until "the message about the rooms not linked" message_shown
[ "$(message_boxes)" = 1 ] || fail "$(message_boxes) message boxes instead of one"
kill -s TERM "$tool"
wait_until "the tool to end after SIGTERM" process_ended "$tool"
status=0
wait "$tool" || status=$?
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
[ "$(sqlite3 demodb.db 'select count(*) from Unit where name = "Orphan"')" = 0 ] ||
    fail "the database was not written"
[ "$(sqlite3 demodb.db 'select count(*) from host')" = "$total" ] ||
    fail "rooms lost: $(sqlite3 demodb.db 'select count(*) from host') of $total saved"
[ "$(sqlite3 demodb.db "select name, ID from Unit where IP = $unit_room")" = "Chair|10001" ] ||
    fail "the unit of an unlinked room was not saved"
if grep -q "Too many open files" varna.err; then fail "ran out of descriptors: $(cat varna.err)"; fi
echo "ok: $total rooms under $limit descriptors, one message, SIGTERM saved them all"
rm -rf "$work"
