#!/usr/bin/env bash
# The README's examples, run as a user runs them from the repository's root (here a scratch
# copy of its examples folder, with the build's kestrine-cli first on the PATH): every line of
# its sh blocks that starts with kestrine-cli ends with status 0, every transcript ("$ " and a
# command, then its output) prints that output, and, with --venv (where the module is built),
# every python block runs under /usr/bin/python3 with the build's module, and the
# virtual-environment recipe (the sh block that makes one) gives a Python that imports it.
# Usage: readme_examples_test.sh SOURCE_FOLDER BUILD_FOLDER [--venv]
set -u
source=$1
build=$2
venv=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$source/examples" "$scratch/examples"
mkdir -p "$scratch/home" "$scratch/build"
ln -s "$build" "$scratch/build/dev"
export HOME=$scratch/home PATH=$build/cli:$PATH
cd "$scratch" || exit 1

# The blocks of the README, one line each: "sh <line>", "python <line>", "text <line>", "end".
blocks() {
    awk '/^```/ {
            if (kind) { print "end"; kind = "" } else kind = substr($0, 4) ~ /^(sh|python)$/ ? substr($0, 4) : "text"
            next
        }
        kind { print kind " " $0 }' "$source/README.md"
}

failed=0
commands=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
# A command of the README: status and output.
run() {
    commands=$((commands + 1))
    output=$(bash -c "$1" 2>"$scratch/stderr")
    status=$?
}

# The transcript's command and the output it shows, checked when the next begins or the
# block ends.
transcript=
expected=
check_transcript() {
    [ -n "$transcript" ] || return 0
    run "$transcript"
    [ "$output" = "${expected%$'\n'}" ] ||
        fail "\$ $transcript printed:"$'\n'"$output"$'\n'"where the README shows:"$'\n'"$expected"
    transcript= expected=
}

venv_block=
in_venv=
python_block=
python_blocks=()
while IFS= read -r line; do
    kind=${line%% *}
    text=${line#* }
    case "$kind" in
        end)
            check_transcript
            in_venv=
            [ -z "$python_block" ] || python_blocks+=("$python_block")
            python_block=
            ;;
        python)
            python_block+="$text"$'\n'
            ;;
        sh)
            if [[ "$text" == *"-m venv"* ]]; then in_venv=1; fi
            if [ -n "$in_venv" ]; then venv_block+="$text"$'\n'; fi
            if [[ "$text" == kestrine-cli* ]]; then
                run "$text"
                [ "$status" -eq 0 ] || fail "$text: status $status: $(cat "$scratch/stderr")"
            fi
            ;;
        text)
            if [[ "$text" == '$ '* ]]; then
                check_transcript
                transcript=${text#\$ }
            elif [ -n "$transcript" ]; then
                expected+="$text"$'\n'
            fi
            ;;
    esac
done < <(blocks)
[ "$commands" -gt 0 ] || fail "no kestrine-cli example found in the README"

if [ "$venv" = --venv ]; then
    for block in "${python_blocks[@]}"; do
        commands=$((commands + 1))
        said=$(PYTHONPATH="$build/python" /usr/bin/python3 -c "$block" 2>&1) ||
            fail "the python block:"$'\n'"$block"$'\n'"$said"
    done
    if [ -z "$venv_block" ]; then
        fail "no virtual-environment recipe in the README"
    else
        # Whatever python3 comes first on the PATH (a pyenv one, say), the recipe must hold.
        run "$venv_block"
        [ "$status" -eq 0 ] ||
            fail "the virtual-environment recipe: status $status:"$'\n'"$venv_block$(cat "$scratch/stderr")"
    fi
fi
[ "$failed" -eq 0 ] && echo "README: $commands examples ran as written"
exit "$failed"
