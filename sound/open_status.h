// The message for a file that Open (in the window) and quendrel-cli do not
// take: the reader's own text where it has one for the case, and plain words
// where its table has none that says what is wrong (an empty file, bytes that
// are not a RIFF file, an RF64 or big-endian RIFX file named as such, a
// format without channels or with samples narrower than a byte).
#ifndef QUENDREL_SOUND_OPEN_STATUS_H
#define QUENDREL_SOUND_OPEN_STATUS_H

#include "sound_data.h"

// For the result code of ParseWave over length bytes of the file into sound:
// 0 and an empty text when the sound is read and usable (IsSoundValid), else
// 1 and the message, into a buffer of READ_STATUS_TEXT_CAPACITY characters.
int OpenStatusText(char *text, int code, const SoundData *sound, DWORD length);

// For a sound that was read: 1 and the warning, into a buffer of
// READ_STATUS_TEXT_CAPACITY characters, when its file ends before the frames
// its data chunk's header states ("Warning: The file is cut short: 1 of the
// 262144 frames its header states are there"); else 0 and an empty text.
int TruncationText(char *text, const SoundData *sound);

#endif
