#!/usr/bin/env bash
# Benchmark, run by hand: quendrel-cli's conversion chain end to end beside
# the pipelines a user runs for it otherwise, on the same 10-minute stereo
# file in one run, as ratios:
#   - to 8 kHz 8-bit C, to standard output and through -o, and at 22050 Hz
#     in 16 bits: sox ... rate -v (its very-high quality, near soxr's high
#     one that we use), then xxd -i;
#   - to 8 kHz IMA ADPCM C, by --rate and by --fit (the budget of the 8 kHz
#     data): sox ... -e ima-adpcm ... rate -v, then xxd -i, and ffmpeg's
#     resampler and IMA ADPCM WAV encoder, then xxd -i, where ffmpeg is
#     installed;
#   - the IMA ADPCM encoder alone on the sound at 8 kHz, beside sox's and
#     ffmpeg's;
#   - an hour of 8-channel 24-bit sound at 48 kHz through every option
#     (trim, rate, normalise, dither) to stereo 8-bit C and to stereo IMA
#     ADPCM C, and a stereo hour at 48 kHz normalised to 16-bit C, beside
#     sox's remix, rate -v and gain -n, then xxd -i, where the memory
#     figures are the point: the input is mapped, so its pages are
#     file-backed; the chain's own memory is the anonymous peak
#     (QUENDREL_BENCH_HOURS=0 leaves these rows out);
#   - each run's peak of resident and of anonymous memory (VmHWM and the
#     largest RssAnon sampled from /proc/PID/status).
# Every process runs on the same cores (taskset; QUENDREL_BENCH_CORES, all
# of them by default, as quendrel-cli encodes on every core), the pairs in
# turn, their order changed every repetition.
# Usage: cli/bench/compare_chain.sh [QUENDREL-CLI] [REPETITIONS]
# The files go to a new folder in build/ (about 300 MB, and 5 GB for the
# hour's rows), removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${1:-$root/build/linux-gcc/cli/quendrel-cli}
repetitions=${2:-5}
[ -x "$cli" ] || { echo "compare_chain: no $cli; build build/linux-gcc first" >&2; exit 1; }
for tool in sox xxd taskset; do
  command -v "$tool" >/dev/null || { echo "compare_chain: $tool is needed (scripts/install-deps)" >&2; exit 1; }
done
mkdir -p "$root/build"
work=$(mktemp -d "$root/build/bench-chain.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$work" "$repetitions" <<'PY'
import math, os, random, shutil, statistics, struct, subprocess, sys, time

cli, work, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.chdir(work)
cores = os.environ.get('QUENDREL_BENCH_CORES', '0-%d' % (os.cpu_count() - 1))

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
subprocess.run(['sox', 'in.wav', '-r', '8000', 'in8k.wav', 'rate', '-v'], check=True)

hours = os.environ.get('QUENDREL_BENCH_HOURS', '1') != '0'

def write_hour(path, channels, bits):
    """An hour at 48 kHz: two seconds of silence at either end (for the
    trim), between them a second of a tone a channel and some noise,
    repeated."""
    hour_rate, width = 48000, bits // 8
    noise = random.Random(2)
    block = bytearray()
    for i in range(hour_rate):
        for c in range(channels):
            v = int(0.1 * (1 << (bits - 1)) * math.sin(2 * math.pi * (220 + 110 * c) * i / hour_rate))
            v += noise.randint(-(1 << (bits - 7)), 1 << (bits - 7))
            block += struct.pack('<i', v)[:width]
    silence = bytes(len(block))
    data = hour_rate * 3600 * channels * width
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 36 + data) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<IHHIIHH', 16, 1, channels, hour_rate, hour_rate * channels * width,
                                      channels * width, bits))
        f.write(b'data' + struct.pack('<I', data))
        for s in range(3600):
            f.write(silence if s < 2 or s >= 3598 else block)

if hours:
    write_hour('hour8.wav', 8, 24)
    write_hour('hour2.wav', 2, 16)

