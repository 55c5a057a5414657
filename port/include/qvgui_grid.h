#ifndef QV_QVGUI_GRID_H
#define QV_QVGUI_GRID_H
/*
 * The main menu's "The Grid" view: the playable base maps and game types
 * of the catalog, a few match rules, and the commit that writes them into
 * g_MatchConfig and starts a level-editor session on the chosen map.
 * Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum GridArenaCategory {
	GRID_CAT_MP = 0,
	GRID_CAT_SP = 1,
	GRID_CAT_CLASSIC = 2,
	GRID_CAT_BONUS = 3,
	GRID_CAT_RANDOM = 4,
	GRID_CAT_UNKNOWN = 5,
} GridArenaCategory;

typedef struct GridArenaEntry {
	char name[64];
	char id[64];
	s32 stagenum;
	GridArenaCategory category;
	bool is_blank;
	u8 load_mode; /* 1: the session starts as a canvas */
} GridArenaEntry;

typedef struct GridScenarioEntry {
	char id[64];
	char label[80];
	bool teams;
} GridScenarioEntry;

/* The rule settings the view edits (kept while the program runs). */
typedef struct GridRules {
	s32 timelimit;  /* minutes, 0 unlimited */
	s32 scorelimit; /* 0 unlimited */
	bool teams, onehitkills, slowmotion;
} GridRules;

/* Both lists are rebuilt from the catalog the next time they are needed. */
void qvguiGridArenasInvalidate(void);
/* The scene operation of the grid view's "enter" edge: 0 started, -1 refused. */
s32 qvguiMainMenuGraphEnterGrid(void *userdata);
/* Writes the selection and rules into g_MatchConfig and starts the editor; whether it started. */
bool gridCommitEnter(void);

/* The category a catalog category text stands for (exact names; anything else unknown). */
GridArenaCategory gridArenaCategoryFromText(const char *text);
/* The list tag of a category ("MP", "SP", "Classic", "Bonus", "Random", "?"). */
const char *gridArenaCategoryTag(GridArenaCategory cat);

// [SECTION] the view's state, read and set by its tests and scripts
/* Builds the lists when they are not built. */
void qvguiGridEnsureLists(void);
s32 qvguiGridArenaCount(void);
const GridArenaEntry *qvguiGridArena(s32 index);
s32 qvguiGridScenarioCount(void);
const GridScenarioEntry *qvguiGridScenario(s32 index);
s32 qvguiGridGetSelectedArena(void);
void qvguiGridSetSelectedArena(s32 index);
s32 qvguiGridGetScenarioIndex(void);
/* Chooses a game type as the combo does (a team-based one ticks teams). */
void qvguiGridChooseScenario(s32 index);
void qvguiGridGetRules(GridRules *out);
void qvguiGridSetRules(const GridRules *rules);
/* Back to the start-up state: lists unbuilt, selections 0, rules at their defaults. */
void qvguiGridResetForTests(void);

#ifdef __cplusplus
}
#endif

#endif
