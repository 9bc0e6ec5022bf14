#!/bin/bash
# The whole road of a user, in one run of the real Quendrel.exe, with the
# real mouse and keyboard: open a four-channel 24-bit extensible file and
# read its fields, set strips, routes and the channel count on the panel,
# choose 16 bits, press Mix, mark a section on the mix's graph by dragging
# with the left and the right button, play it into the captured audio
# device, export it as C with each layout and sign, save the mix as WAV,
# open that WAV again and read its fields and the panel's set-up. Then every
# file is checked byte for byte: the mix against the mixer's arithmetic and
# against quendrel-cli with the same settings, the sound played against the
# marked frames of the mix, the C files against quendrel-cli (their date
# line by pattern).
#
#   app/e2e/user_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>
#
# Runs on the display and in the Wine prefix already exported (as CTest does
# after scripts/wine-env.sh); without them it makes its own and cleans up.
# The played sound goes to $ALSA_CAPTURE_FILE through ALSA's file device
# (output/testdata/alsa-capture.conf); without it, to the work folder.
set -u

exe=${1:?usage: user_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>}
cli=${2:?usage: user_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>}
exe=$(realpath "$exe") cli=$(realpath "$cli")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$here/e2e_setup.sh" quendrel-road
export ALSA_CONFIG_PATH=${ALSA_CONFIG_PATH:-/usr/share/alsa/alsa.conf:$root/output/testdata/alsa-capture.conf}
export ALSA_CAPTURE_FILE=${ALSA_CAPTURE_FILE:-$work/capture.raw}

fail() {
  echo "road: FAILED: $*" >&2
  echo "road: files in the work folder:" >&2
  ls -la "$work" >&2
  import -window root "$work/failed.png" 2>/dev/null && cp "$work/failed.png" "/tmp/quendrel-road-failed.png" &&
    echo "road: the screen at the failure: /tmp/quendrel-road-failed.png" >&2
  exit 1
}

. "$here/drive_window.sh"
. "$here/drive_panel.sh"
. "$here/graph_e2e.sh"
. "$here/cli_twin.sh"
CSPM_GETMAX=20028
probe_exe=$(dirname "$exe")/window_probe.exe
[ -f "$probe_exe" ] && [ -f "$text_probe_exe" ] || fail "no window_probe.exe or text_probe.exe beside the program"

py() { PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 "$@"; }

# The input: 600 frames of four loud tones at 11025 Hz, 24 bits in an
# extensible fmt chunk. 600 frames are fewer than the mix's graph has pixel
# columns, so every frame has a column of its own and a marker line names
# its frame.
frames=600
py - "$work/road.wav" "$frames" <<'EOF' || fail "could not write road.wav"
import math, struct, sys
from wav_files import chunk, extensible_format, riff, write
amplitude = [8388607, 6000000, 7340032, 8000000]
def s24(v): return struct.pack('<i', v)[:3]
frames = b''.join(b''.join(s24(int(amplitude[c] * math.sin(f / (3.0 + 2.3 * c) + c))) for c in range(4))
                  for f in range(int(sys.argv[2])))
write(sys.argv[1], riff([extensible_format(4, 11025, 24, 24, 0x33), chunk(b'data', frames)]))
EOF

# The information window shows these lines (column 1, "--", column 2) and
# nothing under them. The screen may lag behind the program's painting for a
# moment, so the lines are read again for up to 10 seconds.
info_column2_x=300
# The seconds the information window gives n frames at a rate: three decimals.
seconds_of() { awk -v n="$1" -v rate="$2" 'BEGIN { printf "%.3f", n / rate }'; }

