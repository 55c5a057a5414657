#ifndef QV_QVGUI_PAUSE_INTERNAL_H
#define QV_QVGUI_PAUSE_INTERNAL_H
/* The in-match pause window's and scoreboard's pieces that tests and the benchmark look at. */
#include "qvgui_pause.h"
#include "types.h"

#define QVGUI_SCORECARD_MAX_ROWS 40

struct QvguiScorecardRow {
	char name[16];
	s32 score;
	s32 kills; /* against every other participant; suicides left out */
	s32 deaths;
	u8 team;
	bool isPlayer; /* participant slot 0-7 */
};

/* The Settings tab's lines as drawn. */
struct QvguiPauseSettingsText {
	char scenario[64];
	char arena[96];
	char timeLimit[48];
	char scoreLimit[48];
	char matchTime[64];
	const char *options[4];
	s32 optionCount;
	char counts[48];
};

struct QvguiPauseState {
	bool open, justOpened;
	s32 tab;
	bool endGameConfirm;
	s32 endGameOpenFrame;
	bool shortcutsArmed;
	s32 shortcutsOpenFrame;
	bool scorecardVisible;
	u32 cooldownUntil;
};

/* The rankings by score, at most max rows (and 40). */
s32 qvguiPauseBuildScorecardData(QvguiScorecardRow *rows, s32 max);
void qvguiPauseComposeSettings(QvguiPauseSettingsText *out);
void qvguiPauseGetState(QvguiPauseState *out);
/* Closed, no requests, no cool-down (tests and a new GUI context). */
void qvguiPauseReset(void);
/* The Rankings tab alone in a window of the given size (the benchmark's frame). */
void qvguiPauseRenderRankingsWindow(f32 w, f32 h);

#endif
