#!/usr/bin/env bash
# Undo and redo in the real program on a real X server, against simulated
# central units. Run inside scripts/netns and scripts/with-xvfb:
#   undo_e2e.sh path/to/varna path/to/varna-sim
# Checks: five values changed on three pages, three units moved and a room
# deleted are taken back by Ctrl+Z (the room with its units), put again by
# Ctrl+Y and taken back once more; then varna-ctl diff against a snapshot from before prints
# nothing and demodb.db holds the rooms and positions it held. A change right
# before kill -9 is in the history; one the room never answers shows as not
# confirmed in varna-ctl history --json.
set -euo pipefail
ctl=$(dirname "$1")/varna-ctl
prefix=varna-undo
source "$(dirname "$0")/../e2e/harness.sh" "$@"

visible_windows() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null || true; }
one_window() { [ "$(visible_windows | wc -l)" -eq 1 ]; }
two_windows() { [ "$(visible_windows | wc -l)" -eq 2 ]; }
heard_count() { grep -c "^$1 < $2" sim.log || true; }
heard_more() { [ "$(heard_count "$1" "$2")" -gt "$3" ]; }
seats() { sqlite3 demodb.db 'select IP, name, ID, x, y from Unit order by IP, ID'; }
rooms() { sqlite3 demodb.db 'select IP, name from host order by IP'; }

make_database "
  insert into host values('Hall',$(stored 127 0 0 2));
  insert into host values('Annex',$(stored 127 0 0 3));
  insert into Unit values($(stored 127 0 0 2),'Chair',10001,100,100,1);
  insert into Unit values($(stored 127 0 0 2),'Left',10002,300,100,1);
  insert into Unit values($(stored 127 0 0 2),'Right',10003,500,100,1);
  insert into Unit values($(stored 127 0 0 3),'Left',10002,300,100,1);
  insert into Unit values($(stored 127 0 0 3),'Right',10003,500,100,1);"
start_simulator --rooms 2 --mics 3
start_window_manager


open_tool() {
    start_tool
    wait_until "the main window" one_window
    window=$(visible_windows | head -n 1)
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    read -r width height < <(xdotool getwindowgeometry "$window" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    wait_until "handshake" sim_heard 127.0.0.2 "sys-s-reqsync-1"
    left=$((width - 263))
    top=100
}
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    xdotool click 1
}
select_row() { click 67 $((130 + 40 * $1 + 20)); }
# Keys go to the main window; the pointer rests on the room list.
keys() {
    xdotool mousemove --window "$window" 67 400
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key --delay 150 "$@"
}

# A first run keeps the unit types the rooms report; then, with no window
# holding the database, varna-ctl may read it.
open_tool
select_row 0
wait_until "Hall chosen" sim_heard 127.0.0.2 "sys-g-micvalid"
sleep 1
close_tool "$window"
"$ctl" --db demodb.db snapshot Hall -o before.json
rooms_before=$(rooms)
seats_before=$(seats)

open_tool
select_row 0
wait_until "Hall chosen" sim_heard 127.0.0.2 "sys-g-micvalid"

# --- three changes on two pages (positions as settings_e2e.sh finds them)
click $((left + 100)) $((top + 60))
wait_until "the audio requests" sim_heard 127.0.0.2 "pxm-g-hc595-4"
sleep 1
knob_x=$((left + 45 + 75 + 15))
knob_y=$((top + 80 + 66 + 6))
xdotool mousemove --window "$window" "$knob_x" $((knob_y + 2))
xdotool mousedown 1
for dx in 10 20 30; do
    xdotool mousemove --window "$window" $((knob_x + dx)) $((knob_y + 2))
