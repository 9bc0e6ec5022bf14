#include "target_c_writer.h"

#include <string.h>

#include <string>

#include "c_text.h"
#include "file_names.h"
#include "target_c_parts.h"
#include "safe_save.h"
#include "sound_codec.h"

namespace {

// avr-gcc makes no object larger than this (QUENDREL_OBJECT_BYTES of the
// decoder header).
const size_t kAvrLargestObject = 32767;
// The parts data over that is split into (QUENDREL_PART_BYTES of the
// decoder header).
const size_t kAvrPartBytes = 16384;

// The descriptor's counts are 32 bits wide. (Shifted in two steps, so
// that a 32-bit size_t does not make the test look always true.)
int FitsIn32Bits(size_t value) { return ((unsigned long long)value >> 16 >> 16) == 0; }

const char *CodecMacro(SoundCodec codec) {
  switch (codec) {
    case SOUND_CODEC_PCM: return "QUENDREL_PCM";
    case SOUND_CODEC_ULAW: return "QUENDREL_ULAW";
    case SOUND_CODEC_IMA_ADPCM: return "QUENDREL_IMA_ADPCM";
    case SOUND_CODEC_QOA: return "QUENDREL_QOA";
  }
  return "QUENDREL_PCM";
}

// The names of one written sound.
struct SoundNames {
  std::string Array;  // the array, or the stem of its parts' names
  std::string Upper;  // the stem of the macros
};

// A null and an empty name both become the default. Array keeps the case it was given and Upper is
// derived from it: "beep" gives the array beep and macros that start with BEEP.
SoundNames NamesFor(const TargetCOptions *options) {
  SoundNames names;
  names.Array = options->Name && options->Name[0] ? options->Name : TARGET_C_DEFAULT_NAME;
  names.Upper = UpperCase(names.Array.c_str());
  return names;
}

// The arrays the data is written in: one, or on avr parts of kAvrPartBytes
// when it is larger than an object may be.
size_t PartCount(const EncodedSound *sound, CTarget target) {
  // The limit and the part size differ on purpose: 32767 bytes stay one array, while 32768 bytes
  // become (32768 + 16383) / 16384 = 2 parts and 40000 bytes become 3.
  if (target != C_TARGET_AVR || sound->Bytes <= kAvrLargestObject) return 1;
  return (sound->Bytes + kAvrPartBytes - 1) / kAvrPartBytes;
}

// A single array carries the plain name. Parts are numbered from 0, as in kick_0 and kick_1, and
// the address function and the declarations take their names from here too.
std::string PartName(const SoundNames &names, size_t parts, size_t part) {
  return parts == 1 ? names.Array : names.Array + "_" + std::to_string(part);
}

// The bytes of one array of the data.
size_t PartBytes(const EncodedSound *sound, size_t parts, size_t part) {
  if (parts == 1) return sound->Bytes;
  // Every part but the last is full. Of 40000 bytes, part 2 starts at 32768 and holds the
  // remaining 7232. The part must be below PartCount, or the subtraction wraps around.
  const size_t first = part * kAvrPartBytes;
  return sound->Bytes - first < kAvrPartBytes ? sound->Bytes - first : kAvrPartBytes;
}

// The size between the brackets of one array's declaration.
std::string PartSize(const EncodedSound *sound, const SoundNames &names, size_t parts, size_t part) {
  // C has no arrays of zero elements, so an empty sound gets one placeholder element, which
  // WriteArrays fills with 0. The macros still say 0 bytes.
  if (sound->Bytes == 0) return "1";
  // The macro holds the total of the sound, so it fits the brackets of an undivided array only;
  // parts get their own number.
  if (parts == 1) return names.Upper + "_NUM_ELEMENTS";
  return std::to_string(PartBytes(sound, parts, part));
}

// The words follow the closing bracket directly, hence the leading space in each and nothing at
// all for generic.
const char *StorageWords(CTarget target) {
  switch (target) {
    case C_TARGET_AVR: return " PROGMEM";
    case C_TARGET_ARM: return " __attribute__((aligned(4)))";
    default: return "";
  }
}

// Adds the sound's own lines between the shared top and end of the comment block. The block size
// appears for IMA ADPCM alone, the one codec here whose data is laid out in blocks.
void WriteComment(TextSink *out, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  WriteCommentTop(out, path, 1, sound->Signed, sound->Channels, (long long)sound->Frames, sound->Bits);
  AppendFormatted(out, "* Sample rate:\t\t%lld\r\n", sound->Rate);
  AppendString(out, std::string("* Codec:\t\t\t") + SoundCodecName(sound->Codec) + "\r\n");
  if (sound->Codec == SOUND_CODEC_IMA_ADPCM) AppendFormatted(out, "* Block:\t\t\t%lld\r\n", sound->Block);
  AppendString(out, std::string("* Target:\t\t\t") + CTargetName(options->Target) + "\r\n");
  AppendFormatted(out, "* Bytes:\t\t\t%lld\r\n", (long long)sound->Bytes);
  WriteCommentEnd(out);
  AppendText(out, "\r\n");
}

void WriteMacros(TextSink *out, const EncodedSound *sound, const TargetCOptions *options, const SoundNames &names) {
  const std::string &n = names.Upper;
  AppendString(out, "#define " + n + "_NUM_ELEMENTS " + std::to_string(sound->Bytes) + "\r\n");
  AppendString(out, "#define " + n + "_BYTES " + std::to_string(sound->Bytes) + "\r\n");
  AppendString(out, "#define " + n + "_FRAMES " + std::to_string(sound->Frames) + "\r\n");
  AppendString(out, "#define " + n + "_RATE " + std::to_string(sound->Rate) + "\r\n");
  AppendString(out, "#define " + n + "_CHANNELS " + std::to_string(sound->Channels) + "\r\n");
  // The descriptor's loop, its end the frame after the last, for firmware
  // that plays it without the descriptor.
  if (options->LoopEnd > options->LoopStart) {
    AppendString(out, "#define " + n + "_LOOP_START " + std::to_string(options->LoopStart) + "\r\n");
    AppendString(out, "#define " + n + "_LOOP_END " + std::to_string(options->LoopEnd) + "\r\n");
  }
  AppendText(out, "\r\n");
}

// "%3d, " of every byte, each in a cell of 8 characters: 0 to 255 are
// always three characters wide, so that an element of a full line is one
// copy of its cell and its place in the line is known from the start.
struct ByteCells {
  char Text[256][8];
};

ByteCells MakeByteCells() {
  ByteCells cells;
  for (int value = 0; value < 256; ++value) {
    memset(cells.Text[value], ' ', 8);
    PutPadded3(cells.Text[value], value);
    cells.Text[value][3] = ',';
  }
  return cells;
}

const ByteCells &TheByteCells() {
  static const ByteCells cells = MakeByteCells();
  return cells;
}

// The element lines of bytes bytes, as the window's C files write theirs:
// "%3d, " a value, 8 to a line with the indices in a comment, the last
// "%3d};"; lines firstLine .. endLine - 1 of them, whose bytes data holds
// from byte dataFirst on.
void WriteByteLines(TextSink *out, const uint8_t *data, size_t dataFirst, size_t bytes, size_t firstLine,
                    size_t endLine) {
  data -= dataFirst;
  const ByteCells &cells = TheByteCells();
  const size_t to = endLine * 8 < bytes ? endLine * 8 : bytes;
  for (size_t lineFirst = firstLine * 8; lineFirst < to; lineFirst += 8) {
    char *text = Reserve(out, kLineReserve);
    if (!text) return;
    char *at = text;
    const size_t lineEnd = bytes - lineFirst < 8 ? bytes : lineFirst + 8;
    if (lineEnd < bytes) {
      // Not the last line: eight elements of five characters each.
      for (int i = 0; i < 8; ++i) memcpy(at + 5 * i, cells.Text[data[lineFirst + i]], 8);
      at += 40;
    } else {
      for (size_t i = lineFirst; i < lineEnd; ++i) {
        at += PutPadded3(at, data[i]);
        at[0] = i + 1 < bytes ? ',' : '}';
        at[1] = i + 1 < bytes ? ' ' : ';';
        at += 2;
      }
    }
    at += PutLineComment(at, (long long)lineFirst, (long long)lineEnd - 1);
    out->Used += (DWORD)(at - text);
  }
}

// Long data is made in pieces on every processor.
void WriteByteElements(TextSink *out, const uint8_t *data, size_t bytes) {
  WriteLinesInPieces(out, (bytes + 7) / 8, [&](TextSink *piece, size_t firstLine, size_t endLine) {
    WriteByteLines(piece, data, 0, bytes, firstLine, endLine);
  });
}

// The arrays' element lines made as the data's bytes come, a piece at a
// time, from a sound whose data is produced as it is written: a line that a
// piece leaves short waits for the next piece's bytes, and each avr part's
// array is closed and the next one opened where its bytes end.
struct StreamedArrays {
  TextSink *Out;
  const EncodedSound *Sound;
  const TargetCOptions *Options;
  const SoundNames *Names;
  size_t Parts;
  size_t Part;         // the part whose bytes come next
  size_t PartAt;       // its bytes come so far
  uint8_t Line[8];     // the bytes of its line not yet whole
  size_t LineBytes;
};

void OpenPart(StreamedArrays *arrays) {
  AppendString(arrays->Out, "const uint8_t " + PartName(*arrays->Names, arrays->Parts, arrays->Part) + "[" +
                                PartSize(arrays->Sound, *arrays->Names, arrays->Parts, arrays->Part) + "]" +
                                StorageWords(arrays->Options->Target) + " = {\r\n");
}

// Lines of the part from its byte PartAt on, whose bytes are data's first
// count, whole lines but where the part ends.
void WritePartLines(StreamedArrays *arrays, const uint8_t *data, size_t count, size_t partBytes) {
  const size_t firstLine = arrays->PartAt / 8, lines = (count + 7) / 8, dataFirst = arrays->PartAt;
  WriteLinesInPieces(arrays->Out, lines, [&](TextSink *piece, size_t first, size_t end) {
    WriteByteLines(piece, data, dataFirst, partBytes, firstLine + first, firstLine + end);
  });
  arrays->PartAt += count;
}

int TakeArrayBytes(const uint8_t *bytes, size_t count, void *context) {
  StreamedArrays *arrays = (StreamedArrays *)context;
  while (count > 0) {
    if (arrays->Part >= arrays->Parts) return 0;  // more bytes than the sound holds
    const size_t partBytes = PartBytes(arrays->Sound, arrays->Parts, arrays->Part);
    if (arrays->PartAt == 0 && arrays->LineBytes == 0) OpenPart(arrays);
    size_t take = partBytes - arrays->PartAt - arrays->LineBytes;
    if (take > count) take = count;
    if (arrays->LineBytes > 0 || take < 8) {
      // A short line filled; written once whole or at the part's end.
      size_t fill = 8 - arrays->LineBytes < take ? 8 - arrays->LineBytes : take;
      memcpy(arrays->Line + arrays->LineBytes, bytes, fill);
      arrays->LineBytes += fill;
      bytes += fill;
      count -= fill;
      if (arrays->LineBytes == 8 || arrays->PartAt + arrays->LineBytes == partBytes) {
        const size_t lineBytes = arrays->LineBytes;
        arrays->LineBytes = 0;
        WritePartLines(arrays, arrays->Line, lineBytes, partBytes);
      }
    } else {
      // Whole lines straight from the piece, and the part's last line.
      const size_t whole = arrays->PartAt + take == partBytes ? take : take - take % 8;
      WritePartLines(arrays, bytes, whole, partBytes);
      bytes += whole;
      count -= whole;
    }
    if (arrays->PartAt == partBytes) {
      AppendText(arrays->Out, "\r\n");
      ++arrays->Part;
      arrays->PartAt = 0;
    }
  }
  return !arrays->Out->Failed;
}

// The arrays of a sound whose data is produced as it is written: 0 when the
// production fails or gives another count of bytes.
int WriteProducedArrays(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                        const SoundNames &names) {
  StreamedArrays arrays = {out, sound, options, &names, PartCount(sound, options->Target), 0, 0, {0}, 0};
  if (!sound->Produce(sound->ProduceContext, TakeArrayBytes, &arrays) || arrays.Part != arrays.Parts) {
    out->Failed = 1;
    return 0;
  }
  return 1;
}

void WriteArrays(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                 const SoundNames &names) {
  if (!sound->Data && sound->Bytes > 0 && sound->Produce) {
    WriteProducedArrays(out, sound, options, names);
    return;
  }
  const size_t parts = PartCount(sound, options->Target);
  for (size_t part = 0; part < parts; ++part) {
    AppendString(out, "const uint8_t " + PartName(names, parts, part) + "[" +
                          PartSize(sound, names, parts, part) + "]" + StorageWords(options->Target) +
                          " = {\r\n");
    if (sound->Bytes == 0) {
      AppendText(out, "0};// no samples\r\n");
    } else {
      WriteByteElements(out, sound->Data + part * kAvrPartBytes, PartBytes(sound, parts, part));
    }
    AppendText(out, "\r\n");
  }
}

// On avr, the flash address of each part, which the decoder reads through
// pgm_read_byte_far on parts with more than 64 KiB of flash.
void WritePartAddress(TextSink *out, const EncodedSound *sound, const SoundNames &names) {
  // The function is written for avr only, so the target is given outright; the count must match
  // the one WriteArrays used, or the names would point at arrays that do not exist.
  const size_t parts = PartCount(sound, C_TARGET_AVR);
  AppendString(out, "static uint32_t " + names.Array + "_part_address(uint8_t part)\r\n{\r\n");
  if (parts == 1) {
    AppendText(out, "\t(void)part;\r\n");
    AppendString(out, "\treturn QUENDREL_FAR_ADDRESS(" + names.Array + ");\r\n");
  } else {
    AppendText(out, "\tswitch (part) {\r\n");
    // The last part is left for the default label, so the written function returns a value for
    // every index. Two parts give case 0 and a default that returns kick_1.
    for (size_t part = 0; part + 1 < parts; ++part)
      AppendString(out, "\tcase " + std::to_string(part) + ": return QUENDREL_FAR_ADDRESS(" +
                            PartName(names, parts, part) + ");\r\n");
    AppendString(out, "\tdefault: return QUENDREL_FAR_ADDRESS(" + PartName(names, parts, parts - 1) + ");\r\n");
    AppendText(out, "\t}\r\n");
  }
  AppendText(out, "}\r\n\r\n");
}

// The descriptor; with source (the name of a bank image's source) the data
// is read through it from NAME_OFFSET, and no pointer or part is written.
void WriteDescriptor(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                     const SoundNames &names, const std::string *source = nullptr) {
  const int avr = options->Target == C_TARGET_AVR && !source;
  if (avr) WritePartAddress(out, sound, names);
  const std::string &n = names.Upper;
  struct Field {
    std::string Value;
    const char *Name;
  } fields[] = {
      // On avr the data may lie past the 64 KiB a data pointer reaches: the
      // decoder reads it through part_address alone.
      {avr || source ? "0" : names.Array, "data"},
      {avr ? names.Array + "_part_address" : "0", "part_address"},
      {n + "_BYTES", "bytes"},
      {n + "_FRAMES", "frames"},
      {n + "_RATE", "rate"},
      {std::to_string(options->LoopStart), "loop_start"},
      {std::to_string(options->LoopEnd), "loop_end"},
      {std::to_string(sound->Codec == SOUND_CODEC_IMA_ADPCM ? sound->Block : 0), "block"},
      {n + "_CHANNELS", "channels"},
      {std::to_string(sound->Bits), "bits"},
      {CodecMacro(sound->Codec), "codec"},
      {std::to_string(sound->Codec == SOUND_CODEC_PCM && sound->Signed ? 1 : 0), "is_signed"},
      {avr ? "1" : "0", "in_flash"},
      {source ? "&" + *source : "", "source"},
      {n + "_OFFSET", "offset"},
  };
  // Today's descriptor ends at in_flash; C leaves the rest zero.
  const size_t count = sizeof fields / sizeof fields[0] - (source ? 0 : 2);
  AppendString(out, "const struct quendrel_sound " + names.Array + "_sound = {\r\n");
  for (size_t i = 0; i < count; ++i) {
    std::string line = "\t" + fields[i].Value + (i + 1 < count ? "," : "");
    while (line.size() < 28) line += ' ';
    AppendString(out, line + "/* " + fields[i].Name + " */\r\n");
  }
  AppendText(out, "};\r\n");
}

// The extern declarations of the data's arrays.
void WriteArrayDeclarations(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                            const SoundNames &names) {
  const size_t parts = PartCount(sound, options->Target);
  // PROGMEM is repeated on the declaration, but arm's alignment is left to the definition, so
  // StorageWords is not used here.
  const char *storage = options->Target == C_TARGET_AVR ? " PROGMEM" : "";
  for (size_t part = 0; part < parts; ++part)
    AppendString(out, "extern const uint8_t " + PartName(names, parts, part) + "[" +
                          PartSize(sound, names, parts, part) + "]" + storage + ";\r\n");
}

// The declarations again, with C's linkage, ahead of the definitions in
// the C file: a C++ compiler (a unit renamed .cpp, avr-g++ building a
// sketch) gives a const object that was not declared extern before its
// definition the file's own linkage, and the program's other files could
// not reach it.
void WriteLinkedDeclarations(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                             const SoundNames &names) {
  AppendText(out, "#ifdef __cplusplus\r\nextern \"C\" {\r\n#endif\r\n");
  WriteArrayDeclarations(out, sound, options, names);
  AppendString(out, "extern const struct quendrel_sound " + names.Array + "_sound;\r\n");
  AppendText(out, "#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n");
}

std::string DecoderName(const TargetCOptions *options) {
  return options->DecoderPath && options->DecoderPath[0] ? FileNamePart(options->DecoderPath)
                                                         : TARGET_C_DEFAULT_DECODER;
}

// LoopEnd is exclusive, so it may equal Frames. LoopStart needs no width test of its own because
// it is never above LoopEnd. With 4 frames, 2 to 5 and 3 to 2 are refused, and 0 to 0 passes as no
// loop.
int LoopFits(const EncodedSound *sound, const TargetCOptions *options) {
  return options->LoopStart <= options->LoopEnd && options->LoopEnd <= sound->Frames &&
         FitsIn32Bits(options->LoopEnd);
}

int WriteSourceTo(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  TextSink out;
  BeginText(&out, file);
  WriteComment(&out, path, sound, options);
  WriteTargetIncludes(&out, options->Target);
  AppendString(&out, "#include \"" + DecoderName(options) + "\"\r\n\r\n");
  WriteTargetSoundDefinitions(&out, sound, options);
  return EndText(&out);
}

// Starts a header's text on the file: the comment, then its include guard.
void BeginHeader(TextSink *out, HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  const std::string guard = IncludeGuard(path);
  BeginText(out, file);
  WriteComment(out, path, sound, options);
  AppendString(out, "#ifndef " + guard + "\r\n#define " + guard + "\r\n\r\n");
}

int WriteHeaderTo(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  const SoundNames names = NamesFor(options);
  TextSink out;
  BeginHeader(&out, file, path, sound, options);
  WriteTargetIncludes(&out, options->Target);
  AppendText(&out, "\r\n");
  WriteMacros(&out, sound, options, names);
  AppendText(&out, "#ifdef __cplusplus\r\nextern \"C\" {\r\n#endif\r\n\r\n");
  WriteArrayDeclarations(&out, sound, options, names);
  AppendText(&out, "\r\n/* Defined in the decoder header. */\r\nstruct quendrel_sound;\r\n");
  AppendString(&out, "extern const struct quendrel_sound " + names.Array + "_sound;\r\n\r\n");
  AppendText(&out, "#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n#endif\r\n");
  return EndText(&out);
}

// What a save of one of the files hands its writer.
struct TargetSave {
  const EncodedSound *Sound;
  const TargetCOptions *Options;
  int (*Write)(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options);
};

// Adapts the one callback shape SaveFileSafely takes to both writers. The context is a TargetSave
// on the caller's stack, valid only while that save call runs.
int WriteSaved(HANDLE file, LPCSTR path, void *context) {
  TargetSave *save = (TargetSave *)context;
  return save->Write(file, path, save->Sound, save->Options);
}

// The pointers are tested first, since LoopFits reads through both of them. Callers run this
// before any file is opened for saving.
int Usable(LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  return path && sound && options && IsWritableEncodedSound(sound) && LoopFits(sound, options);
}

}  // namespace

