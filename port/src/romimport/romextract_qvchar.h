#ifndef QV_ROMEXTRACT_QVCHAR_H
#define QV_ROMEXTRACT_QVCHAR_H
/* Head, body and character archives (the run entry points are in romextract.h). */
#include <stddef.h>

#include "assetcatalog_base.h"
#include "types.h"

/* Rows the exporters walk at most: the authored heads and bodies. */
#define QVCHAR_HEAD_COUNT 84
#define QVCHAR_BODY_COUNT 68

/* One archive each: 1 written, 0 skipped (no id, or current), -1 failed. */
s32 romExtractQvheadEmitOne(const head_authored_record_t *h, s32 forceRewrite);
s32 romExtractQvbodyEmitOne(const body_authored_record_t *b, s32 forceRewrite);
/* The character of multiplayer body slot 0..62. */
s32 romExtractQvcharacterEmitOne(s32 slot, s32 forceRewrite);
/* "base:character_" and the body id after its first ':' (the whole id without one). */
void romExtractQvcharacterId(const char *bodyId, char *out, size_t outSize);

#endif
