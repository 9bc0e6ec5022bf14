// The info, c and wav commands.
#include "cli_commands.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "c_source_writer.h"
#include "cli_options.h"
#include "cli_outputs.h"
#include "conversion_chain.h"
#include "decoder_header.h"
#include "depfile.h"
#include "encoded_sound.h"
#include "encoded_wav_writer.h"
#include "fit_rate.h"
#include "info_text.h"
#include "input_image.h"
#include "mix_settings.h"
#include "streamed_wave.h"
#include "open_status.h"
#include "resampler.h"
#include "safe_save.h"
#include "sound_encoder.h"
#include "source_date.h"
#include "target_c_writer.h"
#include "target_export.h"
#include "wav_reader.h"
#include "wav_writer.h"
#include "wide_input.h"

#ifndef QUENDREL_VERSION
#define QUENDREL_VERSION "1.0.0"
#endif

int UsageError(FILE *err, const char *text) {
  fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", CLI_PROGRAM_NAME, text, CLI_PROGRAM_NAME);
  return CLI_EXIT_USAGE;
}

int FileError(FILE *err, const char *path, const char *text) {
  fprintf(err, "%s: %s: %s\n", CLI_PROGRAM_NAME, path, text);
  return CLI_EXIT_FILE;
}

// "could not write PATH: reason", the reason left out where the system gave
// none.
int WriteError(FILE *err, const char *path, const char *reason) {
  if (reason[0]) fprintf(err, "%s: could not write %s: %s\n", CLI_PROGRAM_NAME, path, reason);
  else fprintf(err, "%s: could not write %s\n", CLI_PROGRAM_NAME, path);
  return CLI_EXIT_FILE;
}

namespace {

// The original's samples lie in the input's image, which the original does
// not own: it is released here, never by FreeSoundData. A widened original
// (no image) owns its block.
void ReleaseOriginal(SoundData *original, InputImage *input) {
  if (!original->FileImage) FreeSoundData(original);
  original->FileImage = nullptr;
  original->SampleData = nullptr;
  CloseInputImage(input);
}

// Reads the file into the zeroed original as the Open command does, over the
// input's image. 0 when it cannot be read or is refused, with the message
// already printed.
int ReadOriginal(const char *path, SoundData *original, InputImage *input, FILE *err) {
  memset(original, 0, sizeof *original);
  char reason[INPUT_REASON_CAPACITY];
  if (!OpenInputImage(path, input, reason)) {
    // The window's text, and the system's reason where it gave one.
    char text[CLI_ERROR_CAPACITY + INPUT_REASON_CAPACITY];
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
    }
  }
  // As the window's Open: a sound with no channels or samples narrower than
  // a byte is read, but there is nothing in it to mix or describe.
  char status[256];
  if (OpenStatusText(status, code, original, input->Length)) {
    FileError(err, path, status);
    ReleaseOriginal(original, input);
    return 0;
  }
  // A file cut short is read with the frames that are there, as the window
  // opens it: a warning, not a failure.
  if (TruncationText(status, original)) fprintf(err, "%s: %s: %s\n", CLI_PROGRAM_NAME, path, status);
  return 1;
}

// The context of the writers that SaveFileSafely calls.
struct ExportJob {
  SoundData *Mix;                // the mix, its markers set to the section
  ExportOptions Options;         // for the C writer
  CDeclarations Declarations;    // for the C writer
  const EncodedSound *Encoded;   // for the target's C writer, or null for today's
  const StreamedWave *Streamed;  // for wav: the mix made as it is written, or null
  TargetCOptions Target;         // for the target's C writer
  const char *HeaderPath;        // the header to write with the C file, or null
  int HeaderFailed;              // 1 when the header could not be saved
  char HeaderReason[SAVE_REASON_CAPACITY];  // why, as SaveFileSafely says
  const char *DecoderPath;       // the decoder header to write with the C file, or null
  int DecoderFailed;             // 1 when the decoder header could not be saved
  char DecoderReason[SAVE_REASON_CAPACITY]; // why
};

int WriteDecoderJob(HANDLE file, const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  return WriteDecoderHeaderToHandle(file, path, job->Target.Target);
}

