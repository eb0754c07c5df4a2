#!/usr/bin/env bash
# The folder a player unzips on Windows, end to end: makes the zip from the Windows build,
# unzips it, and drives its kelvane-sse.exe under Wine from outside, as a player would, with
# keys on the display (xdotool) and the clipboard (xclip): it shows the values the Linux window
# shows for the same state, saves with Ctrl+S exactly the bytes that the Linux window and the
# Linux kelvane-sse-cli write for the same edit, refuses a file that is not a state and keeps
# its window, opens the About window, and exits. Its kelvane-sse-cli.exe and its window save
# every compressed kind of state (written into itself, as Wine will not rename over an open
# file) with exactly the bytes the Linux kelvane-sse-cli writes, leaving no journal.
# Usage: check_windows_folder.sh WINDOWS_BUILD LINUX_WINDOW LINUX_CLI OBJDUMP WINDRES MAKE_STATES
#        (DISPLAY set, and WINEPREFIX for a Wine of the tests' own)
set -euo pipefail
build=$1 linux_window=$2 linux_cli=$3 objdump=$4 windres=$5 make_states=$6
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
: "${DISPLAY:?a display is needed}"
export LC_ALL=C.UTF-8 LANGUAGE=en
# The Linux window keeps its settings and journals here, not in the user's folders.
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state

cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
zip=$(echo "$work"/out/kelvane-sse-*-windows-x86_64.zip)
[[ -f $zip ]] || fail "no zip in $(ls "$work/out")"
(cd "$work" && cmake -E tar xf "$zip")
folder=$(echo "$work"/kelvane-sse-*-windows-x86_64)
[[ -f $folder/kelvane-sse.exe ]] || fail "no kelvane-sse.exe at the top of the zip"
echo "unzipped: $(basename "$zip"), $(du -sh "$folder" | cut -f1)"
# What a player runs carries no symbols: neither the programs nor the DLLs.
for binary in "$folder"/*.exe "$folder"/*.dll "$folder"/plugins/*/*.dll; do
    "$objdump" -h "$binary" | grep ' \.debug_' >/dev/null &&
        fail "$(basename "$binary") is not stripped"
done
# The window is a window program, which opens no console beside it, with its icon and its
# version for Explorer; the terminal tool is a console program.
subsystem() { "$objdump" -p "$1" | sed -n 's/^Subsystem.*(\(.*\))$/\1/p'; }
[[ $(subsystem "$folder/kelvane-sse.exe") == "Windows GUI" ]] ||
    fail "kelvane-sse.exe is a $(subsystem "$folder/kelvane-sse.exe") program"
[[ $(subsystem "$folder/kelvane-sse-cli.exe") == "Windows CUI" ]] ||
    fail "kelvane-sse-cli.exe is a $(subsystem "$folder/kelvane-sse-cli.exe") program"
resources=$("$windres" -i "$folder/kelvane-sse.exe" -O rc)
icons=$(grep -c 'RT_ICON \*/' <<<"$resources" || true)
[[ $icons -eq 8 && $resources == *RT_GROUP_ICON* ]] || fail "the icon of kelvane-sse.exe: $icons"
version=$("$linux_cli" --version)
version=${version#kelvane-sse-cli }
[[ $resources == *"\"ProductVersion\", \"$version\""* ]] ||
    fail "the version Explorer shows is not $version"
# Its words for a terminal still come out where they are sent.
[[ $(cd "$folder" && wine ./kelvane-sse.exe --version | tr -d '\r') == "kelvane-sse $version" ]] ||
    fail "kelvane-sse.exe --version"
echo "kelvane-sse.exe: a window program, with its icon at 8 sizes and its version"
# What the licences ask for: Qt's exact source and how it was built, and the program's own
# source with the scripts that built the folder.
qt_built=$folder/licences/qt/how-qt-was-built.txt
[[ -f $qt_built ]] || fail "no licences/qt/how-qt-was-built.txt"
grep -E 'snapshot\.debian\.org/package/qt6-base/[0-9.]+%2Bdfsg-[0-9]+/' "$qt_built" >/dev/null ||
    fail "how-qt-was-built.txt names no exact Debian source of Qt"
grep -e '-DFEATURE_network=OFF' "$qt_built" >/dev/null || fail "how-qt-was-built.txt: no options"
source_tar=$folder/source/kelvane-sse-$version.tar.xz
[[ -f $source_tar ]] || fail "no source/kelvane-sse-$version.tar.xz"
listed=$(tar -tJf "$source_tar")
for file in CMakeLists.txt scripts/test-windows cmake/mingw-w64-x86_64.cmake state/save/Journal.cpp; do
    grep -Fx "kelvane-sse-$version/$file" <<<"$listed" >/dev/null || fail "the source lacks $file"
done
echo "licences: Qt's source and build named, the program's source beside it"

# A ZSNES state of a real state's size, its values set by the Linux terminal tool.
state=$work/game.zst
{ printf 'ZSNES Save State File V143\x1a'; head -c 274973 /dev/zero; } >"$state"
"$linux_cli" set -q --rockets-left 57 --rockets-right 3 --super-r-left 12 --super-r-right 1 \
    --s-bombs-left 25 --s-bombs-right 8 --hours 7 --minutes 41 --seconds 9 --msec 50 "$state"
boxes=(rockets_left rockets_right super_r_left super_r_right s_bombs_left s_bombs_right msec
       seconds minutes hours)
expected=
json=$("$linux_cli" show --json "$state")
for box in "${boxes[@]}"; do
    expected+="$box=$(sed -n "s/.*\"$box\": \([0-9-]*\).*/\1/p" <<<"$json") "
