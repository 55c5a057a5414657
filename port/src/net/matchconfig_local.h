#ifndef QV_MATCHCONFIG_LOCAL_H
#define QV_MATCHCONFIG_LOCAL_H
/* What the match configuration's tests, fuzz target and match start reach
 * inside it. */
#include "assetcatalog.h"
#include "types.h"

extern "C" {
/* Reads a word file into pool (lines of 1..13 characters); the count kept. */
s32 matchNamesLoadFile(const char *name, char (*pool)[14], s32 cap);
/* Forgets the word pools so the next name reads the files again. */
void matchNamesReset(void);
/* Stores the entry's mp_index in out when id names an entry of that type
 * with one; out is left alone otherwise. */
bool matchMpIndexOf(const char *id, asset_type_e type, u8 *out);
/* The roles of a combat-simulator match: player 0 main, no co-op or
 * counter-op player. */
void matchSetRoles(void);
}

#endif
