#ifndef QV_LIB_MODEL_INTERNAL_H
#define QV_LIB_MODEL_INTERNAL_H
/*
 * Shared by the model files (model.cpp, model_matrices.cpp, model_anim.cpp,
 * model_render.cpp, modelasm.cpp): the node kind, the model code's full
 * turn and the one preorder walk over a node tree.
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

#endif
