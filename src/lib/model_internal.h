#ifndef QV_LIB_MODEL_INTERNAL_H
#define QV_LIB_MODEL_INTERNAL_H
/*
 * Shared by the model files (model.cpp, model_matrices.cpp, model_anim.cpp,
 * model_render.cpp, modelasm.cpp): the node kind, the model code's full
 * turn, the one preorder walk over a node tree and a node's matrix index.
 */
#include "lib/model.h"

/* Every kind test compares the low 8 bits of a node's type. */
#define NODEKIND(node) ((node)->type & 0xff)

/* A full turn as the model code's angles wrap at it. */
#define MODEL_TURN 6.282185f

/*
 * One preorder step: the child if any (unless skipchildren, which steps over
 * the node's subtree), else the next sibling of the node or of its nearest
 * ancestor that has one. The walk ends (null) when the climb reaches `end`
 * (a subtree walk passes its start's parent) or runs out of parents (a
 * whole-tree walk passes the root).
 */
static inline modelnode *modelWalkStep(modelnode *node, modelnode *end, bool skipchildren = false)
{
	if (!skipchildren && node->child) {
		return node->child;
	}

	while (node) {
		if (node == end) {
			return NULL;
		}

		if (node->next) {
			return node->next;
		}

		node = node->parent;
	}

	return NULL;
}

/*
 * The matrix index a node is drawn with: that of its nearest matrix node
 * (itself or an ancestor: a character root, a position or a held position),
 * -1 when there is none. Inline because the hit walk asks it for every box
 * of every prop on screen; modelFindNodeMtxIndex is this.
 */
static inline s32 modelNodeMtxIndex(modelnode *node, s32 which)
{
	for (; node; node = node->parent) {
		const u32 kind = NODEKIND(node);

		if (kind != MODELNODETYPE_CHRINFO && kind != MODELNODETYPE_POSITION && kind != MODELNODETYPE_POSITIONHELD) {
			continue;
		}

		if (!node->rodata) {
			return -1;
		}

		switch (kind) {
		case MODELNODETYPE_CHRINFO:
			return node->rodata->chrinfo.mtxindex;
		case MODELNODETYPE_POSITIONHELD:
			return node->rodata->positionheld.mtxindex;
		default:
			if (which == MODELNODEFLAG_HALFROT) return node->rodata->position.mtxindexes[1];
			if (which == MODELNODEFLAG_HALFYAW) return node->rodata->position.mtxindexes[2];
			return node->rodata->position.mtxindexes[0];
		}
	}

	return -1;
}

#endif
