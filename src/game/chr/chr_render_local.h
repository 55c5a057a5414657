#ifndef QV_GAME_CHR_RENDER_LOCAL_H
#define QV_GAME_CHR_RENDER_LOCAL_H
/*
 * The character drawing's own records and the calls it makes of other
 * subsystems. Those marked weak live in libraries not every program links;
 * the drawing goes on without them (no blood colour, nobody cloaked, a
 * full-bright lens). chr_render_standins.cpp holds the least forms of the
 * shield and cloak effects until their owners bring the real ones.
 */
#include "types.h"
#include "lib/model.h"

#ifdef __cplusplus
extern "C" {
#endif

struct prop;
struct chrdata;
struct skeleton;

/* A closed door of the frame's list: prepared once per view, then tested against each character drawn. */
typedef struct chrrenderdoor {
	struct prop *prop;
	s32 unk004;                /* stands between the character being drawn and the camera */
	f32 unk008;                /* that character's depth in door space */
	s32 unk00c;                /* prepared */
	modelrodata_bbox bbox;
	Mtxf unk02c;               /* door to world */
	Mtxf unk06c;               /* world to door */
	Mtxf unk0ac;               /* world to door, times the camera's projection */
	s32 unk0ec;
	f32 unk12c;                /* the camera's depth in door space */
	s32 unk130;
	f32 unk134[10];            /* screen-space line of the door frame (the node filter's) */
} chrrenderdoor;

#define CHRRENDER_MAXDOORS 15

extern u8 var80062a48[3];
extern s32 var80062964;

void chr0f0246e4(u8 *colour);
void chr0f024708(u8 *out);
void chr0f02472c(void);
s32 chr0f024738(struct chrdata *chr);
/* 1 when a door the list marked as standing between the character and the camera covers the part's box
 * (placed in camera space by mtx): all its corners on the door's side of the door's frame line on screen, one
 * of them through the door's face towards the camera. */
s32 doorsOccludeBox(struct modelrodata_bbox *bbox, Mtxf *mtx);
void chrRenderAttachedObject(struct prop *prop, modelrenderdata *renderdata, s32 xlupass, struct chrdata *chr);
Gfx *chrRender(struct prop *prop, Gfx *gdl, s32 xlupass);
/* The switch word of a part of def within m (null when the part or its data is missing), and the head spot
 * (part 4) of a character-skeleton body when it holds a head. */
u32 *chrPartSwitch(struct model *m, struct modeldef *def, s32 partnum);
modelrwdata_headspot *chrHeadSpot(struct chrdata *chr);
void chrSetHudpieceVisible(struct chrdata *chr, s32 visible);
void chrToggleModelPart(struct chrdata *chr, s32 partnum);
void chrSetDrZudedoImages(struct chrdata *chr, s32 imageleft, s32 imageright);

/* Shield and cloak effects (least forms in chr_render_standins.cpp). */
Gfx *chrRenderShield(Gfx *gdl, struct chrdata *chr, s32 alpha);
Gfx *chrRenderCloak(Gfx *gdl, struct prop *chrprop, struct prop *thisprop);

/* Weak: the bodies' blood, the cloak, the lenses' night-vision brightness, the wall hits, the shadow. */
void chrGetBloodColour(s16 bodynum, u8 *colour, u32 *sparkcolours) __attribute__((weak));
s32 chrGetCloakAlpha(struct chrdata *chr) __attribute__((weak));
extern u8 var8009caef __attribute__((weak));
extern u8 var8009caf0 __attribute__((weak));
Gfx *wallhitRenderPropHits(Gfx *gdl, struct prop *prop, s32 xlu) __attribute__((weak));
Gfx *gfxRenderRadialShadow(Gfx *gdl, f32 x, f32 y, f32 z, f32 angle, f32 radius, u32 colour) __attribute__((weak));
extern struct skeleton *g_SkelZozevo __attribute__((weak));
extern struct skeleton *g_SkelWindowedDoor __attribute__((weak));

#ifdef __cplusplus
}
#endif

#endif
