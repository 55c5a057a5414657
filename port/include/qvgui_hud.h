#ifndef QV_QVGUI_HUD_H
#define QV_QVGUI_HUD_H
/*
 * The GUI's in-match overlays: the score panel, the match-start countdown
 * with its cancellation banner, the interaction and cutscene-skip prompts,
 * the subtitles panel and the radial quick menu; the multiplayer kill feed;
 * the social and achievement toasts. Each overlay is drawn by the GUI pass
 * in its fixed order with the window size and owns no game state. Main
 * thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] overlays of the GUI pass
void qvguiHudRender(s32 winW, s32 winH);
void qvguiCountdownRender(s32 winW, s32 winH);
void qvguiInteractPromptRender(s32 winW, s32 winH);
void qvguiCutsceneSkipPromptRender(s32 winW, s32 winH);
void qvguiSubtitlesRender(s32 winW, s32 winH);
void qvguiActiveMenuRadialRender(s32 winW, s32 winH);
void qvguiMpIngameRender(s32 winW, s32 winH);
void qvguiToastRender(s32 winW, s32 winH);
void qvguiAchievementToastRender(s32 winW, s32 winH);

/* Frame-gate reasons: a prop offers an interaction label; a live match HUD
 * is up (normal match running, paused state below 2); a toast is queued. */
s32 qvguiInteractPromptLabelPending(void);
s32 qvguiMpMatchHudIsUp(void);
s32 qvguiToastIsActive(void);

// [SECTION] kill feed
/* Names are cut at a line feed and at 15 characters; a null name reads "?". */
void qvguiKillfeedPush(const char *attacker, s32 attackerteam, const char *victim, s32 victimteam, s32 suicide);
/* Binds the console's end-of-match save-player dialog to a render that draws nothing. */
void qvguiMenuMpIngameRegister(void);

// [SECTION] social toasts (16 queued, 5600 ms each, GUI clock)
#define QVGUI_TOAST_MAX 16
#define QVGUI_TOAST_LIFETIME_MS 5600
void qvguiToastInit(void);
void qvguiToastShutdown(void);
/* 1 when queued; refused for an empty title, a category the notification
 * mask hides (4 always shows) or a muted or blocked friend. */
s32 qvguiToastEnqueue(u32 friendHandle, u32 category, const char *title, const char *body);
/* Drops toasts 5600 ms old or older (main tick). */
void qvguiToastTick(void);

// [SECTION] achievement toasts (4 at most, 270 drawn frames each)
void qvguiAchievementToastPush(const char *name, const char *description);
void qvguiAchievementToastPollUnlocks(void);

#ifdef __cplusplus
}
#endif

#endif
