// Comparing a four-character RIFF id as read with the one expected.
#ifndef QUENDREL_SOUND_RIFF_ID_H
#define QUENDREL_SOUND_RIFF_ID_H

// 1 when the four characters of id equal the upper-case id expected, letter
// case ignored ("riff" is "RIFF", "fmt " is "FMT ").
int SameRiffId(const char *id, const char *expected);

#endif
