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
# Two packages: the window, and the terminal tool, which pulls in no Qt and no desktop.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || fail "no version in $build/CMakeCache.txt"
deb=$work/out/kelvane-sse_${version}_amd64.deb
cli_deb=$work/out/kelvane-sse-cli_${version}_amd64.deb
[[ -f $deb && -f $cli_deb ]] || fail "the two packages: $(ls "$work/out")"
echo "packages: $(basename "$deb") $(basename "$cli_deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
[[ $depends == *libqt6widgets6* && $depends == *libc6* ]] || fail "dependencies not from shlibdeps"
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-translations-l10n* ]] || fail "Qt's own German words"
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
echo "depends of the terminal tool: $cli_depends"
[[ $cli_depends == *libc6* && $cli_depends != *qt* && $cli_depends != *fontconfig* ]] ||
    fail "the terminal tool pulls in a desktop: $cli_depends"
dpkg-deb -c "$cli_deb" | grep 'usr/bin/kelvane-sse$' >/dev/null && fail "the window in the tool's package"
dpkg-deb -c "$deb" | grep 'usr/bin/kelvane-sse-cli$' >/dev/null && fail "the tool in the window's package"

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -x "$cli_deb" "$root"
for file in usr/bin/kelvane-sse usr/share/applications/kelvane-sse.desktop \
            usr/share/metainfo/net.kelvane.sse.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/kelvane-sse.svg \
            usr/share/mime/packages/kelvane-sse.xml usr/share/man/man1/kelvane-sse.1.gz \
            usr/bin/kelvane-sse-cli usr/share/man/man1/kelvane-sse-cli.1.gz \
            usr/share/doc/kelvane-sse/copyright usr/share/doc/kelvane-sse/changelog.gz \
            usr/share/doc/kelvane-sse-cli/copyright usr/share/doc/kelvane-sse-cli/changelog.gz \
            usr/share/bash-completion/completions/kelvane-sse-cli; do
    [[ -e $root/$file ]] || fail "missing $file"
done
for size in 16 32 48 64 128; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/kelvane-sse.png
    [[ $(file -b "$icon") == "PNG image data, $size x $size"* ]] || fail "icon $size: $(file -b "$icon")"
done
desktop-file-validate "$root/usr/share/applications/kelvane-sse.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/net.kelvane.sse.metainfo.xml"

# Debian's own checks of the package: no error, no warning.
lintian --tag-display-limit 0 --fail-on error,warning "$deb" "$cli_deb" | tee "$work/lintian.log"
grep -q '^[EW]:' "$work/lintian.log" && fail "lintian"
echo "lintian: clean"

# The file manager types a real state as a save state, by its name and by its first bytes,
# while a real Zstandard archive named *.zst stays one.
mime=$work/mime
mkdir -p "$mime/mime/packages" "$work/files"
cp "$root/usr/share/mime/packages/kelvane-sse.xml" "$mime/mime/packages/"
update-mime-database "$mime/mime"
state_header='ZSNES Save State File V143\x1a'
printf "$state_header" >"$work/files/game.zst"; head -c 6000 /dev/zero >>"$work/files/game.zst"
cp "$work/files/game.zst" "$work/files/game.zs7"; cp "$work/files/game.zst" "$work/files/game.z42"
printf '\x28\xb5\x2f\xfd' >"$work/files/archive.zst"; head -c 100 /dev/zero >>"$work/files/archive.zst"
content_type() {
    XDG_DATA_HOME=$mime XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" |
        sed -n 's/.*standard::content-type: //p'
}
for name in game.zst game.zs7 game.z42; do
    [[ $(content_type "$work/files/$name") == application/x-zsnes-savestate ]] ||
        fail "$name is typed $(content_type "$work/files/$name")"
done
printf '#!s9xsnp:0011\nNAM:000004:test' >"$work/files/plain.bin"
gzip -c "$work/files/plain.bin" >"$work/files/game.frz"
cp "$work/files/plain.bin" "$work/files/game.003"
for name in plain.bin game.003 game.frz; do
    [[ $(content_type "$work/files/$name") == application/x-snes9x-snapshot ]] ||
        fail "$name is typed $(content_type "$work/files/$name")"
done
[[ $(content_type "$work/files/archive.zst") == application/zstd ]] ||
    fail "a Zstandard archive is typed $(content_type "$work/files/archive.zst")"
printf 'RASTATE\x01MEM \x10\x00\x00\x00#!s9xsnp:0011\n' >"$work/files/game.state"
printf '#RZIPv\x01#\x00\x00\x02\x00' >"$work/files/game.state1"
for name in game.state game.state1; do
    [[ $(content_type "$work/files/$name") == application/x-retroarch-state ]] ||
        fail "$name is typed $(content_type "$work/files/$name")"
done
printf '\x00\x00\x22\x5a\x10\x00\x00\x00\x00\x00\x00\x00' >"$work/files/Slot 1.bst"
[[ $(content_type "$work/files/Slot 1.bst") == application/x-bsnes-state ]] ||
    fail "a bsnes state is typed $(content_type "$work/files/Slot 1.bst")"
printf 'PK\x05\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$work/files/game.bsz"
[[ $(content_type "$work/files/game.bsz") == application/x-bsnes-archive ]] ||
    fail "a bsnes archive is typed $(content_type "$work/files/game.bsz")"
printf 'BST1\x01v146' >"$work/files/game.bs3"
[[ $(content_type "$work/files/game.bs3") == application/x-ares-state ]] ||
    fail "an ares state is typed $(content_type "$work/files/game.bs3")"
