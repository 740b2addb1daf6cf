#!/usr/bin/env bash
# Makes a headless Wine prefix at $1 of the architecture $2 (win32, the
# default, or win64) with the Wine loader $3 (default: wine): no display, no
# Mono or Gecko installer, quiet; returns once the prefix is complete on disk.
set -euo pipefail
prefix=$1
arch=${2:-win32}
wine=${3:-wine}
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$prefix WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "$arch" = win64 ]; then export WINELOADER=$wine; fi
"$wine" wineboot -i
# The registry reaches the disk when the prefix's server ends.
wineserver -w
test -f "$prefix/system.reg"