void WriteTargetIncludes(TextSink *out, CTarget target) {
  AppendText(out, "#include <stdint.h>\r\n");
  if (target == C_TARGET_AVR) AppendText(out, "#include <avr/pgmspace.h>\r\n");
}

void WriteTargetSoundDefinitions(TextSink *out, const EncodedSound *sound, const TargetCOptions *options) {
  const SoundNames names = NamesFor(options);
  WriteMacros(out, sound, options, names);
  WriteLinkedDeclarations(out, sound, options, names);
  WriteArrays(out, sound, options, names);
  WriteDescriptor(out, sound, options, names);
}

size_t TargetPartCount(const EncodedSound *sound, CTarget target) { return PartCount(sound, target); }

void WriteTargetSoundDeclarations(TextSink *out, const EncodedSound *sound, const TargetCOptions *options) {
  const SoundNames names = NamesFor(options);
  WriteMacros(out, sound, options, names);
  WriteArrayDeclarations(out, sound, options, names);
  AppendString(out, "extern const struct quendrel_sound " + names.Array + "_sound;\r\n\r\n");
}

int IsWritableTargetSound(const EncodedSound *sound, const TargetCOptions *options) {
  return sound && options && IsWritableEncodedSound(sound) && LoopFits(sound, options);
}

// Matching is exact and compares with CTargetName, so the spellings live in one place. A new
// target needs an entry in both. On failure the caller's target keeps its value.
int ParseCTarget(const char *text, CTarget *target) {
  static const CTarget kTargets[] = {C_TARGET_GENERIC, C_TARGET_AVR, C_TARGET_ARM};
  if (!text) return 0;
  for (CTarget each : kTargets) {
    if (strcmp(text, CTargetName(each)) == 0) {
      *target = each;
      return 1;
    }
  }
  return 0;
}

