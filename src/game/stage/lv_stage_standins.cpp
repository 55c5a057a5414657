/*
 * Least forms of what the stage's reset, stop and tick call of subsystems
 * not built yet. All are weak: the real service replaces its stand-in
 * wherever it is linked. Each records its name (g_LvStandinRecorder), so
 * the order of a stage load can be checked before those subsystems exist.
 */
#include "game/camera.h"
#include "game/pad.h"
#include "game/player.h"
#include "lib/vars.h"
#include "lv_stage_local.h"
#include "standin.h"

#define WEAK __attribute__((weak))

/* Both kinds record their call for the stage tests: a stand-in for a service
 * not built yet, a link fallback for one the program links from elsewhere. */
#define LV_STANDIN()                                                          \
	do {                                                                      \
		STANDIN();                                                            \
		lvStandinRecord(__func__);                                            \
	} while (0)

#define LV_LINK_FALLBACK()                                                    \
	do {                                                                      \
		LINK_FALLBACK();                                                      \
		lvStandinRecord(__func__);                                            \
	} while (0)

#define LV_VOID_(name, mark)                                                  \
	WEAK void name(void)                                                      \
	{                                                                         \
		mark();                                                               \
	}
#define LV_STANDIN_VOID(name) LV_VOID_(name, LV_STANDIN)
#define LV_FALLBACK_VOID(name) LV_VOID_(name, LV_LINK_FALLBACK)

#define LV_FALLBACK_STAGE(name)                                               \
	WEAK void name(s32 stagenum)                                              \
	{                                                                         \
		LV_LINK_FALLBACK();                                                   \
		(void)stagenum;                                                       \
	}

extern "C" {

void (*g_LvStandinRecorder)(const char *name);

void lvStandinRecord(const char *name)
{
	if (g_LvStandinRecorder) {
		g_LvStandinRecorder(name);
	}
}

WEAK s32 g_FileState;

// [SECTION] reset

LV_FALLBACK_VOID(psReset)
LV_FALLBACK_STAGE(bodiesReset)
LV_FALLBACK_VOID(smokeReset)
LV_FALLBACK_VOID(sparksReset)
LV_FALLBACK_VOID(shardsReset)
LV_FALLBACK_VOID(frReset)
LV_FALLBACK_VOID(dtReset)
LV_FALLBACK_VOID(htReset)
LV_FALLBACK_VOID(creditsReset)
LV_FALLBACK_VOID(portalsReset)
LV_FALLBACK_VOID(paksReset)
LV_FALLBACK_VOID(bootmenuReset)

// [SECTION] stop

WEAK void paksStop(s32 disablepolling)
{
	LV_LINK_FALLBACK();
	(void)disablepolling;
}

LV_FALLBACK_VOID(smokeStop)
LV_FALLBACK_VOID(shardsStop)
LV_FALLBACK_VOID(objsStop)
LV_FALLBACK_VOID(psStop)

// [SECTION] tick

WEAK s32 scenarioSourceLevelGraphRecordTick(const char *reason)
{
	LV_LINK_FALLBACK();
	(void)reason;
	return 0;
}

LV_FALLBACK_VOID(paksTick)
LV_FALLBACK_VOID(pakExecuteDebugOperations)
LV_FALLBACK_VOID(shardsTick)
LV_FALLBACK_VOID(sparksTick)
LV_FALLBACK_VOID(frTick)
LV_FALLBACK_VOID(dtTick)
LV_FALLBACK_VOID(htTick)

WEAK void chrUnsetStageFlag(struct chrdata *chr, u32 flag)
{
	LV_LINK_FALLBACK();
	(void)chr;
	(void)flag;
}

/* Programs without the training modes: no training runs, a zero flags byte. */
WEAK struct trainingdata *dtGetData(void)
{
	LV_LINK_FALLBACK();
	static u8 s_none[4];
	return (struct trainingdata *)s_none;
}

/* Programs built without the player's frame only set up the view. */
WEAK void playerTick(s32 arg0)
{
	LV_LINK_FALLBACK();
	(void)arg0;
	playerConfigureVi();
}

}

// [SECTION] render

