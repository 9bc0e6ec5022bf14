// The writers that SaveFileSafely calls for the c and wav commands.
#include "export_jobs.h"

#include <string.h>

#include "c_source_writer.h"
#include "cli_errors.h"
#include "cli_outputs.h"
#include "core_options.h"
#include "decoder_header.h"
#include "encoded_wav_writer.h"
#include "safe_save.h"
#include "sample_loop.h"
#include "target_c_writer.h"
#include "target_export.h"
#include "wav_writer.h"

namespace {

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
  BYTE LoopChunk[SAMPLE_LOOP_CHUNK_BYTES];  // for wav: the smpl chunk of the loop
  DWORD LoopChunkBytes;                     // its bytes; 0 without a loop
};

// The WAV file, with the loop's smpl chunk after its data when it has one.
int WriteWave(HANDLE file, const ExportJob *job) {
  if (job->Encoded)
    return WriteEncodedWaveWithChunksToHandle(file, job->Encoded, job->LoopChunk, job->LoopChunkBytes);
  return WriteWaveWithChunksToHandle(file, job->Mix, job->LoopChunk, job->LoopChunkBytes);
}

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
  return WriteWave(file, job);
}

int WritePlayerJob(HANDLE file, const char *path, void *context) {
  const CliOptions *options = (const CliOptions *)context;
  return WritePlayerHeaderToHandle(file, path, TargetOf(options), options->DecoderPath);
}

int WriteAvrPwmJob(HANDLE file, const char *path, void *context) {
  const CliOptions *options = (const CliOptions *)context;
  return WriteAvrPwmHeaderToHandle(file, path, TargetOf(options), options->PlayerPath);
}

// The player's headers (--player, --avr-pwm), each saved on its own once the
// C file and the headers it includes are in their place.
int SavePlayerHeaders(const CliOptions *options, FILE *err) {
  char reason[SAVE_REASON_CAPACITY];
  if (options->PlayerPath && !SaveOutput(options->PlayerPath, WritePlayerJob, (void *)options, reason))
    return WriteError(err, options->PlayerPath, reason);
  if (options->AvrPwmPath && !SaveOutput(options->AvrPwmPath, WriteAvrPwmJob, (void *)options, reason))
    return WriteError(err, options->AvrPwmPath, reason);
  return CLI_EXIT_OK;
}

}  // namespace

int WriteOutputs(const CliOptions *options, SoundData *sound, const EncodedSound *encoded, FILE *err,
                 const StreamedWave *streamedWave, const SoundLoop *loop) {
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
  if (loop && IsLoop(*loop)) {
    job.Target.LoopStart = loop->Start;
    job.Target.LoopEnd = loop->End;
    // The format's loop ends on its last frame.
    MakeSampleLoopChunk(job.LoopChunk, encoded ? encoded->Rate : sound->nSamplesPerSec, (DWORD)loop->Start,
                        (DWORD)(loop->End - 1));
    job.LoopChunkBytes = SAMPLE_LOOP_CHUNK_BYTES;
  }
  const int isC = options->Command == CLI_COMMAND_C;
  if (strcmp(options->OutputPath, "-") == 0) {
    // Standard output is written as it is, the header saved beside it.
    HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
    int streamed = 0;
    if (!isC) streamed = streamedWave ? WriteStreamedWave(stream, streamedWave) : WriteWave(stream, &job);
    else if (encoded) streamed = WriteTargetCSourceToHandle(stream, options->OutputPath, encoded, &job.Target);
    else streamed = WriteCSourceToHandle(stream, options->OutputPath, sound, &job.Options, &job.Declarations);
    if (streamed) streamed = SaveHeader(&job);
    if (streamed) return SavePlayerHeaders(options, err);
    if (job.HeaderFailed) return WriteError(err, options->HeaderPath, job.HeaderReason);
    if (job.DecoderFailed) return WriteError(err, options->DecoderPath, job.DecoderReason);
    return FileError(err, "standard output", "could not write the output");
  }
  char reason[SAVE_REASON_CAPACITY];
  if (isC && encoded) {
    // The target's files are saved as the window's Export for a Target saves them.
    switch (SaveTargetFilesWith(SaveOutput, options->OutputPath, options->HeaderPath, options->DecoderPath, encoded,
                                &job.Target, reason)) {
      case TARGET_FILES_SAVED: return SavePlayerHeaders(options, err);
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
