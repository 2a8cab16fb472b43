# Waiting in the end-to-end scripts: source it, then wait for the condition a
# step needs (a window mapped, a datagram seen, a file written), never for a
# fixed time. Each wait has one deadline, generous because a sanitizer build
# on a loaded machine may be many times slower than usual; it is a bound for
# giving up, never a timing check. VARNA_WAIT_SECONDS overrides it.
# On giving up, `fail` (defined by the sourcing script, or the plain one
# below) is called with what was waited for.
wait_seconds=${VARNA_WAIT_SECONDS:-90}

if ! declare -F fail >/dev/null; then
    fail() {
        echo "FAIL: $*" >&2
        exit 1
    }
fi

# wait_until WHAT COMMAND [ARGS...]: runs COMMAND until it succeeds.
wait_until() {
    local what=$1
    shift
    local deadline=$((SECONDS + wait_seconds))
    while :; do
        if "$@"; then return 0; fi
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.05
    done
    fail "gave up after ${wait_seconds} s waiting for: $what"
}

# Conditions that several scripts wait for.
process_ended() { ! kill -0 "$1" 2>/dev/null; }
file_has() { [ -f "$1" ] && grep -q -- "$2" "$1"; }
lines_more_than() { [ "$(grep -c -- "$2" "$1" 2>/dev/null || true)" -gt "$3" ]; }
