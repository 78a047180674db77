# shellcheck shell=bash
# Sourced by the scripts that build the release's files (scripts/build-deb, build-windows,
# build-web), from the top of the source tree: the same commit gives the same bytes whatever the
# folder, the time, the time zone, the locale, the umask and the user (scripts/test-release
# builds it twice and compares).
#
#   SOURCE_DATE_EPOCH   every time stamp of the release's files: the commit's date (or, outside
#                       a git checkout, the latest release's day in CHANGELOG.md), unless given
#   TZ, LC_ALL, umask   fixed for the tools that read them (zip's times, sort orders, the
#                       modes of the files made)
#   touch_release FILE...          sets each file's time to SOURCE_DATE_EPOCH
#   zip_release ZIP DIR FILE...    ZIP of DIR's FILEs in the order given: every entry's time
#                                  SOURCE_DATE_EPOCH, its mode 755 for folders and programs and
#                                  644 for the rest, no owner
#   at_release_time COMMAND...     runs COMMAND on a clock stopped at SOURCE_DATE_EPOCH
#                                  (libfaketime, Debian's faketime): for a tool that dates what it
#                                  writes by the clock alone
#   name_based_uuid NAMESPACE NAME  the UUID named NAME under NAMESPACE (RFC 4122 version 5,
#                                  SHA-1; upper case, as CMake's string(UUID) writes it): one
#                                  that must be unique, made the same each time from what it names

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=
  if [ -z "$SOURCE_DATE_EPOCH" ]; then
    release_day=$(sed -n 's/^## [0-9][0-9.]* (\([0-9-]*\))$/\1/p' CHANGELOG.md | head -n 1)
    SOURCE_DATE_EPOCH=$(date -u -d "$release_day" +%s)
  fi
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8
umask 022

touch_release() {
  touch -h -d "@$SOURCE_DATE_EPOCH" -- "$@"
}

zip_release() {
  local zip=$1 dir=$2 entry
  shift 2
  (
    cd "$dir" || exit 1
    for entry in "$@"; do
      if [ -d "$entry" ] || [ -x "$entry" ]; then
        chmod 755 -- "$entry"
      else
        chmod 644 -- "$entry"
      fi
    done
    touch_release "$@"
    rm -f -- "$zip"
    # -X: no owner or extra times; the entries' DOS times are the time zone's (TZ=UTC above).
    zip -q -X "$zip" "$@"
  )
}

name_based_uuid() {
  python3 -c 'import sys, uuid
print(str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' "$1" "$2"
}

# libfaketime itself, not the faketime command: that one, run where a faked clock is already in
# force (scripts/test-release's second build), sets its time relative to that clock.
at_release_time() {
  # shellcheck disable=SC2016 # $LIB is the dynamic loader's, not the shell's
  LD_PRELOAD='/usr/$LIB/faketime/libfaketime.so.1'${LD_PRELOAD:+:$LD_PRELOAD} \
    FAKETIME=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S') TZ=UTC "$@"
}
