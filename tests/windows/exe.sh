#!/usr/bin/env bash
# fimbo.exe of the Windows zip under Wine (scripts/test-windows runs it):
#   - it imports only Windows' own DLLs;
#   - its PE header asks for ASLR (high entropy) and DEP, and carries the commit's date; it has
#     the stack protector;
#   - it holds its resources: the icon group (16, 32, 48 and 256 pixels), the version (the
#     project's, with the product's name) and the manifest (common controls 6, DPI setting);
#   - --version and --help answer on standard output with exit code 0, an unknown option with 2;
#   - the pictures as a table: the exe copied alone into an empty folder and started by its full
#     path from another empty folder plays its own pictures (none on disk): the window appears
#     with its caption, its client area 801 x 601 at 504, 111, its class icon the game's, and
#     shows the background with the figure; a folder of six pictures of one's own plays those
#     (all on disk); a folder with one missing names it (some on disk);
#   - pictures that end the game in its first tick bring the "GRATULUJEM" box, and dismissing it
#     ends the game with exit code 0;
#   - with a picture missing, or a picture bomb, the box names the file, and the exit code is 1.
#
# Usage: tests/windows/exe.sh [BUILD_DIR]    (default: build/windows)
# shellcheck disable=SC2154 # the release's names and what windows-test.sh sets
set -euo pipefail
build=$(realpath -m "${1:-build/windows}")
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/windows-test.sh
source scripts/lib/windows-test.sh "$build" exe

echo "== imported DLLs"
# Windows' own: the system's DLLs and the C run-time that every Windows has.
system_dlls='advapi32 comdlg32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 setupapi shell32 user32
  version winmm winspool'
imports=$(x86_64-w64-mingw32-objdump -p "$unpacked/fimbo.exe" |
  sed -n 's/^[[:space:]]*DLL Name: //p')
echo "$imports" | tr '\n' ' '
echo
[ -n "$imports" ] || fail "no imported DLLs found in fimbo.exe"
for dll in $imports; do
  name=$(tr '[:upper:]' '[:lower:]' <<<"${dll%.[dD][lL][lL]}")
  grep -qwF -- "$name" <<<"$system_dlls" || fail "fimbo.exe needs $dll, which Windows does not have"
done
echo "ok: only Windows' own DLLs"

echo "== protections and time stamp in fimbo.exe's PE header"
# Read from the header itself: e_lfanew at 0x3c; after "PE\0\0", the COFF header's TimeDateStamp
# at 8 and, in the 64-bit optional header from 24, DllCharacteristics at 24 + 70.
header_field() { # FILE OFFSET BYTES: the little-endian unsigned number there
  od -An -j "$2" -N "$3" -t "u$3" --endian=little "$1" | tr -d ' '
}
pe=$(header_field "$unpacked/fimbo.exe" 60 4)
[ "$(od -An -c -j "$pe" -N 4 "$unpacked/fimbo.exe" | tr -d ' ')" = 'PE\0\0' ] ||
  fail "fimbo.exe has no PE header at $pe"
