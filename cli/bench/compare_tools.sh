#!/usr/bin/env bash
# Benchmark, run by hand: quendrel-cli beside the tools a build would use
# otherwise, on the same generated files in one run, as ratios. Every process
# runs pinned to the same idle core (taskset), one after the other, or to the
# cores QUENDREL_BENCH_CORES lists.
#   - C text: quendrel-cli c against xxd -i, per byte of text written, to
#     standard output and through -o (8-bit mono and 16-bit stereo, 64 MiB of
#     samples each; the stereo rows once with the panel's default routing and
#     once as the identity, --route 1=1:1);
#   - the durable save: c -o and wav -o against dd conv=fsync writing the very
#     same bytes (ratio of times: 1.00 is the disk's speed);
#   - remix: quendrel-cli wav against sox -D ... remix (eight 24-bit channels,
#     100 MB, and 16-bit stereo, 64 MiB, to mono 16 bits), through -o and, as
#     SoX saves without flushing, to standard output into a file;
#   - bank: quendrel-cli bank of 200 one-second sounds against a shell loop of
#     sox and xxd -i per file (when quendrel-cli has the bank command), at
#     8 bits and to 8 kHz IMA ADPCM (sox ... rate -v);
#   - a rerun that changes nothing, of a C file, of the bank and of a bank of
#     2,000 one-second sounds, against dd conv=fsync writing the same bytes;
#   - a section of 13 frames from the middle of a 1 GiB file, and a whole-file
#     mix of it;
#   - the anonymous memory of each run (RssAnon sampled from /proc/PID/status).
# Usage: cli/bench/compare_tools.sh [QUENDREL-CLI] [REPETITIONS]
# The files go to QUENDREL_BENCH_DIR (default: a new folder in build/), which
# needs about 3 GB and is removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cli=${1:-$root/build/linux-gcc/cli/quendrel-cli}
repetitions=${2:-7}
[ -x "$cli" ] || { echo "compare_tools: no $cli; build build/linux-gcc first" >&2; exit 1; }

missing=()
command -v xxd >/dev/null || missing+=(xxd)
command -v sox >/dev/null || missing+=(sox)
command -v taskset >/dev/null || missing+=(util-linux)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$root/build"
work=${QUENDREL_BENCH_DIR:-$(mktemp -d "$root/build/bench.XXXXXX")}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

python3 - "$cli" "$work" "$repetitions" <<'PY'
import os, random, statistics, struct, subprocess, sys, time

cli, work, repetitions = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.chdir(work)
MiB = 1 << 20

def make_wav(path, channels, bits, data_bytes, seed, block_bytes=4 * MiB):
    """PCM file of data_bytes of noise: every sample value is as likely."""
    block = random.Random(seed).randbytes(block_bytes)
    frame = channels * bits // 8
    data_bytes -= data_bytes % frame
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 36 + data_bytes + (data_bytes & 1)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<IHHIIHH', 16, 1, channels, 44100, 44100 * frame, frame, bits))
        f.write(b'data' + struct.pack('<I', data_bytes))
        left = data_bytes
        while left:
            n = min(left, len(block))
            f.write(block[:n])
            left -= n
        if data_bytes & 1:
            f.write(b'\0')
    return data_bytes // frame

def rss_anon(pid):
    try:
        with open('/proc/%d/status' % pid) as f:
            for line in f:
                if line.startswith('RssAnon:'):
                    return int(line.split()[1]) * 1024
    except OSError:
        pass
    return 0

def idle_core():
    """The core that was idlest over a quarter of a second."""
    def sample():
        times = {}
        with open('/proc/stat') as f:
            for line in f:
                if line.startswith('cpu') and line[3].isdigit():
                    fields = line.split()
                    times[int(fields[0][3:])] = (int(fields[4]) + int(fields[5]), sum(int(x) for x in fields[1:]))
        return times
    allowed = os.sched_getaffinity(0)
    before = sample()
    time.sleep(0.25)
    after = sample()
    def idle_share(cpu):
        total = after[cpu][1] - before[cpu][1]
        return (after[cpu][0] - before[cpu][0]) / total if total else 0
    return max((cpu for cpu in after if cpu in allowed and cpu in before), key=idle_share)

# QUENDREL_BENCH_CORES (a taskset list, such as 0-14) runs every process on
# those cores instead: quendrel-cli formats and encodes on every core.
core = os.environ.get('QUENDREL_BENCH_CORES') or (
    os.environ['QUENDREL_BENCH_CORE'] if 'QUENDREL_BENCH_CORE' in os.environ else str(idle_core()))
