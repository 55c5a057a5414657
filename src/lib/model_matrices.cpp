/*
 * Model matrices, root motion and relations.
 *
 * Each frame a drawn instance gets one Mtxf per matrix index of its
 * definition, taken from the frame's matrix buffer (renderdata unk10). The
 * fast walker is tried first; when it refuses, modelUpdateMatrices walks the
 * tree in preorder so every node is handled after its ancestors: a node's
 * local matrix L is placed under the first matrix of its nearest matrix
 * ancestor P as L x P (root-level nodes under renderdata unk00; with no
 * parent matrix at all L is stored as it is).
 *
 * Angles are radians in [0, 6.282185): the model code wraps with 6.282185,
 * not 2 pi, and compares half turns with 3.1415927.
 *
 * Switch nodes ("relations") rewrite their child link from the instance's
 * rw data: distance (level of detail by depth), toggle, head spot (the
 * attached head's tree), reorder (draw order of two sibling groups by the
 * side of a plane). Their records are asked for readability first; an
 * unreadable record is logged and switches the node off at the apply sites.
 *
 * Index:
 *   [SECTION] positions, facing and scale
 *   [SECTION] blending
 *   [SECTION] root motion
 *   [SECTION] matrices
 *   [SECTION] relations
 */
#include <math.h>
#include <string.h>

#include "lib/model.h"
#include "model_internal.h"
#include "lib/modelsvc.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "game/quaternion.h"
#include "game/game_096360.h"

// Half of MODEL_TURN is 3.1410925, so this limit lies a little above it: in modelTweenRotAxis a
// gap of exactly half a turn, or up to 0.0005 more, still counts as the short way upwards.
#define MODEL_HALFTURN 3.1415927f

// While nonzero, modelUpdateDistanceRelations works with distance 0, so it shows the targets whose
// near limit is 0, whatever the real depth.
s32 g_ModelDistanceDisabled = 0;
// Factor on the depth that level of detail is chosen by: with 2, a node at depth 100 is judged as
// if at 200, so the far levels come in sooner.
f32 g_ModelDistanceScale = 1.0f;
// Called by s_placeFirst once a position node's first matrix is stored, and only if the node has a
// matrix to be placed under. It gets the stored matrix itself, so a change made there carries on
// to descendants placed later in the walk. The half matrices are not passed to it.
void (*g_ModelJointPositionedFunc)(s32 mtxindex, Mtxf *mtx) = NULL;

static u8 s_animFlags(s16 animnum)
{
	return animIsValidNum(animnum) ? g_Anims[animnum].flags : 0;
}

static modelrwdata_chrinfo *s_chrRw(model *model, modelnode *node)
{
	return (modelrwdata_chrinfo *)modelGetNodeRwData(model, node);
}

// [SECTION] positions, facing and scale

void modelNodeGetPosition(model *model, modelnode *node, coord *pos)
{
	switch (NODEKIND(node)) {
	case MODELNODETYPE_CHRINFO: {
		modelrwdata_chrinfo *rw = s_chrRw(model, node);
		if (rw) {
			*pos = rw->pos;
			return;
		}
		break;
	}
	case MODELNODETYPE_POSITION:
		*pos = node->rodata->position.pos;
		return;
	case MODELNODETYPE_POSITIONHELD:
		*pos = node->rodata->positionheld.pos;
		return;
	}

	pos->x = pos->y = pos->z = 0;
}

void modelNodeSetPosition(model *model, modelnode *node, coord *pos)
{
	switch (NODEKIND(node)) {
	case MODELNODETYPE_CHRINFO: {
		modelrwdata_chrinfo *rw = s_chrRw(model, node);
		if (!rw) {
			return;
		}
		// The stored frame positions move with the character (not in y).
		f32 dx = pos->x - rw->pos.x;
		f32 dz = pos->z - rw->pos.z;
		// The differences have to be taken before this line overwrites the old position. Moving
		// pos.x from 10 to 13 turns stored frame positions 9 and 12 into 12 and 15, so the next
		// modelUpdateChrInfo blends to the new place instead of pulling the character back. The
		// height set here lasts until that update, which computes y afresh from the frames and the
		// ground.
		rw->pos = *pos;
		rw->unk24.x += dx;
		rw->unk24.z += dz;
		rw->unk34.x += dx;
		rw->unk34.z += dz;
		rw->unk40.x += dx;
		rw->unk40.z += dz;
		rw->unk4c.x += dx;
		rw->unk4c.z += dz;
		break;
	}
	case MODELNODETYPE_POSITION:
		// This writes to the definition's node, not to the instance, so the change shows in other
		// models that use the same definition.
		node->rodata->position.pos = *pos;
		break;
	case MODELNODETYPE_POSITIONHELD:
		node->rodata->positionheld.pos = *pos;
		break;
	}
}

void modelGetRootPosition(model *model, coord *pos)
{
	modelNodeGetPosition(model, model->definition->rootnode, pos);
}

