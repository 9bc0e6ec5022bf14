#!/usr/bin/env python3
"""Writes the example's sounds into sounds/ (or the folder given): short
tones of different rates, widths and channel counts, the same bytes on
every run."""
import math
import os
import struct
import sys


def write_wav(path, rate, channels, bits, frames):
    """frames: a list of tuples of floats from -1 to 1, one per channel."""
    data = bytearray()
    for frame in frames:
        for value in frame:
            value = max(-1.0, min(1.0, value))
            if bits == 8:
                data += struct.pack('<B', int(round(value * 127)) + 128)
            else:
                data += struct.pack('<h', int(round(value * 32767)))
    block = channels * bits // 8
    fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * block, block, bits)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def tone(rate, seconds, voices, decay=0.0, lead=0.0):
    """voices: per channel, a list of (frequency, level)."""
    frames = []
    for i in range(int(rate * seconds)):
        t = i / rate
        envelope = math.exp(-decay * t) if t >= lead else 0.0
        frames.append(tuple(envelope * sum(level * math.sin(2 * math.pi * f * t) for f, level in channel)
                            for channel in voices))
    return frames


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sounds')
    write_wav(os.path.join(folder, 'kick.wav'), 22050, 1, 16, tone(22050, 0.25, [[(60, 0.9), (120, 0.3)]], decay=12))
    write_wav(os.path.join(folder, 'laser shot.wav'), 44100, 1, 16,
              [(0.4 * math.sin(2 * math.pi * (2000 * t - 3000 * t * t)),)
               for t in (i / 44100 for i in range(int(44100 * 0.2)))])
    write_wav(os.path.join(folder, 'chime.wav'), 44100, 2, 16,
              tone(44100, 0.3, [[(880, 0.5)], [(1320, 0.4)]], decay=6))
    # A word's worth of tone between stretches of silence, for --trim-silence.
    write_wav(os.path.join(folder, 'hello.wav'), 16000, 1, 16,
              [f if 0.1 <= i / 16000 < 0.4 else (0.0,)
               for i, f in enumerate(tone(16000, 0.5, [[(300, 0.6), (450, 0.2)]]))])
    write_wav(os.path.join(folder, 'beep.wav'), 8000, 1, 8, tone(8000, 0.15, [[(1000, 0.7)]]))


if __name__ == '__main__':
    main()
