#!/usr/bin/env bash
# Runs the headless runner natively and under node over every script in tests/web/runner/, the
# seeds, languages and screens below, each run with a fresh --prefs folder, and compares stdout
# and exit status byte for byte. Prints one line per run; exits non-zero on any difference.
# Usage: tools/web/compare-runner.sh NATIVE_PROGRAM WEB_PROGRAM_JS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=${1:?usage: compare-runner.sh NATIVE_PROGRAM WEB_PROGRAM_JS}
web=${2:?usage: compare-runner.sh NATIVE_PROGRAM WEB_PROGRAM_JS}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: writes stdout to $out and the exit status to $out.rc.
run() {
    local out=$1 script=$2 seed=$3 language=$4 screen=$5
    shift 5
    local args seconds prefs
    read -ra args <<<"$(sed -n 's/^#! args: *//p' "$script")"
    seconds=$(sed -n 's/^#! seconds: *//p' "$script")
    prefs=$(mktemp -d "$work/prefs-XXXXXX")
    "$@" --headless --seed "$seed" --seconds "$seconds" --screen "$screen" --language "$language" \
        --prefs "$prefs" "${args[@]}" --script "$script" >"$out" 2>/dev/null
    echo $? >"$out.rc"
}

status=0 same=0 different=0
printf '%-16s %4s %-8s %-10s %6s %3s  %s\n' SCRIPT SEED LANGUAGE SCREEN LINES RC RESULT
for script in "$here"/../../tests/web/runner/*.txt; do
    name=$(basename "$script" .txt)
    for seed in 1 7 123; do
        for language in English Finnish French; do
            for screen in 1280x720 1080x2340; do
                base="$work/$name-$seed-$language-$screen"
                run "$base.native" "$script" "$seed" "$language" "$screen" "$native"
                run "$base.web" "$script" "$seed" "$language" "$screen" \
                    "$here/node-run" "$web"
                if cmp -s "$base.native" "$base.web" && cmp -s "$base.native.rc" "$base.web.rc"; then
                    result=same
                    same=$((same + 1))
                else
                    result="DIFFERENT (web rc $(cat "$base.web.rc"))"
                    different=$((different + 1))
                    status=1
                fi
                printf '%-16s %4s %-8s %-10s %6s %3s  %s\n' "$name" "$seed" "$language" \
                    "$screen" "$(wc -l <"$base.native")" "$(cat "$base.native.rc")" "$result"
            done
        done
    done
done
echo "$same same, $different different"
exit $status
