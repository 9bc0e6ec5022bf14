/*
 * Plays one sound through a player built without QOA; the macro must be undefined before the
 * header that reads it is included.
 */
#include "player_without_qoa.h"

#if defined(QUENDREL_PLAYER_QOA)
#undef QUENDREL_PLAYER_QOA
#endif
#include "quendrel_player.h"

int PlayWithoutQoa(const struct quendrel_sound *sound, uint32_t rate, int16_t *out, size_t count) {
  static struct quendrel_player player;
  int voice;
  quendrel_player_init(&player, rate);
  voice = quendrel_player_start(&player, sound, 256);
  if (voice >= 0) quendrel_player_fill(&player, out, count);
  return voice;
}
