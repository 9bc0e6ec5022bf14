#!/usr/bin/env bash
# The manual page: free of formatter warnings, in the sections a manual page
# has, and naming every command and option that --help lists and the version
# that --version prints.
#   man_page_test.sh PATH-TO-QUENDREL-CLI PATH-TO-quendrel-cli.1
# Exits 77 (skipped) when neither man nor mandoc is installed.
set -euo pipefail
cli=$1
page=$2
fail() { echo "man_page_test: $*" >&2; status=1; }
status=0

if command -v man >/dev/null && command -v groff >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
elif command -v mandoc >/dev/null; then
  warnings=$(mandoc -T lint -W warning "$page" 2>&1 || true)
else
  echo "man_page_test: neither man (man-db, groff-base) nor mandoc is installed" >&2
  exit 77
fi
[ -z "$warnings" ] || fail "the formatter warns:"$'\n'"$warnings"

# The page's text with its escaped hyphens plain.
text=$(sed 's/\\-/-/g' "$page")
for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT EXAMPLES; do
  grep -qx "\.SH \"\?$section\"\?" <<<"$text" || fail "no $section section"
done
grep -q '^\.TH QUENDREL-CLI 1 ' <<<"$text" || fail "the title line is not QUENDREL-CLI in section 1"
version=$("$cli" --version)
grep -q "^\.TH .*\"$version\"" <<<"$text" || fail "the title line does not name '$version'"
grep -q '^\.B SOURCE_DATE_EPOCH$' <<<"$text" || fail "ENVIRONMENT does not describe SOURCE_DATE_EPOCH"

# Every long option of the help has an entry under OPTIONS; every command of
# its usage lines a synopsis and a description.
help=$("$cli" --help)
options=$(sed -n '/^\.SH OPTIONS$/,/^\.SH /p' <<<"$text" | sed -n '/^\.TP$/{n;p}')
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -q -- "$option\b" <<<"$options" || fail "$option is in --help but has no entry under OPTIONS"
done
for command in $(sed -n 's/^ *\(Usage:\)\? *quendrel-cli \([a-z]*\) .*/\2/p' <<<"$help"); do
  grep -q "^\.B quendrel-cli $command\$" <<<"$text" || fail "the command $command has no synopsis"
  grep -qx "\.B $command" <<<"$text" || fail "the command $command is not described"
done
exit $status
