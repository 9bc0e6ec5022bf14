// Reading back what the encoded writer saves: WAV files of G.711 mu-law
// (format 7) and IMA ADPCM (format 0x0011), from quendrel-cli or any other
// writer of those layouts, 1 to 8 channels, decoded with the program's own
// decoders (ulaw.h, ima_adpcm.h) into 16-bit PCM for the mixer. The window's
// reader refuses these formats; quendrel-cli reads them for every command.
#ifndef QUENDREL_CONVERT_ENCODED_WAV_READER_H
#define QUENDREL_CONVERT_ENCODED_WAV_READER_H

#include "error_text.h"
#include "sound_data.h"

#define WAVE_FORMAT_MULAW_TAG 7
#define WAVE_FORMAT_IMA_ADPCM_TAG 0x0011

enum EncodedWaveResult {
  ENCODED_WAVE_OTHER = 0,    // not a mu-law or IMA ADPCM file: the reader's own message stands
  ENCODED_WAVE_OK = 1,       // read: the record describes the file
  ENCODED_WAVE_REFUSED = 2,  // a mu-law or IMA ADPCM file that cannot be decoded: text says why
};

// Fills the zeroed sound (FileImage set to the image of length bytes) from a
// mu-law or IMA ADPCM file, as ParseWave fills a PCM one: the format fields
// as the file states them, the data chunk (a chunk stating more than the
// file holds gets the bytes that are there) and NumSamples, the frames the
// data decodes to (for IMA ADPCM the fact chunk's count where the file has
// one, as its last block is padded; never more than the data holds). Every
// read is bounded by the image. text (ERROR_TEXT_CAPACITY characters)
// receives the reason of a refusal, or for a file read whose data is cut
// short the window's warning ("Warning: The file is cut short: ..."); it is
// empty otherwise.
EncodedWaveResult ParseEncodedWave(SoundData *sound, DWORD length, char *text);

// 1 when the original was read by ParseEncodedWave.
int IsEncodedInput(const SoundData *original);

// Makes decoded (zeroed by the caller) a 16-bit PCM record of the original's
// frames, in a global block of its own that FreeSoundData releases; the
// markers span the sound. 0 when the block cannot be had.
int DecodeEncodedOriginal(const SoundData *original, SoundData *decoded);

#endif
