#!/usr/bin/env bash
# The Debian package of the build tree, made by CPack into a scratch folder:
# its control data names the library dependencies dpkg-shlibdeps computed
# (the preview's come from its module, not from the tool) and libVLC's
# plugins, and it holds the installed files.
#   package_test.sh <build dir> <project version>
set -euo pipefail
build=$(readlink -f "$1")
want_version=$2
work=$(mktemp -d "$PWD/package.XXXXXX")
cd "$work"
fail() {
    echo "FAIL: $*" >&2
    cat cpack.log >&2 2>/dev/null || true
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >cpack.log 2>&1 || fail "cpack failed"
deb=$(ls "$work"/varna_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package written"
version=$(dpkg-deb --field "$deb" Version)
[ "$version" = "$want_version" ] || fail "version $version, the project says $want_version"
depends=$(dpkg-deb --field "$deb" Depends)
for needed in libqt6widgets6 libsqlite3-0 libc6 libvlc5 libavformat vlc-plugin-base \
    vlc-plugin-video-output; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "no maintainer"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
files=(usr/bin/varna usr/bin/varna-sim usr/bin/varna-launcher usr/${libdir:-lib}/varna/libvarna-video.so
    usr/share/applications/varna.desktop usr/share/doc/varna/README.md
    usr/share/icons/hicolor/48x48/apps/varna.png usr/share/icons/hicolor/128x128/apps/varna.png
    usr/share/icons/hicolor/256x256/apps/varna.png)
[ -e "$build/bin/varna-ctl" ] && files+=(usr/bin/varna-ctl)
for file in "${files[@]}"; do
    grep -qx "\./$file" <<<"$contents" || fail "the package lacks $file"
done
echo "ok: $(basename "$deb") version $version, $(stat -c %s "$deb") bytes"
echo "  Depends: $depends"
