#!/usr/bin/env bash
# What an operator's PC gets: installs the build into a scratch DESTDIR and
# checks the file list and the desktop entry, then starts the installed
# launcher with a scratch HOME and finds the database in the per-user data
# folder after the window was closed. Also checks where the launcher puts that
# folder for each form of XDG_DATA_HOME.
#   install_test.sh <build dir>   (inside scripts/netns and scripts/with-xvfb)
set -euo pipefail
build=$(readlink -f "$1")
source "$(cd "$(dirname "$0")" && pwd)/../e2e/waits.sh"
[ "${VARNA_IN_NETNS:-}" = 1 ] || { echo "run inside scripts/netns" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "needs an X display (scripts/with-xvfb)" >&2; exit 2; }

work=$(mktemp -d "$PWD/install.XXXXXX")
cd "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    cat "$work"/*.err >&2 2>/dev/null || true
    exit 1
}

# 1. The file list.
stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >install.log
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
module=usr/${libdir:-lib}/varna/libvarna-video.so
expected=(
    "$module"
    usr/bin/varna
    usr/bin/varna-launcher
    usr/bin/varna-sim
    usr/share/applications/varna.desktop
    usr/share/doc/varna/README.md
    usr/share/doc/varna/changelog.gz
    usr/share/doc/varna/copyright
    usr/share/doc/varna/docs/json-formats.md
    usr/share/doc/varna/docs/monitoring.md
    usr/share/doc/varna/docs/monitoring/prometheus.yml
    usr/share/doc/varna/docs/monitoring/varna-alerts.yml
    usr/share/doc/varna/docs/screenshot.png
    usr/share/icons/hicolor/128x128/apps/varna.png
    usr/share/icons/hicolor/256x256/apps/varna.png
    usr/share/icons/hicolor/48x48/apps/varna.png
    usr/share/lintian/overrides/varna
    usr/share/man/man1/varna-launcher.1.gz
    usr/share/man/man1/varna-sim.1.gz
    usr/share/man/man1/varna.1.gz
)
[ -e "$build/bin/varna-ctl" ] && expected+=(usr/bin/varna-ctl usr/share/man/man1/varna-ctl.1.gz)
want=$(printf '%s\n' "${expected[@]}" | sort)
have=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
[ "$have" = "$want" ] || fail "installed files differ:
$(diff <(echo "$want") <(echo "$have"))"
for program in varna varna-sim varna-launcher; do
    [ -x "$stage/usr/bin/$program" ] || fail "$program is not executable"
done
for side in 48 128 256; do
    size=$(identify -format '%wx%h' "$stage/usr/share/icons/hicolor/${side}x${side}/apps/varna.png")
    [ "$size" = "${side}x${side}" ] || fail "the ${side} pixel icon is $size"
done
# The preview's libraries are the module's, loaded on the first preview.
needed=$(readelf -d "$stage/usr/bin/varna" | grep NEEDED)
! grep -Eq 'lib(vlc|av[a-z]+)\.so' <<<"$needed" || fail "varna itself links the preview's libraries:
$needed"
echo "ok: installed files"

# 1b. The installed tool finds its module: a probe beside it loads the module
#     as the tool does and starts the player's instance.
cp "$build/bin/video_module_probe" "$stage/usr/bin/"
found=$("$stage/usr/bin/video_module_probe" 2>probe.err) || fail "the installed module does not load"
rm "$stage/usr/bin/video_module_probe"
[ "$found" = "$stage/$module" ] || fail "the probe loaded $found, not $stage/$module"
echo "ok: installed module loads from $module"

# 1c. Installed help texts and manual pages name only what is installed: the
#     source tree's scripts are not.
for program in varna varna-ctl varna-sim varna-launcher; do
    [ -x "$stage/usr/bin/$program" ] || continue
    named=$("$stage/usr/bin/$program" --help 2>&1 | grep 'scripts/' || true)
    [ -z "$named" ] || fail "$program --help names what the package does not hold: $named"
    named=$(zcat "$stage/usr/share/man/man1/$program.1.gz" | grep 'scripts/' || true)
    [ -z "$named" ] || fail "the $program manual page names what the package does not hold: $named"