expect_info() {
  local deadline=$((SECONDS + 10)) line column x out text first_lines
  while :; do
    line=0 column=1 x=0 out= first_lines=0
    for text in "$@" --; do
      if [ "$text" = -- ]; then
        # Nothing under the column's last line (the window holds six), unless
        # a long line of the first column runs on there.
        [ $line -ge 6 ] || { [ $column = 2 ] && [ $line -lt $first_lines ]; } ||
          out=$(timeout 20 wine "$text_probe_exe" line $line "" $x </dev/null 2>&1) ||
          { out="line $line of column $column is not empty: $out"; break; }
        first_lines=$line line=0 column=2 x=$info_column2_x out=
        continue
      fi
      out=$(timeout 20 wine "$text_probe_exe" line $line "$text" $x </dev/null 2>&1) ||
        { out="line $line of column $column is not '$text': $out"; break; }
      line=$((line + 1))
      out=
    done
    [ -z "$out" ] && return 0
    [ $SECONDS -lt $deadline ] || fail "the information window: ${out//$'\r'/}"
    sleep 0.2
  done
}

expect_value() {
  local class=$1 id=$2 message=$3 want=$4 got
  got=$(probe send "$class" "$id" "$message")
  [ "$got" = "$want" ] || fail "$class $id answers $message with $got, not $want"
}

expect_enabled() {
  local class=$1 id=$2 want=$3 got
  got=$(probe enabled "$class" "$id")
  [ "$got" = "$want" ] || fail "$class $id is enabled=$got, not $want"
}

# The panel as the program sets it up for a file of n channels: strips below
# n on, with input i and output 0; the others off at 0; input range 0 to
# n - 1; one channel in the mix, two at most when the file has two.
expect_panel_for() {
  local n=$1 i max=1
  [ "$n" -gt 1 ] && max=2
  for i in 0 1 2 3 4 5 6 7; do
    local on=0 input=0
    [ $i -lt "$n" ] && on=1 input=$i
    expect_enabled CustSliderCtrl $((45000 + i)) $on
    expect_enabled CustSpinnerCtrl $((45100 + i)) $on
    expect_enabled CustSpinnerCtrl $((45200 + i)) $on
    expect_value CustSpinnerCtrl $((45100 + i)) $CSPM_GETVALUE $input
    expect_value CustSpinnerCtrl $((45200 + i)) $CSPM_GETVALUE 0
    expect_value CustSpinnerCtrl $((45100 + i)) $CSPM_GETMAX $((n - 1))
  done
  expect_value CustSpinnerCtrl 45250 $CSPM_GETVALUE 1
  expect_value CustSpinnerCtrl 45250 $CSPM_GETMAX $max
}

# Drags with a mouse button (1 left, 3 right) along lane 0 of the mix's
# graph from one client x to another, in a few moves.
drag_on_graph() {
  local button=$1 from=$2 to=$3 y=$((graph_top + 20)) step
  xdo mousemove --sync $((graph_left + from)) $y || fail "could not reach the mix's graph"
  xdo mousedown "$button" || fail "could not press button $button on the graph"
  for step in 1 2 3 4; do
    xdo mousemove --sync $((graph_left + from + (to - from) * step / 4)) $y || fail "could not drag on the graph"
    sleep 0.05
  done
  xdo mouseup "$button" || fail "could not release button $button on the graph"
}

# Reads the markers off the mix's graph, where their two red lines stand in
# lane 0, once the lines have stopped moving: sets marker_start and
# marker_end to the frames of those columns.
read_markers() {
  local deadline=$((SECONDS + 10)) columns before=
  while :; do
    columns=$(probe redcolumns QuendrelGraphWindowClass "$graph_index" 2 | tr '\n' ' ')
    [ "$(wc -w <<<"$columns")" = 2 ] && [ "$columns" = "$before" ] && break
    [ $SECONDS -lt $deadline ] || fail "the mix's graph shows marker lines at [$columns], not two"
    before=$columns
    sleep 0.3
  done
  read -r marker_start marker_end <<<"$(py - "$graph_width" "$frames" $columns <<'EOF'
import sys
width, frames, columns = int(sys.argv[1]), int(sys.argv[2]), [int(c) for c in sys.argv[3:]]
left, right = 4, width - 4   # the lane's inner edges
x_of = [left + (right - left) * f // frames for f in range(frames)]
print(' '.join(str(x_of.index(c)) if c in x_of else '?' for c in columns))
EOF
)"
  case "$marker_start$marker_end" in *'?'*|'') fail "no frame has a marker line's column in [$columns]" ;; esac
}

