#ifndef QV_GAME_PROP_LOCAL_H
#define QV_GAME_PROP_LOCAL_H
/*
 * What the prop walks call of the characters, players, simulants and
 * explosions, per prop type (their owners' headers take these over as
 * they are built; stand-ins in prop_standins.cpp until then).
 */
#include "game/explosion.h"
#include "types.h"
#include "gbi.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

s32 chrTickBeams(prop *prop);
/* The character drawing and its per-view door list (weak: a program without the character drawing draws no
 * characters). */
Gfx *chrRender(prop *prop, Gfx *gdl, s32 xlupass) __attribute__((weak));
void shieldhitsTick(void);
void chr0f02472c(void) __attribute__((weak));
s32 botTick(prop *prop);

s32 playerTickBeams(prop *prop);
s32 playerTickThirdPerson(prop *prop);
Gfx *playerRender(prop *prop, Gfx *gdl, s32 xlupass);
void playerGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin);
s32 playerUpdateGeometry(prop *prop, u8 **start, u8 **end);


/* Records a server's sync id for the prop (ids 1 to 2047; larger ones are ignored). */
void netSyncIdMapSet(u32 syncid, prop *prop);

#ifdef __cplusplus
}
#endif

#endif