OUTPUTS = ('out.c', 'out.h', 'out.wav', 'sox.wav', 'dd.out', 'bank.c', 'bank.h')

def run(args, stdout=None, shell=False, keep=False):
    """Wall time and the peak of anonymous resident memory while it runs,
    pinned to the chosen core; the outputs of the run before removed first
    unless keep."""
    for name in OUTPUTS if not keep else ():
        if os.path.exists(name):
            os.remove(name)
    sink = open(stdout, 'wb') if stdout else subprocess.DEVNULL
    # Every run starts with no dirty pages of the one before, which the
    # kernel would otherwise make it wait for.
    os.sync()
    pinned = ['taskset', '-c', str(core)] + (['bash', '-c', args] if shell else args)
    start = time.perf_counter()
    # Noise clips when mixed down: the warnings are not what is measured.
    process = subprocess.Popen(pinned, stdout=sink, stderr=subprocess.DEVNULL)
    peak = 0
    while process.poll() is None:
        peak = max(peak, rss_anon(process.pid))
        time.sleep(0.0005)
    elapsed = time.perf_counter() - start
    if stdout:
        sink.close()
    if process.returncode != 0:
        sys.exit('compare_tools: %s failed with %d' % (' '.join(pinned), process.returncode))
    return elapsed, peak

def has_bank():
    return subprocess.run([cli, '--help'], capture_output=True, text=True).stdout.find('bank MANIFEST') >= 0

print('machine: %s, %d cores; %s' % (
    next((l.split(':', 1)[1].strip() for l in open('/proc/cpuinfo') if l.startswith('model name')), '?'),
    os.cpu_count(), ' '.join(os.uname()[2:3])))
disk = subprocess.run(['df', '-h', '--output=source,fstype', work], capture_output=True, text=True).stdout.split('\n')[1]
print('disk of %s: %s; every process on cores %s; load %s' % (work, ' '.join(disk.split()), core,
                                                             ' '.join(open('/proc/loadavg').read().split()[:3])))
print('repetitions: %d, each pair run side by side; medians' % repetitions)

make_wav('mono8.wav', 1, 8, 64 * MiB, 1)
make_wav('stereo16.wav', 2, 16, 64 * MiB, 2)
make_wav('eight24.wav', 8, 24, 100 * 1000 * 1000, 3)
big_frames = make_wav('big.wav', 2, 16, 1024 * MiB, 4)
middle = big_frames // 2
bank = has_bank()
if bank:
    os.mkdir('bank')
    with open('bank/sounds.txt', 'w') as manifest, open('bank/ima.txt', 'w') as ima:
        for i in range(200):
            make_wav('bank/s%03d.wav' % i, 2, 16, 44100 * 4, 100 + i)
            manifest.write('s%03d s%03d.wav\n' % (i, i))
            ima.write('s%03d s%03d.wav --rate 8000 --codec ima-adpcm\n' % (i, i))
    os.mkdir('bank2000')
    with open('bank2000/sounds.txt', 'w') as manifest:
        for i in range(2000):
            make_wav('bank2000/s%04d.wav' % i, 2, 16, 44100 * 4, 1000 + i, block_bytes=44100 * 4)
            manifest.write('s%04d s%04d.wav\n' % (i, i))

