// The bank command: the sounds of a manifest converted on all processors and
// written as one C unit, its header and the decoder header.
#include "bank_command.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <thread>

#include "bank_image.h"
#include "bank_manifest.h"
#include "bank_writer.h"
#include "c_names.h"
#include "console_text.h"
#include "cli_errors.h"
#include "cli_outputs.h"
#include "decoder_header.h"
#include "depfile.h"
#include "guarded_views.h"
#include "parallel_work.h"
#include "safe_save.h"
#include "section_conversion.h"
#include "sound_encoder.h"
#include "target_c_parts.h"

namespace {

// One sound's conversion: its result and what it had to say, told in the
// manifest's order once every sound is done, whatever thread ran it.
struct Conversion {
  EncodedSound Encoded;  // the sound's data, owned
  SoundLoop Loop;        // its loop
  int Done;              // 1 when the sound was converted
  FILE *Log;             // its messages (a memory stream or a temporary file), or null: straight to err
  char *LogText;         // a memory stream's text, once it is closed (malloc'd), or null
  size_t LogLength;      // its bytes
};

// A stream for one conversion's messages (in memory on Linux, a file removed
// when it is closed on Windows); null when none can be had (its messages then go straight to err, each whole,
// in the order they come).
FILE *OpenLog(Conversion *conversion) {
  conversion->LogText = nullptr;
  conversion->LogLength = 0;
#ifdef _WIN32
  // tmpfile() would make its file in the root of the drive.
  wchar_t folder[MAX_PATH + 1], path[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || !GetTempFileNameW(folder, L"qnd", 0, path)) return nullptr;
  FILE *log = _wfopen(path, L"w+bD");  // D: deleted once closed
  if (!log) DeleteFileW(path);
  return log;
#else
  // In memory: a file of its own for each of thousands of sounds costs the
  // file system more than converting a short one.
  return open_memstream(&conversion->LogText, &conversion->LogLength);
#endif
}

void ConvertAll(const BankManifest &manifest, std::vector<Conversion> *conversions, unsigned threads,
                FILE *err) {
  if (threads > manifest.size()) threads = (unsigned)manifest.size();
  // The bank's own threads count against the process's budget while they
  // convert, and each gives its share back once no sound is left for it to
  // take, so that the sounds still being converted (the longest, often)
  // encode on the processors freed.
  std::atomic<unsigned> held(threads > 1 ? TakeThreads(threads - 1) : 0);
  auto giveBackOne = [&]() {
    unsigned count = held.load();
    while (count > 0 && !held.compare_exchange_weak(count, count - 1)) {
    }
    if (count > 0) GiveBackThreads(1);
  };
  std::atomic<size_t> next(0);
  auto work = [&]() {
    for (size_t i = next++; i < manifest.size(); i = next++) {
      Conversion &conversion = (*conversions)[i];
      conversion.Log = threads > 1 ? OpenLog(&conversion) : nullptr;
      conversion.Done = ConvertSoundForTarget(&manifest[i]->Options, &conversion.Encoded,
                                              conversion.Log ? conversion.Log : err, &conversion.Loop);
      // Most sounds have nothing to say: their logs are not kept open.
      if (conversion.Log && ftell(conversion.Log) == 0) {
        fclose(conversion.Log);
        conversion.Log = nullptr;
        free(conversion.LogText);
        conversion.LogText = nullptr;
        conversion.LogLength = 0;
      }
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t) {
    try {
      workers.emplace_back([&]() {
        work();
        giveBackOne();
      });
    } catch (...) {
      break;  // fewer threads: the others take the rest
    }
  }
  work();
  for (std::thread &worker : workers) worker.join();
  // Shares of threads that could not be started.
  GiveBackThreads(held.exchange(0));
}

// Copies a conversion's log to err.
void TellLog(Conversion *conversion, FILE *err) {
  FILE *log = conversion->Log;
  if (!log) return;
#ifdef _WIN32
  rewind(log);
  char block[4096];
  size_t got = 0;
  while ((got = fread(block, 1, sizeof block, log)) > 0) fwrite(block, 1, got, err);
  fclose(log);
#else
  fclose(log);
  if (conversion->LogText) fwrite(conversion->LogText, 1, conversion->LogLength, err);
  free(conversion->LogText);
  conversion->LogText = nullptr;
#endif
  conversion->Log = nullptr;
}

int LineUsageError(FILE *err, const char *manifestPath, int line, const std::string &text) {
  return UsageError(err, (std::string(manifestPath) + ":" + std::to_string(line) + ": " + text).c_str());
}

// The target of the bank: the one the lines give, which must agree; lines
// that give none take it. 0 with the message printed when two differ.
int ChooseTarget(const CliOptions *options, BankManifest *manifest, int *target, FILE *err) {
  static const char *const kNames[] = {"", "generic", "avr", "arm"};
  *target = CLI_TARGET_GENERIC;
  int from = 0;
  for (const std::unique_ptr<BankSound> &sound : *manifest) {
    const int given = sound->Options.Target;
    if (!given) continue;
    if (!from) {
      *target = given;
      from = sound->Line;
    } else if (given != *target) {
      LineUsageError(err, options->InputPath, sound->Line,
                     std::string("--target ") + kNames[given] + ": the sounds of a bank are for one target, and line " +
                         std::to_string(from) + " gives " + kNames[*target]);
      return 0;
    }
  }
  for (std::unique_ptr<BankSound> &sound : *manifest) sound->Options.Target = *target;
  return 1;
}

// An image's sound also gives NAME_OFFSET, which must meet no other name.
int TakeOffsetName(CFileNames *names, const BankSound &sound, const std::string &owner, const CliOptions *options,
                   FILE *err) {
  const std::string offset = UpperCase(sound.Name.c_str()) + "_OFFSET";
  const char *reserved = nullptr;
  const auto taken = names->Taken.find(offset);
  if (taken != names->Taken.end() || IsReservedCName(offset, &reserved)) {
    const std::string by = reserved ? std::string(reserved)
                                    : std::string(taken->second.second) +
                                          (taken->second.first == "the bank" ? "" : " of " + taken->second.first);
    LineUsageError(err, options->InputPath, sound.Line,
                   "the name " + sound.Name + " gives the macro " + offset + " of the image, which is " + by);
    return 0;
  }
  names->Taken.emplace(offset, std::make_pair(owner, "the macro"));
  return 1;
}

// The names of the bank's C: each sound's, its index's and the bank's own
// must meet none that C, C++, the included headers or the decoder hold, nor
// one another. Before the conversion (conversions null) the parts of a
// sound that avr splits are not known yet; after it they are.
int CheckNames(const CliOptions *options, const BankManifest &manifest, const BankText &bank,
               const std::vector<Conversion> *conversions, FILE *err) {
  CFileNames names;
  TakeBankCNames(&names, bank.Prefix);
  const CNameUse use = bank.Target == C_TARGET_AVR ? C_NAME_AVR_SOUND : C_NAME_SOUND;
  char clash[ERROR_TEXT_CAPACITY];
  for (size_t i = 0; i < manifest.size(); ++i) {
    const BankSound &sound = *manifest[i];
    const size_t parts = conversions ? TargetPartCount(&(*conversions)[i].Encoded, bank.Target) : 0;
    // As its line's NAME is refused when the target's names are known.
    if (!CheckSoundCName(sound.Name.c_str(), use, clash)) {
      LineUsageError(err, options->InputPath, sound.Line, std::string("NAME: ") + clash);
      return 0;
    }
    const std::string owner = sound.Name + " (line " + std::to_string(sound.Line) + ")";
    if (!TakeSoundCNames(&names, sound.Name.c_str(), use, bank.ImagePath ? 0 : parts, bank.Prefix, owner, clash)) {
      const int bankOwn = strstr(clash, "the bank's") != nullptr;
      LineUsageError(err, options->InputPath, sound.Line,
                     std::string(clash) + (bankOwn && !options->Prefix ? " (--prefix names it otherwise)" : ""));
      return 0;
    }
    if (bank.ImagePath && !TakeOffsetName(&names, sound, owner, options, err)) return 0;
  }
  return 1;
}

// No output may be one of the files read, nor two outputs one file.
int OutputsAreOtherFiles(const CliOptions *options, const BankManifest &manifest, FILE *err) {
  const char *outputs[] = {options->OutputPath, options->HeaderPath, options->DecoderPath, options->DepfilePath,
                           options->StampPath,  options->ImagePath};
  const char *kinds[] = {"output", "header", "decoder header", "dependency file", "stamp", "image"};
  char text[ERROR_TEXT_CAPACITY * 2];
  for (int o = 0; o < 6; ++o) {
    const char *output = outputs[o];
    if (!output || strcmp(output, "-") == 0) continue;
    if (IsSameFile(output, options->InputPath)) {
      snprintf(text, sizeof text, "the %s %s is the manifest %s", kinds[o], output, options->InputPath);
      UsageError(err, text);
      return 0;
    }
    for (const std::unique_ptr<BankSound> &sound : manifest) {
      if (IsSameFile(output, sound->Path.c_str())) {
        snprintf(text, sizeof text, "the %s %s is the input file %s of line %d", kinds[o], output,
                 sound->Path.c_str(), sound->Line);
        UsageError(err, text);
        return 0;
      }
    }
    for (int p = 0; p < o; ++p) {
      if (outputs[p] && strcmp(outputs[p], "-") != 0 && IsSameSaveTarget(outputs[p], output)) {
        snprintf(text, sizeof text, "the %s %s is the %s %s", kinds[o], output, kinds[p], outputs[p]);
        UsageError(err, text);
        return 0;
      }
    }
  }
  return 1;
}

// The context of the bank's saves, one chain: the unit, its header, the
// decoder header and the dependency file are each written whole and
// flushed before any takes its place, and then take their places in the
// reverse order, the dependency file first. A dependency file that names
// sounds the outputs do not hold yet only costs a rebuild; outputs beside
// an older dependency file would be believed fresh while their new sounds
// change.
struct BankJob {
  const BankText *Bank;
  const char *HeaderPath;   // or null
  const char *DecoderPath;  // or null
  const char *DepfilePath;  // or null
  const char *OutputPath;   // an image's bank: the unit, or null
  std::string DepfileText;  // the rule, when DepfilePath is given
  const char *Failed;       // the file that could not be saved, or null
  char Reason[ERROR_TEXT_CAPACITY];
};

// The rule's target: the stamp when there is one, as the outputs may keep
// their old times.
const char *DepfileTarget(const CliOptions *options) {
  return options->StampPath ? options->StampPath : options->OutputPath ? options->OutputPath : options->ImagePath;
}

int WriteDepfileJob(HANDLE file, const char *, void *context) {
  const std::string &text = ((BankJob *)context)->DepfileText;
  DWORD written = 0;
  return WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr) && written == (DWORD)text.size();
}

// Saves one file of the chain, next after it. The first file that fails
// (the innermost, when a later one fails) is the one named, with its reason.
int SaveLink(BankJob *job, const char *path, SaveWriter writer, SaveNext next) {
  char reason[ERROR_TEXT_CAPACITY];
  if (SaveFileBeforeNext(path, writer, job, next, job, reason, nullptr)) return 1;
  if (!job->Failed) {
    job->Failed = path;
    snprintf(job->Reason, sizeof job->Reason, "%s", reason);
  }
  return 0;
}

int SaveDepfileNext(void *context) {
  BankJob *job = (BankJob *)context;
  return !job->DepfilePath || SaveLink(job, job->DepfilePath, WriteDepfileJob, nullptr);
}

int WriteDecoderJob(HANDLE file, const char *path, void *context) {
  BankJob *job = (BankJob *)context;
  return WriteDecoderHeaderToHandle(file, path, job->Bank->Target);
}

int SaveDecoderNext(void *context) {
  BankJob *job = (BankJob *)context;
  if (!job->DecoderPath) return SaveDepfileNext(job);
  return SaveLink(job, job->DecoderPath, WriteDecoderJob, SaveDepfileNext);
}

int WriteHeaderJob(HANDLE file, const char *path, void *context) {
  BankJob *job = (BankJob *)context;
  if (job->Bank->ImagePath) return WriteImageBankHeaderToHandle(file, path, job->Bank);
  return WriteBankHeaderToHandle(file, path, job->Bank);
}

int SaveHeaderNext(void *context) {
  BankJob *job = (BankJob *)context;
  if (!job->HeaderPath) return SaveDecoderNext(job);
  return SaveLink(job, job->HeaderPath, WriteHeaderJob, SaveDecoderNext);
}

int WriteSourceJob(HANDLE file, const char *path, void *context) {
  BankJob *job = (BankJob *)context;
  if (job->Bank->ImagePath) return WriteImageBankSourceToHandle(file, path, job->Bank);
  return WriteBankSourceToHandle(file, path, job->Bank);
}

// An image's bank: the unit after the image, when -o names one (standard
// output is written straight through, the header's chain after it).
int SaveUnitNext(void *context) {
  BankJob *job = (BankJob *)context;
  if (!job->OutputPath) return SaveHeaderNext(job);
  if (strcmp(job->OutputPath, "-") == 0) {
    if (!WriteImageBankSourceToHandle(GetStdHandle(STD_OUTPUT_HANDLE), job->OutputPath, job->Bank)) {
      if (!job->Failed) {
        job->Failed = "standard output";
        snprintf(job->Reason, sizeof job->Reason, "%s", "could not write the output");
      }
      return 0;
    }
    return SaveHeaderNext(job);
  }
  return SaveLink(job, job->OutputPath, WriteSourceJob, SaveHeaderNext);
}

int WriteImageJob(HANDLE file, const char *, void *context) {
  return WriteBankImageToHandle(file, ((BankJob *)context)->Bank);
}

int WriteBank(const CliOptions *options, const BankText *bank, const std::vector<std::string> &inputs,
              FILE *err) {
  BankJob job;
  job.Bank = bank;
  job.HeaderPath = options->HeaderPath;
  job.DecoderPath = options->DecoderPath;
  job.DepfilePath = options->DepfilePath;
  if (job.DepfilePath) job.DepfileText = DepfileText(DepfileTarget(options), inputs);
  job.OutputPath = options->OutputPath;
  job.Failed = nullptr;
  job.Reason[0] = '\0';
  if (bank->ImagePath) {
    if (!SaveLink(&job, bank->ImagePath, WriteImageJob, SaveUnitNext)) return WriteError(err, job.Failed, job.Reason);
  } else if (strcmp(options->OutputPath, "-") == 0) {
    HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!WriteBankSourceToHandle(stream, options->OutputPath, bank) || !SaveHeaderNext(&job)) {
      if (job.Failed) return WriteError(err, job.Failed, job.Reason);
      return FileError(err, "standard output", "could not write the output");
    }
  } else if (!SaveLink(&job, options->OutputPath, WriteSourceJob, SaveHeaderNext)) {
    return WriteError(err, job.Failed, job.Reason);
  }
  // The stamp is new only once every output is in its place.
  return options->StampPath ? SaveStamp(options->StampPath, err) : CLI_EXIT_OK;
}

}  // namespace

