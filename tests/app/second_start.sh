#!/usr/bin/env bash
# A second start of the real program hands over to the running copy and says
# so on stderr; a start with an instance scope of its own (VARNA_INSTANCE, as
# the demo and the benches use) brings up a window of its own beside it.
# Run inside scripts/netns and scripts/with-xvfb:
#   second_start.sh path/to/varna path/to/varna-sim
set -euo pipefail
prefix=varna-second
source "$(dirname "$0")/../e2e/harness.sh" "$@"

window_count() { xdotool search --classname "^$name\$" 2>/dev/null | wc -l; }
has_windows() { [ "$(window_count)" -eq "$1" ]; }
make_database ""

start_tool
wait_until "the first window" has_windows 1
status=0
"$varna" 2>second.err || status=$?
[ "$status" = 0 ] || fail "the second start exited with status $status: $(cat second.err)"
want="$name: already running for this user; its window was raised (VARNA_INSTANCE=<name> starts a window of its own)"
# Qt may add notes of its own about the session; the tool's line is one.
[ "$(grep -c "^$name: " second.err)" = 1 ] && grep -qxF "$want" second.err ||
    fail "the second start said: $(cat second.err)"
has_windows 1 || fail "$(window_count) windows after the second start"
echo "ok: a second start hands over and says so"

# In a folder of its own: the database is locked by the first window.
mkdir own
(cd own && make_database "" && VARNA_INSTANCE=own exec "$varna" 2>own.err) &
own=$!
pids+=($own)
wait_until "the scoped copy's own window" has_windows 2
status=0
(cd own && VARNA_INSTANCE=own exec "$varna") 2>own-again.err || status=$?
[ "$status" = 0 ] || fail "the second scoped start exited with status $status"
grep -qxF "$name: already running in instance scope \"own\"; its window was raised (VARNA_INSTANCE=<name> starts a window of its own)" own-again.err ||
    fail "the second scoped start said: $(cat own-again.err)"
echo "ok: a scoped start has a window of its own"

for pid in "$tool" "$own"; do
    kill -s TERM "$pid"
    wait_until "the tool to end" process_ended "$pid"
done
rm -rf "$work"
