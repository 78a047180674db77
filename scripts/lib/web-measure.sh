# Sourced by the scripts that measure the web page in Chromium (scripts/measure-web,
# scripts/trace-web), from the project's top folder.
#
#   prepare_web_measurement    builds the site and the floor program (bench/web_floor.cpp,
#                              measured beside the game), installs the tests' node modules, sets
#                              site and floor (the folders of the site and of the floor's
#                              build) and changes into tests/web, where the measuring scripts are
# shellcheck shell=bash disable=SC2034 # site and floor: used by the scripts that source it

prepare_web_measurement() {
  scripts/build-web >/dev/null
  NODE_PATH=/usr/share/nodejs cmake --build build/web/game --target web_floor >/dev/null
  floor=$(realpath build/web/game)
  site=$(realpath build/web/site)
  command -v npm >/dev/null || scripts/install-deps optional/npm
  cd tests/web || return
  npm ci --no-audit --no-fund --loglevel=error
}