identity16 = ['--stereo', '--bits', '16', '--route', '1=1:1']
# name: (kind, ours, our output, theirs, their output)
#   text: rate of text against rate of text; time: their time over ours;
#   disk: our time over dd's writing our output's bytes.
cases = {
    'c 8-bit stdout (null)': ('text', [cli, 'c', 'mono8.wav', '-o', '-'], 'out.c',
                            ['xxd', '-i', 'mono8.wav'], 'xxd.c'),
    'c 16-bit id. stdout (null)': ('text', [cli, 'c', 'stereo16.wav', '-o', '-'] + identity16, 'out.c',
                               ['xxd', '-i', 'stereo16.wav'], 'xxd.c'),
    'c 8-bit mono -o': ('text', [cli, 'c', 'mono8.wav', '-o', 'out.c'], 'out.c',
                        ['xxd', '-i', 'mono8.wav'], 'xxd.c'),
    'c 16-bit stereo -o': ('text', [cli, 'c', 'stereo16.wav', '-o', 'out.c', '--stereo', '--bits', '16'], 'out.c',
                           ['xxd', '-i', 'stereo16.wav'], 'xxd.c'),
    'c 16-bit ident. -o': ('text', [cli, 'c', 'stereo16.wav', '-o', 'out.c'] + identity16, 'out.c',
                           ['xxd', '-i', 'stereo16.wav'], 'xxd.c'),
    'c 8-bit -o / dd': ('disk', [cli, 'c', 'mono8.wav', '-o', 'out.c'], 'out.c', None, None),
    'c 16-bit stereo -o / dd': ('disk', [cli, 'c', 'stereo16.wav', '-o', 'out.c', '--stereo', '--bits', '16'], 'out.c',
                                None, None),
    'c 16-bit ident. -o / dd': ('disk', [cli, 'c', 'stereo16.wav', '-o', 'out.c'] + identity16, 'out.c', None, None),
    'wav 8-bit -o / dd': ('disk', [cli, 'wav', 'mono8.wav', '-o', 'out.wav'], 'out.wav', None, None),
    'wav 16-bit ident. -o / dd': ('disk', [cli, 'wav', 'stereo16.wav', '-o', 'out.wav'] + identity16, 'out.wav',
                                  None, None),
    'remix 8x24 to mono 16': ('time', [cli, 'wav', 'eight24.wav', '-o', 'out.wav', '--bits', '16'], 'out.wav',
                              ['sox', '-D', 'eight24.wav', '-b', '16', 'sox.wav', 'remix', '1-8'], 'sox.wav'),
    'remix 2x16 to mono 16': ('time', [cli, 'wav', 'stereo16.wav', '-o', 'out.wav', '--bits', '16'], 'out.wav',
                              ['sox', '-D', 'stereo16.wav', '-b', '16', 'sox.wav', 'remix', '1-2'], 'sox.wav'),
    # SoX does not flush its file: the same without the durable save, the
    # WAV file written to standard output into a file.
    'remix 8x24 no flush': ('time', [cli, 'wav', 'eight24.wav', '-o', '-', '--bits', '16'], 'out.wav',
                            ['sox', '-D', 'eight24.wav', '-b', '16', 'sox.wav', 'remix', '1-8'], 'sox.wav'),
    'remix 2x16 no flush': ('time', [cli, 'wav', 'stereo16.wav', '-o', '-', '--bits', '16'], 'out.wav',
                            ['sox', '-D', 'stereo16.wav', '-b', '16', 'sox.wav', 'remix', '1-2'], 'sox.wav'),
}
# A rerun that changes nothing, through -o: the file there is compared as
# the text is made, and nothing is written (our time over dd's writing the
# same bytes).
cases['c 16-bit ident. rerun / dd'] = ('rerun', [cli, 'c', 'stereo16.wav', '-o', 'out.c', '--no-date'] + identity16,
                                       'out.c', None, None)
if bank:
    cases['bank of 200 IMA ADPCM'] = (
        'time', [cli, 'bank', 'bank/ima.txt', '-o', 'bank.c', '--header', 'bank.h'], 'bank.c',
        'for f in bank/s*.wav; do sox -D "$f" -r 8000 -e ima-adpcm -c 1 -t wav "$f.ima" remix 1-2 rate -v && '
        'xxd -i "$f.ima" >"$f.c"; done', None)
    cases['bank 200 rerun / dd'] = ('rerun', [cli, 'bank', 'bank/sounds.txt', '-o', 'bank.c', '--header', 'bank.h',
                                              '--no-date'], 'bank.c', None, None)
    cases['bank 2000 rerun / dd'] = ('rerun', [cli, 'bank', 'bank2000/sounds.txt', '-o', 'bank.c', '--header',
                                               'bank.h', '--no-date'], 'bank.c', None, None)
if bank:
    cases['bank of 200 sounds'] = (
        'time', [cli, 'bank', 'bank/sounds.txt', '-o', 'bank.c', '--header', 'bank.h'], 'bank.c',
        'for f in bank/s*.wav; do sox -D "$f" -b 8 -e unsigned -c 1 -t raw "$f.raw" remix 1-2 && '
        'xxd -i "$f.raw" >"$f.c"; done', None)

# Text to standard output goes to /dev/null, for both tools: what is timed is
# the making of the text. Its bytes are counted once, from a file.
def to_stdout(args):
    return '-o' in args and args[args.index('-o') + 1] == '-'

text_bytes = {}
for name, (kind, ours, our_output, theirs, their_output) in cases.items():
    if kind == 'text' and to_stdout(ours):
        run(ours, stdout=our_output)
        ours_bytes = os.path.getsize(our_output)
        run(theirs, stdout=their_output)
        text_bytes[name] = (ours_bytes, os.path.getsize(their_output))

