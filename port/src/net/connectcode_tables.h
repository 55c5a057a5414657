#ifndef QV_CONNECTCODE_TABLES_H
#define QV_CONNECTCODE_TABLES_H
/*
 * The phrase tables behind connect codes, for the tests that hold them to
 * their rules (connectcode.cpp).
 */
#include "types.h"

#define CONNECTCODE_SLOTS 4
#define CONNECTCODE_WORDS 256

/* The phrase of table slot (0 adjectives, 1 nouns, 2 actions, 3 places) at
 * index, or null when either is out of range. */
const char *connectCodePhrase(s32 slot, s32 index);

#endif