void modelSetRootPosition(model *model, coord *pos)
{
	modelNodeSetPosition(model, model->definition->rootnode, pos);
}

void modelNodeGetModelRelativePosition(model *model, modelnode *node, coord *pos)
{
	// Adds up plain offsets along the parent chain; no rotation or scale is applied. A character
	// root contributes its current position, so the sum then includes where the character stands.
	// The node itself is taken whatever its kind, but adds zero if that kind holds no position.
	pos->x = pos->y = pos->z = 0;

	for (modelnode *n = node; n; n = n->parent) {
		u32 kind = NODEKIND(n);
		if (n == node || kind == MODELNODETYPE_CHRINFO || kind == MODELNODETYPE_POSITION
				|| kind == MODELNODETYPE_POSITIONHELD) {
			coord p;
			modelNodeGetPosition(model, n, &p);
			pos->x += p.x;
			pos->y += p.y;
			pos->z += p.z;
		}
	}
}

f32 modelGetChrRotY(model *model)
{
	modelnode *root = model->definition->rootnode;

	if (root && NODEKIND(root) == MODELNODETYPE_CHRINFO) {
		modelrwdata_chrinfo *rw = s_chrRw(model, root);
		return rw ? rw->yrot : 0;
	}

	return 0;
}

void modelSetChrRotY(model *model, f32 angle)
{
	modelnode *root = model->definition->rootnode;

	if (!root || NODEKIND(root) != MODELNODETYPE_CHRINFO) {
		return;
	}

	modelrwdata_chrinfo *rw = s_chrRw(model, root);
	if (!rw) {
		return;
	}

	// The stored facings at frame a and frame b turn by the same amount as yrot, or the next blend
	// would bring the old facing back. Making the difference positive leaves only the upper wrap
	// to handle: from yrot 6 to angle 0.5 it is -5.5 + 6.282185 = 0.782185, and a stored 6 becomes
	// 6.782185, wrapped to 0.5. One wrap is enough only while the angles lie in [0, MODEL_TURN).
	f32 diff = angle - rw->yrot;
	if (diff < 0) {
		diff += MODEL_TURN;
	}

	rw->unk30 += diff;
	if (rw->unk30 >= MODEL_TURN) {
		rw->unk30 -= MODEL_TURN;
	}

	rw->unk20 += diff;
	if (rw->unk20 >= MODEL_TURN) {
		rw->unk20 -= MODEL_TURN;
	}

	rw->yrot = angle;
}

void modelSetScale(model *model, f32 scale)
{
	model->scale = scale;
}

void modelSetAnimScale(model *model, f32 scale)
{
	if (model->anim) {
		model->anim->animscale = scale;
	}
}

f32 modelGetEffectiveScale(model *model)
{
	return model->scale * model->definition->scale;
}

f32 modelGetScreenDistance(model *model)
{
	Mtxf *mtx = modelGetRootMtx(model);
	// The view looks along negative z, so the negated z translation is positive in front of the
	// camera. Without a root matrix the result is 0.
	return mtx ? -mtx->m[3][2] : 0;
}

// [SECTION] blending

void modelTweenPos(coord *curpos, coord *goalpos, f32 frac)
{
	curpos->x += (goalpos->x - curpos->x) * frac;
	curpos->y += (goalpos->y - curpos->y) * frac;
	curpos->z += (goalpos->z - curpos->z) * frac;
}

f32 modelTweenRotAxis(f32 curangle, f32 goalangle, f32 mult)
{
	// Turns the shorter way round. From 6.0 to 0.2 with mult 0.5 the gap is -5.8 + 6.282185 =
	// 0.482185, and half of it gives 6.2410925; from 0.2 to 6.0 the gap 5.8 is over half a turn,
	// so the angle falls by 0.2410925 and wraps to the same value. Both angles must be in [0,
	// MODEL_TURN) and mult within 0 to 1, as one wrap is made at most.
	f32 diff = goalangle - curangle;

	if (curangle > goalangle) {
		diff += MODEL_TURN;
	}

	if (diff < MODEL_HALFTURN) {
		curangle += diff * mult;
		if (curangle >= MODEL_TURN) {
			curangle -= MODEL_TURN;
		}
	} else {
		curangle -= (MODEL_TURN - diff) * mult;
		if (curangle < 0) {
			curangle += MODEL_TURN;
		}
	}

	return curangle;
}

void modelTweenRot(coord *currot, coord *goalrot, f32 mult)
{
	currot->x = modelTweenRotAxis(currot->x, goalrot->x, mult);
	currot->y = modelTweenRotAxis(currot->y, goalrot->y, mult);
	currot->z = modelTweenRotAxis(currot->z, goalrot->z, mult);
}

