/*
 * The combat simulator's setup dialogs (game/mpsetupmenu.h): the hub, the
 * advanced setup with its sibling dialogs (and the copies that open with the
 * challenge list under the challenge lock), quick go, the quick-team modes
 * (their setup: mpsetupmenu_quickteam.cpp), ready, drop
 * out and abort; one player's name, character, controls, display options,
 * statistics and player file; the simulant editors; the teams.
 *
 * The handlers act on the menu player (g_MpPlayerNum). The match setup and
 * the participants belong to the match (game/mplayer.h); these handlers only
 * call its operations and write the fields the dialogs name. The simulant or
 * team-name slot being edited is the menu player's scratch.mpsetup.slotindex
 * (-1: a new simulant); the add/change list position and the profile the
 * marquee describes are kept per menu player here.
 *
 * Names: a player's name holds up to 11 characters, ended by a newline when
 * shorter; a team name of the boss file holds 11 characters in its 12 bytes.
 * Both are always left terminated inside their fields.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] flow
 *   [SECTION] player setup
 *   [SECTION] statistics texts
 *   [SECTION] simulants
 *   [SECTION] teams
 *   [SECTION] dialogs
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "gamesettings.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "game/bossfile.h"
#include "game/challenge.h"
#include "game/filemgr.h"
#include "game/gamefile_svc.h"
#include "game/lang.h"
#include "game/menu.h"
#include "game/menuformat.h"
#include "game/menumodel.h"
#include "game/menurender.h"
#include "game/mplayer.h"
#include "game/mpsetupmenu.h"
#include "lib/vars.h"

extern "C" {
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
	s32 forcefx);
extern struct menudialogdef g_MpChallengesMenuDialog;
extern struct menudialogdef g_MpChallengeListOrDetailsMenuDialog;
extern struct menudialogdef g_MpChallengeListOrDetailsViaAdvChallengeMenuDialog;
extern struct menudialogdef g_MpCompletedChallengesMenuDialog;
extern struct menudialogdef g_MpScenarioMenuDialog;
extern struct menudialogdef g_MpArenaMenuDialog;
extern struct menudialogdef g_MpWeaponsMenuDialog;
extern struct menudialogdef g_MpLimitsMenuDialog;
extern struct menudialogdef g_MpHandicapsMenuDialog;
extern struct menudialogdef g_MpSoundtrackMenuDialog;
extern struct menudialogdef g_ManageSettingsDialog;
extern struct menudialogdef g_CiMenuViaPcMenuDialog;
extern struct menudialogdef g_SoloMissionPauseMenuDialog;
/* The solo options' screen-split choice; absent (no handler) where the solo library is not linked. */
__attribute__((weak)) MenuItemHandlerResult menuhandlerScreenSplit(s32 operation, struct menuitem *item,
	union handlerdata *data);
}

namespace {

// Counts characters without a terminator. s_nameToEdit copies at most this many and s_editToName
// writes at most this many.
constexpr s32 k_NameLen = 11;
// Size in bytes of a team name field, one more than k_NameLen, so a full name of 11 characters
// still leaves the last byte zero.
constexpr s32 k_TeamNameLen = 12;
constexpr s32 k_LockChallenge = 5;
constexpr s32 k_StageCiTraining = 0x26;
// 32922 is above 32767, the largest s16, so the cast wraps it to 32922 - 65536 = -32614. sndStart
// takes an s16, and the explicit cast keeps the same 16 bits.
constexpr s16 k_SoundSetupOpen = (s16)32922; // the sound number as its 16 bits
// Stored in s_DescIndex when no unlocked profile is under the cursor.
// mpMenuTextSimulantDescription adds it to its text base like a profile index, so text 22634 + 18
// = 22652 has to exist.
constexpr u32 k_NoDescription = 18;
constexpr u32 k_ModifiedBossFile = 0x02;

// Row of the add/change list that is reported as selected, per menu player. Opening the simulants
// dialog sets it to 0, menuhandlerMpChangeSimulantType sets it to the row of the edited simulant's
// profile, and choosing a row stores that row.
u32 s_SlotCount[MAX_MENUS];
// Needs one initial value for each menu. An entry left out would start at 0, which is a real
// profile, and the marquee would describe that profile before anything was highlighted.
u32 s_DescIndex[MAX_MENUS] = {k_NoDescription, k_NoDescription, k_NoDescription, k_NoDescription};
// The one buffer behind the texts built here. A returned pointer holds its text only until the
// next call that builds one, so a caller needing two texts at once must copy the first, as
// mpMenuTitleStatsForPlayerName does.
char s_MenuString[300];

// [SECTION] helpers

s32 s_menuNum(void)
{
	// A player number outside the menus falls back to menu 0. The per-menu arrays in this file are
	// indexed with this result and have no check of their own.
	return g_MpPlayerNum >= 0 && g_MpPlayerNum < MAX_MENUS ? g_MpPlayerNum : 0;
}

menu &s_menu(void)
{
	// Looked up again on each call, because g_MpPlayerNum decides whose menu is meant. Do not keep
	// the reference across a change of that number.
	return g_Menus[s_menuNum()];
}

/* The player whose setup the menu edits (its own slot; results screens may show another). */
mpplayerconfig &s_player(void)
{
	return g_PlayerConfigsArray[s_menuNum()];
}

// One scratch field serves two editors: it holds a simulant slot for the simulant dialogs and a
// team number for the team name dialog. Its users therefore check the range themselves, s_bot
// against the simulants and mpTeamNameMenuHandler against the teams.
s32 s_slotIndex(void)
{
	return s_menu().scratch.mpsetup.slotindex;
}

/* The simulant being edited, null outside 0..31. */
mpbotconfig *s_bot(void)
{
	const s32 n = s_slotIndex();
	// The -1 of a simulant not yet added gives null here, which turns the edit handlers into
	// no-ops instead of letting them index before the array.
	return n >= 0 && n < MP_MAX_SIMULANTS ? &g_BotConfigsArray[n] : nullptr;
}

/* Copies a name up to its newline or terminator, at most max characters, and
 * zero-fills the max-byte destination. */
void s_nameToEdit(char *dst, const char *src, s32 srclen, s32 max)
{
	// The zero fill terminates only names shorter than max. A name of exactly max characters fills
	// the whole destination with no terminator, so a caller that needs a C string must provide one
	// more byte and end it itself.
	memset(dst, 0, (size_t)max);
	for (s32 i = 0; i < max && i < srclen && src[i] && src[i] != '\n'; i++) {
		dst[i] = src[i];
	}
}

/* Up to max characters back, a newline after them when shorter, zeros after,
 * and a terminator inside the field. */
void s_editToName(char *dst, s32 dstlen, const char *src, s32 max)
{
	// The destination is cleared before the source is read, so the two must not overlap. The
	// clearing also supplies the terminator, since the loop below never reaches the last byte.
	memset(dst, 0, (size_t)dstlen);
	s32 n = 0;
	while (n < max && n < dstlen - 1 && src[n] && src[n] != '\n') {
		dst[n] = src[n];
		n++;
	}
	// With 11 characters allowed, a name of 6 gets its newline at index 6 and zeros after it,
	// while a name of 11 gets none. An empty edit is stored as a newline alone, which s_showName
	// shows as empty text.
	if (n < max && n < dstlen - 1) {
		dst[n] = '\n';
	}
}

/* A name field shown as text: up to its newline, terminated. */
char *s_showName(const char *src, s32 srclen)
{
	s32 n = 0;
	// Three limits apply: the field length, since a full field may have no terminator, the buffer
	// less one byte, and the first newline or zero. Dropping the newline lets the same stored name
	// serve in labels, titles and list rows.
	while (n < srclen && n < (s32)sizeof(s_MenuString) - 1 && src[n] && src[n] != '\n') {
		s_MenuString[n] = src[n];
		n++;
	}
	s_MenuString[n] = '\0';
	return s_MenuString;
}

// Shared by the player's and the simulants' head carousels. It returns nothing, so a lock check
// passed to it leaves the answer to the caller; the player's handler does its own check before
// calling.
void s_headCarousel(s32 operation, mpchrconfig *cfg, union handlerdata *data, bool simulant)
{
	// A body that brings its own head offers one option at position 0. The other operations,
	// MENUOP_SET among them, stop here, so the head number already stored is kept while such a
	// body is worn.
	if (mpBodyHasIntegratedHead(cfg->mpbodynum)) {
		if (operation == MENUOP_GETOPTIONCOUNT) {
			data->carousel.value = 1;
		} else if (operation == MENUOP_GETSELECTEDINDEX) {
			data->carousel.value = 0;
		}
		return;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->carousel.value = mpGetNumHeads2();
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->carousel.value = cfg->mpheadnum;
		break;
	case MENUOP_SET:
		mpchrSetHeadByIndex(cfg, data->carousel.value);
		break;
	case MENUOP_CHECKOPTIONLOCKED:
		break;
	default:
		break;
	}
	(void)simulant;
}

} // namespace

