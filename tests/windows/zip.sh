#!/usr/bin/env bash
# The Windows zip (scripts/test-windows runs it): one top-level folder, its own name without
# .zip, of the exe, the six pictures, README.txt and LICENSE.txt (the MIT licence).
#
# Usage: tests/windows/zip.sh [BUILD_DIR]    (default: build/windows)
# shellcheck disable=SC2154 # the release's names and what windows-test.sh sets
set -euo pipefail
build=$(realpath -m "${1:-build/windows}")
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/windows-test.sh
source scripts/lib/windows-test.sh "$build" zip

echo "== what the zip holds"
top=$(unzip -Z1 "$package" | cut -d / -f 1 | sort -u | paste -sd ' ')
[ "$top" = "$windows_folder" ] || fail "the zip's top level holds \"$top\", not one folder $windows_folder/"
held=$(cd "$unpacked" && ls | sort | paste -sd ' ')
[ "$held" = "LICENSE.txt README.txt fimbo.bmp fimbo.exe kluc0.bmp kluc1.bmp kluc2.bmp kluc3.bmp pozadie.bmp" ] ||
  fail "the zip holds \"$held\""
grep -q '^MIT License' "$unpacked/LICENSE.txt" || fail "LICENSE.txt is not the MIT licence"
echo "ok: $windows_folder/ holding $held"

echo "The Windows zip passed"
