#ifndef QV_LIB_ANIM_H
#define QV_LIB_ANIM_H
/*
 * The animation table and its caches (module anim).
 *
 * Every skeletal animation is a row of g_Anims: frame count, stored frame
 * size, offset of its data in the animation segment, header length,
 * rotation precision and flags. The data is a header (one record per
 * skeleton part saying which fields a frame stores and with how many bits,
 * then optional cut-frame tables) followed by bit-packed frames. Headers and
 * frames are fetched on demand into two caches in the permanent pool (40
 * headers, 32 frames), from the segment, from a mod's replacement block or
 * from the catalog's override.
 *
 * Reads of outside data are bounded: by the row's header and frame sizes,
 * by the segment's length and by the caches' buffer sizes. An animation
 * number outside the table is refused with a warning and reads as an empty
 * animation. Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ANIMFLAG_LOOP                0x01
#define ANIMFLAG_ABSOLUTETRANSLATION 0x02
#define ANIMFLAG_HASCUTS             0x04

#define ANIM_END            1207 /* rows of the base game's table */
#define ANIM_NUM_CUSTOM     32   /* spare rows after the counted ones, for mod animations */
#define ANIM_NUM_HEADERSLOTS 40
#define ANIM_NUM_FRAMESLOTS  32

/* The rotation unit: a 16-bit angle of 65536 is this many radians. */
#define ANIM_TURN 6.282185f

typedef struct animtableentry {
	u16 numframes;
	u16 bytesperframe;
	u32 data;       /* 0xFFFFFFFF: the data comes only from a mod file or catalog clip */
	u16 headerlen;
	u8 framelen;
	u8 flags;
} animtableentry;

/* Maps animation parts of a skeleton; things[part][1] is the mirrored part. */
typedef struct skeleton {
	s16 skel;
	u16 numthings;
	u8 (*things)[2];
} skeleton;

/* Set by the ROM import when it prepares the animation segment. */
extern u8 *_animationsTableRomStart;
extern u8 *_animationsTableRomEnd;
extern u8 *_animationsSegmentRomStart;

extern animtableentry *g_Anims;
extern s16 g_NumAnimations;
extern animtableentry *g_RomAnims;
extern s16 g_NumRomAnimations;
extern u8 **g_AnimReplacements;
/* Bytes of each replacement block; a row reads only within its block. */
extern u32 *g_AnimReplacementLens;

extern u8 *g_AnimToHeaderSlot;
extern s16 *g_AnimHeaderAnimNums;
extern s32 *g_AnimHeaderBirths;
extern u8 **g_AnimHeaderBytes;
extern u8 **g_AnimHeaderByteSlots;
extern s32 g_NextAnimHeaderIndex;

extern s16 *g_AnimFrameAnimNums;
extern s16 *g_AnimFrameFrameNums;
extern u8 *g_AnimFrameBirths;
extern u8 **g_AnimFrameBytes;
extern u8 **g_AnimFrameByteSlots;
extern s32 g_NextAnimFrameIndex;

extern s32 g_AnimMaxHeaderLength;
extern s32 g_AnimMaxBytesPerFrame;
extern s16 *var8005f014;

extern u8 *g_AnimHostSegment;
extern s32 g_AnimHostEnabled;

void animsInit(void);
void animsInitTables(void);
void animsReset(void);

s32 animGetNumFrames(s16 animnum);
s32 animGetNumAnimations(void);
s32 animGetTotalCount(void);
s32 animHasFrames(s16 animnum);

void animLoadHeader(s16 animnum);
u8 animLoadFrame(s16 animnum, s32 framenum);
void animForgetFrameBirths(void);
u8 *animDma(u8 *dst, u32 segoffset, u32 len);

s32 animGetRemappedFrame(s16 animnum, s32 apparentframe);
s32 animRemapFrameForLoad(s16 animnum, s32 apparentframe, s32 *frameptr);
s32 animIsFrameCutSkipped(s16 animnum, s32 frame);

s32 animReadBits(u8 *ptr, u8 count, u32 bitoffset);
s32 animReadSignedShort(u8 *ptr, u8 count, s32 bitoffset);

void animGetRotTranslateScale(s32 part, s32 flip, skeleton *skel, s16 animnum, u8 frameslot,
	coord *rot, coord *translate, coord *scale);
u16 animGetPosAngleAsInt(s32 part, s32 flip, skeleton *skel, s16 animnum, s32 framenum,
	s16 *inttranslate, s32 useaverage);
f32 animGetTranslateAngle(s32 part, s32 flip, skeleton *skel, s16 animnum, s32 framenum,
	coord *translate, s32 useaverage);
f32 animGetCameraValue(s32 part, s16 animnum, u8 frameslot);

/* 1 when animnum names a row of the table (custom rows included). */
s32 animIsValidNum(s32 animnum);

/*
 * The cached header of an animation and the bytes that may be read from it
 * (null and 0 when it is not cached); the cached frame in a frame slot and
 * its readable bytes (null and 0 when the slot holds another animation).
 * For readers that decode the data themselves, such as the fast matrix walker.
 */
u8 *animGetCachedHeader(s16 animnum, u32 *len);
u8 *animGetCachedFrame(s16 animnum, u8 frameslot, u32 *len);

#ifdef __cplusplus
}
#endif

#endif
