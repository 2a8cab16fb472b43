#!/usr/bin/env bash
# The Debian package of the build tree, made by CPack into a scratch folder:
# its control data names the library dependencies dpkg-shlibdeps computed
# (the preview's come from its module, not from the tool) and libVLC's
# plugins, it holds the installed files with a manual page per program, its
# README links only to files it holds, and lintian finds nothing to report
# (no hardening tag even when pedantic).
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
for needed in libqt6widgets6 libsqlite3-0 libc6 libssl3 libvlc5 libavformat vlc-plugin-base \
    vlc-plugin-video-output libqt6svg6; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[ -n "$(dpkg-deb --field "$deb" Maintainer)" ] || fail "no maintainer"
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
programs=(varna varna-sim varna-launcher)
[ -e "$build/bin/varna-ctl" ] && programs+=(varna-ctl)
files=(usr/${libdir:-lib}/varna/libvarna-video.so
    usr/share/applications/varna.desktop usr/share/doc/varna/README.md
    usr/share/doc/varna/copyright usr/share/doc/varna/changelog.gz
    usr/share/icons/hicolor/48x48/apps/varna.png usr/share/icons/hicolor/128x128/apps/varna.png
    usr/share/icons/hicolor/256x256/apps/varna.png)
for program in "${programs[@]}"; do
    files+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz")
done
for file in "${files[@]}"; do
    grep -qx "\./$file" <<<"$contents" || fail "the package lacks $file"
done

dpkg-deb --extract "$deb" root
for program in "${programs[@]}"; do
    page=$(zcat "root/usr/share/man/man1/$program.1.gz")
    grep -q "^\.TH \"\?${program^^}\"\? \"\?1\"\?" <<<"$page" || fail "$program.1: no title line"
    grep -qF -- '\-\-help' <<<"$page" || fail "$program.1: the options are missing"
done
# Relative links of the installed README point at installed files.
doc=root/usr/share/doc/varna
while read -r target; do
    [ -e "$doc/$target" ] || fail "README links to $target, which is not installed"
done < <(grep -o '](\([^)#:]*\))' "$doc/README.md" | sed 's/^](\(.*\))$/\1/')
version_line=$(zcat "$doc/changelog.gz" | head -n 1)
[[ "$version_line" == "varna ($want_version) "* ]] || fail "changelog starts with: $version_line"

# No error, no warning and no hardening tag even at the pedantic level (the
# programs and the module are built with dpkg-buildflags' hardening); other
# informational and pedantic tags are shown, not failed on. A sanitizer build
# leaves the fortified calls out on purpose: AddressSanitizer checks them.
# Overrides, where the package has any, carry their reasons.
lintian --display-info --pedantic --fail-on error,warning "$deb" >lintian.txt 2>&1 ||
    fail "lintian: $(cat lintian.txt)"
! grep -q '^[EW]: ' lintian.txt || fail "lintian: $(cat lintian.txt)"
hardening=$(grep -E '^[A-Z]: [^ ]+: hardening-' lintian.txt || true)
if grep -q '^VARNA_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
    hardening=$(grep -v ' hardening-no-fortify-functions ' <<<"$hardening" || true)
fi
[ -z "$hardening" ] || fail "lintian finds the build unhardened:
$hardening"
cat lintian.txt
echo "ok: $(basename "$deb") version $version, $(stat -c %s "$deb") bytes, lintian clean"
echo "  Depends: $depends"
