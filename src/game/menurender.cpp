/*
 * The menu render pass, least form: the hand-over of every visible dialog
 * to the GUI, which draws it with its registered screen in the GUI pass of
 * the same frame. The engine draws no dialog itself. Backgrounds, the HUD
 * piece, the health bar, banners and join prompts are drawn by the menu
 * drawing still to come; this pass only hands the dialogs over, in the
 * order the GUI expects them (a dialog sliding out before the current one).
 */
#include "game/menurender.h"

#include "game/menu.h"
#include "lib/vars.h"
#include "qvgui_hotswap.h"

static bool s_dialogVisible(const menudialog *d)
{
	return d->type != 0 || d->transitionfrac >= 0.0f;
}

extern "C" Gfx *menuRenderDialog(Gfx *gdl, menudialog *dialog, menu *menu, s32 lightweight)
{
	(void)lightweight;
	if (dialog && dialog->definition) {
		qvguiHotswapCheck(dialog->definition, dialog, menu);
	}
	return gdl;
}

extern "C" Gfx *menuRenderDialogs(Gfx *gdl)
{
	if (g_MpPlayerNum < 0 || g_MpPlayerNum >= MAX_MENUS) {
		return gdl;
	}
	menu *m = &g_Menus[g_MpPlayerNum];
	if (!m->curdialog) {
		return gdl;
	}
	if (g_MenuData.root != MENUROOT_MPPAUSE && g_MenuData.root != MENUROOT_MPENDSCREEN) {
		// The last visible dialog other than the current one, in layer then sibling order.
		menudialog *other = nullptr;
		for (s32 l = 0; l < m->depth && l < MENU_MAX_LAYERS; l++) {
			const menulayer &layer = m->layers[l];
			for (s32 s = 0; s < layer.numsiblings && s < MENU_MAX_SIBLINGS; s++) {
				menudialog *d = layer.siblings[s];
				if (d && d != m->curdialog && s_dialogVisible(d)) {
					other = d;
				}
			}
		}
		if (other) {
			gdl = menuRenderDialog(gdl, other, m, 0);
		}
	}
	return menuRenderDialog(gdl, m->curdialog, m, 0);
}

extern "C" Gfx *menuRender(Gfx *gdl)
{
	g_MpPlayerNum = 0;
	if (g_MenuData.count > 0) {
		if (g_MenuData.root == MENUROOT_MPPAUSE || g_MenuData.root == MENUROOT_MPENDSCREEN) {
			g_MpPlayerNum = g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
			gdl = menuRenderDialogs(gdl);
		} else {
			for (s32 i = 0; i < 4; i++) {
				g_MpPlayerNum = i;
				gdl = menuRenderDialogs(gdl);
			}
		}
		g_MpPlayerNum = 0;
	}
	return gdl;
}