extern "C" {

WEAK s32 var8009dfc0;

WEAK s32 frIsInTraining(void)
{
	LV_LINK_FALLBACK();
	return 0;
}

WEAK void func0f1a0924(struct prop *prop)
{
	LV_LINK_FALLBACK();
	(void)prop;
}

/* The stage loop links without the movement and character libraries in
 * some test programs; these answer "none" there. */
WEAK s32 bmoveIsInSightAimMode(void)
{
	LV_LINK_FALLBACK();
	return 0;
}

WEAK s32 chrIsDead(struct chrdata *chr)
{
	LV_LINK_FALLBACK();
	(void)chr;
	return 0;
}

/* The firing range's own (training_scripts.cpp) for programs without it: no target explodes on one hit. */
WEAK s32 frIsTargetOneHitExplodable(struct prop *prop)
{
	LV_LINK_FALLBACK();
	(void)prop;
	return 0;
}

LV_FALLBACK_VOID(propsTestForPickup)

/* The interaction library searches in the program; test programs without it find nothing to use (and record the
 * call, for the order of the render). */
WEAK struct prop *propFindForInteract(s32 eyespy)
{
	lvStandinRecord(__func__);
	(void)eyespy;
	return nullptr;
}

/* The view filters' own (bview.cpp) for programs without them: nothing drawn, so the frozen frame keeps the
 * previous frame's pixels. */
WEAK Gfx *bviewDrawMotionBlur(Gfx *gdl, u32 colour, u32 alpha)
{
	LV_LINK_FALLBACK();
	(void)colour;
	(void)alpha;
	return gdl;
}

WEAK s32 g_DebugScreenshotRgb;

WEAK void bviewSetMotionBlur(u32 blur)
{
	LV_LINK_FALLBACK();
	(void)blur;
}

WEAK s32 g_FrIsValidWeapon;
WEAK s32 var80075d60;

#define LV_GFX_(name, mark)                                                   \
	WEAK Gfx *name(Gfx *gdl)                                                  \
	{                                                                         \
		mark();                                                               \
		return gdl;                                                           \
	}
#define LV_STANDIN_GFX(name) LV_GFX_(name, LV_STANDIN)
#define LV_FALLBACK_GFX(name) LV_GFX_(name, LV_LINK_FALLBACK)

LV_FALLBACK_GFX(shardsRender)
LV_FALLBACK_GFX(sparksRender)
LV_FALLBACK_GFX(frRenderHud)

LV_FALLBACK_VOID(bviewClearMotionBlur)

/* Likewise for the use itself: nothing used. */
WEAK s32 currentPlayerInteract(s32 eyespy)
{
	lvStandinRecord(__func__);
	(void)eyespy;
	return 1;
}

WEAK Gfx *bviewDrawSlayerRocketInterlace(Gfx *gdl, u32 colour, u32 alpha)
{
	LV_LINK_FALLBACK();
	(void)colour;
	(void)alpha;
	return gdl;
}

WEAK Gfx *bviewDrawFilmInterlace(Gfx *gdl, u32 colour, u32 alpha)
{
	LV_LINK_FALLBACK();
	(void)colour;
	(void)alpha;
	return gdl;
}

LV_FALLBACK_GFX(bviewDrawHorizonScanner)

WEAK Gfx *bviewDrawStatic(Gfx *gdl, u32 colour, s32 alpha)
{
	LV_LINK_FALLBACK();
	(void)colour;
	(void)alpha;
	return gdl;
}

WEAK Gfx *bviewDrawZoomBlur(Gfx *gdl, u32 colour, s32 alpha, f32 scalex, f32 scaley)
{
	LV_LINK_FALLBACK();
	(void)colour;
	(void)alpha;
	(void)scalex;
	(void)scaley;
	return gdl;
}

WEAK Gfx *creditsDraw(Gfx *gdl)
{
	LV_LINK_FALLBACK();
	return gdl;
}

/* The GUI's preview for programs without the GUI. */
WEAK Gfx *qvguiCharPreviewRenderDirect(Gfx *gdl)
{
	LV_LINK_FALLBACK();
	return gdl;
}

// [SECTION] null forms for executables without the machines library

WEAK Gfx *propsRenderBeams(Gfx *gdl)
{
	return gdl;
}

}
