#!/usr/bin/env bash
# A full disk and a read-only folder under the settings while a toggle changes every frame:
# saving fails, one log line says so, the stored settings are not lost and play goes on.
# Needs a private mount namespace (unshare -m, as root); skips (status 77) where there is none.
# Usage: settings_full_disk.sh FLAGTABLE
set -euo pipefail
app="$1"
if [ "${FLAGTABLE_IN_MOUNT_NAMESPACE:-}" != 1 ]; then
    if ! unshare -m --propagation private true 2>/dev/null; then
        echo "SKIP: no private mount namespace here (unshare -m needs root); the injected" \
            "write error of PreferencesFile.AFailingSaveIsLoggedOnceUntilASaveSucceeds stands in"
        exit 77
    fi
    exec env FLAGTABLE_IN_MOUNT_NAMESPACE=1 unshare -m --propagation private "$0" "$@"
fi

work=$(mktemp -d)
trap 'umount -q "$work/full" "$work/ro" 2>/dev/null || true; rm -rf "$work"' EXIT
seconds=20
# A toggle every frame: each change is a save.
awk -v s="$seconds" 'BEGIN { for (i = 1; i < s * 60 - 6; i++)
    printf "at %.4f toggle Europe Toggle %s\n", i / 60, (i % 2 ? "on" : "off");
    printf "at %.1f dump\n", s - 0.1 }' > "$work/toggles.txt"

failures=0
fail() { echo "FAIL ($1): $2"; failures=$((failures + 1)); }

# Stores settings in PREFS, makes the fault, plays with the toggles, then checks.
check_case() {
    local name="$1" prefs="$2" make_fault="$3" error="$4"
    "$app" --headless --prefs "$prefs" --set useAsia=1 --seconds 0.1 > /dev/null
    local before
    before=$(cat "$prefs/preferences.txt")
    grep -q $'^i\tuseAsia\t1$' <<< "$before" || { fail "$name" "the settings were not stored"; return; }
    $make_fault
    local out status=0
    out=$("$app" --headless --prefs "$prefs" --seconds "$seconds" --script "$work/toggles.txt") || status=$?
    local lines
    lines=$(grep -c "log Could not save the settings" <<< "$out" || true)
    [ "$status" = 0 ] || fail "$name" "exit status $status"
    [ "$lines" = 1 ] || fail "$name" "$lines lines about the failed saves, not one"
    grep -q "log Could not save the settings to $prefs/preferences.txt ($error)" <<< "$out" ||
        fail "$name" "no line naming the file and \"$error\""
    grep -q "^$(awk -v s="$seconds" 'BEGIN { printf "%.3f", s - 0.1 }') dump " <<< "$out" ||
        fail "$name" "play did not go on to the end"
    [ "$(cat "$prefs/preferences.txt")" = "$before" ] || fail "$name" "the stored settings changed"
    [ "$(ls -A "$prefs")" = preferences.txt ] || fail "$name" "left behind: $(ls -A "$prefs")"
    echo "$name: $(grep "log Could not save" <<< "$out" | head -1)"
}

fill_disk() { dd if=/dev/zero of="$work/full/filler" bs=4k 2> /dev/null || true; }
mkdir -p "$work/full"
mount -t tmpfs -o size=64k tmpfs "$work/full"
check_case "full disk" "$work/full/prefs" fill_disk "write: No space left on device"

read_only() { mount --bind "$work/ro" "$work/ro" && mount -o remount,bind,ro "$work/ro"; }
mkdir -p "$work/ro"
check_case "read-only folder" "$work/ro/prefs" read_only "open: Read-only file system"

[ "$failures" = 0 ] || exit 1
echo "settings kept under a full disk and a read-only folder"
