# The end-to-end test's step with the keyboard alone, sourced by run_e2e.sh
# after panel_e2e.sh: a stereo 16-bit file opened with Ctrl+O, the mixer
# panel set up by Tab and the arrow and page keys (fader 0 down to 69,
# strip 1 into the second channel, two channels, 16 bits), mixed with
# Ctrl+M, saved with Ctrl+S and exported with Ctrl+E; then both files
# compared byte for byte with quendrel-cli's of the same settings. It runs
# while the focus has not yet been in the panel, so the first Tab enters it
# at its first control.
#
#   keyboard_mix_step    while the program runs, with main set to its window
#   keyboard_mix_check   once the program has ended

# What keyboard_stereo_set_up sets, as quendrel-cli's options.
keyboard_settings=(--stereo --bits 16 --fader 0=69 --route 1=1:1)

# With a stereo file open and the focus not yet in the panel, the panel set
# up by the keys alone, each value read back.
keyboard_stereo_set_up() {
  # Input 0, fader 0: three pages and one step down.
  keys_to "$main" Tab Tab Next Next Next Down
  wait_control_value CustSliderCtrl 45000 $CSLM_GETPOS 69
  # Output 0, input 1, fader 1, output 1: up to the second channel.
  keys_to "$main" Tab Tab Tab Tab Up
  wait_control_value CustSpinnerCtrl 45201 $CSPM_GETVALUE 1
  # The channel count up to 2, then the bit buttons: down to 16 bits.
  keys_to "$main" Tab Up Tab Down
  wait_control_value CustSpinnerCtrl 45250 $CSPM_GETVALUE 2
  wait_control_value BUTTON 45501 $BM_GETCHECK 1
}

keyboard_mix_step() {
  [ -f "$probe_exe" ] || fail "no window_probe.exe beside the program"
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$here" python3 - "$work/keys.wav" <<'PY' || fail "could not write keys.wav"
import math, struct, sys
from wav_files import chunk, pcm_format, riff, write
frames = b''.join(struct.pack('<hh', int(28000 * math.sin(f / 4.0)), int(-25000 * math.cos(f / 13.0)))
                  for f in range(400))
write(sys.argv[1], riff([pcm_format(2, 11025, 16), chunk(b'data', frames)]))
PY
  keys_to "$main" ctrl+o
  choose_file 'Open' "$winwork\\keys.wav"
  main=$(wait_window 'Quendrel: keys.wav') || exit 1
  keyboard_stereo_set_up
  keys_to "$main" ctrl+m
  keys_to "$main" ctrl+s
  choose_file 'Save As' "$winwork\\keys-mix.wav"
  keys_to "$main" ctrl+e
  local options
  options=$(wait_window 'Dialog') || exit 1
  keys_to "$options" Return
  wait_gone 'Dialog'
  choose_file 'Save As' "$winwork\\keys.c"
  # Back as a fresh program has them, for the steps after this one: the
  # bits to 8 (Up on the bit buttons, where the focus came back to), then
  # Shift+Tab back to fader 0 and Home.
  keys_to "$main" Up
  wait_control_value BUTTON 45500 $BM_GETCHECK 1
  keys_to "$main" shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Home
  wait_control_value CustSliderCtrl 45000 $CSLM_GETPOS 100
}

keyboard_mix_check() {
  [ -f "$work/keys.c" ] && [ -f "$work/keys-mix.wav" ] || fail "the keyboard's mix was not written"
  [ -n "$cli" ] || return 0
  local settings=("${keyboard_settings[@]}") kind target
  mkdir -p "$work/cli-keys" || fail "no folder for the command line's files"
  for kind in c wav; do
    target="$winwork\\cli-keys\\keys.$kind"
    [ $kind = wav ] && target="$winwork\\cli-keys\\keys-mix.wav"
    wine "$cli" $kind "$winwork\\keys.wav" "${settings[@]}" -o "$target" </dev/null \
      >"$work/cli-keys.txt" 2>&1 || fail "quendrel-cli $kind ${settings[*]} failed: $(cat "$work/cli-keys.txt")"
  done
  cmp "$work/keys-mix.wav" "$work/cli-keys/keys-mix.wav" ||
    fail "quendrel-cli ${settings[*]} saves another mix than the one set with the keyboard"
  undated "$work/keys.c" >"$work/keys.c.undated"
  undated "$work/cli-keys/keys.c" >"$work/cli-keys/keys.c.undated"
  cmp "$work/keys.c.undated" "$work/cli-keys/keys.c.undated" ||
    fail "quendrel-cli ${settings[*]} writes other C source than the keyboard's mix"
}
