/*
 * The quick-team setup (game/mpsetupmenu.h): the dialog its five modes open,
 * the dropdowns each mode shows (players' teams, simulant count, simulants
 * per team, difficulty) and the finish, which deals the players to teams now
 * and leaves the simulants to the match start (mpConfigureQuickTeamSimulants).
 *
 * Mode 5 is the challenges' own setup, which this never touches.
 */
#include <stdio.h>

#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "game/bossfile.h"
#include "game/challenge.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/vars.h"

extern "C" {
// Runs quick team from the choice of a mode to the dealing of teams. Choosing a mode stores it in
// g_Vars, adjusts the weapon set and scenario to suit, and opens one setup dialog whose rows hide
// themselves according to that mode. The dropdowns keep their choices in g_Vars, apart from the
// match setup, until the finish item applies the players' part and opens the quick-go dialog. Mode
// 0 shows none of the dropdowns, 1 and 3 show simulant count and difficulty, 2 shows the players'
// teams, and 4 shows simulants per team and difficulty.
extern struct menudialogdef g_MpQuickTeamScenarioMenuDialog;
extern struct menudialogdef g_MpArenaMenuDialog;
extern struct menudialogdef g_MpQuickTeamGameSetupMenuDialog;
extern struct menudialogdef g_MpLimitsMenuDialog;
}

namespace {

constexpr s32 k_TeamNameLen = 12;
constexpr s32 k_DifficultyProfiles = 6;
// Shared by the team names and the numbers, so each returned text is overwritten by the next call
// to either helper.
char s_Text[32];

u32 s_mode(void)
{
	return g_Vars.mpquickteam;
}

/* The p-th of the first six profiles whose feature is unlocked, -1 past them; count of such profiles. */
s32 s_difficultyAt(s32 pos, s32 *count)
{
	// Positions count unlocked profiles, so they differ from profile numbers once one is locked.
	// With 0, 2 and 3 unlocked, position 1 is profile 2 and position 3 gives -1.
	return mpUnlockedBotProfileAt(pos, k_DifficultyProfiles, count);
}

/* A boss-file team name up to its newline within its 12 bytes. */
char *s_teamName(s32 team)
{
	// A team number out of range reads team 0's name. The name field may fill its 12 bytes without
	// a terminator, which is why the copy below counts them.
	const char *src = g_BossFile.teamnames[team >= 0 && team < MP_MAX_TEAMS ? team : 0];
	s32 n = 0;
	while (n < k_TeamNameLen && n < (s32)sizeof(s_Text) - 1 && src[n] && src[n] != '\n') {
		s_Text[n] = src[n];
		n++;
	}
	s_Text[n] = '\0';
	return s_Text;
}

char *s_number(s32 n)
{
	snprintf(s_Text, sizeof(s_Text), "%d\n", n);
	return s_Text;
}

} // namespace

