# Shared set-up of the end-to-end scripts; source it after setting `prefix`:
#   prefix=varna-e2e; source harness.sh "$@"
# Takes the tool and simulator paths, checks the namespace and display, makes a
# scratch directory and a copy of the tool under a name of this run's own (one
# running copy per executable name), and kills what the script started on exit.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/waits.sh"
varna=$1
sim=$2
[ "${VARNA_IN_NETNS:-}" = 1 ] || { echo "run inside scripts/netns" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "needs an X display (scripts/with-xvfb)" >&2; exit 2; }

work=$(mktemp -d "$PWD/e2e.XXXXXX")
cd "$work"
name=$prefix-${work##*.}
cp "$varna" "./$name"
varna=$PWD/$name
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
# A script stopped by a signal still ends what it started.
trap 'exit 1' HUP INT TERM

fail() {
    echo "FAIL: $*" >&2
    # What the screen showed when the step gave up, beside the scratch directories.
    import -window root "../failed_$prefix.png" 2>/dev/null &&
        echo "--- screen at the failure: $(dirname "$work")/failed_$prefix.png" >&2
    echo "--- simulator log (tail)" >&2
    tail -n 20 sim.log >&2 || true
    echo "--- tool stderr" >&2
    cat varna.err >&2 || true
    echo "--- window manager" >&2
    cat openbox.log >&2 || true
    exit 1
}

# Whether a crop (WxH+X+Y) of a window's screenshot holds light pixels such as
# text: a visible sign that a part the tool paints itself is up.
has_text() {
    import -window "$1" text_shot.png 2>/dev/null || return 1
    local lit
    lit=$(convert text_shot.png -crop "$2" +repage -colorspace Gray -threshold 50% \
        -format '%[fx:int(1000*mean)]' info:) || return 1
    [ "$lit" -gt 5 ]
}

sim_heard() { grep -q "^$1 < $2" sim.log; }
# Everything the tool sent to a simulated unit before this call is in sim.log
# once a line of our own, sent after it, is: the simulator logs in order.
marks=0
sim_logged_all() {
    marks=$((marks + 1))
    printf 'e2e-mark-%s\r\n' "$marks" >"/dev/udp/$1/6000"
    wait_until "the simulator at $1 to log what it received" sim_heard "$1" "e2e-mark-$marks\$"
}
# Waits until a crop (WxH+X+Y) of the window is the same in two screenshots in
# a row, that is the tool has drawn what it was told, and keeps the last
# screenshot in FILE: wait_settled WHAT WINDOW CROP FILE
wait_settled() {
    rm -f settle_last.png
    wait_until "$1" crop_settled "$2" "$3"
    mv settle_last.png "$4"
}
crop_settled() {
    import -window "$1" settle_now.png 2>/dev/null || return 1
    if [ -f settle_last.png ]; then
        convert settle_last.png -crop "$2" +repage settle_a.png
        convert settle_now.png -crop "$2" +repage settle_b.png
        if compare -metric AE settle_a.png settle_b.png null: 2>/dev/null; then
            mv settle_now.png settle_last.png
            return 0
        fi
    fi
    mv settle_now.png settle_last.png
    return 1
}
# The tool's top-level windows that are mapped (viewable), not merely created:
# clicks and geometry before that go astray.
visible_windows() { xdotool search --onlyvisible --classname "^$name\$" 2>/dev/null || true; }
window_count_is() { [ "$(visible_windows | wc -l)" -eq "$1" ]; }
# Address a.b.c.d as the database stores it: a + b*2^8 + c*2^16 + d*2^24.
stored() { echo $(($1 + $2 * 256 + $3 * 65536 + $4 * 16777216)); }

# Both tables as the tool creates them, then the given insert statements.
make_database() {
    sqlite3 demodb.db "
      create table host(name text,IP integer NOT NULL);
      create table Unit(IP integer NOT NULL,name text,ID integer NOT NULL,x integer,y integer,type integer);
      $1"
}

# varna-sim with the given options, logging what it hears to sim.log.
start_simulator() {
    "$sim" "$@" --verbose >sim.log 2>&1 &
    simulator=$!
    pids+=($simulator)
    wait_until "the simulator running" file_has sim.log running
}

# with-xvfb hands over the display once it accepts clients, so the window
# manager starts at once; tools that manage windows wait until it answers.
# Openbox names itself on the root window before it has finished starting, and
# a window mapped in between may never be managed (it stays unmapped): the
# start-up command it runs on entering its main loop is what says it is ready.
start_window_manager() {
    rm -f wm.ready
    openbox --startup "touch $(printf %q "$PWD/wm.ready")" >openbox.log 2>&1 &
    window_manager=$!
    pids+=($window_manager)
    wait_until "the window manager to answer" window_manager_up
}
window_manager_up() {
    kill -0 "$window_manager" 2>/dev/null || fail "the window manager ended: $(cat openbox.log)"
    [ -e wm.ready ] && wmctrl -m >/dev/null 2>&1
}

start_tool() {
    "$varna" 2>varna.err &
    tool=$!
    pids+=($tool)
}

# Sends the window manager's close request and waits for a clean exit.
close_tool() {
    wmctrl -i -c "$1"
    wait_until "the tool to end after the close request" process_ended "$tool"
    wait "$tool" || fail "the tool exited with status $?"
}
