#ifndef QV_CATALOG_READABLE_IDS_H
#define QV_CATALOG_READABLE_IDS_H
/*
 * Readable catalog ids for base-game assets the console game knows only by
 * number. Base registration, the extractors and the archive walkers all name
 * through these functions, so an extracted archive and the base entry it
 * replaces carry the same id. Every id begins with "base:".
 *
 * Each writes a zero-terminated text into out (outSize bytes), cut at
 * outSize - 1 when it does not fit; a null out or a size of 0 does nothing.
 * The return value is 1 when a non-empty text was written, else 0.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bijective base 26 in lower-case letters: 0 a, 25 z, 26 aa, 701 zz; "unknown" below 0. */
s32 catalogReadableAlphaOrdinal(s32 value, char *out, s32 outSize);
s32 catalogReadableAnimationId(s32 animnum, const char *fallbackRole, char *out, s32 outSize);
s32 catalogReadableTextureId(s32 texnum, char *out, s32 outSize);
s32 catalogReadableSfxId(s32 soundnum, char *out, s32 outSize);
s32 catalogReadableVoiceId(s32 soundnum, char *out, s32 outSize);
/* Empty below 1; bit 15 set names the configured alias itself, else the voice or sound of (ref & 0x7FF). */
s32 catalogReadableSoundRefId(s32 soundRef, char *out, s32 outSize);
s32 catalogReadableSongId(s32 slot, char *out, s32 outSize);
s32 catalogReadableModelIdForFile(s32 filenum, const char *hint, const char *fallbackRole, char *out, s32 outSize);
s32 catalogReadableModelIdForModelnum(s32 modelnum, s32 filenum, char *out, s32 outSize);
s32 catalogReadableStageSceneId(const char *stageId, const char *slot, s32 filenum, char *out, s32 outSize);
/* The id as one file-name component (":", "/" and "\" become "_"), at most 63 bytes. */
s32 catalogIdToFilenameSlug(const char *id, char *out, s32 outSize);

/* The two slug rules the ids are made of (exposed for tests and the fuzz target). */
s32 catalogReadablePlainSlug(const char *text, char *out, s32 outSize);
s32 catalogReadableSymbolSlug(const char *symbol, const char *role, s32 ordinal, char *out, s32 outSize);
/* 1 for the playback configurations of voice lines (1, 2, 3, 47, 48, 60, 62). */
s32 catalogReadableIsVoiceConfig(u16 configIndex);
/* 1 when a row of the sound configuration mapping makes the sound number a voice line. */
s32 catalogReadableSoundIsVoice(s32 soundnum);

#ifdef __cplusplus
}
#endif

#endif
