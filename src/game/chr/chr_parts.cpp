/*
 * A character's environment colour and the switches of its model parts:
 * the visor of a head, any part the AI lists toggle, the screens of the
 * Dr Zudedo body. A switch is the first word of a part's per-instance
 * data. The character drawing (chr_render.cpp) sets them as it draws.
 *
 * Index:
 *   [SECTION] part look-ups
 *   [SECTION] environment colour
 *   [SECTION] part switches
 */
#include <string.h>

#include "chr_render_local.h"
#include "game/body.h"
#include "game/chr.h"
#include "lib/model.h"

u8 var80062a48[3] = {64, 10, 10};

extern "C" {

// [SECTION] part look-ups

/* The switch word of a part: the first word of its per-instance data. Only nodes whose data start with a switch
 * have one. A node without data of its own would be handed the model's first words, and a display list's or head
 * spot's data are pointers: a model from a mod may put such a node at a switched part number, and writing there
 * would break another node's vertex or head pointer. */
u32 *chrPartSwitch(model *m, modeldef *def, s32 partnum)
{
	modelnode *node = def ? modelGetPart(def, partnum) : nullptr;
	if (!node || !node->rodata) {
		return nullptr;
	}
	switch (node->type & 0xff) {
	case MODELNODETYPE_TOGGLE:
	case MODELNODETYPE_DISTANCE:
	case MODELNODETYPE_REORDER:
	case MODELNODETYPE_0B:
	case MODELNODETYPE_CHRGUNFIRE:
		return (u32 *)modelGetNodeRwData(m, node);
	default:
		return nullptr;
	}
}

/* The head definition a body's head spot (part 4) holds, with the head spot's data. */
modelrwdata_headspot *chrHeadSpot(chrdata *chr)
{
	model *m = chr->model;
	if (!m || !m->definition || m->definition->skel != g_SkelChr) {
		return nullptr;
	}
	modelnode *spot = modelGetPart(m->definition, 4);
	if (!spot || (spot->type & 0xff) != MODELNODETYPE_HEADSPOT) {
		return nullptr;
	}
	modelrwdata_headspot *rw = (modelrwdata_headspot *)modelGetNodeRwData(m, spot);
	return rw && rw->headmodeldef ? rw : nullptr;
}

// [SECTION] environment colour

void chr0f0246e4(u8 *colour)
{
	memcpy(var80062a48, colour, 3);
}

void chr0f024708(u8 *out)
{
	memcpy(out, var80062a48, 3);
}

// [SECTION] part switches

void chrSetHudpieceVisible(chrdata *chr, s32 visible)
{
	modelrwdata_headspot *head = chr ? chrHeadSpot(chr) : nullptr;
	if (u32 *visor = head ? chrPartSwitch(chr->model, head->headmodeldef, 4) : nullptr) {
		*visor = visible;
	}
}

void chrToggleModelPart(chrdata *chr, s32 partnum)
{
	if (!chr || !chr->model || !chr->model->definition) {
		return;
	}
	if (u32 *sw = chrPartSwitch(chr->model, chr->model->definition, partnum)) {
		*sw = *sw == 0 ? 1 : 0;
	}
}

void chrSetDrZudedoImages(chrdata *chr, s32 imageleft, s32 imageright)
{
	if (!chr || !chr->model || !chr->model->definition || imageleft < 0 || imageleft > 5 || imageright < 0
		|| imageright > 5) {
		return;
	}
	for (s32 i = 0; i < 6; i++) {
		if (u32 *left = chrPartSwitch(chr->model, chr->model->definition, i)) {
			*left = i == imageleft;
		}
		if (u32 *right = chrPartSwitch(chr->model, chr->model->definition, i + 6)) {
			*right = i == imageright;
		}
	}
}

} // extern "C"