// Saves the decoder header, when one was asked for.
int SaveDecoder(ExportJob *job) {
  if (!job->DecoderPath || SaveOutput(job->DecoderPath, WriteDecoderJob, job, job->DecoderReason)) return 1;
  job->DecoderFailed = 1;
  return 0;
}

int WriteHeaderJob(HANDLE file, const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  int written = job->Encoded ? WriteTargetCHeaderToHandle(file, path, job->Encoded, &job->Target)
                             : WriteCHeaderToHandle(file, path, job->Mix, &job->Options, &job->Declarations);
  return written && SaveDecoder(job);
}

// Saves the header and the decoder header, when they were asked for: each
// is put in its place only once the next is, so that a failed write leaves
// the files before it as they were.
int SaveHeader(ExportJob *job) {
  if (!job->HeaderPath) return SaveDecoder(job);
  if (SaveOutput(job->HeaderPath, WriteHeaderJob, job, job->HeaderReason)) return 1;
  if (!job->DecoderFailed) job->HeaderFailed = 1;
  return 0;
}

// The C file, and the headers with it: the headers are put in their place
// only once the C file is complete, and the C file only once they are, so
// that a failed write of any leaves every target as it was.
int WriteCJob(HANDLE file, const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  int written = job->Encoded ? WriteTargetCSourceToHandle(file, path, job->Encoded, &job->Target)
                             : WriteCSourceToHandle(file, path, job->Mix, &job->Options, &job->Declarations);
  return written && SaveHeader(job);
}

int WriteWavJob(HANDLE file, const char *, void *context) {
  ExportJob *job = (ExportJob *)context;
  if (job->Streamed) return WriteStreamedWave(file, job->Streamed);
  return job->Encoded ? WriteEncodedWaveToHandle(file, job->Encoded) : WriteWaveToHandle(file, job->Mix);
}

