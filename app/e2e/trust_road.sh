#!/bin/bash
# A road a user must be able to trust, in one run of the real Quendrel.exe:
# a stereo file opened with Ctrl+O and mixed to stereo from the Tools menu;
# then a text file opened, refused with its "Status" box, and the first
# file's title, fields, markers and mix found as they were, the mix saved
# with Ctrl+S; then the mixer panel set up by the keyboard alone (Tab, the
# page and arrow keys: fader 0 to 69, strip 1 into the second channel, two
# channels, 16 bits) and mixed with Ctrl+M; the mix's graph zoomed in with
# the wheel until a frame has pixels of its own, the start and the end set
# there to chosen frames by a left and a right click, and the information
# window's marker line read off the screen with those frames and the view;
# the section exported with Ctrl+E, the mix saved again with Ctrl+S, File >
# Exit. Every file written is compared byte for byte with quendrel-cli's of
# the same settings (the C file's date line by pattern).
#
#   app/e2e/trust_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>
#
# Runs on the display and in the Wine prefix already exported (as CTest does
# after scripts/wine-env.sh); without them it makes its own and cleans up.
set -u

exe=${1:?usage: trust_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>}
cli=${2:?usage: trust_road.sh <path of Quendrel.exe> <path of quendrel-cli.exe>}
exe=$(realpath "$exe") cli=$(realpath "$cli")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$here/e2e_setup.sh" quendrel-trust

fail() {
  echo "trust: FAILED: $*" >&2
  echo "trust: files in the work folder:" >&2
  ls -la "$work" >&2
  import -window root "$work/failed.png" 2>/dev/null && cp "$work/failed.png" "/tmp/quendrel-trust-failed.png" &&
    echo "trust: the screen at the failure: /tmp/quendrel-trust-failed.png" >&2
  exit 1
}

. "$here/drive_window.sh"
. "$here/drive_panel.sh"
. "$here/keyboard_e2e.sh"
. "$here/graph_e2e.sh"
. "$here/cli_twin.sh"
probe_exe=$(dirname "$exe")/window_probe.exe
[ -f "$probe_exe" ] && [ -f "$text_probe_exe" ] || fail "no window_probe.exe or text_probe.exe beside the program"

# The sound: graph_frames (2400) frames of two 16-bit channels at 11025 Hz;
# the refused file: a few lines of text.
write_graph_sound "$work/trust.wav"
printf 'Notes for the session, not a sound.\r\n' >"$work/notes.txt" || fail "could not write notes.txt"
whole="Markers: 0, $((graph_frames - 1)) - No. of samples selected: $graph_frames"

cd "$work" || fail "no work folder"
wine "$exe" </dev/null >"$work/stdout.txt" 2>"$work/stderr.txt" &
app_pid=$!
main=$(wait_window 'Quendrel') || exit 1

# Open and Mix to Stereo: the fresh mix's markers span it.
keys_to "$main" ctrl+o
choose_file 'Open' "$winwork\\trust.wav"
main=$(wait_window 'Quendrel: trust.wav') || exit 1
keys_to "$main" alt+t s
graph_expect_line "$whole" ""
echo "trust: trust.wav opened and mixed to stereo"

# Open a text file: the reader refuses it, and the window keeps the first
# file's title, its fields and its mix, which then saves.
keys_to "$main" ctrl+o
choose_file 'Open' "$winwork\\notes.txt"
status=$(wait_window 'Status') || exit 1
keys_to "$status" Return
wait_gone 'Status'
title=$(xdo getwindowname "$main") || fail "the main window is gone after the refused file"
[ "$title" = 'Quendrel: trust.wav' ] || fail "after the refused file the title is '$title'"
expect_info_line 0 "Data size $((graph_frames * 4))"
graph_expect_line "$whole" ""
keys_to "$main" ctrl+s
choose_file 'Save As' "$winwork\\kept-mix.wav"
echo "trust: notes.txt refused, trust.wav's mix kept and saved"

# The panel by the keyboard alone, then Ctrl+M: a fresh mix, whose markers
# span it again.
keyboard_stereo_set_up
keys_to "$main" ctrl+m
graph_expect_line "$whole" ""
echo "trust: the panel set by the keys and mixed: ${keyboard_settings[*]}"

# Three notches of the wheel over the mix's graph, a third of the way in:
# an eighth of the sound in view, and then more than a pixel a frame.
mix_graph_rect
w=$((right - left)) y=$(((top + bottom) / 2)) x=$((4 + (w - 8) / 3))
point_at $((left + x)) "$y"
for notch in 1 2 3; do
  xdo click 4 || fail "could not turn the wheel"
  graph_zoom_in "$x" "$w"
  sleep 0.2
done
shown=" - Shown: $view_first to $((view_first + view_frames - 1))"
graph_expect_line "$whole" "$shown"
[ $((w - 8)) -gt $view_frames ] || fail "$view_frames frames in view over $((w - 8)) pixels: not a pixel a frame"

# The start and the end set to chosen frames of the view: a left click on
# the first column showing one, a right click on the first showing the other.
marker_start=$((view_first + 37)) marker_end=$((view_first + view_frames - 41))
start_x=$(graph_view_column_of "$marker_start" "$w") end_x=$(graph_view_column_of "$marker_end" "$w")
[ "$(graph_view_frame_at "$start_x" "$w")" = "$marker_start" ] &&
  [ "$(graph_view_frame_at "$end_x" "$w")" = "$marker_end" ] || fail "the zoom model gives no column for the frames"
point_at $((left + start_x)) "$y"
xdo click 1 || fail "could not click the start"
sleep 0.2
point_at $((left + end_x)) "$y"
xdo click 3 || fail "could not click the end"
graph_expect_line "Markers: $marker_start, $marker_end - No. of samples selected: $((marker_end - marker_start + 1))" \
  "$shown"
echo "trust: zoomed to frames ${shown# - Shown: }, marked $marker_start to $marker_end"

# Export the section, save the mix again, Exit.
keys_to "$main" ctrl+e
options=$(wait_window 'Dialog') || exit 1
keys_to "$options" Return
wait_gone 'Dialog'
choose_file 'Save As' "$winwork\\trust.c"
keys_to "$main" ctrl+s
choose_file 'Save As' "$winwork\\trust-mix.wav"
exit_program "$main" "the program"

# The same bytes from quendrel-cli with the same settings.
for name in kept-mix.wav trust-mix.wav trust.c; do
  [ -f "$work/$name" ] || fail "$name was not written"
done
mkdir "$work/cli" || fail "no folder for the command line's files"
run_cli wav "$winwork\\trust.wav" --stereo -o "$winwork\\cli\\kept-mix.wav"
cmp "$work/kept-mix.wav" "$work/cli/kept-mix.wav" ||
  fail "the mix saved after the refused file differs from quendrel-cli --stereo"
run_cli wav "$winwork\\trust.wav" "${keyboard_settings[@]}" -o "$winwork\\cli\\trust-mix.wav"
cmp "$work/trust-mix.wav" "$work/cli/trust-mix.wav" ||
  fail "the mix set by the keys differs from quendrel-cli ${keyboard_settings[*]}"
expect_date_line "$work/trust.c"
section=(--first "$marker_start" --last "$marker_end")
run_cli c "$winwork\\trust.wav" "${keyboard_settings[@]}" "${section[@]}" -o "$winwork\\cli\\trust.c"
same_c "$work/trust.c" "$work/cli/trust.c" \
  "trust.c differs from quendrel-cli ${keyboard_settings[*]} ${section[*]}"

echo "trust: passed"
