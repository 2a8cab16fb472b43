#!/usr/bin/env bash
# Laying out a large seat plan in the real program under Xvfb, against a
# simulated central unit with 250 registered units (run inside scripts/netns
# and scripts/with-xvfb):
#   seat_plan_layout_e2e.sh path/to/varna path/to/varna-sim
# Checks: "添加/移除" and a double-click on the right arrow put all 250 units
# on the map with no unit covering another (demodb.db after closing); on the
# next start, in layout mode, three units chosen with Ctrl-clicks and dragged
# by one of them move together by the same offset, and only they move.
# Every step waits for what it needs (window, datagram, file), never a time.
set -euo pipefail
prefix=varna-layout
source "$(dirname "$0")/../e2e/harness.sh" "$@"

units=250
room=$(stored 127 0 0 2)
make_database "insert into host values('Hall',$room);"
start_simulator --rooms 1 --mics "$units"
start_window_manager

# Mapped, not merely created: clicks and geometry before that go astray.
visible_window() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window)" ]; }
heard_count() { grep -c "^127.0.0.2 < $1" sim.log || true; }
heard_more() { [ "$(heard_count "$1")" -gt "$2" ]; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
synced=0
open_tool() {
    start_tool
    wait_until "the main window" has_window
    window=$(visible_window)
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    wait_until "handshake" heard_more sys-s-reqsync-1 "$synced"
    synced=$(heard_count sys-s-reqsync-1)
    read -r W H < <(xdotool getwindowgeometry "$window" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    # The room's row makes it the map's room; choosing it asks for the presence list.
    local asked
    asked=$(heard_count sys-g-micvalid)
    click 100 150
    wait_until "the room chosen" heard_more sys-g-micvalid "$asked"
}
unit_rows() { sqlite3 demodb.db "select count(*) from Unit"; }

# --- put all: 250 units, none over another
open_tool
echo "ok: linked, client ${W}x${H}"
map_right=$((W - 276))
toolbar_top=$((H - 95))
click $((map_right - 190)) $((toolbar_top + 35))  # "添加/移除"
# The units window is centred; the first rows of its registered (left) and
# placed (right) lists lie at (75..275, 65..83) and (420..620, 65..83). The
# registration list fills the left one once it is complete.
left=$(((W - 708) / 2))
top=$(((H - 408) / 2))
first_rows() { echo "200x18+$((left + $1))+$((top + 65))"; }
wait_until "the units window listing the registered units" has_text "$window" "$(first_rows 75)"
# Its right arrow spans (343..365, 199..213).
xdotool mousemove --window "$window" $((left + 354)) $((top + 206)) click --repeat 2 --delay 60 1
wait_until "the units listed as placed" has_text "$window" "$(first_rows 420)"
import -window "$window" put_all.png 2>/dev/null
asked=$(heard_count sys-g-micvalid)
click $((left + 602)) $((top + 380))  # "退 出"
wait_until "the presence query after closing the units window" heard_more sys-g-micvalid "$asked"
import -window "$window" put_all_map.png 2>/dev/null
close_tool "$window"

[ "$(unit_rows)" = "$units" ] || fail "units on the map: $(unit_rows), not $units"
# Icons are 81 x 80: two units closer than that in both directions overlap.
overlaps=$(sqlite3 demodb.db "select count(*) from Unit a join Unit b on a.ID < b.ID
    where abs(a.x - b.x) < 81 and abs(a.y - b.y) < 80")
[ "$overlaps" = 0 ] || fail "$overlaps pairs of units overlap: $(sqlite3 demodb.db \
    "select a.ID, a.x, a.y, b.ID, b.x, b.y from Unit a join Unit b on a.ID < b.ID
     where abs(a.x - b.x) < 81 and abs(a.y - b.y) < 80 limit 5")"
outside=$(sqlite3 demodb.db "select count(*) from Unit
    where x < 0 or y < 0 or x > 3840 - 81 or y > 2160 - 80")
[ "$outside" = 0 ] || fail "$outside units off the canvas"
echo "ok: $units units put on the map, no two at one place"

# --- a Ctrl-selection dragged together
position() { sqlite3 demodb.db "select x || ',' || y from Unit where ID = $1"; }
before=$(sqlite3 demodb.db "select ID || ':' || x || ',' || y from Unit order by ID")
# The three chosen units: whatever sits at canvas (10, 10), (101, 100) and
# (192, 190), the view starting at client (276, 80) and at the canvas origin.
at_cell() { sqlite3 demodb.db "select ID from Unit where x = $1 and y = $2"; }
chosen=("$(at_cell 10 10)" "$(at_cell 101 100)" "$(at_cell 192 190)")
for id in "${chosen[@]}"; do [ -n "$id" ] || fail "no unit at one of the chosen cells"; done
open_tool
click $((map_right - 70)) $((toolbar_top + 35))  # "调整布局"
for cell in "10 10" "101 100" "192 190"; do
    read -r x y <<<"$cell"
    xdotool mousemove --window "$window" $((276 + x + 40)) $((80 + y + 40)) \
        keydown ctrl click 1 keyup ctrl
done
# A plain press on the middle one, then a drag by (+230, +140) in steps,
# with Alt held once the button is down (off the grid; pressed with the
# button the window manager would take the drag).
dx=230
dy=140
grab_x=$((276 + 101 + 40))
grab_y=$((80 + 100 + 40))
xdotool mousemove --window "$window" "$grab_x" "$grab_y" mousedown 1 keydown alt
for step in 1 2 3 4 5; do
    xdotool mousemove --window "$window" $((grab_x + dx * step / 5)) $((grab_y + dy * step / 5))
done
xdotool mouseup 1 keyup alt
click $((map_right - 70)) $((toolbar_top + 35))  # "退  出": layout mode ends
import -window "$window" dragged.png 2>/dev/null
close_tool "$window"

expected() { echo "$(($1 + dx)),$(($2 + dy))"; }
[ "$(position "${chosen[0]}")" = "$(expected 10 10)" ] || fail "first: $(position "${chosen[0]}")"
[ "$(position "${chosen[1]}")" = "$(expected 101 100)" ] || fail "second: $(position "${chosen[1]}")"
[ "$(position "${chosen[2]}")" = "$(expected 192 190)" ] || fail "third: $(position "${chosen[2]}")"
moved=$(comm -13 <(echo "$before") \
    <(sqlite3 demodb.db "select ID || ':' || x || ',' || y from Unit order by ID") | wc -l)
[ "$moved" = 3 ] || fail "$moved units moved, not the three chosen"
echo "ok: units ${chosen[*]} dragged together by ($dx, $dy), the rest in place"

# The last run's screenshots stay beside the scratch directories for a look.
for picture in put_all put_all_map dragged; do
    cp "$picture.png" "../seat_plan_layout_$picture.png"
done
rm -rf "$work"
