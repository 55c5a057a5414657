#ifndef QV_MATCHCONFIG_LOCAL_H
#define QV_MATCHCONFIG_LOCAL_H
/* What the match configuration's tests and fuzz target reach inside it. */
#include "types.h"

extern "C" {
/* Reads a word file into pool (lines of 1..13 characters); the count kept. */
s32 matchNamesLoadFile(const char *name, char (*pool)[14], s32 cap);
/* Forgets the word pools so the next name reads the files again. */
void matchNamesReset(void);
}

#endif
