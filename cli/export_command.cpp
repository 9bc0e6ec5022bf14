// The c and wav commands: the mix written as it is, or the section taken
// through the chain and the codec first.
#include "export_command.h"

#include <string.h>

#include "cli_errors.h"
#include "clip_warnings.h"
#include "distinct_outputs.h"
#include "export_jobs.h"
#include "mixer.h"
#include "original_sound.h"
#include "section_conversion.h"
#include "sound_encoder.h"
#include "streamed_wave.h"
#include "wav_reader.h"

namespace {

// A record over PCM data out of the codec, for today's writers: the mix's
// header made a canonical PCM sound of the converted rate, channels and
// width, the whole of it marked.
SoundData RecordOverPcm(const SoundData *mixHeader, const EncodedSound *encoded) {
  SoundData sound = *mixHeader;
  sound.FileImage = nullptr;
  sound.SampleData = encoded->Data;
  sound.wFormatTag = WAVE_FORMAT_PCM_TAG;
  sound.cbSize = 0;
  sound.ValidBits = 0;
  sound.ChannelMask = 0;
  memset(&sound.SubFormat, 0, sizeof sound.SubFormat);
  sound.ExtIsPcm = 0;
  sound.nChannels = (WORD)encoded->Channels;
  sound.wBitsPerSample = (WORD)encoded->Bits;
  sound.nSamplesPerSec = encoded->Rate;
  sound.nBlockAlign = (WORD)(encoded->Channels * encoded->Bits / 8);
  sound.nAvgBytesPerSec = sound.nBlockAlign * encoded->Rate;
  sound.DataSize = (DWORD)encoded->Bytes;
  sound.DataOffset = 44;
  sound.NumSamples = (LONG)encoded->Frames;
  sound.MarkerStart = 0;
  sound.MarkerEnd = sound.NumSamples - 1;
  return sound;
}

// Today's writers take PCM over a record whose sizes are 32-bit fields. 0
// with the message printed when the converted sound's do not fit them.
int WritablePcm(const CliOptions *options, const EncodedSound *encoded, FILE *err) {
  if (encoded->Bytes <= 0x7FFFFFFFu && encoded->Frames <= 0x7FFFFFFFu) return 1;
  char text[ERROR_TEXT_CAPACITY];
  snprintf(text, sizeof text, "the converted sound's %lu frames are too many to write (at most 2147483647 bytes)",
           (unsigned long)encoded->Frames);
  FileError(err, options->InputPath, text);
  return 0;
}

void WarnLoopNotWritten(const CliOptions *options, FILE *err) {
  FileWarning(err, options->InputPath,
              "Warning: the loop is not written: this C file has no descriptor (--loop, --target or --name "
              "write the target's C file, which holds it)");
}

// c and wav with the conversion chain: the mix at 16 bits, the chain, the
// codec, then the writer.
int ExportConverted(const CliOptions *options, SoundData *original, InputImage *input, const MixSettings &settings,
                    int first, int last, FILE *err) {
  ChainedSection chained;
  EncodedSound encoded;
  // A file's loop is carried only with a new option: a float file goes
  // through the chain with none.
  SoundLoop loop = {0, 0};
  SoundLoop *carry = options->CarriesLoop ? &loop : nullptr;
  if (!ChainSection(options, original, input, settings, first, last, &chained, err, carry)) return CLI_EXIT_FILE;
  // The codecs' writers take the encoded bytes; PCM otherwise goes through
  // today's writers over its record, whose sizes are 32-bit fields.
  const int encodedWriter = options->Command == CLI_COMMAND_C || options->Command == CLI_COMMAND_BIN
                                ? UsesTargetWriter(options)
                                : options->Codec != SOUND_CODEC_PCM;
  // Today's C file of one interleaved array takes the samples as they are
  // made too, and so does a PCM WAV file, through the codecs' writer, whose
  // PCM file is the mix's WAV writer's byte for byte.
  const int producedC = !encodedWriter && options->Command == CLI_COMMAND_C &&
                        (settings.Channels == 1 || !options->Separate);
  const int producedWave = !encodedWriter && options->Command == CLI_COMMAND_WAV;
  if (encodedWriter || producedC || producedWave) {
    // These writers take the bytes as they are made: the chain runs again
    // from the input, a piece at a time, as the output is written.
    SectionProduction production;
    int result = CLI_EXIT_FILE;
    if (PlanSectionProduction(options, &chained, &production, &encoded, err, carry) &&
        (encodedWriter || WritablePcm(options, &encoded, err))) {
      if (IsLoop(loop) && producedC) WarnLoopNotWritten(options, err);
      SoundData sound = RecordOverPcm(&chained.MixHeader, &encoded);
      result = WriteOutputs(options, &sound, encodedWriter || producedWave ? &encoded : nullptr, err, nullptr, &loop,
                            producedC ? &encoded : nullptr);
      if (result == CLI_EXIT_OK && !EndSectionProduction(&production, err)) result = CLI_EXIT_FILE;
      // A step of the chain that failed as the output was written, beside
      // the output's message.
      else if (result != CLI_EXIT_OK && production.Error[0]) FileError(err, options->InputPath, production.Error);
    }
    ReleaseChainedSection(&chained);
    return result;
  }
  const int encodedOk = EncodeSection(options, &chained, &encoded, err, carry);
  const SoundData mixHeader = chained.MixHeader;
  ReleaseChainedSection(&chained);
  if (!encodedOk) return CLI_EXIT_FILE;
  if (!encodedWriter && !WritablePcm(options, &encoded, err)) {
    FreeEncodedSound(&encoded);
    return CLI_EXIT_FILE;
  }
  if (IsLoop(loop) && options->Command == CLI_COMMAND_C && !encodedWriter) WarnLoopNotWritten(options, err);
  SoundData sound = RecordOverPcm(&mixHeader, &encoded);
  int result = WriteOutputs(options, &sound, encodedWriter ? &encoded : nullptr, err, nullptr, &loop);
  FreeEncodedSound(&encoded);
  return result;
}

}  // namespace

