#ifndef QV_QVGUI_ENDSCREEN_INTERNAL_H
#define QV_QVGUI_ENDSCREEN_INTERNAL_H
/*
 * The end screens' tables, shared with their tests: the ranking rows of the
 * multiplayer screen, their team order, the accuracy of the current player
 * and the objectives the solo screen lists for a difficulty.
 */
#include "types.h"

#define ES_MAX_RANKINGS 40

/* Binds the end dialogs and their siblings in the hot-swap registry; a repeated call updates the entries. */
extern "C" void qvguiMenuEndscreenRegister(void);

typedef struct ESRankRow {
	char name[32];
	s32 score;
	s32 kills;
	s32 deaths;
	u8 team;
	bool isLocalPlayer;
} ESRankRow;

/* The match rankings by score, at most max (and 40) rows; the number of rows. */
s32 endscreenBuildRankings(ESRankRow *rows, s32 max);
/* Team ascending, then score descending; equal rows keep their order. */
void endscreenSortRankingsByTeam(ESRankRow *rows, s32 count);
/* Hits over shots of the current player, 0..1 (0 without shots). */
f32 endscreenAccuracy(void);
/* "%.1f%%" of the accuracy. */
void endscreenAccuracyText(char *buf, u32 cap, f32 accuracy);
/* The objective numbers that apply to difficulty, in order, at most max; their count. */
s32 endscreenObjectivesFor(s32 difficulty, s32 *out, s32 max);
struct menudialog;
/* The engine's stage title (at most cap - 1 characters) without trailing line feeds, carriage returns and spaces. */
void endscreenStageTitle(struct menudialog *dialog, bool completed, char *buf, u32 cap);
/* The difficulty's name, "Unknown" outside 0-3. */
const char *endscreenDifficultyName(s32 difficulty);
/* Forgets the screens' counters and confirmation frames, as at start-up. */
void endscreenResetForTests(void);

#endif
