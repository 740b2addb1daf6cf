#!/usr/bin/env bash
# The emulated registry's figures: bash bench/registry_bench.sh [BUILD] [SCALE]
#   BUILD  a build of the linux preset (default build/linux), optimised
#   SCALE  1 = the full figures (5,000 values, 8,000 values, a 90 MB hive);
#          0.1 for a quick run
# Prints one line per figure: what, ours, the anchor, and the ratio. It
# asserts nothing about time; the goals are in the anchor column.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/linux}
scale=${2:-1}
mapiemu=$build/emulation/mapiemu
tarnwick=$build/tool/tarnwick
for program in "$mapiemu" "$tarnwick"; do
  [ -x "$program" ] || { echo "registry_bench: $program is not built" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() { awk -v n="$1" -v s="$scale" 'BEGIN { c = int(n * s); print (c < 1 ? 1 : c) }'; }

# Median wall time of RUNS runs of a command, in seconds.
median_seconds() {
  local runs=$1; shift
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( end - start )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] / 1e9 }'
}

# Nanoseconds of one run of a command.
nanoseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( end - start ))
}

median_of() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] / 1e9 }'; }

# Peak resident set of one run, in MiB.
peak_mib() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'
  else
    printf 'n/a'
  fi
}

line() {  # what ours anchor-text anchor-seconds rss
  awk -v what="$1" -v ours="$2" -v anchorText="$3" -v anchor="$4" -v rss="$5" \
    'BEGIN { printf "%-46s ours %8.4f s  %-26s %8.4f s  ratio %6.2f  peak RSS %s MiB\n", what, ours, anchorText, anchor, ours / anchor, rss }'
}

header='Windows Registry Editor Version 5.00'

# A workstation whose Mail key holds N values besides its default.
make_mail_hive() {
  local root=$1 values=$2
  MAPIEMU_ROOT=$root "$mapiemu" init >/dev/null
  awk -v n="$values" -v h="$header" 'BEGIN {
    printf "%s\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Clients]\r\n\r\n", h
    printf "[HKEY_LOCAL_MACHINE\\Software\\Clients\\Mail]\r\n@=\"Microsoft Outlook\"\r\n"
    for (i = 0; i < n; i++) printf "\"Client%d\"=\"C:\\\\Program Files\\\\Client %d\\\\client.exe\"\r\n", i, i
    printf "\r\n" }' >"$root/registry/HKEY_LOCAL_MACHINE.reg"
}

# 1. tarnwick -c reads every value of the Mail key.
values=$(count 5000)
make_mail_hive "$work/mail" "$values"
ours=$(MAPIEMU_ROOT=$work/mail median_seconds 5 "$tarnwick" -c)
rss=$(MAPIEMU_ROOT=$work/mail peak_mib "$tarnwick" -c)
line "tarnwick -c, $values values under Mail" "$ours" "goal" 0.2 "$rss"

# 2. mapiemu reg get on a key of 8,000 values.
values=$(count 8000)
make_mail_hive "$work/get" "$values"
ours=$(MAPIEMU_ROOT=$work/get median_seconds 5 "$mapiemu" reg get 'HKLM\Software\Clients\Mail' "Client$((values - 1))")
rss=$(MAPIEMU_ROOT=$work/get peak_mib "$mapiemu" reg get 'HKLM\Software\Clients\Mail' "Client$((values - 1))")
line "mapiemu reg get, key of $values values" "$ours" "goal" 0.05 "$rss"

# 3. mapiemu reg set on a 90 MB hive, against a cp of the same file.
keys=$(count 30000)
MAPIEMU_ROOT=$work/big "$mapiemu" init >/dev/null
awk -v n="$keys" -v h="$header" 'BEGIN {
  printf "%s\r\n\r\n", h
  for (k = 0; k < n; k++) {
    printf "[HKEY_CURRENT_USER\\Software\\Vendor %d\\Product]\r\n", k
    for (v = 0; v < 30; v++)
      printf "\"Setting%d\"=\"value %d of key %d, long enough to be a real setting: C:\\\\Data\\\\%d\\\\%d\"\r\n", v, v, k, k, v
    printf "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19,1a,1b,\\\r\n"
    printf "  1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,30,31,32,33,34,35,\\\r\n"
    printf "  36,37,38,39,3a,3b,3c,3d,3e,3f\r\n\r\n"
  } }' >"$work/big/registry/HKEY_CURRENT_USER.reg"
hive=$work/big/registry/HKEY_CURRENT_USER.reg
size_mb=$(awk -v b="$(stat -c %s "$hive")" 'BEGIN { printf "%.0f", b / 1e6 }')
cat "$hive" >/dev/null
# A set and a cp of the hive into a new file (as the set writes one) take
# turns, each after the disk has caught up, so both meet the same machine.
set_times=() cp_times=()
for run in 1 2 3 4 5; do
  sync
  set_times+=($(MAPIEMU_ROOT=$work/big nanoseconds "$mapiemu" reg set 'HKCU\Software\Vendor 7\Product' Setting3 REG_SZ "changed $run"))
  rm -f "$work/copy.reg"
  sync
  cp_times+=($(nanoseconds cp "$hive" "$work/copy.reg"))
done
ours=$(median_of "${set_times[@]}")
anchor=$(median_of "${cp_times[@]}")
rss=$(MAPIEMU_ROOT=$work/big peak_mib "$mapiemu" reg set 'HKCU\Software\Vendor 7\Product' Setting3 REG_SZ again)
line "mapiemu reg set, $size_mb MB hive" "$ours" "cp of the hive" "$anchor" "$rss"
ours=$(MAPIEMU_ROOT=$work/big median_seconds 5 "$mapiemu" reg get 'HKCU\Software\Vendor 7\Product' Setting3)
rss=$(MAPIEMU_ROOT=$work/big peak_mib "$mapiemu" reg get 'HKCU\Software\Vendor 7\Product' Setting3)
line "mapiemu reg get, $size_mb MB hive" "$ours" "cp of the hive" "$anchor" "$rss"