cd "$work" || fail "no work folder"
wine "$exe" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt" &
app_pid=$!
main=$(wait_window 'Quendrel') || exit 1

# Open the file; its fields, and the panel set up for four channels.
keys_to "$main" alt+f o
choose_file 'Open' "$winwork\\road.wav"
main=$(wait_window 'Quendrel: road.wav') || exit 1
original_lines=("Data size 7200" "Extended PCM format" "Num channels 4" "Samples per sec 11025")
original_column2=(-- "Ave bytes per sec 132300" "Block align 12" "Bits per sample 24, container size 24"
  "Data offset 68" "No. Samples 600")
expect_info "${original_lines[@]}" "${original_column2[@]}"
expect_panel_for 4
echo "road: road.wav opened, its fields and the panel read"

# Two channels; strip 1 into the second; strip 2 reads input 3 (so input 2
# is left out and input 3 comes in twice, both times at fader 3's level),
# strip 3 into the second; faders 0, 2 and 3 pulled down by different
# amounts; 16 bits; Mix.
click_spinner_up 45250
wait_control_value CustSpinnerCtrl 45250 $CSPM_GETVALUE 2
click_spinner_up 45201
wait_control_value CustSpinnerCtrl 45201 $CSPM_GETVALUE 1
click_spinner_up 45203
wait_control_value CustSpinnerCtrl 45203 $CSPM_GETVALUE 1
click_spinner_up 45102
wait_control_value CustSpinnerCtrl 45102 $CSPM_GETVALUE 3
fader0=$(drag_fader_down 45000 9)
fader2=$(drag_fader_down 45002 30)
fader3=$(drag_fader_down 45003 17)
for position in "$fader0" "$fader2" "$fader3"; do
  [ "$position" -lt 100 ] 2>/dev/null || fail "a fader did not come down (faders 0, 2, 3: $fader0 $fader2 $fader3)"
done
[ "$fader0" != "$fader3" ] || fail "faders 0 and 3 ended at the same position $fader0"
click_control BUTTON 45501
wait_control_value BUTTON 45501 $BM_GETCHECK 1
click_control BUTTON 45200
echo "road: mixed to stereo 16 bits, faders 0, 2, 3 at $fader0 $fader2 $fader3"
mix_settings=(--stereo --bits 16 --fader "0=$fader0" --fader "2=$fader2" --fader "3=$fader3"
  --route 1=1:1 --route 2=3:0 --route 3=3:1)

# The fresh mix's markers span it; the Mix button of the information
# window shows the mix's own fields.
expect_info "${original_lines[@]}" "" "Markers: 0, 599 - No. of samples selected: 600 (0.054 s)" "${original_column2[@]}"
click_control BUTTON 20001
mix_lines=("Data size 2400" "Extended PCM format" "Num channels 2" "Samples per sec 11025" "")
mix_column2=(-- "Ave bytes per sec 44100" "Block align 4" "Bits per sample 16, container size 16"
  "Data offset 44" "No. Samples 600")
expect_info "${mix_lines[@]}" "Markers: 0, 599 - No. of samples selected: 600 (0.054 s)" "${mix_column2[@]}"

