#!/bin/bash
# Runs the window's test of names beyond the system's code page in a
# Cyrillic, a Japanese and a Western UTF-8 locale, each in a Wine prefix of
# its own (scripts/wine-locale.sh), on the display already exported.
#
#   run_unicode_names.sh TEST_EXE
set -uo pipefail
test_exe=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
status=0
for locale in ru_RU ja_JP de_DE; do
  echo "== $locale"
  (
    . "$root/scripts/wine-locale.sh" "$locale" || exit 1
    trap quendrel_wine_cleanup EXIT
    bash "$root/cmake/wine-run.sh" "$test_exe" </dev/null
  ) || status=1
done
exit $status