extern "C" {

// Gives code outside this file the selected row of the add/change list for the current menu
// player.
u32 mpsetupmenuSlotCount(void)
{
	return s_SlotCount[s_menuNum()];
}

// Gives code outside this file the profile index behind the marquee, or 18 when there is none.
// Check for 18 before using it as an index into the profile table.
u32 mpsetupmenuDescIndex(void)
{
	return s_DescIndex[s_menuNum()];
}

// The argument is a position in the multiplayer body list, not a body id, so it is translated
// before the catalog is asked. Positions from 152 up count as integrated without consulting the
// catalog's answer.
s32 mpBodyHasIntegratedHead(s32 mpbodynum)
{
	const s32 bodynum = mpGetBodyId(mpbodynum);
	return mpbodynum >= 152 || catalogGetBodyIsComplete(bodynum) != 0;
}

// [SECTION] flow

void func0f17fcb0(s32 silent)
{
	// Opens the setup menu as a new root for the current menu player. The menu is marked with its
	// player number before either root is pushed, and a nonzero silent only leaves out the opening
	// sound.
	menu &m = s_menu();
	m.playernum = (u8)s_menuNum();
	// The lock type picks which of two parallel sibling chains is entered. Under the challenge
	// lock the root is the challenge dialog at the end of the ViaAdvChallenge chain; otherwise it
	// is the first dialog of the normal chain.
	if (mpGetLockType() == k_LockChallenge) {
		menuPushRootDialog(&g_MpChallengeListOrDetailsViaAdvChallengeMenuDialog, MENUROOT_MPSETUP);
	} else {
		menuPushRootDialog(&g_MpAdvancedSetupMenuDialog, MENUROOT_MPSETUP);
	}
	func0f0f8300();
	if (!silent) {
		sndStart(0, k_SoundSetupOpen, nullptr, -1, -1, -1.0f, -1, -1);
	}
}

MenuDialogHandlerResult menudialogCombatSimulator(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		// Opening the hub clears the join requests of all four players, so none is carried over
		// from an earlier visit.
		for (s32 i = 0; i < 4; i++) {
			g_Vars.waitingtojoin[i] = 0;
		}
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpAdvancedSetup(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// Makes the advanced setup a new root in place of the hub, unlike the challenge and preset
	// rows, which open their dialogs on top of it.
	if (operation == MENUOP_SET) {
		func0f0f820c(&g_MpAdvancedSetupMenuDialog, MENUROOT_MPSETUP);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpQuickTeam(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The mode dialog shares the menu pool's slot with the hub, which a push would keep: it replaces the hub.
		func0f0f820c(&g_MpQuickTeamMenuDialog, MENUROOT_MPSETUP);
	}
	return 0;
}

MenuDialogHandlerResult menudialogMpGameSetup(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		// Run by both advanced setup dialogs, the normal one and the copy under the challenge
		// lock. Quick go stores 3 in mpsetupmenu and leaves usingadvsetup as it was.
		g_Vars.mpsetupmenu = 1;
		g_Vars.usingadvsetup = 1;
	}
	return 0;
}

MenuDialogHandlerResult menudialogMpQuickGo(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		g_Vars.mpsetupmenu = 3;
	}
	return 0;
}

MenuDialogHandlerResult menudialogMpReady(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		mpplayerconfig &p = s_player();
		// The player's file is written when the ready dialog opens, not when its button is
		// pressed. Both halves of the file id must be nonzero: a player who has never been saved
		// has no file to write to, and is skipped.
		if (p.fileguid.fileid && p.fileguid.deviceserial) {
			filemgrSaveOrLoad(&p.fileguid, FILEOP_SAVE_MPPLAYER, s_menuNum());
		}
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpDropOut(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// Two dialogs have to go: first the drop out confirmation itself, then the one it was
		// opened from.
		menuPopDialog();
		menuPopDialog();
	}
	return 0;
}

MenuItemHandlerResult menuhandler0017ef30(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The main menu to return to depends on the stage that is loaded: stage 0x26 gets the CI
		// menu, any other stage gets the solo pause menu.
		if (g_Vars.stagenum == k_StageCiTraining) {
			func0f0f820c(&g_CiMenuViaPcMenuDialog, MENUROOT_MAINMENU);
		} else {
			func0f0f820c(&g_SoloMissionPauseMenuDialog, MENUROOT_MAINMENU);
		}
	}
	return 0;
}

// [SECTION] player setup

char *mpGetCurrentPlayerName(struct menuitem *item)
{
	(void)item;
	return s_showName(s_player().base.name, (s32)sizeof(s_player().base.name));
}

// Moves the name between the keyboard and the player's own field. The text is converted both ways
// because the stored form ends short names with a newline and the keyboard form does not.
MenuItemHandlerResult mpPlayerNameMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	char *name = s_player().base.name;
	if (operation == MENUOP_GETTEXT) {
		s_nameToEdit(data->keyboard.string, name, (s32)sizeof(s_player().base.name), k_NameLen);
	} else if (operation == MENUOP_SETTEXT) {
		s_editToName(name, (s32)sizeof(s_player().base.name), data->keyboard.string, k_NameLen);
	}
	return 0;
}

namespace {

/* The body and head the character preview shows, per menu player. */
s32 s_PreviewBodyNum[MAX_MENUS];
s32 s_PreviewHeadNum[MAX_MENUS];

// The preview is kept apart from the player's configuration so that scrolling through bodies can
// show a character without choosing it. Whatever changes the configuration in these dialogs must
// call this too, or the picture stays on the last highlighted body.
void s_setPreview(s32 body, s32 head)
{
	s_PreviewBodyNum[s_menuNum()] = body;
	s_PreviewHeadNum[s_menuNum()] = head;
}

/* A body and its default head, as choosing the body sets them: the catalog's head when it names one, else the
 * body's default head index. */
void s_setBodyWithDefaultHead(mpchrconfig *cfg, s32 body)
{
	// The body goes first: the lookup below reads cfg->body_id, and with the order reversed it
	// would find the default head of the body worn before.
	mpchrSetBodyByIndex(cfg, body);
	const char *head = catalogGetBodyDefaultHead(cfg->body_id);
	if (head && head[0]) {
		mpchrSetHeadById(cfg, head);
	} else {
		mpchrSetHeadByIndex(cfg, mpDefaultHeadForBody(body));
	}
}

} // namespace

s32 mpsetupmenuPreviewBodyNum(void)
{
	return s_PreviewBodyNum[s_menuNum()];
}

s32 mpsetupmenuPreviewHeadNum(void)
{
	return s_PreviewHeadNum[s_menuNum()];
}

// Frames the model to show the whole body. Apart from the load delay both operations do the same,
// and neither item nor data is used, so mpCharacterSelectDialogHandler may pass a null item.
MenuItemHandlerResult mpCharacterBodyMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET && operation != MENUOP_CHECKPREFOCUSED) {
		return 0;
	}
	menumodel &m = s_menu().menumodel;
	m.removingpiece = 0;
	// The direct writes below come after this call so that they have the last word on the model's
	// state. Current and new position and rotation are set to equal values, leaving no distance
	// between them.
	menuConfigureModel(&m, 35.0f, -4.5f, 0.0f, 0.0f, -0.2f, 0.0f, 0.0018f, 0);
	m.curposx = m.newposx = 35.0f;
	m.curposy = m.newposy = -4.5f;
	m.curscale = 0.0018f;
	m.curroty = m.newroty = -0.2f;
	m.rottimer60 = 60;
	m.zoomtimer60 = 120;
	// The delay is 16 when the dialog has just opened and 8 when a body is picked from the list.
	m.loaddelay = operation == MENUOP_CHECKPREFOCUSED ? 16 : 8;
	return 0;
}

MenuItemHandlerResult mpCharacterHeadMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET && operation != MENUOP_FOCUS) {
		return 0;
	}
	menumodel &m = s_menu().menumodel;
	// A menu whose body model is already loaded waits 3 before loading, otherwise 8 as after a
	// body choice.
	m.loaddelay = m.bodymodeldef ? 3 : 8;
	menuConfigureModel(&m, 0.0f, -3.0f, 0.0f, 0.0f, -0.3f, 0.0f, 1.0f, 0);
	// In contrast to the body view, some current and new values differ here: the height goes from
	// 0 to -3 and the scale from 0.01 to 1. These writes must stay after menuConfigureModel to
	// keep those starting values.
	m.curposx = m.curposy = m.newposx = 0.0f;
	m.newposy = -3.0f;
	m.curscale = 0.01f;
	m.newscale = 1.0f;
	m.curroty = m.newroty = -0.3f;
	m.zoom = 30.0f;
	return 0;
}

MenuDialogHandlerResult mpCharacterSelectDialogHandler(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	if (operation == MENUOP_DIALOGOPEN) {
		const mpchrconfig &cfg = s_player().base;
		// Starts the preview from what the player really wears. Without this, a body highlighted
		// but not chosen during the last visit would still be shown.
		s_setPreview(cfg.mpbodynum, cfg.mpheadnum);
		mpCharacterBodyMenuHandler(MENUOP_CHECKPREFOCUSED, nullptr, data);
	}
	return 0;
}

