/*
 * The end-of-match dialogs of the combat simulator and the in-match pause
 * toggle (game/mpsetupmenu.h). When a match ends the menu tick gives every
 * player's menu its root here: the stage pauses with the match in pause mode
 * 2 (ended), and the root is chosen by teams, the challenge lock and the
 * challenge's result. Each menu shows the result player it was given, which
 * may differ from the menu's own player.
 *
 * The in-match pause chain (rankings, statistics, inventory, match control
 * and the end-game question) is defined here for the GUI to bind; its Team
 * and Controls rows exist only in network games.
 *
 * Index:
 *   [SECTION] end of match
 *   [SECTION] pause
 *   [SECTION] dialogs
 */
#include <stdio.h>
#include <string.h>

#include "bootsvc.h"
#include "framesvc.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "net.h"
#include "qvmain.h"
#include "standin.h"
#include "system.h"
#include "game/bgun.h"
#include "game/bossfile.h"
#include "game/challenge.h"
#include "game/cheats.h"
#include "game/filemgr.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/menuformat.h"
#include "game/menuitem.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "game/player.h"
#include "game/savebuffer.h"
#include "game/text.h"
#include "game/weapontypes.h"

extern "C" {
/* The solo end screens' favourite-weapon text; no value where the solo library is not linked. */
__attribute__((weak)) char *mpMenuTextWeaponOfChoiceName(struct menuitem *item);
char *mpMenuTextPlayerTitle(struct menuitem *item);
char *mpGetCurrentPlayerName(struct menuitem *item);
char *mpMenuTextChallengeName(struct menudialogdef *dialogdef);
/* The solo inventory list and the weapon it last focused; absent where the solo library is not linked. */
__attribute__((weak)) MenuItemHandlerResult menuhandlerInventoryList(s32 operation, struct menuitem *item,
	union handlerdata *data);
__attribute__((weak)) extern s32 g_InventoryWeapon;
/* The network pause's controls and the client's settings message; absent without the network library. */
__attribute__((weak)) extern struct menudialogdef g_NetPauseControlsMenuDialog;
__attribute__((weak)) void netClientSettingsChanged(void);
/* The stage clock and the stage end; absent where the stage loop is not linked. */
__attribute__((weak)) s32 lvGetStageTime60(void);
__attribute__((weak)) void mainEndStage(void);
}

namespace {

// Compared with the boss file's lock type in two places: the choice of the end-of-match root and
// the challenge name row of the pause control dialog.
constexpr s32 k_LockChallenge = 5;
// Set in a player config's options by mpPushEndscreenDialog, once the results are shown for a
// player whose file id and device serial are both zero.
constexpr u16 k_OptionOfferSave = 0x4000;
// One buffer for nearly every text built here: team names, dropdown names, the statistics title,
// limits and the match time. Each builder overwrites it and returns its address, so a returned
// string holds only until the next builder runs; copy it to keep it.
char s_Text[300];

// Gives an index that always fits g_Menus: a player number outside 0..MAX_MENUS-1 falls back to
// menu 0, so callers index without a check of their own.
s32 s_menuNum(void)
{
	return g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0;
}

/* The result player's game player, null when it has none. */
player *s_resultPlayer(void)
{
	// The number was stored by mpPushEndscreenDialog and need not equal the menu's own. Values of
	// 8 and up yield null, which the award texts turn into an empty string.
	const u32 p = g_Menus[s_menuNum()].playernum;
	return p < 8 ? g_Vars.players[p] : nullptr;
}

bool s_anyCheatActive(void)
{
	return g_CheatsActiveBank0 != 0 || g_CheatsActiveBank1 != 0;
}

} // namespace