/* During a cut scene the blend follows whole animation steps, so playback stays in step with the camera. */
static f32 s_effectiveFrac(anim *anim)
{
	if (playerAnyCutsceneInProgress() && anim->speed > 0) {
		// With frac 0.7 and speed 0.25, floor(2.8) * 0.25 gives 0.5. At a speed of 1 or more a
		// fraction below 1 becomes 0, which shows frame a alone. The test for a positive speed
		// also keeps the division away from zero.
		return floorf(anim->frac / anim->speed) * anim->speed;
	}

	return anim->frac;
}

// [SECTION] root motion

void modelUpdateChrInfo(model *model, modelnode *node)
{
	anim *anim = model->anim;
	modelrwdata_chrinfo *rw = s_chrRw(model, node);

	// A nonzero unk00 holds position and facing where they are; modelSetAnimFrame2WithChrStuff
	// leaves the stored frame pairs alone under the same flag.
	if (!anim || !rw || rw->unk00) {
		return;
	}

	coord p = rw->unk34;
	rw->yrot = rw->unk30;

	f32 frac = s_effectiveFrac(anim);
	// unk01 tells whether the frame b pair (unk24, unk20) has been filled in. While it is clear
	// the character stays at frame a, whatever the fraction.
	if (frac != 0 && rw->unk01) {
		modelTweenPos(&p, &rw->unk24, frac);
		rw->yrot = modelTweenRotAxis(rw->unk30, rw->unk20, frac);
	}

	// Only the height of the merge source is blended.
	if ((anim->animnum2 != 0 || anim->fracmerge != 0) && rw->unk02) {
		// The source height runs from unk4c to unk40 by frac2, then pulls the playing height by
		// fracmerge: 90 with a source of 100 at weight 0.25 gives 92.5. x and z need no blend
		// here, as modelSetAnimFrame2WithChrStuff has already mixed the source's step into the
		// pair.
		f32 y = rw->unk4c.y;
		if (anim->frac2 != 0) {
			y += anim->frac2 * (rw->unk40.y - y);
		}
		p.y += (y - p.y) * anim->fracmerge;
	}

	if (!anim->unk70) {
		rw->pos.x = p.x;
		// Heights in the frame pairs are relative to the ground, so the ground is added only when
		// the final position is formed.
		rw->pos.y = p.y + rw->ground;
		rw->pos.z = p.z;
		return;
	}

	// The callback works on a copy, so that p still holds the plain blend and the size of its
	// correction can be measured below. It also gets the address of ground and may change it. When
	// it returns 0 the old position stays, although yrot has already taken the new facing.
	coord q = p;
	if (!anim->unk70(model, &rw->pos, &q, &rw->ground)) {
		return;
	}

	rw->pos.x = q.x;
	rw->pos.y = q.y + rw->ground;
	rw->pos.z = q.z;

	// The correction is carried into the stored frames. If p.x was 10 and the callback made it 8,
	// the frames move by -2; otherwise the next update would blend from the uncorrected path and
	// the same difference would return each time.
	f32 dx = q.x - p.x;
	f32 dz = q.z - p.z;
	rw->unk34.x += dx;
	rw->unk34.z += dz;

	if (rw->unk01) {
		rw->unk24.x += dx;
		rw->unk24.z += dz;
	}

	if (rw->unk02) {
		rw->unk4c.x += dx;
		rw->unk4c.z += dz;
		rw->unk40.x += dx;
		rw->unk40.z += dz;
	}
}

void modelUpdateInfo(model *model)
{
	modelnode *root = model->definition->rootnode;

	if (root && NODEKIND(root) == MODELNODETYPE_CHRINFO) {
		modelUpdateChrInfo(model, root);
	}
}

// [SECTION] matrices

/* The matrix a node is placed under: its nearest matrix ancestor's first matrix, else renderdata unk00. */
static Mtxf *s_parentMtx(modelrenderdata *renderdata, model *model, modelnode *node)
{
	// The search starts at the parent because a matrix node would otherwise find its own matrix,
	// which is yet to be written. The ancestor's matrix must be finished by now, which the
	// preorder walk sees to.
	Mtxf *mtx = node->parent ? modelFindNodeMtx(model, node->parent, 0) : NULL;
	return mtx ? mtx : renderdata->unk00;
}

static void s_place(Mtxf *parent, Mtxf *local, Mtxf *dst)
{
	if (parent) {
		mtx00015be4(parent, local, dst);
	} else {
		*dst = *local;
	}
}

/* Angles of one part of the playing animation (or the merge source), tweened towards frame b. */
static void s_partRot(model *model, s32 part, s32 flip, s16 animnum, u8 slota, u8 slotb, f32 frac, coord *rot,
	coord *translate, coord *scale, bool tweenTranslate)
{
	skeleton *skel = model->definition->skel;
	coord t2, s2, rot2;

	animGetRotTranslateScale(part, flip, skel, animnum, slota, rot, translate, scale);

	// Slot b may be read only with a nonzero fraction, since modelSetMatricesWithAnim loads frame
	// b under that same condition. The scale is never tweened: it stays that of frame a.
	if (frac != 0) {
		animGetRotTranslateScale(part, flip, skel, animnum, slotb, &rot2, &t2, &s2);
		modelTweenRot(rot, &rot2, frac);
		if (tweenTranslate) {
			modelTweenPos(translate, &t2, frac);
		}
	}
}

