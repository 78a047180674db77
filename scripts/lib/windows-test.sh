# Sourced by the Windows tests (tests/windows/*.sh, run by scripts/test-windows): what they share.
# `source scripts/lib/windows-test.sh BUILD_DIR NAME` (from the source tree) sets:
#   build, and the release's names (release-names: version, title, msi_file, ...);
#   work        BUILD_DIR/test/NAME, made empty
#   package     the zip; unpacked: its folder, unzipped into BUILD_DIR/test/unzipped once
#   wine_prefix the Wine prefix the tests share (copied once from the one kept outside the
#               clone, scripts/lib/wine-prefix.sh); the installers' tests make fresh ones beside
#               it (fresh_wine_prefix)
#   caption     the game's window caption; box_title, its message boxes'
# and starts a private Xvfb, ended on exit with Wine and any game started by start_game.
# shellcheck shell=bash disable=SC2154,SC2034 # the release's names: assigned by the
# release-names; what this sets: used by the scripts that source it

build=$(realpath -m "${1:-build/windows}")
test_name=${2:?a test name}
wine_prefix=$build/wine-prefix

# shellcheck source=scripts/lib/xvfb.sh
source scripts/lib/xvfb.sh
# shellcheck source=scripts/lib/screen.sh
source scripts/lib/screen.sh
# shellcheck source=scripts/lib/wine-prefix.sh
source scripts/lib/wine-prefix.sh

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The release's names (CMakeLists.txt), as the build wrote them.
[ -f "$build/cross/release-names" ] ||
  fail "$build/cross/release-names is missing; build with scripts/build-windows"
# shellcheck source=/dev/null
source "$build/cross/release-names"
package=$build/$windows_zip
unpacked=$build/test/unzipped/$windows_folder
if [ ! -d "$unpacked" ]; then
  rm -rf "$build/test/unzipped"
  mkdir -p "$build/test"
  unzip -q "$package" -d "$build/test/unzipped" || fail "$package does not unzip"
fi
work=$build/test/$test_name
rm -rf "$work"
mkdir -p "$work"

caption="$title - Orlenda"
box_title=Fimbo

export WINEPREFIX=$wine_prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would offer to download them.
export WINEDLLOVERRIDES='mscoree,mshtml='

game_pid=
end_wine() {
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
  fi
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
cleanup() {
  end_wine
  stop_xvfb
}
start_xvfb
trap cleanup EXIT

if [ ! -f "$wine_prefix/ready" ]; then
  copy_kept_wine_prefix "$wine_prefix"
  touch "$wine_prefix/ready"
fi

# Switches to a Wine prefix made anew, $wine_prefix-$1, so that what an installer leaves behind
# shows against a clean one. Wine's menu builder, which would copy shortcuts into this machine's
# own menus, is off. Sets user_dir (the user's folder in it).
fresh_wine_prefix() {
  end_wine
  export WINEPREFIX=$wine_prefix-$1
  export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
  copy_kept_wine_prefix "$WINEPREFIX"
  user_dir=$WINEPREFIX/drive_c/users/$(whoami)
}

# Sees the game's window from the Windows side (under Wine, beside the game); kept beside the
# Wine prefix, and built again when its source changes.
list_windows=$build/list_windows.exe
if [ ! -f "$list_windows" ] || [ tests/windows/list_windows.cpp -nt "$list_windows" ]; then
  x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -static \
    -o "$list_windows" tests/windows/list_windows.cpp
fi

# Starts fimbo.exe in directory $1 (standard output and error into $1/output), sets game_pid;
# $2: another fimbo.exe, started by its full path.
start_game() {
  (cd "$1" && exec wine "${2:-fimbo.exe}" >output 2>&1) &
  game_pid=$!
}

# Prints the id of the viewable X window whose name matches $1 exactly, waiting up to $2 s.
wait_for_window() {
  wait_for_x_window "$2" "$game_pid" --name "^$1\$"
}

# Dismisses the message box $1 and sets exit_code to the game's exit code, waiting up to $2 s.
# Space presses the box's one button; a key sent just as the box appears can be lost, so it is
# sent again while the game still runs. (Return would close the box on key-down and leave a key
# down for the next program on the same Wine server.)
dismiss_box() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt "$deadline" ]; do
    xdotool key --window "$1" space 2>/dev/null || true
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      if ! kill -0 "$game_pid" 2>/dev/null; then
        exit_code=0
        wait "$game_pid" || exit_code=$?
        game_pid=
        return 0
      fi
      sleep 0.1
    done
  done
  return 1
}

# Writes a one-colour 24-bit BMP: file, width, height, colour.
write_picture() {
  convert -size "$2x$3" "xc:$4" -type TrueColor "BMP3:$1"
}

# Waits up to 10 s for the window's client area (801 x 601 at 504, 111) to show the game's own
# background and figure, and the window's grey in the strip right of and below the 800 x 600
# picture; $1 names the screenshot.
own_pictures_shown() {
  client_area_shows "$unpacked" 801 601 504 111 "$1" 10
}

# Opens the Start-menu shortcut $1 (named $2 in failures) from folder $3, as Explorer does (it
# returns, and the game runs on in the Wine server), and checks that the game it starts shows
# its own pictures; $4 names the screenshot.
shortcut_plays_its_own_pictures() {
  local shortcut=$1 name=$2 folder=$3 screenshot=$4
  (cd "$folder" && wine start "$(winepath -w "$shortcut")" >output 2>&1) ||
    fail "start \"$name\" failed"$'\n'"$(cat "$folder/output")"
  wait_for_window "$caption" 30 >/dev/null ||
    fail "the Start-menu shortcut started no window \"$caption\""$'\n'"$(cat "$folder/output")"
  own_pictures_shown "$screenshot" ||
    fail "the game started from the shortcut does not show its own pictures (see $screenshot)"
}

# The files of drive_c (without Windows itself) and the registry's keys, one a line, sorted.
wine_snapshot() {
  {
    (cd "$WINEPREFIX" && find drive_c -path drive_c/windows -prune -o -print)
    grep -h '^\[' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" | sed 's/\] [0-9]*$/]/'
  } | LC_ALL=C sort
}

# A value of a registry key: reg_value KEY NAME (as `reg query` writes it: ASCII texts only).
reg_value() {
  { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# A value of a key of HKEY_CURRENT_USER as the prefix's user.reg holds it, in UTF-8 (a text's
# UTF-16 escapes decoded; a DWORD in decimal): user_reg_value KEY NAME (KEY without
# HKEY_CURRENT_USER\, single backslashes). The Wine server writes user.reg when it ends: call
# end_wine first.
user_reg_value() {
  perl -CSD -ne '
    BEGIN { ($key, $name) = splice(@ARGV, 0, 2); $key =~ s/\\/\\\\/g; }
    if (/^\[(.*)\] \d+$/) { $in = lc($1) eq lc($key); next; }
    next unless $in && /^"\Q$name\E"=(.*)$/;
    $value = $1;
    if ($value =~ /^"(.*)"$/) {
      ($value = $1) =~ s/\\x([0-9a-fA-F]{1,4})|\\(.)/defined $1 ? chr(hex $1) : $2/ge;
    } elsif ($value =~ /^dword:([0-9a-fA-F]+)$/) {
      $value = hex $1;
    }
    print "$value\n";' "$1" "$2" "$WINEPREFIX/user.reg"
}
