#ifndef QV_GAME_MENURENDER_H
#define QV_GAME_MENURENDER_H
/*
 * The menu render pass: once per frame while menus are shown, after the
 * world and the HUD, it draws the menu backgrounds, the HUD piece, the
 * health bar, banners and join prompts, and hands every visible dialog to
 * the GUI. It also chooses the menu music.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;
struct menudialog;
struct menu;
struct player;
struct eyespy;

/* Screen offset from the centre from which the plane drawer projects. */
extern s32 g_MenuProjectFromX;
extern s32 g_MenuProjectFromY;
/* The stage render's state lists: other-mode defaults; model geometry modes. */
extern Gfx var800613a0[];
extern Gfx var80061380[];

Gfx *menuRender(Gfx *gdl);
/* The dialogs and banner of the menu player g_MpPlayerNum. */
Gfx *menuRenderDialogs(Gfx *gdl);
/* Hands one dialog (with its definition) to the GUI. */
Gfx *menuRenderDialog(Gfx *gdl, struct menudialog *dialog, struct menu *menu, s32 lightweight);
Gfx *menuRenderBanner(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, s32 big, s32 msgnum, s32 rightoffset,
	s32 leftoffset);
/* bannernum -1 removes the banner; allplayers: the global banner, else the
 * current menu player's. */
void menuSetBanner(s32 bannernum, s32 allplayers);
void menuSetBackground(s32 bg);
Gfx *menuRenderBackgroundLayer1(Gfx *gdl, s32 bg, f32 frac);
Gfx *menuRenderBackgroundLayer2(Gfx *gdl, s32 bg, f32 frac);
s32 menuChooseMusic(void);
/* With no menu open, clears every player's join-prompt brightness. */
void func0f0f8300(void);
/* On the roots that return to play: unpauses and gives player 0 control. */
void func0f0fa6ac(void);

// [SECTION] neighbours' services (weak least forms in menurender_standins.cpp)

Gfx *playerRenderHealthBar(Gfx *gdl);
void playerUnpause(void);
/* Whether the player's remote eye-spy device is the active view. */
s32 eyespyIsActive(struct eyespy *eyespy);
/* The GUI's character preview renders the menu's model off-screen. */
Gfx *qvguiCharPreviewRenderGBI(Gfx *gdl, struct menu *menu);
s32 qvguiCharPreviewNeedsMenuModel(void);

#ifdef __cplusplus
}
#endif

#endif