namespace {

// The setup stores limits one below what the player reads, since mpMenuTextInGameLimit adds 1: 59
// shows as 60 minutes, and the next value, 60, stands for no limit and hides the row.
constexpr s32 k_NoTimeLimit = 60;
// Same scheme for the score: 99 shows as 100, 100 is no limit.
constexpr s32 k_NoScoreLimit = 100;
// Tested against the stored team limit, while the number shown comes from
// mpCalculateTeamScoreLimit.
constexpr s32 k_NoTeamScoreLimit = 400;

bool s_networked(void)
{
	return g_NetMode != NETMODE_NONE;
}

// Adapter for the pause control table: an item's text function receives a menuitem, but the
// challenge name function takes a dialog, and is given null here.
char *s_menuTextChallengeName(struct menuitem *item)
{
	(void)item;
	return mpMenuTextChallengeName(nullptr);
}

/* A boss-file team name up to its newline within its 12 bytes. */
char *s_teamName(s32 team)
{
	// A team number outside the range borrows team 0's name, so the index always stays in the
	// table.
	const char *src = g_BossFile.teamnames[team >= 0 && team < MP_MAX_TEAMS ? team : 0];
	s32 n = 0;
	// The width test stands first, so a name that fills its field with neither newline nor
	// terminator is not read past its end.
	while (n < (s32)sizeof(g_BossFile.teamnames[0]) && src[n] && src[n] != '\n') {
		n++;
	}
	// The precision limits the read to n bytes; the source needs no terminator of its own.
	snprintf(s_Text, sizeof(s_Text), "%.*s", (int)n, src);
	return s_Text;
}

} // namespace

extern "C" {

// Declared ahead because the root choice needs their addresses, while the definitions sit at the
// end, after the handlers their item tables use.
extern struct menudialogdef g_MpEndscreenIndGameOverMenuDialog;
extern struct menudialogdef g_MpEndscreenTeamGameOverMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeCompletedMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeCheatedMenuDialog;
extern struct menudialogdef g_MpEndscreenChallengeFailedMenuDialog;

// [SECTION] end of match

struct menudialogdef *mpEndscreenRootDialog(void)
{
	// The teams test comes before the challenge lock, so a match without teams gets the individual
	// root even under a challenge lock.
	if (!(g_MpSetup.options & MPOPTION_TEAMSENABLED)) {
		return &g_MpEndscreenIndGameOverMenuDialog;
	}
	if (g_BossFile.locktype != k_LockChallenge) {
		return &g_MpEndscreenTeamGameOverMenuDialog;
	}
	// Cheats are asked about before the result: a challenge that was met with any cheat active
	// still shows the cheated dialog, never the completed one.
	if (s_anyCheatActive()) {
		return &g_MpEndscreenChallengeCheatedMenuDialog;
	}
	return challengeIsCompleteForEndscreen() ? &g_MpEndscreenChallengeCompletedMenuDialog
											 : &g_MpEndscreenChallengeFailedMenuDialog;
}

// Opens the results in the menu of g_MpPlayerNum, so the caller must have set that first.
// playernum names the player whose results are shown; slot is that player's place in
// g_PlayerConfigsArray and only matters for the save offer.
void mpPushEndscreenDialog(u32 playernum, u32 slot)
{
	lvSetPaused(1);
	// Mode 2 is also what mpPushPauseDialog tests, so from here on the in-match pause window no
	// longer toggles.
	mpSetPaused(2);
	sysLogPrintf(LOG_NOTE,
		"ENDSCREEN_DIAG: mpPushEndscreenDialog player=%d slot=%d g_FontHandelGothicSm=%p g_CharsHandelGothicSm=%p "
		"g_FontHandelGothicXs=%p g_CharsHandelGothicXs=%p",
		(s32)playernum, (s32)slot, (void *)g_FontHandelGothicSm, (void *)g_CharsHandelGothicSm,
		(void *)g_FontHandelGothicXs, (void *)g_CharsHandelGothicXs);
	textVerifyFontIntegrity("mpPushEndscreenDialog");
	// Stored before the push, so that any text the root asks for while it opens already finds the
	// right result player.
	g_Menus[s_menuNum()].playernum = (u8)playernum;
	menuPushRootDialog(mpEndscreenRootDialog(), MENUROOT_MPENDSCREEN);
	// slot is unsigned, so a negative number passed in turns into a huge one and fails this test
	// too; the results still open, only the offer is left out.
	if (slot < MAX_MPPLAYERCONFIGS) {
		mpplayerconfig &p = g_PlayerConfigsArray[slot];
		if (!(p.options & k_OptionOfferSave) && p.fileguid.fileid == 0 && p.fileguid.deviceserial == 0) {
			p.options |= k_OptionOfferSave;
		}
	}
}

char *mpMenuTextPlacementWithSuffix(struct menuitem *item)
{
	(void)item;
	const s32 placement = g_PlayerConfigsArray[s_menuNum()].base.placement;
	// Twelve consecutive texts, one per placement from 0: placement 2 gives 20746. A placement
	// outside 0..11 shows the first text.
	return langGet(20744 + (placement >= 0 && placement < 12 ? placement : 0));
}

char *mpMenuTextAward1(struct menuitem *item)
{
	(void)item;
	player *p = s_resultPlayer();
	return p && p->award1 ? p->award1 : (char *)"";
}

char *mpMenuTextAward2(struct menuitem *item)
{
	(void)item;
	player *p = s_resultPlayer();
	return p && p->award2 ? p->award2 : (char *)"";
}

// Stands in the item tables in place of the weak function, whose address may be null; in that case
// the row stays, with empty text.
static char *s_weaponOfChoice(struct menuitem *item)
{
	return mpMenuTextWeaponOfChoiceName ? mpMenuTextWeaponOfChoiceName(item) : (char *)"";
}

/* Colour and drawing requests of the console renderer; the GUI draws these highlights itself. */
MenuItemHandlerResult mpPlacementMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)operation;
	(void)item;
	(void)data;
	return 0;
}