const char *CTargetName(CTarget target) {
  switch (target) {
    case C_TARGET_AVR: return "avr";
    case C_TARGET_ARM: return "arm";
    default: return "generic";
  }
}

int IsWritableEncodedSound(const EncodedSound *sound) {
  if (!sound || sound->Channels < 1 || sound->Channels > 2) return 0;
  if (!FitsIn32Bits(sound->Frames) || sound->Rate == 0) return 0;
  switch (sound->Codec) {
    case SOUND_CODEC_PCM:
      if (sound->Bits != 8 && sound->Bits != 16) return 0;
      break;
    case SOUND_CODEC_ULAW:
      if (sound->Bits != 8) return 0;
      break;
    case SOUND_CODEC_IMA_ADPCM:
      if (sound->Bits != 4 || sound->Block > 65535 ||
          ImaAdpcmFramesPerBlock(sound->Channels, sound->Block) == 0)
        return 0;
      break;
    case SOUND_CODEC_QOA:
      if (sound->Bits != 3) return 0;
      break;
    default:
      return 0;
  }
  if (sound->Bytes > 0 && !sound->Data && !sound->Produce) return 0;
  return sound->Bytes == EncodedDataBytes(sound->Codec, sound->Channels, sound->Bits, sound->Frames, sound->Block);
}

