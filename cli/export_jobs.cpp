// The files of the c and wav commands saved as one chain of safe saves.
#include "export_jobs.h"

#include <string.h>

#include <string>
#include <vector>

#include "c_source_writer.h"
#include "cli_errors.h"
#include "core_options.h"
#include "decoder_header.h"
#include "depfile.h"
#include "encoded_wav_writer.h"
#include "sample_loop.h"
#include "save_chain.h"
#include "target_c_writer.h"
#include "target_export.h"
#include "wav_writer.h"

namespace {

// The most files a command saves: the output, the header, the decoder
// header, the player's two headers and the dependency file.
constexpr int kMostFiles = 6;

// The context of the writers that the chain's saves call.
struct ExportJob {
  const CliOptions *Options;
  SoundData *Mix;                // the mix, its markers set to the section
  ExportOptions Export;          // for the C writer
  CDeclarations Declarations;    // for the C writer
  const EncodedSound *Encoded;   // for the target's C writer, or null for today's
  const StreamedWave *Streamed;  // for wav: the mix made as it is written, or null
  const EncodedSound *Produced;  // for today's C writer: the samples made as they are written, or null
  TargetCOptions Target;         // for the target's C writer
  TargetFiles TargetWriters;     // the target's files' writers, over Encoded and Target
  std::string DepfileText;       // the rule, when --depfile is given
  BYTE LoopChunk[SAMPLE_LOOP_CHUNK_BYTES];  // for wav: the smpl chunk of the loop
  DWORD LoopChunkBytes;                     // its bytes; 0 without a loop
};

// The WAV file, with the loop's smpl chunk after its data when it has one.
int WriteWave(HANDLE file, const ExportJob *job) {
  if (job->Encoded)
    return WriteEncodedWaveWithChunksToHandle(file, job->Encoded, job->LoopChunk, job->LoopChunkBytes);
  return WriteWaveWithChunksToHandle(file, job->Mix, job->LoopChunk, job->LoopChunkBytes);
}

int WriteCJob(HANDLE file, const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  if (job->Produced)
    return WriteProducedCSourceToHandle(file, path, job->Mix, &job->Export, &job->Declarations,
                                        job->Produced->Produce, job->Produced->ProduceContext);
  return WriteCSourceToHandle(file, path, job->Mix, &job->Export, &job->Declarations);
}

int WriteHeaderJob(HANDLE file, const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  return WriteCHeaderToHandle(file, path, job->Mix, &job->Export, &job->Declarations);
}

int WriteDecoderJob(HANDLE file, const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  return WriteDecoderHeaderToHandle(file, path, job->Target.Target);
}

int WriteWavJob(HANDLE file, const char *, void *context) {
  ExportJob *job = (ExportJob *)context;
  if (job->Streamed) return WriteStreamedWave(file, job->Streamed);
  return WriteWave(file, job);
}

// Writes count bytes, a few MiB at a time.
int WriteBytes(HANDLE file, const uint8_t *bytes, size_t count) {
  const size_t chunk = 1 << 20;
  for (size_t at = 0; at < count; at += chunk) {
    const DWORD length = (DWORD)(count - at < chunk ? count - at : chunk);
    DWORD written = 0;
    if (!WriteFile(file, bytes + at, length, &written, nullptr) || written != length) return 0;
  }
  return 1;
}

// bin's bytes of a sound produced as it is written, as they come.
struct ProducedBytes {
  HANDLE File;
  size_t Taken;
};

int TakeBytes(const uint8_t *bytes, size_t count, void *context) {
  ProducedBytes *produced = (ProducedBytes *)context;
  produced->Taken += count;
  return WriteBytes(produced->File, bytes, count);
}

// bin: the encoded bytes as they are, the C array's.
int WriteDataBytes(HANDLE file, const EncodedSound *sound) {
  if (sound->Data || sound->Bytes == 0) return WriteBytes(file, sound->Data, sound->Bytes);
  ProducedBytes produced = {file, 0};
  return sound->Produce && sound->Produce(sound->ProduceContext, TakeBytes, &produced) &&
         produced.Taken == sound->Bytes;
}

int WriteBinJob(HANDLE file, const char *, void *context) {
  return WriteDataBytes(file, ((ExportJob *)context)->Encoded);
}

int WriteBinHeaderJob(HANDLE file, const char *path, void *context) {
  ExportJob *job = (ExportJob *)context;
  return WriteDataHeaderToHandle(file, path, job->Encoded, &job->Target);
}

int WritePlayerJob(HANDLE file, const char *path, void *context) {
  const CliOptions *options = ((ExportJob *)context)->Options;
  return WritePlayerHeaderToHandle(file, path, TargetOf(options), options->DecoderPath);
}

int WriteAvrPwmJob(HANDLE file, const char *path, void *context) {
  const CliOptions *options = ((ExportJob *)context)->Options;
  return WriteAvrPwmHeaderToHandle(file, path, TargetOf(options), options->PlayerPath);
}

int WriteDepfileJob(HANDLE file, const char *, void *context) {
  const std::string &text = ((ExportJob *)context)->DepfileText;
  DWORD written = 0;
  return WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == (DWORD)text.size();
}

// The command's files in the order of the chain: the output (unless it goes
// to standard output), its headers, the player's headers and last the
// dependency file, which thus takes its place first. A dependency file
// that names an input the outputs do not hold yet only costs a rebuild;
// outputs beside an older one would be believed fresh. Returns how many.
int ChainFiles(ExportJob *job, int withOutput, SaveChainFile *files) {
  const CliOptions *options = job->Options;
  const char *output = withOutput ? options->OutputPath : nullptr;
  int count = 0;
  if (options->Command == CLI_COMMAND_BIN) {
    if (output) files[count++] = SaveChainFile{output, WriteBinJob, job};
    if (options->HeaderPath) files[count++] = SaveChainFile{options->HeaderPath, WriteBinHeaderJob, job};
  } else if (options->Command != CLI_COMMAND_C) {
    if (output) files[count++] = SaveChainFile{output, WriteWavJob, job};
  } else if (job->Encoded) {
    count = TargetSaveChain(&job->TargetWriters, output, options->HeaderPath, options->DecoderPath, files);
  } else {
    if (output) files[count++] = SaveChainFile{output, WriteCJob, job};
    if (options->HeaderPath) files[count++] = SaveChainFile{options->HeaderPath, WriteHeaderJob, job};
    if (options->DecoderPath) files[count++] = SaveChainFile{options->DecoderPath, WriteDecoderJob, job};
  }
  if (options->PlayerPath) files[count++] = SaveChainFile{options->PlayerPath, WritePlayerJob, job};
  if (options->AvrPwmPath) files[count++] = SaveChainFile{options->AvrPwmPath, WriteAvrPwmJob, job};
  if (options->DepfilePath) files[count++] = SaveChainFile{options->DepfilePath, WriteDepfileJob, job};
  return count;
}

// Writes the output to standard output as it is.
int StreamOutput(ExportJob *job) {
  HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
  const char *path = job->Options->OutputPath;
  if (job->Options->Command == CLI_COMMAND_BIN) return WriteBinJob(stream, path, job);
  if (job->Options->Command != CLI_COMMAND_C) return WriteWavJob(stream, path, job);
  if (job->Encoded) return WriteTargetCSourceToHandle(stream, path, job->Encoded, &job->Target);
  return WriteCJob(stream, path, job);
}

}  // namespace

