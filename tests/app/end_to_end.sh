#!/usr/bin/env bash
# The real program on a real X server with a window manager, against simulated
# central units. Run inside scripts/netns and scripts/with-xvfb:
#   end_to_end.sh path/to/varna path/to/varna-sim
# Checks: both stored rooms complete the handshake; a second start exits and
# leaves one window; the window keeps its minimum size; a window-manager close
# request ends every link with "sys-s-reqsync-0" and rewrites the database.
set -euo pipefail
prefix=varna-e2e
source "$(dirname "$0")/../e2e/harness.sh" "$@"

window_count() { xdotool search --classname "^$name\$" 2>/dev/null | wc -l; }
has_one_window() { [ "$(window_count)" -eq 1 ]; }

# Two rooms at loopback addresses and one unit row of a room that no longer
# exists: a save drops it, so its absence proves the file was rewritten.
room_a=$(stored 127 0 0 2)
room_b=$(stored 127 0 0 3)
make_database "
  insert into host values('Main hall',$room_a);
  insert into host values('Annex',$room_b);
  insert into Unit values($room_a,'Chair',10001,100,100,0);
  insert into Unit values($(stored 127 0 0 9),'Orphan',10002,0,0,1);"

start_simulator --rooms 2 --mics 4
start_window_manager
start_tool
wait_until "the main window" has_one_window

for room in 127.0.0.2 127.0.0.3; do
    # The second batch goes out only after the version answer: handshake done.
    wait_until "handshake of $room" sim_heard "$room" "sys-s-reqsync-1"
done
echo "ok: both rooms linked"

window=$(xdotool search --classname "^$name\$" | head -n 1)
caption=$(xdotool getwindowname "$window")
[ -z "${caption// /}" ] || fail "the caption shows \"$caption\" instead of no text"
echo "ok: blank caption"
minimised() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }
restored() { ! minimised; }
xdotool windowminimize "$window"
wait_until "minimised" minimised

timeout "$wait_seconds" "$varna" 2>>varna.err || fail "second start did not exit cleanly"
kill -0 "$tool" 2>/dev/null || fail "the first copy ended"
has_one_window || fail "$(window_count) windows after a second start"
wait_until "the first copy's window restored" restored
echo "ok: second start exited, one window, restored"

# A copy under another file name is an instance of its own: it runs beside
# the first (in a directory of its own, with its own empty database).
mkdir other
cp "$varna" "other/$name-copy"
(cd other && exec "./$name-copy" 2>>../varna.err) &
copy=$!
pids+=($copy)
copy_window() { xdotool search --classname "^$name-copy\$" >/dev/null 2>&1; }
wait_until "the renamed copy's window" copy_window
has_one_window || fail "the renamed copy disturbed the first"
kill "$copy"
echo "ok: a renamed copy runs side by side"

xdotool windowsize "$window" 400 300
xdotool sync 2>/dev/null || true
wait_until "geometry settles" xdotool getwindowgeometry "$window"
read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
[ "$width" -ge 950 ] && [ "$height" -ge 500 ] || fail "shrunk to ${width}x${height}"
echo "ok: minimum size kept (${width}x${height})"

close_tool "$window"
for room in 127.0.0.2 127.0.0.3; do
    # The simulator may log the last datagram a moment after the tool ended.
    wait_until "$room told to stop reporting" sim_heard "$room" "sys-s-reqsync-0"
done
echo "ok: every room disconnected"

[ "$(sqlite3 demodb.db 'select count(*) from Unit where name = "Orphan"')" = 0 ] ||
    fail "the database was not written"
[ "$(sqlite3 demodb.db 'select name from host order by IP')" = "Main hall
Annex" ] || fail "rooms not saved: $(sqlite3 demodb.db 'select * from host')"
# (the type follows what the central unit reported meanwhile)
[ "$(sqlite3 demodb.db 'select name, ID, x, y from Unit')" = "Chair|10001|100|100" ] ||
    fail "units not saved: $(sqlite3 demodb.db 'select * from Unit')"
echo "ok: database written"
rm -rf "$work"
