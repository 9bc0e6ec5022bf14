#!/usr/bin/env bash
# Benchmark of the conversion chain, run by hand, all in one run:
#   - end to end on a 10-minute stereo 16-bit 44.1 kHz file of music-like
#     sound: quendrel-cli c --rate 8000 --bits 8 against the pipeline a user
#     runs without it, sox -r 8000 -b 8 -e unsigned to raw bytes and xxd -i
#     of those (medians of side-by-side runs, as a ratio);
#   - the resampler's levels, for the tones of its tests;
#   - the SNR of our IMA ADPCM encoder beside SoX's on the same input (the
#     10-minute file, and the same at 8 kHz), both decoded alike.
# Usage: convert/bench/compare_sox.sh [BUILD] [REPETITIONS]
# BUILD is a native build tree configured with -DQUENDREL_BENCH=ON (default:
# build/linux-gcc, which scripts/test makes). The files go to
# QUENDREL_BENCH_DIR (default: a new folder in build/, removed afterwards);
# they need about 300 MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/linux-gcc}" && pwd)
repetitions=${2:-5}
cli=$build/cli/quendrel-cli
measure=$build/convert/bench/convert_measure
for program in "$cli" "$measure"; do
  [ -x "$program" ] || { echo "compare_sox: no $program; build $build with -DQUENDREL_BENCH=ON" >&2; exit 1; }
done
for tool in sox xxd; do
  command -v $tool >/dev/null || { echo "compare_sox: no $tool; scripts/install-deps installs it" >&2; exit 1; }
done

mkdir -p "$root/build"
work=${QUENDREL_BENCH_DIR:-$(mktemp -d "$root/build/bench.XXXXXX")}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), nproc $(nproc)"
echo "sox: $(sox --version 2>&1 | sed 's/^sox: *//'); soxr: $(dpkg-query -W -f='${Version}' libsoxr0 2>/dev/null || echo '?')"
"$measure" make-wav in.wav 600 44100

echo
echo "== End to end: 10 minutes of stereo 44.1 kHz to 8 kHz 8-bit C =="
python3 - "$cli" "$repetitions" <<'PY'
import os, statistics, subprocess, sys, time

cli, repetitions = sys.argv[1], int(sys.argv[2])
ours = [cli, 'c', 'in.wav', '-o', 'ours.c', '--stereo', '--route', '1=1:1', '--bits', '8', '--rate', '8000']
probe = subprocess.run(ours, capture_output=True, text=True)
if probe.returncode != 0:
    print('skipped: quendrel-cli cannot convert the rate yet (%s)' % probe.stderr.strip().splitlines()[0])
    sys.exit(0)

def timed(commands):
    os.sync()
    start = time.perf_counter()
    for command in commands:
        if isinstance(command, tuple):
            args, output = command
            with open(output, 'wb') as sink:
                subprocess.run(args, stdout=sink, check=True)
        else:
            subprocess.run(command, check=True)
    return time.perf_counter() - start

theirs = [['sox', 'in.wav', '-r', '8000', '-b', '8', '-e', 'unsigned', 'out.raw'],
          (['xxd', '-i', 'out.raw'], 'theirs.c')]
rows = []
for r in range(repetitions):
    # Each pair side by side, the order changed every time.
    if r % 2 == 0:
        t_ours = timed([ours]); t_theirs = timed(theirs)
    else:
        t_theirs = timed(theirs); t_ours = timed([ours])
    rows.append((t_ours, t_theirs))
t_ours = statistics.median(r[0] for r in rows)
t_theirs = statistics.median(r[1] for r in rows)
ratios = [r[1] / r[0] for r in rows]
print('quendrel-cli c --rate 8000 --bits 8:       %7.3f s  (%d bytes of C)' % (t_ours, os.path.getsize('ours.c')))
print('sox -r 8000 -b 8 -e unsigned, then xxd -i: %7.3f s  (%d bytes of C)' % (t_theirs, os.path.getsize('theirs.c')))
print('quendrel-cli is %.2fx as fast (median of %d; runs %.2fx..%.2fx; target: at least 3x)' % (
    statistics.median(ratios), repetitions, min(ratios), max(ratios)))
PY

echo
echo "== The resampler's levels =="
"$measure" levels

echo
echo "== IMA ADPCM: our encoder beside SoX's =="
sox in.wav -e ima-adpcm sox-ima.wav
sox sox-ima.wav -e signed -b 16 -t raw sox-ima.raw
"$measure" ima-snr in.wav sox-ima.wav sox-ima.raw
sox in.wav -r 8000 in8k.wav
sox in8k.wav -e ima-adpcm sox-ima8k.wav
sox sox-ima8k.wav -e signed -b 16 -t raw sox-ima8k.raw
"$measure" ima-snr in8k.wav sox-ima8k.wav sox-ima8k.raw
