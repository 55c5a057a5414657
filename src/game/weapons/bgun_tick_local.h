#ifndef QV_GAME_BGUN_TICK_LOCAL_H
#define QV_GAME_BGUN_TICK_LOCAL_H
/* Internals shared by the hand states, the weapon change and reload, and the reset. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct hand;
struct prop;
struct weaponfunc;

bool bgunIsPlayer0(void);
/* Starts a sound; a pitch above 0 is posted to it as its pitch event. */
void bgunPlayPitched(s32 sound, f32 pitch);
struct weaponfunc *bgunHandFunction(const struct hand *hand, s32 funcnum);
/* The ammo slot (0 or 1) of a function, -1 for none. */
s32 bgunFuncAmmoSlot(const struct weaponfunc *func);
void bgunResetCounts(struct hand *hand);
/* Weapon diagnostics of player 0 (--debug-weapon-diag): `what` a hand's clip and reserve went through in this frame:
 * its shots ("fire"), a dry click ("click") or cartridges loaded ("load") into function `funcnum`'s clip. */
void bgunLogHandAmmo(const char *what, const struct hand *hand, s32 funcnum, s32 moved);
/* Forgets the logged free results of both hands (a new stage). */
void bgunForgetFreeResults(void);

void propCalculateShadeColour(struct prop *prop, u8 *nextcol, u16 floorcol);
void colourTween(u8 *col, u8 *nextcol);

#ifdef __cplusplus
}
#endif

#endif
