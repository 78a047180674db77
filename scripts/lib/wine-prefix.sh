# Sourced by the Windows tests (scripts/lib/windows-test.sh): the Wine prefixes they play in.
#
#   copy_kept_wine_prefix DIR    makes DIR a new 64-bit Wine prefix whose windows Wine leaves
#                                unmanaged: a copy of the one kept in the cache
#                                (scripts/lib/cache.sh) as wine-prefix-HASH, made once per Wine
#                                version and recipe
#
# Each build folder's tests play in copies of their own, so that no two runs share a prefix (and
# its wineserver), and what an installer leaves behind shows against a clean one. Needs an X
# display (DISPLAY).

# shellcheck source=scripts/lib/cache.sh
source "$(dirname "${BASH_SOURCE[0]}")/cache.sh"

# Makes the prefix in TEMP/made ($1), as build_once wants it.
make_kept_wine_prefix() {
  (
    export WINEPREFIX=$1/made WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko (nothing here needs them, and Wine would offer to download them), and no
    # menu builder: the prefix's shortcuts stay out of this machine's own menus.
    export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
    wineboot --init >/dev/null 2>&1
    # Without a window manager, Wine waits 2 s for one whenever a window is hidden or destroyed;
    # unmanaged windows do not wait (Wine draws their frames itself).
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg"; then
      echo "error: the Wine prefix in $WINEPREFIX did not keep its settings" >&2
      exit 1
    fi
  )
}

copy_kept_wine_prefix() {
  local dir=$1 hash kept
  hash=$(recipe_hash "$(wine --version 2>/dev/null)" "$(declare -f make_kept_wine_prefix)")
  kept=$FIMBO_CACHE/wine-prefix-$hash
  if [ ! -d "$kept" ]; then
    echo "== a Wine prefix (made once, kept in $kept)"
    build_once "$kept" make_kept_wine_prefix
  fi
  rm -rf "$dir"
  cp -a --reflink=auto "$kept" "$dir"
}
