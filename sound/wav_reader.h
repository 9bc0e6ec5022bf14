// Reading a WAV file into the original SoundData: the file image, the walk
// over its RIFF chunks, and the texts of the walk's result codes.
#ifndef QUENDREL_SOUND_WAV_READER_H
#define QUENDREL_SOUND_WAV_READER_H

#include "sound_data.h"

// Results of ParseWave.
#define WAVREAD_NOT_RIFF 0
#define WAVREAD_OK 1
#define WAVREAD_NOT_WAVE 2
#define WAVREAD_NO_FORMAT 3
#define WAVREAD_UNSUPPORTED 4
#define WAVREAD_NO_DATA 5
#define WAVREAD_TOO_MANY_CHANNELS 6

#define WAVE_FORMAT_PCM_TAG 1
#define WAVE_FORMAT_EXTENSIBLE_TAG 0xFFFE

// Characters ReadStatusText may write, its terminator included (the longest
// message has 60).
#define READ_STATUS_TEXT_CAPACITY 128
// Characters FormatTagName may write, its terminator included.
#define FORMAT_TAG_NAME_CAPACITY 256

// The application title that LoadFileImage puts before the file name in the
// main window's title; start-up loads it from the string table.
extern char AppTitle[100];

// Reads the whole file into a new global block of its size + 1 (the last byte
// zero) and titles the window "<AppTitle>: <file name>". Null when the file
// cannot be opened, sized or held in memory, the system's last error then
// saying why. The window may be null; length,
// when not null, receives the number of bytes read (0 when the read failed:
// the block is then all zeros).
BYTE *LoadFileImage(HWND window, LPCSTR path, DWORD *length = nullptr);
// Titles the window "<AppTitle>: <file name>" for path, as LoadFileImage
// does; the window's Open reads with no window and titles it only once the
// file is accepted.
void ShowFileTitle(HWND window, LPCSTR path);
// Walks the image in sound->FileImage (the rest of the record zeroed) and
// fills the record. Returns a WAVREAD_ code. The image holds length bytes of
// the file (a block of LoadFileImage or a mapped view of the file): the walk
// reads nothing beyond them. A data chunk stating more bytes than the file
// holds gets the bytes that are there; a chunk header or a format field past
// the end of the file ends the walk (no fmt or no data chunk found). An
// image may hold up to 4 GiB - 2 bytes (RIFF's limit, for a 64-bit process);
// its chunks before the data must begin in its first 2 GiB.
int ParseWave(SoundData *sound, DWORD length);
// 0 and an empty text for WAVREAD_OK, else 1 and the code's message, into a
// buffer of READ_STATUS_TEXT_CAPACITY characters.
int ReadStatusText(char *text, int code, WORD formatTag);
// The display name of a format tag, into a buffer of FORMAT_TAG_NAME_CAPACITY
// (256) characters.
void FormatTagName(char *text, WORD tag);

#endif
