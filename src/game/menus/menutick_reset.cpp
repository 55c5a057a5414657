/*
 * The stage reset of the menu state: no root, no background, empty stacks
 * and save queue, the blur buffer and the menu textures of the new stage,
 * and the preview-model areas (one per local menu on the training stage,
 * and the HUD piece with its start pose outside a match).
 */
#include <string.h>

#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menumodel.h"
#include "game/menutick.h"
#include "game/tex.h"
#include "launchsvc.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "romdata.h"
#include "system.h"

namespace {

constexpr u32 BLURBUFFER_LEN = 19200;
constexpr u32 PREVIEWAREA_LEN = 230400;
constexpr u32 HUDPIECEAREA_LEN = 76800;
constexpr u32 HUDPIECE_MODELFILE = 601;

void s_loadGeneralTexture(s32 index)
{
	if (g_TexGeneralConfigs) {
		texLoadFromConfig(&g_TexGeneralConfigs[index]);
	}
}

void s_loadMenuTextures(void)
{
	s_loadGeneralTexture(1);
	s_loadGeneralTexture(6);
	for (s32 i = 51; i <= 55; i++) {
		s_loadGeneralTexture(i);
	}
	if (g_Vars.stagenum == STAGE_CITRAINING) {
		for (s32 i = 12; i <= 33; i++) {
			s_loadGeneralTexture(i);
		}
		s_loadGeneralTexture(34);
		s_loadGeneralTexture(36);
		s_loadGeneralTexture(35);
	}
	if (g_Vars.mplayerisrunning) {
		s_loadGeneralTexture(35);
	}
}

/* The piece rests at the same place, turned half round, in both the
 * current and the target pose, so it starts without easing. */
void s_resetHudPiece(void)
{
	menumodel *m = &g_MenuData.hudpiece;
	menuResetModel(m, HUDPIECEAREA_LEN, 1);
	// Data without the piece's model file (the project's synthetic images)
	// would make its load a fatal missing-file error: the piece is then
	// simply not shown.
	const char *name = romdataFileGetName(HUDPIECE_MODELFILE);
	if (name && name[0]) {
		m->newparams = HUDPIECE_MODELFILE;
	} else {
		static bool s_logged;
		if (!s_logged) {
			s_logged = true;
			sysLogPrintf(LOG_WARNING, "MENU: HUD piece model file %u is not in the file table; the piece is not shown",
				HUDPIECE_MODELFILE);
		}
		m->newparams = 0;
	}
	m->currotx = m->newrotx = 0.0f;
	m->curroty = m->newroty = -3.1415927f;
	m->currotz = m->newrotz = 0.0f;
	m->curposx = m->newposx = -205.5f;
	m->curposy = m->newposy = 244.7f;
	m->curposz = m->newposz = 68.3f;
	m->curscale = m->newscale = 0.12209f;
	m->zoomtimer60 = 0;
	m->removingpiece = 0;
}

} // namespace

extern "C" void menuReset(void)
{
	var8009dfc0 = 0;
	g_BlurBuffer = (u16 *)mempAlloc(BLURBUFFER_LEN, MEMPOOL_STAGE);
	g_MenuData.gunmemreleased = 0;
	s_loadMenuTextures();

	for (menu &m : g_Menus) {
		m.menumodel.allocstart = nullptr;
	}
	g_MenuData.hudpiece.allocstart = nullptr;

	if (g_Vars.stagenum == STAGE_CITRAINING) {
		g_MissionConfig.iscoop = 0;
		g_MissionConfig.isanti = 0;
		g_MissionConfig.qvmode = 0;
	}
	if (!g_Vars.mplayerisrunning) {
		if (g_Vars.stagenum == STAGE_CITRAINING) {
			for (s32 i = 0; i < 4; i++) {
				menuResetModel(&g_Menus[i].menumodel, PREVIEWAREA_LEN, 1);
			}
		}
		s_resetHudPiece();
	}
	g_MenuData.hudpiecepending = 0;
	g_MenuData.hudpieceopening = 0;

	for (menu &m : g_Menus) {
		m.curdialog = nullptr;
		m.depth = 0;
		m.numdialogs = 0;
		m.rowend = 0;
		m.colend = 0;
		m.blockend = 0;
		m.bannernum = -1;
		memset(&m.scratch, 0, sizeof(m.scratch));
	}

	g_MenuData.prevmenuroot = -1;
	g_MenuData.prevmenudialog = nullptr;
	g_MenuData.count = 0;
	g_MenuData.root = 0;
	g_MenuData.bgfrac = 0;
	g_MenuData.bg = MENUBG_NONE;
	g_MenuData.nextbg = 255;
	g_MenuData.isdialogopen = 0;
	g_MenuData.bannernum = -1;
	memset(g_MenuData.savequeue, 255, sizeof(g_MenuData.savequeue));
	g_MenuData.savequeuelen = 0;
	g_MenuData.savequeuetimer = 0;
}
