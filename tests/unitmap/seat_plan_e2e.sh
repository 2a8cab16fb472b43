#!/usr/bin/env bash
# The seat plan in the real program under Xvfb, against a simulated central
# unit with 40 registered units (run inside scripts/netns and scripts/with-xvfb):
#   seat_plan_e2e.sh path/to/varna path/to/varna-sim
# Checks: "添加/移除" and a double-click on the right arrow put every unit on
# the map in rows of ten; a double-click on a unit opens its microphone at the
# simulator, and the open mark appears only once the channel report is in;
# the positions are in demodb.db after closing and survive the next start.
set -euo pipefail
prefix=varna-seat
source "$(dirname "$0")/../e2e/harness.sh" "$@"

# Every datagram of the simulator comes this much later, so the window can be
# looked at between the double-click and the channel report.
delay_ms=2500
room=$(stored 127 0 0 2)
make_database "insert into host values('Hall',$room);"
start_simulator --rooms 1 --mics 40 --delay "$delay_ms"
start_window_manager
start_tool
# Mapped, not merely created: clicks and geometry before that go astray.
visible_window() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window)" ]; }
wait_until "the main window" has_window
window=$(visible_window)
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "handshake" sim_heard 127.0.0.2 "sys-s-reqsync-1"
read -r W H < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
echo "ok: linked, client ${W}x${H}"

heard_count() { grep -c "^127.0.0.2 < $1" sim.log || true; }
heard_more() { [ "$(heard_count "$1")" -gt "$2" ]; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
double_click() { xdotool mousemove --window "$window" "$1" "$2" click --repeat 2 --delay 60 1; }
shot() { import -window "$window" "$1" 2>/dev/null; }
# Every datagram the simulator owed the tool has gone out once it answers one
# of our own: its delayed datagrams leave in the order they were due.
sim_answered() {
    local answer
    exec 3<>/dev/udp/127.0.0.2/6000
    printf 'sys-g-ack\r\n' >&3
    answer=$(timeout "$wait_seconds" dd bs=2048 count=1 <&3 2>/dev/null | tr -d '\r')
    exec 3<&-
    [ -n "$answer" ] || fail "the simulator did not answer (waited ${wait_seconds} s)"
}
# Pixels that differ between the same crop of two screenshots.
crop_diff() {
    convert "$1" -crop "$3" +repage a.png
    convert "$2" -crop "$3" +repage b.png
    compare -metric AE a.png b.png null: 2>&1 || true
}

# The room's row makes it the map's room, which asks for its units.
asked=$(heard_count sys-g-micvalid)
click 100 150
wait_until "the room chosen" heard_more sys-g-micvalid "$asked"

# "添加/移除" sits at (map right - 240 .. - 140, toolbar top + 20 .. + 50).
map_right=$((W - 276))
toolbar_top=$((H - 95))
click $((map_right - 190)) $((toolbar_top + 35))
# The units window is centred; the first rows of its registered (left) and
# placed (right) lists lie at (75..275, 65..83) and (420..620, 65..83). The
# delayed registration list fills the left one, on opening or when it comes.
left=$(((W - 708) / 2))
top=$(((H - 408) / 2))
first_rows() { echo "200x18+$((left + $1))+$((top + 65))"; }
wait_until "the units window listing the registered units" has_text "$window" "$(first_rows 75)"
# Its right arrow spans (343..365, 199..213).
double_click $((left + 354)) $((top + 206))
wait_until "the units listed as placed" has_text "$window" "$(first_rows 420)"
shot units_window.png
asked=$(heard_count sys-g-micvalid)
click $((left + 602)) $((top + 380))  # "退 出"
wait_until "the presence query after closing" heard_more sys-g-micvalid "$asked"
echo "ok: every registered unit put on the map"

# The last row of ten starts at canvas (10, 10): unit 10031, view point (50, 50).
unit_x=$((276 + 50))
unit_y=$((80 + 50))
crop=100x100+276+80
# The pointer leaves the map after each click, so no hover tip covers the unit.
away() { xdotool mousemove --window "$window" 100 400; }
click "$unit_x" "$unit_y"
away
sim_answered
wait_settled "the map drawn with the unit's reports" "$window" "$crop" selected.png
# A stopped simulator cannot report: whatever the double-click changes on
# screen before it resumes did not come from the channel report.
kill -STOP "$simulator"
double_click "$unit_x" "$unit_y"
away
xdotool sync 2>/dev/null || true
shot before_report.png
kill -CONT "$simulator"
early=$(crop_diff selected.png before_report.png "$crop")
[ "${early%%.*}" -lt 20 ] || fail "the icon changed before the report ($early pixels)"
wait_until "the simulator heard the switch" sim_heard 127.0.0.2 "sys-s-micon-1,10031"
open_mark() {
    shot after_report.png
    late=$(crop_diff selected.png after_report.png "$crop")
    [ "${late%%.*}" -gt 200 ]
}
wait_until "the open mark after the channel report" open_mark
echo "ok: open mark only after the channel report ($early / $late pixels)"

close_tool "$window"
positions() { sqlite3 demodb.db "select ID, x, y from Unit order by ID" | tr '\n' ' '; }
[ "$(sqlite3 demodb.db 'select count(*) from Unit')" = 40 ] || fail "units saved: $(positions)"
[ "$(sqlite3 demodb.db 'select x, y from Unit where ID = 10001')" = "10|280" ] ||
    fail "first unit: $(positions)"
[ "$(sqlite3 demodb.db 'select x, y from Unit where ID = 10040')" = "829|10" ] ||
    fail "last unit: $(positions)"
saved=$(positions)
echo "ok: positions in demodb.db"

synced=$(heard_count sys-s-reqsync-1)
start_tool
wait_until "the main window again" has_window
window=$(visible_window)
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "second handshake" heard_more sys-s-reqsync-1 "$synced"
asked=$(heard_count sys-g-micvalid)
click 100 150
wait_until "the room chosen again" heard_more sys-g-micvalid "$asked"
shot second_start.png
close_tool "$window"
[ "$(positions)" = "$saved" ] || fail "positions changed over a restart: $(positions)"
echo "ok: positions back on the next start"

# The last run's screenshots stay beside the scratch directories for a look.
for picture in units_window before_report after_report second_start; do
    cp "$picture.png" "../seat_plan_$picture.png"
done
rm -rf "$work"