void modelUpdateChrNodeMtx(modelrenderdata *renderdata, model *model, modelnode *node)
{
	anim *anim = model->anim;
	modelrwdata_chrinfo *rw = s_chrRw(model, node);
	modelrodata_chrinfo *rodata = &node->rodata->chrinfo;
	coord rot = {{{0, 0, 0}}}, t, s;
	Mtxf rotmtx, facing, local;

	if (!rw) {
		return;
	}

	u8 flags = anim ? s_animFlags(anim->animnum) : 0;
	bool absolute = (flags & ANIMFLAG_ABSOLUTETRANSLATION) != 0;

	// Only the rotation is used from here; the translation and scale read along with it are
	// dropped. The place comes from rw->pos, so root motion has to be updated before the matrices
	// are built.
	if (anim) {
		s_partRot(model, rodata->animpart, anim->flip, anim->animnum, anim->frameslot1, anim->frameslot2,
			s_effectiveFrac(anim), &rot, &t, &s, false);
	}

	if (anim && anim->fracmerge != 0) {
		coord rot2;
		f32 q1[4], q2[4], q[4];

		s_partRot(model, rodata->animpart, anim->flip2, anim->animnum2, anim->frameslot3, anim->frameslot4,
			anim->frac2, &rot2, &t, &s, false);

		if (absolute && !(s_animFlags(anim->animnum2) & ANIMFLAG_ABSOLUTETRANSLATION)) {
			// The merge source's rotation followed by the facing, as the playing animation carries its own.
			Mtxf m2, y, both;
			mtx4LoadRotation(&rot2, &m2);
			mtx4LoadYRotation(rw->yrot, &y);
			mtx4MultMtx4(&y, &m2, &both);
			quaternion0f097044(&both, q2);
		} else {
			quaternion0f096ca0(&rot2, q2);
		}

		quaternion0f096ca0(&rot, q1);
		quaternion0f0976c0(q1, q2);
		// The weight counts towards the merge source: at 1 its rotation shows alone, and as it
		// falls to 0 the playing animation takes over.
		quaternionSlerp(q1, q2, anim->fracmerge, q);
		quaternionToMtx(q, &rotmtx);
	} else {
		mtx4LoadRotation(&rot, &rotmtx);
	}

	if (absolute) {
		mtx4LoadTranslation(&rw->pos, &facing);
	} else {
		f32 yaw = rw->yrot;
		// unk18 is the weight of a turn towards unk1c that affects only the drawn matrix. yrot
		// keeps its value, and crossing frames does not turn the stored facings while this weight
		// is nonzero.
		if (rw->unk18 != 0) {
			yaw = modelTweenRotAxis(rw->yrot, rw->unk1c, rw->unk18);
		}
		mtx4LoadYRotationWithTranslation(&rw->pos, yaw, &facing);

		if (g_SurfaceLocoActiveChr && chrSurfaceLocoIsEnabled(g_SurfaceLocoActiveChr)) {
			// Tilt onto the surface: the yaw rotation, then the tilt; translation kept.
			coord up;
			Mtxf tilt, tilted;
			chrSurfaceLocoGetRenderUp(g_SurfaceLocoActiveChr, &up);
			chrSurfaceLocoBuildTiltMtx(&up, &tilt);
			mtx4MultMtx4(&tilt, &facing, &tilted);
			// Row 3 holds the translation, which the product has also turned about the origin.
			// Copying it would shift the character away from rw->pos.
			for (s32 r = 0; r < 3; r++) {
				for (s32 c = 0; c < 3; c++) {
					facing.m[r][c] = tilted.m[r][c];
				}
			}
		}
	}

	// Rotation first, then the facing.
	mtx00015be4(&facing, &rotmtx, &local);

	if (model->scale != 1) {
		mtx00015f4c(model->scale, &local);
	}

	s_place(s_parentMtx(renderdata, model, node), &local, &model->matrices[rodata->mtxindex]);
}

/* Halves a yaw in [0, 6.282185): below a half turn by half, above it halfway towards a full turn. */
static f32 s_halfYaw(f32 y)
{
	// A yaw of 1.0 gives 0.5. A yaw of 5.282185 is one radian backwards and gives 5.782185, half a
	// radian backwards; simply halving it would give about 2.64 and face nearly the opposite way.
	return y < MODEL_HALFTURN ? y * 0.5f : MODEL_TURN - (MODEL_TURN - y) * 0.5f;
}

