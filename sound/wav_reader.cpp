#include "wav_reader.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "byte_cursor.h"
#include "file_names.h"
#include "riff_id.h"
#include "sample_loop.h"

char AppTitle[100] = "Quendrel";

namespace {

// The main window's title: "<AppTitle>: <file name>", cut to fit.
const size_t kTitleCapacity = 256;
// Files this large cannot be held by a 32-bit process, and every offset into
// a smaller image (its terminating zero included) fits a signed 32-bit cursor.
const DWORD kLargestFile = 0x7FFFFFFEu;
// ERROR_NOT_ENOUGH_MEMORY, the last error of a file too large to be read.
const DWORD kNotEnoughMemory = 8;
// A mapped image (quendrel-cli's, on a 64-bit system) may reach RIFF's own
// limit. The chunks before the data must still lie within the cursor's
// reach; the data chunk's samples may run to the image's end.
const DWORD kLargestImage = 0xFFFFFFFEu;
const long long kCursorLimit = 0x7FFFFFFFLL;

const BYTE kPcmSubFormatTail[8] = {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// The image being walked: its bytes and how many of them came from the file
// (the terminating zero not counted). No field is read beyond Size.
struct Image {
  const BYTE *Bytes;
  long long Size;
};

// 1 when count bytes at cursor lie within the file.
int HasBytes(const Image &image, LONG cursor, LONG count) {
  return cursor >= 0 && (long long)cursor + count <= (long long)image.Size;
}

// Bounded formatting that leaves a terminated text even where the runtime's
// snprintf does not terminate a cut text.
void CopyText(char *text, int capacity, const char *source) {
  snprintf(text, (size_t)capacity, "%s", source);
  text[capacity - 1] = '\0';
}

// The body of a fmt chunk at cursor. Returns 0 when a field the format tag
// calls for lies past the end of the file: the chunk is then incomplete.
int ReadFormat(SoundData *sound, const Image &image, LONG cursor, int *result) {
  if (!HasBytes(image, cursor, 2)) return 0;
  sound->wFormatTag = (WORD)ReadU16(image.Bytes, &cursor);
  if (sound->wFormatTag != WAVE_FORMAT_PCM_TAG && sound->wFormatTag != WAVE_FORMAT_EXTENSIBLE_TAG) {
    *result = WAVREAD_UNSUPPORTED;
    return 1;
  }
  if (!HasBytes(image, cursor, 14)) return 0;
  sound->nChannels = (WORD)ReadU16(image.Bytes, &cursor);
  sound->nSamplesPerSec = ReadU32(image.Bytes, &cursor);
  sound->nAvgBytesPerSec = ReadU32(image.Bytes, &cursor);
  sound->nBlockAlign = (WORD)ReadU16(image.Bytes, &cursor);
  sound->wBitsPerSample = (WORD)ReadU16(image.Bytes, &cursor);
  if (sound->wFormatTag == WAVE_FORMAT_PCM_TAG) return 1;

  if (!HasBytes(image, cursor, 2)) return 0;
  sound->cbSize = (WORD)ReadU16(image.Bytes, &cursor);
  if (sound->cbSize != 22) {
    *result = WAVREAD_UNSUPPORTED;
    return 1;
  }
  if (!HasBytes(image, cursor, 22)) return 0;
  sound->ValidBits = (WORD)ReadU16(image.Bytes, &cursor);
  sound->ChannelMask = ReadU32(image.Bytes, &cursor);
  sound->SubFormat.Data1 = ReadU32(image.Bytes, &cursor);
  sound->SubFormat.Data2 = (WORD)ReadU16(image.Bytes, &cursor);
  sound->SubFormat.Data3 = (WORD)ReadU16(image.Bytes, &cursor);
  ReadBytes(image.Bytes, &cursor, sound->SubFormat.Data4, 8);
  sound->ExtIsPcm = (WORD)(sound->SubFormat.Data1 == 1 && sound->SubFormat.Data2 == 0 &&
                           sound->SubFormat.Data3 == 0x0010 &&
                           memcmp(sound->SubFormat.Data4, kPcmSubFormatTail, 8) == 0);
  if (!sound->ExtIsPcm) *result = WAVREAD_UNSUPPORTED;
  return 1;
}

// 1 for the sizes that streaming writers leave in a RIFF or data header.
int IsUnknownSize(DWORD size) { return size == 0 || size == 0xFFFFFFFFu; }

// The data chunk whose body starts at bodyStart with the stated size.
void TakeData(SoundData *sound, const Image &image, LONG bodyStart, DWORD statedSize) {
  sound->DataFound = 1;
  sound->DataOffset = bodyStart;
  sound->SampleData = sound->FileImage + bodyStart;
  // A recording cut short (a full disk, a writer that never came back to fix
  // the sizes) states more data than the file holds. Like the trusted readers
  // we open it with the samples that are really there.
  DWORD present = (DWORD)(image.Size - bodyStart);
  sound->StatedDataSize = statedSize;
  sound->DataSize = statedSize < present ? statedSize : present;
  // A writer streaming to a pipe cannot come back to fill in the size and
  // leaves 0 or 0xFFFFFFFF: as the widely used readers do, the samples then
  // run to the end of the file.
  if (IsUnknownSize(statedSize)) sound->DataSize = present;
  const DWORD frameBytes = FrameBytes(sound);
  // With no channels, samples narrower than a byte or no fmt chunk yet there
  // are no frames; IsSoundValid refuses such a record.
  const DWORD frames = frameBytes ? sound->DataSize / frameBytes : 0;
  // More frames than a LONG counts (8-bit mono beyond 2 GiB) are not
  // wrapped round: OpenStatusText refuses such a file.
  sound->NumSamples = frames > (DWORD)kCursorLimit ? (LONG)kCursorLimit : (LONG)frames;
  sound->MarkerStart = 0;
  sound->MarkerEnd = sound->NumSamples - 1;
}

int WalkImage(SoundData *sound, const Image &image) {
  LONG cursor = 0;
  if (!HasBytes(image, cursor, 4)) return WAVREAD_NOT_RIFF;
  ReadBytes(image.Bytes, &cursor, sound->RiffId, 4);
  if (!SameRiffId(sound->RiffId, "RIFF")) return WAVREAD_NOT_RIFF;
  sound->RiffFound = 1;
  // A header cut short has no form type, so it is not a WAVE file.
  if (!HasBytes(image, cursor, 4)) return WAVREAD_NOT_WAVE;
  sound->RiffSize = (LONG)ReadU32(image.Bytes, &cursor);
  if (!HasBytes(image, cursor, 4)) return WAVREAD_NOT_WAVE;
  ReadBytes(image.Bytes, &cursor, sound->WaveId, 4);
  if (!SameRiffId(sound->WaveId, "WAVE")) return WAVREAD_NOT_WAVE;
  sound->WaveFound = 1;

  // The RIFF size counts as unsigned, as files of 2 to 4 GiB need it; one
  // past the end of the file is bounded by the file as any other size is. A
  // streaming writer's unknown size means the whole file.
  long long end = (long long)(DWORD)sound->RiffSize + 8;
  if (IsUnknownSize((DWORD)sound->RiffSize)) end = image.Size;
  int result = WAVREAD_OK;
  while (cursor < end && !sound->DataFound) {
    // A chunk header that does not fit in the file ends the walk; what was
    // not found by then is reported as missing.
    if (!HasBytes(image, cursor, 8)) break;
    char id[4];
    ReadBytes(image.Bytes, &cursor, id, 4);
    LONG size = (LONG)ReadU32(image.Bytes, &cursor);
    LONG bodyStart = cursor;
    if (SameRiffId(id, "FMT ")) {
      sound->FmtFound = 1;
      memcpy(sound->FmtId, id, 4);
      sound->FmtSize = size;
      if (!ReadFormat(sound, image, bodyStart, &result)) {
        // Its fields are only partly there: no usable format was found.
        sound->FmtFound = 0;
        break;
      }
    } else if (SameRiffId(id, "DATA")) {
      memcpy(sound->DataId, id, 4);
      TakeData(sound, image, bodyStart, (DWORD)size);
    }
    if (result != WAVREAD_OK) return result;
    // The size counts as unsigned here, so that no chunk moves the cursor
    // backwards; a size that reaches past the file ends the walk.
    long long next = (long long)bodyStart + (DWORD)size + ((DWORD)size & 1u);
    if (next > image.Size || next > kCursorLimit) break;
    cursor = (LONG)next;
  }

  if (!sound->FmtFound) return WAVREAD_NO_FORMAT;
  if (!sound->DataFound) return WAVREAD_NO_DATA;
  if (sound->nChannels > 8) return WAVREAD_TOO_MANY_CHANNELS;
  // The walk stops at the data chunk; a loop may follow it.
  ReadSampleLoop(sound, image.Bytes, (DWORD)image.Size);
  return WAVREAD_OK;
}

}  // namespace

void ShowFileTitle(HWND window, LPCSTR path) {
  std::string title = std::string(AppTitle) + ": " + FileNamePart(path);
  if (title.size() >= kTitleCapacity) {
    // Cut where a UTF-8 character starts, so that the title stays UTF-8.
    size_t end = kTitleCapacity - 1;
    while (end > 0 && ((unsigned char)title[end] & 0xC0) == 0x80) --end;
    title.resize(end);
  }
  SetWindowTextUtf8(window, title.c_str());
}

BYTE *LoadFileImage(HWND window, LPCSTR path, DWORD *length) {
  if (length) *length = 0;
  HANDLE file = CreateFileUtf8(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD sizeHigh = 0;
  DWORD size = GetFileSize(file, &sizeHigh);
  // INVALID_FILE_SIZE is also the low word of a file of 4 GiB - 1 or more:
  // too large either way.
  if (size == INVALID_FILE_SIZE || sizeHigh != 0 || size > kLargestFile) {
    CloseHandle(file);
    // The process cannot hold it: the system's own words for that.
    SetLastError(kNotEnoughMemory);
    return nullptr;
  }
  BYTE *image = (BYTE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (SIZE_T)size + 1);
  if (!image) {
    CloseHandle(file);
    SetLastError(kNotEnoughMemory);
    return nullptr;
  }
  DWORD read = 0;
  if (ReadFile(file, image, size, &read, nullptr)) {
    image[read] = 0;
    if (length) *length = read;
    if (window) ShowFileTitle(window, path);
  }
  CloseHandle(file);
  return image;
}

int ParseWave(SoundData *sound, DWORD length) {
  if (!sound->FileImage || length > kLargestImage) return WAVREAD_NOT_RIFF;
  Image image = {sound->FileImage, (long long)length};
  return WalkImage(sound, image);
}

int ReadStatusText(char *text, int code, WORD formatTag) {
  const char *message;
  switch (code) {
    case WAVREAD_OK: text[0] = '\0'; return 0;
    case WAVREAD_NOT_RIFF: message = "Unspecified error reading the file header"; break;
    case WAVREAD_NOT_WAVE: message = "Error: File not WAVE format"; break;
    case WAVREAD_NO_FORMAT: message = "Error: File format information not found"; break;
    case WAVREAD_UNSUPPORTED: {
      char name[FORMAT_TAG_NAME_CAPACITY];
      FormatTagName(name, formatTag);
      snprintf(text, READ_STATUS_TEXT_CAPACITY, "Error: File format not supported: %.90s", name);
      text[READ_STATUS_TEXT_CAPACITY - 1] = '\0';
      return 1;
    }
    case WAVREAD_NO_DATA: message = "Error: File data information not found"; break;
    case WAVREAD_TOO_MANY_CHANNELS: message = "Error: More channels than supported"; break;
    default: message = "Unexpected error reading the file header"; break;
  }
  CopyText(text, READ_STATUS_TEXT_CAPACITY, message);
  return 1;
}

void FormatTagName(char *text, WORD tag) {
  const char *name;
  switch (tag) {
    case 0: name = "WAVE_FORMAT_UNKNOWN"; break;
    case 1: name = "WAVE_FORMAT_PCM"; break;
    case 2: name = "WAVE_FORMAT_ADPCM"; break;
    case 5: name = "WAVE_FORMAT_IBM_CVSD"; break;
    case 6: name = "WAVE_FORMAT_ALAW"; break;
    case 7: name = "WAVE_FORMAT_MULAW"; break;
    case 16: name = "WAVE_FORMAT_OKI_ADPCM"; break;
    case 17: name = ""; break;
    case 21: name = "WAVE_FORMAT_DVI_ADPCM"; break;
    case 22: name = "WAVE_FORMAT_DIGIFIX"; break;
    case 32: name = "WAVE_FORMAT_YAMAHA_ADPCM"; break;
    case 34: name = "WAVE_FORMAT_DSP_TRUESPEECH"; break;
    case 49: name = "WAVE_FORMAT_GSM610"; break;
    case 257: name = "IBM_FORMAT_MULAW"; break;
    case 258: name = "IBM_FORMAT_ALAW"; break;
    case 259: name = "IBM_FORMAT_ADPCM"; break;
    case 0xFFFE: name = "WAVEFORMATEXTENSIBLE"; break;
    default:
      snprintf(text, FORMAT_TAG_NAME_CAPACITY, "Unknown (%i)", (int)tag);
      text[FORMAT_TAG_NAME_CAPACITY - 1] = '\0';
      return;
  }
  CopyText(text, FORMAT_TAG_NAME_CAPACITY, name);
}
