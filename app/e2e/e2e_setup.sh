# The set-up the end-to-end scripts share. Sourced once $root is set, with
# the name the work folder starts with:
#
#   . "$here/e2e_setup.sh" quendrel-e2e
#
# Runs on the display and in the Wine prefix already exported (as CTest does
# after scripts/wine-env.sh); without them it makes its own. Makes the work
# folder $work ($winwork: the same as Wine names it) and clears app_pid, which
# the caller sets once it starts the program. At exit it ends the program if
# it still runs, removes the work folder and the environment it made.

own_environment=0
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  export QUENDREL_XVFB=1
  . "$root/scripts/wine-env.sh" || exit 1
  own_environment=1
fi

work=$(mktemp -d "/tmp/$1.XXXXXX")
winwork="Z:${work//\//\\}"
app_pid=

finish() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null; fi
  rm -rf "$work"
  if [ $own_environment = 1 ]; then quendrel_wine_cleanup; fi
}
trap finish EXIT
