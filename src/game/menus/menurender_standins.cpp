/*
 * Least forms of what the menu render pass and the menu model previews call
 * of subsystems not built yet (declared in game/menurender.h and
 * game/menumodel.h). All are weak: the real service replaces its stand-in
 * wherever it is linked.
 */
#include "game/menu.h"
#include "game/menumodel.h"
#include "game/menugfx.h"
#include "game/menurender.h"
#include "net.h"
#include "standin.h"

#define WEAK __attribute__((weak))

extern "C" {

/* STANDIN (data): the network session's local client, for programs and
 * tests linked without the network library. */
WEAK netclient *g_NetLocalClient;

WEAK Gfx *playerRenderHealthBar(Gfx *gdl)
{
	LINK_FALLBACK();
	return gdl;
}

WEAK void playerUnpause(void)
{
	LINK_FALLBACK();
}

/* The drone's own (eyespy.cpp) for programs without it: no drone is steered. */
WEAK s32 eyespyIsActive(struct eyespy *eyespy)
{
	LINK_FALLBACK();
	(void)eyespy;
	return 0;
}

/* The GUI's preview (qvgui_charpreview.cpp) for programs without the GUI: nothing is ever pending. */
WEAK Gfx *qvguiCharPreviewRenderGBI(Gfx *gdl, struct menu *menu)
{
	LINK_FALLBACK();
	(void)menu;
	return gdl;
}

WEAK s32 qvguiCharPreviewNeedsMenuModel(void)
{
	LINK_FALLBACK();
	return 0;
}

WEAK void challengeUnsetCurrent(void)
{
	LINK_FALLBACK();
}

WEAK s32 bgunChangeGunMem(s32 owner)
{
	LINK_FALLBACK();
	(void)owner;
	return 1;
}

WEAK u32 bgunCalculateGunMemCapacity(void)
{
	LINK_FALLBACK();
	return MENUGFX_PARTICLE_ARRAY_SIZE;
}

WEAK void bodyCalculateHeadOffset(struct modeldef *headmodeldef, s32 headnum, s32 bodynum)
{
	LINK_FALLBACK();
	(void)headmodeldef;
	(void)headnum;
	(void)bodynum;
}

/* Until the characters attach heads, the body alone. */
WEAK struct model *body0f02ce8c(s32 bodynum, s32 headnum, struct modeldef *bodymodeldef,
	struct modeldef *headmodeldef, s32 sunglasses, struct model *model, s32 isplayer, s32 varyheight)
{
	LINK_FALLBACK();
	(void)bodynum;
	(void)headnum;
	(void)bodymodeldef;
	(void)headmodeldef;
	(void)sunglasses;
	(void)isplayer;
	(void)varyheight;
	return model;
}

WEAK struct modelrodata_bbox *modelFindBboxRodata(struct model *model)
{
	LINK_FALLBACK();
	(void)model;
	return nullptr;
}

/* STANDIN (data): the character skeleton record, for programs linked
 * without the model loader. */
WEAK struct skeleton *g_SkelChr;

/* Programs and tests linked without the model loader: a request is absorbed
 * and an animation plays out at once, so the HUD piece still opens and
 * retracts; nothing is drawn. */
WEAK Gfx *menuRenderModel(Gfx *gdl, struct menumodel *menumodel, s32 modeltype)
{
	LINK_FALLBACK();
	(void)modeltype;
	if (menumodel->newparams) {
		menumodel->curparams = menumodel->newparams;
		menumodel->newparams = 0;
	}
	menumodel->newanimnum = 0;
	menumodel->curanimnum = 0;
	return gdl;
}

}
