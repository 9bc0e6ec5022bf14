#!/usr/bin/env bash
# The example firmware as a user builds it: installed Quendrel in an empty
# prefix, the project configured with Ninja and built for the host (run: the
# checksums of the decoded sounds against quendrel-cli wav's files as SoX
# decodes them) and for a Cortex-M3 (run on QEMU: the same lines); then a
# touched WAV makes its bank again and compiles nothing, a changed WAV
# rebuilds its bank's unit alone, and an untouched tree builds nothing; and
# with its Makefile, for the host, where a touched WAV makes its bank once
# and the makes after it run nothing.
#   firmware_test.sh BUILD-TREE VERSION EXAMPLE-FOLDER
# Exits 77 (skipped) with the reason when a tool is missing.
set -euo pipefail
build=$1
version=$2
example=$3
skip() { echo "firmware_test: skipped: $*" >&2; exit 77; }
fail() { echo "firmware_test: $*" >&2; exit 1; }
for tool in ninja make python3 sox; do
  command -v $tool >/dev/null || skip "$tool is not installed"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }
cli=$work/prefix/bin/quendrel-cli
cp -r "$example" "$work/fw"
cd "$work"
python3 fw/make_sounds.py

# What each sound decodes to: the manifest's options (those of the C file
# aside) given to wav and info, the file decoded by SoX to 16-bit samples,
# as many frames as info counts.
python3 - "$cli" fw/sounds/effects.txt fw/sounds/voices.txt >expected.txt <<'PY'
import os, shlex, subprocess, sys
cli = sys.argv[1]
for manifest in sys.argv[2:]:
    bank = os.path.splitext(os.path.basename(manifest))[0]
    index = 0
    for line in open(manifest):
        words = shlex.split(line, comments=True)
        if not words:
            continue
        path = os.path.join(os.path.dirname(manifest), words[1])
        options, rest = [], words[2:]
        while rest:
            if rest[0] == '--target':
                rest = rest[2:]
            else:
                options.append(rest.pop(0))
        subprocess.run([cli, 'wav', path, '-o', 'one.wav'] + options, check=True)
        info = dict(l.split(' ', 2)[1:] for l in subprocess.run([cli, 'info', path] + options, check=True,
                    capture_output=True, text=True).stdout.splitlines() if l.startswith('Output '))
        frames, channels = int(info['frames']), int(info['channels'])
        raw = subprocess.run(['sox', 'one.wav', '-t', 'raw', '-e', 'signed', '-b', '16', '-L', '-'], check=True,
                             capture_output=True).stdout[:frames * channels * 2]
        if len(raw) != frames * channels * 2:
            sys.exit('%s: SoX decodes fewer than %d frames' % (path, frames))
        total = 2166136261
        for byte in raw:
            total = ((total ^ byte) * 16777619) & 0xFFFFFFFF
        print('%s %d sum %08x frames %d' % (bank, index, total, frames))
        index += 1
PY
echo "kick at 8000 Hz" >>expected.txt

configure() {  # folder [cmake options...]
  local folder=$1
  shift
  cmake -G Ninja -S fw -B "$folder" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >"$folder.log" 2>&1 || { cat "$folder.log"; fail "$folder does not configure"; }
  ninja -C "$folder" >>"$folder.log" 2>&1 || { cat "$folder.log"; fail "$folder does not build"; }
}

configure native
native/firmware >native.txt
diff expected.txt native.txt || fail "the host's firmware decodes other samples than the single exports"

