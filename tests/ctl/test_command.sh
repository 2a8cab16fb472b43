#!/usr/bin/env bash
# scripts/test's own arguments: its help and its checks of counts come before
# any set-up or build. The script runs from a scratch copy of the tree whose
# set-up and build only note that they ran.
# Usage: test_command.sh SCRIPTS_TEST
set -uo pipefail
script=$1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/scripts"
cp "$script" "$tree/scripts/test"
for stub in setup build; do
    printf '#!/bin/sh\ntouch "%s/ran-%s"\nexit 1\n' "$tree" "$stub" >"$tree/scripts/$stub"
    chmod +x "$tree/scripts/$stub"
done

# arguments | exit code | what stderr or stdout must hold
cases=(
    "--help|0|without setting up or building anything"
    "-h|0|scripts/test --sanitize"
    "--repeat|2|--repeat takes a positive whole number"
    "--repeat 0|2|--repeat takes a positive whole number, not \"0\""
    "--repeat=x|2|--repeat takes a positive whole number, not \"x\""
    "--repeat 3x -j4|2|not \"3x\""
    "-j|2|-j takes a positive whole number"
    "-jfour|2|-j takes a positive whole number, not \"four\""
)
for c in "${cases[@]}"; do
    IFS='|' read -r args code text <<<"$c"
    rm -f "$tree"/ran-*
    # shellcheck disable=SC2086 # the arguments split on purpose
    out=$("$tree/scripts/test" $args 2>&1)
    got=$?
    [ "$got" = "$code" ] || fail "scripts/test $args: exit $got, expected $code: $out"
    [[ "$out" == *"$text"* ]] || fail "scripts/test $args: no \"$text\" in: $out"
    [[ "$out" != *"unbound variable"* ]] || fail "scripts/test $args: $out"
    ! ls "$tree"/ran-* >/dev/null 2>&1 || fail "scripts/test $args set up or built: $(ls "$tree")"
done

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
