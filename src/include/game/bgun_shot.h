#ifndef QV_GAME_BGUN_SHOT_H
#define QV_GAME_BGUN_SHOT_H
/*
 * Shot directions (bgun_spread.cpp); the objects guns throw and fire and
 * the rocket held in the launcher (bgun_shot.cpp, library qv_gunfire); the
 * noise and slide of shots and the melee swing test (bgun_noise.cpp); and
 * impact sounds (bgun_hitsnd.cpp).
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "game/guntypes.h"

typedef s16 RoomNum;

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct defaultobj;
struct prop;
struct sndstate;
struct weaponfunc;
struct weaponobj;

// [SECTION] shot directions (bgun_spread.cpp)

void bgunCalculatePlayerShotSpread(coord *origin, coord *dir, s32 handnum, s32 dorandom);
void bgunCalculateBotShotSpread(coord *dir, s32 weaponnum, s32 funcnum, s32 burst, s32 crouchpos, s32 dual);
void bgunSetLastShootInfo(coord *pos, coord *dir, s32 handnum);
s32 bgunGetShotsToTake(s32 handnum);

// [SECTION] projectiles and the held rocket (bgun_shot.cpp)

/* Hand numbers 2 and 3 toss from hand 0 or 1. Null on a client or when nothing was made. */
struct defaultobj *bgunCreateThrownProjectile(s32 handnum, gset *gset);
struct defaultobj *bgunCreateThrownProjectile2(struct chrdata *chr, gset *gset, coord *pos, RoomNum *rooms, Mtxf *mtx,
	coord *velocity);
void bgunCreateFiredProjectile(s32 handnum);
void bgun0f09ebcc(struct defaultobj *obj, coord *pos, RoomNum *rooms, Mtxf *mtx, coord *velocity, Mtxf *spin,
	struct prop *owner, coord *beampos);
void bgun0f09ed2c(struct defaultobj *obj, coord *target, Mtxf *mtx, coord *velocity, Mtxf *spin);
void bgunCreateHeldRocket(s32 handnum, struct weaponfunc *func);
void bgunUpdateHeldRocket(s32 handnum);
void bgunFreeHeldRocket(s32 handnum);
/* The gun settings a fired projectile is made with: rockets (homing ones with the function's homing flag) from the
 * rocket launchers, bolts from the crossbow, grenade rounds (function 2 for the Vudavarirud); any other weapon
 * fires itself. withrocket34: the second rocket launcher fires rockets too. */
static inline gset bgunFiredProjectileGset(gset gs, int homing, int withrocket34)
{
	gset made = gs;
	switch (gs.weaponnum) {
	case WEAPON_ROCKETLAUNCHER_34:
		if (!withrocket34) {
			break;
		}
		/* fall through */
	case WEAPON_ROCKETLAUNCHER:
	case WEAPON_SLAYER:
		made.weaponnum = homing ? WEAPON_HOMINGROCKET : WEAPON_ROCKET;
		break;
	case WEAPON_CROSSBOW:
		made.weaponnum = WEAPON_BOLT;
		break;
	case WEAPON_DEVASTATOR:
		made.weaponnum = WEAPON_GRENADEROUND;
		break;
	case WEAPON_VUDAVARIRUD:
		made.weaponnum = WEAPON_GRENADEROUND;
		made.weaponfunc = 2;
		break;
	default:
		break;
	}
	return made;
}

/* The ballistic launch direction from frompos to aimpos at speed (dir out); returns its sine of elevation. */
f32 chrCalculateTrajectory(coord *frompos, f32 speed, coord *aimpos, coord *dir);

// [SECTION] noise, slide and melee (bgun_noise.cpp)

f32 bgunGetNoiseRadius(s32 handnum);
void bgunDecreaseNoiseRadius(void);
void bgunSetAdjustPos(f32 angle);
void bgunStartSlide(s32 handnum);
void bgunUpdateSlide(s32 handnum);
s32 bgun0f0a27c8(void);
void bgunStartDetonateAnimation(s32 playernum);

// [SECTION] hit sounds (bgun_hitsnd.cpp)

extern struct sndstate *g_BgunAudioHandles[8];
struct sndstate **bgunAllocateAudioHandle(void);
void bgunPlayPropHitSound(gset *gset, struct prop *prop, s32 texturenum);
void bgunPlayBgHitSound(gset *gset, coord *pos, s32 texturenum, RoomNum *rooms);
void bgunPlayGlassHitSound(coord *pos, RoomNum *rooms, s32 texturenum);

#ifdef __cplusplus
}
#endif

#endif