results = {name: [] for name in cases}
section = []
for r in range(repetitions):
    for name, (kind, ours, our_output, theirs, their_output) in cases.items():
        if kind == 'text' and to_stdout(ours):
            t_ours, m_ours = run(ours)
            t_theirs, m_theirs = run(theirs)
            results[name].append((t_ours, m_ours, text_bytes[name][0], t_theirs, m_theirs, text_bytes[name][1]))
            continue
        if kind == 'rerun':
            # The output made once, then made again unchanged.
            run(ours, keep=True)
            t_ours, m_ours = run(ours, keep=True)
        else:
            t_ours, m_ours = run(ours, stdout=our_output if to_stdout(ours) else None)
        ours_bytes = os.path.getsize(our_output)
        if kind in ('disk', 'rerun'):
            # dd writes the same bytes, read from the page cache.
            os.replace(our_output, 'ref.bin')
            t_theirs, m_theirs = run(['dd', 'if=ref.bin', 'of=dd.out', 'bs=1M', 'conv=fsync', 'status=none'])
            theirs_bytes = os.path.getsize('dd.out')
        elif isinstance(theirs, str):
            t_theirs, m_theirs = run(theirs, shell=True)
            theirs_bytes = 0
        else:
            t_theirs, m_theirs = run(theirs, stdout=their_output if theirs[0] == 'xxd' else None)
            theirs_bytes = os.path.getsize(their_output)
        results[name].append((t_ours, m_ours, ours_bytes, t_theirs, m_theirs, theirs_bytes))
    section.append(run([cli, 'c', 'big.wav', '-o', 'out.c', '--stereo', '--bits', '16',
                        '--first', str(middle), '--last', str(middle + 12)]))

def mb(n):
    return '%.1f MiB' % (n / MiB)

print()
print('%-26s %9s %9s %11s %11s %8s   %s' % ('case', 'ours s', 'theirs s', 'ours MB/s', 'theirs MB/s',
                                           'ratio', 'RssAnon peak ours / theirs'))
for name, rows in results.items():
    kind = cases[name][0]
    t_ours = statistics.median(r[0] for r in rows)
    t_theirs = statistics.median(r[3] for r in rows)
    if kind == 'text':
        # Per byte of text: each tool's rate of text written.
        ratios = [(r[2] / r[0]) / (r[5] / r[3]) for r in rows]
        rates = (statistics.median(r[2] / r[0] for r in rows) / 1e6, statistics.median(r[5] / r[3] for r in rows) / 1e6)
    elif kind in ('disk', 'rerun'):
        # Our time over dd's: 1.00 is the disk's own speed.
        ratios = [r[0] / r[3] for r in rows]
        rates = (statistics.median(r[2] / r[0] for r in rows) / 1e6, statistics.median(r[5] / r[3] for r in rows) / 1e6)
    else:
        ratios = [r[3] / r[0] for r in rows]
        source = cases[name][1][2]
        size = sum(os.path.getsize(os.path.join('bank', f)) for f in os.listdir('bank') if f.endswith('.wav')) \
            if name.startswith('bank') else os.path.getsize(source)
        rates = (statistics.median(size / r[0] for r in rows) / 1e6, statistics.median(size / r[3] for r in rows) / 1e6)
    print('%-26s %9.3f %9.3f %11.0f %11.0f %7.2fx   %s / %s  (ratios %.2f..%.2f; output %s)' % (
        name, t_ours, t_theirs, rates[0], rates[1], statistics.median(ratios),
        mb(max(r[1] for r in rows)), mb(max(r[4] for r in rows)), min(ratios), max(ratios), mb(rows[0][2])))
print('(text rows: our rate of text over xxd\'s; / dd rows: our time over dd conv=fsync\'s for the same bytes,')
print(' rerun rows the same for a rerun that changes nothing;')
print(' remix and bank rows: their time over ours)')
if not bank:
    print('bank of 200 sounds: skipped, %s has no bank command' % cli)

# A whole-file mix of the 1 GiB file to a WAV file of the same size: the
# memory it holds while writing it.
whole_time, whole_peak = run([cli, 'wav', 'big.wav', '-o', 'out.wav', '--stereo', '--bits', '16'])
whole_output = os.path.getsize('out.wav')

times = [s[0] for s in section]
print('%-26s %9.3f %32s   %s  (%.3f..%.3f s)' % ('13 frames of 1 GiB', statistics.median(times), '',
                                               mb(max(s[1] for s in section)), min(times), max(times)))
print('%-26s %9.3f %32s   %s  (output %s)' % ('whole mix of 1 GiB', whole_time, '', mb(whole_peak),
                                          mb(whole_output)))
PY
