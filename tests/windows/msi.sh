#!/usr/bin/env bash
# The deployers' installer, fimbo-VERSION.msi, under Wine (scripts/test-windows runs it), in a
# fresh Wine prefix: it asks for no administrator; `msiexec /i fimbo-VERSION.msi /qn` installs
# the zip's files for this user, with a Start-menu shortcut that starts the game in its install
# folder, where it plays its own pictures; "Installed apps" has one entry with the name,
# version, publisher and icon; the player's installer, started silently beside it, refuses and
# installs nothing; a later version installed over it leaves one entry, of that version;
# `msiexec /x` removes every file, folder, shortcut and key.
#
# Usage: tests/windows/msi.sh [BUILD_DIR]    (default: build/windows)
# shellcheck disable=SC2154 # the release's names and what windows-test.sh sets
set -euo pipefail
build=$(realpath -m "${1:-build/windows}")
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/windows-test.sh
source scripts/lib/windows-test.sh "$build" msi
installer=$build/$msi_file

echo "== the installer: $msi_file"
# Per user, no administrator: no ALLUSERS, and the summary's word count (property 15) says that
# no elevated privileges are needed (8), so Windows asks for none.
msiinfo export "$installer" Property | tr -d '\r' | grep -q '^ALLUSERS' &&
  fail "the installer sets ALLUSERS: it would install for every user"
word_count=$(msiinfo export "$installer" _SummaryInformation | tr -d '\r' | awk '$1 == 15 { print $2 }')
[ $((${word_count:-0} & 8)) = 8 ] ||
  fail "the installer's word count $word_count asks for elevated privileges"
echo "ok: the installer is per user and asks for no administrator (word count $word_count)"
fresh_wine_prefix msi
installed=$user_dir/AppData/Local/Programs/Fimbo
shortcut=$user_dir/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/$title_ascii.lnk
# A product or upgrade code as Windows Installer writes it in its keys: the first three groups
# reversed, each byte of the other two with its digits swapped.
packed_code() {
  local hex=${1//[\{\}-]/} packed rest
  packed=$(rev <<<"${hex:0:8}")$(rev <<<"${hex:8:4}")$(rev <<<"${hex:12:4}")
  rest=${hex:16}
  while [ -n "$rest" ]; do
    packed+=${rest:1:1}${rest:0:1}
    rest=${rest:2}
  done
  echo "$packed"
}
# The "Installed apps" entries named as the game, in every view of the registry: "KEY\tVERSION".
uninstall_entries() {
  local root
  for root in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
    { wine reg query "$root" /s 2>/dev/null || true; } | tr -d '\r' | awk -v title="$title_ascii" '
      /^HKEY_/ { key = $0 }
      $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name[key] = $0 }
      $1 == "DisplayVersion" { version[key] = $3 }
      END { for (k in name) if (name[k] == title) print k "\t" version[k] }'
  done
}
before=$(wine_snapshot)

(cd "$build" && wine msiexec /i "$msi_file" /qn) || fail "msiexec /i $msi_file /qn ended with $?"
for file in fimbo.exe pozadie.bmp fimbo.bmp kluc0.bmp kluc1.bmp kluc2.bmp kluc3.bmp README.txt \
  LICENSE.txt; do
  cmp -s "$unpacked/$file" "$installed/$file" || fail "the installer did not install $file as the zip holds it"
done
[ -f "$shortcut" ] || fail "no Start-menu shortcut \"$title_ascii\""
echo "ok: installed for this user alone into $installed, with the zip's files and a Start-menu shortcut"

entries=$(uninstall_entries)
[ "$(wc -l <<<"$entries")" = 1 ] && [ -n "$entries" ] ||
  fail "\"Installed apps\" has not one entry \"$title_ascii\": \"$entries\""
entry=${entries%%$'\t'*}
for value in "DisplayName=$title_ascii" "DisplayVersion=$version" "Publisher=$publisher"; do
  [ "$(reg_value "$entry" "${value%%=*}")" = "${value#*=}" ] ||
    fail "$entry: ${value%%=*} is \"$(reg_value "$entry" "${value%%=*}")\", not \"${value#*=}\""
