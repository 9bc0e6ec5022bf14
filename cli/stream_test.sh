#!/usr/bin/env bash
# quendrel-cli in pipelines: a sound read from standard input or from a FIFO,
# and output written to standard output or through a FIFO, give the bytes
# that files give.
#   stream_test.sh PATH-TO-QUENDREL-CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export SOURCE_DATE_EPOCH=1299506702
fail() { echo "stream_test: $*" >&2; exit 1; }

# Stereo 16-bit, 3000 frames of a saw in each channel.
python3 - <<'PY'
import struct
frames = 3000
data = b''.join(struct.pack('<hh', (i * 97) % 65536 - 32768, 32767 - (i * 13) % 65536) for i in range(frames))
fmt = struct.pack('<HHIIHH', 1, 2, 22050, 22050 * 4, 4, 16)
body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
open('in.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY

"$cli" c in.wav -o file.c --stereo --bits 16 --separate
"$cli" wav in.wav -o file.wav --stereo --bits 16

# Standard input and output. The C text names its file "-".
"$cli" c - -o - --stereo --bits 16 --separate <in.wav >piped.c 2>piped-err.txt
sed 's/^\* FileName:\t\t\tfile\.c\r$/* FileName:\t\t\t-\r/' file.c >expected.c
cmp expected.c piped.c || fail "c from standard input to standard output differs"
cat in.wav | "$cli" wav - -o - --stereo --bits 16 | cat >piped.wav
cmp file.wav piped.wav || fail "wav through pipes differs"
cat in.wav | "$cli" info - >piped.info
"$cli" info in.wav >file.info
cmp file.info piped.info || fail "info from a pipe differs"

# A writer streaming to a pipe leaves the RIFF and data sizes unknown
# (0xFFFFFFFF, or 0): the samples run to the end, as with the sizes filled in.
python3 - <<'PY'
data = bytearray(open('in.wav', 'rb').read())
for name, size in (('streamed.wav', b'\xff\xff\xff\xff'), ('zero-sized.wav', b'\0\0\0\0')):
    data[4:8] = size
    data[40:44] = size
    open(name, 'wb').write(data)
PY
for streamed in streamed.wav zero-sized.wav; do
  "$cli" c - -o - --stereo --bits 16 --separate <"$streamed" >streamed.c 2>err.txt
  cmp piped.c streamed.c || fail "c of $streamed differs"
  # No word of a file cut short: what the whole file says (the mix's clips).
  cmp piped-err.txt err.txt || fail "$streamed: $(cat err.txt)"
done

# The conversion chain and the target's C through pipes: the same bytes as
# through files.
"$cli" wav in.wav -o chain.wav --stereo --route 1=1:1 --trim-silence -50 --normalize --rate 8000 --bits 16
"$cli" wav - -o - --stereo --route 1=1:1 --trim-silence -50 --normalize --rate 8000 --bits 16 <in.wav >piped-chain.wav
cmp chain.wav piped-chain.wav || fail "the chain through pipes differs"
"$cli" c in.wav -o chain.c --name saw --rate 11025 --codec ima-adpcm --target arm 2>/dev/null
cat in.wav | "$cli" c - -o - --name saw --rate 11025 --codec ima-adpcm --target arm >piped-chain.c
sed 's/^\* FileName:\t\t\tchain\.c\r$/* FileName:\t\t\t-\r/' chain.c >expected.c
cmp expected.c piped-chain.c || fail "the target's C through pipes differs"
# bin's bytes through pipes, QOA among them.
"$cli" bin in.wav -o chain.bin --rate 11025 --codec qoa
"$cli" bin - -o - --rate 11025 --codec qoa <in.wav >piped-chain.bin
cmp chain.bin piped-chain.bin || fail "bin through pipes differs"

# Its own mu-law and IMA ADPCM files read back from a pipe, as from a file,
# and as the 16-bit file of their decoded samples.
for codec in ulaw ima-adpcm; do
  "$cli" wav in.wav -o "$codec.wav" --stereo --route 1=1:1 --codec "$codec"
  "$cli" wav "$codec.wav" -o "$codec-decoded.wav" --stereo --route 1=1:1 --bits 16
  "$cli" c "$codec-decoded.wav" -o - --stereo --bits 16 >decoded.c
  "$cli" wav in.wav -o - --stereo --route 1=1:1 --codec "$codec" | "$cli" c - -o - --stereo --bits 16 >read-back.c
  cmp decoded.c read-back.c || fail "$codec read back from a pipe differs"
done
"$cli" info - --fit 1K --codec ulaw <in.wav 2>fit.txt >/dev/null
grep -qx 'quendrel-cli: --fit: 7530 Hz, 1024 bytes of data in 1024' fit.txt || fail "--fit from a pipe: $(cat fit.txt)"

# A FIFO named as the input is read to its end.
mkfifo in.fifo
cat in.wav >in.fifo &
"$cli" c in.fifo -o fifo.c --stereo --bits 16 --separate
wait
sed 's/^\* FileName:\t\t\tfile\.c\r$/* FileName:\t\t\tfifo.c\r/' file.c >expected.c
cmp expected.c fifo.c || fail "c from a FIFO differs"

# A FIFO named as the output is written through, and stays a FIFO.
mkfifo out.fifo
cat out.fifo >through.wav &
"$cli" wav in.wav -o out.fifo --stereo --bits 16
wait
[ -p out.fifo ] || fail "the output FIFO was replaced"
cmp file.wav through.wav || fail "wav through a FIFO differs"

# Standard input redirected from the output file is refused, and the file
# stays whole.
cp in.wav same.wav
if "$cli" wav - -o same.wav <same.wav 2>err.txt; then fail "the output that standard input reads was accepted"; fi
grep -qx 'quendrel-cli: the output same.wav is the input file, read from standard input' err.txt ||
  fail "output read by standard input: $(cat err.txt)"
cmp in.wav same.wav || fail "the file standard input read was changed"

# A stream that does not start as a RIFF/WAVE file is refused from its head,
# without waiting for its end.
mkfifo text.fifo
(printf 'not a sound at all'; exec sleep 60) >text.fifo &
writer=$!
status=0
timeout 20 "$cli" info - <text.fifo 2>err.txt || status=$?
kill "$writer" 2>/dev/null || true
wait "$writer" 2>/dev/null || true
[ "$status" -eq 1 ] || fail "a text stream: exit $status (124: it waited for the end)"
grep -qx 'quendrel-cli: -: Error: Not a RIFF file' err.txt || fail "text stream: $(cat err.txt)"

# The 64-bit form of a WAV file is named, from its head alone.
status=0
printf 'RF64\377\377\377\377WAVEds64' | timeout 20 "$cli" info - 2>err.txt || status=$?
[ "$status" -eq 1 ] || fail "an RF64 stream: exit $status"
grep -qx 'quendrel-cli: -: Error: RF64 files are not supported' err.txt || fail "RF64 stream: $(cat err.txt)"

# A stream that fails to be read says why, rather than that it is empty.
if "$cli" info - </ 2>err.txt; then fail "a folder as standard input accepted"; fi
grep -qx 'quendrel-cli: -: Could not open the file: Is a directory' err.txt || fail "folder stream: $(cat err.txt)"

# Empty standard input is refused like an empty file.
if "$cli" info - </dev/null 2>err.txt; then fail "empty input accepted"; fi
grep -qx 'quendrel-cli: -: Error: The file is empty' err.txt || fail "empty input: $(cat err.txt)"
echo "stream_test: all passed"