// data->list.value works in both directions. For the count and the selected index the handler
// fills it in; for the text, lock, choice and focus operations it holds the row being asked about,
// which equals the body's position in the body list.
MenuItemHandlerResult mpCharacterBodyListHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	mpchrconfig &cfg = s_player().base;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)mpGetNumBodies();
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)mpGetBodyName((s32)data->list.value);
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 0;
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = cfg.mpbodynum;
		break;
	case MENUOP_CHECKOPTIONLOCKED:
		// Nonzero means locked, hence the negation: a body can be picked only once the challenge
		// feature it requires is unlocked.
		return !challengeIsFeatureUnlocked(mpGetBodyRequiredFeature((s32)data->list.value));
	case MENUOP_SET: {
		// The configuration changes first, and the preview is then read back from it, because the
		// head that came with the body is known only after this call.
		s_setBodyWithDefaultHead(&cfg, (s32)data->list.value);
		s_setPreview(cfg.mpbodynum, cfg.mpheadnum);
		mpCharacterBodyMenuHandler(MENUOP_SET, item, data);
		func0f0f139c(item, -0.4f);
		break;
	}
	case MENUOP_LISTITEMFOCUS: {
		// The highlighted body with its default head; the configuration keeps its own.
		mpchrconfig preview = cfg;
		// Works on the local copy because the helper overwrites both body and head. Passing cfg
		// here would change the player's character just by moving the cursor.
		s_setBodyWithDefaultHead(&preview, (s32)data->list.value);
		s_setPreview(preview.mpbodynum, preview.mpheadnum);
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpCharacterHead(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	// Head locks are checked only when the head can be chosen. For a body with its own head the
	// test is skipped and the single option counts as unlocked.
	if (operation == MENUOP_CHECKOPTIONLOCKED && !mpBodyHasIntegratedHead(s_player().base.mpbodynum)) {
		return !challengeIsFeatureUnlocked(mpGetHeadRequiredFeature(mpGetHeadId(data->carousel.value)));
	}
	s_headCarousel(operation, &s_player().base, data, false);
	// Runs after s_headCarousel, so on MENUOP_SET the configuration already holds the new head
	// when the preview copies it.
	if (operation == MENUOP_SET || operation == MENUOP_FOCUS) {
		const mpchrconfig &cfg = s_player().base;
		s_setPreview(cfg.mpbodynum, cfg.mpheadnum);
		mpCharacterHeadMenuHandler(operation, item, data);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpControlStyle(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const s32 slot = s_menuNum();
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = 5;
		break;
	case MENUOP_GETOPTIONTEXT:
		// Options 0 to 3 are control modes 0 to 3 with texts 22255 to 22258. Option 4 has no
		// language text and uses a literal.
		return data->dropdown.value < 4 ? (uintptr_t)langGet(22255 + (s32)data->dropdown.value) : (uintptr_t) "Ext";
	case MENUOP_SET:
		// The fifth option is stored as mode 8 together with the extcontrols flag. The other
		// choices must clear that flag, or a player going back to mode 2 would keep the extended
		// controls switched on.
		if (data->dropdown.value >= 4) {
			optionsSetControlMode(slot, 8);
			g_PlayerExtCfg[slot % 4].extcontrols = 1;
		} else {
			optionsSetControlMode(slot, (s32)data->dropdown.value);
			g_PlayerExtCfg[slot % 4].extcontrols = 0;
		}
		break;
	case MENUOP_GETSELECTEDINDEX: {
		const s32 mode = optionsGetControlMode(slot);
		// Inverse of the choice above: mode 8, like any mode from 4 up, is shown as option 4, and
		// modes 0 to 3 map to themselves.
		data->dropdown.value = mode == 8 || mode >= 4 ? 4 : (uintptr_t)mode;
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpControlCheckbox(s32 operation, struct menuitem *item, union handlerdata *data)
{
	const u16 bit = (u16)item->param3.num();
	u16 &options = s_player().options;
	// Bit 0x1 is stored as the opposite of its box.
	const bool inverted = bit == 0x1;
	// For the inverted bit a clear bit shows as a ticked box. Ticking it with options at 0x0003
	// gives on = false and stores 0x0002, and this branch then reports it as ticked.
	if (operation == MENUOP_GET) {
		const bool set = (options & bit) != 0;
		return inverted ? !set : set;
	}
	if (operation == MENUOP_SET) {
		const bool on = inverted ? data->checkbox.value == 0 : data->checkbox.value != 0;
		// Only the item's own bit changes, and bits without a checkbox pass through untouched. The
		// casts are needed because the operators widen the 16-bit value to int.
		options = on ? (u16)(options | bit) : (u16)(options & ~bit);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpAimControl(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const s32 slot = s_menuNum();
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = 2;
		break;
	case MENUOP_GETOPTIONTEXT:
		// Every nonzero option counts as 1, so the text is either 20693 or 20694, and the selected
		// index is reduced to 0 or 1 in the same way.
		return (uintptr_t)langGet(20693 + (data->dropdown.value ? 1 : 0));
	case MENUOP_SET:
		optionsSetAimControl(slot, (s32)data->dropdown.value);
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->dropdown.value = (uintptr_t)(optionsGetAimControl(slot) ? 1 : 0);
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpDisplayOptionCheckbox(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	// The bit comes from param3 as for the control checkboxes, but the word is the 32-bit display
	// options field and no bit is inverted.
	const u32 bit = (u32)item->param3.num();
	u32 &bits = s_player().base.displayoptions;
	if (operation == MENUOP_GET) {
		return (bits & bit) != 0;
	}
	if (operation == MENUOP_SET) {
		bits = data->checkbox.value ? bits | bit : bits & ~bit;
	}
	return 0;
}

char *mpMenuTextSavePlayerOrCopy(struct menuitem *item)
{
	(void)item;
	// Uses the same test as menuhandlerMpSavePlayer, so the label matches what the button does:
	// 20519 for a player who already has a file, 20518 for one who has not.
	return langGet(s_player().fileguid.fileid ? 20519 : 20518);
}

MenuItemHandlerResult menuhandlerMpSavePlayer(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// A player with a file goes through the save dialog first, whose button leads on to the
		// choice of a location. One without a file goes to that choice at once.
		if (s_player().fileguid.fileid) {
			menuPushDialog(&g_MpSavePlayerMenuDialog);
		} else {
			filemgrPushSelectLocationDialog(6, FILETYPE_MPPLAYER);
		}
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpConfirmSaveChr(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The pop has to precede the push. In the other order it would close the location dialog
		// that had just been opened and leave the confirmation standing.
		menuPopDialog();
		filemgrPushSelectLocationDialog(6, FILETYPE_MPPLAYER);
	}
	return 0;
}

MenuItemHandlerResult mpLoadPlayerMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const s32 listnum = filelistFindOrCreate(FILETYPE_MPPLAYER);
	// The list number is checked before it indexes g_FileLists, and the entry itself may be null.
	// Either case is treated as an empty list, so the count is 0 and the other operations give
	// empty or zero answers.
	filelist *list = listnum >= 0 && listnum < FILELIST_MAX ? g_FileLists[listnum] : nullptr;
	const s32 numfiles = list ? list->numfiles : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->list.value = (uintptr_t)(numfiles > 0 ? numfiles : 0);
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 i = (s32)data->list.value;
		if (!list || i < 0 || i >= numfiles) {
			return (uintptr_t) "";
		}
		return (uintptr_t)s_showName(list->files[i].name, (s32)sizeof(list->files[i].name));
	}
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = list ? list->numdevices : 0;
		break;
	case MENUOP_GETOPTGROUPTEXT:
	case MENUOP_GETGROUPSTARTINDEX:
		// One function answers both the group's text and its start index; the operation passed
		// along tells it which of the two is wanted.
		return list ? filemgrGetDeviceNameOrStartIndex(listnum, operation, (s32)data->list.value) : 0;
	case MENUOP_GETSELECTEDINDEX:
		// No file in the list counts as the current one, so a number far beyond the rows is
		// returned instead of a real index.
		data->list.value = 0xfffff;
		break;
	case MENUOP_SET: {
		const s32 i = (s32)data->list.value;
		if (!list || i < 0 || i >= numfiles) {
			break;
		}
		fileguid guid = {list->files[i].fileid, list->files[i].deviceserial};
		for (s32 p = 0; p < 4; p++) {
			const fileguid &held = g_PlayerConfigsArray[p].fileguid;
			// Both parts of the id must match. An equal fileid with another device serial is a
			// different file and does not block the load.
			if (held.fileid != guid.fileid || held.deviceserial != guid.deviceserial) {
				continue;
			}
			// A file can belong to one active player at a time. If an active slot holds it, an
			// error dialog is pushed and nothing is loaded; that includes the player who is
			// asking. An inactive holder is reset to defaults instead, so two slots do not end up
			// tied to the same file.
			if (mpIsParticipantActive(p)) {
				filemgrPushErrorDialog(5);
				return 0;
			}
			if (!mpIsParticipantActive(p)) {
				mpPlayerSetDefaults(p, 1);
			}
		}
		menuPopDialog();
		filemgrSaveOrLoad(&guid, FILEOP_LOAD_MPPLAYER, s_menuNum());
		break;
	}
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpUsernamePassword(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKHIDDEN) {
		// Shared by the four username and password labels, which therefore appear and disappear
		// together: they are visible only while the player's title is 20.
		return s_player().title != 20;
	}
	return 0;
}

/* Neutral placeholder: nothing secret is kept or shown. */
char *mpMenuTextUsernamePassword(struct menuitem *item)
{
	(void)item;
	return (char *)"-\n";
}

MenuItemHandlerResult mpMedalMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The GUI draws the medal icons.
	(void)operation;
	(void)item;
	(void)data;
	return 0;
}

char *mpMenuTextPlayerTitle(struct menuitem *item)
{
	(void)item;
	// The titles are consecutive language texts, so title 0 is text 22713 and title 20 is text
	// 22733.
	return langGet(22713 + s_player().title);
}

char *mpMenuTitleStatsForPlayerName(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	// The name needs its own buffer because the formatted title is written to s_MenuString.
	// Sixteen bytes hold the 11 characters and the terminator set below, which s_nameToEdit does
	// not add for a full name.
	char name[16];
	s_nameToEdit(name, s_player().base.name, (s32)sizeof(s_player().base.name), k_NameLen);
	name[k_NameLen] = '\0';
	const menufmtarg arg = menuFmtStr(name);
	menuFormat(s_MenuString, sizeof(s_MenuString), langGet(20625), &arg, 1);
	return s_MenuString;
}

// [SECTION] statistics texts

void mpFormatDamageValue(char *dst, u32 dstsize, u32 tenths)
{
	// The input is in tenths: 9999 prints as 999.9 and 12340 as 1234. Larger values are shortened
	// to about three significant digits, so 256000 becomes 25.6K, 2500000 becomes 250K and
	// 50000000 becomes 5.0M. No newline is appended, unlike in the plain counters.
	const f32 v = (f32)tenths / 10.0f;
	if (v < 1000.0f) {
		snprintf(dst, dstsize, "%s%s%.1f", "", "", v);
	} else if (v < 10000.0f) {
		snprintf(dst, dstsize, "%s%s%.0f", "", "", v);
	} else if (v < 100000.0f) {
		snprintf(dst, dstsize, "%s%s%.1fK", "", "", v / 1000.0f);
	} else if (v < 1000000.0f) {
		snprintf(dst, dstsize, "%s%s%.0fK", "", "", v / 1000.0f);
	} else if (v < 10000000.0f) {
		snprintf(dst, dstsize, "%s%s%.1fM", "", "", v / 1000000.0f);
	} else {
		snprintf(dst, dstsize, "%s%s%.0fM", "", "", v / 1000000.0f);
	}
}

void mpFormatAmmoUsed(char *dst, u32 dstsize, u32 ammo)
{
	// The divisions truncate: 100000 is printed in full, 100001 as 100K and 250999 as 250K. The
	// switch to millions comes at 100001000, which prints as 100M, while 100000999 still prints as
	// 100000K.
	if (ammo <= 100000) {
		snprintf(dst, dstsize, "%d\n", (s32)ammo);
	} else if (ammo < 100001000) {
		snprintf(dst, dstsize, "%dK\n", (s32)(ammo / 1000));
	} else {
		snprintf(dst, dstsize, "%dM\n", (s32)(ammo / 1000000));
	}
}

void mpFormatPlayTime(char *dst, u32 dstsize, u32 seconds)
{
	// Zero is shown as dashes, for no time played, and values above 0x7ffffffe as equals signs.
	if (seconds == 0) {
		snprintf(dst, dstsize, "--:--\n");
	} else if (seconds > 0x7ffffffe) {
		snprintf(dst, dstsize, "==:==\n");
	} else if (seconds < 86400) {
		snprintf(dst, dstsize, "%d:%02d.%02d", (s32)(seconds / 3600), (s32)(seconds / 60 % 60), (s32)(seconds % 60));
	} else {
		snprintf(dst, dstsize, "%d:%02d:%02d", (s32)(seconds / 86400), (s32)(seconds / 3600 % 24),
			(s32)(seconds / 60 % 60));
	}
}

/* The statistics rows' values, by the row's text id (param3 of the item's value). */
char *mpMenuTextStatValue(struct menuitem *item)
{
	const mpplayerconfig &p = s_player();
	char *out = s_MenuString;
	const u32 size = sizeof(s_MenuString);
	// The label's text id selects the value, which lets one function serve all the rows. Accuracy
	// and distance are stored in tenths: 873 prints as 87.3% and 125 as 12.5km. An id without a
	// case leaves the value blank, so a new row needs a case here as well.
	switch ((s32)item->param2.num()) {
	case 20626: snprintf(out, size, "%d\n", (s32)p.kills); break;
	case 20627: snprintf(out, size, "%d\n", (s32)p.deaths); break;
	case 20628: snprintf(out, size, "%s%s%.1f%%", "", "", (f32)p.accuracy / 10.0f); break;
	case 20629: snprintf(out, size, "%d\n", (s32)p.headshots); break;
	case 20630: mpFormatAmmoUsed(out, size, p.ammoused); break;
	case 20631: mpFormatDamageValue(out, size, p.damagedealt); break;
	case 20632: mpFormatDamageValue(out, size, p.painreceived); break;
	case 20633: snprintf(out, size, "%d\n", (s32)p.gamesplayed); break;
	case 20634: snprintf(out, size, "%d\n", (s32)p.gameswon); break;
	case 20635: snprintf(out, size, "%d\n", (s32)p.gameslost); break;
	case 20636: mpFormatPlayTime(out, size, p.time); break;
	case 20637: snprintf(out, size, "%s%s%.1fkm\n", "", "", (f32)p.distance / 10.0f); break;
	case 20639: snprintf(out, size, "%d\n", (s32)p.accuracymedals); break;
	case 20640: snprintf(out, size, "%d\n", (s32)p.headshotmedals); break;
	case 20641: snprintf(out, size, "%d\n", (s32)p.killmastermedals); break;
	case 20642: snprintf(out, size, "%d\n", (s32)p.survivormedals); break;
	default: out[0] = '\0'; break;
	}
	return out;
}

// [SECTION] simulants

MenuDialogHandlerResult menudialogMpSimulants(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		// Each visit starts the add list at its first row. The change dialog is not affected,
		// because its handler sets the row just before opening it.
		s_SlotCount[s_menuNum()] = 0;
	}
	return 0;
}

/* The simulant editors' console dialog ticks do nothing here. */
MenuDialogHandlerResult menudialogMpSimulant(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)operation;
	(void)dialogdef;
	(void)data;
	return 0;
}

MenuDialogHandlerResult menudialog0017ccfc(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)operation;
	(void)dialogdef;
	(void)data;
	return 0;
}

MenuItemHandlerResult menuhandlerMpAddSimulant(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKDISABLED) {
		return !mpHasUnusedBotSlots();
	}
	if (operation == MENUOP_SET) {
		// -1 postpones the choice of a slot until a profile is picked;
		// mpAddChangeSimulantMenuHandler then asks for a free one. Backing out of the list
		// therefore uses up no slot.
		s_menu().scratch.mpsetup.slotindex = -1;
		menuPushDialog(&g_MpAddSimulantMenuDialog);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpSimulantSlot(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	const s32 n = item->param;
	switch (operation) {
	case MENUOP_CHECKHIDDEN:
		return n >= MP_MAX_SIMULANTS;
	case MENUOP_CHECKDISABLED:
		return !mpIsSimSlotEnabled(n);
	case MENUOP_SET:
		// The exact slot is stored for filled and empty rows alike, so a simulant added from an
		// empty row lands in that row. Simulants follow the players in the participant numbering,
		// hence n + MP_MAX_PLAYERS in the test below.
		s_menu().scratch.mpsetup.slotindex = n;
		menuPushDialog(mpIsParticipantActive(n + MP_MAX_PLAYERS) ? &g_MpEditSimulantMenuDialog
																  : &g_MpAddSimulantMenuDialog);
		break;
	default:
		break;
	}
	return 0;
}

char *mpMenuTextSimulantName(struct menuitem *item)
{
	const s32 n = item->param;
	// An inactive slot shows no name even if its configuration still holds one. The range check
	// comes first because it protects both lookups after it.
	if (n < 0 || n >= MP_MAX_SIMULANTS || !mpIsParticipantActive(n + MP_MAX_PLAYERS) ||
		!g_BotConfigsArray[n].base.name[0]) {
		return (char *)"";
	}
	return s_showName(g_BotConfigsArray[n].base.name, (s32)sizeof(g_BotConfigsArray[n].base.name));
}

// Turns a row of a list that leaves out locked profiles into an index of the profile table. With
// profile 1 locked, row 1 is profile 2. A position of -1 matches nothing and is the way to ask for
// the count alone.
s32 mpUnlockedBotProfileAt(s32 pos, s32 limit, s32 *count)
{
	s32 seen = 0;
	s32 found = -1;
	for (s32 i = 0; i < limit && i < NUM_BOTPROFILES; i++) {
		if (!challengeIsFeatureUnlocked(g_BotProfiles[i].requirefeature)) {
			continue;
		}
		// The loop goes on after the match, because count has to cover all the unlocked profiles
		// below the limit and not just those up to the row.
		if (seen == pos) {
			found = i;
		}
		seen++;
	}
	if (count) {
		*count = seen;
	}
	return found;
}

namespace {

/* The unlocked profiles in order: the profile of list position pos, -1 past the end. */
s32 s_profileAt(s32 pos, s32 *count)
{
	return mpUnlockedBotProfileAt(pos, NUM_BOTPROFILES, count);
}

/* Unlocked profiles of the difficulty group (type 0, difficulties 0 to 5). */
s32 s_difficultyProfileAt(s32 pos, s32 *count)
{
	s32 seen = 0;
	s32 found = -1;
	for (s32 i = 0; i < NUM_BOTPROFILES; i++) {
		// Same counting as mpUnlockedBotProfileAt with a narrower filter. Its count is used twice:
		// as the number of difficulty options and as the row where the list's second group begins.
		if (g_BotProfiles[i].type != 0 || g_BotProfiles[i].difficulty > 5 ||
			!challengeIsFeatureUnlocked(g_BotProfiles[i].requirefeature)) {
			continue;
		}
		if (seen == pos) {
			found = i;
		}
		seen++;
	}
	if (count) {
		*count = seen;
	}
	return found;
}

} // namespace

char *mpMenuTextSimulantDescription(struct menuitem *item)
{
	(void)item;
	// The descriptions follow the order of the profile table: profile 3 uses text 22637.
	return langGet(22634 + (s32)s_DescIndex[s_menuNum()]);
}

// Serves both the add and the change dialog; which of the two is running shows only in the slot
// index and in whether that slot is active. Rows are positions among the unlocked profiles and
// must go through s_profileAt before they index the table.
MenuItemHandlerResult mpAddChangeSimulantMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	s32 count = 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		s_profileAt(-1, &count);
		data->list.value = (uintptr_t)count;
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 p = s_profileAt((s32)data->list.value, nullptr);
		return (uintptr_t)(p >= 0 ? langGet(g_BotProfiles[p].name) : "");
	}
	case MENUOP_GETOPTGROUPCOUNT:
		data->list.value = 2;
		break;
	case MENUOP_GETOPTGROUPTEXT:
		return (uintptr_t)langGet(data->list.value ? 20584 : 20583);
	case MENUOP_GETGROUPSTARTINDEX:
		s_difficultyProfileAt(-1, &count);
		// Group 0 starts at row 0 and group 1 right after the unlocked difficulty profiles; with
		// four of those unlocked it starts at row 4. This holds only while those profiles come
		// before all the others in the table.
		data->list.groupstartindex = data->list.value ? count : 0;
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->list.value = s_SlotCount[s_menuNum()];
		break;
	case MENUOP_LISTITEMFOCUS: {
		const s32 p = s_profileAt((s32)data->list.value, nullptr);
		// Moving the cursor only records which profile the marquee describes. No simulant changes
		// until a row is chosen.
		s_DescIndex[s_menuNum()] = p >= 0 ? (u32)p : k_NoDescription;
		break;
	}
	case MENUOP_SET: {
		const s32 pos = (s32)data->list.value;
		const s32 profile = s_profileAt(pos, nullptr);
		if (profile < 0) {
			break;
		}
		s32 slot = s_slotIndex();
		// A negative slot means a new simulant. The range is checked again afterwards because the
		// search for a free slot can fail too, in which case nothing is added.
		if (slot < 0) {
			slot = mpGetSlotForNewBot();
		}
		if (slot < 0 || slot >= MP_MAX_SIMULANTS) {
			break;
		}
		if (!mpIsParticipantActive(slot + MP_MAX_PLAYERS)) {
			mpCreateBotFromProfile(slot, profile);
		} else {
			// The profile table carries the type the catalog registered for it.
			g_BotConfigsArray[slot].type = g_BotProfiles[profile].type;
			// Only type 0 is split into profiles by difficulty, so only there does the profile
			// decide it. Changing an existing simulant to another type keeps the difficulty it
			// had.
			if (g_BotConfigsArray[slot].type == 0) {
				mpSetBotDifficulty(slot, g_BotProfiles[profile].difficulty);
			}
		}
		// The names are generated again after the type or difficulty has changed, so this call has
		// to follow both branches.
		mpGenerateBotNames();
		s_SlotCount[s_menuNum()] = (u32)pos;
		break;
	}
	default:
		break;
	}
	return 0;
}

