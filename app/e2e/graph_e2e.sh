# The end-to-end test's step on the mix's waveform, sourced by run_e2e.sh
# after drive_window.sh and drive_panel.sh: a stereo file mixed to stereo,
# its section marked with the real mouse on the mix's graph (a left click
# for the start, a right click for the end, then the start marker dragged
# with the left button), the graphs zoomed in with the wheel and the start
# set again to the frame under a click there, the information window's
# marker line read off the screen each time, the section exported as C and
# the mix saved as WAV; then the C file's values compared with the saved
# mix's frames between the markers.
#
#   graph_marker_step    while the program runs, with main set to its window
#   graph_marker_check   once the program has ended

text_probe_exe=$(dirname "$exe")/text_probe.exe
graph_frames=2400

# The frame under client column x of a graph w pixels wide, as the window
# works it out: its lanes' insides run from 4 to w - 4.
graph_frame_at() {
  local x=$1 w=$2
  echo $(((x - 4) * graph_frames / (w - 8)))
}

# Sets left, top, right and bottom to the mix's graph: of the two graphs,
# the lower one.
mix_graph_rect() {
  local a b
  read -r -a a <<<"$(probe rect QuendrelGraphWindowClass 0/0)"
  read -r -a b <<<"$(probe rect QuendrelGraphWindowClass 0/1)"
  [ ${#a[@]} = 4 ] && [ ${#b[@]} = 4 ] || fail "the two graphs are not there"
  if [ "${a[1]}" -gt "${b[1]}" ]; then b=("${a[@]}"); fi
  left=${b[0]} top=${b[1]} right=${b[2]} bottom=${b[3]}
}

# The view both graphs show, as the window works it out: the whole sound
# until the wheel zooms in about column x of a graph w pixels wide, halving
# the frames in view and keeping the frame under the pointer there.
view_first=0 view_frames=$graph_frames
graph_zoom_in() {
  local x=$1 w=$2 under before
  under=$((view_first + (x - 4) * view_frames / (w - 8)))
  view_frames=$((view_frames / 2))
  before=$(((x - 4) * view_frames / (w - 8)))
  view_first=$((under - before))
  [ $view_first -ge 0 ] || view_first=0
  [ $view_first -le $((graph_frames - view_frames)) ] || view_first=$((graph_frames - view_frames))
}

# The frame under client column x of a graph w pixels wide in the view, and
# the first column that shows frame f there.
graph_view_frame_at() {
  echo $((view_first + ($1 - 4) * view_frames / ($2 - 8)))
}
graph_view_column_of() {
  echo $((4 + (($1 - view_first) * ($2 - 8) + view_frames - 1) / view_frames))
}

# Waits up to 10 s for the information window to show the text as its line n
# (from 0) of the first column.
expect_info_line() {
  local n=$1 line=$2 deadline=$((SECONDS + 10)) out
  until out=$(timeout 20 wine "$text_probe_exe" line "$n" "$line" </dev/null 2>&1); do
    [ $SECONDS -lt $deadline ] || fail "the information window does not show '$line': ${out//$'\r'/}"
    sleep 0.2
  done
}

# Waits for the information window's marker line: four lines, an empty one,
# then the markers, their seconds at 11025 Hz and what follows them.
graph_expect_line() {
  local markers=$1 rest=$2 selected line
  selected=${markers##* }
  line="$markers ($(awk -v n="$selected" 'BEGIN { printf "%.3f", n / 11025 }') s)$rest"
  echo "e2e: expecting '$line'"
  expect_info_line 5 "$line"
}

# Writes a stereo 16-bit file of graph_frames frames at 11025 Hz, two tones.
write_graph_sound() {
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$1" "$graph_frames" <<'EOF' ||
import math, struct, sys
from wav_files import chunk, pcm_format, riff, write
frames = b''.join(struct.pack('<hh', int(30000 * math.sin(f / 9.0)), int(25000 * math.sin(f / 40.0)))
                  for f in range(int(sys.argv[2])))
write(sys.argv[1], riff([pcm_format(2, 11025, 16), chunk(b'data', frames)]))
EOF
    fail "could not write $(basename "$1")"
}

graph_marker_step() {
  [ -f "$text_probe_exe" ] || fail "no text_probe.exe beside the program"
  write_graph_sound "$work/marks.wav"
  keys_to "$main" alt+f o
  choose_file 'Open' "$winwork\\marks.wav"
  main=$(wait_window 'Quendrel: marks.wav') || exit 1
  keys_to "$main" alt+t s

  mix_graph_rect
  local w=$((right - left)) y=$(((top + bottom) / 2))
  local first=$((4 + (w - 8) / 5)) end=$((4 + (w - 8) * 4 / 5)) dragged=$((4 + (w - 8) * 7 / 20))
  xdo mousemove --sync $((left + first)) "$y" && xdo click 1 || fail "could not click the start"
  sleep 0.2
  xdo mousemove --sync $((left + end)) "$y" && xdo click 3 || fail "could not click the end"
  sleep 0.2
  xdo mousemove --sync $((left + first)) "$y" && xdo mousedown 1 || fail "could not press on the start"
  local step
  for step in 1 2 3 4; do
    xdo mousemove --sync $((left + first + (dragged - first) * step / 4)) "$y" || fail "could not drag"
    sleep 0.05
  done
  xdo mouseup 1 || fail "could not release the start"
  graph_start=$(graph_frame_at "$dragged" "$w")
  graph_end=$(graph_frame_at "$end" "$w")
  graph_expect_line "Markers: $graph_start, $graph_end - No. of samples selected: $((graph_end - graph_start + 1))" ""

  # Three notches of the wheel in at the start marker: an eighth of the
  # sound in view, a few pixels a frame. A click there sets the start to the
  # frame under the pointer; the end marker, outside the view, stays.
  # The pointer is still where the drag ended: a synced move there would
  # wait for a motion that never comes.
  local notch
  xdo mousemove $((left + dragged)) "$y" || fail "could not point at the start"
  for notch in 1 2 3; do
    xdo click 4 || fail "could not turn the wheel"
    graph_zoom_in "$dragged" "$w"
    sleep 0.2
  done
  local precise=$((dragged + (w - 8) / 10))
  xdo mousemove --sync $((left + precise)) "$y" && xdo click 1 || fail "could not click the start in the zoomed view"
  graph_start=$(graph_view_frame_at "$precise" "$w")
  graph_expect_line "Markers: $graph_start, $graph_end - No. of samples selected: $((graph_end - graph_start + 1))" \
    " - Shown: $view_first to $((view_first + view_frames - 1))"

  keys_to "$main" alt+f c
  local options
  options=$(wait_window 'Dialog') || exit 1
  keys_to "$options" Return
  wait_gone 'Dialog'
  choose_file 'Save As' "$winwork\\marks.c"
  keys_to "$main" alt+f w
  choose_file 'Save As' "$winwork\\marks-mix.wav"
}

graph_marker_check() {
  [ -f "$work/marks.c" ] && [ -f "$work/marks-mix.wav" ] || fail "the marked section was not written"
  python3 - "$work/marks.c" "$work/marks-mix.wav" "$graph_start" "$graph_end" <<'EOF' ||
import re, struct, sys
text = open(sys.argv[1], 'rb').read().decode('ascii')
wav = open(sys.argv[2], 'rb').read()
start, end = int(sys.argv[3]), int(sys.argv[4])
channels, bits = struct.unpack('<H', wav[22:24])[0], struct.unpack('<H', wav[34:36])[0]
if (channels, bits) != (2, 8):
    sys.exit('the mix is %d channels of %d bits, not stereo 8-bit' % (channels, bits))
frames = wav[44 + 2 * start:44 + 2 * (end + 1)]
header = re.search(r'\* No\. of samples:\t(\d+)\r\n', text)
if not header or int(header.group(1)) != end - start + 1:
    sys.exit('the header does not give %d samples' % (end - start + 1))
body = text[text.index('= {') + 3:text.index('};')]
values = [int(v) for line in body.split('\r\n') for v in re.findall(r'\d+', line.split('//')[0])]
if values != list(frames):
    sys.exit('the C array holds %d values, not the %d bytes of frames %d to %d' %
             (len(values), len(frames), start, end))
EOF
    fail "marks.c is not the section the markers give"
}
