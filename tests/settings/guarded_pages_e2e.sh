#!/usr/bin/env bash
# The network and maintenance pages in the real program on a real X server,
# against simulated central units. Run inside scripts/netns and
# scripts/with-xvfb:
#   guarded_pages_e2e.sh path/to/varna path/to/varna-sim
# Checks: a new address typed on the network page moves the simulated unit,
# the room comes back online there and demodb.db holds it after closing; a
# factory reset through the real password window resets the unit, its units
# are asked for again and the room's placed units are gone from demodb.db.
set -euo pipefail
prefix=varna-guarded
source "$(dirname "$0")/../e2e/harness.sh" "$@"

visible_windows() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null || true; }
one_window() { [ "$(visible_windows | wc -l)" -eq 1 ]; }
two_windows() { [ "$(visible_windows | wc -l)" -eq 2 ]; }
count() { grep -c -- "$1" sim.log || true; }

make_database "
  insert into host values('Hall',$(stored 127 0 0 2));
  insert into host values('Annex',$(stored 127 0 0 3));
  insert into Unit values($(stored 127 0 0 3),'Chair',10001,100,100,0);
  insert into Unit values($(stored 127 0 0 3),'Left',10002,300,100,1);"

start_simulator --rooms 2 --mics 3
start_window_manager
start_tool
wait_until "the main window" one_window
window=$(visible_windows | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
for room in 127.0.0.2 127.0.0.3; do
    wait_until "handshake of $room" sim_heard "$room" "sys-s-reqsync-1"
done
read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')

# The settings panel: 256 pixels wide, 7 from the right edge, from y 100;
# headers 40 pixels high; an open entry's page starts under its header.
panel_left=$((width - 263))
header() { xdotool mousemove --window "$window" $((panel_left + 100)) $((100 + 40 * $1 + 20)) click 1; }
# Room list rows from y 130, 40 pixels each.
select_row() { xdotool mousemove --window "$window" 67 $((130 + 40 * $1 + 20)) click 1; }

# --- network page: 127.0.0.2 moves to 127.0.0.7 ---
select_row 0
header 5
wait_until "the default address asked for" sim_heard 127.0.0.2 "net-g-defip"
page_top=$((100 + 6 * 40))
# Click at the right end of the address field, clear it and type the new address.
xdotool mousemove --window "$window" $((panel_left + 225)) $((page_top + 22)) click 1
xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
    BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 20 "127.0.0.7"
handshakes=$(count "sys-s-reqsync-1")
xdotool mousemove --window "$window" $((panel_left + 40)) $((page_top + 162)) click 1
wait_until "the simulated unit moved" grep -q "moved to 127.0.0.7" sim.log
back_online() { [ "$(count "sys-s-reqsync-1")" -gt "$handshakes" ]; }
wait_until "the room's handshake at the new address" back_online
echo "ok: the unit moved and the room linked again at 127.0.0.7"
header 5

# --- maintenance page: factory reset of 127.0.0.3, now the first row ---
select_row 0
header 9
wait_until "the default address asked for" sim_heard 127.0.0.3 "net-g-defip"
xdotool mousemove --window "$window" $((panel_left + 100)) $((100 + 10 * 40 + 12)) click 1
wait_until "the password window" two_windows
dialog=$(visible_windows | grep -vx "$window" | head -n 1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
read -r dx dy < <(xdotool getwindowgeometry "$dialog" |
    sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
# The password field lies from about (61, 94) in the 450 x 200 window.
xdotool mousemove $((dx + 150)) $((dy + 100)) click 1
xdotool type --delay 20 "90817263"
xdotool key Return
wait_until "the password window closed" one_window
wait_until "the factory reset" grep -q "127.0.0.3: factory reset" sim.log
asked_again() { [ "$(grep -c "^127.0.0.3 < sys-g-micreg" sim.log)" -ge 2 ]; }
wait_until "the units asked for again" asked_again
echo "ok: the factory reset went through the password window"

# Pictures to look at (kept next to the run): the emptied map, then the units
# window listing the units the central unit reported again.
import -window "$window" ../after_reset.png 2>/dev/null || true
xdotool mousemove --window "$window" $((width - 466)) $((height - 60)) click 1
# The 708 x 408 window is centred; its registered list's first row lies at
# (75..275, 65..83) once the units reported again are in.
units_left=$(((width - 708) / 2))
units_top=$(((height - 408) / 2))
wait_until "the units window listing the units" \
    has_text "$window" "200x18+$((units_left + 75))+$((units_top + 65))"
import -window "$window" ../units_window.png 2>/dev/null || true
# Its exit button at the bottom right; closing it asks for the units' presence.
asked=$(count "^127.0.0.3 < sys-g-micvalid")
xdotool mousemove --window "$window" $((units_left + 638)) $((units_top + 373)) click 1
asked_presence() { [ "$(count "^127.0.0.3 < sys-g-micvalid")" -gt "$asked" ]; }
wait_until "the presence query after closing the units window" asked_presence

close_tool "$window"
[ "$(sqlite3 demodb.db "select name from host where IP = $(stored 127 0 0 7)")" = "Hall" ] ||
    fail "moved room not saved: $(sqlite3 demodb.db 'select * from host')"
[ "$(sqlite3 demodb.db "select count(*) from host where IP = $(stored 127 0 0 2)")" = 0 ] ||
    fail "old address still saved"
[ "$(sqlite3 demodb.db "select count(*) from Unit where IP = $(stored 127 0 0 3)")" = 0 ] ||
    fail "units of the reset room still saved: $(sqlite3 demodb.db 'select * from Unit')"
echo "ok: demodb.db holds the new address and no units of the reset room"
rm -rf "$work"
