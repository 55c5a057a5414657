#ifndef QV_GAME_CHR_SURFACELOCO_H
#define QV_GAME_CHR_SURFACELOCO_H
/*
 * Surface locomotion: the up direction a character is drawn with, following
 * the floor under it or a wall ahead (src/game/chr/chr_surfaceloco.cpp). The
 * enable rule, the render up and the tilt matrix are declared for the model
 * code in lib/modelsvc.h.
 */
#include "types.h"
#include "lib/modelsvc.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct coord;

void chrSurfaceLocoInit(struct chrdata *chr);
void chrSurfaceLocoForceEnabled(struct chrdata *chr);
void chrSurfaceLocoForceDisabled(struct chrdata *chr);
void chrSurfaceLocoClearOverride(struct chrdata *chr);
/* The unit normal of the surface under the character; 1 when one was found, out_up (0, 1, 0) otherwise. */
s32 chrSurfaceLocoSampleFloorNormal(struct chrdata *chr, struct coord *out_up);
/* A wall normal in the direction of motion (vel_hint, or the last frame's move when null); 1 when found. */
s32 chrSurfaceLocoSampleWallAhead(struct chrdata *chr, const struct coord *vel_hint, struct coord *out_up);
/* Starts a blend onto a wall ahead; 1 when it did. */
s32 chrSurfaceLocoRequestWallAhead(struct chrdata *chr, const struct coord *vel_hint);
void chrSurfaceLocoTick(struct chrdata *chr);
/* Puts the character at a contact point found by the swarm code; 1 when placed. */
s32 chrSurfaceLocoApplyContactPos(struct chrdata *chr, const struct coord *pos, const RoomNum *rooms, f32 theta);

#ifdef __cplusplus
}
#endif

#endif
