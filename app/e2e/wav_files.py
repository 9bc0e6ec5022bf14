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


def extensible_format(channels, rate, bits, valid_bits, channel_mask):
    """The 40-byte fmt chunk of an extensible sound whose sub-format is PCM."""
    align = channels * (bits // 8)
    pcm_guid = struct.pack('<IHH', 1, 0x0000, 0x0010) + bytes([0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])
    return chunk(b'fmt ', struct.pack('<HHIIHHHHI', 0xFFFE, channels, rate, rate * align, align, bits,
                                      22, valid_bits, channel_mask) + pcm_guid)


def riff(chunks, form=b'WAVE'):
    """A RIFF file of the given form around the chunks."""
    body = form + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def write(path, data):
    with open(path, 'wb') as out:
        out.write(data)
