#!/usr/bin/env bash
# The player's installer, fimbo-VERSION-setup.exe, under Wine (scripts/test-windows runs it), in
# a fresh Wine prefix, started from a folder that holds one stray picture:
#   - double-clicked (no switch), it shows its window, naming the game in full, within 5 s
#     (BUILD_DIR/test/setup/installer.png: scripts/screenshot-installer keeps it in docs/);
#   - driven with the keyboard as a player clicks through it (Next, Install, Finish with "Play"
#     ticked), it installs the zip's files for this user and its last page starts the game in
#     its install folder, where it plays its own pictures;
#   - the Start-menu shortcut carries the full name and starts the game there;
#   - "Installed apps" has one entry: the full name, version, publisher, the game's icon, its
#     size, an uninstaller (also a silent one);
#   - a later version installed over it silently (/S) leaves one entry, of that version;
#   - the uninstaller, silent (/S), removes every file, folder, shortcut and key.
#
# Usage: tests/windows/setup.sh [BUILD_DIR]    (default: build/windows)
# shellcheck disable=SC2154 # the release's names and what windows-test.sh sets
set -euo pipefail
build=$(realpath -m "${1:-build/windows}")
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/windows-test.sh
source scripts/lib/windows-test.sh "$build" setup
setup=$build/$setup_file
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Fimbo'

echo "== the player's installer: $setup_file"
fresh_wine_prefix setup
installed=$user_dir/AppData/Local/Programs/Fimbo
shortcut=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/$title.lnk
before=$(wine_snapshot)

# Started from a folder that holds one picture of another colour: if the game its last page
# starts, or its shortcut, did not start in the install folder, it would name the first
# missing picture there.
stray=$work/stray
mkdir -p "$stray"
write_picture "$stray/fimbo.bmp" 40 40 'rgb(200,40,40)'

# The wizard's pages are found by their texts in Wine's trace of window creation; the texts
# are English (the language of the C locale).
trace=$work/setup.trace
page_shown() {
  grep -qF "L\"$1" "$trace"
}
# Waits up to $2 s for the page that shows a text starting with $1, and for it to be drawn.
wait_for_page() {
  local deadline=$((SECONDS + $2))
  until page_shown "$1"; do
    [ $SECONDS -lt $deadline ] || fail "the installer showed no page \"$1\" (see $trace)"
    kill -0 "$setup_pid" 2>/dev/null || fail "the installer ended before its page \"$1\""
    sleep 0.1
  done
  sleep 0.5
}
# The same, then presses the page's default button.
next_page() {
  wait_for_page "$@"
  xdotool key --window "$window" Return
}

started=$SECONDS
(cd "$stray" && LC_ALL=C.UTF-8 WINEDEBUG=-all,+win exec wine "$setup" >"$trace" 2>&1) &
setup_pid=$!
window=$(wait_for_window "$title Setup" 5) ||
  fail "the installer showed no window \"$title Setup\" within 5 s"
echo "ok: its window \"$title Setup\" within $((SECONDS - started)) s"
wait_for_page 'This installs' 5
import -window "$window" -strip -define png:exclude-chunks=date,time "$work/installer.png"
next_page 'This installs' 5
echo "ok: its first page says what it installs ($work/installer.png)"
next_page 'Space required' 10
echo "ok: its second page says where, in a folder that can be changed, and the space it takes"
next_page 'Completing ' 60
echo "ok: installed, with its progress; its last page: \"Play $title now\" ticked, Finish"
wait "$setup_pid" || fail "the installer ended with $?"
wait_for_window "$caption" 30 >/dev/null || fail "the last page started no window \"$caption\""
own_pictures_shown "$work/started-screenshot.png" ||
  fail "the game its last page started does not show its own pictures (see $work/started-screenshot.png)"
echo "ok: the last page starts the game in its install folder, and it plays its own pictures"
end_wine

for file in fimbo.exe pozadie.bmp fimbo.bmp kluc0.bmp kluc1.bmp kluc2.bmp kluc3.bmp README.txt \
  LICENSE.txt; do
  cmp -s "$unpacked/$file" "$installed/$file" ||
    fail "the installer did not install $file as the zip holds it"
done
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller in $installed"
echo "ok: installed for this user alone into $installed: the zip's files and the uninstaller"

[ -f "$shortcut" ] || fail "no Start-menu shortcut \"$title.lnk\""
# The shortcut's texts (UTF-16), each after the one character of its length: its description,
# working folder and target.
strings -el "$shortcut" >"$work/shortcut.txt"
shortcut_holds() {
  text=$1 awk 'substr($0, 2) == ENVIRON["text"] { found = 1 } END { exit !found }' \
    "$work/shortcut.txt"
}
install_folder=$(winepath -w "$installed")
shortcut_holds "$install_folder\\fimbo.exe" && shortcut_holds "$install_folder" ||
  fail "the shortcut does not start $install_folder\\fimbo.exe in $install_folder: $(cat "$work/shortcut.txt")"