# Mark a section: the left button pressed near frame 100 and dragged to
# about frame 150 sets the start, the right button pressed near frame 500
# and dragged back to about frame 420 sets the end.
mix_graph_rect
graph_left=$left graph_top=$top graph_width=$((right - left)) graph_index=0/0
[ "$(probe rect QuendrelGraphWindowClass 0/1)" = "$left $top $right $bottom" ] && graph_index=0/1
drag_on_graph 1 $((graph_width * 100 / frames)) $((graph_width * 150 / frames))
drag_on_graph 3 $((graph_width * 500 / frames)) $((graph_width * 420 / frames))
read_markers
[ "$marker_start" -gt 100 ] && [ "$marker_start" -lt 200 ] && [ "$marker_end" -gt 350 ] &&
  [ "$marker_end" -lt 450 ] || fail "the drags left the markers at $marker_start and $marker_end"
expect_info "${mix_lines[@]}" \
  "Markers: $marker_start, $marker_end - No. of samples selected: $((marker_end - marker_start + 1)) ($(seconds_of $((marker_end - marker_start + 1)) 11025) s)" \
  "${mix_column2[@]}"
echo "road: section marked from frame $marker_start to $marker_end"

# Play the mix: the marked section goes to the captured device.
rm -f "$ALSA_CAPTURE_FILE"
keys_to "$main" alt+t p
played=$(((marker_end - marker_start + 1) * 4))
deadline=$((SECONDS + 20))
while [ "$(stat -c %s "$ALSA_CAPTURE_FILE" 2>/dev/null || echo 0)" -lt $played ]; do
  [ $SECONDS -lt $deadline ] || fail "the captured device got $(stat -c %s "$ALSA_CAPTURE_FILE" 2>/dev/null) bytes, not $played"
  sleep 0.1
done
cp "$ALSA_CAPTURE_FILE" "$work/played.raw" || fail "could not keep the captured sound"

# Export the section four times, each layout with each sign, through the
# options dialog (its radio buttons clicked) and the save dialog.
#   export_c <name> <layout radio id> <sign radio id>
export_c() {
  local name=$1 layout=$2 sign=$3 options status radio
  keys_to "$main" alt+f c
  options=$(wait_window 'Dialog') || exit 1
  status=$(probe --in Dialog text EDIT 1008)
  [ "$status" = "2 channels, 16 bits/Sample" ] || fail "the options dialog says '$status'"
  for radio in "$layout" "$sign"; do
    click_dialog_control BUTTON "$radio"
    wait_dialog_check "$radio"
  done
  click_dialog_control BUTTON 1
  wait_gone 'Dialog'
  choose_file 'Save As' "$winwork\\$name"
}
click_dialog_control() {
  read -r left top right bottom <<<"$(probe --in Dialog rect "$1" "$2")"
  [ -n "$bottom" ] || fail "no rectangle for $1 $2 in the options dialog"
  click_at $(((left + right) / 2)) $(((top + bottom) / 2))
}
wait_dialog_check() {
  local deadline=$((SECONDS + 10))
  while [ "$(probe --in Dialog send BUTTON "$1" $BM_GETCHECK)" != 1 ]; do
    [ $SECONDS -lt $deadline ] || fail "radio button $1 of the options dialog is not checked"
    sleep 0.1
  done
}
export_c interleaved.c 1004 1007
export_c interleaved-signed.c 1004 1006
export_c separate.c 1005 1007
export_c separate-signed.c 1005 1006

keys_to "$main" alt+f w
choose_file 'Save As' "$winwork\\road-mix.wav"
echo "road: played, exported four times, saved as road-mix.wav"

# Open the saved mix: a plain PCM file of two 16-bit channels; the panel is
# set up for two channels, keeps 16 bits and the faders where they were.
wait_for_file() {
  local deadline=$((SECONDS + 10))
  while [ ! -s "$1" ]; do
    [ $SECONDS -lt $deadline ] || fail "$1 was not written"
    sleep 0.1
  done
}
wait_for_file "$work/road-mix.wav"
keys_to "$main" alt+f o
choose_file 'Open' "$winwork\\road-mix.wav"
main=$(wait_window 'Quendrel: road-mix.wav') || exit 1
click_control BUTTON 20000
expect_info "Data size 2400" "Format 1 (WAVE_FORMAT_PCM)" "Num channels 2" "Samples per sec 11025" \
  -- "Ave bytes per sec 44100" "Block align 4" "Bits per sample 16" "Data offset 44" "No. Samples 600"