// The dropdown counts positions among active participants, but the selection is kept as a
// participant slot, so each operation converts between the two. With slots 0, 2 and 5 active,
// option 1 is slot 2: setting it stores 2, and asking for the selected index counts the active
// slots below 2 and gives 1 again.
MenuItemHandlerResult mpStatsForPlayerDropdownHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const s32 m = s_menuNum();
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT: {
		s32 n = 0;
		for (s32 s = 0; s < MP_MAX_PARTICIPANTS; s++) {
			n += mpIsParticipantActive(s) ? 1 : 0;
		}
		data->dropdown.value = (uintptr_t)n;
		break;
	}
	case MENUOP_GETOPTIONTEXT:
	case MENUOP_SET: {
		s32 pos = 0;
		for (s32 s = 0; s < MP_MAX_PARTICIPANTS; s++) {
			if (!mpIsParticipantActive(s)) {
				continue;
			}
			// The increment happens for every active slot, match or not; inactive slots were
			// skipped above and take no position.
			if (pos++ != (s32)data->dropdown.value) {
				continue;
			}
			if (operation == MENUOP_SET) {
				g_MpSelectedPlayersForStats[m] = (u8)s;
				return 0;
			}
			const mpchrconfig *cfg = mpParticipantConfig(s);
			size_t n = strcspn(cfg->name, "\n");
			n = n < sizeof(cfg->name) ? n : sizeof(cfg->name);
			snprintf(s_Text, sizeof(s_Text), "%.*s", (int)n, cfg->name);
			return (uintptr_t)s_Text;
		}
		// Reached when the position lies past the last active participant: a set leaves the old
		// selection alone, a text request gets an empty string.
		return operation == MENUOP_SET ? 0 : (uintptr_t) "";
	}
	case MENUOP_GETSELECTEDINDEX: {
		s32 pos = 0;
		// Stops short of the selected slot itself. If that slot is inactive, the result is the
		// position of the next active one: with 0, 2 and 5 active and 3 selected, it is 2, which
		// is slot 5.
		for (s32 s = 0; s < g_MpSelectedPlayersForStats[m] && s < MP_MAX_PARTICIPANTS; s++) {
			pos += mpIsParticipantActive(s) ? 1 : 0;
		}
		data->dropdown.value = (uintptr_t)pos;
		break;
	}
	default:
		break;
	}
	return 0;
}

