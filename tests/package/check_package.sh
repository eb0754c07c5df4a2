#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root, checks what it installs and
# starts the installed program under a virtual X server until its window appears.
# Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
echo "package: $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
[[ $depends == *libqt6widgets6* && $depends == *libc6* ]] || fail "dependencies not from shlibdeps"

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/kelvane-sse usr/share/applications/kelvane-sse.desktop \
            usr/share/metainfo/net.kelvane.sse.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/kelvane-sse.svg; do
    [[ -e $root/$file ]] || fail "missing $file"
done
for size in 16 32 48 64 128; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/kelvane-sse.png
    [[ $(file -b "$icon") == "PNG image data, $size x $size"* ]] || fail "icon $size: $(file -b "$icon")"
done
desktop-file-validate "$root/usr/share/applications/kelvane-sse.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/net.kelvane.sse.metainfo.xml"

# The installed program, started as a user starts it, shows its window.
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    QT_QPA_PLATFORM=xcb "$1" & program=$!
    for _ in $(seq 100); do
        if xwininfo -root -tree | grep -q "\"Kelvane Save State Editor \[Fixed\]\""; then
            kill "$program"; wait "$program" 2>/dev/null; exit 0
        fi
        kill -0 "$program" 2>/dev/null || exit 1
        sleep 0.1
    done
    kill "$program"; exit 1' _ "$root/usr/bin/kelvane-sse" || fail "no window appeared"
echo "the installed program showed its window"
