#!/usr/bin/env bash
# Finding a room by typing and moving with the keys, in the real program on a
# real X server against simulated central units. Run inside scripts/netns and
# scripts/with-xvfb:
#   find_room_e2e.sh path/to/varna path/to/varna-sim
# Checks: with the pointer over the room list, typing part of a name and Enter
# asks that room for its units ("sys-g-micvalid"); after Esc, Down asks the
# next room in the list's order (address text order).
set -euo pipefail
prefix=varna-find
source "$(dirname "$0")/../e2e/harness.sh" "$@"

heard_count() { grep -c "^$1 < $2\$" sim.log || true; }
visible_windows() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null || true; }

# Forty rooms, 127.0.0.2 to 127.0.0.41, "Room 01" to "Room 40".
rows=""
for i in $(seq 1 40); do
    rows+="insert into host values('Room $(printf %02d "$i")',$(stored 127 0 0 $((i + 1))));"
done
make_database "$rows"

start_simulator --rooms 40 --mics 2
start_window_manager
start_tool
one_window() { [ "$(visible_windows | wc -l)" -eq 1 ]; }
wait_until "the main window" one_window
window=$(visible_windows | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "the rooms linked" sim_heard 127.0.0.41 "sys-s-reqsync-1"

# "Room 27" lives at 127.0.0.28; the room after it in text order is 127.0.0.29.
xdotool mousemove --window "$window" 120 300
before=$(heard_count 127.0.0.28 sys-g-micvalid)
xdotool type --delay 40 "om 27"
xdotool key Return
asked() { [ "$(heard_count "$1" sys-g-micvalid)" -gt "$2" ]; }
wait_until "sys-g-micvalid to the room found" asked 127.0.0.28 "$before"
echo "ok: typing part of a name and Enter asked that room"

before=$(heard_count 127.0.0.29 sys-g-micvalid)
others=$(heard_count 127.0.0.27 sys-g-micvalid)
xdotool key Escape Down
wait_until "sys-g-micvalid to the next room in the list" asked 127.0.0.29 "$before"
[ "$(heard_count 127.0.0.27 sys-g-micvalid)" = "$others" ] || fail "the room before was asked"
echo "ok: Down asked the next room in the list's order"

close_tool "$window"
rm -rf "$work"
