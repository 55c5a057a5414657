/*
 * Declares, with C linkage, the functions through which a hand's attack reaches the rest of the
 * game. The gun functions supply the spread and the gset, from which the trace fills a shotdata.
 * chrTestHit adds to that record's hit list, and chrHit and objHit later apply single slots of it,
 * so testing has to finish first. The effect functions then take the resulting world position,
 * normal and rooms.
 */
#ifndef QV_GAME_PROPSHOT_LOCAL_H
#define QV_GAME_PROPSHOT_LOCAL_H
/*
 * What the shot code calls of the gun, character, object, effect, sound and
 * statistics code. Several of these are stand-ins (propshot_standins.cpp)
 * until their modules land; tests replace them with recording fakes.
 */
#include "game/propshot.h"
#include "game/weapontypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// These types are used only through pointers here, so naming them is enough and their headers stay
// out.
struct skeleton;
struct sndstate;

// [SECTION] the gun
void bgunCalculatePlayerShotSpread(coord *origin, coord *dir, s32 handnum, s32 dorandom);
void gsetPopulateFromCurrentPlayer(s32 handnum, gset *gset);
// The result can be NULL, for example for a custom weapon without a function record; callers test
// it before reading flags or range.
weaponfunc *gsetGetWeaponFunction(gset *gset);
s32 gsetGetSinglePenetration(gset *gset);
f32 gsetGetDamage(gset *gset);
void bgun0f0a9494(s32 operation);
void bgun0f0a94d0(s32 operation, coord *pos, coord *rot);
void bgunSetHitPos(coord *pos);
void bgunSetLastShootInfo(coord *pos, coord *dir, s32 handnum);
void bgunPlayBgHitSound(gset *gset, coord *pos, s32 texturenum, RoomNum *rooms);
void bgunPlayGlassHitSound(coord *pos, RoomNum *rooms, s32 texturenum);
void bgunPlayPropHitSound(gset *gset, prop *prop, s32 texturenum);
void bgunGetCrossPos(f32 *x, f32 *y);
s32 bgunIsFiring(s32 handnum);
s32 bgunGetAttackType(s32 handnum);
s32 bgunGetShotsToTake(s32 handnum);
s32 bgunGetWeaponNum(s32 handnum);
void bgunCreateFiredProjectile(s32 handnum);
struct defaultobj *bgunCreateThrownProjectile(s32 handnum, gset *gset);
void bgunApplyBoost(void);
void bgunRevertBoost(void);
void playerActivateRemoteMineDetonator(s32 playernum, s32 weaponnum);
void bwalkAdjustCrouchPos(s32 value);
s32 bmoveGetCrouchPos(void);

// [SECTION] characters
void chrTestHit(prop *prop, shotdata *shotdata, s32 isshooting, s32 cheap);
// Takes the whole shot as well as the slot, since the gset is kept in the shot and not in the hit.
void chrHit(shotdata *shotdata, hit *hit);
void chrUncloakTemporarily(struct chrdata *chr);
s32 chrIsUsingPaintball(struct chrdata *chr);
s32 chrIsAvoiding(struct chrdata *chr);
void chrCalculateShieldHit(struct chrdata *chr, coord *pos, coord *vector, modelnode **node, s32 *hitpart,
		struct model **model, s32 *side);
void func0f0341dc(struct chrdata *chr, f32 damage, coord *vector, gset *gset, prop *attacker, s32 hitpart, prop *hitprop,
		modelnode *node, struct model *model, s32 side, s16 *hitpos);

// [SECTION] objects
void objHit(shotdata *shotdata, hit *hit);
f32 objGetRotatedLocalZMaxByMtx4(modelrodata_bbox *bbox, Mtxf *mtx);
// Array parameters are plain pointers in C and C++, so the sizes given are not checked and the
// callee can write to the caller's values.
s32 func0f0679ac(struct model *model, f32 *max, f32 *min, f32 centre[2], f32 halfsize[2]);
void objDropRecursively(prop *prop, s32 arg1);
s32 propFindForUplink(void);
extern struct skeleton *g_SkelWindowedDoor;

// [SECTION] effects, sounds and statistics
void wallhitCreate(coord *relpos, coord *normal, coord *viewpos, s16 *edge1, s16 *edge2, s16 texnum, RoomNum room,
		prop *objprop, s8 mtxindex, s8 flag, struct chrdata *chr, s32 xlu);
s32 explosionCreateSimple(prop *prop, coord *pos, RoomNum *rooms, s16 type, s32 playernum);
struct smoke *smokeCreateSimple(coord *pos, RoomNum *rooms, s16 type);
// The returned state is what a caller needs to send the sound a later event, such as its pitch.
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
		s32 fxmix);
void frIncrementNumShots(void);
void mpstatsIncrementPlayerShotCount2(gset *gset, s32 region);
void mpstats0f0b0520(void);

#ifdef __cplusplus
}
#endif

#endif