done

# Every wait below ends the moment what it waits for is there: its deadline only stops a hang,
# and is long, since under Wine on a machine with every core busy a window can take half a
# minute to come.
waits=$(seq 900)  # tenths of a second
window_of() {  # window_of TITLE: the last program's window of that title, once it is there
    local id _
    for _ in $waits; do
        id=$(xdotool search --onlyvisible --pid "${pids[-1]}" --name "^$1\$" 2>/dev/null |
             head -1) || true
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
copied() {  # what Ctrl+C puts on the clipboard from the focused control, once it is there
    local text= _
    xclip -selection clipboard -i /dev/null >/dev/null 2>&1  # it stays, serving the empty text
    xdotool key ctrl+c
    for _ in $waits; do
        # xclip waits for the clipboard's owner to answer: a window busy on a loaded machine
        # may not, so each asking is given a second, and asked again.
        text=$(timeout 1 xclip -o -selection clipboard 2>/dev/null) || true
        [[ -n $text ]] && break
        sleep 0.1
    done
    echo "$text"
}
focus() { timeout 90 xdotool windowfocus --sync "$1" || fail "no focus for window $1"; sleep 0.2; }
ended() {  # ended PID: waits for the program to exit, and says how it did
    local _
    for _ in $waits; do
        kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
        sleep 0.1
    done
    return 124
}

main_title='Kelvane Save State Editor \[Fixed\]'
# edit NAME START [STATE]: starts the window (START FILE) with a copy of the state (the ZSNES
# one, or STATE, whose name it keeps) and makes the edit with keys: reads each value box on the
# way, types into two boxes, ticks "Max Energy", chooses "Have Access" and saves with Ctrl+S.
# The values it read go into NAME.shown.
edit() {
    local name=$1 source=${3:-$state} window message shown= box copy
    copy=$work/$name.${source##*.}
    cp "$source" "$copy"
    "$2" "$copy" >"$work/$name.log" 2>&1 &
    pids+=($!)
    window=$(window_of "$main_title") || fail "$name: no window"
    focus "$window"
    # The focus starts on the equipment; six steps on, the first count.
    xdotool key --delay 20 Tab Tab Tab Tab Tab Tab
    for box in "${boxes[@]}"; do
        shown+="$box=$(copied) "
        case $box in
            rockets_left) xdotool type 99 ;;
            s_bombs_right) xdotool key Tab space Tab ;;  # "Have Access", then past "No Access"
            hours) xdotool type 5 ;;
        esac
        xdotool key Tab
    done
    echo "$shown" >"$work/$name.shown"
    xdotool key space ctrl+s  # "Max Energy", then save
    message=$(window_of Saved) || fail "$name: no \"Saved\" message"
    echo "$message" >"$work/$name.message"
}
# The two windows, each given the file as its system names it: Wine's drive Z: is the root.
linux() { QT_QPA_PLATFORM=xcb "$linux_window" "$1"; }
windows() { (cd "$folder" && exec wine ./kelvane-sse.exe "Z:${1//\//\\}"); }
quit() {  # quit NAME: closes NAME's message, quits through the File menu and waits for it
    local pid=${pids[-1]}
    focus "$(cat "$work/$1.message")"
    xdotool key Return
    focus "$(window_of "$main_title")"
    xdotool key alt+f e
    ended "$pid" || fail "the $1 window exited with $?"
    unset 'pids[-1]'
}

edit linux linux
quit linux
edit windows windows
# Windows' message boxes copy their title and text with Ctrl+C: the text names the file the
# way Windows does.
focus "$(cat "$work/windows.message")"
text=$(copied)
[[ $text == *"Z:${work//\//\\}\\windows.zst was saved successfully"* ]] ||
    fail "the message after the save: $text"
quit windows

[[ $(cat "$work/linux.shown") == "$expected" ]] ||
    fail "the Linux window showed $(cat "$work/linux.shown"), the file holds $expected"
[[ $(cat "$work/windows.shown") == "$expected" ]] ||
    fail "the Windows window showed $(cat "$work/windows.shown"), the file holds $expected"