char *mpMenuTitleEditSimulant(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	const mpbotconfig *b = s_bot();
	if (!b) {
		s_MenuString[0] = '\0';
		return s_MenuString;
	}
	return s_showName(b->base.name, (s32)sizeof(b->base.name));
}

MenuItemHandlerResult mpBotDifficultyMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	mpbotconfig *b = s_bot();
	s32 count = 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		// The option number is used directly as the difficulty and as the offset of its text,
		// while the count covers only unlocked profiles. This relies on the unlocked difficulties
		// being the lowest ones, without gaps.
		s_difficultyProfileAt(-1, &count);
		data->dropdown.value = (uintptr_t)count;
		break;
	case MENUOP_GETOPTIONTEXT:
		return (uintptr_t)langGet(22610 + (s32)data->dropdown.value);
	case MENUOP_GETSELECTEDINDEX:
		// With no simulant, or with a difficulty above 5 such as that of a disabled one, the
		// dropdown shows option 0.
		data->dropdown.value = b && b->difficulty <= 5 ? b->difficulty : 0;
		break;
	case MENUOP_SET:
		if (b) {
			mpSetBotDifficulty(s_slotIndex(), (s32)data->dropdown.value);
			mpGenerateBotNames();
		}
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpChangeSimulantType(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	mpbotconfig *b = s_bot();
	if (operation == MENUOP_SET && b) {
		// Reverses the row lookup of the list: the unlocked profiles before the current one are
		// counted, so profile 7 with two locked ones below it is row 5. When no profile is found
		// the loop does not run and the first row is selected.
		const s32 profile = mpFindBotProfile(b->type, b->difficulty);
		u32 count = 0;
		for (s32 i = 0; i < profile && i < NUM_BOTPROFILES; i++) {
			if (challengeIsFeatureUnlocked(g_BotProfiles[i].requirefeature)) {
				count++;
			}
		}
		s_SlotCount[s_menuNum()] = count;
		// slotindex still names the simulant being edited, and that is how the list handler knows
		// to change it rather than add another.
		menuPushDialog(&g_MpChangeSimulantMenuDialog);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpCopySimulant(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKDISABLED) {
		return !mpHasUnusedBotSlots();
	}
	if (operation == MENUOP_SET && s_bot()) {
		// The copy takes a slot of its own, which is why the button is disabled when none is free.
		// The editor then closes, since its dialog does not close by itself on a selection.
		mpCopySimulant(s_slotIndex());
		menuPopDialog();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpDeleteSimulant(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET && s_bot()) {
		// The index is used before the dialog closes. The editor must not stay open, as the slot
		// it edits no longer holds a simulant.
		mpRemoveSimulant(s_slotIndex());
		menuPopDialog();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpClearAllSimulants(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// Goes over all the slots without asking which are active, so mpRemoveSimulant is called
		// for empty ones as well. The dialog stays open.
		for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
			mpRemoveSimulant(i);
		}
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpSimulantHead(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	mpbotconfig *b = s_bot();
	if (!b) {
		return 0;
	}
	// No lock check is made here: the carousel helper leaves that operation unanswered and 0 is
	// returned, so simulants may wear heads the player has not unlocked. Their bodies are checked.
	s_headCarousel(operation, &b->base, data, true);
	return 0;
}

MenuItemHandlerResult menuhandlerMpSimulantBody(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	mpbotconfig *b = s_bot();
	if (!b) {
		return 0;
	}
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->carousel.value = mpGetNumBodies();
		break;
	case MENUOP_GETSELECTEDINDEX:
		data->carousel.value = b->base.mpbodynum;
		break;
	case MENUOP_CHECKOPTIONLOCKED:
		return !challengeIsFeatureUnlocked(mpGetBodyRequiredFeature(data->carousel.value));
	case MENUOP_SET: {
		const s32 body = data->carousel.value;
		// The probe copy yields the new body's id while the simulant still has its old body. The
		// test on the integrated head below reads that old body, so the real body change has to
		// stay last.
		mpchrconfig probe = b->base;
		mpchrSetBodyByIndex(&probe, body);
		const char *head = catalogGetBodyDefaultHead(probe.body_id);
		if (head && head[0]) {
			mpchrSetHeadById(&b->base, head);
		} else if (!mpBodyHasIntegratedHead(b->base.mpbodynum)) {
			mpchrSetHeadByIndex(&b->base, mpDefaultHeadForBody(body));
		}
		mpchrSetBodyByIndex(&b->base, body);
		break;
	}
	default:
		break;
	}
	return 0;
}

// [SECTION] teams

MenuItemHandlerResult menuhandlerMpCheckboxOption(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The mask may hold more than one bit: the box shows as ticked when at least one of them is
	// set, and a change sets or clears them all together.
	const u32 bits = (u32)item->param3.num();
	if (operation == MENUOP_GET) {
		return (g_MpSetup.options & bits) != 0;
	}
	if (operation == MENUOP_SET) {
		g_MpSetup.options = data->checkbox.value ? g_MpSetup.options | bits : g_MpSetup.options & ~bits;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpTeamsEnabled(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_CHECKDISABLED) {
		// In these two scenarios the player cannot change the teams setting. Every other operation
		// goes to the general checkbox handler, which finds the teams bit in the item's param3.
		return g_MpSetup.scenario == MPSCENARIO_KINGOFTHEHILL || g_MpSetup.scenario == MPSCENARIO_CAPTURETHECASE;
	}
	return menuhandlerMpCheckboxOption(operation, item, data);
}

MenuItemHandlerResult menuhandlerMpTeamsLabel(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKDISABLED) {
		return (g_MpSetup.options & MPOPTION_TEAMSENABLED) == 0;
	}
	return 0;
}

char *mpMenuTextChrNameForTeamSetup(struct menuitem *item)
{
	mpchrconfig *cfg = mpGetChrConfigBySlotNum(item->param);
	if (!cfg) {
		return (char *)"";
	}
	return s_showName(cfg->name, (s32)sizeof(cfg->name));
}

namespace {

char *s_teamName(s32 team)
{
	// The team number can come from a dropdown or from a menu item's text id, so it is checked
	// before it indexes the boss file's names. The result lies in the shared text buffer.
	if (team < 0 || team >= MP_MAX_TEAMS) {
		return (char *)"\n";
	}
	return s_showName(g_BossFile.teamnames[team], k_TeamNameLen);
}

} // namespace

MenuItemHandlerResult menuhandlerMpTeamSlot(s32 operation, struct menuitem *item, union handlerdata *data)
{
	mpchrconfig *cfg = mpGetChrConfigBySlotNum(item->param);
	const bool teams = (g_MpSetup.options & MPOPTION_TEAMSENABLED) != 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		data->dropdown.value = (uintptr_t)scenarioGetMaxTeams();
		break;
	case MENUOP_GETOPTIONTEXT:
		// While teams are off the options have blank names, and the row is also disabled below.
		return teams ? (uintptr_t)s_teamName((s32)data->dropdown.value) : (uintptr_t) "\n";
	case MENUOP_GETSELECTEDINDEX:
		// A row without a participant reports 255, which is no team, and MENUOP_SET ignores such a
		// row.
		data->dropdown.value = cfg ? cfg->team : 255;
		break;
	case MENUOP_SET:
		if (cfg) {
			cfg->team = (u8)data->dropdown.value;
		}
		break;
	case MENUOP_CHECKDISABLED:
		return !cfg || !teams;
	default:
		break;
	}
	return 0;
}

namespace {

/* Random teams of at most ceil(c / n) members with none left empty while participants remain. */
void s_nTeams(s32 n)
{
	const s32 c = mpGetNumChrs();
	// With nobody to place, the function returns with the dialog still open. The check also
	// prevents a modulo by zero further down. n must not exceed MP_MAX_TEAMS, the size of the
	// members array.
	if (c <= 0 || n <= 0) {
		return;
	}
	// Division rounded up: 5 participants in 2 teams gives (2 + 5 - 1) / 2 = 3, so the teams end
	// up with 3 and 2 members.
	const s32 cap = (n + c - 1) / n;
	s32 members[MP_MAX_TEAMS] = {};
	s32 empty = n;
	const s32 r = (s32)(rngRandom() % (u32)c);
	s32 remaining = c;
	for (s32 k = 1; k <= c; k++) {
		// Visits each participant once from a random start: with 5 participants and r = 3 the
		// order is 4, 0, 1, 2, 3. The last places are the most restricted, and the random start
		// varies who gets them.
		const s32 idx = (r + k) % c;
		mpchrconfig *cfg = mpGetChrConfigBySlotNum(idx);
		s32 team = (s32)(rngRandom() % (u32)n);
		// While more participants than empty teams remain, any team below the cap will do. After
		// that each one must fill an empty team: with 3 in 2 teams, if the first two share a team,
		// the third has to take the other. Both searches end, since a team below the cap or an
		// empty one still exists in each case.
		if (remaining > empty) {
			while (members[team] >= cap) {
				team = (team + 1) % n;
			}
		} else {
			while (members[team] != 0) {
				team = (team + 1) % n;
			}
		}
		if (members[team] == 0) {
			empty--;
		}
		members[team]++;
		remaining--;
		if (cfg) {
			cfg->team = (u8)team;
		}
	}
	menuPopDialog();
}

/* The quick-team choices: MENUOP_SET spreads the players over teams teams. */
MenuItemHandlerResult s_nTeamsHandler(s32 operation, struct menuitem *item, union handlerdata *data, s32 teams)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		s_nTeams(teams);
	}
	return 0;
}

} // namespace

