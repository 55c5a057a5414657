#ifndef QV_GAME_BGUN_PLACE_H
#define QV_GAME_BGUN_PLACE_H
/*
 * The first-person guns' place each frame (bgun_place.cpp) and the aim
 * helpers it shares with the shot code; the per-weapon updates it runs are
 * declared here with their arguments.
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct hand;
struct modeldef;
struct weapon;
struct weaponfunc;

void bgunTickGameplay2(void);
void bgun0f0a5550(s32 handnum);
/* The hand's position in the gun's camera space before shake, crosshair follow and pose. */
void bgunPlacementPosition(s32 handnum, coord *out);

void bgunGetCrossPos(f32 *x, f32 *y);
void bgun0f0a0c08(coord *pos, coord *dir);
void bgun0f0a0c44(s32 handnum, coord *pos, coord *dir);
void bgun0f0a24f0(coord *target, s32 handnum);
f32 bgun0f0a2498(f32 x1, f32 y1, f32 x2, f32 y2);

// [SECTION] per-weapon updates
void bgunTickVeravoCharge(void);
void bgunUpdateSlide(s32 handnum);
void bgunUpdateGangsta(struct hand *hand, s32 handnum, coord *pos, struct weaponfunc *func, coord *rot, Mtxf *mtx);
void bgunUpdateLasersight(struct hand *hand, struct modeldef *def, s32 handnum, Mtxf *mtxes);
void bgunUpdateReaper(struct hand *hand, struct modeldef *def);
void bgunUpdateSniperRifle(struct modeldef *def, Mtxf *mtxes);
void bgunUpdateDevastator(struct hand *hand, Mtxf *mtxes, struct modeldef *def);
void bgunUpdateShotgun(struct hand *hand, Mtxf *mtxes, s32 *flashtoggle, struct modeldef *def);
void bgunUpdateLaser(struct hand *hand);
void bgunUpdateMagnum(struct hand *hand, s32 handnum, struct modeldef *def, Mtxf *mtxes);
void bgunUpdateRocketLauncher(struct hand *hand, s32 handnum, struct weaponfunc *func);
void bgun0f0a45d0(struct hand *hand, struct modeldef *def, s32 isdetonator);
void bgunTickEject(struct hand *hand, struct modeldef *def);
void bgun0f0a4e44(struct hand *hand, struct weapon *weapondef, struct modeldef *def, struct weaponfunc *func,
	s32 numtoggles, Mtxf *mtxes, s32 weaponnum, s32 **toggles, s32 mtxindex, Mtxf *rot, Mtxf *scratch);
void bgunCreateFx(struct hand *hand, s32 handnum, struct weaponfunc *func, s32 weaponnum, struct modeldef *def,
	Mtxf *mtxes);
void bgunUpdateSmoke(struct hand *hand, s32 handnum, s32 weaponnum, struct weaponfunc *func);

#ifdef __cplusplus
}
#endif

#endif
