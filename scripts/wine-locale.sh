# Sourced by the tests that run the programs under Wine in another locale,
# after $root is set (the tree's top folder):
#
#   . "$root/scripts/wine-locale.sh" ru_RU
#
# Builds the UTF-8 locale into build/locales (LOCPATH: nothing of the
# system's changes), exports LC_ALL and LANG for it, and prepares a prefix of
# its own (build/wine-prefix-ru_RU; Wine takes the ANSI code page from the
# locale when it makes one: 1251 for ru_RU, 932 for ja_JP, 1252 for de_DE)
# with its wineserver, on the display already exported or a private one.
# quendrel_wine_cleanup ends them.

quendrel_locale=${1:?usage: . wine-locale.sh LANGUAGE_TERRITORY}
export LOCPATH="$root/build/locales"
if [ ! -d "$LOCPATH/$quendrel_locale.UTF-8" ]; then
  mkdir -p "$LOCPATH"
  localedef -i "$quendrel_locale" -f UTF-8 "$LOCPATH/$quendrel_locale.UTF-8" >/dev/null 2>&1 ||
    [ -d "$LOCPATH/$quendrel_locale.UTF-8" ] || { echo "wine-locale: cannot build $quendrel_locale.UTF-8" >&2; return 1; }
fi
# (bash itself, which knows no LOCPATH, would warn that it cannot take them)
{ export LC_ALL="$quendrel_locale.UTF-8" LANG="$quendrel_locale.UTF-8"; } 2>/dev/null
export QUENDREL_WINEPREFIX="$root/build/wine-prefix-$quendrel_locale"
. "$root/scripts/wine-env.sh"
