#ifndef QV_GAME_PROPSHOT_H
#define QV_GAME_PROPSHOT_H
/*
 * Shots, hits and melee: the hands' attack tick, the shot trace along the
 * crosshair ray (background, then the on-screen props), the hit list with
 * its penetration and bulletproofing rules, the aim query, the line-of-sight
 * probe, the melee blow and its sounds, and the surface types of struck
 * background textures.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/model.h"
#include "game/bg.h"
#include "game/guntypes.h"
#include "game/prop.h"
#include "game/propobj.h" /* the collision-type bits */

#ifdef __cplusplus
extern "C" {
#endif

#define SHOT_NUMHITS 10
/* The depth limit a shot or an aim query starts with. */
#define SHOT_MAXDIST 4294836224.0f
/* hitthing.texturenum of a hit on the box part of an object. */
#define HIT_TEXTURE_BOXPART 10000

typedef struct hit {
	f32 distance;
	prop *prop;
	s32 hitpart;
	modelnode *bboxnode;
	hitthing hitthing;
	s32 mtxindex;
	modelnode *dlnode;
	struct model *model;
	s8 slowsbullet;
	s8 bulletproof;
	coord pos;
	coord dir;
} hit;

typedef struct shotdata {
	coord gunpos2d;
	coord gundir2d;
	gset gset;
	coord gunpos3d;
	coord gundir3d;
	f32 distance;
	s32 penetration;
	hit hits[SHOT_NUMHITS];
} shotdata;

typedef struct surfacetype {
	s16 *wallhittexes;
	s32 numwallhittexes;
	/* Impact sounds of the material; 0xffff entries are silent. */
	u16 *sounds;
	s16 numsounds;
} surfacetype;

#define SURFACETYPE_COUNT 15
extern surfacetype *g_SurfaceTypes[SURFACETYPE_COUNT];
/* The surface type of a background texture number (entry 0 outside the table). */
surfacetype *shotGetSurfaceType(s32 texturenum, s32 *typenum);

void handsTickAttack(void);
void handTickAttack(s32 handnum);
void shotCreate(s32 handnum, s32 isshooting, s32 dorandom, s32 numshots, s32 cheap);
prop *propFindAimingAt(s32 handnum, s32 isshooting, s32 context);
prop *shotCalculateHits(s32 handnum, s32 isshooting, coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d,
		s32 dotop, f32 distance, s32 cheap);
void hitCreate(shotdata *shotdata, prop *prop, f32 distance, s32 hitpart, modelnode *bboxnode, hitthing *hitthing,
		s32 mtxindex, modelnode *dlnode, struct model *model, s32 slowsbullet, s32 bulletproof, coord *pos, coord *dir);
void objTestHit(prop *prop, shotdata *shotdata);
void func0f0859a0(prop *prop, shotdata *shotdata);
s32 shotTestLos(coord *gunpos2d, coord *gundir2d, coord *gunpos3d, coord *gundir3d, coord *endpos3d);
/* The door's state as collision types: closed, open or moving, and flagged. */
u32 propDoorGetCdTypes(prop *prop);
/* 1 for the loose-item object types (keys, ammo crates, weapons, hats, shields, escalator steps). */
s32 func0f085194(struct defaultobj *obj);
void handInflictMeleeDamage(s32 handnum, gset *gset, s32 special);
void weaponPlayWhooshSound(s32 weaponnum, prop *prop);
void func0f060bac(s32 weaponnum, prop *prop);

#ifdef __cplusplus
}
#endif

#endif