// An output that is the input file, or the C file and its header that are
// (or would be) one file, however they are named, is refused before anything
// is read or written. 1 when the files are distinct.
int OutputsAreOtherFiles(const CliOptions *options, FILE *err) {
  const char *input = strcmp(options->InputPath, "-") == 0 ? nullptr : options->InputPath;
  const char *output = strcmp(options->OutputPath, "-") == 0 ? nullptr : options->OutputPath;
  const char *header = options->HeaderPath;
  const char *decoder = options->DecoderPath;
  char text[CLI_ERROR_CAPACITY];
  // Standard input redirected from a file ("< in.wav") reads that file.
  const char *fromInput = "the input file, read from standard input";
  if (input && output && IsSameFile(input, output)) {
    snprintf(text, sizeof text, "the output %s is the input file %s", output, input);
  } else if (input && header && IsSameFile(input, header)) {
    snprintf(text, sizeof text, "the header %s is the input file %s", header, input);
  } else if (!input && output && IsStandardInputFile(output)) {
    snprintf(text, sizeof text, "the output %s is %s", output, fromInput);
  } else if (!input && header && IsStandardInputFile(header)) {
    snprintf(text, sizeof text, "the header %s is %s", header, fromInput);
  } else if (output && header && IsSameSaveTarget(output, header)) {
    snprintf(text, sizeof text, "the header %s is the C file %s", header, output);
  } else if (input && decoder && IsSameFile(input, decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is the input file %s", decoder, input);
  } else if (!input && decoder && IsStandardInputFile(decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is %s", decoder, fromInput);
  } else if (output && decoder && IsSameSaveTarget(output, decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is the C file %s", decoder, output);
  } else if (header && decoder && IsSameSaveTarget(header, decoder)) {
    snprintf(text, sizeof text, "the decoder header %s is the header %s", decoder, header);
  } else {
    return 1;
  }
  UsageError(err, text);
  return 0;
}


// The original cut to frames first to last: a record whose samples and
// frame count are the section's alone, so that mixing it costs what the
// section costs. Its mix is the section of the whole file's mix.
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

// The target of --target; generic when the target's writer is used without it.
CTarget TargetOf(const CliOptions *options) {
  switch (options->Target) {
    case CLI_TARGET_AVR: return C_TARGET_AVR;
    case CLI_TARGET_ARM: return C_TARGET_ARM;
    default: return C_TARGET_GENERIC;
  }
}

// Writes the sound (the mix, or the converted section over its record) as
// the command's output, with the header beside a C file.
int WriteOutputs(const CliOptions *options, SoundData *sound, const EncodedSound *encoded, FILE *err,
                 const StreamedWave *streamedWave = nullptr) {
  ExportJob job;
  memset(&job, 0, sizeof job);
  job.Mix = sound;
  job.Encoded = encoded;
  job.Streamed = streamedWave;
  job.Target.Target = TargetOf(options);
  job.Target.Name = options->Name;
  job.Target.DecoderPath = options->DecoderPath;
  job.DecoderPath = options->DecoderPath;
  job.Options.Sound = sound;
  job.Options.Interleaved = !options->Separate;
  job.Options.Signed = options->Signed;
  job.Declarations.Name = options->Name;
  job.Declarations.ExactWidthTypes = options->Stdint;
  job.Declarations.ReadOnly = options->Const;
  job.HeaderPath = options->HeaderPath;
  const int isC = options->Command == CLI_COMMAND_C;
  if (strcmp(options->OutputPath, "-") == 0) {
    // Standard output is written as it is, the header saved beside it.
    HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
    int streamed = 0;
    if (!isC) streamed = streamedWave ? WriteStreamedWave(stream, streamedWave)
                        : encoded    ? WriteEncodedWaveToHandle(stream, encoded)
                                     : WriteWaveToHandle(stream, sound);
    else if (encoded) streamed = WriteTargetCSourceToHandle(stream, options->OutputPath, encoded, &job.Target);
    else streamed = WriteCSourceToHandle(stream, options->OutputPath, sound, &job.Options, &job.Declarations);
    if (streamed) streamed = SaveHeader(&job);
    if (streamed) return CLI_EXIT_OK;
    if (job.HeaderFailed) return WriteError(err, options->HeaderPath, job.HeaderReason);
    if (job.DecoderFailed) return WriteError(err, options->DecoderPath, job.DecoderReason);
    return FileError(err, "standard output", "could not write the output");
  }
  char reason[SAVE_REASON_CAPACITY];
  if (isC && encoded) {
    // The target's files are saved as the window's Export for a Target saves them.
    switch (SaveTargetFilesWith(SaveOutput, options->OutputPath, options->HeaderPath, options->DecoderPath, encoded,
                                &job.Target, reason)) {
      case TARGET_FILES_SAVED: return CLI_EXIT_OK;
      case TARGET_FILE_HEADER: return WriteError(err, options->HeaderPath, reason);
      case TARGET_FILE_DECODER: return WriteError(err, options->DecoderPath, reason);
      default: return WriteError(err, options->OutputPath, reason);
    }
  }
  if (SaveOutput(options->OutputPath, isC ? WriteCJob : WriteWavJob, &job, reason)) return CLI_EXIT_OK;
  if (job.HeaderFailed) return WriteError(err, options->HeaderPath, job.HeaderReason);
  if (job.DecoderFailed) return WriteError(err, options->DecoderPath, job.DecoderReason);
  return WriteError(err, options->OutputPath, reason);
}

// The chain's options from the command line.
ChainOptions ChainOptionsOf(const CliOptions *options) {
  ChainOptions chain;
  chain.TrimGiven = options->TrimGiven;
  chain.TrimDb = options->TrimDb;
  chain.Normalize = options->Normalize;
  chain.Rate = options->Rate;
  return chain;
}

// The width written at the end of the chain: --bits, or the panel's 8.
int WrittenBits(const CliOptions *options) { return options->Bits ? options->Bits : 8; }

// How the converted section is stored. For PCM in today's writers the
// samples are stored as a mix stores them (8 bits unsigned, 16 bits
// signed), for the writers to apply --signed.
EncodeOptions EncodeOptionsOf(const CliOptions *options) {
  EncodeOptions encoding;
  encoding.Codec = options->Codec;
  encoding.Bits = WrittenBits(options);
  encoding.Signed = options->Command == CLI_COMMAND_C && UsesTargetWriter(options) ? options->Signed
                                                                                  : encoding.Bits == 16;
  encoding.Dither = options->Dither;
  encoding.Block = ImaBlockBytes(options);
  return encoding;
}

// The section mixed at 16 bits and taken through trimming and normalising,
// at the mix's rate, into converted (its samples the caller's to free); the
// mix's header in mixHeader. 0 with the message printed when a step fails;
// the original is released either way.
int ChainSection(const CliOptions *options, SoundData *original, InputImage *input, const MixSettings &settings,
                 int first, int last, ConvertedSound *converted, SoundData *mixHeader, FILE *err) {
  SoundData section = SectionOf(original, first, last);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  int mixed = MixChannels(0, &mix, &section, settings.Channels, 16, settings.Strips) && IsSoundValid(&mix);
  ReleaseOriginal(original, input);
  if (!mixed) {
    FreeSoundData(&mix);
    FileError(err, options->InputPath, "could not mix the file");
    return 0;
  }
  ChainOptions chain = ChainOptionsOf(options);
  chain.Rate = 0;  // the rate comes last, once it is chosen
  char error[CONVERSION_ERROR_CAPACITY];
  const size_t lastFrame = mix.NumSamples > 0 ? (size_t)mix.NumSamples - 1 : (size_t)-1;
  int ok = RunConversionChain(&mix, 0, lastFrame, &chain, converted, error);
  *mixHeader = mix;
  mixHeader->SampleData = nullptr;
  FreeSoundData(&mix);
  if (!ok) FileError(err, options->InputPath, error);
  return ok;
}

// The rate of the output: --rate, the rate --fit finds (said on standard
// error), or the mix's. 0 with the message printed when --fit cannot fit or
// the mix's rate is one the resampler does not convert from.
int ChooseRate(const CliOptions *options, const ConvertedSound *converted, unsigned *rate, FILE *err) {
  *rate = options->Rate ? options->Rate : converted->Rate;
  char text[CLI_ERROR_CAPACITY];
  size_t bytes = 0;
  if (options->FitGiven) {
    const EncodeOptions encoding = EncodeOptionsOf(options);
    const FitLayout layout = TargetFitLayout(&encoding, converted->Channels);
    if (!FitRate(converted->Frames, converted->Rate, &layout, options->FitBytes, rate, &bytes)) {
      snprintf(text, sizeof text,
               "--fit: the data does not fit in %lu bytes at any rate; the smallest it takes is %lu bytes, at %u Hz",
               options->FitBytes, (unsigned long)bytes, *rate);
      FileError(err, options->InputPath, text);
      return 0;
    }
  }
  if (*rate != converted->Rate && (converted->Rate < RESAMPLER_MIN_RATE || converted->Rate > RESAMPLER_MAX_RATE)) {
    snprintf(text, sizeof text, "%s: the sound's rate, %u Hz, cannot be converted (only rates from %u to %u Hz can)",
             options->FitGiven ? "--fit" : "--rate", converted->Rate, RESAMPLER_MIN_RATE, RESAMPLER_MAX_RATE);
    FileError(err, options->InputPath, text);
    return 0;
  }
  if (options->FitGiven)
    fprintf(err, "%s: --fit: %u Hz%s, %lu bytes of data in %lu\n", CLI_PROGRAM_NAME, *rate,
            *rate == converted->Rate ? " (the sound's own rate)" : "", (unsigned long)bytes, options->FitBytes);
  return 1;
}

// The converted section at the chosen rate, encoded, as every export for a
// target does it. 0 with the message printed when a step fails; converted
// is released either way.
int EncodeSection(const CliOptions *options, ConvertedSound *converted, EncodedSound *encoded, FILE *err) {
  memset(encoded, 0, sizeof *encoded);
  unsigned rate = 0;
  if (!ChooseRate(options, converted, &rate, err)) {
    free(converted->Samples);
    return 0;
  }
  char error[TARGET_EXPORT_ERROR_CAPACITY];
  const EncodeOptions encoding = EncodeOptionsOf(options);
  int ok = EncodeForTarget(converted, rate, &encoding, encoded, error);
  if (!ok) FileError(err, options->InputPath, error);
  return ok;
}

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

// c and wav with the conversion chain: the mix at 16 bits, the chain, the
// codec, then the writer.
int ExportConverted(const CliOptions *options, SoundData *original, InputImage *input, const MixSettings &settings,
                    int first, int last, FILE *err) {
  ConvertedSound converted;
  EncodedSound encoded;
  SoundData mixHeader;
  if (!ChainSection(options, original, input, settings, first, last, &converted, &mixHeader, err) ||
      !EncodeSection(options, &converted, &encoded, err))
    return CLI_EXIT_FILE;
  // The codecs' writers take the encoded bytes; PCM otherwise goes through
  // today's writers over its record, whose sizes are 32-bit fields.
  const int encodedWriter = options->Command == CLI_COMMAND_C ? UsesTargetWriter(options)
                                                               : options->Codec != SOUND_CODEC_PCM;
  if (!encodedWriter && (encoded.Bytes > 0x7FFFFFFFu || encoded.Frames > 0x7FFFFFFFu)) {
    char text[CLI_ERROR_CAPACITY];
    snprintf(text, sizeof text, "the converted sound's %lu frames are too many to write (at most 2147483647 bytes)",
             (unsigned long)encoded.Frames);
    FreeEncodedSound(&encoded);
    return FileError(err, options->InputPath, text);
  }
  SoundData sound = RecordOverPcm(&mixHeader, &encoded);
  int result = WriteOutputs(options, &sound, encodedWriter ? &encoded : nullptr, err);
  FreeEncodedSound(&encoded);
  return result;
}

// The read original made ready for the mix: widened when it is a wide
// input, its width checked, the mix settings and the section chosen; chain
// is 1 when the conversion chain is to be used. 0 with the message printed,
// and the original released, when the file does not allow it.
int PrepareOriginal(const CliOptions *options, SoundData *original, InputImage *input, MixSettings *settings,
                    int *first, int *last, int *chain, FILE *err) {
  char error[CLI_ERROR_CAPACITY];
  // 32-bit and float samples, and narrower ones in wider containers, are
  // widened to 24 bits for the mixer and go through the chain.
  const int wide = IsWideInput(original);
  if (wide) {
    SoundData widened;
    memset(&widened, 0, sizeof widened);
    int ok = WidenOriginal(original, &widened);
    ReleaseOriginal(original, input);
    if (!ok) {
      FileError(err, options->InputPath, "not enough memory to convert the samples");
      return 0;
    }
    *original = widened;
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
  return 1;
}

// 1 when info is given options that decide the output: it then says the
// output's size too.
int DescribesOutput(const CliOptions *options) {
  if (options->Channels || options->Bits || options->FirstGiven || options->LastGiven ||
      UsesConversionChain(options))
    return 1;
  for (int i = 0; i < MIX_STRIP_COUNT; ++i)
    if (options->FaderGiven[i] || options->RouteGiven[i]) return 1;
  return 0;
}

// The info lines of the file, and with output options the output's: its
// frames, rate, channels, bits, codec and bytes of data after the section,
// the trim and the rate, counted without encoding anything.
int RunInfo(const CliOptions *options, FILE *out, FILE *err) {
  SoundData original;
  InputImage input;
  if (!ReadOriginal(options->InputPath, &original, &input, err)) return CLI_EXIT_FILE;
  if (!DescribesOutput(options)) {
    PrintSoundInfo(out, &original);
    ReleaseOriginal(&original, &input);
    return CLI_EXIT_OK;
  }
  // The file's lines come only once the output is known, so that a refused
  // option leaves nothing half printed.
  SoundData fields = original;
  MixSettings settings;
  int first = 0, last = 0, chain = 0;
  if (!PrepareOriginal(options, &original, &input, &settings, &first, &last, &chain, err)) return CLI_EXIT_FILE;
  ConvertedSound converted;
  SoundData mixHeader;
  if (!ChainSection(options, &original, &input, settings, first, last, &converted, &mixHeader, err))
    return CLI_EXIT_FILE;
  free(converted.Samples);
  unsigned rate = 0;
  if (!ChooseRate(options, &converted, &rate, err)) return CLI_EXIT_FILE;
  const EncodeOptions encoding = EncodeOptionsOf(options);
  const TargetSize size = CountTargetData(converted.Frames, converted.Rate, rate, converted.Channels, &encoding);
  const size_t frames = size.Frames;
  const int bits = StoredSampleBits(&encoding);
  const int block = options->Codec == SOUND_CODEC_IMA_ADPCM ? ImaBlockBytes(options) : 0;
  const size_t bytes = size.Bytes;
  fields.FileImage = nullptr;
  fields.SampleData = nullptr;
  PrintSoundInfo(out, &fields);
  fprintf(out, "Output frames %lu\n", (unsigned long)frames);
  fprintf(out, "Output rate %u\n", rate);
  fprintf(out, "Output channels %d\n", converted.Channels);
  fprintf(out, "Output bits %d\n", bits);
  fprintf(out, "Output codec %s\n", SoundCodecName(options->Codec));
  if (block) fprintf(out, "Output block %d\n", block);
  fprintf(out, "Output bytes %lu\n", (unsigned long)bytes);
  return CLI_EXIT_OK;
}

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
    int result = BeginStreamedWave(&wave, &section, settings.Channels, settings.Bits, settings.Strips)
                     ? WriteOutputs(options, &wave.Header, nullptr, err, &wave)
                     : FileError(err, options->InputPath, "could not mix the file");
    EndStreamedWave(&wave);
    ReleaseOriginal(&original, &input);
    return result;
  }
  if (!MixChannels(0, &mix, &section, settings.Channels, settings.Bits, settings.Strips) ||
      !IsSoundValid(&mix)) {
    FreeSoundData(&mix);
    ReleaseOriginal(&original, &input);
    return FileError(err, options->InputPath, "could not mix the file");
  }
  // The mix's samples are its own: the original is no longer needed.
  ReleaseOriginal(&original, &input);
  int result = WriteOutputs(options, &mix, nullptr, err);
  FreeSoundData(&mix);
  return result;
}

}  // namespace

int ConvertSoundForTarget(const CliOptions *options, EncodedSound *encoded, FILE *err) {
  memset(encoded, 0, sizeof *encoded);
  // The target's C file, and so the chain, even with no conversion option.
  CliOptions target = *options;
  if (!target.Target) target.Target = CLI_TARGET_GENERIC;
  SoundData original;
  InputImage input;
  if (!ReadOriginal(target.InputPath, &original, &input, err)) return 0;
  MixSettings settings;
  int first = 0, last = 0, chain = 0;
  if (!PrepareOriginal(&target, &original, &input, &settings, &first, &last, &chain, err)) return 0;
  ConvertedSound converted;
  SoundData mixHeader;
  return ChainSection(&target, &original, &input, settings, first, last, &converted, &mixHeader, err) &&
         EncodeSection(&target, &converted, encoded, err);
}

int RunCli(int argc, char **argv, const char *sourceDateEpoch, FILE *out, FILE *err) {
  CliOptions options;
  char error[CLI_ERROR_CAPACITY];
  switch (ParseCliOptions(argc, argv, &options, error)) {
    case CLI_PARSE_HELP:
      fputs(CliHelpText(), out);
      return CLI_EXIT_OK;
    case CLI_PARSE_VERSION:
      fprintf(out, "%s %s\n", CLI_PROGRAM_NAME, QUENDREL_VERSION);
      return CLI_EXIT_OK;
    case CLI_PARSE_ERROR:
      return UsageError(err, error);
    default:
      break;
  }
  if (options.Command == CLI_COMMAND_INFO) return RunInfo(&options, out, err);
  if (options.Command == CLI_COMMAND_C || options.Command == CLI_COMMAND_BANK) {
    if (!UseSourceDateEpoch(sourceDateEpoch, error)) return UsageError(err, error);
  }
  ExportWithoutDate = options.NoDate;
  int result = options.Command == CLI_COMMAND_BANK ? RunBank(&options, 0, err) : RunExport(&options, err);
  if (result == CLI_EXIT_OK && options.DepfilePath) {
    // The input read, unless it came from standard input.
    std::vector<std::string> inputs;
    if (strcmp(options.InputPath, "-") != 0) inputs.push_back(options.InputPath);
    if (options.Command != CLI_COMMAND_BANK) result = SaveDepfile(options.DepfilePath, options.OutputPath, inputs, err);
  }
  ExportWithoutDate = 0;
  UseLocalTime();
  return result;
}
