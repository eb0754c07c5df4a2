#!/usr/bin/env bash
# The core's rooms use only the rooms below them: each file of state/ may include, of the
# core, only headers of its own room or of a room on a lower floor, and no Qt. The floors:
# Expected.h 0, fields/ 1, disk/ 2, formats/ 3, save/ 4. So no arrow runs back up, and the
# rooms form no circle.
# Usage: check_rooms.sh STATE_DIR
set -euo pipefail
state=$1
declare -A floor=([fields]=1 [disk]=2 [formats]=3 [save]=4)
failures=0
cd "$state"
for room in "${!floor[@]}"; do
    [[ -d $room ]] || { echo "FAIL: state/$room is missing"; failures=$((failures + 1)); }
done
while IFS= read -r file; do
    room=${file%%/*}
    [[ $file == */* ]] || room=.
    own=${floor[$room]:-0}
    while IFS= read -r included; do
        case $included in
            Expected.h) continue ;;
            */*.h) used=${included%%/*} ;;
            *) [[ -f $included || -f $room/$included ]] || continue
               echo "FAIL: $file includes \"$included\" without its room"
               failures=$((failures + 1)); continue ;;
        esac
        [[ -n ${floor[$used]:-} ]] || continue  # not one of the core's rooms
        if ((floor[$used] > own)) || { ((floor[$used] == own)) && [[ $used != "$room" ]]; }; then
            echo "FAIL: $file (${room}, floor $own) includes $included (${used}, floor ${floor[$used]})"
            failures=$((failures + 1))
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    if grep -E '^#include <Q' "$file" >/dev/null; then
        echo "FAIL: $file includes Qt"
        failures=$((failures + 1))
    fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
((failures == 0)) && echo "the rooms of state/ use only the rooms below them"
exit $((failures > 0))
