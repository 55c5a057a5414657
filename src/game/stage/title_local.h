#ifndef QV_GAME_TITLE_LOCAL_H
#define QV_GAME_TITLE_LOCAL_H
/*
 * What the title's files share among themselves: the mode machine
 * (title.cpp), the screens (title_screens.cpp) and the title logo
 * (title_logo.cpp). Nothing outside the title includes it.
 */
#include "game/title.h"

extern "C" {

struct model;
struct modeldef;

/* The title screens' view: 576 wide, g_TitleViewHeight high, at (0, 0). */
#define TITLE_VIEW_WIDTH 576

extern struct model *g_TitleModel;
extern struct model *g_TitleModelKLogo2;
extern struct model *g_TitleModelQvTwo;
extern struct model *g_TitleModelQvThree;

/* What the title calls of modules not built yet (weak least forms in title.cpp
 * and title_screens.cpp). */
void creditsRequestAltTitle(void);
void invGetWeaponOfChoice(s32 *weapon1, s32 *weapon2);
const char *bgunGetName(s32 weaponnum);
Gfx *bviewDrawIntroText(Gfx *gdl);

// [SECTION] screens (title_screens.cpp)

void titleInitVossikLogo(void);
void titleExitVossikLogo(void);
Gfx *titleRenderVossikLogo(Gfx *gdl);
void titleInitMarivoLogo(void);
void titleExitMarivoLogo(void);
Gfx *titleRenderMarivoLogo(Gfx *gdl);
Gfx *titleRenderLegal(Gfx *gdl);
Gfx *titleRenderCheckControllers(Gfx *gdl);
Gfx *titleRenderNoController(Gfx *gdl);
void titleExitVossikPresents(void);
Gfx *titleRenderVossikPresents(Gfx *gdl);
struct modeldef *titleLoadModeldefToAddr(s32 modelnum, void *dst, s32 size);
s32 titleGetLoadedModelSize(s32 modelnum);
/* One directional light plus ambient from a light record. */
Gfx *titleLoadLight(Gfx *gdl, u8 *light);
/* A light record: ambient (r, g, b) x luminosity, directional (r, g, b), direction 127 x dir. */
void titleSetLight(u8 *light, u8 r, u8 g, u8 b, f32 luminosity, const f32 *dir);
/* Draws a model under a root matrix: matrices from the frame's memory,
 * opaque and translucent passes without z-buffer, then the matrices
 * converted in place to the display list's fixed-point form. */
Gfx *titleDrawModel(Gfx *gdl, struct model *m, Mtxf *root);
/* Sets a switch part's visibility; parts that are missing or not switches are left alone. */
void titleSetPartVisible(struct model *m, s32 partnum, s32 visible);

// [SECTION] title logo (title_logo.cpp)

void titleInitQvLogo(void);
void titleExitQvLogo(void);
Gfx *titleRenderQvLogo(Gfx *gdl);
/* Flips the title text's array pair (the logo tick's double buffer). */
void titleQvLogoFlipIndex(void);
/* 1 once the logo's animation raised its exit trigger. */
s32 titleQvLogoExitTriggered(void);
}

#endif
