#!/usr/bin/env bash
# scripts/wine-run against a stand-in for wine that fails to start a program as often as
# the case asks, then runs it; the real program's status and output must come through.
set -u
launcher=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A stand-in "wine": its first $SILENT_FAILURES calls exit 5 and print nothing; after that it
# "runs the program": prints what $PRINTS names and exits with $STATUS.
mkdir "$work/bin"
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
calls=$(($(cat "$WORK/calls" 2>/dev/null || echo 0) + 1))
echo $calls >"$WORK/calls"
((calls <= SILENT_FAILURES)) && exit 5
[[ $PRINTS == *out* ]] && echo "program out: $*"
[[ $PRINTS == *err* ]] && echo "program err" >&2
exit "$STATUS"
STANDIN
chmod +x "$work/bin/wine"

# silent failures, what the program prints, its status | calls, status, stdout, stderr has
cases=(
    "0 out 0       | 1 0 program out: test.exe --flag |"
    "0 out 1       | 1 1 program out: test.exe --flag |"
    "0 err 3       | 1 3 | program err"
    "1 out 0       | 2 0 program out: test.exe --flag | trying again"
    "2 out,err 1   | 3 1 program out: test.exe --flag | program err"
    "3 out 0       | 3 5 | 3 times"
    "0 none 7      | 3 7 | 3 times"
)
for case in "${cases[@]}"; do
    IFS='|' read -r given want_run want_err <<<"$case"
    read -r silent prints status <<<"$given"
    read -r want_calls want_status want_out <<<"$want_run"
    want_err=${want_err# }
    want_err=${want_err% }
    rm -f "$work/calls"
    WORK=$work SILENT_FAILURES=$silent PRINTS=$prints STATUS=$status PATH="$work/bin:$PATH" \
        "$launcher" test.exe --flag >"$work/out" 2>"$work/err"
    got_status=$?
    got_calls=$(cat "$work/calls")
    got_out=$(cat "$work/out")
    if [[ $got_status != "$want_status" || $got_calls != "$want_calls" ||
          $got_out != "$want_out" ]] ||
       { [[ -z $want_err ]] && [[ -s $work/err ]]; } ||
       { [[ -n $want_err ]] && ! grep -qF -- "$want_err" "$work/err"; }; then
        echo "FAIL [$case]: status $got_status, $got_calls calls, out '$got_out'," \
             "err '$(cat "$work/err")'"
        failures=$((failures + 1))
    fi
done
echo "$failures of ${#cases[@]} cases failed"

# Under a bare system's C locale, Wine still gets UTF-8 for the file names it keeps on disk;
# a UTF-8 locale of the user's own is left as it is.
cat >"$work/bin/wine" <<'STANDIN'
#!/usr/bin/env bash
echo "$(locale charmap) ${LC_ALL:-}"
STANDIN
for given in "C|UTF-8 C.UTF-8" "POSIX|UTF-8 C.UTF-8" "C.UTF-8|UTF-8 C.UTF-8" "|UTF-8 C.UTF-8"; do
    IFS='|' read -r locale want <<<"$given"
    got=$(env -u LANG -u LC_CTYPE LC_ALL=$locale PATH="$work/bin:$PATH" "$launcher" test.exe)
    if [[ $got != "$want" ]]; then
        echo "FAIL [LC_ALL=$locale]: the program saw '$got'"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]]