MenuItemHandlerResult menuhandlerMpTwoTeams(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_nTeamsHandler(operation, item, data, 2);
}

MenuItemHandlerResult menuhandlerMpThreeTeams(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_nTeamsHandler(operation, item, data, 3);
}

MenuItemHandlerResult menuhandlerMpFourTeams(s32 operation, struct menuitem *item, union handlerdata *data)
{
	return s_nTeamsHandler(operation, item, data, 4);
}

MenuItemHandlerResult menuhandlerMpMaximumTeams(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// At least one team, because the round robin below takes a remainder by this number.
		const s32 max = scenarioGetMaxTeams() > 0 ? scenarioGetMaxTeams() : 1;
		s32 team = 0;
		for (s32 slot = 0; slot < MP_MAX_PARTICIPANTS; slot++) {
			if (!mpIsParticipantActive(slot)) {
				continue;
			}
			mpParticipantConfig(slot)->team = (u8)team;
			// The team advances only for active participants, so gaps between slots do not
			// unbalance the teams. Six participants with four teams get 0, 1, 2, 3, 0, 1.
			team = (team + 1) % max;
		}
		menuPopDialog();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpHumansVsSimulants(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		for (s32 slot = 0; slot < MP_MAX_PARTICIPANTS; slot++) {
			if (mpIsParticipantActive(slot)) {
				// Slots 0 to 3 form team 0 and every later active slot joins team 1, whatever the
				// size of the two sides.
				mpParticipantConfig(slot)->team = slot < 4 ? 0 : 1;
			}
		}
		menuPopDialog();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpHumanSimulantPairs(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		s32 humans = 0;
		s32 pointer = 0;
		for (s32 slot = 0; slot < MP_MAX_PARTICIPANTS; slot++) {
			if (!mpIsParticipantActive(slot)) {
				continue;
			}
			mpchrconfig *cfg = mpParticipantConfig(slot);
			if (slot < 4) {
				// Each human gets a team of their own, and the simulants are then dealt over those
				// teams in turn: 2 humans and 5 simulants give 0, 1 and then 0, 1, 0, 1, 0. This
				// needs the human slots to come first, so that the number of humans is final
				// before the first simulant is placed.
				cfg->team = (u8)humans++;
			} else if (slot >= 4) {
				// With no human in play every simulant joins team 0.
				cfg->team = (u8)pointer;
				pointer++;
				if (pointer >= humans) {
					pointer = 0;
				}
			}
		}
		menuPopDialog();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMpTeamNameSlot(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	if (operation == MENUOP_SET) {
		// The row's index is worked out from its label: text 22027 is team 3. The label ids of the
		// team name rows must therefore stay consecutive from 22024.
		s_menu().scratch.mpsetup.slotindex = (s32)item->param2.num() - 22024;
		menuPushDialog(&g_MpChangeTeamNameMenuDialog);
	}
	return 0;
}

char *mpMenuTextTeamName(struct menuitem *item)
{
	return s_teamName((s32)item->param2.num() - 22024);
}

MenuItemHandlerResult mpTeamNameMenuHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const s32 team = s_slotIndex();
	// The scratch index is shared with the simulant editors and can be -1 or a simulant's number,
	// so a value outside the teams is ignored.
	if (team < 0 || team >= MP_MAX_TEAMS) {
		return 0;
	}
	char *name = g_BossFile.teamnames[team];
	if (operation == MENUOP_GETTEXT) {
		s_nameToEdit(data->keyboard.string, name, k_TeamNameLen, k_NameLen);
	} else if (operation == MENUOP_SETTEXT) {
		s_editToName(name, k_TeamNameLen, data->keyboard.string, k_NameLen);
		// Only a changed text marks the boss file as modified; merely opening the keyboard does
		// not.
		g_Vars.modifiedfiles |= k_ModifiedBossFile;
	}
	return 0;
}


// [SECTION] dialogs

#define OPEN(text, flags, dialog) \
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG | (flags), menuref(text), menuref(), dialog)
// param reaches the handler as item->param, which lets several buttons share one handler.
#define BUTTON(text, flags, param, handler) \
	menuitem(MENUITEMTYPE_SELECTABLE, param, flags, menuref(text), menuref(), handler)
#define CLOSE(text) \
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, menuref(text), menuref(), nullptr)
// The bit travels in param3, where the checkbox handlers read it. The same bit value means
// different things to different handlers, since each works on its own options word.
#define CHECK(text, bit, handler) menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, menuref(text), menuref(bit), handler)
// The value may be a number or a text function. The label's own text id stays in param2, where
// mpMenuTextStatValue and similar functions can read it.
#define LABEL(text, flags, value, handler) \
	menuitem(MENUITEMTYPE_LABEL, 0, flags, menuref(text), menuref(value), handler)
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, menuref(), menuref(), nullptr)
// Every item array must finish with this entry, because the dialog definitions pass the array
// without a length.
#define END menuitem(MENUITEMTYPE_END, 0, 0, menuref(), menuref(), nullptr)
#define LOCKABLE MENUITEMFLAG_LOCKABLEMINOR
#define LOCKABLEMAJOR MENUITEMFLAG_LOCKABLEMAJOR