int RunBank(const CliOptions *options, unsigned threads, FILE *err) {
  BankManifest manifest;
  std::string error;
  // Each sound's options name the bank's first output as theirs.
  const char *output = options->OutputPath ? options->OutputPath : options->ImagePath;
  switch (ReadBankManifest(options->InputPath, output, &manifest, &error)) {
    case BANK_MANIFEST_USAGE: return UsageError(err, error.c_str());
    case BANK_MANIFEST_UNREADABLE: return FileError(err, options->InputPath, error.c_str());
    default: break;
  }
  BankText bank;
  int target = CLI_TARGET_GENERIC;
  if (!ChooseTarget(options, &manifest, &target, err)) return CLI_EXIT_USAGE;
  bank.Target = target == CLI_TARGET_AVR ? C_TARGET_AVR : target == CLI_TARGET_ARM ? C_TARGET_ARM : C_TARGET_GENERIC;
  bank.Prefix = options->Prefix;
  bank.DecoderPath = options->DecoderPath;
  bank.ImagePath = options->ImagePath;
  bank.Align = options->ImagePath ? (options->Align ? options->Align : CLI_DEFAULT_IMAGE_ALIGN) : 0;
  bank.HasUnit = options->OutputPath != nullptr;
  if (!CheckNames(options, manifest, bank, nullptr, err) || !OutputsAreOtherFiles(options, manifest, err))
    return CLI_EXIT_USAGE;
  // The files the dependency file names, refused before any sound is read.
  std::vector<std::string> inputs;
  if (options->DepfilePath) {
    inputs.push_back(options->InputPath);
    for (const std::unique_ptr<BankSound> &sound : manifest) inputs.push_back(sound->Path);
    const int named = CheckDepfileNames(DepfileTarget(options), inputs, err);
    if (named != CLI_EXIT_OK) return named;
  }

  if (threads == 0) threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  // Each thread's input is guarded while it is read.
  if (threads > GUARDED_VIEW_SLOTS) threads = GUARDED_VIEW_SLOTS;
  std::vector<Conversion> conversions(manifest.size());
  for (Conversion &conversion : conversions) {
    memset(&conversion.Encoded, 0, sizeof conversion.Encoded);
    conversion.Done = 0;
    conversion.Log = nullptr;
  }
  ConvertAll(manifest, &conversions, threads, err);
  int converted = 1;
  for (size_t i = 0; i < conversions.size(); ++i) {
    TellLog(&conversions[i], err);
    if (conversions[i].Done) continue;
    // The file's message names the file; this, the line that asked for it.
    PrintText(err, "%s: %s:%d: the sound %s was not converted: nothing is written\n", CLI_PROGRAM_NAME,
            options->InputPath, manifest[i]->Line, manifest[i]->Name.c_str());
    converted = 0;
  }
  int result = CLI_EXIT_FILE;
  if (converted) {
    for (size_t i = 0; i < manifest.size(); ++i) {
      BankEntry entry;
      entry.Name = manifest[i]->Name;
      entry.File = manifest[i]->File;
      entry.Sound = &conversions[i].Encoded;
      entry.Loop = conversions[i].Loop;
      bank.Entries.push_back(entry);
      TargetCOptions check;
      memset(&check, 0, sizeof check);
      check.Target = bank.Target;
      check.LoopStart = entry.Loop.Start;
      check.LoopEnd = entry.Loop.End;
      if (!IsWritableTargetSound(entry.Sound, &check)) {
        converted = 0;
        FileError(err, manifest[i]->Path.c_str(), "the converted sound cannot be written as C");
      }
    }
  }
  // On avr a sound split into parts names them NAME_0, NAME_1, ...
  if (converted && !CheckNames(options, manifest, bank, &conversions, err)) {
    converted = 0;
    result = CLI_EXIT_USAGE;
  }
  std::vector<uint32_t> offsets;
  uint32_t imageBytes = 0;
  if (converted && bank.ImagePath && !LayBankImage(&bank, &offsets, &imageBytes)) {
    converted = 0;
    FileError(err, bank.ImagePath, "the sounds do not fit in an image of 4 GiB (the descriptor's offset has 32 bits)");
  }
  if (converted) result = WriteBank(options, &bank, inputs, err);
  for (Conversion &conversion : conversions) FreeEncodedSound(&conversion.Encoded);
  return result;
}
