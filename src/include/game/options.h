#ifndef QV_GAME_OPTIONS_H
#define QV_GAME_OPTIONS_H
/*
 * Player options: per player (addressed by the player's configuration
 * index, mpchrnum) the control mode, the two controller numbers and the
 * option bits of the player's match configuration; globally the subtitle
 * and screen options and the music volume. The bit getters and setters and
 * the global ones are declared in game/gamefile_svc.h, which the game file
 * shares.
 */
#include "types.h"
#include "game/gamefile_svc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define OPTION_FORWARDPITCH     0x0001
#define OPTION_LOOKAHEAD        0x0002
#define OPTION_SIGHTONSCREEN    0x0004
#define OPTION_AUTOAIM          0x0008
#define OPTION_AIMCONTROL       0x0010
#define OPTION_AMMOONSCREEN     0x0020
#define OPTION_SHOWGUNFUNCTION  0x0040
#define OPTION_HEADROLL         0x0080
#define OPTION_ALWAYSSHOWTARGET 0x0200
#define OPTION_SHOWZOOMRANGE    0x0400
#define OPTION_PAINTBALL        0x0800
#define OPTION_SHOWMISSIONTIME  0x8000

extern u8 g_InGameSubtitles;
extern u8 g_CutsceneSubtitles;
extern s32 g_ScreenSize;
extern s32 g_ScreenRatio;
extern u8 g_ScreenSplit;

s32 optionsGetContpadNum1(s32 mpchrnum);
s32 optionsGetContpadNum2(s32 mpchrnum);
/* The screen size in force: 0 (full) with more than one player, on the
 * multiplayer set-up menus and on the control-style dialogs. */
s32 optionsGetEffectiveScreenSize(void);

#ifdef __cplusplus
}
#endif

#endif
