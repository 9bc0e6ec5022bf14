# Sourced by the run and test scripts: a Wine prefix of the project's own,
# set up for unattended runs, one persistent wineserver, and (with
# QUENDREL_XVFB=1 or no DISPLAY) a private X server.
#
#   . scripts/wine-env.sh
#
# QUENDREL_WINE_UNATTENDED=0 leaves the window manager in charge (for a
# person at the desktop); by default windows are unmanaged and a crash ends
# the program at once, as the tests need.
#
# Exports WINEPREFIX, WINEARCH, WINEDEBUG, WINEDLLOVERRIDES and DISPLAY.

quendrel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${QUENDREL_WINEPREFIX:-$quendrel_root/build/wine-prefix}"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

quendrel_start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  QUENDREL_XVFB_PID=$!
  local waited=0
  while [ ! -s "$fdfile" ] && [ $waited -lt 100 ]; do sleep 0.1; waited=$((waited + 1)); done
  if [ ! -s "$fdfile" ]; then
    echo "wine-env: Xvfb did not start" >&2
    rm -f "$fdfile"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

quendrel_make_prefix() {
  if [ -f "$WINEPREFIX/.quendrel-ready" ]; then return 0; fi
  local unattended="${QUENDREL_WINE_UNATTENDED:-1}"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  local reg
  reg=$(mktemp --suffix=.reg)
  # No window manager needed and no 2-second waits on hidden windows;
  # a crashing program exits at once with a backtrace instead of a dialog.
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n\r\n' >"$reg"
  if [ "$unattended" = 1 ]; then
    wine regedit /S "$(winepath -w "$reg")" </dev/null >/dev/null 2>&1
  fi
  wineserver -w
  rm -f "$reg"
  # Debian's Wine does not load its own fonts: link the dialog fonts in, so
  # that "MS Sans Serif" and "System" dialogs keep their sizes.
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for font in /usr/share/wine/fonts/*; do
    [ -e "$font" ] && ln -sf "$font" "$fonts/"
  done
  touch "$WINEPREFIX/.quendrel-ready"
}

quendrel_start_wineserver() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

quendrel_wine_cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${QUENDREL_XVFB_PID:-}" ]; then kill "$QUENDREL_XVFB_PID" 2>/dev/null || true; fi
}

if [ "${QUENDREL_XVFB:-}" = 1 ] || [ -z "${DISPLAY:-}" ]; then
  quendrel_start_xvfb
fi
quendrel_make_prefix
quendrel_start_wineserver
