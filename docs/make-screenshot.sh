#!/bin/bash
# Takes docs/main-window.png again: starts the built Quendrel.exe on a private
# X server, opens a generated stereo file, sets up a stereo mix on the mixer
# panel with the mouse (window_probe.exe, built beside the program, finds the
# controls), presses Mix, marks a section, zooms in on it with the wheel and
# takes the picture of the main window. Then it
# chooses File > Save Marked Section As C Code and takes the export options
# dialog as export-dialog.png beside the first picture, and File > Export for
# a Target's dialog, set up for an ATmega, as target-dialog.png. Builds
# nothing itself.
#
#   docs/make-screenshot.sh <path of Quendrel.exe> [output.png]
set -u

exe=${1:?usage: make-screenshot.sh <path of Quendrel.exe> [output.png]}
# The program starts from the work folder: a relative path must still find it.
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
out=${2:-$here/main-window.png}

export QUENDREL_XVFB=1
export QUENDREL_WINEPREFIX=${QUENDREL_WINEPREFIX:-$root/build/wine-screenshot}
. "$root/scripts/wine-env.sh" || exit 1

work=$(mktemp -d /tmp/quendrel-shot.XXXXXX)
app_pid=
finish() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null; fi
  rm -rf "$work"
  quendrel_wine_cleanup
}
trap finish EXIT

fail() {
  echo "make-screenshot: $*" >&2
  exit 1
}

. "$root/app/e2e/drive_window.sh"
. "$root/app/e2e/drive_panel.sh"
. "$root/app/e2e/graph_e2e.sh"
probe_exe=$(dirname "$exe")/window_probe.exe
[ -f "$probe_exe" ] || fail "no window_probe.exe beside the program"

# Half a second of a stereo chord, 16 bits at 22050 Hz.
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$root/app/e2e" python3 - "$work/chord.wav" <<'EOF' || fail "could not write the sound"
import math, struct, sys
from wav_files import chunk, pcm_format, riff, write
rate, frames = 22050, 11025
data = bytearray()
for i in range(frames):
    t = i / rate
    fade = 1.0 - i / frames
    left = 0.6 * math.sin(2 * math.pi * 220 * t) * fade
    right = 0.4 * math.sin(2 * math.pi * 330 * t) + 0.2 * math.sin(2 * math.pi * 25 * t)
    data += struct.pack('<hh', int(left * 32767), int(right * 32767))
write(sys.argv[1], riff([pcm_format(2, rate, 16), chunk(b'data', bytes(data))]))
EOF

cd "$work" || fail "no work folder"
wine "$exe" </dev/null >/dev/null 2>&1 &
app_pid=$!

main=$(wait_window 'Quendrel') || exit 1
keys_to "$main" alt+f o
choose_file 'Open' "Z:${work//\//\\}\\chord.wav"
main=$(wait_window 'Quendrel: chord.wav') || exit 1
# Two channels, strip 1 into the second, fader 0 a little down, 16 bits, Mix;
# then the pointer off the window, so that nothing shows the hover look.
set_up_stereo_mix_on_panel
# A section marked on the mix's graph: the left button sets the start, the
# right button the end. Then two notches of the wheel in at its middle zoom
# both graphs to the middle quarter of the sound, the markers in view.
mix_graph_rect
xdo mousemove --sync $((left + (right - left) * 4 / 10)) $(((top + bottom) / 2)) && xdo click 1 ||
  fail "could not set the start marker"
xdo mousemove --sync $((left + (right - left) * 6 / 10)) $(((top + bottom) / 2)) && xdo click 3 ||
  fail "could not set the end marker"
xdo mousemove --sync $(((left + right) / 2)) $(((top + bottom) / 2)) && xdo click 4 && sleep 0.3 &&
  xdo click 4 || fail "could not zoom in with the wheel"
xdo mousemove 1020 760 || fail "could not move the mouse away"

# The About box comes up only once the mix command has returned; after it is
# closed, take pictures until two in a row agree, so the repaint is done.
keys_to "$main" alt+h a
about=$(wait_window 'About') || exit 1
keys_to "$about" Escape
wait_gone 'About'
# Takes pictures of the window until two in a row agree, so that its
# repaint is done, and keeps the last. The picture is cut from the whole
# screen with import: xwd would show a modal dialog black.
#   take_picture <window id> <output.png>
take_picture() {
  local window=$1 picture=$2 attempt previous= WIDTH HEIGHT X Y
  eval "$(xdo getwindowgeometry --shell "$window")"
  for attempt in $(seq 1 50); do
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot$attempt.png" ||
      fail "import failed"
    if [ -n "$previous" ] && cmp -s "$previous" "$work/shot$attempt.png"; then
      cp "$work/shot$attempt.png" "$picture"
      rm -f "$work"/shot*.png
      echo "make-screenshot: wrote $picture"
      return 0
    fi
    previous=$work/shot$attempt.png
    sleep 0.2
  done
  fail "the window did not settle"
}

take_picture "$main" "$out"

# The export options dialog over the mixed window, as it first opens.
keys_to "$main" alt+f c
options=$(wait_window 'Dialog') || exit 1
xdo mousemove 1020 760 || fail "could not move the mouse away"
take_picture "$options" "$(dirname "$out")/export-dialog.png"
keys_to "$options" Escape
wait_gone 'Dialog'

# The Export for a Target dialog set up for an ATmega: avr, 8000 Hz, IMA
# ADPCM, the header and the decoder header, a budget of 4 KiB.
keys_to "$main" ctrl+t
target=$(wait_window 'Export for a Target') || exit 1
keys_to "$target" Down alt+r
type_to "$target" 8000
keys_to "$target" alt+o Down Down alt+h alt+e alt+g
type_to "$target" 4
keys_to "$target" alt+k alt+g
xdo mousemove 1020 760 || fail "could not move the mouse away"
take_picture "$target" "$(dirname "$out")/target-dialog.png"
keys_to "$target" Escape
wait_gone 'Export for a Target'
