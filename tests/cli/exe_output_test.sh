#!/usr/bin/env bash
# kestrine-cli as a script sees it when standard output cannot take the output (a full disk,
# a closed descriptor, a reader that goes away) or standard input cannot be read.
# Usage: exe_output_test.sh path/to/kestrine-cli
set -u
cli=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config KESTRINE_USER_REGISTRY=$work/user.reg

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect STATUS STDERR-PATTERN -- command... (stdin from $work/in.csv)
expect() {
  local status=$1 pattern=$2
  shift 3
  "$@" <"$work/in.csv" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$status" ] || fail "$*: exit $got, expected $status ($(cat "$work/err"))"
  [ -z "$pattern" ] || grep -q -- "$pattern" "$work/err" || fail "$*: standard error '$(cat "$work/err")' lacks '$pattern'"
}

printf 'h1,h2,c1,c2\n40,12,5,11\n' >"$work/in.csv"
full='^kestrine-cli: cannot write standard output: No space left on device$'
closed='^kestrine-cli: cannot write standard output: Bad file descriptor$'

rate="rate --h1 90 --c1 20 --ua 1000 --ch 800 --cc 1200"
for args in "solve" "solve --json" "solve --help" "batch" "batch --help" "info" \
            "version-info $cli" "--help" "--version" "$rate" "$rate --json" "rate --help" \
            "rate --csv --ua 1000 --ch 800 --cc 1200"; do
  # shellcheck disable=SC2086
  expect 74 "$full" -- sh -c '"$0" "$@" >/dev/full' "$cli" $args
  # shellcheck disable=SC2086
  expect 74 "$closed" -- sh -c '"$0" "$@" >&-' "$cli" $args
done

# A batch larger than any buffer stops at the first failed write.
{
  echo "id,h1"
  for i in $(seq 1 20000); do echo "$i,$((40 + i % 30))"; done
} >"$work/in.csv"
expect 74 "$full" -- sh -c '"$0" batch --h2 12 --c1 5 --c2 11 >/dev/full' "$cli"
[ "$(grep -c . "$work/err")" -eq 1 ] || fail "batch >/dev/full: more than one message"

# A reader that goes away ends the writer by SIGPIPE, as for any filter; a caller that
# ignores SIGPIPE (inherited) sees the failed write instead.
"$cli" batch --h2 12 --c1 5 --c2 11 <"$work/in.csv" 2>"$work/err" | head -1 >"$work/head"
status=${PIPESTATUS[0]}
ignored=$(( 0x$(awk '/^SigIgn:/ {print $2}' /proc/$$/status) >> 12 & 1 ))
if [ "$ignored" -eq 0 ]; then
  [ "$status" -eq 141 ] || fail "batch | head -1: exit $status, expected 141 (SIGPIPE)"
  [ ! -s "$work/err" ] || fail "batch | head -1: standard error '$(cat "$work/err")'"
else
  [ "$status" -eq 74 ] || fail "batch | head -1 with SIGPIPE ignored: exit $status, expected 74"
  grep -q 'Broken pipe' "$work/err" || fail "batch | head -1: '$(cat "$work/err")'"
fi
grep -q '^id,h1,h1_out,' "$work/head" || fail "batch | head -1: '$(cat "$work/head")'"

# Standard input that cannot be read: a folder, a closed descriptor. The reason is the
# system's, and the status says it was the input.
for args in "batch --h2 12 --c1 5 --c2 11" "rate --csv --ua 1000 --ch 800 --cc 1200"; do
  # shellcheck disable=SC2086
  expect 66 "^kestrine-cli: ${args%% *}: cannot read standard input: Is a directory\$" -- \
    sh -c '"$0" "$@" </' "$cli" $args
  # shellcheck disable=SC2086
  expect 66 "^kestrine-cli: ${args%% *}: cannot read standard input: Bad file descriptor\$" -- \
    sh -c '"$0" "$@" <&-' "$cli" $args
  [ "$(grep -c . "$work/err")" -eq 1 ] || fail "$args <&-: more than one message"
done

# Written in full: the ordinary statuses.
expect 0 '' -- sh -c '"$0" batch --h2 12 --c1 5 --c2 11 >/dev/null' "$cli"
expect 1 '' -- sh -c '"$0" solve --h1 -5 >/dev/null' "$cli"
expect 1 '' -- sh -c '"$0" rate --h1 10 --c1 20 --ua 1 --ch 1 --cc 1 >/dev/null' "$cli"
expect 0 '' -- sh -c '"$0" rate --csv --c1 20 --ua 1 --ch 1 --cc 1 >/dev/null' "$cli"

exit $((failures > 0))
