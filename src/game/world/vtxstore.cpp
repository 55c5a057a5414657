/*
 * The vertex store: private vertex and colour copies of deformed models.
 *
 * Models draw from their shared vertex and colour data; a bruised character
 * or a damaged object needs private copies of some nodes' data. The store
 * hands out blocks from the game heap under a budget per kind (character and
 * object vertices, character and object colours) with a fixed number of
 * entries, counts references so that equal object copies can share one
 * block, merges such copies when the object budget runs low and, when a
 * request fails, sets dead bodies to fade so that their copies come back.
 *
 * A block holds count x 12 bytes rounded up to 16; colour blocks are sized
 * the same way. Entries live in the stage pool; blocks are heap memory given
 * back by vtxstoreFree.
 */
#include "game/vtxstore.h"

#include <string.h>

#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/player.h"
#include "lib/mema.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

extern "C" {

vtxstoretype g_VtxstoreTypes[4] = {
	{200000, 4096, 200000, 4096, 0, 0, 500, 20, 12, nullptr, 0, 0, 0},
	{1500, 40, 500, 20, 0, 0, 500, 20, 12, nullptr, 0, 0, 0},
	{200000, 4096, 200000, 4096, 0, 0, 1000, 20, 4, nullptr, 0, 0, 0},
	{1500, 40, 500, 20, 0, 0, 500, 20, 4, nullptr, 0, 0, 0},
};

} // extern "C"

static inline u64 s_blockBytes(s32 count)
{
	return ((u64)count * 12 + 15) & ~15ull;
}

extern "C" void vtxstoreReset(void)
{
	s32 numplayers = 0;
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		numplayers += g_Vars.players[i] != nullptr;
	}
	const bool special = g_Vars.stagenum >= 0x5a && g_Vars.stagenum <= 0x5c;

	for (vtxstoretype &t : g_VtxstoreTypes) {
		s32 budget, entries;
		if (numplayers >= 2) {
			budget = t.valifmp;
			entries = t.numifmp;
		} else if (special) {
			budget = t.valifspecial;
			entries = t.numifspecial;
		} else {
			budget = t.valifsp;
			entries = t.numifsp;
		}

		t.unk24 = nullptr;
		if (entries > 0) {
			const u32 bytes = ((u32)entries * (u32)sizeof(var8007e3d0_data) + 15) & ~15u;
			t.unk24 = (var8007e3d0_data *)mempAlloc(bytes, MEMPOOL_STAGE);
			if (!t.unk24) {
				// mempAlloc has said why; this kind hands out nothing this stage.
				entries = 0;
				budget = 0;
			} else {
				memset(t.unk24, 0, bytes);
			}
		}
		t.numallocated = entries;
		t.val1 = t.val2 = budget;
	}
}

/* Sets up to six dead, unseen bodies to fade so that later requests can succeed. */
static void s_fadeCorpses(void)
{
	chrdata *kept[6];
	s32 numkept = 0;
	const s32 numslots = g_ChrSlots ? g_NumChrSlots : 0;

	for (s32 i = 0; i < numslots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (chr->model && chr->prop && !(chr->prop->flags & PROPFLAG_ONSCREENLASTFRAME) && chr->actiontype == ACT_DEAD
				&& chr->act_dead.fadewheninvis == 0) {
			if (numkept < 6) {
				kept[numkept++] = chr;
			} else {
				const u32 place = rngRandom() % 6;
				chrFadeCorpseWhenOffScreen(kept[place]);
				kept[place] = chr;
			}
		}
	}

	bool used[6] = {};
	for (s32 n = numkept / 2; n > 0; n--) {
		u32 place;
		do {
			place = rngRandom() % (u32)numkept;
		} while (used[place]);
		used[place] = true;
		chrFadeCorpseWhenOffScreen(kept[place]);
	}
}