char *mpMenuTitleStatsFor(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	const s32 slot = g_MpSelectedPlayersForStats[s_menuNum()];
	const mpchrconfig *cfg = mpParticipantConfig(slot);
	// Kept apart from s_Text, since menuFormat reads this name while writing its result there. It
	// stays empty when the slot has no config.
	char name[16] = "";
	if (cfg) {
		size_t n = strcspn(cfg->name, "\n");
		n = n < sizeof(cfg->name) ? n : sizeof(cfg->name);
		snprintf(name, sizeof(name), "%.*s", (int)n, cfg->name);
	}
	const menufmtarg arg = menuFmtStr(name);
	menuFormat(s_Text, sizeof(s_Text), langGet(20760), &arg, 1);
	return s_Text;
}

// Acts as the ordinary name keyboard for everything but the final confirmation, which goes on to
// the choice of a save location instead of the usual set.
MenuItemHandlerResult mpConfirmPlayerNameHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_SET) {
		filemgrPushSelectLocationDialog(6, FILETYPE_MPPLAYER);
		return 0;
	}
	return mpPlayerNameMenuHandler(operation, item, data);
}

// [SECTION] pause

/* The GUI's in-match pause window; never open where the GUI library is not linked. */
__attribute__((weak)) s32 qvguiIsPauseMenuOpen(void)
{
	LINK_FALLBACK();
	return 0;
}
__attribute__((weak)) void qvguiPauseMenuOpen(void)
{
	LINK_FALLBACK();
}
__attribute__((weak)) void qvguiPauseMenuClose(void)
{
	LINK_FALLBACK();
}

// Answers only the hidden query, where non-zero hides the row. The item's param picks the limit (0
// time, 1 score, 2 team score); any other param is hidden.
MenuItemHandlerResult menuhandlerMpInGameLimitLabel(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	if (operation != MENUOP_CHECKHIDDEN) {
		return 0;
	}
	switch (item->param) {
	case 0:
		return g_MpSetup.timelimit == k_NoTimeLimit;
	case 1:
		return g_MpSetup.scorelimit == k_NoScoreLimit;
	case 2:
		return g_MpSetup.teamscorelimit == k_NoTeamScoreLimit;
	default:
		return 1;
	}
}

// Shows the stored limit plus one: a time limit of 9 reads as 10. The param numbering must match
// menuhandlerMpInGameLimitLabel, as LIMIT gives both the same item.
char *mpMenuTextInGameLimit(struct menuitem *item)
{
	s32 value = 0;
	// The score and team score rows share this text; only the time row replaces it.
	s32 text = 20593;
	switch (item->param) {
	case 0:
		value = g_MpSetup.timelimit + 1;
		text = 20594;
		break;
	case 1:
		value = g_MpSetup.scorelimit + 1;
		break;
	default:
		value = mpCalculateTeamScoreLimit() + 1;
		break;
	}
	const menufmtarg arg = menuFmtInt(value);
	menuFormat(s_Text, sizeof(s_Text), langGet(text), &arg, 1);
	return s_Text;
}

char *menutextMatchTime(struct menuitem *item)
{
	(void)item;
	// Emptied first, so no text of an earlier builder can show through if formatTime writes
	// nothing. Without a stage clock the time is 0.
	s_Text[0] = '\0';
	formatTime(s_Text, sizeof(s_Text), lvGetStageTime60 ? lvGetStageTime60() : 0, 3);
	return s_Text;
}

char *menutextPauseOrUnpause(struct menuitem *item)
{
	(void)item;
	return langGet(mpIsPaused() ? 20769 : 20768);
}