// The first two rows open their dialogs directly. The other two go through handlers because they
// replace the hub instead of stacking on it.
static menuitem s_CombatSimulatorItems[] = {
	OPEN(22969, 0, &g_MpChallengesMenuDialog),
	OPEN(22970, 0, &g_MpLoadPresetMenuDialog),
	BUTTON(22971, 0, 0, menuhandlerMpQuickTeam),
	BUTTON(22972, 0, 0, menuhandlerMpAdvancedSetup),
	END,
};
// Used by both advanced setup dialogs, so a change here shows with and without the challenge lock.
static menuitem s_AdvancedSetupItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG | LOCKABLE, menuref(20499),
		menuref(mpMenuTextScenarioShortName), &g_MpScenarioMenuDialog),
	BUTTON(20501, 0, 0, menuhandlerMpOpenOptions),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, menuref(20500),
		menuref(mpMenuTextArenaName), &g_MpArenaMenuDialog),
	OPEN(20503, 0, &g_MpWeaponsMenuDialog),
	OPEN(20504, 0, &g_MpLimitsMenuDialog),
	OPEN(21679, 0, &g_MpHandicapsMenuDialog),
	OPEN(20505, 0, &g_MpSimulantsMenuDialog),
	OPEN(20502, 0, &g_MpTeamsMenuDialog),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0,
		MENUITEMFLAG_SELECT_OPENS_DIALOG | MENUITEMFLAG_LITERAL_TEXT | LOCKABLEMAJOR, menuref("Manage Settings\n"),
		menuref(), &g_ManageSettingsDialog),
	OPEN(20498, LOCKABLEMAJOR, &g_MpLoadSettingsMenuDialog),
	BUTTON(20506, LOCKABLEMAJOR, 0, menuhandlerMpSaveSettings),
	END,
};
// The player setup rows, expanded once for each of the three dialogs so that each has an array of
// its own. The save row takes its label from a function and thus follows whether the player
// already has a file.
#define PLAYER_SETUP_ITEMS                                                                                         \
	{                                                                                                              \
		menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG, menuref(20510),                     \
			menuref(mpGetCurrentPlayerName), &g_MpPlayerNameMenuDialog),                                           \
			OPEN(20511, 0, &g_MpCharacterMenuDialog), OPEN(20513, 0, &g_MpControlMenuDialog),                      \
			OPEN(20514, 0, &g_MpPlayerOptionsMenuDialog), OPEN(20515, 0, &g_MpPlayerStatsMenuDialog), SEPARATOR,   \
			OPEN(20509, 0, &g_MpLoadPlayerMenuDialog),                                                             \
			BUTTON(mpMenuTextSavePlayerOrCopy, 0, 0, menuhandlerMpSavePlayer), END,                                \
	}
