# The WAV files of the end-to-end test and the screenshot script, built from
# their parts. The scripts run python3 with PYTHONPATH set to this folder
# (and PYTHONDONTWRITEBYTECODE, to leave the tree clean) and import these.
import struct


def chunk(chunk_id, body):
    """One chunk: id, size and body, with the pad byte of an odd size."""
    return chunk_id + struct.pack('<I', len(body)) + body + (b'\0' if len(body) % 2 else b'')


def pcm_format(channels, rate, bits):
    """The 16-byte fmt chunk of a PCM sound; block align and byte rate derived."""
    align = channels * (bits // 8)
    return chunk(b'fmt ', struct.pack('<HHIIHH', 1, channels, rate, rate * align, align, bits))


def riff(chunks, form=b'WAVE'):
    """A RIFF file of the given form around the chunks."""
    body = form + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def write(path, data):
    with open(path, 'wb') as out:
        out.write(data)