shortcut_plays_its_own_pictures "$shortcut" "$title.lnk" "$stray" "$work/shortcut-screenshot.png"
echo "ok: the Start-menu shortcut \"$title\" starts the game in its install folder"
end_wine

# "Installed apps": the entry's values, as the prefix's registry holds them.
entry_is() {
  local value
  value=$(user_reg_value "$uninstall_key" "$1")
  [ "$value" = "$2" ] || fail "\"Installed apps\": $1 is \"$value\", not \"$2\""
}
entry_is DisplayName "$title"
entry_is DisplayVersion "$version"
entry_is Publisher "$publisher"
entry_is DisplayIcon "$install_folder\\fimbo.exe,0"
entry_is InstallLocation "$install_folder"
entry_is UninstallString "\"$install_folder\\uninstall.exe\""
entry_is QuietUninstallString "\"$install_folder\\uninstall.exe\" /S"
# The size in KiB, as Windows counts a folder's: each file's size, rounded up to a KiB.
size=0
for file in "$installed"/*; do
  size=$((size + ($(stat -c %s "$file") + 1023) / 1024))
done
estimated=$(user_reg_value "$uninstall_key" EstimatedSize)
[ "$estimated" -ge $((size - 10)) ] && [ "$estimated" -le $((size + 10)) ] ||
  fail "\"Installed apps\": EstimatedSize is $estimated KiB, the folder $size KiB"
entries=$(grep -c -i -F 'DisplayName"="Fimbo' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" |
  awk -F : '{ sum += $2 } END { print sum }')
[ "$entries" = 1 ] || fail "\"Installed apps\" has $entries entries named as the game, not 1"
echo "ok: \"Installed apps\": $title $version by $publisher, its icon fimbo.exe's, $estimated KiB"

# A later version over it, installed silently: built from the same files with the next patch
# version.
IFS=. read -r major minor patch <<<"$version"
next_version=$major.$minor.$((patch + 1))
next_setup=$work/fimbo-$next_version-setup.exe
makensis -V1 -INPUTCHARSET UTF8 -DVERSION="$next_version" \
  -DSOURCE_DIR="$build/package/$windows_folder" -DICON_FILE="$build/cross/icon/fimbo.ico" \
  -DWELCOME_BITMAP="$build/installer-welcome.bmp" -DOUT_FILE="$next_setup" \
  "$build/cross/packaging/fimbo.nsi"
(cd "$stray" && wine "$next_setup" /S) || fail "$(basename "$next_setup") /S ended with $?"
end_wine
entry_is DisplayVersion "$next_version"
entries=$(grep -c -i -F 'DisplayName"="Fimbo' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" |
  awk -F : '{ sum += $2 } END { print sum }')
[ "$entries" = 1 ] || fail "after version $next_version over $version, $entries entries"
[ -f "$installed/fimbo.exe" ] && [ -f "$shortcut" ] ||
  fail "version $next_version over $version lost the game or its shortcut"
echo "ok: version $next_version over $version, silently (/S): one entry, of $next_version"

# The uninstaller copies itself away to remove its folder, and ends at once: the copy has done
# its work when the Wine server has no process left.
(cd "$stray" && wine "$installed/uninstall.exe" /S) || fail "uninstall.exe /S ended with $?"
timeout 60 wineserver -w || fail "the uninstaller did not end within 60 s"
# Its copy, in the user's Temp folder, is removed when Windows starts again (wineboot -r).
wineboot -r >/dev/null 2>&1
timeout 60 wineserver -w || fail "Wine did not restart within 60 s"
after=$(wine_snapshot)
# Left behind may be only the key that holds every user's "Installed apps" entries (Windows has
# it, a fresh Wine prefix not), and the copy's empty folder in Temp (Wine removes the folder
# before its file).
added=$(LC_ALL=C comm -13 <(echo "$before") <(echo "$after") |
  grep -v -x -F '[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]' || true)
temp=$(sed -n 's|^\(drive_c/users/[^/]*/Temp/~nsu[0-9]*\.tmp\)$|\1|p' <<<"$added")
if [ -n "$temp" ] && [ -z "$(ls -A "$WINEPREFIX/$temp")" ]; then
  added=$(grep -v -x -F "$temp" <<<"$added" || true)
fi
[ -z "$added" ] || fail "uninstall.exe /S left behind:"$'\n'"$added"
left=$(grep -i -E 'Fimbo|kluce|k\\x13e' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" || true)
left+=$(cd "$WINEPREFIX" && find drive_c -iname '*fimbo*')
[ -z "$left" ] || fail "uninstall.exe /S left traces of the game:"$'\n'"$left"
echo "ok: uninstall.exe /S removes every file, folder, shortcut and key"
# The prefix is made anew each time: it goes on success (it is kept, to be looked into, when a
# check fails).
end_wine
rm -rf "$WINEPREFIX"

echo "The player's installer passed"