static menuitem s_PlayerSetupViaAdvItems[] = PLAYER_SETUP_ITEMS;
static menuitem s_PlayerSetupViaQuickGoItems[] = PLAYER_SETUP_ITEMS;
static menuitem s_PlayerSetupViaAdvChallengeItems[] = PLAYER_SETUP_ITEMS;
#define STUFF_ITEMS                                                                                                \
	{                                                                                                              \
		OPEN(20521, 0, &g_MpSoundtrackMenuDialog), OPEN(20522, 0, &g_MpTeamNamesMenuDialog),                       \
			menuitem(MENUITEMTYPE_DROPDOWN, 0, LOCKABLE, menuref(20524), menuref(), menuhandlerMpLock), SEPARATOR, \
			menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(21649), menuref(), menuhandlerScreenSplit), SEPARATOR,   \
			OPEN(20516, 0, &g_MpReadyMenuDialog), OPEN(20517, 0, &g_MpDropOutMenuDialog),                          \
			OPEN(20507, 0, &g_MpAbortMenuDialog), END,                                                             \
	}
static menuitem s_StuffItems[] = STUFF_ITEMS;
static menuitem s_StuffViaAdvChallengeItems[] = STUFF_ITEMS;
static menuitem s_QuickGoItems[] = {
	OPEN(22984, 0, &g_MpReadyMenuDialog),
	OPEN(20509, 0, &g_MpLoadPlayerMenuDialog),
	OPEN(22986, 0, &g_MpPlayerSetupViaQuickGoMenuDialog),
	OPEN(22985, 0, &g_MpDropOutMenuDialog),
	END,
};
// The five buttons share one handler, and param 0 to 4 tells it which mode was picked. Rows may
// move, but their numbers must not change without the handler.
static menuitem s_QuickTeamItems[] = {
	BUTTON(22991, 0, 0, menuhandlerMpQuickTeamOption),
	BUTTON(22992, 0, 1, menuhandlerMpQuickTeamOption),
	SEPARATOR,
	BUTTON(22993, 0, 2, menuhandlerMpQuickTeamOption),
	BUTTON(22994, 0, 3, menuhandlerMpQuickTeamOption),
	BUTTON(22995, 0, 4, menuhandlerMpQuickTeamOption),
	END,
};
// The button needs no handler: the dialog has the close-on-select flag, and the saving was done
// when it opened.
static menuitem s_ReadyItems[] = {
	BUTTON(20586, 0, 0, nullptr),
	END,
};
static menuitem s_DropOutItems[] = {
	LABEL(20676, 0, 0, nullptr),
	BUTTON(20677, 0, 0, menuhandlerMpDropOut),
	CLOSE(20678),
	END,
};
static menuitem s_AbortItems[] = {
	LABEL(20533, 0, 0, nullptr),
	BUTTON(20534, 0, 0, menuhandler0017ef30),
	CLOSE(20535),
	END,
};
static menuitem s_PlayerNameItems[] = {
	menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, menuref(), menuref(), mpPlayerNameMenuHandler),
	END,
};
static menuitem s_CharacterItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(144), menuref(), mpCharacterBodyListHandler),
	menuitem(MENUITEMTYPE_CAROUSEL, 0, 0, menuref(), menuref(), menuhandlerMpCharacterHead),
	END,
};
// The rows are not in bit order, and bit 0x1 is the one stored inverted by its handler. The
// options word is 16 bits wide, so a new row's bit must fit in that.
static menuitem s_ControlItems[] = {
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(20680), menuref(), menuhandlerMpControlStyle),
	CHECK(20681, 0x1, menuhandlerMpControlCheckbox),
	CHECK(20682, 0x2, menuhandlerMpControlCheckbox),
	CHECK(20683, 0x80, menuhandlerMpControlCheckbox),
	CHECK(20684, 0x8, menuhandlerMpControlCheckbox),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, menuref(20685), menuref(), menuhandlerMpAimControl),
	SEPARATOR,
	CHECK(20686, 0x4, menuhandlerMpControlCheckbox),
	CHECK(20687, 0x200, menuhandlerMpControlCheckbox),
	CHECK(20688, 0x400, menuhandlerMpControlCheckbox),
	CHECK(20689, 0x20, menuhandlerMpControlCheckbox),
	CHECK(20690, 0x40, menuhandlerMpControlCheckbox),
	CHECK(20691, 0x800, menuhandlerMpControlCheckbox),
	SEPARATOR,
	CLOSE(20692),
	END,
};
static menuitem s_PlayerOptionsItems[] = {
	CHECK(20648, 0x2, menuhandlerMpDisplayOptionCheckbox),
	CHECK(20649, 0x1, menuhandlerMpDisplayOptionCheckbox),
	CHECK(20650, 0x8, menuhandlerMpDisplayOptionCheckbox),
	CHECK(20651, 0x4, menuhandlerMpDisplayOptionCheckbox),
	SEPARATOR,
	CLOSE(20652),
	END,
};
// The text id serves twice, as the label and as the key to the value in mpMenuTextStatValue.
#define STAT(text) LABEL(text, 0, mpMenuTextStatValue, nullptr)
#define MEDAL(text) LABEL(text, 0, mpMenuTextStatValue, mpMedalMenuHandler)
static menuitem s_PlayerStatsItems[] = {
	STAT(20626), STAT(20627), STAT(20628), STAT(20629),
	STAT(20630), STAT(20631), STAT(20632),
	STAT(20633), STAT(20634), STAT(20635), STAT(20636), STAT(20637),
	LABEL(20638, 0, 0, nullptr),
	MEDAL(20639), MEDAL(20640), MEDAL(20641), MEDAL(20642),
	LABEL(20643, 0, mpMenuTextPlayerTitle, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Username\n"), menuref(),
		menuhandlerMpUsernamePassword),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menuref(mpMenuTextUsernamePassword), menuref(),
		menuhandlerMpUsernamePassword),
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, menuref("Password\n"), menuref(),
		menuhandlerMpUsernamePassword),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, menuref(mpMenuTextUsernamePassword), menuref(),
		menuhandlerMpUsernamePassword),
	CLOSE(20644),
	END,
};
static menuitem s_LoadPlayerItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpLoadPlayerMenuHandler),
	LABEL(20618, MENUITEMFLAG_SMALLFONT, 0, nullptr),
	END,
};
static menuitem s_SavePlayerItems[] = {
	LABEL(20671, 0, 0, nullptr),
	LABEL(20672, 0, 0, nullptr),
	CLOSE(20673),
	BUTTON(20674, 0, 0, menuhandlerMpConfirmSaveChr),
	END,
};
// n is both the slot number and the offset of the label, so slot 7 uses text 20572. The next id,
// 20573, already labels the clear-all button, so a row for slot 8 could not take its label from
// this macro.
#define SIMSLOT(n) \
	menuitem(MENUITEMTYPE_SELECTABLE, n, 0, menuref(20565 + (n)), menuref(mpMenuTextSimulantName), \
		menuhandlerMpSimulantSlot)
