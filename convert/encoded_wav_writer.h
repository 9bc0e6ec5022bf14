// Saving an encoded section as a WAV file that standard players read:
// PCM as the mix's WAV file is written (a 44-byte header, 8 bits unsigned or
// 16 bits signed as the format has them); mu-law as format 7 (an 18-byte fmt
// with cbSize 0 and a fact chunk with the frame count); IMA ADPCM as format
// 0x0011 (a 20-byte fmt: block align the block's bytes, 4 bits, cbSize 2 and
// the frames a block; a fact chunk with the frame count). The data chunk
// holds the encoded bytes as they are, followed by a zero pad byte when odd;
// IMA ADPCM data is whole blocks, the last one too (the system's decoders
// read whole blocks only), and the fact chunk says where the sound ends.
#ifndef QUENDREL_CONVERT_ENCODED_WAV_WRITER_H
#define QUENDREL_CONVERT_ENCODED_WAV_WRITER_H

#include "encoded_sound.h"
#include "kernel.h"

// The whole file into a file or stream open for writing; the handle stays
// open. Nonzero when all of it was written; a record that cannot be written
// (a layout DecodeEncodedSound refuses, IMA ADPCM data other than its
// frames' whole blocks, data larger than a WAV file holds) writes nothing
// and gives 0.
int WriteEncodedWaveToHandle(HANDLE file, const EncodedSound *sound);
// The same with chunks of afterBytes bytes (an even count: whole chunks,
// each padded) after the data chunk, the RIFF size counting them.
int WriteEncodedWaveWithChunksToHandle(HANDLE file, const EncodedSound *sound, const BYTE *after, DWORD afterBytes);
// WriteEncodedWaveToHandle as a SaveWriter, its context the sound.
int WriteEncodedWaveSaved(HANDLE file, LPCSTR path, void *sound);
// Saves the file at path through SaveFileSafely: nonzero when the whole file
// was written, 0 otherwise, with the file that was there untouched.
int WriteEncodedWaveFile(LPCSTR path, const EncodedSound *sound);

#endif
