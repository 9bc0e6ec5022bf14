/*
 * Moves integers between a byte buffer and variables by shifting single bytes, so the results
 * depend on neither the host's byte order nor alignment. ReadBytes and WriteBytes copy raw bytes
 * unchanged instead.
 */
#include "byte_cursor.h"

#include <string.h>

void ReadBytes(const BYTE *buffer, LONG *cursor, void *destination, int count) {
  memcpy(destination, buffer + *cursor, (size_t)count);
  *cursor += count;
}

unsigned ReadU16(const BYTE *buffer, LONG *cursor) {
  const BYTE *p = buffer + *cursor;
  *cursor += 2;
  return (unsigned)p[0] | ((unsigned)p[1] << 8);
}

int ReadS24(const BYTE *buffer, LONG *cursor) {
  const BYTE *p = buffer + *cursor;
  *cursor += 3;
  unsigned value = (unsigned)p[0] | ((unsigned)p[1] << 8) | ((unsigned)p[2] << 16);
  // Extends the sign from bit 23: bytes FF FF FF give -1, and 00 00 80 give -8388608.
  if (value & 0x800000u) value |= 0xFF000000u;
  return (int)value;
}

DWORD ReadU32(const BYTE *buffer, LONG *cursor) {
  const BYTE *p = buffer + *cursor;
  *cursor += 4;
  // Each byte is widened before shifting, since a promoted int could overflow at 24 bits.
  return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

void WriteBytes(BYTE *buffer, LONG *cursor, const void *source, int count) {
  memcpy(buffer + *cursor, source, (size_t)count);
  *cursor += count;
}

void WriteU16(BYTE *buffer, LONG *cursor, unsigned value) {
  BYTE *p = buffer + *cursor;
  p[0] = (BYTE)value;
  p[1] = (BYTE)(value >> 8);
  *cursor += 2;
}

void WriteU24(BYTE *buffer, LONG *cursor, int value) {
  BYTE *p = buffer + *cursor;
  // Only the low 24 bits are stored, so -2 becomes FE FF FF and larger values lose their top byte.
  unsigned bits = (unsigned)value;
  p[0] = (BYTE)bits;
  p[1] = (BYTE)(bits >> 8);
  p[2] = (BYTE)(bits >> 16);
  *cursor += 3;
}

void WriteU32(BYTE *buffer, LONG *cursor, DWORD value) {
  BYTE *p = buffer + *cursor;
  p[0] = (BYTE)value;
  p[1] = (BYTE)(value >> 8);
  p[2] = (BYTE)(value >> 16);
  p[3] = (BYTE)(value >> 24);
  *cursor += 4;
}
