#ifndef QV_GAME_MODELMGR_H
#define QV_GAME_MODELMGR_H
/*
 * The per-stage model and animation pools: model slots, animation slots and
 * three tiers of per-instance data blocks (4, 52 and 384 words) bound to
 * models on demand, all from one stage-pool block, with stage-pool blocks
 * as the fallback.
 */
#include "types.h"
#include "lib/model.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MODELMGR_NUM_TYPE1 80
#define MODELMGR_NUM_TYPE2 320
#define MODELMGR_NUM_TYPE3 4500
#define MODELMGR_TYPE1_WORDS 4
#define MODELMGR_TYPE2_WORDS 52
#define MODELMGR_TYPE3_WORDS 384

typedef struct modelrwdatabinding {
	model *model; /* holder, null when free */
	u32 *rwdata;
} modelrwdatabinding;

extern model *g_ModelSlots;
extern anim *g_AnimSlots;
extern modelrwdatabinding *g_ModelRwdataBindings[3];
extern s32 g_MaxModels;
extern s32 g_MaxAnims;
extern s32 g_ModelNumObjs;
extern s32 g_ModelNumChrs;
extern s32 g_ModelIsLvResetting;
extern s32 g_ModelMostType1;
extern s32 g_ModelMostType2;
extern s32 g_ModelMostType3;
extern s32 g_ModelMostModels;
extern s32 g_ModelMostAnims;

void modelmgrAllocateSlots(s32 numobjs, s32 numchrs);
model *modelmgrInstantiateModel(modeldef *def, s32 withanim);
model *modelmgrInstantiateModelWithoutAnim(modeldef *def);
model *modelmgrInstantiateModelWithAnim(modeldef *def);
void modelmgrFreeModel(model *m);
anim *modelmgrInstantiateAnim(void);
void modelmgrFreeAnim(anim *a);
s32 modelmgrCanSlotFitRwdata(model *slot, modeldef *def);
void modelmgrAttachHead(model *m, modelnode *node, modeldef *headdef);
void modelmgrPrintCounts(void);
void modelmgrReset(void);
void modelmgrSetLvResetting(s32 value);
s32 modelmgrLoadProjectileModeldefs(s32 weaponnum);

#ifdef __cplusplus
}
#endif

#endif
