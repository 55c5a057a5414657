#ifndef QV_GAME_CLOAK_H
#define QV_GAME_CLOAK_H
/*
 * Cloaking (src/game/chr/chr_cloak.cpp, chr_cloak_render.cpp): the cloaked
 * bit and its sounds, the per-frame upkeep of simulants' and players'
 * cloaking devices and the RCP120's cloak, the fade in and out, the alpha it
 * gives the character, and the refraction drawn while the fade runs: 16 x 16
 * screen captures behind each part (chrRenderCloak) shown on its shield box
 * (cloakRenderShell).
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct model;
struct modelnode;
struct prop;

#define CLOAK_PAUSE_FRAMES 120
/* The cloaking device's charge is element 20 of the ammunition. */
#define CLOAK_DEVICE_AMMO 20
#define CLOAK_NUM_CAPTURES 20
#define CLOAK_CAPTURE_SIZE 16
/* Player devices: the cloaking device and the RCP120's cloak. */
#define CLOAK_DEVICE_BIT 0x40
#define CLOAK_RCP120_BIT 0x80

void chrCloak(struct chrdata *chr, s32 withsound);
void chrUncloak(struct chrdata *chr, s32 withsound);
/* Uncloaks with the sound and keeps the character from cloaking again for 120 frames. */
void chrUncloakTemporarily(struct chrdata *chr);
void chrUpdateCloak(struct chrdata *chr);
/* The shimmer's alpha at a fade fraction once cloaked: 0..20. */
s32 cloakShimmerLevel(s32 frac);
/* 255 uncloaked, falling while the cloak fades in, 1..20 once cloaked. */
s32 chrGetCloakAlpha(struct chrdata *chr);
Gfx *chrRenderCloak(Gfx *gdl, struct prop *rootprop, struct prop *prop);
/* The refraction shell of one part: its capture (index, 19 for an object) on the faces of its shield box. Parts
 * with index 20 or more have no capture and get nothing. */
Gfx *cloakRenderShell(Gfx *gdl, struct prop *rootprop, struct model *model, struct modelnode *node, s32 index);
/* The capture framebuffer of an index, or -1 when it was not made or its id does not fit the copy command. */
s32 cloakGetCaptureFramebuffer(s32 index);

#ifdef __cplusplus
}
#endif

#endif