static void s_placeHalfYaw(model *model, modelnode *node, f32 y, coord *pos, Mtxf *parent)
{
	Mtxf h;
	f32 half = s_halfYaw(y);
	// Folds the half yaw into its size without direction: both 0.5 and 5.782185 give 0.5, so turns
	// to either side get the same factor below.
	f32 fold = half < MODEL_HALFTURN ? half : MODEL_TURN - half;

	mtx4LoadYRotation(half, &h);
	mtx00015edc(fold < 0.890118f ? func0f096700(fold) : 1.5f, &h);
	// The translation is set last so that the factor applied just above cannot alter it.
	mtx4SetTranslation(pos, &h);
	s_place(parent, &h, &model->matrices[node->rodata->position.mtxindexes[2]]);
}

static void s_placeHalfRot(model *model, modelnode *node, const f32 q[4], coord *pos, Mtxf *parent)
{
	f32 qh[4];
	Mtxf h;

	quaternion0f097518(q, 0.5f, qh);
	quaternionToTransformMtx(pos, qh, &h);
	// Slot 1 is the one modelNodeMtxIndex returns for MODELNODEFLAG_HALFROT; the half yaw goes to
	// slot 2. The two places have to agree.
	s_place(parent, &h, &model->matrices[node->rodata->position.mtxindexes[1]]);
}

static void s_placeFirst(model *model, modelnode *node, Mtxf *local, Mtxf *parent)
{
	s32 index = node->rodata->position.mtxindexes[0];
	Mtxf *dst = &model->matrices[index];

	if (parent) {
		mtx00015be4(parent, local, dst);
		if (g_ModelJointPositionedFunc) {
			g_ModelJointPositionedFunc(index, dst);
		}
	} else {
		*dst = *local;
	}
}

static void s_scaleRows(Mtxf *mtx, coord *scale)
{
	if (scale->x != 1) mtx00015df0(scale->x, mtx);
	if (scale->y != 1) mtx00015e4c(scale->y, mtx);
	if (scale->z != 1) mtx00015ea8(scale->z, mtx);
}

void modelPositionJointUsingVecRot(modelrenderdata *renderdata, model *model, modelnode *node, coord *rot,
	coord *pos, s32 allowscale, coord *scale)
{
	Mtxf *parent = s_parentMtx(renderdata, model, node);
	Mtxf local;

	mtx4LoadRotationAndTranslation(pos, rot, &local);

	// modelUpdatePositionNodeMtx asks for this only for the root node of an absolute animation
	// that is not merging. Other joints are placed with allowscale 0.
	if (allowscale) {
		f32 eff = modelGetEffectiveScale(model);
		if (eff != 1) {
			mtx00015f04(eff, &local);
		}
	}

	s_scaleRows(&local, scale);
	s_placeFirst(model, node, &local, parent);

	// The half matrices are built afresh from the rotation and position, under the same parent, so
	// they carry neither the joint's scale nor the effective scale.
	if (node->type & MODELNODEFLAG_HALFROT) {
		f32 q[4];
		quaternion0f096ca0(rot, q);
		s_placeHalfRot(model, node, q, pos, parent);
	}

	if (node->type & MODELNODEFLAG_HALFYAW) {
		s_placeHalfYaw(model, node, rot->y, pos, parent);
	}
}

void modelPositionJointUsingQuatRot(modelrenderdata *renderdata, model *model, modelnode *node, f32 *quat,
	coord *pos, coord *scale)
{
	Mtxf *parent = s_parentMtx(renderdata, model, node);
	Mtxf local;

	quaternionToTransformMtx(pos, quat, &local);
	s_scaleRows(&local, scale);
	s_placeFirst(model, node, &local, parent);

	if (node->type & MODELNODEFLAG_HALFROT) {
		s_placeHalfRot(model, node, quat, pos, parent);
	}

	if (node->type & MODELNODEFLAG_HALFYAW) {
		// The first component is the cosine of half the rotation angle, so this recovers the whole
		// angle: 0.5 gives 2.0944, which s_placeHalfYaw then halves to 1.0472.
		s_placeHalfYaw(model, node, 2 * acosf(quat[0]), pos, parent);
	}
}