expect_panel_for 2
expect_enabled BUTTON 45500 1
expect_enabled BUTTON 45501 1
expect_value BUTTON 45501 $BM_GETCHECK 1
expect_value CustSliderCtrl 45000 $CSLM_GETPOS "$fader0"
expect_value CustSliderCtrl 45003 $CSLM_GETPOS "$fader3"
echo "road: road-mix.wav opened again, its fields and the panel read"

exit_program "$main" "the program"

# The mix, worked out from the input with the mixer's arithmetic: each input
# scaled by its own channel's fader (truncated toward zero, clipped to 24
# bits), brought to 16 bits by an arithmetic shift, summed per output channel
# and held at the ends of the 16-bit range (the loud tones go beyond it). A
# plain 44-byte PCM header.
py - "$work/road.wav" "$work/expected-mix.wav" "$fader0" "$fader2" "$fader3" <<'EOF' || fail "could not work out the expected mix"
import struct, sys
from wav_files import chunk, pcm_format, riff, write
data = open(sys.argv[1], 'rb').read()[68:68 + 7200]
gain = [int(sys.argv[3]) * 0.01, 1.0, int(sys.argv[4]) * 0.01, int(sys.argv[5]) * 0.01]
routes = [(0, 0), (1, 1), (3, 0), (3, 1)]    # strip k: (input, output)
def saturate16(v): return max(-32768, min(32767, v))
out = bytearray()
for f in range(len(data) // 12):
    values = [int.from_bytes(data[12 * f + 3 * c:12 * f + 3 * c + 3], 'little', signed=True) for c in range(4)]
    sums = [0, 0]
    for channel, output in routes:
        scaled = max(-8388608.0, min(8388607.0, values[channel] * gain[channel]))
        sums[output] += int(scaled) >> 8
    out += struct.pack('<hh', saturate16(sums[0]), saturate16(sums[1]))
write(sys.argv[2], riff([pcm_format(2, 11025, 16), chunk(b'data', bytes(out))]))
EOF
cmp "$work/expected-mix.wav" "$work/road-mix.wav" || fail "the saved mix differs from the mixer's arithmetic"

mkdir "$work/cli" || fail "no folder for the command line's files"
run_cli wav "$winwork\\road.wav" "${mix_settings[@]}" -o "$winwork\\cli\\road-mix.wav"
cmp "$work/road-mix.wav" "$work/cli/road-mix.wav" || fail "quendrel-cli ${mix_settings[*]} saves another mix"

# What played is the marked frames of the mix; the device may add silence.
section_offset=$((44 + marker_start * 4))
cmp -n $played "$work/played.raw" <(tail -c +$((section_offset + 1)) "$work/road-mix.wav") ||
  fail "the sound played is not frames $marker_start to $marker_end of the mix"

# The C files: the date line by pattern, the rest as quendrel-cli writes it.
check_c() {
  local name=$1
  shift
  [ -f "$work/$name" ] || fail "$name was not written"
  expect_date_line "$work/$name"
  run_cli c "$winwork\\road.wav" "${mix_settings[@]}" --first "$marker_start" --last "$marker_end" "$@" \
    -o "$winwork\\cli\\$name"
  same_c "$work/$name" "$work/cli/$name" \
    "$name differs from quendrel-cli ${mix_settings[*]} --first $marker_start --last $marker_end $*"
}
check_c interleaved.c
check_c interleaved-signed.c --signed
check_c separate.c --separate
check_c separate-signed.c --separate --signed
grep -q $'^\\* No. of samples:\t'"$((marker_end - marker_start + 1))"$'\r$' "$work/separate.c" ||
  fail "separate.c does not hold the $((marker_end - marker_start + 1)) frames of the section"

echo "road: passed"
