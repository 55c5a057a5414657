/*
 * The per-stage model and animation pools.
 *
 * One stage-pool block holds the binding records, the model and animation
 * slots and the rw data of the two small tiers; a type-3 binding receives
 * its 384-word block the first time it is taken and keeps it for the stage.
 * Each binding records the length of the block it really holds (4, 52 or
 * 384 words), so slot reuse and head attachment never put a larger model's
 * data into a small block.
 */
#include "game/modelmgr.h"

#include <string.h>

#include "assetcatalog_svc.h"
#include "game/weapontypes.h"
#include "lib/memp.h"
#include "system.h"

extern "C" {

model *g_ModelSlots;
anim *g_AnimSlots;
modelrwdatabinding *g_ModelRwdataBindings[3];
s32 g_MaxModels;
s32 g_MaxAnims;
s32 g_ModelNumObjs;
s32 g_ModelNumChrs;
s32 g_ModelIsLvResetting;
s32 g_ModelMostType1;
s32 g_ModelMostType2;
s32 g_ModelMostType3;
s32 g_ModelMostModels;
s32 g_ModelMostAnims;

/* The stage's model loader (stage setup); returns what it reports. */
s32 setupLoadModeldef(s32 modelnum);

}

namespace {

const s32 kCounts[3] = {MODELMGR_NUM_TYPE1, MODELMGR_NUM_TYPE2, MODELMGR_NUM_TYPE3};
const s32 kWords[3] = {MODELMGR_TYPE1_WORDS, MODELMGR_TYPE2_WORDS, MODELMGR_TYPE3_WORDS};

// One past the highest binding, model slot and animation slot handed out since the pools were made: every entry
// above stays as the pools were cleared, so the per-tick counts stop there instead of walking thousands of them.
s32 s_BindingTop[3];
s32 s_ModelTop;
s32 s_AnimTop;

void s_raise(s32 *top, s32 index)
{
	if (index + 1 > *top) {
		*top = index + 1;
	}
}

u32 s_align16(u32 n)
{
	return (n + 15) & ~15u;
}

void s_clearSlot(model *m)
{
	memset(m, 0, sizeof(*m));
	m->rwdatalen = -1;
}

/* A fallback block of `words` words from the stage pool (null when the pool is out). */
u32 *s_stageBlock(s32 words)
{
	return (u32 *)mempAlloc(s_align16((u32)words * 4), MEMPOOL_STAGE);
}

/* The first free binding of tier t (for type 3 only those already holding a block when kept). */
modelrwdatabinding *s_freeBinding(s32 t, bool withBlock)
{
	modelrwdatabinding *b = g_ModelRwdataBindings[t];
	if (!b) {
		return nullptr;
	}
	for (s32 i = 0; i < kCounts[t]; i++) {
		if (!b[i].model && (!withBlock || b[i].rwdata)) {
			s_raise(&s_BindingTop[t], i);
			return &b[i];
		}
	}
	return nullptr;
}

bool s_release(model *m)
{
	for (s32 t = 0; t < 3; t++) {
		modelrwdatabinding *b = g_ModelRwdataBindings[t];
		for (s32 i = 0; b && i < kCounts[t]; i++) {
			if (b[i].model == m) {
				b[i].model = nullptr;
				return true;
			}
		}
	}
	return false;
}

} // namespace

