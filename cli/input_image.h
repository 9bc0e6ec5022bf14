// The bytes of the input sound as the reader's image. A file is mapped, so
// that its samples are used where they lie and nothing of it is copied; a
// pipe, a FIFO or standard input ("-") is read to its end into a global
// block.
#ifndef QUENDREL_CLI_INPUT_IMAGE_H
#define QUENDREL_CLI_INPUT_IMAGE_H

#include "error_text.h"
#include "kernel.h"

struct InputImage {
  BYTE *Bytes;     // the image: a view of the file or Block; null when empty
  DWORD Length;    // bytes in it
  LPCVOID View;    // the mapped view, or null
  HGLOBAL Block;   // the block the bytes were read into, or null
};

// Fills the image of the file at path ("-": standard input). 0 when the
// input cannot be opened, read or held (the image is then empty), with the
// system's reason in reason (ERROR_TEXT_CAPACITY characters; "" when it
// gave none). A stream whose head is not that of a RIFF/WAVE file is not
// read further: the image holds the head, which the reader then refuses.
int OpenInputImage(const char *path, InputImage *image, char *reason);
// Releases the view or the block; the image is empty afterwards.
void CloseInputImage(InputImage *image);

#endif
