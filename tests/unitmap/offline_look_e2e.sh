#!/usr/bin/env bash
# A silent room looks silent on its seat plan, in the real program under Xvfb
# against a simulated central unit (run inside scripts/netns and
# scripts/with-xvfb):
#   offline_look_e2e.sh path/to/varna path/to/varna-sim
# Checks: with the room answering, its units show green lamps and an opened
# microphone shows its mark; once the simulator is stopped, the room's offline
# time later the map shows no green lamp and no open microphone; when the
# simulator resumes, the lamps come back.
set -euo pipefail
prefix=varna-offline
source "$(dirname "$0")/../e2e/harness.sh" "$@"

room=$(stored 127 0 0 2)
units=""
for i in 0 1 2 3 4; do
    units+="insert into Unit values($room,'',$((10001 + i)),$((10 + i * 95)),20,1);"
done
make_database "insert into host values('Hall',$room);$units"
start_simulator --rooms 1 --mics 5
start_window_manager
start_tool
visible_window() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window)" ]; }
wait_until "the main window" has_window
window=$(visible_window)
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "handshake" sim_heard 127.0.0.2 "sys-s-reqsync-1"

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
double_click() { xdotool mousemove --window "$window" "$1" "$2" click --repeat 2 --delay 60 1; }
away() { xdotool mousemove --window "$window" 100 400; }
shot() { import -window "$window" "$1" 2>/dev/null; }
# The map's view starts at client (276, 80); unit i's button at canvas
# (10 + 95 i, 20), 81 x 80, its lamp centred on the button's top-right corner.
lamps=480x40+276+80
# Green lamp pixels across the five units' top edges.
green_pixels() {
    convert "$1" -crop "$lamps" +repage -fx '(g-r>0.25&&g-b>0.15)?1:0' \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
# Pixels in which the upper part (below the zone digit, above the label) of
# unit 0 differs from the same part in selected.png, where it was selected
# with its microphone closed: the open microphone's mark.
unit0_top=62x30+$((276 + 10 + 8))+$((80 + 20 + 22))
mic_mark_pixels() {
    convert selected.png -crop "$unit0_top" +repage a.png
    convert "$1" -crop "$unit0_top" +repage b.png
    compare -metric AE a.png b.png null: 2>&1 || true
}
lamps_lit() {
    shot now.png
    [ "$(green_pixels now.png)" -gt 50 ]
}
mic_marked() {
    shot now.png
    local d
    d=$(mic_mark_pixels now.png)
    [ "${d%%.*}" -gt 200 ]
}
looks_offline() {
    shot now.png
    local d
    d=$(mic_mark_pixels now.png)
    [ "$(green_pixels now.png)" -eq 0 ] && [ "${d%%.*}" -lt 20 ]
}

click 100 150  # the room's row: the map shows its units
away
wait_until "the units' green lamps" lamps_lit
click $((276 + 10 + 40)) $((80 + 20 + 40))
away
wait_settled "unit 0 selected" "$window" "$unit0_top" selected.png
double_click $((276 + 10 + 40)) $((80 + 20 + 40))
away
wait_until "the simulator heard the switch" sim_heard 127.0.0.2 "sys-s-micon-1,10001"
wait_until "the open microphone's mark" mic_marked
cp now.png online.png
echo "ok: online, $(green_pixels online.png) green lamp pixels, microphone marked"

# The central unit goes silent. Within the room's offline time (6.5 s of
# silence) the map stops showing what it no longer knows.
kill -STOP "$simulator"
started=$SECONDS
wait_until "no green lamp and no open microphone" looks_offline
cp now.png offline.png
echo "ok: offline look $((SECONDS - started)) s after the room fell silent"

kill -CONT "$simulator"
wait_until "the lamps back once the room answers again" lamps_lit
cp now.png back_online.png
echo "ok: lamps back after the room answered"

close_tool "$window"
for picture in online offline back_online; do cp "$picture.png" "../offline_look_$picture.png"; done
rm -rf "$work"
