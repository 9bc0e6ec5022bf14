/*
 * Upper-cases only the letters of id, so a lower-case letter in expected never matches.
 */
#include "riff_id.h"

int SameRiffId(const char *id, const char *expected) {
  for (int i = 0; i < 4; ++i) {
    char c = id[i];
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    if (c != expected[i]) return 0;
  }
  return 1;
}
