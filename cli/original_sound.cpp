// Reading the input sound and making it ready for the mix.
#include "original_sound.h"

#include <string.h>

#include "cli_errors.h"
#include "clip_warnings.h"
#include "encoded_wav_reader.h"
#include "open_status.h"
#include "wav_reader.h"
#include "wide_input.h"

void ReleaseOriginal(SoundData *original, InputImage *input) {
  if (!original->FileImage) FreeSoundData(original);
  original->FileImage = nullptr;
  original->SampleData = nullptr;
  CloseInputImage(input);
}

int ReadOriginal(const char *path, SoundData *original, InputImage *input, FILE *err) {
  memset(original, 0, sizeof *original);
  char reason[ERROR_TEXT_CAPACITY];
  if (!OpenInputImage(path, input, reason)) {
    // The window's text, and the system's reason where it gave one.
    char text[2 * ERROR_TEXT_CAPACITY];
    snprintf(text, sizeof text, reason[0] ? "Could not open the file: %s" : "Could not open the file", reason);
    FileError(err, path, text);
    return 0;
  }
  original->FileImage = input->Bytes;
  int code = ParseWave(original, input->Length);
  if (code == WAVREAD_UNSUPPORTED) {
    // The window refuses float files; quendrel-cli reads them for the chain.
    SoundData floating;
    memset(&floating, 0, sizeof floating);
    floating.FileImage = input->Bytes;
    if (ParseFloatWave(&floating, input->Length)) {
      *original = floating;
      code = WAVREAD_OK;
    } else {
      // Nor does it read mu-law and IMA ADPCM, which quendrel-cli writes
      // and reads back decoded.
      SoundData encoded;
      memset(&encoded, 0, sizeof encoded);
      encoded.FileImage = input->Bytes;
      char text[ERROR_TEXT_CAPACITY];
      const EncodedWaveResult result = ParseEncodedWave(&encoded, input->Length, text);
      if (result == ENCODED_WAVE_REFUSED) {
        FileError(err, path, text);
        ReleaseOriginal(original, input);
        return 0;
      }
      if (result == ENCODED_WAVE_OK) {
        *original = encoded;
        if (text[0]) FileWarning(err, path, text);
        return 1;
      }
    }
  }
  // As the window's Open: a sound with no channels or samples narrower than
  // a byte is read, but there is nothing in it to mix or describe.
  char status[READ_STATUS_TEXT_CAPACITY];
  if (OpenStatusText(status, code, original, input->Length)) {
    FileError(err, path, status);
    ReleaseOriginal(original, input);
    return 0;
  }
  // A file cut short is read with the frames that are there, as the window
  // opens it: a warning, not a failure.
  if (TruncationText(status, original)) FileWarning(err, path, status);
  return 1;
}

int PrepareOriginal(const CliOptions *options, SoundData *original, InputImage *input, MixSettings *settings,
                    int *first, int *last, int *chain, FILE *err) {
  char error[ERROR_TEXT_CAPACITY];
  // mu-law and IMA ADPCM are decoded to 16 bits, and are then mixed as a
  // 16-bit PCM file of the decoded samples would be.
  if (IsEncodedInput(original)) {
    SoundData decoded;
    memset(&decoded, 0, sizeof decoded);
    int ok = DecodeEncodedOriginal(original, &decoded);
    ReleaseOriginal(original, input);
    if (!ok) {
      FileError(err, options->InputPath, "not enough memory to decode the samples");
      return 0;
    }
    *original = decoded;
  }
  // 32-bit and float samples, and narrower ones in wider containers, are
  // widened to 24 bits for the mixer and go through the chain.
  const int wide = IsWideInput(original);
  WideningResult widening = {1.0, 0};
  if (wide) {
    SoundData widened;
    memset(&widened, 0, sizeof widened);
    int ok = WidenOriginal(original, &widened, options->Normalize, &widening);
    ReleaseOriginal(original, input);
    if (!ok) {
      FileError(err, options->InputPath, "not enough memory to convert the samples");
      return 0;
    }
    *original = widened;
    WarnClipped(err, options->InputPath, CLIP_FLOAT_INPUT, widening.Clipped);
  }
  // The window reads other widths as silence; a build must not get a
  // constant array and success for them.
  const int bits = original->wBitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24) {
    snprintf(error, sizeof error,
             "%d-bit samples cannot be converted (PCM of 8, 16, 24 or 32 bits, or fewer in a 16- or 24-bit "
             "container, and 32- or 64-bit float can)",
             bits);
    ReleaseOriginal(original, input);
    FileError(err, options->InputPath, error);
    return 0;
  }
  *first = 0;
  *last = original->NumSamples - 1;
  // With the chain the mix is made at 16 bits whatever --bits says: it is
  // the width written at the end, which any file can have.
  CliOptions mixOptions = *options;
  *chain = wide || UsesConversionChain(options);
  if (*chain) mixOptions.Bits = 0;
  if (!ChooseMixSettings(original, &mixOptions, settings, error) ||
      (options->Command != CLI_COMMAND_WAV && !ChooseSection(original, options, first, last, error))) {
    ReleaseOriginal(original, input);
    // The file decides this, not the arguments alone: what scripts expect
    // of a refused file.
    FileError(err, options->InputPath, error);
    return 0;
  }
  settings->InputGain = widening.Gain;
  return 1;
}

SoundData SectionOf(const SoundData *original, int first, int last) {
  SoundData section = *original;
  section.FileImage = nullptr;
  const LONG frames = last - first + 1;
  // Beyond 2 GiB into the file the byte offset needs more than an int.
  if (frames > 0)
    section.SampleData = original->SampleData + (size_t)first * BytesPerSample(original) * original->nChannels;
  section.NumSamples = frames > 0 ? frames : 0;
  section.DataSize = (DWORD)section.NumSamples * (DWORD)BytesPerSample(original) * original->nChannels;
  section.MarkerStart = 0;
  section.MarkerEnd = section.NumSamples - 1;
  return section;
}
