#ifndef QV_QVGUI_HUD_INTERNAL_H
#define QV_QVGUI_HUD_INTERNAL_H
/*
 * Shared by the in-match overlays, the kill feed and the toasts: the social
 * services the toasts ask, and the pieces of their drawing that tests check
 * without pixels.
 */
#include "qvgui_hud.h"
#include "types.h"

#include "qvgui_bridge.h"
#include "social.h"

// [SECTION] social services the toasts ask (social.h): the mask, a friend's
// muted flag and the block list.
typedef social_friend_t qvsocial_friend;

// [SECTION] kill feed (qvgui_killfeed.cpp)
#define QVGUI_KILLFEED_MAX 12
/* One drawn line, newest first: parts left to right with their colours
 * (0xRRGGBBAA, alpha from the line's age). */
struct QvguiKillfeedLine {
	char first[16];
	char second[16];
	const char *verb;
	u32 firstColour;
	u32 verbColour;
	u32 secondColour;
	f32 alpha;
	f32 width;
};
/* Alpha of a line aged a seconds. */
f32 qvguiKillfeedAlpha(f32 age);
/* Expires old entries and fills out (newest first, at most QVGUI_KILLFEED_MAX); the count. */
s32 qvguiKillfeedCollect(QvguiKillfeedLine *out, f32 fontSize, f32 gap);
void qvguiKillfeedClear(void);

// [SECTION] score panel (qvgui_hud.cpp)
struct QvguiHudScoreRow {
	char name[16];
	s32 score;
	u32 color; /* 0xRRGGBBAA */
	s32 teamIdx;
};
/* At most 2 rows, the score limit (0 for none) into limit; the count. */
s32 qvguiHudBuildScoreRows(QvguiHudScoreRow *rows, s32 *limit);
/* The fill ratio of a row's bar. */
f32 qvguiHudBarRatio(s32 score, s32 limit, s32 firstScore);
/* The smoothing of a prompt's hold progress, dt already checked. */
f32 qvguiHudSmoothStep(f32 value, f32 target, f32 dt);
/* A subtitle colour word (0xRRGGBBAA) with its alpha times opacity / 255. */
u32 qvguiHudSubtitleColour(u32 rgba, u8 opacity);
/* The countdown's remembered seconds and the banner's frames and text. */
s32 qvguiHudCountdownPrevSecs(void);
s32 qvguiHudCancelTimer(void);
const char *qvguiHudCancelMessage(void);
f32 qvguiHudCutsceneSmoothed(void);
f32 qvguiHudInteractSmoothed(void);
void qvguiHudReset(void);

// [SECTION] toasts (qvgui_toasts.cpp)
struct QvguiToastView {
	char title[96];
	char body[192];
	u32 category;
	u32 ageMs;
	f32 opacity;
};
s32 qvguiToastCount(void);
/* Queue position i (0 the oldest) as it would draw now; 0 when out of range. */
s32 qvguiToastGet(s32 i, QvguiToastView *out);
/* The age text: "now", "%us ago", "%um ago". */
void qvguiToastAgeText(u32 ageMs, char *out, s32 outLen);
f32 qvguiToastOpacity(u32 ageMs);
struct QvguiAchToastView {
	char name[64];
	char description[128];
	s32 age;
};
s32 qvguiAchievementToastCount(void);
s32 qvguiAchievementToastGet(s32 i, QvguiAchToastView *out);
/* The description as drawn into width (pixels at the current font); shortened with "..." when too wide. */
void qvguiAchievementToastFitText(const char *text, f32 width, char *out, s32 outLen);
void qvguiAchievementToastClear(void);

#endif