void modelUpdatePositionNodeMtx(modelrenderdata *renderdata, model *model, modelnode *node)
{
	modelrodata_position *rodata = &node->rodata->position;
	anim *anim = model->anim;
	bool isroot = node == model->definition->rootnode;

	if (!anim) {
		// A pure translation; the half matrices of a joint at rest are the same.
		Mtxf local;
		Mtxf *parent = s_parentMtx(renderdata, model, node);
		mtx4LoadTranslation(&rodata->pos, &local);
		s_place(parent, &local, &model->matrices[rodata->mtxindexes[0]]);
		if (node->type & MODELNODEFLAG_HALFROT) {
			s_place(parent, &local, &model->matrices[rodata->mtxindexes[1]]);
		}
		if (node->type & MODELNODEFLAG_HALFYAW) {
			s_place(parent, &local, &model->matrices[rodata->mtxindexes[2]]);
		}
		return;
	}

	// These defaults stand when animnum is 0: no rotation, unit scale and, through the zero
	// translation, the joint's own rest position.
	coord rot = {{{0, 0, 0}}}, t = {{{0, 0, 0}}}, s = {{{1, 1, 1}}};
	bool absolute = false;

	if (anim->animnum != 0) {
		absolute = (s_animFlags(anim->animnum) & ANIMFLAG_ABSOLUTETRANSLATION) && isroot;
		s_partRot(model, rodata->part, anim->flip, anim->animnum, anim->frameslot1, anim->frameslot2,
			s_effectiveFrac(anim), &rot, &t, &s, absolute);
	}

	coord p;
	if (t.x != 0 || t.y != 0 || t.z != 0) {
		p.x = t.x * anim->animscale;
		p.y = t.y * anim->animscale;
		p.z = t.z * anim->animscale;
		// A joint's animated translation is an offset from its rest position: t.y 4 with animscale
		// 0.5 and a rest height of 10 gives 12. The root ignores its rest position and takes the
		// animation's translation alone.
		if (!isroot) {
			p.x += rodata->pos.x;
			p.y += rodata->pos.y;
			p.z += rodata->pos.z;
		}
	} else if (isroot) {
		p.x = p.y = p.z = 0;
	} else {
		p = rodata->pos;
	}

	if (anim->fracmerge != 0) {
		coord rot2, t2, s2;
		f32 q1[4], q2[4], q[4];

		// Only the rotation is faded. The source's translation and scale are read into t2 and s2
		// and dropped, so the joint keeps those of the playing animation.
		s_partRot(model, rodata->part, anim->flip2, anim->animnum2, anim->frameslot3, anim->frameslot4, anim->frac2,
			&rot2, &t2, &s2, false);
		quaternion0f096ca0(&rot, q1);
		quaternion0f096ca0(&rot2, q2);
		quaternion0f0976c0(q1, q2);
		quaternionSlerp(q1, q2, anim->fracmerge, q);
		modelPositionJointUsingQuatRot(renderdata, model, node, q, &p, &s);
	} else if (absolute) {
		// An absolute translation is scaled by the stage's factor instead of animscale, the same
		// factor modelSetAnimation2 uses for a character root's stored positions.
		f32 k = bgGetStageTranslationThing();
		p.x = t.x * k;
		p.y = t.y * k;
		p.z = t.z * k;
		modelPositionJointUsingVecRot(renderdata, model, node, &rot, &p, 1, &s);
	} else {
		modelPositionJointUsingVecRot(renderdata, model, node, &rot, &p, 0, &s);
	}
}

void modelUpdatePositionHeldNodeMtx(modelrenderdata *renderdata, model *model, modelnode *node)
{
	Mtxf local;

	mtx4LoadTranslation(&node->rodata->positionheld.pos, &local);
	s_place(s_parentMtx(renderdata, model, node), &local, &model->matrices[node->rodata->positionheld.mtxindex]);
}

