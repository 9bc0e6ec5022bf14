// The info, c and wav commands.
#include "cli_commands.h"

#include <string.h>

#include "c_source_writer.h"
#include "cli_options.h"
#include "info_text.h"
#include "input_image.h"
#include "mix_settings.h"
#include "open_status.h"
#include "safe_replace.h"
#include "source_date.h"
#include "wav_reader.h"
#include "wav_writer.h"

#ifndef QUENDREL_VERSION
#define QUENDREL_VERSION "1.0.0"
#endif

namespace {

int UsageError(FILE *err, const char *text) {
  fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", CLI_PROGRAM_NAME, text, CLI_PROGRAM_NAME);
  return CLI_EXIT_USAGE;
}

int FileError(FILE *err, const char *path, const char *text) {
  fprintf(err, "%s: %s: %s\n", CLI_PROGRAM_NAME, path, text);
  return CLI_EXIT_FILE;
}

// The original's samples lie in the input's image, which the original does
// not own: it is released here, never by FreeSoundData.
void ReleaseOriginal(SoundData *original, InputImage *input) {
  original->FileImage = nullptr;
  original->SampleData = nullptr;
  CloseInputImage(input);
}

// Reads the file into the zeroed original as the Open command does, over the
// input's image. 0 when it cannot be read or is refused, with the message
// already printed.
int ReadOriginal(const char *path, SoundData *original, InputImage *input, FILE *err) {
  memset(original, 0, sizeof *original);
  if (!OpenInputImage(path, input)) {
    FileError(err, path, "Could not open the file");
    return 0;
  }
  original->FileImage = input->Bytes;
  int code = ParseWave(original, input->Length);
  // As the window's Open: a sound with no channels or samples narrower than
  // a byte is read, but there is nothing in it to mix or describe.
  char status[256];
  if (OpenStatusText(status, code, original, input->Length)) {
    FileError(err, path, status);
    ReleaseOriginal(original, input);
    return 0;
  }
  return 1;
}

// The context of the two writers that ReplaceFileSafely calls.
struct ExportJob {
  SoundData *Mix;                // the mix, its markers set to the section
  ExportOptions Options;         // for the C writer
  CDeclarations Declarations;    // for the C writer
  const char *HeaderPath;        // the header to write with the C file, or null
  char *Error;                   // SAFE_REPLACE_ERROR_CAPACITY characters, for the header's failure
};

int WriteHeaderJob(const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  return WriteCHeader(path, job->Mix, &job->Options, &job->Declarations);
}

// The C file, and the header with it: the header is put in its place only
// once the C file is complete, and the C file only once the header is, so
// that a failed write of either leaves both targets as they were.
int WriteCJob(const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  if (!WriteCSourceDeclared(path, job->Mix, &job->Options, &job->Declarations)) return 0;
  if (!job->HeaderPath) return 1;
  return ReplaceFileSafely(job->HeaderPath, WriteHeaderJob, job, job->Error);
}

// The window's bytes, written from the mix where it lies rather than from a
// copy of the whole file.
int WriteWavJob(const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int written = WriteWaveToHandle(file, job->Mix);
  if (!CloseHandle(file)) written = 0;
  return written;
}

int RunInfo(const CliOptions *options, FILE *out, FILE *err) {
  SoundData original;
  InputImage input;
  if (!ReadOriginal(options->InputPath, &original, &input, err)) return CLI_EXIT_FILE;
  PrintSoundInfo(out, &original);
  ReleaseOriginal(&original, &input);
  return CLI_EXIT_OK;
}

// The original cut to frames first to last: a record whose samples and
// frame count are the section's alone, so that mixing it costs what the
// section costs. Its mix is the section of the whole file's mix.
SoundData SectionOf(const SoundData *original, int first, int last) {
  SoundData section = *original;
  section.FileImage = nullptr;
  const LONG frames = last - first + 1;
  if (frames > 0) section.SampleData = original->SampleData + SampleOffset(original, 0, first);
  section.NumSamples = frames > 0 ? frames : 0;
  section.DataSize = (DWORD)section.NumSamples * (DWORD)BytesPerSample(original) * original->nChannels;
  section.MarkerStart = 0;
  section.MarkerEnd = section.NumSamples - 1;
  return section;
}

// A target that is written straight through rather than replaced: "-" for
// standard output, or an existing pipe, FIFO or device. INVALID_HANDLE_VALUE
// for a file (or anything that cannot be opened so), which is replaced.
HANDLE OpenStreamTarget(const char *path) {
  if (strcmp(path, "-") == 0) return GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE target = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) return target;
  if (GetFileType(target) == FILE_TYPE_DISK) {
    CloseHandle(target);
    return INVALID_HANDLE_VALUE;
  }
  return target;
}

