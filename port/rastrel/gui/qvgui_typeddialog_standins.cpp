/*
 * Weak empty console dialog tables the typed dialogs bind explicitly, for
 * programs that link the GUI without the tables' owners: the match's pause
 * chain, end-screen name confirmation and player character dialog
 * (game/mpsetupmenu.h), and the solo front end's exit question. The real
 * table replaces each wherever its module is linked.
 */
#include "game/menu.h"

#define WEAK __attribute__((weak))

extern "C" {
WEAK struct menudialogdef g_MpEndscreenConfirmNameMenuDialog = {};
WEAK struct menudialogdef g_MpPauseControlMenuDialog = {};
WEAK struct menudialogdef g_MpPauseInventoryMenuDialog = {};
WEAK struct menudialogdef g_MpPausePlayerStatsMenuDialog = {};
WEAK struct menudialogdef g_MpPausePlayerRankingMenuDialog = {};
WEAK struct menudialogdef g_MpPauseTeamRankingsMenuDialog = {};
WEAK struct menudialogdef g_MpCharacterMenuDialog = {};
WEAK struct menudialogdef g_ExitGameMenuDialog = {};
}