done
xdotool mouseup 1
wait_until "input 2's volume changed" sim_heard 127.0.0.2 "pxm-s-aivol-2,2,"
click $((left + 81)) $((top + 80 + 393))
wait_until "input 1's phantom switch" sim_heard 127.0.0.2 "pxm-s-hc595-1,1"
click $((left + 100)) $((top + 60))
click $((left + 100)) $((top + 100))
wait_until "the meeting requests" sim_heard 127.0.0.2 "sys-g-micmode"
sleep 1
click $((left + 150)) $((top + 120 + 22))
click $((left + 150)) $((top + 120 + 35 + 30 + 15))
wait_until "the speaking mode set" sim_heard 127.0.0.2 "sys-s-micmode-3"
click $((left + 100)) $((top + 100))
# Unit parameters: the map's unit at canvas (100, 100) opens the entry (its
# page from top + 200); the microphone and the key sensitivity, "4" in each
# list (the rows 35 apart, a list's rows 30 apart under its field).
click 391 195
wait_until "the unit queried" sim_heard 127.0.0.2 "unit-g-micgain-10001"
sleep 1
page=$((top + 200))
click $((left + 180)) $((page + 57))
click $((left + 150)) $((page + 70 + 3 * 30 + 15))
wait_until "the microphone sensitivity at the unit" sim_heard 127.0.0.2 "unit-s-micgain-10001,4"
sets=$(heard_count 127.0.0.2 "unit-s-")
click $((left + 180)) $((page + 92))
click $((left + 150)) $((page + 105 + 3 * 30 + 15))
wait_until "the key sensitivity at the unit" heard_more 127.0.0.2 "unit-s-" "$sets"
echo "ok: five values changed on three pages"

# --- three units dragged one by one in layout mode (the view shows the
# canvas origin at client (276, 80); icons are 81 x 80)
layout() { click $((width - 276 - 70)) $((height - 95 + 35)); }  # "调整布局" / "退  出"
layout
for x in 100 300 500; do
    xdotool mousemove --window "$window" $((276 + x + 40)) $((80 + 100 + 40)) mousedown 1
    for step in 1 2 3; do
        xdotool mousemove --window "$window" $((276 + x + 40 + 20 * step)) $((80 + 140 + 20 * step))
    done
    xdotool mouseup 1
done
layout
# The history is readable while the window runs.
moves() { "$ctl" --db demodb.db history Hall --json | grep -Ec '"map\.1000[123]\.move"' || true; }
three_moves() { [ "$(moves)" -ge 3 ]; }
wait_until "three moves in the history" three_moves
import -window "$window" ../undo_e2e_changed.png 2>/dev/null || true
echo "ok: three units moved"

# --- Annex deleted through its menu (删除, then OK)
xdotool mousemove --window "$window" 67 $((130 + 40 + 20)) click 3
xdotool mousemove --window "$window" 117 $((130 + 40 + 30)) click 1
wait_until "the deletion warning" two_windows
dialog=$(visible_windows | grep -vx "$window" | head -n 1)
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
xdotool key Return
wait_until "the warning closed" one_window
wait_until "Annex unlinked" heard_more 127.0.0.3 "sys-s-reqsync-0" 0
echo "ok: Annex deleted"

# --- Ctrl+Z: the room list's step first (no room is current), then Hall's
relinks=$(heard_count 127.0.0.3 "sys-s-reqsync-1")
keys ctrl+z
wait_until "Annex back and linked" heard_more 127.0.0.3 "sys-s-reqsync-1" "$relinks"
select_row 0
undo_hall() {
    local mode=$(heard_count 127.0.0.2 "sys-s-micmode-")
    local switch=$(heard_count 127.0.0.2 "pxm-s-hc595-1,0")
    local volume=$(heard_count 127.0.0.2 "pxm-s-aivol-2,2,60")
    keys ctrl+z ctrl+z ctrl+z  # the three moves
    local sets=$(heard_count 127.0.0.2 "unit-s-")
    keys ctrl+z
    wait_until "the key sensitivity taken back" heard_more 127.0.0.2 "unit-s-" "$sets"
    sets=$(heard_count 127.0.0.2 "unit-s-micgain-10001,")
    keys ctrl+z
    wait_until "the microphone sensitivity taken back" \
        heard_more 127.0.0.2 "unit-s-micgain-10001," "$sets"
    keys ctrl+z
    wait_until "the speaking mode taken back" heard_more 127.0.0.2 "sys-s-micmode-" "$mode"
    keys ctrl+z
    wait_until "the phantom switch taken back" heard_more 127.0.0.2 "pxm-s-hc595-1,0" "$switch"
    keys ctrl+z
    wait_until "input 2's volume taken back" heard_more 127.0.0.2 "pxm-s-aivol-2,2,60" "$volume"
}
undo_hall
import -window "$window" ../undo_e2e_undone.png 2>/dev/null || true
echo "ok: Ctrl+Z took back the deletion, the moves and the five values"

