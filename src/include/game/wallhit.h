#ifndef QV_GAME_WALLHIT_H
#define QV_GAME_WALLHIT_H
/*
 * Wall hits: decals that shots leave on the background and on props.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;

#define WALLHIT_NUM_TEXTURES 18
#define WALLHIT_TYPE_BLOOD   3
#define WALLHIT_TEX_SCORCH   7
#define WALLHIT_TEX_PAINT    8
#define WALLHIT_TEX_DRIP     12

typedef struct wallhit {
	Vtx vertices[4];
	Col basecolours[4];
	Col finalcolours[4];
	coord relpos;
	struct prop *chrprop;
	struct prop *objprop;
	Vtx *vertices2;           /* this frame's scaled copy while growing in, else null */
	RoomNum roomnum;          /* -1 in a never-used slot */
	u8 texturenum;
	u8 unk6b;                 /* the detail value it was last drawn with */
	u8 mtxindex;
	u8 timermax;              /* 0: static */
	u8 timercur;
	u32 inuse : 1;
	u32 unk6f_01 : 1;
	u32 fading : 1;
	u32 expanding : 1;
	u32 xlu : 1;
	u32 unk6f_05 : 1;         /* ticked at least once since creation */
	u32 createdframe : 28;
	u8 timerspeed;            /* 8 = normal speed */
	struct wallhit *globalnext;
	struct wallhit *localnext;
} wallhit;

typedef struct wallhittex {
	f32 width;  /* half-extents in world units */
	f32 height;
	u8 type;    /* colour rule */
} wallhittex;

extern const wallhittex g_WallhitTexes[WALLHIT_NUM_TEXTURES];

extern wallhit *g_Wallhits;
extern wallhit *g_FreeWallhits;
extern wallhit *g_ActiveWallhits;
extern u16 *g_WallhitCountsPerRoom;
extern s32 g_WallhitsMax;
extern s32 g_WallhitsNumFree;
extern s32 g_WallhitsNumSettled;
extern s32 g_WallhitsNumUsed;
extern s32 g_MinPropWallhits;
extern s32 g_MaxPropWallhits;
extern s32 g_MinBgWallhitsPerRoom;
extern s32 g_MaxBgWallhitsPerRoom;
extern s32 g_WallhitsCriticalSpareLimit;
extern s32 g_WallhitsGoalSpareLimit;
extern f32 g_WallhitTargetBloodRatio;
extern u8 g_WallhitBloodColour[4];
/* The current player's gun zoom factor and its reciprocal, from the last tick. */
extern f32 var8007f748;
extern f32 var8007f74c;

void wallhitReset(void);
void wallhitCreate(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum, RoomNum room,
		struct prop *objprop, s8 mtxindex, s8 flag, struct chrdata *chr, s32 xlu);
void wallhitCreateWith20Args(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
		RoomNum room, struct prop *objprop, struct prop *chrprop, s8 mtxindex, s8 flag, struct chrdata *chr,
		f32 width, f32 height, u8 minalpha, u8 maxalpha, s32 rotdeg, u32 timermax, u32 timerspeed, s32 xlu);
void wallhitsTick(void);
Gfx *wallhitRenderBgHits(s32 roomnum, Gfx *gdl);
Gfx *wallhitRenderOpaBgHits(s32 roomnum, Gfx *gdl);
Gfx *wallhitRenderXluBgHits(s32 roomnum, Gfx *gdl);
Gfx *wallhitRenderPropHits(Gfx *gdl, struct prop *prop, s32 xlu);
Gfx *wallhit0f141814(Gfx *gdl);
/* The texture detail value for a position: 4 far away up to 128 near. */
s32 wallhit0f140750(coord *pos);
void wallhitFade(wallhit *hit, u32 duration);
void wallhitFree(wallhit *hit);
void wallhitsFreeByProp(struct prop *prop, s8 layer);
/* Fades one hit of room (0 prop hits, -1 anywhere); 1 when one was found. */
s32 wallhitRemoveOneInRoom(s32 room);
void wallhitRemoveOne(void);
void wallhitsRecolour(void);
void wallhitChooseBloodColour(struct prop *prop);
void wallhitFadeSplatsForRemovedChr(struct prop *chrprop);
void wallhitRemoveOldestWoundedSplatByChr(struct prop *chrprop);
s32 chrIsUsingPaintball(struct chrdata *chr);
/* The characters' blood colour of a body: RGB into colour1 (colour2 may be null). */
void chrGetBloodColour(s16 bodynum, u8 *colour1, u32 *colour2);

#ifdef __cplusplus
}
#endif

#endif
