#ifndef QV_GAME_MACHINES_LOCAL_H
#define QV_GAME_MACHINES_LOCAL_H
/*
 * What the autoguns, cameras, screens and glass call of other subsystems:
 * services declared only in their owners' local headers, and those not
 * built yet (weak stand-ins in machines_standins.cpp).
 */
#include "types.h"
#include "gbi.h"
#include "lib/mathtypes.h"
#include "game/bg.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct gset;
struct model;
struct modelnode;
struct beam;
struct defaultobj;

/* The firing range. */
s32 frIsInTraining(void);
struct prop *frChooseAutogunTarget(coord *autogunpos);
s32 frIsTargetFacingPos(struct prop *prop, coord *pos);
void frCalculateHit(struct defaultobj *obj, coord *hitpos, f32 veravocharge);
/* Shots at characters. */
void chrEmitSparks(struct chrdata *chr, struct prop *prop, s32 hitpart, coord *pos, coord *dir, struct chrdata *shooter);
s32 chrIsUsingPaintball(struct chrdata *chr);
void chrDamageByImpact(struct chrdata *chr, f32 damage, coord *vector, struct gset *gset, struct prop *prop,
		s32 hitpart);
void chrCalculateShieldHit(struct chrdata *chr, coord *pos, coord *vector, struct modelnode **node, s32 *hitpart,
		struct model **model, s32 *side);
void func0f0341dc(struct chrdata *chr, f32 damage, coord *vector, struct gset *gset, struct prop *attacker,
		s32 hitpart, struct prop *hitprop, struct modelnode *node, struct model *model, s32 side, s16 *hitpos);
void bgunPlayPropHitSound(struct gset *gset, struct prop *prop, s32 texturenum);
void bgunPlayBgHitSound(struct gset *gset, coord *pos, s32 texturenum, RoomNum *rooms);
void wallhitsFreeByProp(struct prop *prop, s8 layer);
struct beam *bgunGetFireslotBeam(s32 slot);

#ifdef __cplusplus
}
#endif

#endif
