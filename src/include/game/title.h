#ifndef QV_GAME_TITLE_H
#define QV_GAME_TITLE_H
/*
 * The title sequence: a small mode machine with one timer that shows the
 * legal screen, the controller check, the studio and publisher logos and
 * the animated title logo, then hands over to the first playable stage.
 *
 * In the title stage (0x5a) the stage tick calls titleTick (mode changes
 * and the current mode's tick) and the stage render calls titleRender. In
 * stage 0x4e the stage's AI scripts start single screens
 * (titleInitFromAiCmd) and end them (titleIsChangingMode, titleExit); the
 * stage tick calls titleTickOld there, which never changes the mode.
 *
 * The same module keeps the local player count and the weapon-of-choice
 * name query. The stage the sequence hands over to (g_TitleNextStage,
 * titleSetNextStage) lives in stagetable.h.
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] modes

#define TITLEMODE_NONE            -1
#define TITLEMODE_LEGAL           0
#define TITLEMODE_CHECKCONTROLLERS 1
#define TITLEMODE_QVLOGO          2
#define TITLEMODE_MARIVOLOGO      3
#define TITLEMODE_VOSSIKLOGO      4
#define TITLEMODE_SKIP            5
#define TITLEMODE_NOCONTROLLER    6
#define TITLEMODE_VOSSIKPRESENTS1 7
#define TITLEMODE_VOSSIKPRESENTS2 8
#define TITLEMODE_MODE9           9
#define TITLEMODE_NOEXPANSION     10

/* The title model buffer's size (pool 4, allocated at every title reset). */
#define TITLE_MODEL_BUFFER_SIZE 0x5e800

// [SECTION] state

extern s32 g_TitleMode;
extern s32 g_TitleNextMode;
extern s32 g_TitleDelayedMode;
extern s32 g_TitleDelayedTimer;
/* The current screen's clock, in 60ths of a second unless a mode says otherwise. */
extern s32 g_TitleTimer;
extern s32 g_TitleFastForward;
extern s32 g_TitleButtonPressed;
extern s16 g_TitleViewHeight;
extern u8 *var8009cca0;
/* The number of local players. */
extern s32 g_NumPlayers;

// [SECTION] the mode machine

void titleInit(void);
void titleReset(void);
void titleSetNextMode(s32 mode);
void titleTick(void);
void titleTickOld(void);
Gfx *titleRender(Gfx *gdl);
s32 titleIsChangingMode(void);
s32 titleIsKeepingMode(void);
void titleExit(void);
void titleInitFromAiCmd(u32 value);
/* Name of a mode as the log lines show it ("UNKNOWN" outside 0..10). */
const char *titleModeName(s32 mode);
/* 1 while a stage-0x4e title screen (not a presents screen) owns the view. */
s32 func0f01ad5c(void);
/* Video mode 2 and the 576 x 480 title view at (0, 0). */
void func0f01adb8(void);

// [SECTION] screens

void titleSkipToQvTitle(void);
Gfx *titleClear(Gfx *gdl);
Gfx *titleRenderTypewriterText(Gfx *gdl, s32 *x, s32 *y, u16 textnum, s32 timer, s32 *colourcomponent);

// [SECTION] local players and weapon names

s32 getNumPlayers(void);
void setNumPlayers(s32 num);
/* The match start's player count and play mode (title mode 5). */
void mpSetNumPlayers(s32 numplayers);
void mpSetTitleModePlay(void);
const char *mpPlayerGetWeaponOfChoiceName(u32 playernum, s32 slot);

#ifdef __cplusplus
}
#endif

#endif
