#ifndef QV_MODELCATALOG_H
#define QV_MODELCATALOG_H
/*
 * The model catalog: one metadata row per body and head number (0..255)
 * from the authored tables and the multiplayer lists, validated on demand
 * by loading the model once, and the safe lookups that replace an unusable
 * body or head by the base-game body 4 or head 3. catalogInit (assetcatalog.h)
 * builds the table; no model is loaded then.
 *
 * A model the loader refuses is INVALID (status 3) and an absent one
 * MISSING (4); the status never changes again, so each model is loaded at
 * most once per run.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MODELCAT_MAX 256
#define MODELCAT_FALLBACK_BODY 4
#define MODELCAT_FALLBACK_HEAD 3

enum {
	MODELCAT_STATUS_UNCHECKED = 0,
	MODELCAT_STATUS_VALID = 1,
	MODELCAT_STATUS_CLAMPED = 2,
	MODELCAT_STATUS_INVALID = 3,
	MODELCAT_STATUS_MISSING = 4,
};

typedef struct modelcatalog_entry_t {
	u16 filenum;
	u8 category; /* 1 body, 0 head */
	u8 status;
	u8 ismale;
	u8 type;
	u8 canvaryheight;
	u8 height;
	f32 scale;
	f32 correctedScale;
	f32 animscale;
	u16 handfilenum;
	char displayName[64];
	s32 mpIndex;
	u32 thumbnailTexId;
	u8 thumbnailReady;
} modelcatalog_entry_t;

/* The row of a number, or null outside the table. */
const modelcatalog_entry_t *catalogGetEntry(s32 index);

s32 catalogGetSafeBody(s32 bodynum);
s32 catalogGetSafeHead(s32 headnum);
s32 catalogGetSafeBodyPaired(s32 bodynum, s32 *outMpHeadIndex);
const char *catalogValidateBodyId(const char *bodyId);
const char *catalogValidateHeadId(const char *headId);
const char *catalogValidateBodyIdPaired(const char *bodyId, char *outHeadId, s32 headIdCap);
void catalogValidateOne(s32 index);
void catalogValidateAll(void);
s32 catalogGetCount(void);
s32 catalogGetNumBodies(void);
s32 catalogGetNumHeads(void);
const char *catalogGetName(s32 index);
s32 catalogIsHeadBodyCompatible(s32 headnum, s32 bodynum);
s32 catalogFindMpHeadByHeadnum(s32 headnum);
void catalogRequestThumbnail(s32 index);
void catalogPollThumbnails(void);
void catalogFlushThumbnailQueue(void);
u32 catalogGetThumbnailTexId(s32 index);
void catalogLogSummary(void);

/* The GUI's character preview the thumbnails are baked with. */
s32 qvguiCharPreviewIsReady(void);
u32 qvguiCharPreviewBakeToTexture(void);
void qvguiCharPreviewRequest(const char *headId, const char *bodyId);
void qvguiCharPreviewFreeTexture(u32 texId);

#ifdef __cplusplus
}
#endif

#endif
