#!/usr/bin/env bash
# The bash completion of kestrine-cli against the program's own --help: every command it lists
# and every option in each command's synopsis is offered, and nothing else; the values of
# --flow, --known, --separator and --decimal; file names for version-info and after "<".
# Usage: completion_test.sh COMPLETION_FILE KESTRINE_CLI
set -u
completion=$1
cli=$2
# shellcheck source=/dev/null
source "$completion"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# What the completion offers for the words given, the last being the one completed; sorted,
# one a line.
offered() {
    COMP_WORDS=(kestrine-cli "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _kestrine_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
    local want=$1
    shift
    local got
    got=$(offered "$@" | paste -sd' ')
    [ "$got" = "$want" ] || fail "kestrine-cli $* <TAB>: offered '$got', expected '$want'"
}
sorted_words() { tr ' ' '\n' | grep -v '^$' | sort -u | paste -sd' '; }

# The commands as --help lists them, and its own options.
commands=$("$cli" --help | sed -n '/^Commands:/,/^$/p' | grep -E '^  [a-z]' | awk '{print $1}')
[ -n "$commands" ] || fail "no commands in kestrine-cli --help"
expect "$(echo "$commands --help --version" | sorted_words)" ""

for command in $commands; do
    # The synopsis: the block from "Usage:" to the first empty line.
    synopsis=$("$cli" "$command" --help | sed -n '/^Usage:/,/^$/p')
    want=$(echo "$(grep -oE -- '--[a-z0-9-]+' <<<"$synopsis") --help" | sorted_words)
    expect "$want" "$command" --
    # A choice of values written as --name a|b|c is offered as such.
    while read -r option choices; do
        expect "$(tr '|' ' ' <<<"$choices" | sed 's/;/\\;/' | sorted_words)" \
            "$command" "$option" ""
    done < <(grep -oE -- '--[a-z]+ [a-z,;]+(\|[a-z,;]+)+' <<<"$synopsis")
done

# Every arrangement the program names in its message for an unknown one.
flows=$("$cli" solve --flow none 2>&1 | sed -n "s/.*takes \(.*\), not 'none'\$/\1/p" |
    sed 's/,* or /, /' | tr -d ',')
[ -n "$flows" ] || fail "no arrangements in kestrine-cli solve --flow none"
for command in solve batch rate; do
    expect "$(echo "$flows" | sorted_words)" "$command" --flow ""
done
expect "cross-hot-mixed" solve --flow cross-h
expect "fchart tq" chart ""
expect "cross-hot-mixed" rate --flow = cross-h # --flow=cross-h, as bash splits it
expect "h2,c1 h2,c2" solve --known h2,c
expect "h2,c1,c2,h1 h2,c1,c2,lmtd" solve --known h2,c1,c2,
expect "" solve --h1 ""

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/cases.csv" "$folder/kestrine.exe"
expect "$folder/kestrine.exe" version-info "$folder/kestrine."
expect "" version-info "$folder/kestrine.exe" ""
expect "$folder/cases.csv" batch "<" "$folder/ca"
expect "$folder/cases.csv" rate --csv "<" "$folder/ca"
expect "" rate --area ""

if [ "$failures" -eq 0 ]; then
    echo "bash completion agrees with kestrine-cli --help"
fi
exit $((failures > 0))
