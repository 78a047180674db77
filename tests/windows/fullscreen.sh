#!/usr/bin/env bash
# Full screen under Wine, as a Windows player meets it (scripts/test-windows runs it): Alt+Enter
# makes the window the screen's size, the playfield scaled to the largest size that fits and
# centred on black; the arrows steer; Alt+Enter again puts the window back, 801 x 601 at
# 504, 111; a game won after --fullscreen says "GRATULUJEM" and ends with exit code 0.
#
# Usage: tests/windows/fullscreen.sh [BUILD_DIR]    (default: build/windows)
# shellcheck disable=SC2154 # the release's names and what windows-test.sh sets
set -euo pipefail
build=$(realpath -m "${1:-build/windows}")
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/windows-test.sh
source scripts/lib/windows-test.sh "$build" fullscreen

# The private Xvfb's screen (scripts/lib/xvfb.sh); 801 x 601 scaled to the largest that fits:
# 1080 / 601 of its size, 1439 wide, in the middle.
screen=1920x1080
shown_width=1439
shown_left=$(((1920 - shown_width) / 2))

# Starts fimbo.exe with the options $2... in the folder $1 (its output into $1/output).
start_with() {
  local folder=$1
  shift
  cp "$unpacked/fimbo.exe" "$folder"
  (cd "$folder" && exec wine fimbo.exe "$@" >output 2>&1) &
  game_pid=$!
}

# The game's client area as Windows sees it: WIDTHxHEIGHT+LEFT+TOP.
client_area() {
  wine "$list_windows" | tr -d '\r' | awk -F '\t' -v caption="$caption" '$2 == caption { print $1 }'
}

# Waits up to 10 s for the client area to be $1.
wait_for_client_area() {
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(client_area)" = "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# Whether the screenshot $1 is black everywhere in the area $2 (WxH+X+Y).
all_black() {
  [ "$(convert "$1" -crop "$2" +repage -format '%[fx:maxima]' info:)" = 0 ]
}

echo "== full screen under Wine: Alt+Enter"
played=$work/played
mkdir -p "$played"
start_with "$played"
window=$(wait_for_window "$caption" 30) || fail "no window \"$caption\" appeared"
wait_for_client_area 801x601+504+111 || fail "the window's client area is $(client_area)"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" alt+Return
wait_for_client_area "$screen+0+0" ||
  fail "Alt+Enter: the client area is $(client_area), not the screen's $screen"
# The picture in the middle, black on either side of it; its corners are the picture's.
full=$work/full-screen.png
deadline=$((SECONDS + 10))
until import -window root "$full" && all_black "$full" "${shown_left}x1080+0+0" &&
  all_black "$full" "${shown_left}x1080+$((shown_left + shown_width))+0" &&
  ! all_black "$full" "8x8+$shown_left+0" &&
  ! all_black "$full" "8x8+$((shown_left + shown_width - 8))+1072"; do
  [ $SECONDS -lt $deadline ] || fail "the screen does not show the field centred on black (see $full)"
  sleep 0.2
done
echo "ok: the window fills the screen, the field $shown_width x 1080 at $shown_left, 0 on black ($full)"

# The bottom band, below the keys' reach: only the figure moves there.
band="${shown_width}x200+$shown_left+860"
convert "$full" -crop "$band" +repage "$work/band-before.png"
xdotool keydown --window "$window" Right
sleep 1
xdotool keyup --window "$window" Right
import -window root "$work/moved.png"
convert "$work/moved.png" -crop "$band" +repage "$work/band-after.png"
[ "$(compare -metric AE "$work/band-before.png" "$work/band-after.png" null: 2>&1)" != 0 ] ||
  fail "the right arrow did not move the figure in full screen (see $work/moved.png)"
echo "ok: the right arrow steers in full screen"

xdotool key --window "$window" alt+Return
wait_for_client_area 801x601+504+111 ||
  fail "Alt+Enter again: the client area is $(client_area), not 801x601+504+111"
echo "ok: Alt+Enter again: the window back, 801 x 601 at 504, 111"
end_wine

echo "== a game won in full screen"
# Every key starts across the figure's catch point, which a figure this large holds at
# (600, 320): the game is won in its first tick.
won=$work/won
mkdir -p "$won"
write_picture "$won/pozadie.bmp" 800 600 'rgb(40,120,40)'
write_picture "$won/fimbo.bmp" 600 560 'rgb(200,40,40)'
for frame in 0 1 2 3; do
  write_picture "$won/kluc$frame.bmp" 399 199 'rgb(230,200,40)'
done
# Wine's trace of window creation (WINEDEBUG=+win) holds the texts of the box's controls.
WINEDEBUG=-all,+win start_with "$won" --fullscreen
box=$(wait_for_window "$box_title" 30) || fail "no message box appeared"
[ "$(client_area)" = "$screen+0+0" ] || fail "under the box the client area is $(client_area)"
dismiss_box "$box" 10 || fail "the game did not end after its box was dismissed"
grep -qF 'L"GRATULUJEM" L"Static"' "$won/output" || fail "the message box did not say GRATULUJEM"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after GRATULUJEM, not 0"
echo "ok: --fullscreen: \"GRATULUJEM\" over the full screen, dismissed, exit code 0"
end_wine