echo "shown by both windows: $expected"
cp "$state" "$work/cli.zst"
"$linux_cli" set -q --rockets-left 99 --hours 5 --max-energy --statues have-access "$work/cli.zst"
cmp "$state" "$work/cli.zst" >/dev/null && fail "the edit changes nothing"
cmp "$work/linux.zst" "$work/cli.zst" || fail "the Linux window and kelvane-sse-cli differ"
cmp "$work/windows.zst" "$work/cli.zst" || fail "the Windows window saved other bytes"
changed=$(cmp -l "$state" "$work/cli.zst" | wc -l || true)  # cmp says 1: they differ
echo "saved by the Windows window: the bytes of the Linux window and kelvane-sse-cli" \
     "($changed changed)"

# A file that is not a state: "Not Loaded", naming it; the window stays, and the file too.
head -c 60000 /dev/zero | tr '\0' 'x' >"$work/notes.txt"
cp "$work/notes.txt" "$work/notes.before"
windows "$work/notes.txt" >"$work/notes.log" 2>&1 &
pids+=($!)
message=$(window_of "Not Loaded") || fail "no \"Not Loaded\" message for a text file"
focus "$message"
text=$(copied)
[[ $text == *"Z:${work//\//\\}\\notes.txt"*"is not a save state this editor reads"* ]] ||
    fail "the message for a text file: $text"
xdotool key Return
window=$(window_of "$main_title") || fail "no window after the refusal"
cmp "$work/notes.txt" "$work/notes.before" || fail "the refused file was changed"
echo "refused a text file: \"Not Loaded\", the file untouched"

# The About window, from the Help menu, and back.
focus "$window"
xdotool key alt+h a
about=$(window_of "About Kelvane Save State Editor") || fail "no About window"
focus "$about"
xdotool key Escape
for _ in $waits; do
    xdotool search --onlyvisible --pid "${pids[-1]}" --name '^About' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --pid "${pids[-1]}" --name '^About' >/dev/null 2>&1 &&
    fail "the About window stayed open after Escape"
echo "the About window opened and closed"
focus "$window"
xdotool key alt+f e
ended "${pids[-1]}" || fail "the Windows window exited with $? after the refusal"
unset 'pids[-1]'
echo "the Windows window exited cleanly"

# Every kind of state that is written anew in its coding: a Snes9x gzip slot, RetroArch's RZIP
# of both versions, bsnes's .bst and .bsz, Mesen 2's .mss. Wine will not put a new file at the
# name of an open one, so each is written into itself; the bytes must be those the Linux
# kelvane-sse-cli writes (the same zlib and Zstandard as the Windows build's), and no journal
# of the saves may be left.
journals=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/kelvane-sse
mkdir -p "$work/states" && touch "$work/states.started"
win() { local path=${1//\//\\}; echo "Z:$path"; }
(cd "$(dirname "$make_states")" && wine "./$(basename "$make_states")" "$(win "$work/states")") ||
    fail "the compressed states could not be made"
edit_options=(--rockets-left 99 --hours 5 --max-energy --statues have-access)
for source in "$work"/states/*; do
    name=$(basename "$source")
    # Values this game keeps, as in the ZSNES state (the window would warn of others).
    "$linux_cli" set -q --rockets-left 57 --rockets-right 3 --super-r-left 12 --super-r-right 1 \
        --s-bombs-left 25 --s-bombs-right 8 --hours 7 --minutes 41 --seconds 9 --msec 50 \
        "$source" || fail "$name: its values could not be set"
    mkdir -p "$work/linux-cli" "$work/windows-cli"
    cp "$source" "$work/linux-cli/$name"
    cp "$source" "$work/windows-cli/$name"
    "$linux_cli" set -q "${edit_options[@]}" "$work/linux-cli/$name" ||
        fail "$name: the Linux kelvane-sse-cli did not save it"
    cmp -s "$source" "$work/linux-cli/$name" && fail "$name: the edit changes nothing"
    (cd "$folder" && wine ./kelvane-sse-cli.exe set -q "${edit_options[@]}" \
        "$(win "$work/windows-cli/$name")") || fail "$name: kelvane-sse-cli.exe did not save it"
    cmp "$work/linux-cli/$name" "$work/windows-cli/$name" ||
        fail "$name: kelvane-sse-cli.exe saved other bytes than the Linux kelvane-sse-cli"
    edit "window-$name" windows "$source"
    quit "window-$name"
    cmp "$work/linux-cli/$name" "$work/window-$name.${name##*.}" ||
        fail "$name: the Windows window saved other bytes than the Linux kelvane-sse-cli"
    echo "saved by kelvane-sse-cli.exe and the Windows window as on Linux: $name"
done
left=$(find "$journals" -maxdepth 1 -name 'journal-*' -newer "$work/states.started" 2>/dev/null)
[[ -z $left ]] || fail "journals left behind: $left"
[[ $(ls -A "$work/windows-cli") == "$(ls -A "$work/states")" ]] ||
    fail "files left beside the states: $(ls -A "$work/windows-cli")"
