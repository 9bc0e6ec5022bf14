#!/usr/bin/env bash
# Benchmark, run by hand: quendrel-cli's conversion chain end to end beside
# the pipeline a user runs for it today, on the same 10-minute stereo file in
# one run, as ratios:
#   quendrel-cli c in.wav -o out.c --stereo --route 1=1:1 --rate 8000 --bits 8
#   sox in.wav -r 8000 -b 8 -e unsigned out.raw && xxd -i out.raw > out.c
# the same to standard output, at 22050 Hz in 16 bits, and to IMA ADPCM
# (SoX's WAV encoder and xxd beside ours).
# Usage: cli/bench/compare_chain.sh [QUENDREL-CLI] [REPETITIONS]
# The files go to a new folder in build/ (about 250 MB), removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${1:-$root/build/linux-gcc/cli/quendrel-cli}
repetitions=${2:-5}
[ -x "$cli" ] || { echo "compare_chain: no $cli; build build/linux-gcc first" >&2; exit 1; }
for tool in sox xxd; do
  command -v "$tool" >/dev/null || { echo "compare_chain: $tool is needed (scripts/install-deps)" >&2; exit 1; }
done
mkdir -p "$root/build"
work=$(mktemp -d "$root/build/bench-chain.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$work" "$repetitions" <<'PY'
import math, os, random, statistics, struct, subprocess, sys, time

cli, work, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.chdir(work)

# Ten minutes of stereo 16-bit 44.1 kHz: two tones and some noise, so that
# the resampler and the encoders have something to do.
rate, seconds = 44100, 600
frames = rate * seconds
rng = random.Random(1)
period = [struct.pack('<hh', int(9000 * math.sin(2 * math.pi * 440 * i / rate) + rng.randint(-600, 600)),
                      int(7000 * math.sin(2 * math.pi * 1250 * i / rate) + rng.randint(-600, 600)))
          for i in range(rate)]
second = b''.join(period)
with open('in.wav', 'wb') as f:
    data = frames * 4
    f.write(b'RIFF' + struct.pack('<I', 36 + data) + b'WAVE')
    f.write(b'fmt ' + struct.pack('<IHHIIHH', 16, 1, 2, rate, rate * 4, 4, 16))
    f.write(b'data' + struct.pack('<I', data))
    for _ in range(seconds):
        f.write(second)

def run(commands):
    """Wall time of one or more commands run one after the other (a shell
    pipeline's steps), from a synced disk."""
    os.sync()
    start = time.perf_counter()
    for command in commands:
        subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start

stereo = '--stereo --route 1=1:1'
cases = [
    ('8000 Hz, 8-bit unsigned',
     ['"%s" c in.wav -o ours.c %s --rate 8000 --bits 8' % (cli, stereo)],
     ['sox in.wav -r 8000 -b 8 -e unsigned out.raw', 'xxd -i out.raw > theirs.c']),
    # The same written to standard output, as xxd's text is: without the
    # flush to the disk that a save makes before it replaces the target.
    ('8000 Hz, 8-bit, to stdout',
     ['"%s" c in.wav -o - %s --rate 8000 --bits 8 > ours.c' % (cli, stereo)],
     ['sox in.wav -r 8000 -b 8 -e unsigned out.raw', 'xxd -i out.raw > theirs.c']),
    ('22050 Hz, 16-bit signed',
     ['"%s" c in.wav -o ours.c %s --rate 22050 --bits 16 --signed' % (cli, stereo)],
     ['sox in.wav -r 22050 -b 16 -e signed out.raw', 'xxd -i out.raw > theirs.c']),
    ('11025 Hz, IMA ADPCM',
     ['"%s" c in.wav -o ours.c %s --rate 11025 --codec ima-adpcm --name s' % (cli, stereo)],
     ['sox in.wav -r 11025 -e ima-adpcm out.wav', 'xxd -i out.wav > theirs.c']),
]

print('machine: %s, %d cores; %s' % (
    next((l.split(':', 1)[1].strip() for l in open('/proc/cpuinfo') if l.startswith('model name')), '?'),
    os.cpu_count(), os.uname()[2]))
print('input: %d frames (%d s) of stereo 16-bit at %d Hz, %.1f MB' % (frames, seconds, rate,
                                                                       os.path.getsize('in.wav') / 1e6))
print('repetitions: %d, each pair run side by side; medians' % repetitions)
print()
print('%-26s %10s %10s %8s   %s' % ('case', 'ours s', 'today s', 'ratio', 'ratios (min..max)'))
for name, ours, theirs in cases:
    pairs = [(run(ours), run(theirs)) for _ in range(repetitions)]
    ratios = [t / o for o, t in pairs]
    print('%-26s %10.3f %10.3f %7.2fx   %.2f..%.2f' % (name, statistics.median(o for o, _ in pairs),
                                                       statistics.median(t for _, t in pairs),
                                                       statistics.median(ratios), min(ratios), max(ratios)))
PY
