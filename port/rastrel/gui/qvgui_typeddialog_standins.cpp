/*
 * STANDIN (weak): placeholder console dialog tables the typed dialogs bind
 * explicitly and whose owners are not built yet (the multiplayer pause and
 * player screens' tables, the end-screen name confirmation), plus the solo
 * front end's exit question for programs without the solo library. Each is an empty definition that
 * nothing pushes yet; the real table replaces it wherever it is linked.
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