int WriteTargetCSource(LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  if (!Usable(path, sound, options)) return 0;
  TargetSave save = {sound, options, WriteSourceTo};
  return SaveFileSafely(path, WriteSaved, &save, nullptr);
}

int WriteTargetCSourceToHandle(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  if (!Usable(path, sound, options)) return 0;
  return WriteSourceTo(file, path, sound, options);
}

int WriteTargetCHeader(LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  if (!Usable(path, sound, options)) return 0;
  TargetSave save = {sound, options, WriteHeaderTo};
  return SaveFileSafely(path, WriteSaved, &save, nullptr);
}

int WriteTargetCHeaderToHandle(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  if (!Usable(path, sound, options)) return 0;
  return WriteHeaderTo(file, path, sound, options);
}

int WriteDataHeaderToHandle(HANDLE file, LPCSTR path, const EncodedSound *sound, const TargetCOptions *options) {
  if (!Usable(path, sound, options)) return 0;
  TextSink out;
  BeginHeader(&out, file, path, sound, options);
  WriteDataMacros(&out, sound, options);
  AppendText(&out, "\r\n#endif\r\n");
  return EndText(&out);
}

void WriteDataMacros(TextSink *out, const EncodedSound *sound, const TargetCOptions *options) {
  // The descriptor's fields of data kept outside the program: the codec as
  // the decoder header numbers it, and its block (0 but for IMA ADPCM).
  const std::string n = NamesFor(options).Upper;
  AppendString(out, "#define " + n + "_BYTES " + std::to_string(sound->Bytes) + "\r\n");
  AppendString(out, "#define " + n + "_FRAMES " + std::to_string(sound->Frames) + "\r\n");
  AppendString(out, "#define " + n + "_RATE " + std::to_string(sound->Rate) + "\r\n");
  AppendString(out, "#define " + n + "_CHANNELS " + std::to_string(sound->Channels) + "\r\n");
  AppendString(out, "#define " + n + "_CODEC " + std::to_string((int)sound->Codec) + " /* " +
                        CodecMacro(sound->Codec) + " */\r\n");
  AppendString(out, "#define " + n + "_BLOCK " +
                        std::to_string(sound->Codec == SOUND_CODEC_IMA_ADPCM ? sound->Block : 0) + "\r\n");
  if (options->LoopEnd > options->LoopStart) {
    AppendString(out, "#define " + n + "_LOOP_START " + std::to_string(options->LoopStart) + "\r\n");
    AppendString(out, "#define " + n + "_LOOP_END " + std::to_string(options->LoopEnd) + "\r\n");
  }
}

void WriteImageSoundDefinitions(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                                uint32_t offset, const std::string &source) {
  const SoundNames names = NamesFor(options);
  AppendString(out, "#define " + names.Upper + "_OFFSET " + std::to_string(offset) + "\r\n");
  WriteDataMacros(out, sound, options);
  AppendText(out, "#ifdef __cplusplus\r\nextern \"C\" {\r\n#endif\r\n");
  AppendString(out, "extern const struct quendrel_sound " + names.Array + "_sound;\r\n");
  AppendText(out, "#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n");
  WriteDescriptor(out, sound, options, names, &source);
}

void WriteImageSoundDeclarations(TextSink *out, const EncodedSound *sound, const TargetCOptions *options,
                                 uint32_t offset, int descriptor) {
  const SoundNames names = NamesFor(options);
  AppendString(out, "#define " + names.Upper + "_OFFSET " + std::to_string(offset) + "\r\n");
  WriteDataMacros(out, sound, options);
  if (descriptor) AppendString(out, "extern const struct quendrel_sound " + names.Array + "_sound;\r\n");
  AppendText(out, "\r\n");
}