[ "$(header_field "$unpacked/fimbo.exe" $((pe + 24)) 2)" = 523 ] || fail "fimbo.exe is not PE32+"
characteristics=$(header_field "$unpacked/fimbo.exe" $((pe + 24 + 70)) 2)
for flag in HIGH_ENTROPY_VA:0x20 DYNAMIC_BASE:0x40 NX_COMPAT:0x100; do
  ((characteristics & ${flag#*:})) || fail "fimbo.exe's DllCharacteristics lack ${flag%:*}"
done
printf 'DllCharacteristics 0x%04x: HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT\n' "$characteristics"
# The stack protector: its failure handler, linked in from libssp's archive only when the
# program's guarded functions call it (the unstripped program's symbols).
symbols=$(x86_64-w64-mingw32-nm "$build/cross/game/fimbo.exe")
grep -qw __stack_chk_fail <<<"$symbols" || fail "fimbo.exe has no stack protector"
# Its time stamp is the release's (the commit's date), not the time of the build.
stamp=$(header_field "$unpacked/fimbo.exe" $((pe + 8)) 4)
release_epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
[ "$stamp" = "$release_epoch" ] || fail "fimbo.exe's time stamp is $(date -u -d "@$stamp")," \
  "not the commit's $(date -u -d "@$release_epoch")"
echo "ok: ASLR (high entropy), DEP, the stack protector; dated $(date -u -d "@$stamp")"

echo "== resources of fimbo.exe"
exe=$unpacked/fimbo.exe
resources=$(wrestool -l "$exe")
echo "$resources"
# The icon group: its images as icotool sees them in the .ico that wrestool puts back together.
wrestool -x --type=14 "$exe" >"$work/fimbo.ico" || fail "fimbo.exe has no icon group"
sizes=$(icotool -l "$work/fimbo.ico" | sed -n 's/.*--width=\([0-9]*\).*--bit-depth=32.*/\1/p' |
  paste -sd ' ')
[ "$sizes" = "16 32 48 256" ] || fail "the icon holds the 32-bit sizes \"$sizes\", not 16 32 48 256"
echo "ok: icon group, 32-bit images of 16, 32, 48 and 256 pixels"
# The version: its texts, one a line (UTF-16 in the resource), and the project's version.
version=$(cat "$build/cross/version")
wrestool -x --raw --type=16 "$exe" | iconv -f UTF-16LE -t UTF-8 | tr '\0' '\n' |
  grep -a . >"$work/version.txt" || fail "fimbo.exe has no version resource"
version_value() {
  awk -v key="$1" 'found { print; exit } $0 ~ key "$" { found = 1 }' "$work/version.txt"
}
for key in FileVersion ProductVersion; do
  [ "$(version_value "$key")" = "$version" ] ||
    fail "$key is \"$(version_value "$key")\", not the project's version $version"
done
[ "$(version_value ProductName)" = "$title" ] ||
  fail "ProductName is \"$(version_value ProductName)\""
for key in FileDescription LegalCopyright; do
  [ -n "$(version_value "$key")" ] || fail "the version resource has no $key"
done
echo "ok: version $version, product \"$title\", description, copyright"
wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml" ||
  fail "fimbo.exe has no manifest"
for part in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
  '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">false</dpiAware>' \
  '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'; do
  grep -qF -- "$part" "$work/manifest.xml" || fail "the manifest lacks: $part"
done
echo "ok: manifest: common controls 6, not DPI aware (Windows scales the window), Windows 10 and 11"

echo "== options"
options=$work/options
mkdir -p "$options"
answer=$(cd "$options" && wine "$exe" --version 2>&1 | tr -d '\r') ||
  fail "--version ended with $?: $answer"
[ "$answer" = "fimbo $version" ] || fail "--version says \"$answer\", not \"fimbo $version\""
answer=$(cd "$options" && wine "$exe" --help 2>&1 | tr -d '\r') || fail "--help ended with $?"
[[ $answer == "Usage: fimbo [--fullscreen | --help | --version]"* ]] || fail "--help says \"$answer\""
status=0
answer=$(cd "$options" && wine "$exe" --full 2>&1 | tr -d '\r') || status=$?
[ "$status" = 2 ] || fail "an unknown option ended with $status, not 2"
[[ $answer == 'fimbo: unknown option "--full"'* ]] || fail "an unknown option: \"$answer\""
echo "ok: --version, --help (exit code 0) and an unknown option (exit code 2)"
end_wine

echo "== the window under Wine: the exe alone, started by its full path from another folder"
game=$unpacked
alone=$work/alone
started_in=$work/elsewhere
mkdir -p "$alone" "$started_in"
cp "$game/fimbo.exe" "$alone"
start_game "$started_in" "$alone/fimbo.exe"
wait_for_window "$caption" 30 >/dev/null ||
  fail "no window \"$caption\" appeared"$'\n'"$(cat "$started_in/output")"
geometry=$(wine "$list_windows" | tr -d '\r' |
  awk -F '\t' -v caption="$caption" '$2 == caption { print $1 }')
[ "$geometry" = 801x601+504+111 ] ||
  fail "the client area of \"$caption\" is \"$geometry\", not 801x601+504+111"
echo "ok: window \"$caption\", client area 801 x 601 at 504, 111"

# The window has no icon of its own, so the one it shows is its class icon, which Wine puts in
# the X window's _NET_WM_ICON (as width, height, then 0xAARRGGBB pixels; the 32-pixel image
# first). (A program beside the game cannot read another's class icon under Wine.)
window=$(wait_for_window "$caption" 5)
xprop -id "$window" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
  sed -e 's/^_NET_WM_ICON=//' -e 's/, /\n/g' | head -n $((2 + 32 * 32)) >"$work/window-icon"
{
  echo 32
  echo 32
  convert "$work/fimbo.ico[1]" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
} >"$work/expected-icon"
cmp -s "$work/window-icon" "$work/expected-icon" ||
  fail "the window's class icon is not the game's 32-pixel icon (see $work/window-icon)"
echo "ok: the window's class icon is the game's"

own_pictures_shown "$work/screenshot.png" ||
  fail "the window does not show its own background and figure (see $work/screenshot.png)"
echo "ok: its own background and figure on the screen ($work/screenshot.png)"
end_wine

# Wine's trace of window creation (WINEDEBUG=+win) holds the texts of the box's controls.
box_shows() {
  grep -qF "L\"$2\" L\"Static\"" "$1/output"
}

# Starts the game in folder $1 under that trace, waits for its message box, dismisses it, and
# checks that the box said $2 and that the game ended with exit code $3; $4 names the case.
box_ends_the_game() {
  local folder=$1 message=$2 code=$3 case=$4 box
  WINEDEBUG=-all,+win start_game "$folder"
  box=$(wait_for_window "$box_title" 30) ||
    fail "no message box appeared $case"$'\n'"$(grep -v trace: "$folder/output")"
  dismiss_box "$box" 10 || fail "the game did not end after its box was dismissed"
  box_shows "$folder" "$message" || fail "the message box did not say: $message"
  [ "$exit_code" = "$code" ] || fail "exit code $exit_code $case, not $code"
}

echo "== six pictures of one's own: the game won in its first tick"
# Every key starts across the figure's catch point, which a figure this large holds at
# (600, 320).
won=$work/won
mkdir -p "$won"
cp "$game/fimbo.exe" "$won"
write_picture "$won/pozadie.bmp" 800 600 'rgb(40,120,40)'
write_picture "$won/fimbo.bmp" 600 560 'rgb(200,40,40)'
for frame in 0 1 2 3; do
  write_picture "$won/kluc$frame.bmp" 399 199 'rgb(230,200,40)'
done
box_ends_the_game "$won" GRATULUJEM 0 "after GRATULUJEM"
echo "ok: \"GRATULUJEM\", dismissed, exit code 0"
end_wine

echo "== some pictures of one's own: one missing"
missing=$work/missing
mkdir -p "$missing"
cp "$game"/{fimbo.exe,pozadie.bmp,fimbo.bmp,kluc0.bmp,kluc1.bmp,kluc3.bmp} "$missing"
box_ends_the_game "$missing" 'Unable to open file \"kluc2.bmp\"' 1 "after a missing picture"
echo "ok: the box says: Unable to open file \"kluc2.bmp\"; dismissed, exit code 1"
end_wine

echo "== a picture bomb"
# shellcheck source=scripts/lib/picture-bombs.sh
source scripts/lib/picture-bombs.sh
bomb=$work/bomb
mkdir -p "$bomb"
cp "$game"/{fimbo.exe,pozadie.bmp,fimbo.bmp,kluc1.bmp,kluc2.bmp,kluc3.bmp} "$bomb"
write_bomb "$bomb/kluc0.bmp"
box_ends_the_game "$bomb" 'Wrong image format: \"kluc0.bmp\"' 1 "after the picture bomb"
echo "ok: the box says: Wrong image format: \"kluc0.bmp\"; dismissed, exit code 1"
end_wine

echo "fimbo.exe under Wine passed"
