#!/bin/bash
# Runs the dpi layout test at 96, 144 and 192 dpi, in a Wine prefix of its
# own (the LogPixels setting is the prefix's, and the other tests must keep
# 96), with its own wineserver; each run is a new process, which reads the
# setting as it starts.
#
#   run_dpi_layout.sh TEST_EXE PREFIX_DIR
set -euo pipefail
test_exe=$1
export QUENDREL_WINEPREFIX=$2
. "$(dirname "$0")/../../scripts/wine-env.sh"
trap quendrel_wine_cleanup EXIT
status=0
for dpi in 96 144 192; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    </dev/null >/dev/null 2>&1
  echo "== $dpi dpi"
  QUENDREL_TEST_DPI=$dpi bash "$(dirname "$0")/../../cmake/wine-run.sh" "$test_exe" </dev/null || status=1
done
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f \
  </dev/null >/dev/null 2>&1
exit $status
