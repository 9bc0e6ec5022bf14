# Driving the mixer panel of the running program with the real mouse, for
# the end-to-end test and the screenshot. Sourced after drive_window.sh; the
# caller sets probe_exe to window_probe.exe (built beside Quendrel.exe),
# which finds a control by class and id, prints its screen rectangle and
# reads its state.

# Message numbers the probe sends to read the controls.
CSLM_GETPOS=19024
CSPM_GETVALUE=20024
BM_GETCHECK=240

probe() {
  local out
  out=$(timeout 20 wine "$probe_exe" "$@" </dev/null 2>&1) || fail "window_probe $* failed: $out"
  printf '%s\n' "${out//$'\r'/}"
}

# Sets left, top, right and bottom to the control's screen rectangle.
control_rect() {
  read -r left top right bottom <<<"$(probe rect "$1" "$2")"
  [ -n "$bottom" ] || fail "no rectangle for $1 $2"
}

# Moves the pointer to x, y and waits until it is there. A nudge first: a
# synced move to where the pointer already is waits for a motion that never
# comes.
point_at() {
  xdo mousemove $(($1 + 1)) "$2" && xdo mousemove --sync "$1" "$2" || fail "could not move the mouse to $1,$2"
}

click_at() {
  xdo mousemove --sync "$1" "$2" || fail "could not move the mouse to $1,$2"
  xdo click 1 || fail "could not click at $1,$2"
}

# Waits up to 10 s until the control answers message with the value.
wait_control_value() {
  local class=$1 id=$2 message=$3 want=$4 deadline=$((SECONDS + 10)) got
  while [ $SECONDS -lt $deadline ]; do
    got=$(probe send "$class" "$id" "$message")
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  fail "$class $id answers $message with $got, not $want"
}

# A click on the spinner's up arrow, the upper half of its right 25 pixels.
click_spinner_up() {
  control_rect CustSpinnerCtrl "$1"
  click_at $((right - 12)) $((top + (bottom - top) / 4))
}

click_control() {
  control_rect "$1" "$2"
  click_at $(((left + right) / 2)) $(((top + bottom) / 2))
}

# Sets thumb_x and thumb_y to the middle of a fader's thumb, found on the
# screen by the colour of its face, as the user finds it by eye.
find_fader_thumb() {
  local id=$1 rows
  control_rect CustSliderCtrl "$id"
  rows=$(import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage -depth 8 \
    txt:- 2>/dev/null | grep -i '#F0F0D2' | sed 's/^\([0-9]*\),\([0-9]*\):.*/\1 \2/')
  [ -n "$rows" ] || fail "no thumb to be seen on fader $id"
  read -r thumb_x thumb_y <<<"$(printf '%s\n' "$rows" |
    awk 'NR == 1 { x0 = x1 = $1; y0 = y1 = $2 }
         { if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1; if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2 }
         END { print int((x0 + x1) / 2), int((y0 + y1) / 2) }')"
  thumb_x=$((left + thumb_x))
  thumb_y=$((top + thumb_y))
}

# Grasps the fader's thumb and pulls it down by the given pixels in a few
# moves; prints the position the fader then holds.
drag_fader_down() {
  local id=$1 pixels=$2 step
  find_fader_thumb "$id"
  xdo mousemove --sync "$thumb_x" "$thumb_y" || fail "could not reach the thumb of fader $id"
  xdo mousedown 1 || fail "could not press on fader $id"
  for step in 1 2 3 4; do
    xdo mousemove --sync "$thumb_x" $((thumb_y + pixels * step / 4)) || fail "could not drag fader $id"
    sleep 0.05
  done
  xdo mouseup 1 || fail "could not release fader $id"
  probe send CustSliderCtrl "$id" $CSLM_GETPOS
}

# With a stereo file open: a two-channel mix, strip 1 into the mix's second
# channel, fader 0 pulled down, 16 bits, then the panel's Mix button. Sets
# panel_fader to the position fader 0 ended at.
set_up_stereo_mix_on_panel() {
  click_spinner_up 45250
  wait_control_value CustSpinnerCtrl 45250 $CSPM_GETVALUE 2
  click_spinner_up 45201
  wait_control_value CustSpinnerCtrl 45201 $CSPM_GETVALUE 1
  panel_fader=$(drag_fader_down 45000 9)
  [ "$panel_fader" -lt 100 ] 2>/dev/null || fail "fader 0 did not come down (it holds $panel_fader)"
  click_control BUTTON 45501
  wait_control_value BUTTON 45501 $BM_GETCHECK 1
  click_control BUTTON 45200
}