# --- Ctrl+Y puts them again, newest undone first; Ctrl+Shift+Z as well
volume=$(heard_count 127.0.0.2 "pxm-s-aivol-2,2,83")
switch=$(heard_count 127.0.0.2 "pxm-s-hc595-1,1")
mode=$(heard_count 127.0.0.2 "sys-s-micmode-3")
unlinks=$(heard_count 127.0.0.3 "sys-s-reqsync-0")
keys ctrl+y
wait_until "input 2's volume again" heard_more 127.0.0.2 "pxm-s-aivol-2,2,83" "$volume"
keys ctrl+shift+z
wait_until "the phantom switch again" heard_more 127.0.0.2 "pxm-s-hc595-1,1" "$switch"
keys ctrl+y
wait_until "the speaking mode again" heard_more 127.0.0.2 "sys-s-micmode-3" "$mode"
sets=$(heard_count 127.0.0.2 "unit-s-")
keys ctrl+y ctrl+y
two_more() { [ "$(heard_count 127.0.0.2 "unit-s-")" -ge $((sets + 2)) ]; }
wait_until "both sensitivities again" two_more
keys ctrl+y ctrl+y ctrl+y  # the three moves
keys ctrl+y
wait_until "Annex deleted again" heard_more 127.0.0.3 "sys-s-reqsync-0" "$unlinks"
echo "ok: Ctrl+Y and Ctrl+Shift+Z put everything again"

relinks=$(heard_count 127.0.0.3 "sys-s-reqsync-1")
select_row 0
keys ctrl+z
wait_until "Annex back again" heard_more 127.0.0.3 "sys-s-reqsync-1" "$relinks"
undo_hall
close_tool "$window"

"$ctl" --db demodb.db snapshot Hall -o after.json
differs=$("$ctl" --db demodb.db diff Hall before.json)
[ -z "$differs" ] || fail "Hall differs from before: $differs"
echo "ok: varna-ctl diff against the snapshot from before prints nothing"
[ "$(rooms)" = "$rooms_before" ] || fail "rooms now: $(rooms)"
[ "$(seats)" = "$seats_before" ] || fail "units now: $(seats)"
echo "ok: demodb.db holds the same rooms and positions"

undos=$("$ctl" --db demodb.db history Hall --json | grep -Eo '"origin": ?"undo"' | wc -l)
[ "$undos" -ge 6 ] || fail "$undos undo entries recorded"

# --- kill -9 right after a change: the entry is in the history
open_tool
select_row 0
wait_until "Hall chosen" sim_heard 127.0.0.2 "sys-g-micvalid"
click $((left + 100)) $((top + 60))
wait_until "the audio requests" sim_heard 127.0.0.2 "pxm-g-hc595-4"
sleep 1
entries=$("$ctl" --db demodb.db history Hall --json | grep -o '"what"' | wc -l)
switch=$(heard_count 127.0.0.2 "pxm-s-hc595-1,1")
click $((left + 81)) $((top + 80 + 393))
wait_until "the switch at the unit" heard_more 127.0.0.2 "pxm-s-hc595-1,1" "$switch"
kill -9 "$tool"
wait "$tool" 2>/dev/null || true
after_kill=$("$ctl" --db demodb.db history Hall --json | grep -o '"what"' | wc -l)
[ "$after_kill" -gt "$entries" ] || fail "the change before kill -9 is not in the history"
echo "ok: the change made right before kill -9 is in the history"

# --- a change the room never answers: not confirmed
open_tool
select_row 0
wait_until "Hall chosen again" sim_heard 127.0.0.2 "sys-g-micvalid"
click $((left + 100)) $((top + 60))
sleep 2
kill "$simulator"
wait "$simulator" 2>/dev/null || true
click $((left + 81)) $((top + 80 + 393))
not_confirmed() {
    "$ctl" --db demodb.db history Hall --json | grep -Eq '"outcome": ?"not confirmed"'
}
wait_until "the unanswered change marked not confirmed" not_confirmed
echo "ok: a change the room never answered shows as not confirmed"
close_tool "$window"
rm -rf "$work"