void ExportDepfileNames(const CliOptions *options, std::string *target, std::vector<std::string> *inputs) {
  *target = options->StampPath ? options->StampPath : options->OutputPath;
  inputs->clear();
  // The input read, unless it came from standard input.
  if (strcmp(options->InputPath, "-") != 0) inputs->push_back(options->InputPath);
}

int WriteOutputs(const CliOptions *options, SoundData *sound, const EncodedSound *encoded, FILE *err,
                 const StreamedWave *streamedWave, const SoundLoop *loop, const EncodedSound *produced) {
  ExportJob job;
  job.Options = options;
  job.Mix = sound;
  job.Encoded = encoded;
  job.Streamed = streamedWave;
  job.Produced = produced;
  memset(&job.Target, 0, sizeof job.Target);
  job.Target.Target = TargetOf(options);
  job.Target.Name = options->Name;
  job.Target.DecoderPath = options->DecoderPath;
  job.TargetWriters = TargetFiles{encoded, &job.Target};
  memset(&job.Export, 0, sizeof job.Export);
  job.Export.Sound = sound;
  job.Export.Interleaved = !options->Separate;
  job.Export.Signed = options->Signed;
  memset(&job.Declarations, 0, sizeof job.Declarations);
  job.Declarations.Name = options->Name;
  job.Declarations.ExactWidthTypes = options->Stdint;
  job.Declarations.ReadOnly = options->Const;
  job.LoopChunkBytes = 0;
  if (loop && IsLoop(*loop)) {
    job.Target.LoopStart = loop->Start;
    job.Target.LoopEnd = loop->End;
    // The format's loop ends on its last frame.
    MakeSampleLoopChunk(job.LoopChunk, encoded ? encoded->Rate : sound->nSamplesPerSec, (DWORD)loop->Start,
                        (DWORD)(loop->End - 1));
    job.LoopChunkBytes = SAMPLE_LOOP_CHUNK_BYTES;
  }
  if (options->DepfilePath) {
    std::string target;
    std::vector<std::string> inputs;
    ExportDepfileNames(options, &target, &inputs);
    job.DepfileText = DepfileText(target, inputs);
  }
  // Standard output is written as it goes, the other files saved after it.
  const int streamed = strcmp(options->OutputPath, "-") == 0;
  if (streamed && !StreamOutput(&job)) return FileError(err, "standard output", "could not write the output");
  SaveChainFile files[kMostFiles];
  const int count = ChainFiles(&job, !streamed, files);
  char reason[ERROR_TEXT_CAPACITY];
  const int failed = SaveFileChain(files, count, SAVE_CHAIN_IF_CHANGED, reason);
  return failed == count ? CLI_EXIT_OK : WriteError(err, files[failed].Path, reason);
}