extern "C" void *vtxstoreAllocate(s32 count, s32 index, modelnode *node, s32 level)
{
	if (index < 0 || index > 3 || count <= 0) {
		return nullptr;
	}
	vtxstoretype &t = g_VtxstoreTypes[index];

	if (t.val2 >= count && t.unk24) {
		for (s32 i = 0; i < t.numallocated; i++) {
			var8007e3d0_data &e = t.unk24[i];
			if (e.unk0e != 0) {
				continue;
			}
			void *block = memaAlloc(s_blockBytes(count));
			if (!block) {
				return nullptr;
			}
			e.unk00 = block;
			e.count = (s16)count;
			e.unk0e = 1;
			e.node = node;
			e.level = level;
			t.val2 -= count;
			return block;
		}
	}

	s_fadeCorpses();
	return nullptr;
}

static void s_release(vtxstoretype &t, var8007e3d0_data &e)
{
	memaFree(e.unk00, s_blockBytes(e.count));
	t.val2 += e.count;
	e.unk00 = nullptr;
	e.node = nullptr;
	e.level = 0;
	e.count = 0;
	e.unk0e = 0;
}

extern "C" void vtxstoreFree(s32 type, void *block)
{
	if (type < 0 || type > 3 || !block || !g_VtxstoreTypes[type].unk24) {
		return;
	}
	vtxstoretype &t = g_VtxstoreTypes[type];
	for (s32 i = 0; i < t.numallocated; i++) {
		var8007e3d0_data &e = t.unk24[i];
		if (e.unk0e > 0 && e.unk00 == block) {
			if (--e.unk0e == 0) {
				s_release(t, e);
			}
			return;
		}
	}
}

extern "C" void vtxstoreTick(void)
{
	vtxstoretype &t = g_VtxstoreTypes[VTXSTORETYPE_OBJVTX];
	if (!t.unk24 || t.val2 >= (t.val1 >> 2)) {
		return;
	}

	for (s32 i = 0; i < t.numallocated; i++) {
		var8007e3d0_data &a = t.unk24[i];
		for (s32 j = i + 1; a.unk0e > 0 && j < t.numallocated; j++) {
			var8007e3d0_data &b = t.unk24[j];
			if (b.unk0e > 0 && a.node == b.node && a.level == b.level) {
				vtxstoreFixRefs(b.unk00, a.unk00);
				a.unk0e += b.unk0e;
				b.unk0e = 0;
				s_release(t, b);
			}
		}
	}

	if (t.val2 < (t.val1 >> 2)) {
		func0f091030();
	}
}

/* Repoints the vertex blocks of one model's display-list nodes, walking the branches in use. */
static void s_fixModel(model *mdl, void *find, void *replacement)
{
	if (!mdl->definition) {
		return;
	}
	modelnode *node = mdl->definition->rootnode;
	while (node) {
		switch (node->type & 0xff) {
		case MODELNODETYPE_DISTANCE:
			modelApplyDistanceRelations(mdl, node);
			break;
		case MODELNODETYPE_TOGGLE:
			modelApplyToggleRelations(mdl, node);
			break;
		case MODELNODETYPE_HEADSPOT:
			modelApplyHeadRelations(mdl, node);
			break;
		case MODELNODETYPE_DL: {
			modelrwdata_dl *rw = (modelrwdata_dl *)modelGetNodeRwData(mdl, node);
			if (rw && (void *)rw->vertices == find) {
				rw->vertices = (Vtx *)replacement;
			}
			break;
		}
		default:
			break;
		}

		if (node->child) {
			node = node->child;
			continue;
		}
		while (node && !node->next) {
			node = node->parent;
		}
		if (node) {
			node = node->next;
		}
	}
}

extern "C" void vtxstoreFixRefs(void *find, void *replacement)
{
	// The whole chain, paused props too: a paused object may still draw from the block being merged away.
	s32 steps = 0;
	for (prop *p = g_Vars.activeprops; p && steps <= g_Vars.maxprops; p = p->next, steps++) {
		if (p->type == PROPTYPE_OBJ && p->obj && p->obj->model) {
			s_fixModel(p->obj->model, find, replacement);
		}
	}
}
