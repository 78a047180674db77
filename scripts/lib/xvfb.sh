# Sourced by scripts that need a private X display (window tests, measurements, screenshots).
#
#   start_xvfb    starts Xvfb on a free display, exports DISPLAY, sets XVFB_PID; fails after 10 s
#   stop_xvfb     ends that Xvfb (by process id) and waits for it
#
# Callers put `trap stop_xvfb EXIT` right after start_xvfb, so the server goes also on failure.

start_xvfb() {
  local display_file
  display_file=$(mktemp)
  # -displayfd: the server picks a free display and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" \
    >/dev/null 2>&1 &
  XVFB_PID=$!
  local tries=0
  while [ ! -s "$display_file" ]; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null || [ $tries -ge 200 ]; then
      echo "error: Xvfb did not start" >&2
      rm -f "$display_file"
      return 1
    fi
    sleep 0.05
    tries=$((tries + 1))
  done
  DISPLAY=":$(head -n 1 "$display_file")"
  export DISPLAY
  rm -f "$display_file"
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}