void modelUpdateMatrices(modelrenderdata *renderdata, model *model)
{
	// modelWalkStep reads node->child only after the switch below has run, so a relation node that
	// has just been turned off has its subtree skipped and that subtree's matrices are not
	// written. Distance and reorder nodes can test against an ancestor's matrix because it was
	// finished earlier in the same walk.
	for (modelnode *node = model->definition->rootnode; node; node = modelWalkStep(node, NULL)) {
		switch (NODEKIND(node)) {
		case MODELNODETYPE_CHRINFO:
			modelUpdateChrNodeMtx(renderdata, model, node);
			break;
		case MODELNODETYPE_POSITION:
			modelUpdatePositionNodeMtx(renderdata, model, node);
			break;
		case MODELNODETYPE_DISTANCE:
			modelUpdateDistanceRelations(model, node);
			break;
		case MODELNODETYPE_REORDER:
			modelUpdateReorderRelations(model, node);
			break;
		case MODELNODETYPE_TOGGLE:
			modelApplyToggleRelations(model, node);
			break;
		case MODELNODETYPE_POSITIONHELD:
			modelUpdatePositionHeldNodeMtx(renderdata, model, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			modelApplyHeadRelations(model, node);
			break;
		}
	}
}

void modelSetMatrices(modelrenderdata *renderdata, model *model)
{
	model->matrices = renderdata->unk10;
	// Moving the buffer pointer on reserves this model's matrices, so the next model set up with
	// the same renderdata does not overwrite them. The buffer must have room for nummatrices more
	// entries.
	renderdata->unk10 += model->definition->nummatrices;

	if (!modelasm00018680(renderdata, model)) {
		modelUpdateMatrices(renderdata, model);
	}
}

void modelSetMatricesWithAnim(modelrenderdata *renderdata, model *model)
{
	anim *anim = model->anim;
	bool saved = false;
	f32 frac = 0, frac2 = 0;

	if (anim && anim->animnum != 0) {
		s32 numplayers = 0;
		for (s32 i = 0; i < 8; i++) {
			if (g_Vars.players[i]) {
				numplayers++;
			}
		}

		// With split screens, fast animations are drawn without blending between frames.
		if (numplayers >= 2 && fabsf(anim->speed) > 0.5f) {
			saved = true;
			frac = anim->frac;
			frac2 = anim->frac2;
			// The fractions are cleared before the frames are loaded, which also saves loading the
			// second frames. They are put back after the matrices are built, because playback goes
			// on from the true values.
			anim->frac = 0;
			anim->frac2 = 0;
		}

		animLoadHeader(anim->animnum);
		anim->frameslot1 = animLoadFrame(anim->animnum, anim->framea);
		if (anim->frac != 0) {
			anim->frameslot2 = animLoadFrame(anim->animnum, anim->frameb);
		}

		if (anim->animnum2 != 0) {
			animLoadHeader(anim->animnum2);
			anim->frameslot3 = animLoadFrame(anim->animnum2, anim->frame2a);
			if (anim->frac2 != 0) {
				anim->frameslot4 = animLoadFrame(anim->animnum2, anim->frame2b);
			}
		}

		animForgetFrameBirths();
	}

	modelSetMatrices(renderdata, model);

	if (saved) {
		anim->frac = frac;
		anim->frac2 = frac2;
	}
}

// [SECTION] relations

static bool s_guard(const char *site, model *model, modelnode *node, size_t bytes)
{
	if (modelRodataIsReadable(node->rodata, bytes)) {
		return true;
	}

	modelRodataLogMiss(site, model, node, node->rodata, bytes, node->rodata ? "page-unmapped" : "NULL");
	return false;
}

void modelUpdateDistanceRelations(model *model, modelnode *node)
{
	// Here an unreadable record leaves both the child link and the visible flag as they last were.
	if (!s_guard("UpdateDistance", model, node, sizeof(modelrodata_distance))) {
		return;
	}

	modelrodata_distance *rodata = &node->rodata->distance;
	modelrwdata_distance *rw = (modelrwdata_distance *)modelGetNodeRwData(model, node);
	f32 dist = 0;

	if (!g_ModelDistanceDisabled) {
		Mtxf *mtx = modelFindNodeMtx(model, node, 0);
		if (mtx) {
			dist = -mtx->m[3][2] * camGetLodScaleZ();
			if (g_ModelDistanceScale != 1) {
				dist *= g_ModelDistanceScale;
			}
		}
	}

	f32 k = model->scale;
	// Limits grow with the model's scale: near 0 and far 500 at scale 2 show the target up to
	// 1000, and a level with near 500 takes over just above it. The open lower and closed upper
	// end keep the two from showing together at exactly 1000. Near 0 is tested separately so that
	// a distance of zero or less still shows the closest level.
	bool on = (dist > rodata->near * k || rodata->near == 0) && dist <= rodata->far * k;

	if (rw) {
		// The decision is kept so that modelApplyDistanceRelations can repeat it later without a
		// matrix.
		rw->visible = on;
	}
	node->child = on ? rodata->target : NULL;
}

void modelApplyDistanceRelations(model *model, modelnode *node)
{
	if (!s_guard("ApplyDistance", model, node, sizeof(modelrodata_distance))) {
		node->child = NULL;
		return;
	}

	modelrwdata_distance *rw = (modelrwdata_distance *)modelGetNodeRwData(model, node);
	node->child = rw && rw->visible ? node->rodata->distance.target : NULL;
}

void modelApplyToggleRelations(model *model, modelnode *node)
{
	if (!s_guard("ApplyToggle", model, node, sizeof(modelrodata_toggle))) {
		node->child = NULL;
		return;
	}

	modelrwdata_toggle *rw = (modelrwdata_toggle *)modelGetNodeRwData(model, node);
	node->child = rw && rw->visible ? node->rodata->toggle.target : NULL;
}

void modelApplyHeadRelations(model *model, modelnode *node)
{
	modelrwdata_headspot *rw = (modelrwdata_headspot *)modelGetNodeRwData(model, node);

	if (rw && rw->headmodeldef) {
		modelnode *headroot = rw->headmodeldef->rootnode;
		node->child = headroot;
		// The roots of the head's tree must point back to this node: through the parent link a
		// walk climbs back into the body, and the head's nodes find the matrix they are placed
		// under. A spot without a head keeps its child link unchanged.
		for (modelnode *n = headroot; n; n = n->next) {
			n->parent = node;
		}
	}
}

void modelApplyReorderRelationsByArg(modelnode *node, s32 reverse)
{
	if (!s_guard("ApplyReorderByArg", NULL, node, sizeof(modelrodata_reorder))) {
		node->child = NULL;
		return;
	}

	modelrodata_reorder *rodata = &node->rodata->reorder;
	// With unk18 leading A1, A2 and unk1c leading B1, B2, the chain becomes B1, B2, A1, A2, or A1,
	// A2, B1, B2 when reversed.
	modelnode *first = reverse ? rodata->unk18 : rodata->unk1c;
	modelnode *second = reverse ? rodata->unk1c : rodata->unk18;

	if (!first) {
		node->child = second;
		if (second) {
			second->prev = NULL;
		}
		return;
	}

	node->child = first;
	first->prev = NULL;

	modelnode *n = first;
	// An earlier call may have left the groups joined in this same order. Stopping before second
	// finds the true end of the first group; running on to the end of the chain would link second
	// behind its own tail and close a loop.
	while (n->next && n->next != second) {
		n = n->next;
	}
	n->next = second;

	if (second) {
		second->prev = n;
		n = second;
		// After a change of order the second group's tail still points at first, which now stands
		// in front of it. The walk stops there and the link is cut, or the sibling chain would
		// never end.
		while (n->next && n->next != first) {
			n = n->next;
		}
		n->next = NULL;
	}
}

void modelApplyReorderRelations(model *model, modelnode *node)
{
	modelrwdata_reorder *rw = (modelrwdata_reorder *)modelGetNodeRwData(model, node);
	modelApplyReorderRelationsByArg(node, rw ? rw->reverse : 0);
}

void modelUpdateReorderRelations(model *model, modelnode *node)
{
	if (!s_guard("UpdateReorder", model, node, sizeof(modelrodata_reorder))) {
		return;
	}

	modelrodata_reorder *rodata = &node->rodata->reorder;
	modelrwdata_reorder *rw = (modelrwdata_reorder *)modelGetNodeRwData(model, node);
	Mtxf *mtx = modelFindNodeMtx(model, node, 0);

	if (mtx && rw) {
		coord normal = {{{0, 0, 0}}};
		coord point = {{{rodata->unk00, rodata->unk04, rodata->unk08}}};

		switch (rodata->side) {
		case 0:
			normal.x = rodata->unk0c[0];
			normal.y = rodata->unk0c[1];
			normal.z = rodata->unk0c[2];
			mtx4RotateVecInPlace(mtx, &normal);
			break;
		case 1:
		// For sides 1 to 3 only one component of the normal counts, so scaling a single matrix row
		// replaces the full rotation: side 2 uses unk0c[1] and row 1. Any other side leaves the
		// normal at zero, and the order is then not reversed.
		case 2:
		case 3: {
			s32 row = rodata->side - 1;
			f32 f = rodata->unk0c[row];
			normal.x = f * mtx->m[row][0];
			normal.y = f * mtx->m[row][1];
			normal.z = f * mtx->m[row][2];
			break;
		}
		}

		mtx4TransformVecInPlace(mtx, &point);
		// The camera is at the origin, so a negative product means it lies on the side the normal
		// points to: point (0, 0, -10) with normal (0, 0, 1) gives -10 and reverses the order.
		rw->reverse = point.x * normal.x + point.y * normal.y + point.z * normal.z < 0;
	}

	modelApplyReorderRelations(model, node);
}

void modelUpdateRelations(model *model)
{
	// The child links being set belong to the definition's nodes, which instances can share. They
	// show the state of the model handled last, so this has to run for an instance before its tree
	// is walked.
	for (modelnode *node = model->definition->rootnode; node; node = modelWalkStep(node, NULL)) {
		switch (NODEKIND(node)) {
		case MODELNODETYPE_DISTANCE:
			modelUpdateDistanceRelations(model, node);
			break;
		case MODELNODETYPE_REORDER:
			modelUpdateReorderRelations(model, node);
			break;
		case MODELNODETYPE_TOGGLE:
			modelApplyToggleRelations(model, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			modelApplyHeadRelations(model, node);
			break;
		}
	}
}

void modelUpdateRelationsQuick(model *model, modelnode *parent)
{
	// The climb ends at the parent's parent, not at `parent`, so the walk also goes on to the
	// later siblings of `parent`. It does not enter nodes with a matrix of their own, and toggles
	// are not applied again.
	modelnode *end = parent->parent;
	modelnode *node = parent->child;

	while (node) {
		bool descend = true;
		u32 kind = NODEKIND(node);

		switch (kind) {
		case MODELNODETYPE_DISTANCE:
			modelUpdateDistanceRelations(model, node);
			break;
		case MODELNODETYPE_REORDER:
			modelUpdateReorderRelations(model, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			modelApplyHeadRelations(model, node);
			break;
		case MODELNODETYPE_CHRINFO:
		case MODELNODETYPE_POSITION:
		case MODELNODETYPE_POSITIONHELD:
			descend = false;
			break;
		default:
			if (kind >= 0x0b && kind <= 0x0f) {
				descend = false;
			}
			break;
		}

		// The child link is read after the switch because the relation may just have changed it.
		if (descend && node->child) {
			node = node->child;
			continue;
		}

		while (node) {
			if (node == end) {
				node = NULL;
				break;
			}
			if (node->next) {
				node = node->next;
				break;
			}
			node = node->parent;
		}
	}
}

void modelSetDistanceChecksDisabled(s32 disabled)
{
	g_ModelDistanceDisabled = disabled;
}

void modelSetDistanceScale(f32 scale)
{
	g_ModelDistanceScale = scale;
}
