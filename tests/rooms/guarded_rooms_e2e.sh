#!/usr/bin/env bash
# Room-naming guards in the real program on a real X server, against
# simulated central units. Run inside scripts/netns and scripts/with-xvfb:
#   guarded_rooms_e2e.sh path/to/varna path/to/varna-sim
# Checks: 删除 in the room menu asks first; Esc keeps the room and its units
# in demodb.db, OK removes them; the factory reset's password window names
# the room; the network restore of a room selected while the page is open
# reaches the password window. Leaves pictures of the dialogs beside the run.
set -euo pipefail
prefix=varna-guard-rooms
source "$(dirname "$0")/../e2e/harness.sh" "$@"

one_window() { window_count_is 1; }
two_windows() { window_count_is 2; }
count() { grep -c -- "$1" sim.log || true; }
units_of_annex() { sqlite3 demodb.db "select count(*) from Unit where IP = $(stored 127 0 0 3)"; }
annex_rows() { sqlite3 demodb.db "select count(*) from host where IP = $(stored 127 0 0 3)"; }

make_database "
  insert into host values('Hall',$(stored 127 0 0 2));
  insert into host values('Annex',$(stored 127 0 0 3));
  insert into Unit values($(stored 127 0 0 3),'Chair',10001,100,100,0);
  insert into Unit values($(stored 127 0 0 3),'Left',10002,300,100,1);"

start_simulator --rooms 2 --mics 3
start_window_manager

open_tool() {
    start_tool
    wait_until "the main window" one_window
    window=$(visible_windows | head -n 1)
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    for room in 127.0.0.2 127.0.0.3; do
        wait_until "handshake of $room" sim_heard "$room" "sys-s-reqsync-1"
    done
    read -r width height < <(xdotool getwindowgeometry "$window" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    panel_left=$((width - 263))
}
# Room list rows from y 130, 40 pixels each; settings headers from y 100.
select_row() { xdotool mousemove --window "$window" 67 $((130 + 40 * $1 + 20)) click 1; }
header() { xdotool mousemove --window "$window" $((panel_left + 100)) $((100 + 40 * $1 + 20)) click 1; }
# The dialog over the main window, activated for keys; its picture once the
# room line (y 126 to 141) is drawn.
dialog_shown() {
    wait_until "$1" two_windows
    dialog=$(visible_windows | grep -vx "$window" | head -n 1)
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    wait_until "the room line of $1" room_line_drawn "$dialog"
    import -window "$dialog" "../$2.png"
}
# The orange room line is darker than has_text's threshold.
room_line_drawn() {
    import -window "$1" line_shot.png 2>/dev/null || return 1
    local lit
    lit=$(convert line_shot.png -crop 400x16+25+126 +repage -colorspace Gray -threshold 30% \
        -format '%[fx:int(1000*mean)]' info:) || return 1
    [ "$lit" -gt 5 ]
}
# Right-click on the row opens the menu at the pointer; its first item 删除.
choose_delete() {
    xdotool mousemove --window "$window" 67 $((130 + 40 * $1 + 20)) click 3
    xdotool mousemove --window "$window" 117 $((130 + 40 * $1 + 30)) click 1
}

# --- run 1: deletion cancelled, password windows ---
open_tool
choose_delete 1
dialog_shown "the deletion warning" delete_warning
xdotool key Escape
wait_until "the warning closed" one_window
echo "ok: 删除 asked first and Esc closed the warning"

# Factory reset of Annex (selected by the right-click): the password window.
header 9
wait_until "the default address asked for" sim_heard 127.0.0.3 "net-g-defip"
xdotool mousemove --window "$window" $((panel_left + 100)) $((100 + 10 * 40 + 12)) click 1
dialog_shown "the factory reset's password window" reset_password
xdotool key Escape
wait_until "the password window closed" one_window
[ "$(count "127.0.0.3: factory reset")" = 0 ] || fail "reset despite Esc"
echo "ok: the factory reset's password window names the room"
header 9

# Network restore: page opened for Hall, then Annex selected under it.
select_row 0
header 5
wait_until "Hall's default address asked for" sim_heard 127.0.0.2 "net-g-defip"
asked=$(count "^127.0.0.3 < net-g-defip")
select_row 1
asked_again() { [ "$(count "^127.0.0.3 < net-g-defip")" -gt "$asked" ]; }
wait_until "Annex's default address asked for on selection" asked_again
sim_logged_all 127.0.0.3
xdotool mousemove --window "$window" $((panel_left + 150)) $((100 + 6 * 40 + 160)) click 1
dialog_shown "the network restore's password window" restore_password
xdotool key Escape
wait_until "the password window closed" one_window
echo "ok: the restore of a room selected under the open page reached the password window"

close_tool "$window"
[ "$(annex_rows)" = 1 ] || fail "cancelled deletion lost the room: $(sqlite3 demodb.db 'select * from host')"
[ "$(units_of_annex)" = 2 ] || fail "cancelled deletion lost units: $(sqlite3 demodb.db 'select * from Unit')"
echo "ok: demodb.db keeps the room and its 2 units after a cancelled deletion"

# --- run 2: deletion confirmed ---
open_tool
choose_delete 1
dialog_shown "the deletion warning" delete_warning_again
xdotool key Return
wait_until "the warning closed" one_window
close_tool "$window"
[ "$(annex_rows)" = 0 ] || fail "confirmed deletion kept the room"
[ "$(units_of_annex)" = 0 ] || fail "confirmed deletion kept its units"
[ "$(sqlite3 demodb.db 'select name from host')" = Hall ] || fail "other room lost"
echo "ok: OK removes the room and its units"
rm -rf "$work"
