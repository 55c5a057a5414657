/*
 * Stand-ins for what the shot code calls of modules not built yet: the
 * gun's ray, settings, dot, hit position and sounds, the character damage,
 * object damage, explosions, smoke, wall hits, paintball and the
 * statistics. Each is weak, does nothing and returns 0 or null (the
 * straight-ahead ray for the spread); the real one replaces it wherever it
 * is linked.
 */
#include "propshot_local.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

struct skeleton;

QV_WEAK struct skeleton *g_SkelWindowedDoor = NULL;

QV_WEAK void gsetPopulateFromCurrentPlayer(s32 handnum, gset *gset)
{
	LINK_FALLBACK();
	(void)handnum;
	*gset = {};
}

QV_WEAK weaponfunc *gsetGetWeaponFunction(gset *gset)
{
	LINK_FALLBACK();
	(void)gset;
	return NULL;
}

QV_WEAK s32 gsetGetSinglePenetration(gset *gset)
{
	LINK_FALLBACK();
	(void)gset;
	return 1;
}

QV_WEAK f32 gsetGetDamage(gset *gset)
{
	LINK_FALLBACK();
	(void)gset;
	return 0;
}


QV_WEAK void bgunGetCrossPos(f32 *x, f32 *y) { LINK_FALLBACK(); *x = 0, *y = 0; }
/* Thrown and fired objects come with the projectile library; without it nothing leaves the gun. */
QV_WEAK void bgunCreateFiredProjectile(s32 handnum) { LINK_FALLBACK(); (void)handnum; }
QV_WEAK struct defaultobj *bgunCreateThrownProjectile(s32 handnum, gset *gset)
{
	LINK_FALLBACK();
	(void)handnum, (void)gset;
	return NULL;
}
QV_WEAK void bgunApplyBoost(void) { LINK_FALLBACK(); }
QV_WEAK void bgunRevertBoost(void) { LINK_FALLBACK(); }
QV_WEAK void playerActivateRemoteMineDetonator(s32 playernum, s32 weaponnum) { LINK_FALLBACK(); (void)playernum, (void)weaponnum; }

/* The character library's cloak; without it nobody is cloaked. */
QV_WEAK void chrUncloakTemporarily(struct chrdata *chr) { LINK_FALLBACK(); (void)chr; }
QV_WEAK s32 chrIsUsingPaintball(struct chrdata *chr) { LINK_FALLBACK(); (void)chr; return 0; }
/* The character library's dodge test; without it nobody dodges. */
QV_WEAK s32 chrIsAvoiding(struct chrdata *chr) { LINK_FALLBACK(); (void)chr; return 0; }

/* Without the character library there is no one to hurt. */
QV_WEAK void func0f0341dc(struct chrdata *chr, f32 damage, coord *vector, gset *gset, prop *attacker, s32 hitpart,
		prop *hitprop, modelnode *node, struct model *model, s32 side, s16 *hitpos)
{
	(void)chr, (void)damage, (void)vector, (void)gset, (void)attacker, (void)hitpart, (void)hitprop, (void)node;
	(void)model, (void)side, (void)hitpos;
}

QV_WEAK void objHit(shotdata *shotdata, hit *hit) { LINK_FALLBACK(); (void)shotdata, (void)hit; }

QV_WEAK f32 objGetRotatedLocalZMaxByMtx4(modelrodata_bbox *bbox, Mtxf *mtx)
{
	LINK_FALLBACK();
	(void)bbox, (void)mtx;
	return 0;
}

QV_WEAK s32 func0f0679ac(struct model *model, f32 *max, f32 *min, f32 centre[2], f32 halfsize[2])
{
	LINK_FALLBACK();
	(void)model, (void)centre, (void)halfsize;
	*max = 0;
	*min = 0;
	return 0;
}

QV_WEAK void objDropRecursively(prop *prop, s32 arg1) { LINK_FALLBACK(); (void)prop, (void)arg1; }
// The interaction library's in the program; test programs without it have no use search.
QV_WEAK s32 propFindForUplink(void) { return 1; }

QV_WEAK void wallhitCreate(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum,
		RoomNum room, prop *objprop, s8 mtxindex, s8 flag, struct chrdata *chr, s32 xlu)
{
	LINK_FALLBACK();
	(void)relpos, (void)normal, (void)viewpos, (void)edge1, (void)edge2, (void)texnum, (void)room, (void)objprop;
	(void)mtxindex, (void)flag, (void)chr, (void)xlu;
}

QV_WEAK s32 explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum)
{
	LINK_FALLBACK();
	(void)prop, (void)pos, (void)rooms, (void)type, (void)playernum;
	return 0;
}

QV_WEAK void frIncrementNumShots(void) { LINK_FALLBACK(); }
QV_WEAK void mpstatsIncrementPlayerShotCount2(gset *gset, s32 region) { LINK_FALLBACK(); (void)gset, (void)region; }
QV_WEAK void mpstats0f0b0520(void) { LINK_FALLBACK(); }

// [SECTION] null forms for executables without the character, movement and audio libraries

/* Without the character library there are no characters to hit. */
QV_WEAK s32 chrPtrIsValid(const struct chrdata *chr) { (void)chr; return 0; }
QV_WEAK void chrTestHit(prop *prop, shotdata *shotdata, s32 isshooting, s32 cheap)
{
	(void)prop, (void)shotdata, (void)isshooting, (void)cheap;
}
QV_WEAK void chrHit(shotdata *shotdata, hit *hit) { (void)shotdata, (void)hit; }
QV_WEAK void chrCalculateShieldHit(struct chrdata *chr, coord *pos, coord *vector, modelnode **node, s32 *hitpart,
		struct model **model, s32 *side)
{
	(void)chr, (void)pos, (void)vector, (void)node, (void)hitpart, (void)model, (void)side;
}

QV_WEAK void bwalkAdjustCrouchPos(s32 value) { (void)value; }
QV_WEAK void audioPostEvent(struct sndstate *state, s16 type, s32 data) { (void)state, (void)type, (void)data; }

} // extern "C"