extern "C" {

MenuItemHandlerResult menuhandlerMpQuickTeamOption(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	if (operation == MENUOP_SET) {
		// Stored first, because the rows of the dialog opened below decide from it whether they
		// are hidden.
		g_Vars.mpquickteam = item->param;
		// Random and custom sets are not offered by quick team.
		if (g_MpWeaponSetNum > 11) {
			mpSetWeaponSet(0);
		}
		// Modes 0 and 1 play without teams, so these two scenarios are swapped for combat; any
		// other scenario stays as chosen.
		if (item->param <= 1 && (g_MpSetup.scenario == MPSCENARIO_KINGOFTHEHILL ||
			g_MpSetup.scenario == MPSCENARIO_CAPTURETHECASE)) {
			g_MpSetup.scenario = MPSCENARIO_COMBAT;
		}
		// The setup shares the menu pool's slot with the mode dialog and the hub, so it replaces them as the root.
		func0f0f820c(&g_MpQuickTeamGameSetupMenuDialog, MENUROOT_MPSETUP);
	}
	return 0;
}

// Turns the stored mode into the match's team option and the players' teams. It can run
// repeatedly, since each run starts by clearing the simulants and sets the option again.
void mpConfigureQuickTeamPlayers(void)
{
	const u32 mode = s_mode();
	if (mode == 5) {
		return;
	}
	// Clears simulants left from an earlier setup, which would otherwise play alongside the ones
	// the match start adds.
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		mpRemoveSimulant(i);
	}
	// Without teams the players' team numbers are left as they were; only the option bit is
	// cleared.
	if (mode <= 1) {
		g_MpSetup.options &= ~MPOPTION_TEAMSENABLED;
		return;
	}
	g_MpSetup.options |= MPOPTION_TEAMSENABLED;
	// The smaller of the two limits, so the loop stays inside the player configs.
	const s32 n = MP_MAX_PLAYERS < MAX_MPPLAYERCONFIGS ? MP_MAX_PLAYERS : MAX_MPPLAYERCONFIGS;
	for (s32 i = 0; i < n; i++) {
		// Mode 3 keeps this value, putting the players together on team 0. Mode 2 takes the teams
		// chosen in the dropdowns, and mode 4 gives each player a team of their own, so player 2
		// gets team 2.
		u8 team = 0;
		if (mode == 2) {
			// A stored entry outside the eight teams is held to team 0.
			const s8 t = g_Vars.mpplayerteams[i];
			team = t >= 0 && t < MP_MAX_TEAMS ? (u8)t : 0;
		} else if (mode == 4) {
			team = (u8)i;
		}
		g_PlayerConfigsArray[i].base.team = team;
	}
}

// The players are dealt before the quick-go dialog opens, so it finds the teams and options
// already set.
void func0f17f428(void)
{
	mpConfigureQuickTeamPlayers();
	func0f0f820c(&g_MpQuickGoMenuDialog, MENUROOT_MPSETUP);
}

MenuItemHandlerResult menuhandlerQuickTeamSeparator(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// Hides the line above the dropdowns in mode 0, where there are no dropdowns to set apart.
	// Other operations get 0.
	return operation == MENUOP_CHECKHIDDEN && s_mode() == 0;
}

