# Sourced by the scripts that build SDL2 for another platform (scripts/build-windows,
# scripts/build-web) from Debian's source package of the SDL2 version installed here.
#
#   kept_sdl2 PLATFORM LOG_DIR RECIPE CONFIGURE...
#                                    sets SDL2_PREFIX to SDL2 built for PLATFORM (static,
#                                    Release), kept in the cache (scripts/lib/cache.sh) as
#                                    sdl2-VERSION-HASH-PLATFORM and built only when it is not
#                                    there; HASH: of RECIPE (the toolchain, the compiler's
#                                    version) and of this recipe. CONFIGURE: the command that
#                                    configures a CMake build for PLATFORM, without -S and -B.
#                                    The build's logs go to LOG_DIR.
#   logged LOG COMMAND...            runs COMMAND with its output into LOG, shown when it fails
#   fetch_sdl2_source DIR VERSION    unpacks libsdl2 VERSION's source package in DIR and sets
#                                    SDL2_SOURCE to its top directory
#
# Fetching adds a deb-src entry for the machine's Debian archive when there is none, and updates
# apt's lists (as root, through sudo when not root).

# shellcheck source=scripts/lib/cache.sh
source "$(dirname "${BASH_SOURCE[0]}")/cache.sh"

sdl2_as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sdl2_as_root=(sudo)
fi

# deb-src twins of the machine's deb entries (deb822 .sources files and one-line lists alike),
# so that `apt-get source` fetches from the same archive and suites as the installed packages.
write_deb_src_entries() {
  local entries
  entries=$(
    shopt -s nullglob
    awk '
      function flush() {
        if (stanza != "" && is_deb && enabled) {
          printf "%sTypes: deb-src\n%s", sep, stanza
          sep = "\n"
        }
        stanza = ""; is_deb = 0; enabled = 1
      }
      BEGIN { enabled = 1 }
      /^[[:space:]]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") is_deb = 1; next }
      /^Enabled:[[:space:]]*no/ { enabled = 0 }
      { stanza = stanza $0 "\n" }
      END { flush() }
    ' /etc/apt/sources.list.d/*.sources
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
    done
    true
  )
  if [ -z "$entries" ]; then
    echo "error: no deb entries in /etc/apt/sources.list* to take a deb-src entry from" >&2
    exit 1
  fi
  # One-line entries cannot go into a .sources file; the two kinds never mix on one machine.
  local target=/etc/apt/sources.list.d/fimbo-deb-src.sources
  if ! grep -q '^Types:' <<<"$entries"; then
    target=/etc/apt/sources.list.d/fimbo-deb-src.list
  fi
  echo "Adding $target for apt-get source"
  "${sdl2_as_root[@]}" tee "$target" <<<"$entries" >/dev/null
}

# Runs a command with its output into the log file $1, which is shown when the command fails.
logged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "error: $* failed; the whole output is in $log" >&2
    exit 1
  fi
}

fetch_sdl2_source() {
  local dir=$1 version=$2
  sdl2_source_listed() {
    apt-cache showsrc libsdl2 2>/dev/null | grep -qxF "Version: $version"
  }
  if ! sdl2_source_listed; then
    if ! grep -qsE '^[[:space:]]*(Types:.*\<deb-src\>|deb-src[[:space:]])' /etc/apt/sources.list \
      /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; then
      write_deb_src_entries
    fi
    "${sdl2_as_root[@]}" apt-get update -q
    if ! sdl2_source_listed; then
      echo "error: Debian's archive has no source package libsdl2 $version" >&2
      exit 1
    fi
  fi
  mkdir -p "$dir"
  (cd "$dir" && logged "${3:-../source.log}" apt-get source -q "libsdl2=$version")
  SDL2_SOURCE=$(find "$dir" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*')
}

sdl2_options=(-DCMAKE_BUILD_TYPE=Release -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF)

# Builds SDL2 in TEMP ($1), installed for its final place $sdl2_build_dir, and leaves the
# installed tree in TEMP/made, as build_once wants it. Reads kept_sdl2's sdl2_* variables.
build_sdl2() {
  local temp=$1
  fetch_sdl2_source "$temp/source" "$sdl2_version" "$sdl2_logs/source.log"
  # Its source and build paths recorded relative to the folder it is built in, wherever that
  # lies (SDL's assertions name their files), so that a release links the same bytes anywhere.
  logged "$sdl2_logs/configure.log" "${sdl2_configure[@]}" -S "$SDL2_SOURCE" -B "$temp/build" \
    -DCMAKE_INSTALL_PREFIX="$sdl2_build_dir" "${sdl2_options[@]}" \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$temp/="
  logged "$sdl2_logs/build.log" cmake --build "$temp/build" -j "$(nproc)"
  DESTDIR=$temp/root logged "$sdl2_logs/install.log" cmake --install "$temp/build"
  mv -T "$temp/root$sdl2_build_dir" "$temp/made"
}

kept_sdl2() {
  local platform=$1 recipe=$3
  sdl2_logs=$(realpath -m "$2")
  shift 3
  sdl2_configure=("$@")
  sdl2_version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev)
  # The command as it reads in any clone: the toolchain's path in this one is no part of it.
  local configure=${sdl2_configure[*]} hash
  hash=$(recipe_hash "$recipe" "${sdl2_options[*]}" "${configure//"$PWD"/.}" \
    "$(declare -f build_sdl2 fetch_sdl2_source)")
  sdl2_build_dir=$FIMBO_CACHE/sdl2-$sdl2_version-$hash-$platform
  if [ ! -d "$sdl2_build_dir" ]; then
    echo "== SDL2 $sdl2_version for $platform (built once, kept in $sdl2_build_dir)"
    mkdir -p "$sdl2_logs"
    build_once "$sdl2_build_dir" build_sdl2
  fi
  SDL2_PREFIX=$sdl2_build_dir
}
