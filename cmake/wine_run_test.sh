#!/usr/bin/env bash
# The Wine wrapper's verdicts, with a stand-in for wine on the PATH that
# writes GoogleTest's XML result where GTEST_OUTPUT says, writes to stderr,
# and then exits or dies of a signal: only a SIGSEGV after a whole result
# with every test passed and no Windows exception counts as passed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The wrapper's own files go here, where the end checks that none is left.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
failures=0

cat >"$work/wine" <<'EOF'
#!/usr/bin/env bash
# FAKE_RESULT: passed, failed, cut or none; FAKE_STDERR: a line for stderr;
# FAKE_END: exit:N or signal:NAME.
ulimit -c 0
echo "args: $*"
path=${GTEST_OUTPUT#xml:Z:}
path=${path//\\//}
passed='<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="2" failures="0" disabled="0" errors="0" time="0.01" timestamp="2027-01-04T01:00:00" name="AllTests">
  <testsuite name="Suite" tests="2" failures="0" disabled="0" skipped="0" errors="0" time="0.01">
    <testcase name="One" status="run" result="completed" time="0" classname="Suite" />
    <testcase name="Two" status="run" result="completed" time="0" classname="Suite" />
  </testsuite>
</testsuites>'
# The Windows runtime ends GoogleTest's lines in CR LF.
passed=$(printf '%s\n' "$passed" | sed -e 's/$/\r/')
case $FAKE_RESULT in
  passed) printf '%s\n' "$passed" >"$path" ;;
  failed) printf '%s\n' "$passed" | sed -e 's/ failures="0"/ failures="1"/' \
            -e 's|name="Two" \(.*\) />|name="Two" \1>\n      <failure message="x" type=""/>\n    </testcase>|' >"$path" ;;
  cut) printf '%s\n' "$passed" | head -n 4 >"$path" ;;
  none) ;;
esac
[ -n "${FAKE_STDERR:-}" ] && echo "$FAKE_STDERR" >&2
case $FAKE_END in
  exit:*) exit "${FAKE_END#exit:}" ;;
  signal:*) kill -s "${FAKE_END#signal:}" $$ ;;
esac
EOF
chmod +x "$work/wine"

# result, stderr line, end, expected status, expected note (1: the note)
while IFS='|' read -r result stderr end expected note; do
  [ -z "$result" ] && continue
  rm -f "$work/notes"
  out=$(cd "$work" && PATH="$work:$PATH" FAKE_RESULT=$result FAKE_STDERR=$stderr FAKE_END=$end \
    QUENDREL_WINE_NOTES="$work/notes" bash "$here/wine-run.sh" test.exe --gtest_filter='A*' 2>"$work/stderr")
  status=$?
  noted=0
  grep -q 'wine-run: NOTE: wine died of SIGSEGV' "$work/stderr" && noted=1
  if [ "$(cat "$work/notes" 2>/dev/null | grep -c 'wine-run: NOTE: wine died of SIGSEGV after test.exe')" != "$noted" ]; then
    echo "FAIL: $result, '$stderr', $end: the notes file does not match stderr's note" >&2
    failures=$((failures + 1))
  fi
  case="$result, '$stderr', $end"
  if [ "$status" != "$expected" ] || [ "$noted" != "$note" ]; then
    echo "FAIL: $case: status $status (expected $expected), note $noted (expected $note)" >&2
    failures=$((failures + 1))
  fi
  if [ "$out" != "args: test.exe --gtest_filter=A*" ]; then
    echo "FAIL: $case: the program's output or arguments changed: $out" >&2
    failures=$((failures + 1))
  fi
  if [ -n "$stderr" ] && ! grep -qF "$stderr" "$work/stderr"; then
    echo "FAIL: $case: the program's stderr was not passed on" >&2
    failures=$((failures + 1))
  fi
done <<'EOF'
passed||signal:SEGV|0|1
passed|a warning of the program|signal:SEGV|0|1
passed||exit:0|0|0
failed||exit:1|1|0
failed||signal:SEGV|139|0
cut||signal:SEGV|139|0
none||signal:SEGV|139|0
none||exit:0|0|0
none||exit:3|3|0
passed|wine: Unhandled page fault on read access to 00000000 at address 00401000|signal:SEGV|139|0
passed|Unhandled exception: page fault on read access to 0x00000000 in 32-bit code|signal:SEGV|139|0
passed||signal:ABRT|134|0
passed||signal:BUS|135|0
EOF

# A result the caller asked for elsewhere is its own: nothing counted as passed.
mkdir -p "$work/own"
status=0
{ (cd "$work" && PATH="$work:$PATH" GTEST_OUTPUT="xml:Z:${work//\//\\}\\own\\r.xml" FAKE_RESULT=passed \
  FAKE_END=signal:SEGV bash "$here/wine-run.sh" test.exe >/dev/null 2>&1) || status=$?; } 2>/dev/null
if [ "$status" != 139 ]; then
  echo "FAIL: with GTEST_OUTPUT set by the caller: status $status (expected 139)" >&2
  failures=$((failures + 1))
fi

if [ -n "$(ls -A "$TMPDIR")" ]; then
  echo "FAIL: the wrapper left files behind: $(ls -A "$TMPDIR")" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "wine_run_test: $failures failures" >&2
  exit 1
fi
echo "wine_run_test: every case as expected"
