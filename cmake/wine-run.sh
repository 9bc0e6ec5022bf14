#!/bin/sh
# Runs a Windows test executable under Wine in the prefix and on the display
# that scripts/wine-env.sh prepared.
exec wine "$@"
