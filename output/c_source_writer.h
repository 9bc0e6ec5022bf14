// Writing the marked section of a sound as C source: a comment header and
// BYTE arrays of decimal values, 8 to a line, CR LF line ends.
#ifndef QUENDREL_OUTPUT_C_SOURCE_WRITER_H
#define QUENDREL_OUTPUT_C_SOURCE_WRITER_H

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "sound_data.h"

// The options of one C export.
typedef struct ExportOptions {
  SoundData *Sound;  // the sound to export (the mix)
  int Interleaved;   // nonzero: one interleaved array; 0: one array per channel
  int Signed;        // nonzero: signed values; 0: unsigned
} ExportOptions;

// How the arrays are declared. A zeroed record is the window's form: arrays
// named data (data0, data1, ... apart), the count NUM_ELEMENTS, BYTE
// elements in writable memory.
typedef struct CDeclarations {
  const char *Name;     // the array's name (a C identifier), null for data;
                        // the count is then the name in upper case + _NUM_ELEMENTS
  int ExactWidthTypes;  // nonzero: <stdint.h> types that hold the values written
  int ReadOnly;         // nonzero: the arrays are const
} CDeclarations;

// Saves the file at path (through SaveFileSafely): nonzero when every write
// succeeded, 0 otherwise, with the file that was there untouched and reason
// (ERROR_TEXT_CAPACITY characters, when not null) holding the system's text
// for what failed, or "" when it gave none (a section that cannot be
// written).
int WriteCSource(LPCSTR path, const SoundData *sound, const ExportOptions *options, char *reason = nullptr);
// The same with the arrays declared as the declarations say (null: as
// WriteCSource declares them).
int WriteCSourceDeclared(LPCSTR path, const SoundData *sound, const ExportOptions *options,
                         const CDeclarations *declarations, char *reason = nullptr);
// The same text into a file or stream that is open for writing (standard
// output, a pipe), with name in the FileName line; the handle stays open.
int WriteCSourceToHandle(HANDLE file, LPCSTR name, const SoundData *sound, const ExportOptions *options,
                         const CDeclarations *declarations);
// Takes the next count bytes of stored samples, in order; 0 stops them.
typedef int (*StoredBytesSink)(const uint8_t *bytes, size_t count, void *context);
// Hands every stored byte of a sound to sink, in order, pieces of whole
// samples: 1 when all went and sink took them.
typedef int (*StoredBytesProducer)(void *context, StoredBytesSink sink, void *sinkContext);

// WriteCSourceToHandle of a sound whose stored samples (8 or 16 bits, the
// marked section's, one interleaved array) are made as they are written,
// handed over by produce a piece at a time and never held whole: sound's
// SampleData is not read. 0, as a failed write, when produce fails or gives
// another count of bytes, or the arrays are to be one per channel.
int WriteProducedCSourceToHandle(HANDLE file, LPCSTR name, const SoundData *sound, const ExportOptions *options,
                                 const CDeclarations *declarations, StoredBytesProducer produce, void *context);
// The header that goes with that C file: the same comment block, an include
// guard made from the header's file name, the count and an extern
// declaration of each array. Nonzero when every write succeeded.
int WriteCHeader(LPCSTR path, const SoundData *sound, const ExportOptions *options,
                 const CDeclarations *declarations);
// The same header into an open file, named name in its text and guard.
int WriteCHeaderToHandle(HANDLE file, LPCSTR name, const SoundData *sound, const ExportOptions *options,
                         const CDeclarations *declarations);
// The number written for one stored sample.
int ExportValue(int stored, int bits, int isSigned);
// The header's date text ("Mon Mar 07 02:05:02 PM") of the export clock's
// time, at most capacity - 1 characters.
void ExportDateText(char *text, int capacity);
// The same text for a given broken-down time.
void FormatExportDate(char *text, int capacity, const struct tm *when);
// Where the date of the header comes from: fills the broken-down time and
// returns nonzero. Null (the default) means the current local time.
extern int (*ExportClock)(struct tm *when);
// Nonzero: the comment block has no Date line (for outputs a build compares
// from run to run). 0, the default, writes it.
extern int ExportWithoutDate;

#endif