int RunExport(const CliOptions *options, FILE *err) {
  if (!OutputsAreOtherFiles(options, err)) return CLI_EXIT_USAGE;
  SoundData original;
  InputImage input;
  if (!ReadOriginal(options->InputPath, &original, &input, err)) return CLI_EXIT_FILE;
  MixSettings settings;
  int first = 0, last = 0, chain = 0;
  if (!PrepareOriginal(options, &original, &input, &settings, &first, &last, &chain, err)) return CLI_EXIT_FILE;
  if (chain) return ExportConverted(options, &original, &input, settings, first, last, err);
  SoundData section = SectionOf(&original, first, last);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  if (IsIdentityMix(&section, settings.Channels, settings.Bits, settings.Strips) &&
      ViewIdentityMix(&mix, &section, settings.Channels, settings.Bits)) {
    // The mix would be a copy of the section: it is written from the input
    // where it lies.
    int result = WriteOutputs(options, &mix, nullptr, err);
    ReleaseOriginal(&original, &input);
    return result;
  }
  if (options->Command == CLI_COMMAND_WAV) {
    // A WAV file is its mix's bytes in order: each stretch is written as
    // soon as it is mixed.
    StreamedWave wave;
    size_t clipped = 0;
    int result = CLI_EXIT_FILE;
    if (BeginStreamedWave(&wave, &section, settings.Channels, settings.Bits, settings.Strips)) {
      wave.Clipped = &clipped;
      result = WriteOutputs(options, &wave.Header, nullptr, err, &wave);
      if (result == CLI_EXIT_OK) WarnClipped(err, options->InputPath, CLIP_MIX, clipped);
    } else {
      FileError(err, options->InputPath, "could not mix the file");
    }
    EndStreamedWave(&wave);
    ReleaseOriginal(&original, &input);
    return result;
  }
  size_t clipped = 0;
  if (!MixChannels(0, &mix, &section, settings.Channels, settings.Bits, settings.Strips, &clipped) ||
      !IsSoundValid(&mix)) {
    FreeSoundData(&mix);
    ReleaseOriginal(&original, &input);
    return FileError(err, options->InputPath, "could not mix the file");
  }
  WarnClipped(err, options->InputPath, CLIP_MIX, clipped);
  // The mix's samples are its own: the original is no longer needed.
  ReleaseOriginal(&original, &input);
  int result = WriteOutputs(options, &mix, nullptr, err);
  FreeSoundData(&mix);
  return result;
}
