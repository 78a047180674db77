# Sourced by the scripts that keep what they built outside the clone, for every clone and every
# run on this machine (SDL2 for Windows and the web, the Wine prefix, the tests' run times).
#
#   FIMBO_CACHE                    the folder: ${XDG_CACHE_HOME:-$HOME/.cache}/fimbo
#   recipe_hash TEXT...            a short hash of TEXT: what a kept thing is made with, so that
#                                  another recipe is kept apart and never mistaken for it
#   build_once DIR COMMAND...      unless DIR is there, runs COMMAND TEMP, which must make
#                                  TEMP/made, and renames that to DIR
#   with_kept_test_costs BUILD_DIR COMMAND...
#                                  runs COMMAND, a ctest run in BUILD_DIR, with the tests'
#                                  times of the last run of that build's name on this machine,
#                                  so that ctest starts the longest first (and the last run's
#                                  failures), and keeps the times of this run
#
# build_once builds in a folder of its own beside DIR and renames the result into place, so DIR
# is there whole or not at all: an interrupted build leaves none, and of two runs building the
# same DIR at once the first to finish keeps its own, the other throws its away.

FIMBO_CACHE=${XDG_CACHE_HOME:-${HOME:?HOME is not set}/.cache}/fimbo

recipe_hash() {
  printf '%s\n' "$@" | sha256sum | cut -c 1-12
}

build_once() {
  local dir=$1
  shift
  [ -d "$dir" ] && return 0
  mkdir -p "$(dirname "$dir")"
  # What a run killed outright left behind: a day old, no build is still at it.
  find "$(dirname "$dir")" -maxdepth 1 -name "$(basename "$dir").building.*" -mmin +1440 \
    -exec rm -rf {} + 2>/dev/null || true
  local temp
  temp=$(mktemp -d "$dir.building.XXXXXX")
  (
    trap 'rm -rf "$temp"' EXIT
    "$@" "$temp"
    [ -d "$temp/made" ] || { echo "error: $* made nothing" >&2; exit 1; }
    # rename(2) will not replace a folder that holds something: a run that finished first wins.
    mv -T "$temp/made" "$dir" 2>/dev/null || [ -d "$dir" ]
  )
}

with_kept_test_costs() {
  local costs=$1/Testing/Temporary/CTestCostData.txt status=0 kept
  kept=$FIMBO_CACHE/test-costs-$(basename "$1").txt
  shift
  if [ -f "$kept" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$kept" "$costs"
  fi
  "$@" || status=$?
  if [ -f "$costs" ]; then
    mkdir -p "$FIMBO_CACHE"
    cp "$costs" "$kept.$$" && mv "$kept.$$" "$kept"
  fi
  return "$status"
}
