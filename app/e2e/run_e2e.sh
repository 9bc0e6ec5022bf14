#!/bin/bash
# Works the real Quendrel.exe as a new user would, with the keyboard only:
# a refused file, a good file, Mix to Mono, the C export through the options
# and save dialogs, Save Mix as WAV, the mixer panel set up and mixed by its
# keys and the accelerators, a save over a read-only file, Exit. Then compares the files written
# byte for byte with the expected ones (the date line by pattern). Given the
# command-line program too, it converts the same inputs with the same
# settings and checks that it writes the very same bytes as the window.
# Last, it starts the program with a file named on its command line.
#
#   app/e2e/run_e2e.sh <path of Quendrel.exe> [<path of quendrel-cli.exe>]
#
# Runs on the display and in the Wine prefix already exported (as CTest does
# after scripts/wine-env.sh); without them it makes its own and cleans up.
set -u

exe=${1:?usage: run_e2e.sh <path of Quendrel.exe> [<path of quendrel-cli.exe>]}
cli=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$here/e2e_setup.sh" quendrel-e2e

fail() {
  echo "e2e: FAILED: $*" >&2
  echo "e2e: files in the work folder:" >&2
  ls -la "$work" >&2
  exit 1
}

. "$here/drive_window.sh"
. "$here/panel_e2e.sh"
. "$here/keyboard_e2e.sh"
. "$here/graph_e2e.sh"
. "$here/save_fault_e2e.sh"
. "$here/cli_twin.sh"

# The inputs: an 11-sample mono 8-bit file (with the pad byte of its odd data
# chunk, as the program writes it), a RIFF file that is not WAVE, and a
# stereo 16-bit file of 1500 frames with a LIST chunk before its samples.
PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$work" <<'EOF' || fail "could not write the inputs"
import math, struct, sys
from wav_files import chunk, pcm_format, riff, write
write(sys.argv[1] + '/beep.wav',
      riff([pcm_format(1, 8000, 8), chunk(b'data', bytes([128, 130, 135, 140, 138, 131, 120, 110, 105, 100, 99]))]))
write(sys.argv[1] + '/refused.wav', riff([], form=b'MP3 '))
frames = b''.join(struct.pack('<hh', int(32767 * math.sin(f / 7.0)), int(-32768 * math.sin(f / 31.0) ** 3))
                  for f in range(1500))
write(sys.argv[1] + '/tone.wav',
      riff([pcm_format(2, 22050, 16), chunk(b'LIST', b'INFOx'), chunk(b'data', frames)]))
EOF

cd "$work" || fail "no work folder"
wine "$exe" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt" &
app_pid=$!

main=$(wait_window 'Quendrel') || exit 1

# File > Open a refused file: the reader's "Status" box.
keys_to "$main" alt+f o
choose_file 'Open' "$winwork\\refused.wav"
status=$(wait_window 'Status') || exit 1
keys_to "$status" Return
wait_gone 'Status'

# File > Open the input (the title then names it), the Tools menu's mix
# command by its key, File > Save Marked Section As C Code with the default
# options, then File > Save Mix as WAV file, whose dialog shows once the
# export has finished.
#   convert <input> <mix key: m or s> <C file> <WAV file>
convert() {
  local input=$1 mix_key=$2 c_file=$3 wav_file=$4 options
  keys_to "$main" alt+f o
  choose_file 'Open' "$winwork\\$input"
  main=$(wait_window "Quendrel: $input") || exit 1
  keys_to "$main" alt+t "$mix_key"
  keys_to "$main" alt+f c
  options=$(wait_window 'Dialog') || exit 1
  keys_to "$options" Return
  wait_gone 'Dialog'
  choose_file 'Save As' "$winwork\\$c_file"
  keys_to "$main" alt+f w
  choose_file 'Save As' "$winwork\\$wav_file"
}

# Mix to Mono. The WAV name is typed without an extension, so it gets the
# dialog's default one (Wine writes it in lower case, Windows as given).
convert beep.wav m beep.c mix
# The stereo file with Mix to Stereo.
convert tone.wav s tone.c tone-mix.wav
# A stereo file set up, mixed and saved with the keyboard alone.
keyboard_mix_step
# Its mix saved over a read-only file: refused, the file kept.
save_fault_step
# A stereo file mixed through the mixer panel with the mouse.
panel_mix_step
# A section marked with the mouse on the mix's waveform, then exported.
graph_marker_step

# File > Exit; the files are complete once the program has ended.
exit_program "$main" "the program"

[ -f "$work/beep.c" ] || fail "no C file written"
mix=$(find "$work" -maxdepth 1 -iname mix.wav | head -n1)
[ -n "$mix" ] || fail "no WAV file written"

expect_date_line "$work/beep.c"
undated "$work/beep.c" >"$work/beep-undated.c"
cmp "$here/expected_beep.c" "$work/beep-undated.c" || fail "C file differs from app/e2e/expected_beep.c"
cmp "$work/beep.wav" "$mix" || fail "saved mix differs from the mono 8-bit input"
[ -f "$work/tone.c" ] && [ -f "$work/tone-mix.wav" ] || fail "the stereo file's outputs are missing"

# The command line, given the same inputs and the window's settings, writes
# the same bytes: a fresh file's panel mixes to 8 bits with every fader at
# 100, so the defaults and --stereo stand for Mix to Mono and Mix to Stereo.
if [ -n "$cli" ]; then
  mkdir "$work/cli" || fail "no folder for the command line's files"
  run_cli c "$winwork\\beep.wav" -o "$winwork\\cli\\beep.c"
  run_cli c "$winwork\\tone.wav" --stereo -o "$winwork\\cli\\tone.c"
  run_cli wav "$winwork\\tone.wav" --stereo -o "$winwork\\cli\\tone-mix.wav"
  for name in beep.c tone.c; do
    same_c "$work/$name" "$work/cli/$name" "quendrel-cli's $name differs from the window's"
  done
  cmp "$work/tone-mix.wav" "$work/cli/tone-mix.wav" || fail "quendrel-cli's tone-mix.wav differs from the window's"
  grep -q '^\* No. of samples:.1500.$' "$work/cli/tone.c" || fail "tone.c does not hold the 1500 frames"
fi

keyboard_mix_check
panel_mix_check
graph_marker_check

# Started with a file named on its command line (as Explorer's "Open with"
# does; a name with a blank arrives quoted), a name beyond ASCII and the ANSI
# code page: the window opens it at once, shows its name in the title, and
# its mix saves the same bytes as after File > Open.
named="beep copy Café звук 音.wav"
cp "$work/beep.wav" "$work/$named" || fail "could not copy the input"
wine "$exe" "$winwork\\$named" </dev/null >>"$work/stdout.txt" 2>>"$work/stderr.txt" &
app_pid=$!
main=$(wait_window "Quendrel: $named") || exit 1
keys_to "$main" alt+t m
keys_to "$main" alt+f w
choose_file 'Save As' "$winwork\\argument-mix.wav"
exit_program "$main" "the program started with a file"
cmp "$work/beep.wav" "$work/argument-mix.wav" || fail "the mix of the file named on the command line differs"

echo "e2e: passed"
