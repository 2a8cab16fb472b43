#!/usr/bin/env bash
# The main window's size and place in the real program under Xvfb with a
# window manager (run inside scripts/netns and scripts/with-xvfb):
#   window_place_e2e.sh path/to/varna path/to/varna-sim
# Checks: Esc leaves a maximised window maximised at its size; the window
# reopens maximised, or at the size and place it closed with, from
# varna-window.conf in its data folder (beside the password file); a damaged
# file gives the default size.
set -euo pipefail
prefix=varna-place
source "$(dirname "$0")/../e2e/harness.sh" "$@"

make_database ""
start_window_manager
visible_window() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window)" ]; }
open_window() {
    start_tool
    wait_until "the main window" has_window
    window=$(visible_window)
    xdotool windowactivate --sync "$window" 2>/dev/null || true
}
size() { xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9x]*\).*/\1/p'; }
position() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9,]*\).*/\1/p'; }
maximised() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
not_maximised() { ! maximised; }
size_is() { [ "$(size)" = "$1" ]; }
whole_window=1335x705+0+0

open_window
wait_until "the default size" size_is 1335x705
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
wait_until "maximised" maximised
wait_until "a maximised size" eval '[ "$(size)" != 1335x705 ]'
big=$(size)
wait_settled "the maximised window drawn" "$window" "${big}+0+0" maximised.png
xdotool key --window "$window" Escape
# Whatever Esc changes is drawn before the picture settles again.
wait_settled "the window after Esc" "$window" "${big}+0+0" after_esc.png
maximised || fail "Esc un-maximised the window"
[ "$(size)" = "$big" ] || fail "Esc changed the size from $big to $(size)"
echo "ok: Esc leaves the maximised window at $big"

close_tool "$window"
[ -f varna-window.conf ] || fail "no varna-window.conf beside the database"
grep -qx 'maximized=1' varna-window.conf || fail "not saved as maximised: $(cat varna-window.conf)"
open_window
wait_until "maximised again" maximised
wait_until "the maximised size again" size_is "$big"
echo "ok: reopened maximised at $big"

wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
wait_until "restored" not_maximised
wmctrl -i -r "$window" -e 0,60,50,1100,600
wait_until "resized" size_is 1100x600
placed=$(position)
close_tool "$window"
grep -qx 'width=1100' varna-window.conf && grep -qx 'height=600' varna-window.conf &&
    grep -qx 'maximized=0' varna-window.conf || fail "saved: $(cat varna-window.conf)"
open_window
wait_until "the saved size" size_is 1100x600
not_maximised || fail "reopened maximised"
[ "$(position)" = "$placed" ] || fail "reopened at $(position), closed at $placed"
echo "ok: reopened at 1100x600 at $placed"
close_tool "$window"

printf 'x=10\ny=zz\nwidth=\n' >varna-window.conf
open_window
wait_until "the default size after a damaged file" size_is 1335x705
close_tool "$window"
grep -qx 'width=1335' varna-window.conf || fail "the damaged file was not replaced"
echo "ok: a damaged file gives the default size"
cp after_esc.png ../window_place_after_esc.png
rm -rf "$work"