static menuitem s_SimulantsItems[] = {
	BUTTON(20564, LOCKABLE, 0, menuhandlerMpAddSimulant),
	SEPARATOR,
	SIMSLOT(0), SIMSLOT(1), SIMSLOT(2), SIMSLOT(3), SIMSLOT(4), SIMSLOT(5), SIMSLOT(6), SIMSLOT(7),
	SEPARATOR,
	BUTTON(20573, LOCKABLE, 0, menuhandlerMpClearAllSimulants),
	CLOSE(20574),
	END,
};
// The list and the marquee work together through s_DescIndex: focusing a row stores its profile,
// and the marquee's text function reads it.
static menuitem s_AddSimulantItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpAddChangeSimulantMenuHandler),
	menuitem(MENUITEMTYPE_MARQUEE, 0, 0, menuref(mpMenuTextSimulantDescription), menuref(), nullptr),
	END,
};
static menuitem s_ChangeSimulantItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, menuref(), menuref(), mpAddChangeSimulantMenuHandler),
	menuitem(MENUITEMTYPE_MARQUEE, 0, 0, menuref(mpMenuTextSimulantDescription), menuref(), nullptr),
	END,
};
static menuitem s_EditSimulantItems[] = {
	menuitem(MENUITEMTYPE_DROPDOWN, 0, LOCKABLE, menuref(20575), menuref(), mpBotDifficultyMenuHandler),
	BUTTON(20576, 0, 0, menuhandlerMpChangeSimulantType),
	OPEN(20577, 0, &g_MpSimulantCharacterMenuDialog),
	SEPARATOR,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT | LOCKABLE, menuref("Copy Simulant\n"),
		menuref(), menuhandlerMpCopySimulant),
	BUTTON(20578, LOCKABLE, 0, menuhandlerMpDeleteSimulant),
	CLOSE(20579),
	END,
};
static menuitem s_SimulantCharacterItems[] = {
	menuitem(MENUITEMTYPE_CAROUSEL, 0, LOCKABLE, menuref(), menuref(), menuhandlerMpSimulantHead),
	menuitem(MENUITEMTYPE_CAROUSEL, 0, LOCKABLE, menuref(), menuref(), menuhandlerMpSimulantBody),
	END,
};
// The label and the dropdown handler both resolve n with mpGetChrConfigBySlotNum, so the name and
// the team in a row belong to the same participant.
#define TEAMSLOT(n) \
	menuitem(MENUITEMTYPE_DROPDOWN, n, 0, menuref(mpMenuTextChrNameForTeamSetup), menuref(), menuhandlerMpTeamSlot)
static menuitem s_TeamsItems[] = {
	CHECK(20551, MPOPTION_TEAMSENABLED, menuhandlerMpTeamsEnabled),
	SEPARATOR,
	LABEL(20552, 0, 0, menuhandlerMpTeamsLabel),
	TEAMSLOT(0), TEAMSLOT(1), TEAMSLOT(2), TEAMSLOT(3), TEAMSLOT(4), TEAMSLOT(5),
	TEAMSLOT(6), TEAMSLOT(7), TEAMSLOT(8), TEAMSLOT(9), TEAMSLOT(10), TEAMSLOT(11),
	SEPARATOR,
	OPEN(20553, 0, &g_MpAutoTeamMenuDialog),
	CLOSE(20554),
	END,
};
static menuitem s_AutoTeamItems[] = {
	BUTTON(20556, LOCKABLE, 0, menuhandlerMpTwoTeams),
	BUTTON(20557, LOCKABLE, 0, menuhandlerMpThreeTeams),
	BUTTON(20558, LOCKABLE, 0, menuhandlerMpFourTeams),
	BUTTON(20559, LOCKABLE, 0, menuhandlerMpMaximumTeams),
	BUTTON(20560, LOCKABLE, 0, menuhandlerMpHumansVsSimulants),
	BUTTON(20561, LOCKABLE, 0, menuhandlerMpHumanSimulantPairs),
	SEPARATOR,
	CLOSE(20562),
	END,
};
// The param is left at 0: the handler and the value text both derive the team from the label's
// text id.
#define TEAMNAME(n) \
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LOCKABLE, menuref(22024 + (n)), menuref(mpMenuTextTeamName), \
		menuhandlerMpTeamNameSlot)
static menuitem s_TeamNamesItems[] = {
	TEAMNAME(0), TEAMNAME(1), TEAMNAME(2), TEAMNAME(3), TEAMNAME(4), TEAMNAME(5), TEAMNAME(6), TEAMNAME(7),
	SEPARATOR,
	CLOSE(20540),
	END,
};
static menuitem s_ChangeTeamNameItems[] = {
	menuitem(MENUITEMTYPE_KEYBOARD, 0, 0, menuref(), menuref(), mpTeamNameMenuHandler),
	END,
};

#define SETUPFLAGS (MENUDIALOGFLAG_DANGERWHENLOCKED | MENUDIALOGFLAG_DROPOUTONBACK)

menudialogdef g_CombatSimulatorMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22973, s_CombatSimulatorItems,
	menudialogCombatSimulator, MENUDIALOGFLAG_STARTSELECTS, nullptr};
// The last member names the next sibling dialog. This chain runs from the advanced setup through
// player setup and the stuff dialog to the challenge list.
menudialogdef g_MpAdvancedSetupMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20497, s_AdvancedSetupItems,
	menudialogMpGameSetup, SETUPFLAGS, &g_MpPlayerSetupViaAdvMenuDialog};
menudialogdef g_MpPlayerSetupViaAdvMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20508, s_PlayerSetupViaAdvItems, nullptr, 0, &g_MpStuffMenuDialog};
menudialogdef g_MpStuffMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20520, s_StuffItems, nullptr, SETUPFLAGS, &g_MpChallengeListOrDetailsMenuDialog};
// Start of the parallel chain for the challenge lock. It has the same rows but dialogs of its own,
// since each definition names just one next sibling, and it ends at the challenge dialog that
// func0f17fcb0 opens as root.
menudialogdef g_MpAdvancedSetupViaAdvChallengeMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20497, s_AdvancedSetupItems,
	menudialogMpGameSetup, SETUPFLAGS, &g_MpPlayerSetupViaAdvChallengeMenuDialog};
menudialogdef g_MpPlayerSetupViaAdvChallengeMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20508,
	s_PlayerSetupViaAdvChallengeItems, nullptr, 0, &g_MpStuffViaAdvChallengeMenuDialog};
menudialogdef g_MpStuffViaAdvChallengeMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20520, s_StuffViaAdvChallengeItems,
	nullptr, SETUPFLAGS, &g_MpChallengeListOrDetailsViaAdvChallengeMenuDialog};
menudialogdef g_MpPlayerSetupViaQuickGoMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20508, s_PlayerSetupViaQuickGoItems, nullptr, 0, nullptr};
menudialogdef g_MpQuickGoMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 22988, s_QuickGoItems, menudialogMpQuickGo, 0, nullptr};
menudialogdef g_MpQuickTeamMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 22990, s_QuickTeamItems, nullptr, MENUDIALOGFLAG_STARTSELECTS, nullptr};
menudialogdef g_MpReadyMenuDialog = {
	MENUDIALOGTYPE_SUCCESS, 20585, s_ReadyItems, menudialogMpReady, MENUDIALOGFLAG_CLOSEONSELECT, nullptr};
menudialogdef g_MpDropOutMenuDialog = {MENUDIALOGTYPE_DANGER, 20675, s_DropOutItems, nullptr, 0, nullptr};
menudialogdef g_MpAbortMenuDialog = {MENUDIALOGTYPE_DANGER, 20532, s_AbortItems, nullptr, 0, nullptr};
menudialogdef g_MpPlayerNameMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20622, s_PlayerNameItems, nullptr, 0, nullptr};
menudialogdef g_MpCharacterMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20623, s_CharacterItems, mpCharacterSelectDialogHandler, 0, nullptr};
menudialogdef g_MpControlMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20679, s_ControlItems, nullptr, 0, nullptr};
menudialogdef g_MpPlayerOptionsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20647, s_PlayerOptionsItems, nullptr, 0, nullptr};
menudialogdef g_MpPlayerStatsMenuDialog = {MENUDIALOGTYPE_DEFAULT, mpMenuTitleStatsForPlayerName, s_PlayerStatsItems,
	nullptr, MENUDIALOGFLAG_FREESCROLL | MENUDIALOGFLAG_STICKSCROLL, &g_MpCompletedChallengesMenuDialog};
menudialogdef g_MpLoadPlayerMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20617, s_LoadPlayerItems, nullptr, 0, nullptr};
menudialogdef g_MpSavePlayerMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20670, s_SavePlayerItems, nullptr, 0, nullptr};
menudialogdef g_MpSimulantsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20563, s_SimulantsItems, menudialogMpSimulants,
	MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
// The close-on-select flag ends the dialog after a profile is chosen, which is why the shared list
// handler never pops it. The change dialog has the same flag.
menudialogdef g_MpAddSimulantMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20581, s_AddSimulantItems, nullptr,
	MENUDIALOGFLAG_CLOSEONSELECT | MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
menudialogdef g_MpChangeSimulantMenuDialog = {MENUDIALOGTYPE_DEFAULT, 20582, s_ChangeSimulantItems,
	menudialogMpSimulant, MENUDIALOGFLAG_CLOSEONSELECT | MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
// Has no close-on-select flag, so changing the difficulty leaves the editor open, and the copy and
// delete handlers pop it themselves.
menudialogdef g_MpEditSimulantMenuDialog = {MENUDIALOGTYPE_DEFAULT, mpMenuTitleEditSimulant, s_EditSimulantItems,
	menudialogMpSimulant, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
menudialogdef g_MpSimulantCharacterMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20580, s_SimulantCharacterItems, menudialog0017ccfc, 0, nullptr};
menudialogdef g_MpTeamsMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20550, s_TeamsItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
// Does not close on a selection by flag either; each team handler pops the dialog once the teams
// have been assigned.
menudialogdef g_MpAutoTeamMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20555, s_AutoTeamItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
menudialogdef g_MpTeamNamesMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20539, s_TeamNamesItems, nullptr, MENUDIALOGFLAG_DANGERWHENLOCKED, nullptr};
menudialogdef g_MpChangeTeamNameMenuDialog = {
	MENUDIALOGTYPE_DEFAULT, 20541, s_ChangeTeamNameItems, nullptr, 0, nullptr};

} // extern "C"
