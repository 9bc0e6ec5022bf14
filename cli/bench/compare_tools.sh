#!/usr/bin/env bash
# Benchmark, run by hand: quendrel-cli beside the tools a build would use
# otherwise, on the same generated files in one run, as ratios.
#   - C text: quendrel-cli c against xxd -i, per byte of text written
#     (8-bit mono and 16-bit stereo, 64 MiB of samples each);
#   - remix: quendrel-cli wav against sox -D ... remix 1-8 (eight 24-bit
#     channels, 100 MB, to mono 16 bits);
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

def make_wav(path, channels, bits, data_bytes, seed):
    """PCM file of data_bytes of noise: every sample value is as likely."""
    block = random.Random(seed).randbytes(4 * MiB)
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

def run(args, stdout=None):
    """Wall time and the peak of anonymous resident memory while it runs."""
    for name in ('out.c', 'out.wav', 'sox.wav'):
        if os.path.exists(name):
            os.remove(name)
    sink = open(stdout, 'wb') if stdout else subprocess.DEVNULL
    # Every run starts with no dirty pages of the one before, which the
    # kernel would otherwise make it wait for.
    os.sync()
    start = time.perf_counter()
    process = subprocess.Popen(args, stdout=sink)
    peak = 0
    while process.poll() is None:
        peak = max(peak, rss_anon(process.pid))
        time.sleep(0.0005)
    elapsed = time.perf_counter() - start
    if stdout:
        sink.close()
    if process.returncode != 0:
        sys.exit('compare_tools: %s failed with %d' % (' '.join(args), process.returncode))
    return elapsed, peak

print('machine: %s, %d cores; %s' % (
    next((l.split(':', 1)[1].strip() for l in open('/proc/cpuinfo') if l.startswith('model name')), '?'),
    os.cpu_count(), ' '.join(os.uname()[2:3])))
print('repetitions: %d, each pair run side by side; medians' % repetitions)

make_wav('mono8.wav', 1, 8, 64 * MiB, 1)
make_wav('stereo16.wav', 2, 16, 64 * MiB, 2)
make_wav('eight24.wav', 8, 24, 100 * 1000 * 1000, 3)
big_frames = make_wav('big.wav', 2, 16, 1024 * MiB, 4)
middle = big_frames // 2

cases = {
    'c 8-bit mono': ([cli, 'c', 'mono8.wav', '-o', 'out.c'], 'out.c',
                     ['xxd', '-i', 'mono8.wav'], 'xxd.c'),
    'c 16-bit stereo': ([cli, 'c', 'stereo16.wav', '-o', 'out.c', '--stereo', '--bits', '16'], 'out.c',
                        ['xxd', '-i', 'stereo16.wav'], 'xxd.c'),
    'remix 8x24 to mono 16': ([cli, 'wav', 'eight24.wav', '-o', 'out.wav', '--bits', '16'], 'out.wav',
                              ['sox', '-D', 'eight24.wav', '-b', '16', 'sox.wav', 'remix', '1-8'], 'sox.wav'),
}
results = {name: [] for name in cases}
section = []
for r in range(repetitions):
    for name, (ours, our_output, theirs, their_output) in cases.items():
        t_ours, m_ours = run(ours)
        ours_bytes = os.path.getsize(our_output)
        t_theirs, m_theirs = run(theirs, stdout=their_output if theirs[0] == 'xxd' else None)
        theirs_bytes = os.path.getsize(their_output)
        results[name].append((t_ours, m_ours, ours_bytes, t_theirs, m_theirs, theirs_bytes))
    section.append(run([cli, 'c', 'big.wav', '-o', 'out.c', '--stereo', '--bits', '16',
                        '--first', str(middle), '--last', str(middle + 12)]))

def mb(n):
    return '%.1f MiB' % (n / MiB)

print()
print('%-24s %10s %10s %12s %12s %8s   %s' % ('case', 'ours s', 'theirs s', 'ours MB/s', 'theirs MB/s',
                                             'ratio', 'RssAnon peak ours / theirs'))
for name, rows in results.items():
    t_ours = statistics.median(r[0] for r in rows)
    t_theirs = statistics.median(r[3] for r in rows)
    if name.startswith('c '):
        # Per byte of text: each tool's rate of text written.
        ratios = [(r[2] / r[0]) / (r[5] / r[3]) for r in rows]
        rates = (statistics.median(r[2] / r[0] for r in rows) / 1e6, statistics.median(r[5] / r[3] for r in rows) / 1e6)
    else:
        ratios = [r[3] / r[0] for r in rows]
        rates = (statistics.median(os.path.getsize('eight24.wav') / r[0] for r in rows) / 1e6,
                 statistics.median(os.path.getsize('eight24.wav') / r[3] for r in rows) / 1e6)
    print('%-24s %10.3f %10.3f %12.0f %12.0f %7.2fx   %s / %s  (ratios %.2f..%.2f; output %s)' % (
        name, t_ours, t_theirs, rates[0], rates[1], statistics.median(ratios),
        mb(max(r[1] for r in rows)), mb(max(r[4] for r in rows)), min(ratios), max(ratios), mb(rows[0][2])))

# A whole-file mix of the 1 GiB file to a WAV file of the same size: what it
# holds beside its output.
whole_time, whole_peak = run([cli, 'wav', 'big.wav', '-o', 'out.wav', '--stereo', '--bits', '16'])
whole_output = os.path.getsize('out.wav')

times = [s[0] for s in section]
print('%-24s %10.3f %34s   %s  (%.3f..%.3f s)' % ('13 frames of 1 GiB', statistics.median(times), '',
                                                 mb(max(s[1] for s in section)), min(times), max(times)))
print('%-24s %10.3f %34s   %s  (output %s: %s beside it)' % ('whole mix of 1 GiB', whole_time, '', mb(whole_peak),
                                                          mb(whole_output), mb(whole_peak - whole_output)))
PY
