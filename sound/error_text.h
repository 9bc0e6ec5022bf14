// How an operation of the program says why it failed: it returns 0 (1 on
// success) and writes its reason into a buffer of the caller's, of
// ERROR_TEXT_CAPACITY characters. The reader, the safe save, the conversion,
// the encoder, the exports and quendrel-cli all take buffers of this size, so
// that a reason can be handed up from one layer to the next whole.
#ifndef QUENDREL_SOUND_ERROR_TEXT_H
#define QUENDREL_SOUND_ERROR_TEXT_H

// Characters of an error text, its terminator included.
constexpr int ERROR_TEXT_CAPACITY = 256;

#endif