# A name alone does not make a snapshot.
echo 'shopping list' >"$work/files/notes.000"
printf 'part of an archive' >"$work/files/t.tar.gz.001"
for name in notes.000 t.tar.gz.001; do
    [[ $(content_type "$work/files/$name") != application/x-snes9x-snapshot ]] ||
        fail "$name is typed as a snapshot by its name"
done
grep -q '^Exec=kelvane-sse %f$' "$root/usr/share/applications/kelvane-sse.desktop" || fail "Exec"
grep -q '^MimeType=application/x-zsnes-savestate;application/x-snes9x-snapshot;application/x-retroarch-state;application/x-bsnes-state;application/x-ares-state;application/x-mesen-state;application/x-bsnes-archive;$' \
    "$root/usr/share/applications/kelvane-sse.desktop" ||
    fail "MimeType"
echo "MIME typing: ZSNES states, Snes9x snapshots, RetroArch, bsnes and ares states and a Zstandard archive told apart; names alone type nothing"

# The command line: --help and --version print and succeed, an unknown option is a usage
# error, and neither needs a display.
program=$root/usr/bin/kelvane-sse
env -u DISPLAY -u QT_QPA_PLATFORM "$program" --help | grep 'FILE' >/dev/null || fail "--help"
[[ $(env -u DISPLAY -u QT_QPA_PLATFORM "$program" --version) == "kelvane-sse $version" ]] || fail "--version"
set +e
env -u DISPLAY -u QT_QPA_PLATFORM "$program" --no-such-option 2>"$work/usage.txt"
status=$?
env -u DISPLAY -u QT_QPA_PLATFORM "$program" a.zst b.zst 2>/dev/null
two=$?
set -e
[[ $status -eq 2 ]] && grep -q 'Usage:' "$work/usage.txt" || fail "an unknown option exits $status"
[[ $two -eq 2 ]] || fail "two files exit $two"
# Without a desktop the window says so in its own words, in the desktop's language, and exits 1.
for language in en de; do
    set +e
    LANGUAGE=$language env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" \
        "$work/files/game.zst" 2>"$work/nodesktop.txt"
    status=$?
    set -e
    words="The window needs a desktop"
    [[ $language == de ]] && words="Das Fenster braucht einen Desktop"
    [[ $status -eq 1 ]] && grep -q "$words" "$work/nodesktop.txt" ||
        fail "without a desktop ($language): exit $status, $(cat "$work/nodesktop.txt")"
done
cli=$root/usr/bin/kelvane-sse-cli
[[ $("$cli" --version) == "kelvane-sse-cli $version" ]] || fail "kelvane-sse-cli --version"
"$cli" show --json "$work/files/game.zst" | grep '"rockets_left": 0' >/dev/null || fail "kelvane-sse-cli show"
echo "command line: --help, --version, usage errors; kelvane-sse-cli runs"

# An install into a prefix comes out again whole, and nothing else there goes with it.
prefix=$work/prefix
mkdir -p "$prefix/share/applications" "$prefix/share/man"  # the system makes share/man
echo keep >"$prefix/share/applications/other.desktop"
KELVANE_BUILD_DIR=$build "$(dirname "$0")/../../scripts/install" "$prefix" >/dev/null
[[ -x $prefix/bin/kelvane-sse ]] || fail "install into a prefix"
# Installed, the MIME type is registered at once.
[[ -f $prefix/share/mime/mime.cache ]] || fail "the install did not register the MIME type"
[[ $(XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=/usr/share gio info -a standard::content-type \
    "$work/files/game.state" | sed -n 's/.*standard::content-type: //p') == application/x-retroarch-state ]] ||
    fail "a RetroArch state is not typed after the install"
KELVANE_BUILD_DIR=$build "$(dirname "$0")/../../scripts/uninstall" "$prefix" >/dev/null
# What is left: the other program's file, and the desktop database brought up to date.
left=$(cd "$prefix" && find . -type f ! -name mimeinfo.cache | sort)
[[ $left == "./share/applications/other.desktop" ]] || fail "uninstall left or took: $left"
folders=$(cd "$prefix" && find . -mindepth 1 -type d | sort | tr '\n' ' ')
[[ $folders == "./share ./share/applications ./share/man " ]] ||
    fail "uninstall left or took folders: $folders"
echo "install and uninstall: the MIME type registered, then everything removed, folders too"

# The installed program, started as a user starts it, shows its window; a file named on
# the command line is opened at once: a save state quietly, a file that is not one with the
# same "Not Loaded" message the open dialog's choice would give.
head -c 60000 /dev/zero | tr '\0' 'x' >"$work/files/notes.txt"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    has_window() { xwininfo -root -tree | grep "\"$1\"" >/dev/null; }
    run() {  # run PROGRAM ARGS... : waits for the main window; prints "message" if one came
        QT_QPA_PLATFORM=xcb "$@" & program=$!
        for _ in $(seq 100); do
            if has_window "Kelvane Save State Editor \[Fixed\]"; then
                sleep 0.5
                has_window "Not Loaded" && echo message
                kill "$program"; wait "$program" 2>/dev/null; return 0
            fi
            kill -0 "$program" 2>/dev/null || return 1
            sleep 0.1
        done
        kill "$program"; return 1
    }
    [[ $(run "$1") == "" ]] || exit 1
    [[ $(run "$1" "$2") == "" ]] || exit 2
    [[ $(run "$1" "$3") == "message" ]] || exit 3' _ "$program" "$work/files/game.zst" \
        "$work/files/notes.txt" || fail "the installed program with a file (step $?)"
echo "the installed program showed its window, and opened the files it was given"
