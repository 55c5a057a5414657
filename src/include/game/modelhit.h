#ifndef QV_GAME_MODELHIT_H
#define QV_GAME_MODELHIT_H
/*
 * Where a ray or a short path strikes a prop's model: a ray against a
 * sphere, against one bounding-box node (widened by var8005efc0), against
 * the display-list triangles below a box, the nearest triangle on a whole
 * character model, and the path tests of projectiles, which record where an
 * embedding projectile attaches (g_Embed*). Rays given as origin and
 * direction are in camera space (the models' matrices of props drawn this
 * frame are camera-space transforms). Main thread only.
 */
#include "types.h"
#include "lib/mathtypes.h"
#include "lib/model.h"
#include "game/bg.h"
#include "game/prop.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Hit box faces in hitthing.unk28: axis * 4 for the minimum face, axis * 4 + 2
 * for the maximum face (axis 0 x, 1 y, 2 z); 2 for a ray starting inside. */
#define MODELHIT_FACE_INSIDE 2

/* Steps a subtree walk takes at most: models come from mods. */
#define MODELHIT_MAX_STEPS 10000

/* The embedding record: what the last accepted path hit struck. */
extern struct model *g_EmbedModel;
extern modelnode *g_EmbedNode;
extern u32 g_EmbedSide;
extern s16 var8006993c[3];
extern u32 var80069944;

/* Ray against sphere: the ray hits when the centre lies ahead and within radius of the line. */
s32 func0f06b39c(const coord *origin, const coord *dir, const coord *centre, f32 radius);

/* Ray against one (possibly widened) box node. The hit position and normal
 * in hitthing stay in the node's space; unk28 holds the face code. */
s32 func0f084594(struct model *model, modelnode *node, const coord *origin, const coord *dir, hitthing *hitthing,
		s32 *mtxindex, modelnode **nodeout);

/* Ray against the display-list triangles below a box node: the first node
 * struck in walk order wins (not the nearest). */
s32 func0f0849dc(struct model *model, modelnode *node, const coord *origin, const coord *dir, hitthing *hitthing,
		s32 *mtxindex, modelnode **nodeout);

/* Nearest triangle on a character model, walking from startnode until the
 * climb reaches endnode; fills g_Vars.hitnodes with the boxes passed near. */
s32 func0f06bea0(struct model *model, modelnode *endnode, modelnode *startnode, const coord *origin, const coord *dir,
		hitthing *hitthing, f32 *distance, modelnode **boxnode, s32 *hitpart, s32 *mtxindex, modelnode **dlnode);

/* Path from -> to against the prop's collision geometry; accepts only an
 * obstacle nearer than *distance (along dir from `from`). */
s32 func0f06b488(prop *prop, const coord *from, const coord *to, const coord *dir, coord *pos, coord *normal,
		f32 *distance);

/* Projectile path against an object and its attached children. */
s32 func0f06b610(struct defaultobj *obj, const coord *from, const coord *to, const coord *dir, f32 length,
		const coord *camorigin, const coord *camdir, coord *pos, coord *normal, f32 *distance);

/* Projectile path against a character and the objects attached to it. */
s32 func0f06c28c(struct chrdata *chr, const coord *from, const coord *to, const coord *dir, f32 length,
		const coord *camorigin, const coord *camdir, coord *pos, coord *normal, f32 *distance);

/* Services of other modules the tests use (stand-ins until those land). */
s32 objModelMatrixIndexIsValid(struct model *model, s32 mtxindex);
f32 chrGetHitRadius(struct chrdata *chr);

#ifdef __cplusplus
}
#endif

#endif