done
echo "ok: installed help texts"

# 2. The desktop entry: valid, and what it names is installed.
entry=$stage/usr/share/applications/varna.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$stage/usr/bin/$exec_name" ] || fail "Exec names $exec_name, which is not installed"
[ -f "$stage/usr/share/icons/hicolor/48x48/apps/$icon_name.png" ] || fail "no icon $icon_name"
echo "ok: desktop entry"

# 3. The launcher's data folder for each form of XDG_DATA_HOME, with a stand-in
#    tool beside a copy of it that reports its working directory.
mkdir -p probe home
cp "$stage/usr/bin/varna-launcher" probe/
printf '#!/bin/sh\npwd >"%s/probe.out"\n' "$work" >probe/varna
chmod +x probe/varna
check_folder() {
    local what=$1 want=$2
    shift 2
    rm -f probe.out
    (cd / && env HOME="$work/home" "$@" "$work/probe/varna-launcher") || fail "$what: launcher failed"
    [ "$(cat probe.out)" = "$want" ] || fail "$what: ran in $(cat probe.out), not $want"
    [ -d "$want" ] || fail "$what: $want not created"
}
check_folder "XDG_DATA_HOME unset" "$work/home/.local/share/varna" env -u XDG_DATA_HOME
check_folder "XDG_DATA_HOME absolute" "$work/xdg/varna" env XDG_DATA_HOME="$work/xdg"
check_folder "XDG_DATA_HOME relative" "$work/home/.local/share/varna" env XDG_DATA_HOME=rel
check_folder "XDG_DATA_HOME empty" "$work/home/.local/share/varna" env XDG_DATA_HOME=
# Asked for a version or help (the tool's, anywhere on the line), it makes nothing.
for question in --version --help "--fullscreen --version" "--fullscreen -h"; do
    rm -rf quiet
    mkdir quiet
    # shellcheck disable=SC2086 # the arguments split on purpose
    (cd / && env -u XDG_DATA_HOME HOME="$work/quiet" "$work/probe/varna-launcher" $question \
        >/dev/null) || fail "varna-launcher $question failed"
    [ -z "$(ls -A quiet)" ] || fail "varna-launcher $question made $(cd quiet && find . -mindepth 1)"
done
echo "ok: launcher data folder"

# 4. The installed launcher starts the real tool with a scratch HOME; closing
#    the window saves the database into the data folder. A private temporary
#    directory keeps its single-instance lock apart from any other copy.
export HOME=$work/desk
unset XDG_DATA_HOME
export TMPDIR=$work/tmp
mkdir -p "$HOME" "$TMPDIR" elsewhere
# Ready once it runs its start-up command: a window mapped before that may
# never be managed.
openbox --startup "touch $(printf %q "$work/wm.ready")" >/dev/null 2>&1 &
pids+=($!)
wm_ready() { [ -e "$work/wm.ready" ] && wmctrl -m >/dev/null 2>&1; }
wait_until "the window manager to answer" wm_ready
(cd elsewhere && exec "$stage/usr/bin/varna-launcher") 2>varna.err &
tool=$!
pids+=($tool)
window_id() { xdotool search --classname '^varna$' 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_id)" ]; }
wait_until "the installed tool's window" has_window
data=$HOME/.local/share/varna
[ -d "$data" ] || fail "no data folder $data"
wmctrl -i -c "$(window_id)"
wait_until "the tool to end after the close request" process_ended "$tool"
wait "$tool" || fail "the tool exited with status $?"
[ -f "$data/demodb.db" ] || fail "no database in $data after closing"
tables=$(sqlite3 "$data/demodb.db" .tables)
[[ "$tables" == *host* && "$tables" == *Unit* ]] || fail "database tables: $tables"
[ ! -e elsewhere/demodb.db ] || fail "the database went to the starting directory"
echo "ok: installed launcher keeps the database in $data"
