# Driving the real program's windows from outside with xdotool, for the
# end-to-end test and the screenshot. Sourced; the caller defines fail (which
# reports and exits) and sets app_pid to the program's process once started.
# Every xdotool call has a time limit and every wait a deadline.

# xdotool, never allowed to hang.
xdo() { timeout 10 xdotool "$@"; }

# Waits up to 30 s for a visible window whose whole title matches; prints its id.
wait_window() {
  local pattern=$1 deadline=$((SECONDS + 30)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdo search --onlyvisible --name "^${pattern}\$" 2>/dev/null | head -n1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    if [ -n "${app_pid:-}" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      fail "the program ended while waiting for '$pattern'"
    fi
    sleep 0.1
  done
  fail "no window titled '$pattern'"
}

# Waits up to 30 s until no visible window has the title.
wait_gone() {
  local pattern=$1 deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    [ -z "$(xdo search --onlyvisible --name "^${pattern}\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  fail "window '$pattern' did not close"
}

# Gives a window the keyboard, then sends it keys.
keys_to() {
  local id=$1
  shift
  xdo windowfocus --sync "$id" || fail "could not focus window $id"
  xdo key --delay 50 "$@" || fail "could not send keys $*"
}

type_to() {
  local id=$1 text=$2
  xdo windowfocus --sync "$id" || fail "could not focus window $id"
  xdo type --delay 10 "$text" || fail "could not type into window $id"
}

# Types a Windows path into the open or save dialog and confirms it.
choose_file() {
  local title=$1 path=$2 dialog
  dialog=$(wait_window "$title") || exit 1
  type_to "$dialog" "$path"
  keys_to "$dialog" Return
  wait_gone "$title"
}

# File > Exit in the main window; the program must end within 30 s with
# exit code 0. The failure names the program as given.
#   exit_program <main window> <the program, as the failure names it>
exit_program() {
  local main=$1 program=$2 deadline=$((SECONDS + 30)) rc
  keys_to "$main" alt+f x
  while kill -0 "$app_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$program did not end after File > Exit"
  wait "$app_pid"
  rc=$?
  app_pid=
  [ $rc = 0 ] || fail "$program exited with $rc"
}
