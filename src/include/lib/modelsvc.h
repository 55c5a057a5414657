#ifndef QV_LIB_MODELSVC_H
#define QV_LIB_MODELSVC_H
/*
 * What the model and animation code calls of other subsystems: the stage
 * world's translation factor, the current camera's level-of-detail factor,
 * the players' cut-scene state, the characters' surface-following tilt,
 * the mods layer's animation data and read-only data guard, and the asset
 * catalog's custom animation rows. Declared here so the engine builds before
 * those subsystems; their owners define them (stand-ins until then).
 */
#include "types.h"
#include "lib/mathtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct model;
struct modelnode;

/* Stage world: the stage's translation factor for absolute root motion. */
f32 bgGetStageTranslationThing(void);

/* Player: the current camera's level-of-detail depth factor; cut scenes. */
f32 camGetLodScaleZ(void);
s32 playerAnyCutsceneInProgress(void);

/* Characters: surface-following locomotion while a character's matrices are computed. */
extern struct chrdata *g_SurfaceLocoActiveChr;
s32 chrSurfaceLocoIsEnabled(struct chrdata *chr);
void chrSurfaceLocoGetRenderUp(struct chrdata *chr, coord *out_up);
void chrSurfaceLocoBuildTiltMtx(const coord *surface_up, Mtxf *out);

/* Mods: animation data blocks (header then frames), each with its length in
 * bytes, and the read-only data guard. */
u8 *modAnimationLoadData(s32 animnum, u32 *out_len);
u8 *modAnimationTryCatalogOverride(s32 animnum, u32 *out_len);
s32 modelRodataIsNonNull(const void *rodata);
s32 modelRodataIsReadable(const void *rodata, size_t bytes);
void modelRodataLogMiss(const char *site_tag, struct model *model, struct modelnode *node, const void *rodata,
	size_t bytes, const char *reason);

/* Asset catalog: fills the custom rows of the animation table. */
void catalogSeedCustomAnimRows(void);

#ifdef __cplusplus
}
#endif

#endif