if command -v arm-none-eabi-gcc >/dev/null; then
  configure arm -DCMAKE_TOOLCHAIN_FILE="$work/fw/cortex-m/toolchain.cmake"
  if command -v qemu-system-arm >/dev/null; then
    timeout 120 qemu-system-arm -M lm3s6965evb -nographic -monitor none \
      -semihosting-config enable=on,target=native -kernel arm/firmware.elf >arm.txt 2>qemu.log </dev/null ||
      { cat qemu.log; fail "the Cortex-M3 firmware did not run to its end"; }
    diff expected.txt <(tr -d '\r' <arm.txt) || fail "the Cortex-M3 decodes other samples than the host"
  else
    echo "firmware_test: qemu-system-arm is not installed: the Cortex-M3 firmware is built, not run" >&2
  fi
  address=$(arm-none-eabi-nm arm/firmware.elf | awk '$3 == "effects" { print $1 }')
  [ -n "$address" ] && [ $((16#$address)) -lt $((0x20000000)) ] || fail "the effects table is not in flash ($address)"
else
  echo "firmware_test: gcc-arm-none-eabi is not installed: no Cortex-M build" >&2
fi

# The rebuilds, in the host's tree.
unit=native/quendrel_sounds
stamp() { stat -c '%Y.%y' "$@"; }
quiet() { ninja -C native -d explain -v >"$1" 2>&1 || { cat "$1"; fail "the rebuild failed"; }; }
quiet nothing.log
grep -q '^ninja: no work to do\.$' nothing.log || { cat nothing.log; fail "a fresh build builds again"; }

before=$(stamp $unit/effects.c $unit/voices.c native/firmware)
touch fw/sounds/kick.wav
quiet touched.log
grep -q '^ninja explain: .*kick\.wav' touched.log || { cat touched.log; fail "the touched WAV is not why"; }
grep -qF 'fw/sounds/effects.txt' touched.log || { cat touched.log; fail "the touched WAV's bank was not made again"; }
! grep -qF 'fw/sounds/voices.txt -o' touched.log || { cat touched.log; fail "the other bank was made again"; }
! grep -q ' -c .*\.c$' touched.log || { cat touched.log; fail "an unchanged unit was compiled again"; }
[ "$before" = "$(stamp $unit/effects.c $unit/voices.c native/firmware)" ] || fail "an unchanged unit was rewritten"
quiet after-touch.log
grep -q '^ninja: no work to do\.$' after-touch.log || { cat after-touch.log; fail "the touched WAV builds again and again"; }

# The kick at half its level: its bank's unit is written and compiled again,
# the other's is not.
python3 - fw/sounds/kick.wav <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(44, len(data), 2):
    data[i:i + 2] = struct.pack('<h', struct.unpack('<h', data[i:i + 2])[0] // 2)
open(sys.argv[1], 'wb').write(data)
PY
voices_before=$(stamp $unit/voices.c)
quiet changed.log
grep -q ' -c .*effects\.c$' changed.log || { cat changed.log; fail "the changed bank's unit was not compiled again"; }
! grep -q ' -c .*voices\.c$\|voices\.txt -o' changed.log || { cat changed.log; fail "the other bank was built again"; }
[ "$voices_before" = "$(stamp $unit/voices.c)" ] || fail "the other bank's unit was rewritten"
native/firmware >changed.txt
[ "$(sed -n 1p changed.txt)" != "$(sed -n 1p native.txt)" ] || fail "the changed kick decodes as before"
diff <(sed 1d native.txt) <(sed 1d changed.txt) || fail "a sound beside the kick changed"
quiet after-change.log
grep -q '^ninja: no work to do\.$' after-change.log || { cat after-change.log; fail "the changed WAV builds again and again"; }

# The same project with its Makefile, from the sounds as they are now.
make=(make -C fw QUENDREL="$cli" QUENDREL_INCLUDE="$work/prefix/include" OUT="$work/make" CFLAGS="-O2 -Wall -Wextra -pedantic -Werror")
"${make[@]}" >make.log 2>&1 || { cat make.log; fail "the Makefile does not build"; }
make/firmware >make.txt
diff changed.txt make.txt || fail "the Makefile's firmware decodes other samples than CMake's"
# What a make run ran: its commands, one a line (make -q and -n take a
# unit that kept its time beside a newer stamp for out of date).
made() {  # log
  "${make[@]}" >"$1" 2>&1 || { cat "$1"; fail "the Makefile does not build ($1)"; }
  grep -v "^make: \(Entering\|Leaving\)\|is up to date\|Nothing to be done" "$1" || true
}
[ -z "$(made make-again.log)" ] || { cat make-again.log; fail "make has work left after a build"; }
touch fw/sounds/beep.wav
made make-touched.log >/dev/null
[ "$(grep -c ' bank ' make-touched.log)" = 1 ] && grep -qF 'bank sounds/voices.txt' make-touched.log ||
  { cat make-touched.log; fail "make did not make the touched WAV's bank once"; }
! grep -q 'effects\.txt\| -c ' make-touched.log || { cat make-touched.log; fail "make built more than the touched WAV's bank"; }
for run in 2 3; do
  [ -z "$(made make-touched-$run.log)" ] || { cat make-touched-$run.log; fail "make run $run after a touched WAV ran again"; }
done
echo "firmware_test: passed"