// The row exists only in local games with more than one player. Its param of 1 in the item table
// makes it the prefocused row.
MenuItemHandlerResult menuhandlerMpPause(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		return s_networked() || playerGetCount() == 1;
	case MENUOP_CHECKPREFOCUSED:
		return item->param == 1;
	case MENUOP_SET:
		mpSetPaused(!mpIsPaused());
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerNetTeamSwitch(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	netclient *cl = g_NetLocalClient;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		return !s_networked() || !(g_MpSetup.options & MPOPTION_TEAMSENABLED);
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = MP_MAX_TEAMS;
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)s_teamName(data->dropdown.value < MP_MAX_TEAMS ? (s32)data->dropdown.value : 0);
	case MENUOP_SET:
		if (cl && data->dropdown.value < MP_MAX_TEAMS) {
			// The team is held both in the client's settings and in its player config; both are
			// changed before the network library is told, so the notice finds them in agreement.
			cl->settings.team = (u8)data->dropdown.value;
			if (cl->config) {
				cl->config->base.team = (u8)data->dropdown.value;
			}
			if (netClientSettingsChanged) {
				netClientSettingsChanged();
			}
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		// With no local client, or a team number out of range, the dropdown rests on the first
		// team.
		data->dropdown.value = cl && cl->settings.team < MP_MAX_TEAMS ? cl->settings.team : 0;
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerNetPauseControls(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKHIDDEN) {
		return !s_networked();
	}
	// Tests the address of a weak object, which is null without the network library; selecting
	// then does nothing.
	if (operation == MENUOP_SET && &g_NetPauseControlsMenuDialog) {
		menuPushDialog(&g_NetPauseControlsMenuDialog);
	}
	return 0;
}

// Hides the challenge name row unless the challenge lock is on. Every other operation returns 0.
MenuItemHandlerResult menuhandler00178018(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	return operation == MENUOP_CHECKHIDDEN && g_BossFile.locktype != k_LockChallenge;
}

// Acts on selection only. The current player is marked as aborted before either way out. A network
// client just disconnects and does not end the stage itself; a local game or a server ends it, if
// the stage loop is linked.
MenuItemHandlerResult menuhandlerMpEndGame(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->aborted = 1;
	}
	if (g_NetMode == NETMODE_CLIENT) {
		netDisconnect();
	} else if (mainEndStage) {
		mainEndStage();
	}
	return 0;
}

char *mpMenuTextWeaponDescription(struct menuitem *item)
{
	(void)item;
	// The order of the tests matters: the weak variable's address comes first, since reading it
	// when unlinked would go through null. Then the number must be positive, and the lookup may
	// still find no weapon; each failure gives a lone newline.
	const weapon *w = &g_InventoryWeapon && g_InventoryWeapon > 0 ? weaponFindById(g_InventoryWeapon) : nullptr;
	return w ? langGet(w->description) : (char *)"\n";
}

// A toggle: a second call closes the window that the first opened.
void mpPushPauseDialog(void)
{
	// Refused once the match has ended or on an end screen, where the results own the menus.
	if (g_MpSetup.paused == 2 || g_MainIsEndscreen) {
		return;
	}
	const player *p = g_Vars.currentplayer;
	// Needs a current player whose number fits the eight player places.
	if (!p || g_Vars.currentplayernum < 0 || g_Vars.currentplayernum >= 8) {
		return;
	}
	if (qvguiIsPauseMenuOpen()) {
		qvguiPauseMenuClose();
	} else {
		qvguiPauseMenuOpen();
	}
}

// [SECTION] dialogs

#define LABEL(text, value, flags, handler) menuitem(MENUITEMTYPE_LABEL, 0, flags, menuref(text), menuref(value), handler)
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), nullptr)
// Closes each item table; the arrays carry no length, so a table must keep it as its last entry.
#define END menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr)
// A macro, so that the individual and team dialogs each get an array of their own with the same
// rows. mpPlacementMenuHandler answers 0 to everything, so it hides none of them.
#define GAMEOVER_ITEMS                                                                                               \
	{                                                                                                                \
		LABEL(mpGetCurrentPlayerName, mpMenuTextPlacementWithSuffix, 0, mpPlacementMenuHandler),                     \
			LABEL(20741, mpMenuTextPlayerTitle, 0, mpPlacementMenuHandler), SEPARATOR,                               \
			LABEL(20742, 0, MENUITEMFLAG_SMALLFONT, nullptr), LABEL(s_weaponOfChoice, 0, 0, nullptr), SEPARATOR,      \
			LABEL(20743, 0, MENUITEMFLAG_SMALLFONT, mpPlacementMenuHandler), LABEL(mpMenuTextAward1, 0, 0, nullptr), \
			LABEL(mpMenuTextAward2, 0, 0, nullptr), END,                                                             \
	}
