# Checking the window's files against the command-line program's, for the
# end-to-end scripts. Sourced; the caller defines fail (which reports and
# exits) and sets work, and cli to the path of quendrel-cli.exe.
#
#   run_cli <quendrel-cli's arguments>     runs it through wine; fails if it fails
#   undated <C file>                       prints the file with its date line as DATE
#   expect_date_line <C file>              fails unless line 3 is a date as the writer gives it
#   same_c <C file> <other C file> <what>  fails unless the two are the same but for the date

run_cli() {
  wine "$cli" "$@" </dev/null >"$work/cli-out.txt" 2>&1 || fail "quendrel-cli $* failed: $(cat "$work/cli-out.txt")"
}

undated() { sed '3s/^\* Date:\t\t\t\t.*\r$/* Date:\t\t\t\tDATE\r/' "$1"; }

# "* Date:", four tabs, then e.g. "Mon Mar 07 02:05:02 PM".
expect_date_line() {
  local date_line day month time
  date_line=$(sed -n 3p "$1")
  day='(Sun|Mon|Tue|Wed|Thu|Fri|Sat)'
  month='(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)'
  time='(0[1-9]|1[0-2]):[0-5][0-9]:[0-5][0-9] (AM|PM)'
  printf '%s' "$date_line" | grep -Eq "^\* Date:"$'\t\t\t\t'"$day $month [0-3][0-9] $time"$'\r'"\$" ||
    fail "the date line of $(basename "$1") is not as expected: $(printf '%s' "$date_line" | od -c | head -n3)"
}

same_c() {
  cmp <(undated "$1") <(undated "$2") || fail "$3"
}
