#!/usr/bin/env bash
# The examples that kelvane-sse-cli --help and its manual page give, run as they stand by
# bash in a home folder where each emulator keeps a state or a few: each must run cleanly
# (exit 0; diff 0 or 1, its "no value differs" or "some do"), none may say a file could not be
# opened. GAME_FOLDER, the folder of a game beside which bsnes keeps its states, is one there.
# Usage: check_examples.sh KELVANE_SSE_CLI MAKE_STATES MANUAL_PAGE
set -euo pipefail
cli=$1 make_states=$2 manual=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
home=$work/home
"$make_states" "$home" --as-players-keep-them
mkdir "$work/bin"
ln -s "$cli" "$work/bin/kelvane-sse-cli"
export PATH=$work/bin:$PATH HOME=$home XDG_STATE_HOME=$work/state LC_ALL=C.UTF-8 LANGUAGE=

run_example() {
    local example=$1 status=0
    echo "\$ $example"
    bash -c "$example" >"$work/out" 2>&1 || status=$?
    local allowed=0
    [[ $example == "kelvane-sse-cli diff "* ]] && allowed=1
    if ((status > allowed)) || grep -F "could not be opened" "$work/out" >/dev/null; then
        cat "$work/out"
        fail "exit $status: $example"
    fi
}

# --help: the lines that show where the emulators keep their states, but the one for Windows.
mapfile -t examples < <("$cli" --help | sed -n 's/^  \(kelvane-sse-cli show [^%]*[^ ]\)  .*/\1/p')
((${#examples[@]} >= 5)) || fail "--help gives ${#examples[@]} examples"
for example in "${examples[@]}"; do
    run_example "${example//GAME_FOLDER/~/games}"
done

# The manual page: its EXAMPLES, run in the folder of the ZSNES states that they name by
# name alone.
mapfile -t examples < <(sed -n '/^\.SH EXAMPLES/,/^\.fi/p' "$manual" | sed '1,2d;$d' |
                        sed 's/\\-/-/g')
((${#examples[@]} >= 5)) || fail "the manual gives ${#examples[@]} examples"
cd "$home/.zsnes"
for example in "${examples[@]}"; do
    run_example "$example"
done
echo "every example of --help and of the manual runs cleanly"
