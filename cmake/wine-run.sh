#!/usr/bin/env bash
# Runs a Windows test executable under Wine in the prefix and on the display
# that scripts/wine-env.sh prepared.
#
#   wine-run.sh EXE [ARGS...]
#
# Wine 8 itself dies at times of a Unix SIGSEGV when a process ends while
# one of its threads is still being started: the process's end signals that
# thread before Wine has set it up, and Wine's handler of that signal faults
# (in NtCurrentTeb, on the new thread, with no Windows code run on it and no
# Windows exception reported). A plain program that creates a thread and
# returns from main at once does the same. GoogleTest starts such a thread in
# every test program (the watcher of the main thread's thread-locals, made
# as the first test runs), so on a loaded machine a short test program can
# end before that thread has run, about once in a thousand runs.
#
# So the program writes GoogleTest's XML result, and a run whose wine died
# of SIGSEGV after that result was written whole, with every test passed and
# with no Windows exception on stderr, counts as passed, with a note on
# stderr. Everything else keeps wine's status: another signal, a result with
# a failure, a result cut short or missing (a crash before the end of the
# tests), a crash of the program itself (Wine reports it and ends the
# process with the exception's code, not a signal), and any program that
# writes no such result. A GTEST_OUTPUT already set is left alone, and then
# nothing is counted as passed. With QUENDREL_WINE_NOTES set (scripts/test
# sets it), the note is added to that file too, which outlives CTest's
# silence about the output of a test that passed.
set -u

if [ -n "${GTEST_OUTPUT:-}" ]; then exec wine "$@"; fi
result=$(mktemp "${TMPDIR:-/tmp}/wine-run-XXXXXX.xml") || exec wine "$@"
errors=$(mktemp "${TMPDIR:-/tmp}/wine-run-XXXXXX.err") || { rm -f "$result"; exec wine "$@"; }
trap 'rm -f "$result" "$errors"' EXIT
# The program's own error output stays on stderr; a copy is read below.
{ GTEST_OUTPUT="xml:Z:${result//\//\\}" wine "$@" 2>&1 1>&3 | tee "$errors" >&2; } 3>&1
status=${PIPESTATUS[0]}

readonly sigsegv_status=139

# The XML result as GoogleTest ends it (its lines end in CR LF, written by
# the Windows runtime): the whole document, every test passed.
passed_whole() {
  [ -s "$1" ] || return 1
  [ "$(tr -d '\r' <"$1" | sed -e '/^[[:space:]]*$/d' | tail -n 1)" = "</testsuites>" ] || return 1
  local totals
  totals=$(grep -m 1 '<testsuites ' "$1") || return 1
  case $totals in *' failures="0" '*) ;; *) return 1 ;; esac
  case $totals in *' errors="0" '*) ;; *) return 1 ;; esac
  ! grep -q '<failure' "$1"
}

if [ "$status" -eq "$sigsegv_status" ] && passed_whole "$result" &&
  ! grep -q -e 'Unhandled exception: ' -e 'Unhandled page fault' "$errors"; then
  note="wine-run: NOTE: wine died of SIGSEGV after $1 had ended with every test passed"
  note+=" and no Windows exception: Wine's own fault at the process's end (see cmake/wine-run.sh),"
  note+=" counted as passed"
  echo "$note" >&2
  if [ -n "${QUENDREL_WINE_NOTES:-}" ]; then echo "$note" >>"$QUENDREL_WINE_NOTES"; fi
  status=0
fi
exit "$status"
