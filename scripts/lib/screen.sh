# Sourced by the scripts that play the game on an X display (scripts/lib/xvfb.sh) and look at
# what it shows.
#
#   running PID          succeeds while process PID runs (not ended, nor ended and unreaped)
#   wait_for_x_window SECONDS PID [--caption CAPTION] SEARCH...
#                        prints the id of the first viewable window that `xdotool search
#                        SEARCH...` finds, waiting up to SECONDS; with --caption, only a window
#                        whose _NET_WM_NAME is CAPTION (SDL writes its caption there alone,
#                        where xdotool's --name does not look). Fails at once when process PID
#                        ends (PID "": no process to watch).
#   client_area_shows PICTURES WIDTH HEIGHT LEFT TOP SCREENSHOT SECONDS
#                        succeeds when the screen's WIDTH x HEIGHT client area at LEFT, TOP shows,
#                        below the keys' reach, the background of folder PICTURES with its figure
#                        at the bottom left (its top-left colour transparent), and the window's
#                        grey beyond the 800 x 600 playfield; waits up to SECONDS for the first
#                        frame (until then the playfield is white). The last screenshot is left
#                        in SCREENSHOT, what was expected and what was shown beside it.

running() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) && [[ $state != Z* ]]
}

wait_for_x_window() {
  local deadline=$((SECONDS + $1)) pid=$2 caption='' id
  shift 2
  if [ "${1:-}" = --caption ]; then
    caption=$2
    shift 2
  fi
  while [ $SECONDS -lt "$deadline" ]; do
    for id in $(LC_ALL=C.UTF-8 xdotool search "$@" 2>/dev/null); do
      if [ -n "$caption" ] && [ "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null)" != \
        "_NET_WM_NAME(UTF8_STRING) = \"$caption\"" ]; then
        continue
      fi
      if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "$id"
        return 0
      fi
    done
    [ -z "$pid" ] || running "$pid" || return 1
    sleep 0.1
  done
  return 1
}

client_area_shows() {
  local pictures=$1 width=$2 height=$3 left=$4 top=$5 shot=$6 deadline=$((SECONDS + $7))
  local expected=${6%.png}.expected.png shown=${6%.png}.shown.png
  local figure_height transparent key_height band_top
  # The keys' top edge stays within 0 ... 400: below that, the background and the figure alone.
  figure_height=$(identify -format '%h' "$pictures/fimbo.bmp")
  transparent=$(convert "$pictures/fimbo.bmp" -format '%[pixel:p{0,0}]' info:)
  key_height=$(identify -format '%h' "$pictures/kluc1.bmp")
  band_top=$((400 + key_height))
  convert -size "${width}x$height" 'xc:rgb(240,240,240)' "$pictures/pozadie.bmp" -geometry +0+0 \
    -composite \( "$pictures/fimbo.bmp" -transparent "$transparent" \) \
    -geometry "+0+$((600 - figure_height))" -composite \
    -crop "${width}x$((height - band_top))+0+$band_top" +repage "$expected"
  while [ $SECONDS -lt "$deadline" ]; do
    import -window root "$shot"
    convert "$shot" -crop "${width}x$((height - band_top))+$left+$((top + band_top))" +repage \
      "$shown"
    if [ "$(compare -metric AE "$expected" "$shown" null: 2>&1)" = 0 ]; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}