def memory(pid):
    """VmHWM and RssAnon of a process, in bytes."""
    hwm = anon = 0
    try:
        with open('/proc/%d/status' % pid) as f:
            for line in f:
                if line.startswith('VmHWM:'):
                    hwm = int(line.split()[1]) * 1024
                elif line.startswith('RssAnon:'):
                    anon = int(line.split()[1]) * 1024
    except OSError:
        pass
    return hwm, anon

def run(commands):
    """Wall time of one or more shell commands run one after the other (a
    pipeline's steps), from a synced disk, and the peaks of resident and
    anonymous memory of any of them."""
    os.sync()
    peak_rss = peak_anon = 0
    start = time.perf_counter()
    for command in commands:
        process = subprocess.Popen(['taskset', '-c', cores, 'bash', '-c', 'exec ' + command],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        while process.poll() is None:
            rss, anon = memory(process.pid)
            peak_rss, peak_anon = max(peak_rss, rss), max(peak_anon, anon)
            time.sleep(0.002)
        if process.returncode != 0:
            sys.exit('compare_chain: %s failed with %d' % (command, process.returncode))
    return time.perf_counter() - start, peak_rss, peak_anon

def fit_budget():
    """The bytes of the 8 kHz IMA ADPCM data, which --fit then fits."""
    text = subprocess.run([cli, 'info', 'in.wav', '--stereo', '--route', '1=1:1', '--rate', '8000', '--codec',
                           'ima-adpcm'], capture_output=True, text=True, check=True).stdout
    return next(line.split()[-1] for line in text.splitlines() if line.startswith('Output bytes'))

stereo = '--stereo --route 1=1:1'
sox_ima = ['sox in.wav -r 8000 -e ima-adpcm out.wav rate -v', 'xxd -i out.wav > theirs.c']
ffmpeg = shutil.which('ffmpeg')
ffmpeg_ima = ['ffmpeg -nostdin -y -loglevel error -i in.wav -ar 8000 -c:a adpcm_ima_wav out.wav',
              'xxd -i out.wav > theirs.c']
# name: ours, then each other's pipeline
cases = [
    ('8 kHz 8-bit -o', ['"%s" c in.wav -o ours.c %s --rate 8000 --bits 8' % (cli, stereo)],
     [('sox rate -v + xxd', ['sox in.wav -r 8000 -b 8 -e unsigned out.raw rate -v', 'xxd -i out.raw > theirs.c'])]),
    # The same written to standard output, as xxd's text is: without the
    # flush to the disk that a save makes before it replaces the target.
    ('8 kHz 8-bit stdout', ['"%s" c in.wav -o - %s --rate 8000 --bits 8 > ours.c' % (cli, stereo)],
     [('sox rate -v + xxd', ['sox in.wav -r 8000 -b 8 -e unsigned out.raw rate -v', 'xxd -i out.raw > theirs.c'])]),
    ('22050 Hz 16-bit -o', ['"%s" c in.wav -o ours.c %s --rate 22050 --bits 16 --signed' % (cli, stereo)],
     [('sox rate -v + xxd', ['sox in.wav -r 22050 -b 16 -e signed out.raw rate -v', 'xxd -i out.raw > theirs.c'])]),
    ('8 kHz IMA ADPCM -o', ['"%s" c in.wav -o ours.c %s --rate 8000 --codec ima-adpcm --name s' % (cli, stereo)],
     [('sox rate -v + xxd', sox_ima)] + ([('ffmpeg + xxd', ffmpeg_ima)] if ffmpeg else [])),
    ('--fit to 8 kHz IMA -o', ['"%s" c in.wav -o ours.c %s --fit %s --codec ima-adpcm --name s' % (
        cli, stereo, fit_budget())],
     [('sox rate -v + xxd', sox_ima)] + ([('ffmpeg + xxd', ffmpeg_ima)] if ffmpeg else [])),
    ('--fit, IMA --effort fast', ['"%s" c in.wav -o ours.c %s --fit %s --codec ima-adpcm --effort fast --name s' % (
        cli, stereo, fit_budget())],
     [('sox rate -v + xxd', sox_ima)] + ([('ffmpeg + xxd', ffmpeg_ima)] if ffmpeg else [])),
    ('IMA ADPCM alone, 8 kHz', ['"%s" wav in8k.wav -o ours.wav %s --codec ima-adpcm' % (cli, stereo)],
     [('sox', ['sox in8k.wav -e ima-adpcm out.wav'])] +
     ([('ffmpeg', ['ffmpeg -nostdin -y -loglevel error -i in8k.wav -c:a adpcm_ima_wav out.wav'])] if ffmpeg else [])),
]

# The hour's rows: the options every step of the chain takes, and sox's
# nearest pipeline (its two passes of gain -n through a temporary file).
every = '--stereo --trim-silence -60 --normalize'
remix = 'remix 1,3,5,7 2,4,6,8'
if hours:
    cases += [
        ('1 h 8-ch 24-bit, all, 8-bit', ['"%s" c hour8.wav -o ours.c %s --rate 8000 --dither --bits 8 --name s' % (
            cli, every)],
         [('sox rate -v + xxd', ['sox hour8.wav -r 8000 -b 8 -e unsigned out.raw %s rate -v gain -n dither' % remix,
                                 'xxd -i out.raw > theirs.c'])]),
        ('1 h 8-ch 24-bit, all, IMA', ['"%s" c hour8.wav -o ours.c %s --rate 16000 --codec ima-adpcm --name s' % (
            cli, every)],
         [('sox rate -v + xxd', ['sox hour8.wav -r 16000 -e ima-adpcm out.wav %s rate -v gain -n' % remix,
                                 'xxd -i out.wav > theirs.c'])]),
        ('1 h stereo to 16-bit C', ['"%s" c hour2.wav -o ours.c %s --bits 16 --signed --normalize' % (cli, stereo)],
         [('sox + xxd', ['sox hour2.wav -b 16 -e signed out.raw gain -n', 'xxd -i out.raw > theirs.c'])]),
    ]

print('machine: %s, %d cores; %s; load %s' % (
    next((l.split(':', 1)[1].strip() for l in open('/proc/cpuinfo') if l.startswith('model name')), '?'),
    os.cpu_count(), os.uname()[2], ' '.join(open('/proc/loadavg').read().split()[:3])))
print('input: %d frames (%d s) of stereo 16-bit at %d Hz, %.1f MB; every process on cores %s' % (
    frames, seconds, rate, os.path.getsize('in.wav') / 1e6, cores))
print('sox %s; ffmpeg %s' % (subprocess.run(['sox', '--version'], capture_output=True, text=True).stdout.split()[-1],
                             subprocess.run([ffmpeg, '-version'], capture_output=True, text=True).stdout.split()[2]
                             if ffmpeg else 'not installed: its rows are skipped'))
print('repetitions: %d, each row run in turn, the order changed every time; medians' % repetitions)
print()
MiB = 1 << 20
print('%-24s %-18s %8s %8s %8s   %s' % ('case', 'beside', 'ours s', 'theirs s', 'ratio',
                                     'ours RSS / anon peak; theirs'))
for name, ours, others in cases:
    rows = {label: [] for label, _ in others}
    mine = []
    for r in range(repetitions):
        order = [None] + [label for label, _ in others]
        if r % 2:
            order.reverse()
        results = {}
        for label in order:
            results[label] = run(ours if label is None else dict(others)[label])
        mine.append(results[None])
        for label, _ in others:
            rows[label].append((results[None][0], results[label]))
    t_ours = statistics.median(m[0] for m in mine)
    for label, _ in others:
        ratios = [theirs[0] / o for o, theirs in rows[label]]
        print('%-24s %-18s %8.3f %8.3f %7.2fx   %.0f / %.0f MiB; %.0f / %.0f MiB  (ratios %.2f..%.2f)' % (
            name, label, t_ours, statistics.median(t[0] for _, t in rows[label]), statistics.median(ratios),
            max(m[1] for m in mine) / MiB, max(m[2] for m in mine) / MiB,
            max(t[1] for _, t in rows[label]) / MiB, max(t[2] for _, t in rows[label]) / MiB,
            min(ratios), max(ratios)))
print('(ratio: their time over ours)')
PY
