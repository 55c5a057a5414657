#ifndef QV_GAME_SHIELDHIT_H
#define QV_GAME_SHIELDHIT_H
/*
 * Shield hits and shield drawing (src/game/chr/chr_shieldhit.cpp and
 * chr_shieldhit_render.cpp): the stage's records of hits on shielded props
 * (g_ShieldHits, game/chrmgr.h), their ripples over the prop tree's matrix
 * indices, the colour ramp, and the boxes drawn round a prop's parts.
 */
#include "types.h"
#include "gbi.h"
#include "game/chrmgr.h"

#ifdef __cplusplus
extern "C" {
#endif

struct chrdata;
struct model;
struct modelnode;
struct prop;

/* hidden2 of a character: it has shield hits. */
#define CHRH2_SHIELDHIT 0x0002
/* flags3 of an object: it has shield hits; it shows a weak permanent shield. */
#define OBJFLAG3_SHIELDHIT  0x00020000
#define OBJFLAG3_SHIELDWEAK 0x00001000
/* Props walked in one child list at most (mod data may build long ones). */
#define SHIELDHIT_MAX_PROPS 256
/* Nodes walked in one model tree at most. */
#define SHIELDHIT_MAX_NODES 10000
/* The object part a shielded object shows its shield on, and the framebuffer it captures into. */
#define SHIELDHIT_OBJPART 103
#define SHIELDHIT_OBJCAPTURE 19

/* Records a hit on root's shield; node (a bounding box of model, in hitprop's tree) and pos (three s16 in the
 * model's coordinates) may be null. The 21st hit of one frame is dropped; otherwise the oldest record is reused. */
void shieldhitCreate(struct prop *root, f32 shield, struct prop *hitprop, struct modelnode *node, struct model *model,
	s32 side, s16 *pos);
void shieldhitRemove(shieldhit *hit);
void shieldhitsRemoveByProp(struct prop *prop);
/* Ages every hit by the frame: the shield eases, ripples spread one generation, unchanged records are freed. */
void shieldhitsTick(void);

/* The shield a prop shows: a character's cshield, 4 or 8 for an object, weapon or door, 0 otherwise. */
f32 propGetShieldThing(struct prop **propptr);
/* A prop's model: a character's body or an object's; null for other props. */
struct model *shieldhitPropModel(struct prop *prop);
/* The matrix index of node (of model m, in prop p) in root's tree; -1 when it has none. */
s32 shieldhitIndexOf(struct prop *p, struct modelnode *node, struct model *m, struct prop *root);
/* The parent, first child and next sibling of a matrix index in prop's tree, or -1. */
s32 chr0f02932c(struct prop *prop, s32 index);
s32 chr0f0293ec(struct prop *prop, s32 index);
s32 chr0f0294cc(struct prop *prop, s32 index);
/* The shield colour ramp (blue is always 0). */
void chr0f0295f8(f32 shield, s32 *red, s32 *green, s32 *blue);

Gfx *chrRenderShield(Gfx *gdl, struct chrdata *chr, s32 alpha);
Gfx *shieldhitRender(Gfx *gdl, struct prop *rootprop, struct prop *prop, s32 alpha, s32 cloaking, s32 cmnum1,
	s32 cmnum2, s32 cmnum3, s32 cmnum4);
Gfx *chrRenderShieldComponent(Gfx *gdl, shieldhit *hit, struct prop *rootprop, struct model *model,
	struct modelnode *node, s32 mode, s32 timer, s32 generation, s32 alpha);

#ifdef __cplusplus
}
#endif

#endif
