#!/usr/bin/env bash
# Fails when a text the user can see is missing from a translation, or unfinished in it:
# lupdate reads the sources again into a copy of each .ts file, and every message of the
# copy must be finished and none may have vanished from the sources.
# Usage: check_translations.sh LUPDATE TS_FILE... -- SOURCE...
set -euo pipefail
lupdate=$1
shift
ts_files=()
while [[ $1 != -- ]]; do ts_files+=("$1"); shift; done
shift
[[ ${#ts_files[@]} -gt 0 ]] || { echo "FAIL: no translation named"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "${ts_files[@]}"; do
    copy=$work/$(basename "$ts")
    cp "$ts" "$copy"
    "$lupdate" -silent -no-obsolete -locations none "$@" -ts "$copy"
    if ! cmp -s "$ts" "$copy"; then
        echo "FAIL: $(basename "$ts") is not up to date with the sources:"
        diff -u "$ts" "$copy" || true
        status=1
    fi
    if grep -q 'type="unfinished"\|type="vanished"\|type="obsolete"' "$copy"; then
        echo "FAIL: $(basename "$ts") has unfinished messages:"
        grep -B3 'type="unfinished"\|type="vanished"\|type="obsolete"' "$copy" | grep '<source>' || true
        status=1
    fi
    # One kind of quotation marks in a sentence: the language's own, or straight ones, never
    # both, nor guillemets beside either.
    mixed=$(perl -0777 -ne 'while (/<translation>(.*?)<\/translation>/gs) { my $t = $1; my $k = 0;
        $k++ if $t =~ /&quot;|"/; $k++ if $t =~ /\x{201E}|\x{201C}/; $k++ if $t =~ /\x{00BB}|\x{00AB}/;
        print "$t\n" if $k > 1 }' -CSD "$ts")
    if [[ -n $mixed ]]; then
        echo "FAIL: $(basename "$ts") mixes quotation marks in:"
        echo "$mixed"
        status=1
    fi
    echo "$(basename "$ts"): $(grep -c '<message>' "$copy") messages checked"
done
exit $status