static menuitem s_IndGameOverItems[] = GAMEOVER_ITEMS;
static menuitem s_TeamGameOverItems[] = GAMEOVER_ITEMS;
// The choice between ranking teams (1) and players (0) travels in the item's text reference, not
// in its param.
#define RANKING(teams) \
	{ menuitem(MENUITEMTYPE_RANKING, 0, 0, menuref(teams), menuref(), nullptr), END }
static menuitem s_ChallengeCompletedItems[] = RANKING(1);
static menuitem s_ChallengeFailedItems[] = RANKING(1);
static menuitem s_ChallengeCheatedItems[] = RANKING(1);
static menuitem s_TeamRankingItems[] = RANKING(1);
static menuitem s_PlayerRankingItems[] = RANKING(0);
static menuitem s_PlayerStatsItems[] = {
	menuitem(MENUITEMTYPE_PLAYERSTATS, 0, 0, menuref(), menuref(), mpStatsForPlayerDropdownHandler),
	END,
};
static menuitem s_ConfirmNameItems[] = {
	LABEL(21745, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, menuref(), menuref(), mpConfirmPlayerNameHandler),
	END,
};
extern struct menudialogdef g_MpEndscreenConfirmNameMenuDialog;
// With the opens-dialog flag the last field holds the dialog to open rather than a handler
// function.
static menuitem s_SavePlayerItems[] = {
	LABEL(21742, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, menuref(21743), menuref(),
		&g_MpEndscreenConfirmNameMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(21744), menuref(), nullptr),
	END,
};

// The dialogs below point at one another through their last field, so those used before their
// definition are declared here.
extern struct menudialogdef g_MpEndscreenPlayerRankingMenuDialog;
extern struct menudialogdef g_MpEndscreenTeamRankingMenuDialog;
extern struct menudialogdef g_MpPausePlayerRankingMenuDialog;
extern struct menudialogdef g_MpPausePlayerStatsMenuDialog;
extern struct menudialogdef g_MpPauseInventoryMenuDialog;
extern struct menudialogdef g_MpPauseControlMenuDialog;
extern struct menudialogdef g_MpEndGameMenuDialog;
extern struct menudialogdef g_MpEndscreenPlayerStatsMenuDialog;

// The last field names the next dialog of the chain: this one leads to the player ranking and then
// the statistics. The team root passes through the team ranking first and then joins the same
// chain.
menudialogdef g_MpEndscreenIndGameOverMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20740, s_IndGameOverItems, nullptr, 0, &g_MpEndscreenPlayerRankingMenuDialog};
menudialogdef g_MpEndscreenTeamGameOverMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20740, s_TeamGameOverItems, nullptr, 0, &g_MpEndscreenTeamRankingMenuDialog};
// The three challenge roots already show the team ranking, so they go on to the individual
// game-over dialog, whose chain has no team ranking in it.
menudialogdef g_MpEndscreenChallengeCompletedMenuDialog = {
	MENUDIALOGTYPE_SUCCESS, 21660, s_ChallengeCompletedItems, nullptr, 0, &g_MpEndscreenIndGameOverMenuDialog};
menudialogdef g_MpEndscreenChallengeFailedMenuDialog = {
	MENUDIALOGTYPE_DANGER, 21661, s_ChallengeFailedItems, nullptr, 0, &g_MpEndscreenIndGameOverMenuDialog};
menudialogdef g_MpEndscreenChallengeCheatedMenuDialog = {
	MENUDIALOGTYPE_DANGER, 21662, s_ChallengeCheatedItems, nullptr, 0, &g_MpEndscreenIndGameOverMenuDialog};
menudialogdef g_MpEndscreenTeamRankingMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20759, s_TeamRankingItems, nullptr, 0, &g_MpEndscreenPlayerRankingMenuDialog};
menudialogdef g_MpEndscreenPlayerRankingMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20756, s_PlayerRankingItems, nullptr, 0, &g_MpEndscreenPlayerStatsMenuDialog};
// The title is a function, so it can follow the participant picked in the dropdown. Null ends the
// chain.
menudialogdef g_MpEndscreenPlayerStatsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, mpMenuTitleStatsFor, s_PlayerStatsItems, nullptr, 0, nullptr};
menudialogdef g_MpEndscreenSavePlayerMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 21741, s_SavePlayerItems, nullptr, MENUDIALOGFLAG_STARTSELECTS, nullptr};
menudialogdef g_MpEndscreenConfirmNameMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20622, s_ConfirmNameItems, nullptr, 0, nullptr};

static menuitem s_PauseTeamRankingItems[] = RANKING(1);
static menuitem s_PausePlayerRankingItems[] = RANKING(0);
static menuitem s_PausePlayerStatsItems[] = {
	menuitem(MENUITEMTYPE_PLAYERSTATS, 0, 0, menuref(), menuref(), mpStatsForPlayerDropdownHandler),
	END,
};
// The marquee describes the weapon in g_InventoryWeapon, which the list above it last focused.
// Without the solo library the list's handler is null.
static menuitem s_PauseInventoryItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(110), menuref(99), menuhandlerInventoryList),
	menuitem(MENUITEMTYPE_MARQUEE, 0, 0, menuref(mpMenuTextWeaponDescription), menuref(), nullptr),
	END,
};
// The one param serves both callbacks: it selects the limit that decides hiding and the value
// printed.
#define LIMIT(text, param)                                                                                          \
	menuitem(MENUITEMTYPE_LABEL, param, MENUITEMFLAG_SMALLFONT, menuref(text), menuref(mpMenuTextInGameLimit),       \
		menuhandlerMpInGameLimitLabel)
// The table is fixed and rows drop out through their handlers' hidden query. A local game with one
// player, no challenge lock and a time limit of 60 loses the challenge name, time limit, pause,
// Team and Controls rows.
static menuitem s_PauseControlItems[] = {
	LABEL(s_menuTextChallengeName, 0, 0, menuhandler00178018),
	LABEL(mpMenuTextScenarioName, 0, 0, nullptr),
	LIMIT(21657, 0),
	LIMIT(21658, 1),
	LIMIT(21659, 2),
	SEPARATOR,
	LABEL(20766, menutextMatchTime, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 1, 0, menuref(menutextPauseOrUnpause), menuref(), menuhandlerMpPause),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Team\n"), menuref(),
		menuhandlerNetTeamSwitch),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Controls\n"), menuref(),
		menuhandlerNetPauseControls),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, menuref(20767), menuref(),
		&g_MpEndGameMenuDialog),
	END,
};
// The first choice merely closes the question; only the second runs menuhandlerMpEndGame.
static menuitem s_EndGameItems[] = {
	LABEL(20771, 0, MENUITEMFLAG_COMPACT, nullptr),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(20772), menuref(), nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, menuref(20773), menuref(), menuhandlerMpEndGame),
	END,
};

// The pause chain runs from here through player ranking, statistics and inventory to match
// control.
menudialogdef g_MpPauseTeamRankingsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20759, s_PauseTeamRankingItems, nullptr, 0, &g_MpPausePlayerRankingMenuDialog};
menudialogdef g_MpPausePlayerRankingMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20756, s_PausePlayerRankingItems, nullptr, 0, &g_MpPausePlayerStatsMenuDialog};
menudialogdef g_MpPausePlayerStatsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, mpMenuTitleStatsFor, s_PausePlayerStatsItems, nullptr, 0, &g_MpPauseInventoryMenuDialog};
menudialogdef g_MpPauseInventoryMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20764, s_PauseInventoryItems, nullptr, 0, &g_MpPauseControlMenuDialog};
// Last in the chain. The end-game question is no link of it and opens only from this dialog's
// bottom row.
menudialogdef g_MpPauseControlMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20765, s_PauseControlItems, nullptr, MENUDIALOGFLAG_STICKSCROLL, nullptr};
menudialogdef g_MpEndGameMenuDialog = {MENUDIALOGTYPE_DANGER, 20770, s_EndGameItems, nullptr, 0, nullptr};

} // extern "C"
