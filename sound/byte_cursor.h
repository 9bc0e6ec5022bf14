// Little-endian reads and writes at buffer + cursor; each advances the cursor
// (a signed byte offset) by the bytes it moved. They check nothing: callers
// bound the cursor by the bytes that are really there.
#ifndef QUENDREL_SOUND_BYTE_CURSOR_H
#define QUENDREL_SOUND_BYTE_CURSOR_H

#include "kernel.h"

void ReadBytes(const BYTE *buffer, LONG *cursor, void *destination, int count);
unsigned ReadU16(const BYTE *buffer, LONG *cursor);
int ReadS24(const BYTE *buffer, LONG *cursor);
DWORD ReadU32(const BYTE *buffer, LONG *cursor);

void WriteBytes(BYTE *buffer, LONG *cursor, const void *source, int count);
void WriteU16(BYTE *buffer, LONG *cursor, unsigned value);
void WriteU24(BYTE *buffer, LONG *cursor, int value);
void WriteU32(BYTE *buffer, LONG *cursor, DWORD value);

#endif
