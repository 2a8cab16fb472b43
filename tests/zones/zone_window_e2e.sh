#!/usr/bin/env bash
# The zone window in the real program on a real X server, against a simulated
# central unit. Run inside scripts/netns and scripts/with-xvfb:
#   zone_window_e2e.sh path/to/varna path/to/varna-sim
# Checks: the settings panel's "分区扩声" entry opens the zone window, which
# asks for every zone; zone 3 picked from the zone list; a click on output 4's
# track sets -18 dB in the central unit; the window shows the value and
# follows a change the central unit reports on its own; exit closes it.
set -euo pipefail
prefix=varna-zones
source "$(dirname "$0")/../e2e/harness.sh" "$@"

visible_windows() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null || true; }

make_database "insert into host values('Hall',$(stored 127 0 0 2));"
start_simulator --rooms 1 --mics 2
start_window_manager
start_tool
one_window() { [ "$(visible_windows | wc -l)" -eq 1 ]; }
wait_until "the main window" one_window
window=$(visible_windows | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || true
wait_until "handshake of the room" sim_heard 127.0.0.2 "sys-s-reqsync-1"
read -r width height < <(xdotool getwindowgeometry "$window" |
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')

click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# The room's row (below the list's 40-pixel header at y 90) makes it current.
click 67 150
wait_until "the room selected" sim_heard 127.0.0.2 "sys-g-micvalid"

# Settings column at (W - 263, 100): header 8 spans 320..360; its page starts
# at 360 with the one entry in the page's first 25 rows, from x 60 to 200.
settings_left=$((width - 263))
click $((settings_left + 100)) $((100 + 340))
click $((settings_left + 100)) $((100 + 360 + 12))
wait_until "the zone window's request" sim_heard 127.0.0.2 "pxm-g-pstype"
echo "ok: entry 8 opened the zone window"

# The window (701 x 416) is centred in the client area.
zx=$(((width - 701) / 2))
zy=$(((height - 416) / 2))
zclick() { click $((zx + $1)) $((zy + $2)); }
# Zone field (50, 80, 150, 105); its list opens at y 105, rows 30 high.
zclick 100 92
xdotool mousemove --window "$window" $((zx + 80)) $((zy + 105 + 2 * 30 + 15))
zclick 80 $((105 + 2 * 30 + 15))
wait_until "zone 3's gains asked for" sim_heard 127.0.0.2 "pxm-g-psvol-3,65535"
echo "ok: zone 3 picked"

# Output 4's track starts at (W/2 + 90, 200); 100 pixels in is step 4, -18 dB
# (the wire carries 7 - 4 = 3). The simulator starts every zone at 0 dB.
zclick $((701 / 2 + 90 + 100)) 208
wait_until "the zone's gains set" sim_heard 127.0.0.2 "pxm-s-psvol-3,65535,0,0,0,3"

# A client of its own asks the simulator what it holds now.
ask_simulator() {
    exec 3<>/dev/udp/127.0.0.2/6000
    printf '%s\r\n' "$1" >&3
    timeout 3 dd bs=2048 count=1 <&3 2>/dev/null | tr -d '\r'
    exec 3<&-
}
held=$(ask_simulator "pxm-g-psvol-3,65535")
[ "$held" = "pxm-r-psvol-3,65535,0,0,0,3" ] || fail "the simulator holds \"$held\""
echo "ok: the simulator's zone 3 output 4 is at -18 dB"

# White knob centre of output i (0 to 3) at step s, in window coordinates.
knob_x() { echo $(( ($1 < 2 ? 120 : 701 / 2 + 90) + 24 * $2 + 15)); }
knob_y() { echo $(( ($1 % 2 == 0 ? 140 : 200) + 6)); }
knob_at() {
    import -window "$window" shot.png 2>/dev/null || return 1
    local x y rgb
    x=$((zx + $(knob_x "$1" "$2")))
    y=$((zy + $(knob_y "$1" "$2")))
    rgb=$(convert shot.png -crop 3x3+$((x - 1))+$((y - 1)) +repage -resize 1x1\! \
        -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:) || return 1
    read -r r g b <<<"$rgb"
    [ "$r" -ge 240 ] && [ "$g" -ge 240 ] && [ "$b" -ge 240 ]
}
wait_until "output 4's knob at -18 dB" knob_at 3 4
knob_at 3 7 && fail "output 4's knob still drawn at 0 dB"
cp shot.png "../zone_window_e2e.png"
echo "ok: the window shows output 4 at -18 dB"

# Another client changes output 1 to -30 dB (level 5): the simulator reports
# it to the tool, and the open window follows.
held=$(ask_simulator "pxm-s-psvol-3,65535,5,0,0,3")
wait_until "output 1's knob at -30 dB" knob_at 0 2
knob_at 3 4 || fail "output 4 moved"
echo "ok: the window follows the central unit's report"

# Exit (W - 130, H - 50, W - 50, H - 20) closes it; the columns take clicks again.
zclick $((701 - 90)) $((416 - 35))
knob_gone() { ! knob_at 0 2; }
wait_until "the window closed" knob_gone
close_tool "$window"
echo "ok: the window closed"
rm -rf "$work"