int RunExport(const CliOptions *options, FILE *err) {
  SoundData original;
  InputImage input;
  if (!ReadOriginal(options->InputPath, &original, &input, err)) return CLI_EXIT_FILE;
  char error[CLI_ERROR_CAPACITY];
  // The window reads other widths as silence; a build must not get a
  // constant array and success for them.
  const int bits = original.wBitsPerSample;
  if (bits != 8 && bits != 16 && bits != 24) {
    snprintf(error, sizeof error, "%d-bit samples cannot be converted (8-, 16- and 24-bit PCM can)", bits);
    ReleaseOriginal(&original, &input);
    return FileError(err, options->InputPath, error);
  }
  MixSettings settings;
  int first = 0, last = original.NumSamples - 1;
  if (!ChooseMixSettings(&original, options, &settings, error) ||
      (options->Command == CLI_COMMAND_C && !ChooseSection(&original, options, &first, &last, error))) {
    ReleaseOriginal(&original, &input);
    // The file decides this, not the arguments alone: what scripts expect
    // of a refused file.
    return FileError(err, options->InputPath, error);
  }

  SoundData section = SectionOf(&original, first, last);
  SoundData mix;
  memset(&mix, 0, sizeof mix);
  if (!MixChannels(0, &mix, &section, settings.Channels, settings.Bits, settings.Strips) ||
      !IsSoundValid(&mix)) {
    FreeSoundData(&mix);
    ReleaseOriginal(&original, &input);
    return FileError(err, options->InputPath, "could not mix the file");
  }
  // The mix's samples are its own: the original is no longer needed.
  ReleaseOriginal(&original, &input);

  ExportJob job;
  job.Mix = &mix;
  job.Options.Sound = &mix;
  job.Options.Interleaved = !options->Separate;
  job.Options.Signed = options->Signed;
  job.Declarations.Name = options->Name;
  job.Declarations.ExactWidthTypes = options->Stdint;
  job.Declarations.ReadOnly = options->Const;
  job.HeaderPath = options->HeaderPath;
  char headerError[SAFE_REPLACE_ERROR_CAPACITY];
  headerError[0] = '\0';
  job.Error = headerError;
  HANDLE stream = OpenStreamTarget(options->OutputPath);
  if (stream != INVALID_HANDLE_VALUE) {
    int streamed = options->Command == CLI_COMMAND_C
                       ? WriteCSourceToHandle(stream, options->OutputPath, &mix, &job.Options, &job.Declarations)
                       : WriteWaveToHandle(stream, &mix);
    if (strcmp(options->OutputPath, "-") != 0 && !CloseHandle(stream)) streamed = 0;
    if (streamed && job.HeaderPath)
      streamed = ReplaceFileSafely(job.HeaderPath, WriteHeaderJob, &job, headerError);
    FreeSoundData(&mix);
    if (streamed) return CLI_EXIT_OK;
    if (headerError[0]) return FileError(err, options->HeaderPath, headerError);
    return FileError(err, strcmp(options->OutputPath, "-") == 0 ? "standard output" : options->OutputPath,
                     "could not write the output");
  }
  char replaceError[SAFE_REPLACE_ERROR_CAPACITY];
  int written = ReplaceFileSafely(options->OutputPath, options->Command == CLI_COMMAND_C ? WriteCJob : WriteWavJob,
                                  &job, replaceError);
  FreeSoundData(&mix);
  if (written) return CLI_EXIT_OK;
  if (headerError[0]) return FileError(err, options->HeaderPath, headerError);
  return FileError(err, options->OutputPath, replaceError);
}

}  // namespace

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
  if (options.Command == CLI_COMMAND_C) {
    if (!UseSourceDateEpoch(sourceDateEpoch, error)) return UsageError(err, error);
  }
  int result = RunExport(&options, err);
  UseLocalTime();
  return result;
}