extern "C" {

void modelmgrAllocateSlots(s32 numobjs, s32 numchrs)
{
	g_ModelNumObjs = numobjs;
	g_ModelNumChrs = numchrs;
	g_MaxModels = numobjs + numchrs + 100;
	g_MaxAnims = numchrs + 20;
	s_BindingTop[0] = s_BindingTop[1] = s_BindingTop[2] = s_ModelTop = s_AnimTop = 0;
	if (g_MaxModels < 0) g_MaxModels = 0;
	if (g_MaxAnims < 0) g_MaxAnims = 0;

	const u32 bindings = s_align16((u32)(MODELMGR_NUM_TYPE1 + MODELMGR_NUM_TYPE2 + MODELMGR_NUM_TYPE3) * sizeof(modelrwdatabinding));
	const u32 models = s_align16((u32)g_MaxModels * sizeof(model));
	const u32 anims = s_align16((u32)g_MaxAnims * sizeof(anim));
	const u32 rw = (u32)(MODELMGR_NUM_TYPE1 * MODELMGR_TYPE1_WORDS + MODELMGR_NUM_TYPE2 * MODELMGR_TYPE2_WORDS) * 4;
	const u32 total = bindings + models + anims + rw;

	sysLogPrintf(LOG_NOTE, "MODELMGR: AllocateSlots numobjs=%d numchrs=%d => g_MaxModels=%d g_MaxAnims=%d", numobjs,
		numchrs, g_MaxModels, g_MaxAnims);
	sysLogPrintf(LOG_NOTE, "MODELMGR: Pool sizes type1=%d type2=%d type3=%d spare=%d totalsize=%d bytes",
		MODELMGR_NUM_TYPE1, MODELMGR_NUM_TYPE2, MODELMGR_NUM_TYPE3, 80, (s32)total);

	u8 *p = (u8 *)mempAlloc(total, MEMPOOL_STAGE);
	if (!p) {
		// Without the block there are no pools: every instantiation fails cleanly.
		sysLogPrintf(LOG_ERROR, "MODELMGR: stage pool cannot hold the model pools (%u bytes)", total);
		g_ModelSlots = nullptr;
		g_AnimSlots = nullptr;
		g_ModelRwdataBindings[0] = g_ModelRwdataBindings[1] = g_ModelRwdataBindings[2] = nullptr;
		g_MaxModels = g_MaxAnims = 0;
		return;
	}
	memset(p, 0, total);
	g_ModelRwdataBindings[0] = (modelrwdatabinding *)p;
	g_ModelRwdataBindings[1] = g_ModelRwdataBindings[0] + MODELMGR_NUM_TYPE1;
	g_ModelRwdataBindings[2] = g_ModelRwdataBindings[1] + MODELMGR_NUM_TYPE2;
	g_ModelSlots = (model *)(p + bindings);
	g_AnimSlots = (anim *)(p + bindings + models);
	u32 *words = (u32 *)(p + bindings + models + anims);
	for (s32 i = 0; i < MODELMGR_NUM_TYPE1; i++, words += MODELMGR_TYPE1_WORDS) {
		g_ModelRwdataBindings[0][i].rwdata = words;
	}
	for (s32 i = 0; i < MODELMGR_NUM_TYPE2; i++, words += MODELMGR_TYPE2_WORDS) {
		g_ModelRwdataBindings[1][i].rwdata = words;
	}
	for (s32 i = 0; i < g_MaxModels; i++) {
		s_clearSlot(&g_ModelSlots[i]);
	}
	for (s32 i = 0; i < g_MaxAnims; i++) {
		g_AnimSlots[i].animnum = -1;
	}
	g_ModelMostType1 = g_ModelMostType2 = g_ModelMostType3 = g_ModelMostModels = g_ModelMostAnims = 0;
}

s32 modelmgrCanSlotFitRwdata(model *slot, modeldef *def)
{
	if (def->rwdatalen <= 0) {
		return 1;
	}
	return slot->rwdatas && slot->rwdatalen >= def->rwdatalen ? 1 : 0;
}

anim *modelmgrInstantiateAnim(void)
{
	for (s32 i = 0; g_AnimSlots && i < g_MaxAnims; i++) {
		if (g_AnimSlots[i].animnum == -1) {
			s_raise(&s_AnimTop, i);
			return &g_AnimSlots[i];
		}
	}
	return nullptr;
}

void modelmgrFreeAnim(anim *a)
{
	if (a) {
		a->animnum = -1;
	}
}

void modelmgrFreeModel(model *m)
{
	if (!m) {
		return;
	}
	if (s_release(m)) {
		m->rwdatas = nullptr;
		m->rwdatalen = -1;
	}
	// A stage-pool block stays with the slot for reuse.
	if (m->anim) {
		modelmgrFreeAnim(m->anim);
		m->anim = nullptr;
	}
	m->definition = nullptr;
}

model *modelmgrInstantiateModel(modeldef *def, s32 withanim)
{
	if (!def) {
		sysLogPrintf(LOG_ERROR, "MODELMGR: NULL modeldef in modelmgrInstantiateModel -- returning NULL");
		return nullptr;
	}
	const s32 n = def->rwdatalen;
	model *m = nullptr;
	u32 *rw = nullptr;
	s32 len = -1;

	if (!g_ModelIsLvResetting) {
		for (s32 i = 0; g_ModelSlots && i < g_MaxModels; i++) {
			if (!g_ModelSlots[i].definition && modelmgrCanSlotFitRwdata(&g_ModelSlots[i], def)) {
				s_raise(&s_ModelTop, i);
				m = &g_ModelSlots[i];
				rw = m->rwdatas;
				len = m->rwdatalen;
				break;
			}
		}
	}
	if (!m) {
		for (s32 i = 0; g_ModelSlots && i < g_MaxModels; i++) {
			if (!g_ModelSlots[i].definition) {
				s_raise(&s_ModelTop, i);
				m = &g_ModelSlots[i];
				break;
			}
		}
		if (!m) {
			m = (model *)mempAlloc(s_align16(sizeof(model)), MEMPOOL_STAGE);
			if (!m) {
				return nullptr;
			}
			s_clearSlot(m);
		}

		if (g_ModelIsLvResetting) {
			if (n > 0) {
				rw = s_stageBlock(n);
				len = n;
			}
		} else {
			modelrwdatabinding *b = nullptr;
			s32 tier = -1;
			if (n >= MODELMGR_TYPE3_WORDS) {
				sysLogPrintf(LOG_WARNING,
					"MODELMGR: rwdatalen=%d exceeds max type 3 capacity (%d words) - cannot use binding pools", n,
					MODELMGR_TYPE3_WORDS);
			} else {
				if (n < 5 && (b = s_freeBinding(0, false))) {
					tier = 0;
				} else if (n < 53 && (b = s_freeBinding(1, false))) {
					tier = 1;
				} else if ((b = s_freeBinding(2, true))) {
					tier = 2;
				} else if ((b = s_freeBinding(2, false))) {
					b->rwdata = s_stageBlock(MODELMGR_TYPE3_WORDS);
					tier = b->rwdata ? 2 : -1;
					if (tier < 0) {
						b = nullptr;
					}
				}
				if (!b && n > 0) {
					sysLogPrintf(LOG_WARNING,
						"MODELMGR: All rwdata binding pools exhausted (type1=%d type2=%d type3=%d) for rwdatalen=%d - heap fallback",
						MODELMGR_NUM_TYPE1, MODELMGR_NUM_TYPE2, MODELMGR_NUM_TYPE3, n);
				}
			}
			if (b) {
				b->model = m;
				rw = b->rwdata;
				len = kWords[tier];
			} else {
				len = n < MODELMGR_TYPE3_WORDS ? MODELMGR_TYPE3_WORDS : n;
				rw = s_stageBlock(len);
				if (!rw) {
					len = -1;
				}
			}
		}
		if (n > 0 && !rw) {
			// The stage pool is out: no instance rather than one writing past its data.
			sysLogPrintf(LOG_ERROR, "MODELMGR: no room for %d words of instance data", n);
			m->definition = nullptr;
			return nullptr;
		}
	}

	anim *a = nullptr;
	if (withanim) {
		a = modelmgrInstantiateAnim();
		if (!a) {
			m->definition = def; // so the release below finds a held model
			m->rwdatas = rw;
			m->rwdatalen = (s16)len;
			m->anim = nullptr;
			modelmgrFreeModel(m);
			return nullptr;
		}
		animInit(a);
	}
	modelInit(m, def, rw, 1);
	m->anim = a;
	m->rwdatalen = (s16)len;
	return m;
}

model *modelmgrInstantiateModelWithoutAnim(modeldef *def)
{
	return modelmgrInstantiateModel(def, 0);
}

model *modelmgrInstantiateModelWithAnim(modeldef *def)
{
	return modelmgrInstantiateModel(def, 1);
}

void modelmgrAttachHead(model *m, modelnode *node, modeldef *headdef)
{
	if (!m || !node || !headdef || !m->definition) {
		return;
	}
	modeldef *body = m->definition;
	const s32 need = body->rwdatalen + (headdef->rwdatalen > 0 ? headdef->rwdatalen : 0);
	if (m->rwdatas && need > m->rwdatalen) {
		sysLogPrintf(LOG_WARNING, "MODELMGR: head not attached: %d words of instance data in a %d-word block", need,
			m->rwdatalen);
		return;
	}
	const s32 before = body->rwdatalen;
	if (modelAttachHead(m, body, node, headdef) > 0 && m->rwdatas) {
		(void)before;
		modelInitRwData(m, headdef->rootnode);
	}
}

void modelmgrPrintCounts(void)
{
	s32 used[3] = {0, 0, 0};
	for (s32 t = 0; t < 3; t++) {
		for (s32 i = 0; g_ModelRwdataBindings[t] && i < kCounts[t] && i < s_BindingTop[t]; i++) {
			used[t] += g_ModelRwdataBindings[t][i].model ? 1 : 0;
		}
	}
	s32 models = 0, anims = 0;
	for (s32 i = 0; g_ModelSlots && i < g_MaxModels && i < s_ModelTop; i++) {
		models += g_ModelSlots[i].definition ? 1 : 0;
	}
	for (s32 i = 0; g_AnimSlots && i < g_MaxAnims && i < s_AnimTop; i++) {
		anims += g_AnimSlots[i].animnum != -1 ? 1 : 0;
	}
	if (used[0] > g_ModelMostType1) g_ModelMostType1 = used[0];
	if (used[1] > g_ModelMostType2) g_ModelMostType2 = used[1];
	if (used[2] > g_ModelMostType3) g_ModelMostType3 = used[2];
	if (models > g_ModelMostModels) g_ModelMostModels = models;
	if (anims > g_ModelMostAnims) g_ModelMostAnims = anims;
}

void modelmgrReset(void)
{
	g_MaxModels = 0;
	g_MaxAnims = 0;
}

void modelmgrSetLvResetting(s32 value)
{
	g_ModelIsLvResetting = value;
}

s32 modelmgrLoadProjectileModeldefs(s32 weaponnum)
{
	weapon *w = catalogManagerGetWeaponByIndex(weaponnum);
	if (!w) {
		return 0;
	}
	s32 result = 0;
	for (weaponfunc *f : w->functions) {
		if (!f) {
			continue;
		}
		s32 num = -1;
		if (f->type == 0x201) {
			num = ((weaponfunc_shootprojectile *)f)->projectilemodelnum;
		} else if (f->type == 2) {
			num = ((weaponfunc_throw *)f)->projectilemodelnum;
		}
		if (num >= 0) {
			result |= setupLoadModeldef(num);
		}
	}
	return result;
}

} // extern "C"