MenuItemHandlerResult menuhandlerPlayerTeam(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The four team rows share this handler, and param tells which player a row is for; a param
	// out of range falls back to player 0.
	const s32 p = item->param < MP_MAX_PLAYERS ? item->param : 0;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		return s_mode() != 2;
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = MP_MAX_TEAMS;
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)s_teamName((s32)data->dropdown.value);
	case MENUOP_SET:
		if (data->dropdown.value < MP_MAX_TEAMS) {
			g_Vars.mpplayerteams[p] = (s8)data->dropdown.value;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		// A negative entry shows as team 0, the team it is given when the players are dealt.
		data->dropdown.value = (uintptr_t)(g_Vars.mpplayerteams[p] >= 0 ? g_Vars.mpplayerteams[p] : 0);
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpNumberOfSimulants(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		return s_mode() != 1 && s_mode() != 3;
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = MP_MAX_SIMULANTS;
		break;
	case MENUOP_GETOPTIONTEXT:
		// Rows count from 0 but simulants from 1, so row 0 reads "1" and choosing row 3 stores 4.
		// GETSELECTEDINDEX takes the 1 off again.
		return (uintptr_t)s_number((s32)data->dropdown.value + 1);
	case MENUOP_SET:
		if (data->dropdown.value < MP_MAX_SIMULANTS) {
			g_Vars.mpquickteamnumsims = (s32)data->dropdown.value + 1;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		// A count of 0, or a negative one, selects the first row instead of underflowing to a huge
		// index.
		data->dropdown.value = (uintptr_t)(g_Vars.mpquickteamnumsims > 0 ? g_Vars.mpquickteamnumsims - 1 : 0);
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpSimulantsPerTeam(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		return s_mode() != 4;
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = 2;
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)s_number((s32)data->dropdown.value + 1);
	case MENUOP_SET:
		if (data->dropdown.value < 2) {
			// Holds the simulants per team, 1 or 2, stored one above the row as the simulant count
			// is.
			g_Vars.unk0004a0 = (s32)data->dropdown.value + 1;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)(g_Vars.unk0004a0 > 0 ? g_Vars.unk0004a0 - 1 : 0);
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult mpQuickTeamSimulantDifficultyHandler(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	s32 count = 0;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		return s_mode() != 1 && s_mode() != 3 && s_mode() != 4;
	case MENUOP_GETOPTIONCOUNT:
		// Position -1 matches no profile; the call is made for the count alone.
		s_difficultyAt(-1, &count);
		data->dropdown.value = (uintptr_t)count;
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 profile = s_difficultyAt((s32)data->dropdown.value, nullptr);
		// Texts are numbered by profile, not by row. If row 1 is profile 2, its text is 22612.
		return (uintptr_t)(profile >= 0 ? langGet(22610 + profile) : (char *)"\n");
	}
	case MENUOP_SET: {
		const s32 profile = s_difficultyAt((s32)data->dropdown.value, nullptr);
		// A row past the unlocked profiles leaves the difficulty unchanged.
		if (profile >= 0) {
			g_Vars.mpsimdifficulty = profile;
		}
		break;
	}
	case MENUOP_GETSELECTEDINDEX: {
		s32 pos = 0;
		// Walks the unlocked profiles until one equals the stored difficulty or they run out. With
		// 0, 2 and 3 unlocked, a stored 3 gives row 2.
		for (s32 p; (p = s_difficultyAt(pos, nullptr)) >= 0 && p != g_Vars.mpsimdifficulty;) {
			pos++;
		}
		// If the stored difficulty is locked, the walk ends past the list and row 0 is shown. The
		// stored value itself isn't changed until a row is chosen.
		data->dropdown.value = s_difficultyAt(pos, nullptr) >= 0 ? (uintptr_t)pos : 0;
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpFinishedSetup(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// Asks for the focus when the dialog opens, so a player content with the settings can confirm
	// at once.
	if (operation == MENUOP_CHECKPREFOCUSED) {
		return 1;
	}
	if (operation == MENUOP_SET) {
		func0f17f428();
	}
	return 0;
}

#define OPEN(text, flags, value, dialog)                                                                    \
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG | (flags), menuref(text), menuref(value), \
		dialog)
#define DROPDOWN(text, param, handler) menuitem(MENUITEMTYPE_DROPDOWN, param, 0, menuref(text), menuref(), handler)
#define SEPARATOR(handler) menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), handler)

// One list serves every mode: the dropdown rows are all present, and their handlers hide those the
// mode doesn't use. The team rows' params 0 to 3 are player numbers.
static menuitem s_QuickTeamGameSetupItems[] = {
	OPEN(20499, MENUITEMFLAG_LOCKABLEMINOR, mpMenuTextScenarioShortName, &g_MpQuickTeamScenarioMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(20501), menuref(), menuhandlerMpOpenOptions),
	OPEN(20500, 0, mpMenuTextArenaName, &g_MpArenaMenuDialog),
	OPEN(20503, 0, mpMenuTextWeaponSetName, &g_MpQuickTeamWeaponsMenuDialog),
	OPEN(20504, 0, nullptr, &g_MpLimitsMenuDialog),
	SEPARATOR(menuhandlerQuickTeamSeparator),
	DROPDOWN(22977, 0, menuhandlerPlayerTeam),
	DROPDOWN(22978, 1, menuhandlerPlayerTeam),
	DROPDOWN(22979, 2, menuhandlerPlayerTeam),
	DROPDOWN(22980, 3, menuhandlerPlayerTeam),
	DROPDOWN(22981, 0, menuhandlerMpNumberOfSimulants),
	DROPDOWN(22982, 0, menuhandlerMpSimulantsPerTeam),
	DROPDOWN(22983, 0, mpQuickTeamSimulantDifficultyHandler),
	SEPARATOR(nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(22976), menuref(), menuhandlerMpFinishedSetup),
	SEPARATOR(nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LOCKABLEMAJOR, menuref(20506), menuref(),
		menuhandlerMpSaveSettings),
	menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr),
};

menudialogdef g_MpQuickTeamGameSetupMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20497, s_QuickTeamGameSetupItems, nullptr,
	MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};

} // extern "C"
