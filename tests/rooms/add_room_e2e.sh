#!/usr/bin/env bash
# Adding a room in the real program on a real X server, against simulated
# central units. Run inside scripts/netns and scripts/with-xvfb:
#   add_room_e2e.sh path/to/varna path/to/varna-sim
# Checks: "添 加" opens the add-device window; a typed name and address (not
# in canonical form) make a room at its sorted place that turns online;
# clicking its row asks that central unit for "sys-g-micvalid"; the room and
# its name are in demodb.db after closing.
set -euo pipefail
prefix=varna-rooms
source "$(dirname "$0")/../e2e/harness.sh" "$@"

heard_count() { grep -c "^$1 < $2\$" sim.log || true; }
visible_windows() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null || true; }

# Two stored rooms; the new one, 127.0.0.9, sorts after both as text.
make_database "
  insert into host values('Tenth',$(stored 127 0 0 10));
  insert into host values('Third',$(stored 127 0 0 3));"

start_simulator --rooms 9 --mics 2
start_window_manager
start_tool
one_window() { [ "$(visible_windows | wc -l)" -eq 1 ]; }
wait_until "the main window" one_window
window=$(visible_windows | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
read -r height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')

# The add bar's button fills the bottom 30 pixels of the 120-pixel bar that
# starts 140 pixels above the client's bottom edge.
xdotool mousemove --window "$window" 120 $((height - 35)) click 1
two_windows() { [ "$(visible_windows | wc -l)" -eq 2 ]; }
wait_until "the add-device window" two_windows
dialog=$(visible_windows | grep -vx "$window" | head -n 1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
echo "ok: the add-device window opened"

# Name field at (73, 69), address field at (73, 105), OK at (325..425, 155..185).
xdotool mousemove --window "$dialog" 120 80 click 1
xdotool type --delay 20 "Hall"
xdotool mousemove --window "$dialog" 120 116 click 1
xdotool key --delay 20 ctrl+a BackSpace
xdotool type --delay 20 "127.0.0.009"
xdotool mousemove --window "$dialog" 375 170 click 1
wait_until "the add-device window closed" one_window
echo "ok: OK closed the window"

wait_until "handshake of the new room" sim_heard 127.0.0.9 "sys-s-reqsync-1"

# Rows 40 pixels high below a 40-pixel header; the list starts at y 90.
# Row 2 (127.0.0.10, 127.0.0.3, 127.0.0.9): its online mark turns green.
row_y=$((90 + 40 + 2 * 40 + 20))
online_mark() {
    import -window "$window" shot.png 2>/dev/null || return 1
    local rgb
    rgb=$(convert shot.png -crop 5x5+19+$((row_y - 2)) +repage -resize 1x1\! \
        -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:) || return 1
    read -r r g b <<<"$rgb"
    [ "$g" -gt $((r + 40)) ] && [ "$g" -gt $((b + 40)) ]
}
wait_until "the new room's online mark" online_mark
echo "ok: the room is listed at its sorted place and online"

before=$(heard_count 127.0.0.9 sys-g-micvalid)
others=$(heard_count 127.0.0.3 sys-g-micvalid)
xdotool mousemove --window "$window" 67 "$row_y" click 1
asked_again() { [ "$(heard_count 127.0.0.9 sys-g-micvalid)" -gt "$before" ]; }
wait_until "sys-g-micvalid to the clicked room" asked_again
[ "$(heard_count 127.0.0.3 sys-g-micvalid)" = "$others" ] || fail "another room was asked"
echo "ok: clicking the row asked its central unit for the units"

close_tool "$window"
[ "$(sqlite3 demodb.db "select name from host where IP = $(stored 127 0 0 9)")" = "Hall" ] ||
    fail "new room not saved: $(sqlite3 demodb.db 'select * from host')"
[ "$(sqlite3 demodb.db 'select count(*) from host')" = 3 ] ||
    fail "rooms after closing: $(sqlite3 demodb.db 'select * from host')"
echo "ok: the room and its name are in demodb.db"
rm -rf "$work"