done
# The entry's icon, as "Installed apps" shows it for a Windows Installer product: the product's
# ProductIcon, a copy of the game's icon kept by Windows Installer.
product_key="HKCU\\Software\\Microsoft\\Installer\\Products\\$(packed_code "$msi_product_code")"
icon=$(reg_value "$product_key" ProductIcon)
[ -n "$icon" ] || fail "the product has no icon ($product_key)"
cmp -s "$(winepath -u "$icon")" "$build/cross/icon/fimbo.ico" ||
  fail "the product's icon $icon is not the game's"
echo "ok: \"Installed apps\": $title_ascii $version by $publisher, with the game's icon"

# The player's installer beside it would take the MSI's files: it refuses, even silently.
status=0
wine "$build/$setup_file" /S || status=$?
wineserver -w
[ "$status" = 2 ] || fail "$setup_file /S beside the MSI ended with $status, not 2"
[ ! -e "$installed/uninstall.exe" ] || fail "$setup_file /S installed beside the MSI"
echo "ok: $setup_file refuses to install beside the MSI (exit code 2)"

# Started from a folder that holds one picture of another colour: if the shortcut did not start
# the game in its install folder, the game would name the first missing picture there.
shortcut_start=$work/shortcut-start
mkdir -p "$shortcut_start"
write_picture "$shortcut_start/fimbo.bmp" 40 40 'rgb(200,40,40)'
shortcut_plays_its_own_pictures "$shortcut" "$title_ascii.lnk" "$shortcut_start" \
  "$work/shortcut-screenshot.png"
echo "ok: the shortcut starts the game in its install folder, and it plays its own pictures"
end_wine

# A later version over it: built from the same source, with the next patch version and a
# product code of its own.
IFS=. read -r major minor patch <<<"$version"
next_version=$major.$minor.$((patch + 1))
next_code=$(tr '[:lower:]' '[:upper:]' </proc/sys/kernel/random/uuid)
next_msi=$work/fimbo-$next_version.msi
(cd "$build" && wixl -a x64 -D Version="$next_version" -D ProductCode="{$next_code}" \
  -D SourceDir="package/$windows_folder" -D IconFile=cross/icon/fimbo.ico \
  -o "$next_msi" cross/packaging/fimbo.wxs)
wine msiexec /i "$(winepath -w "$next_msi")" /qn || fail "installing version $next_version over it failed"
entries=$(uninstall_entries)
[ "$(wc -l <<<"$entries")" = 1 ] && [ "${entries#*$'\t'}" = "$next_version" ] ||
  fail "after version $next_version over $version, \"Installed apps\" holds: \"$entries\""
[ -f "$installed/fimbo.exe" ] && [ -f "$shortcut" ] ||
  fail "version $next_version over $version lost the game or its shortcut"
echo "ok: version $next_version over $version leaves one entry, of $next_version"

wine msiexec /x "$(winepath -w "$next_msi")" /qn || fail "msiexec /x ended with $?"
end_wine
after=$(wine_snapshot)
# Left behind may be only Windows Installer's own, empty folder and keys of its bookkeeping.
added=$(LC_ALL=C comm -13 <(echo "$before") <(echo "$after") | grep -v -E '(^|[\\/])Installer([\\/]|\]|$)' || true)
[ -z "$added" ] || fail "msiexec /x left behind:"$'\n'"$added"
traces="Fimbo|kluce|$msi_product_code|$next_code|$msi_upgrade_code"
for code in "$msi_product_code" "$next_code" "$msi_upgrade_code"; do
  traces+="|$(packed_code "$code")"
done
left=$(grep -i -E "$traces" "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" || true)
left+=$(cd "$WINEPREFIX" && find drive_c -iname '*fimbo*')
[ -z "$left" ] || fail "msiexec /x left traces of the game:"$'\n'"$left"
echo "ok: msiexec /x removes every file, folder, shortcut and key"
# The prefix is made anew each time: it goes on success (it is kept, to be looked into, when a
# check fails).
rm -rf "$WINEPREFIX"

echo "The MSI installer passed"
