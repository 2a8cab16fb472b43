#!/usr/bin/env bash
# A room's floor plan in the real program under Xvfb, against a simulated
# central unit (run inside scripts/netns and scripts/with-xvfb):
#   floor_plan_e2e.sh path/to/varna path/to/varna-sim
# Checks: in layout mode a right click on an empty place of the map and
# "设置平面图…" with a PNG typed into the file dialog draw the picture under
# the units (pixels at the expected places); a damaged PNG and a text file
# named .png give the warning and change neither the map nor the stored
# picture; demodb.db holds the file's bytes; varna-ctl backup, a changed
# picture, diff and restore --include seatplan bring the same bytes back;
# the picture is there on the next start, follows the room to a new address
# and goes with the room. Every step waits for what it needs, never a time.
set -euo pipefail
prefix=varna-floorplan
ctl=$(dirname "$(realpath "$1")")/varna-ctl
source "$(dirname "$0")/../e2e/harness.sh" "$@"

make_database "
  insert into host values('Hall',$(stored 127 0 0 2));
  insert into Unit values($(stored 127 0 0 2),'Chair',10001,20,200,0);
  insert into Unit values($(stored 127 0 0 2),'Left',10002,700,500,1);"
start_simulator --rooms 1 --mics 2
start_window_manager

# 1920 x 1080, fitted to the 3840 x 2160 canvas one pixel to two: red left
# half (canvas x 0..1919), blue right half, a white band across rows 500..539
# (canvas rows 1000..1079).
convert -size 960x1080 xc:'rgb(255,0,0)' -size 960x1080 xc:'rgb(0,0,255)' +append \
    -fill white -draw 'rectangle 0,500 1919,539' plan.png
convert -size 400x300 xc:'rgb(0,160,0)' other.png
head -c 2000 plan.png >damaged.png
printf 'meeting notes, not a picture\n' >notes.png

