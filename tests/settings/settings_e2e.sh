#!/usr/bin/env bash
# The settings panel in the real program on a real X server, against a
# simulated central unit. Run inside scripts/netns and scripts/with-xvfb:
#   settings_e2e.sh path/to/varna path/to/varna-sim
# Checks: "音频调节" shows input 2's knob where the unit's volume puts it; a
# knob drag sends the new volume on release and the knob settles where the
# unit's report puts it; four phantom switches of input 1 send the unit's own
# volume each time; picking "普通模式" on "会议设置" changes the unit's mode
# and the page shows it when the unit is asked again; the mode page's ID
# warning takes the pointer's click; a unit chosen on the map opens "单元参数"
# and a sensitivity pick reaches that unit.
set -euo pipefail
prefix=varna-settings
source "$(dirname "$0")/../e2e/harness.sh" "$@"
shots=$(dirname "$work")

visible_windows() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null || true; }
heard_count() { grep -c "^$1 < $2\$" sim.log || true; }

room=$(stored 127 0 0 2)
make_database "
  insert into host values('Hall',$room);
  insert into Unit values($room,'Seat',10001,100,100,1);"
start_simulator --rooms 1 --mics 2
start_window_manager
start_tool
one_window() { [ "$(visible_windows | wc -l)" -eq 1 ]; }
wait_until "the main window" one_window
window=$(visible_windows | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
wait_until "handshake" sim_heard 127.0.0.2 "sys-s-reqsync-1"

# The room's row (the list starts at y 90 under a 40-pixel header).
xdotool mousemove --window "$window" 67 150 click 1
wait_until "the room chosen" sim_heard 127.0.0.2 "sys-g-micvalid"

# The settings column: 256 pixels wide, 7 from the right edge, from y 100;
# headers are 40 pixels high; an open page starts under its header.
left=$((width - 263))
top=100
# The tool takes X events in order: a click lands where the pointer went.
click() {
    xdotool mousemove --window "$window" "$1" "$2"
    xdotool click 1
}
shot() { import -window "$window" shot.png 2>/dev/null; }
# "r g b" of a client pixel in the last shot.
pixel() {
    convert shot.png -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
is_white() { read -r r g b < <(pixel "$1" "$2"); [ "$r" -ge 235 ] && [ "$g" -ge 235 ] && [ "$b" -ge 235 ]; }
is_orange() { read -r r g b < <(pixel "$1" "$2"); [ "$r" -ge 230 ] && [ "$g" -le 130 ] && [ "$b" -le 60 ]; }

# --- audio: input 2's knob row starts 66 below the page top (80 under entry 1)
click $((left + 100)) $((top + 60))
wait_until "the audio requests" sim_heard 127.0.0.2 "pxm-g-hc595-4"
knob_y=$((top + 80 + 66 + 6))
knob_x() { echo $((left + 45 + $1 + 15)); }
# The unit's factory volume 60 loads as position 60 * 125 / 99 = 75.
knob_at() { shot && is_white "$(knob_x "$1")" "$knob_y"; }
wait_until "input 2's knob at 75" knob_at 75
cp shot.png "$shots/settings_e2e_audio_before.png"

xdotool mousemove --window "$window" "$(knob_x 75)" $((knob_y + 2))
xdotool mousedown 1
for dx in 10 20 30; do
    xdotool mousemove --window "$window" $(($(knob_x 75) + dx)) $((knob_y + 2))
done
# Once the knob is drawn where the pointer went, the tool has taken every move.
wait_until "the knob to follow the drag" knob_at 105
sim_logged_all 127.0.0.2
[ "$(grep -c 'pxm-s-aivol' sim.log || true)" = 0 ] || fail "the drag sent before the release"
xdotool mouseup 1
# Position 105 sends 105 * 99 / 125 = 83, which comes back as 104.
wait_until "the new volume at the unit" sim_heard 127.0.0.2 "pxm-s-aivol-2,2,83"
settled() { knob_at 104 && is_orange "$(knob_x 50)" "$knob_y"; }
wait_until "the knob settled at the reported 83" settled
cp shot.png "$shots/settings_e2e_audio_after.png"
echo "ok: knob drag sent 83 on release and the page shows the report"

# --- phantom power: input 1's switch, four times; each switch sends the
# input's volume as the unit has it (factory 60), never one a step lower.
# The switch's left end is orange while it is on (the ON picture's track,
# left of its caption) and shows the knob while it is off.
switch_x=$((left + 81))
switch_y=$((top + 80 + 393))
switch_on() { shot && is_orange $((left + 58)) $((top + 80 + 388)); }
switch_off() { shot && ! is_orange $((left + 58)) $((top + 80 + 388)); }
switches_heard() { [ "$(grep -c '^127.0.0.2 < pxm-s-hc595-1,' sim.log || true)" -ge "$1" ]; }
wait_until "input 1's switch off" switch_off
for toggle in 1 2 3 4; do
    xdotool mousemove --window "$window" "$switch_x" "$switch_y" click 1
    wait_until "switch $toggle at the unit" switches_heard "$toggle"
    if [ $((toggle % 2)) = 1 ]; then
        wait_until "switch $toggle shown on" switch_on
    else
        wait_until "switch $toggle shown off" switch_off
    fi
done
cp shot.png "$shots/settings_e2e_phantom.png"
volumes=$(grep '^127.0.0.2 < pxm-s-aivol-1,' sim.log | sed 's/.*,//' | tr '\n' ' ')
[ "$volumes" = "60 60 60 60 " ] || fail "volumes sent with the switches: $volumes"
echo "ok: four phantom switches sent the unit's volume 60 each time"

# --- meeting: close audio, open "会议设置"; its page starts at top + 120
click $((left + 100)) $((top + 60))
asked=$(heard_count 127.0.0.2 sys-g-micmode)
click $((left + 100)) $((top + 100))
wait_until "the meeting requests" sim_heard 127.0.0.2 "sys-g-micmode"
page=$((top + 120))
field_crop=150x25+$((left + 90))+$((page + 10))
field() { convert shot.png -crop "$field_crop" +repage "$1"; }
sim_logged_all 127.0.0.2
wait_settled "the meeting page drawn with the unit's reports" "$window" "$field_crop" shot.png
field before.png
# The speaking mode field, then its list's second row ("普通模式").
click $((left + 150)) $((page + 22))
click $((left + 150)) $((page + 35 + 30 + 15))
wait_until "the mode set at the unit" sim_heard 127.0.0.2 "sys-s-micmode-3"
# Asked again (entry closed and reopened), the page shows what the unit reports.
click $((left + 100)) $((top + 100))
click $((left + 100)) $((top + 100))
asked_again() { [ "$(heard_count 127.0.0.2 sys-g-micmode)" -ge $((asked + 2)) ]; }
wait_until "the mode asked again" asked_again
field_changed() {
    shot && field after.png
    changed=$(compare -metric AE before.png after.png null: 2>&1 || true)
    [ "${changed%% *}" -gt 20 ]
}
wait_until "the speaking mode field to show the new mode" field_changed
cp shot.png "$shots/settings_e2e_meeting.png"
echo "ok: \"普通模式\" set at the unit and shown after its report"

# --- mode: close "会议设置", open "模式管理" (its page starts at top + 160);
# an ID out of range typed into the host ID edit (which keeps the pointer for
# typing) opens the warning, whose buttons take a click of the real pointer.
visible_count() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null | wc -l; }
two_windows() { [ "$(visible_count)" -eq 2 ]; }
one_window() { [ "$(visible_count)" -eq 1 ]; }
asked=$(heard_count 127.0.0.2 sys-g-devid)
xdotool mousemove --window "$window" $((left + 100)) $((top + 100)) click 1
xdotool mousemove --window "$window" $((left + 100)) $((top + 140)) click 1
mode_asked() { [ "$(heard_count 127.0.0.2 sys-g-devid)" -gt "$asked" ]; }
wait_until "the mode requests" mode_asked
asked=$(heard_count 127.0.0.2 sys-g-devid)
# At the edit's right end: the unit's 50001 goes, 1 comes.
xdotool mousemove --window "$window" $((left + 147)) $((top + 160 + 57)) click 1
xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type "1"
xdotool key Return
wait_until "the ID warning" two_windows
warning=$(xdotool search --onlyvisible --classname "^$name\$" | grep -vx "$window" | head -n 1)
read -r wx wy < <(xdotool getwindowgeometry "$warning" |
    sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
import -window root shot_warning.png 2>/dev/null || true
# "确 定" spans (325..425, 155..185) of the 450 x 200 warning.
xdotool mousemove $((wx + 375)) $((wy + 170)) click 1
wait_until "the warning closed by its button" one_window
wait_until "the host ID asked again" mode_asked
cp shot_warning.png "$shots/settings_e2e_mode_warning.png"
echo "ok: the mode page's ID warning took the pointer's click"

# --- unit parameters: the map's unit at canvas (100, 100); the map's view
# starts at client (276, 80)
click 391 195
wait_until "the unit queried" sim_heard 127.0.0.2 "unit-g-micgain-10001"
page=$((top + 200))
# The microphone sensitivity field, then "4" in its list.
click $((left + 180)) $((page + 57))
click $((left + 150)) $((page + 70 + 3 * 30 + 15))
wait_until "the sensitivity at the unit" sim_heard 127.0.0.2 "unit-s-micgain-10001,4"
shot
cp shot.png "$shots/settings_e2e_unit.png"
echo "ok: the map's unit opened \"单元参数\" and its sensitivity reached the unit"

close_tool "$window"
rm -rf "$work"
