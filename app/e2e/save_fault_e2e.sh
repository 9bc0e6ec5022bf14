# The end-to-end test's step of a save that must fail: the mix saved over a
# file the user may not change (without write permission, which Wine shows
# as read-only), then over a file on a full disk. The save dialog asks
# before it replaces the file, then the program says "Could not write the
# file", the file and the system's reason in its "Error" box, and the old
# file keeps its bytes. Sourced by run_e2e.sh, after drive_window.sh; uses $main
# (the main window, holding a mix), $work, $winwork and $exe.

# The text of the message box titled "Error".
message_text() {
  timeout 20 wine "$save_fault_probe" --in Error text STATIC 65535 </dev/null 2>/dev/null | tr -d '\r'
}

# Saves the mix over the file at the Unix path and expects the failure.
save_fault_try() {
  local path=$1 old dialog question box text deadline
  old=$(cat "$path")
  keys_to "$main" alt+f w
  dialog=$(wait_window 'Save As') || exit 1
  type_to "$dialog" "Z:${path//\//\\}"
  keys_to "$dialog" Return
  # The dialog's question (Wine titles it "Error" too), answered Yes.
  question=$(wait_window 'Error') || exit 1
  text=$(message_text)
  case $text in
    *exists*) ;;
    *) fail "the save dialog asked '$text' before replacing $path" ;;
  esac
  keys_to "$question" y
  wait_gone 'Save As'
  # Then the program's own box: its first line, the file beneath it, then
  # the system's reason.
  deadline=$((SECONDS + 30))
  text=
  while [ "$(printf '%s\n' "$text" | head -n1)" != "Could not write the file" ]; do
    [ $SECONDS -lt $deadline ] || fail "no box 'Could not write the file' after saving over $path (last: '$text')"
    sleep 0.2
    text=$(message_text)
  done
  [ "$(printf '%s\n' "$text" | sed -n 2p)" = "Z:${path//\//\\}" ] || fail "the box does not name $path: '$text'"
  [ -n "$(printf '%s\n' "$text" | sed -n 3p)" ] || fail "the box gives no reason for $path: '$text'"
  echo "e2e: saving over $path: $(printf '%s' "$text" | tr '\n' '|')" >&2
  box=$(wait_window 'Error') || exit 1
  keys_to "$box" Return
  wait_gone 'Error'
  [ "$(cat "$path")" = "$old" ] || fail "the failed save changed $path"
  ls "$(dirname "$path")" | grep -qi '\.tmp$' && fail "the failed save left a temporary file beside $path"
  return 0
}

save_fault_step() {
  save_fault_probe=$(dirname "$exe")/window_probe.exe
  [ -f "$save_fault_probe" ] || fail "no window_probe.exe beside the program"
  printf '%s' "the user's old file" >"$work/kept.wav"
  chmod 444 "$work/kept.wav"
  save_fault_try "$work/kept.wav"
  chmod 644 "$work/kept.wav"
  # A full disk, where with_save_faults.sh could make one (as root).
  if [ -n "${QUENDREL_FULL_TARGET:-}" ]; then
    save_fault_try "$QUENDREL_FULL_TARGET"
  else
    echo "e2e: no full disk to save to (with_save_faults.sh says why)" >&2
  fi
}
