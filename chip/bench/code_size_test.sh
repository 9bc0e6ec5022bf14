#!/usr/bin/env bash
# quendrel-cli's --count-code table (cli/code_size_table.cpp) against the
# figures code_size.sh measures with today's compilers and headers: fails
# when a row drifts by more than a few bytes, skips (77) without avr-gcc and
# arm-none-eabi-gcc, and names a part whose compiler is missing.
#   code_size_test.sh QUENDREL_CLI TABLE.cpp
set -euo pipefail
cli=$1
table=$2
here=$(cd "$(dirname "$0")" && pwd)
slack=16  # bytes: a compiler's point release may move a few
have=0
command -v avr-gcc >/dev/null && command -v avr-size >/dev/null && have=1 || echo "skipped avr: avr-gcc is not installed"
command -v arm-none-eabi-gcc >/dev/null && command -v arm-none-eabi-size >/dev/null && have=1 ||
  echo "skipped cortex-m0 and cortex-m3: arm-none-eabi-gcc is not installed"
if [ "$have" = 0 ]; then
  echo "skipped: neither avr-gcc nor arm-none-eabi-gcc is installed"
  exit 77
fi
measured=$("$here/code_size.sh" "$cli")
# The table's rows: {"avr", "pcm8", DECODER, PLAYER},
rows=$(sed -n 's/^ *{"\([a-z0-9-]*\)", "\([a-z0-9-]*\)", \([0-9]*\), \([0-9]*\)},.*/\1 \2 \3 \4/p' "$table")
[ -n "$rows" ] || { echo "no rows found in $table"; exit 1; }
failed=0
checked=0
while read -r part codec header bytes; do
  column=3
  [ "$header" = player ] && column=4
  held=$(awk -v p="$part" -v c="$codec" -v k="$column" '$1 == p && $2 == c { print $k }' <<<"$rows")
  if [ -z "$held" ]; then
    echo "FAIL: $part $codec $header: $bytes bytes measured, no row in the table"
    failed=1
  elif [ $((bytes > held ? bytes - held : held - bytes)) -gt $slack ]; then
    echo "FAIL: $part $codec $header: $bytes bytes measured, the table holds $held"
    failed=1
  fi
  checked=$((checked + 1))
done <<<"$measured"
echo "$checked figures checked against $table (within $slack bytes)"
exit $failed
