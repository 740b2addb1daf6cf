#!/usr/bin/env bash
# Makes a headless 32-bit Wine prefix at $1: no display, no Mono or Gecko
# installer, quiet; returns once the prefix is complete on disk.
set -euo pipefail
prefix=$1
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i
# The registry reaches the disk when the prefix's server ends.
wineserver -w
test -f "$prefix/system.reg"
