#ifndef QV_GAME_GUNFX_H
#define QV_GAME_GUNFX_H
/*
 * Gun effects: tracer beams from the muzzle to the hit, the two-colour
 * ribbons bolts trail, ejected casings drawn as small models, and the beam
 * and dot of laser sights. Beams and ribbons are drawn as textured quads in
 * a tenth-scale model space so their vertices fit the console's 16-bit
 * coordinates.
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/guntypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;
struct textureconfig;
struct prop;

#define GUNFX_MAX_CASINGS 20
#define GUNFX_MAX_BOLTBEAMS 8
#define GUNFX_MAX_LASERSIGHTS 8

typedef struct casing {
	f32 ground;
	coord pos;
	coord speed;
	s16 rot[3][3];      /* 4.12 fixed point */
	s16 rotspeed[3][3]; /* 4.12 fixed point */
	struct modeldef *modeldef; /* null when the slot is free */
} casing;

typedef struct boltbeam {
	intptr_t unk00; /* the owning prop, -1 when free, 0 once automatic */
	u8 tickmode;    /* 1: shrinking by itself */
	coord headpos;
	coord tailpos;
	f32 speed;      /* units per second */
} boltbeam;

typedef struct lasersight {
	s32 id; /* -1 when free */
	coord unk04;
	coord beamnear;
	coord beamfar;
	f32 unk28; /* dot updates since the beam was set */
	coord dotpos;
	coord dotrot;
	u32 unk44;
} lasersight;

extern casing g_Casings[GUNFX_MAX_CASINGS];
extern s32 g_CasingsActive;
extern boltbeam g_BoltBeams[GUNFX_MAX_BOLTBEAMS];
extern lasersight g_LaserSights[GUNFX_MAX_LASERSIGHTS];

void beamCreate(struct beam *beam, s32 weaponnum, coord *from, coord *to);
void beamCreateForHand(s32 handnum);
void beamTick(struct beam *beam);
Gfx *beamRender(Gfx *gdl, struct beam *beam, s32 texarg, u8 texindex);
Gfx *beamRenderGeneric(Gfx *gdl, struct textureconfig *tconfig, f32 scale, coord *headpos, u32 headcolour, f32 width,
	coord *tailpos, u32 tailcolour);

casing *casingCreate(struct modeldef *modeldef, Mtxf *mtx);
void casingCreateForHand(s32 handnum, f32 ground, Mtxf *mtx);
void casingsRender(Gfx **gdlptr);
void casingRender(casing *casing, Gfx **gdlptr);

s32 boltbeamCreate(struct prop *prop);
s32 boltbeamFindByProp(struct prop *prop);
void boltbeamSetHeadPos(s32 beamnum, coord *pos);
void boltbeamSetTailPos(s32 beamnum, coord *pos);
void boltbeamIncrementHeadPos(s32 beamnum, f32 length, s32 hold);
void boltbeamSetAutomatic(s32 beamnum, f32 speed);
void boltbeamsTick(void);
Gfx *boltbeamsRender(Gfx *gdl);
void boltbeamsReset(void);

void lasersightSetBeam(s32 id, s32 value, coord *near, coord *far);
void lasersightSetDot(s32 id, coord *pos, coord *rot);
void lasersightFree(s32 id);
s32 lasersightExists(s32 id, s32 *index);
Gfx *lasersightRenderBeam(Gfx *gdl);
Gfx *lasersightRenderDot(Gfx *gdl);
void lasersightsReset(void);

#ifdef __cplusplus
}
#endif

#endif
