#ifndef QV_TESTS_MENU_FIXTURE_H
#define QV_TESTS_MENU_FIXTURE_H
/*
 * The menu engine's neighbours as the menu tests see them (the test links
 * them in by wrapping the engine's calls): a recording dialog pool with a
 * refusal knob, text banks behind langGet, a fixed-metric measurer, the
 * sounds and saves the engine starts, and fake players and views.
 *
 * The measurer: each character is 6 px wide (a space 5) in the small font,
 * 5 px in the extra-small and 8 px in the medium font; the height counts
 * 11 px per line break, as the text module's measure does.
 */
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/menu.h"
#include "game/menusvc.h"

struct MenuFakes {
	// Dialog pool.
	std::set<menudialogdef *> active;
	std::set<menudialogdef *> refuse;       // acquire answers 0 for these
	std::vector<menudialogdef *> acquired;  // every successful acquire
	std::vector<menudialogdef *> released;  // every release of an active slot
	s32 releaseAllCalls = 0;
	s32 legacyLeaks = 0;
	s32 legacyReleased = 0;
	// Text banks.
	std::map<s32, std::string> texts;
	// Sounds: effect numbers started, events posted (type, data).
	std::vector<s32> sounds;
	std::vector<std::pair<s32, s32>> soundEvents;
	// Saves: (fdop, playernum, menu player at the call).
	std::vector<std::vector<s32>> saves;
	// Item initialisers: (item, state words or null).
	std::vector<std::pair<menuitem *, void *>> inits;
	std::vector<s32> backgrounds;
	s32 musicStarts = 0;
	s32 healthShown = 0;
	std::vector<s32> paused;
	std::vector<s32> stageChanges;
	std::vector<s32> mouseLocks;
	// Players and match.
	s32 numPlayers = 1;
	u8 screenSplit = 0;
	s32 effectiveScreenSize = 0;
	bool lockedOut = false;
	s32 difficulty = 0;
	u16 objectiveNames[6] = {};
	u16 objectiveDifficulties[6] = {};
	std::set<s32> pressedActions;
	// Recording handlers: calls logged as (operation, item or definition).
	std::vector<std::pair<s32, menuitem *>> itemCalls;
	std::vector<std::pair<s32, menudialogdef *>> dialogCalls;
	std::map<std::pair<menuitem *, s32>, uintptr_t> itemAnswers;
	std::set<menudialogdef *> vetoClose;
};

extern MenuFakes g_MenuFakes;

/* Fresh fakes, empty stacks for all 8 players (as the stage reset leaves
 * them), a 320x240 screen with a 320x220 view, and numplayers fake players
 * with their own views (1: the whole view; 2: top and bottom halves; 3 and
 * 4: quadrants). */
void menuFixtureReset(s32 numplayers = 1);

/* Logs every call; answers what itemAnswers holds for (item, op), else 0. */
MenuItemHandlerResult menuFixtureItemHandler(s32 op, menuitem *item, handlerdata *data);
/* Logs every call; vetoes MENUOP_DIALOGCLOSE for definitions in vetoClose. */
MenuDialogHandlerResult menuFixtureDialogHandler(s32 op, menudialogdef *def, handlerdata *data);
/* The operations the item handler received for item, in order. */
std::vector<s32> menuFixtureOpsFor(menuitem *item);
/* The definitions that received op, in order. */
std::vector<menudialogdef *> menuFixtureDialogsGot(s32 op);

/* The fixed-metric width of text in the small font. */
s32 menuFixtureTextWidth(const char *text);

#endif
