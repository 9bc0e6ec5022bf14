# The end-to-end test's step on the mixer panel, sourced by run_e2e.sh after
# drive_window.sh: a stereo 16-bit file mixed through the panel with the
# real mouse (two channels by the spinner's arrow, strip 1 into the second
# channel, fader 0 dragged down, 16 bits, the Mix button), exported as C and
# saved as WAV; then both files compared byte for byte with what those
# settings give.
#
#   panel_mix_step    while the program runs, with main set to its window
#   panel_mix_check   once the program has ended

. "$here/drive_panel.sh"
probe_exe=$(dirname "$exe")/window_probe.exe

panel_mix_step() {
  [ -f "$probe_exe" ] || fail "no window_probe.exe beside the program"
  # 700 frames of two unrelated tones, loud enough that a fader's scaling
  # and its truncation toward zero both show.
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$work/duet.wav" <<'EOF' || fail "could not write duet.wav"
import math, struct, sys
from wav_files import chunk, pcm_format, riff, write
frames = b''.join(struct.pack('<hh', int(30000 * math.sin(f / 5.0)), int(-20000 * math.cos(f / 17.0)))
                  for f in range(700))
write(sys.argv[1], riff([pcm_format(2, 16000, 16), chunk(b'data', frames)]))
EOF
  keys_to "$main" alt+f o
  choose_file 'Open' "$winwork\\duet.wav"
  main=$(wait_window 'Quendrel: duet.wav') || exit 1
  set_up_stereo_mix_on_panel
  echo "e2e: the panel mixes with fader 0 pulled down to $panel_fader"
  # A screen reader in another process reads what the mouse set: the
  # fader by its strip, a slider (51) at its number, which is also its
  # window text; the 16-bit radio button (45) checked (16).
  local read
  read=$(probe accessible CustSliderCtrl 45000 | tr -d '\r')
  [[ $read == "Fader 1|51|$panel_fader|"* ]] || fail "a reader reads fader 0 as '$read'"
  [ "$(probe text CustSliderCtrl 45000 | tr -d '\r')" = "$panel_fader" ] ||
    fail "fader 0's window text is not its position $panel_fader"
  read=$(probe accessible BUTTON 45501 | tr -d '\r')
  [[ $read == "16 bit|45||"* ]] && (( ${read##*|} & 16 )) ||
    fail "a reader reads the 16-bit button as '$read'"
  keys_to "$main" alt+f c
  local options
  options=$(wait_window 'Dialog') || exit 1
  keys_to "$options" Return
  wait_gone 'Dialog'
  choose_file 'Save As' "$winwork\\duet.c"
  keys_to "$main" alt+f w
  choose_file 'Save As' "$winwork\\duet-mix.wav"
  # The faders keep their positions and the bit choice stays across files:
  # put both back as a fresh program has them, for the steps after this one.
  [ "$(drag_fader_down 45000 -200)" = 100 ] || fail "fader 0 did not go back up to 100"
  click_control BUTTON 45500
  wait_control_value BUTTON 45500 $BM_GETCHECK 1
}

panel_mix_check() {
  [ -f "$work/duet.c" ] && [ -f "$work/duet-mix.wav" ] || fail "the panel's mix was not written"
  # Mix channel 0 is input 0 scaled by fader 0, mix channel 1 input 1 at 100.
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$work/duet.wav" "$panel_fader" "$work/duet-expected.wav" <<'EOF' ||
import struct, sys
from wav_files import chunk, pcm_format, riff, write
data = open(sys.argv[1], 'rb').read()[44:]
gain = int(sys.argv[2]) * 0.01
out = bytearray()
for left, right in struct.iter_unpack('<hh', data):
    out += struct.pack('<hh', int(left * gain), right)
write(sys.argv[3], riff([pcm_format(2, 16000, 16), chunk(b'data', bytes(out))]))
EOF
    fail "could not work out the expected mix"
  cmp "$work/duet-expected.wav" "$work/duet-mix.wav" ||
    fail "the panel's mix (fader 0 at $panel_fader) differs from the expected one"
  [ -n "$cli" ] || return 0
  local settings=(--stereo --bits 16 --fader "0=$panel_fader" --route 1=1:1) kind
  mkdir -p "$work/cli-panel" || fail "no folder for the command line's files"
  for kind in c wav; do
    local target="$winwork\\cli-panel\\duet.$kind"
    [ $kind = wav ] && target="$winwork\\cli-panel\\duet-mix.wav"
    wine "$cli" $kind "$winwork\\duet.wav" "${settings[@]}" -o "$target" </dev/null \
      >"$work/cli-panel.txt" 2>&1 || fail "quendrel-cli $kind ${settings[*]} failed: $(cat "$work/cli-panel.txt")"
  done
  cmp "$work/duet-mix.wav" "$work/cli-panel/duet-mix.wav" ||
    fail "quendrel-cli ${settings[*]} saves another mix than the panel's"
  undated "$work/duet.c" >"$work/duet.c.undated"
  undated "$work/cli-panel/duet.c" >"$work/cli-panel/duet.c.undated"
  cmp "$work/duet.c.undated" "$work/cli-panel/duet.c.undated" ||
    fail "quendrel-cli ${settings[*]} writes other C source than the panel's mix"
}