visible_window() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window)" ]; }
one_window() { window_count_is 1; }
two_windows() { window_count_is 2; }
heard_count() { grep -c "^$1 < $2" sim.log || true; }
heard_more() { [ "$(heard_count "$1" "$2")" -gt "$3" ]; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
shot() { import -window "$window" "$1" 2>/dev/null; }
# The map's view starts at client (276, 80), at the canvas origin.
view_x() { echo $((276 + $1)); }
view_y() { echo $((80 + $1)); }
pixel() { convert "$1" -format "%[fx:int(255*u.p{$2,$3}.r)] %[fx:int(255*u.p{$2,$3}.g)] %[fx:int(255*u.p{$2,$3}.b)]" info:; }
stored_picture() { sqlite3 demodb.db "select hex(Picture) from FloorPlan where IP = $1"; }
hex_of() { od -An -v -tx1 "$1" | tr -d ' \n' | tr a-f A-F; }
picture_rows() { sqlite3 demodb.db "select count(*) from FloorPlan"; }

open_tool() {
    local ip=$1 synced
    synced=$(heard_count "$ip" sys-s-reqsync-1)
    start_tool
    wait_until "the main window" has_window
    window=$(visible_window)
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    wait_until "handshake" heard_more "$ip" sys-s-reqsync-1 "$synced"
    read -r W H < <(xdotool getwindowgeometry "$window" |
        sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
    map_right=$((W - 276))
    toolbar_top=$((H - 95))
    local asked
    asked=$(heard_count "$ip" sys-g-micvalid)
    click 100 150
    wait_until "the room chosen" heard_more "$ip" sys-g-micvalid "$asked"
}
layout_button() { click $((map_right - 70)) $((toolbar_top + 35)); }  # "调整布局" / "退  出"
file_dialog() { xdotool search --onlyvisible --name '^设置平面图$' 2>/dev/null | head -n 1; }
file_dialog_shown() { [ -n "$(file_dialog)" ]; }
# The orange text is darker than has_text's threshold.
lit_in() {
    convert "$1" -crop "$2" +repage -colorspace Gray -threshold 30% \
        -format '%[fx:int(1000*mean)]' info:
}
warning_drawn() {
    import -window "$1" "$2" 2>/dev/null || return 1
    [ "$(lit_in "$2" 200x60+125+40)" -gt 5 ]
}
inside_sides() {
    import -window "$1" "$2" 2>/dev/null || return 1
    local width margin
    width=$(identify -format %w "$2")
    for margin in 12x60+0+40 12x60+$((width - 12))+40; do
        [ "$(lit_in "$2" "$margin")" = 0 ] || return 1
    done
}
# The warning: a dialog-sized window other than the main one (the file
# dialog's completion list may still show for a moment in a slow build).
warning_window() {
    local w WIDTH HEIGHT
    for w in $(visible_windows | grep -vx "$window"); do
        eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
        if [ "${WIDTH:-0}" -ge 300 ] && [ "${HEIGHT:-0}" -ge 150 ] && [ "${HEIGHT:-0}" -le 300 ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
warning_shown() { [ -z "$(file_dialog)" ] && [ -n "$(warning_window)" ]; }
# A right click on an empty place (view 600, 400), the menu's first item,
# and the file typed into the file dialog.
choose_file() {
    xdotool mousemove --window "$window" "$(view_x 600)" "$(view_y 400)" click 3
    wait_until "the floor plan menu" two_windows
    xdotool key Down Return
    wait_until "the file dialog" file_dialog_shown
    xdotool windowactivate --sync "$(file_dialog)" 2>/dev/null || true
    xdotool type --delay 10 "$PWD/$1"
    xdotool key Return
    returns=0
    wait_until "the file dialog closed" file_dialog_accepted
}
# The name's completion list may open over the field and take the first
# Return; another, a second later, reaches the dialog.
file_dialog_accepted() {
    [ -z "$(file_dialog)" ] && return 0
    returns=$((returns + 1))
    if [ $((returns % 20)) = 0 ]; then xdotool key Return; fi
    return 1
}
# View (605, 305) is canvas (605, 305), the plan's pixel (302, 152): red,
# dimmed over the dark background.
dimmed_red() {
    read -r r g b < <(pixel "$1" "$(view_x 605)" "$(view_y 305)")
    [ "$r" -gt $((g + 50)) ] && [ "$r" -gt $((b + 50)) ]
}

# --- set the floor plan, then refused files
open_tool 127.0.0.2
shot bare.png
layout_button
choose_file plan.png
wait_until "the dialog closed" one_window
layout_button
xdotool mousemove --window "$window" 100 400  # no hover tip over the map
wait_settled "the map with its floor plan" "$window" 600x400+276+80 with_plan.png
dimmed_red with_plan.png || fail "no red picture at view (605, 305): $(pixel with_plan.png 881 385)"
# The units are drawn over it: the chair's face (canvas 20..100, 200..280) as before.
crop_diff() {
    convert "$1" -crop "$3" +repage a.png
    convert "$2" -crop "$3" +repage b.png
    compare -metric AE a.png b.png null: 2>&1 || true
}
chair=$(crop_diff bare.png with_plan.png 50x40+$(view_x 25)+$(view_y 215))
[ "${chair%%.*}" -lt 40 ] || fail "the chair's face changed under the picture ($chair pixels)"
# Off the picture's left edge nothing changed; the map's view is all it covers.
left_panel=$(crop_diff bare.png with_plan.png 250x300+10+300)
[ "${left_panel%%.*}" = 0 ] || fail "the room list changed ($left_panel pixels)"
echo "ok: the picture under the units, the chair over it"

for refused in damaged.png notes.png; do
    layout_button
    choose_file "$refused"
    wait_until "the warning for $refused" warning_shown
    warning=$(warning_window)
    wait_until "the warning's lines drawn" warning_drawn "$warning" "warning_$refused"
    # Both lines inside the window: nothing lit in its 12-pixel side margins,
    # once the window has its size (a slow build may show it before).
    wait_until "the warning for $refused inside its sides" inside_sides "$warning" "warning_$refused"
    xdotool windowactivate --sync "$warning" 2>/dev/null || true
    xdotool key Return
    wait_until "the warning closed" one_window
    layout_button
    xdotool mousemove --window "$window" 100 400
    wait_settled "the map after $refused" "$window" 600x400+276+80 "after_$refused"
    changed=$(crop_diff with_plan.png "after_$refused" 600x400+276+80)
    [ "${changed%%.*}" = 0 ] || fail "$refused changed the map ($changed pixels)"
done
echo "ok: a damaged PNG and a text file warned and changed nothing"
close_tool "$window"
[ "$(stored_picture "$(stored 127 0 0 2)")" = "$(hex_of plan.png)" ] ||
    fail "demodb.db does not hold plan.png's bytes"
echo "ok: demodb.db holds the file's bytes"

# --- backup, a changed picture, diff, restore (no window holds the database)
"$ctl" backup Hall >backup.txt || fail "backup: $(cat backup.txt)"
backup=$(tail -n 1 backup.txt)
sqlite3 demodb.db "update FloorPlan set Picture = readfile('other.png')"
set +e
"$ctl" diff Hall "$backup" >diff.txt
diff_exit=$?
set -e
[ "$diff_exit" = 1 ] || fail "diff exit $diff_exit: $(cat diff.txt)"
expected="floorPlan: room $(stat -c %s other.png) bytes, file $(stat -c %s plan.png) bytes"
[ "$(grep '^floorPlan' diff.txt)" = "$expected" ] || fail "diff: $(cat diff.txt)"
"$ctl" restore Hall "$backup" --include seatplan >restore.txt || fail "restore: $(cat restore.txt)"
[ "$(stored_picture "$(stored 127 0 0 2)")" = "$(hex_of plan.png)" ] ||
    fail "restore did not bring plan.png's bytes back: $(cat restore.txt)"
"$ctl" diff Hall "$backup" >diff_after.txt || true
! grep -q '^floorPlan' diff_after.txt || fail "diff after restore: $(cat diff_after.txt)"
echo "ok: backup, diff ($expected) and restore --include seatplan give the same bytes back"

# --- the next start shows it; a new address takes it along
open_tool 127.0.0.2
xdotool mousemove --window "$window" 100 400
wait_settled "the map on the next start" "$window" 600x400+276+80 second_start.png
dimmed_red second_start.png || fail "no picture on the next start"
echo "ok: the picture is there on the next start"
panel_left=$((W - 263))
header() { xdotool mousemove --window "$window" $((panel_left + 100)) $((100 + 40 * $1 + 20)) click 1; }
header 5
wait_until "the default address asked for" sim_heard 127.0.0.2 "net-g-defip"
page_top=$((100 + 6 * 40))
xdotool mousemove --window "$window" $((panel_left + 225)) $((page_top + 22)) click 1
xdotool key --delay 20 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
    BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 20 "127.0.0.7"
handshakes=$(heard_count 127.0.0.7 sys-s-reqsync-1)
xdotool mousemove --window "$window" $((panel_left + 40)) $((page_top + 162)) click 1
wait_until "the simulated unit moved" grep -q "moved to 127.0.0.7" sim.log
wait_until "the room's handshake at the new address" heard_more 127.0.0.7 sys-s-reqsync-1 "$handshakes"
header 5
close_tool "$window"
[ "$(stored_picture "$(stored 127 0 0 7)")" = "$(hex_of plan.png)" ] ||
    fail "the picture did not follow to 127.0.0.7: $(sqlite3 demodb.db 'select IP, length(Picture) from FloorPlan')"
[ "$(picture_rows)" = 1 ] || fail "pictures left behind: $(picture_rows)"
echo "ok: the picture follows the room to 127.0.0.7"

# --- deleting the room drops its picture
open_tool 127.0.0.7
xdotool mousemove --window "$window" 100 400
wait_settled "the map at the new address" "$window" 600x400+276+80 moved.png
dimmed_red moved.png || fail "no picture at the new address"
xdotool mousemove --window "$window" 67 150 click 3
xdotool mousemove --window "$window" 117 160 click 1
wait_until "the deletion warning" two_windows
warning=$(visible_windows | grep -vx "$window" | head -n 1)
xdotool windowactivate --sync "$warning" 2>/dev/null || true
xdotool key Return
wait_until "the warning closed" one_window
close_tool "$window"
[ "$(sqlite3 demodb.db 'select count(*) from host')" = 0 ] || fail "the room is still stored"
[ "$(picture_rows)" = 0 ] || fail "its picture is still stored"
echo "ok: the room's deletion took its picture"

# The last run's screenshots stay beside the scratch directories for a look.
for picture in bare with_plan warning_damaged warning_notes second_start moved; do
    cp "$picture.png" "../floor_plan_$picture.png"
done
rm -rf "$work"
