/*
 * Solo mission selection and start.
 *
 * The flow is a stack of dialogs on the current player's menu: the main menu
 * hub -> the mission list (the solo entry clears the co-op and counter-op
 * flags) -> the mode's difficulty dialog -> the custom-mode settings, or the
 * co-op / counter-op options -> the mission overview with its briefing ->
 * menuhandlerAcceptMission, which leaves the menus and requests the stage.
 * Back items pop one dialog and leave g_MissionConfig as it was, so a
 * dialog opened again shows the last choice.
 *
 * "Completed" means: the solo best time of that stage and difficulty is
 * nonzero or, only while co-op or counter-op is chosen, the stage's bit in
 * that difficulty's co-op completion word is set.
 *
 * Index:
 *   [SECTION] rules
 *   [SECTION] stage choice and briefing
 *   [SECTION] hub, agent and exit
 *   [SECTION] difficulty and custom mode
 *   [SECTION] co-op and counter-op options
 *   [SECTION] start and abort
 *   [SECTION] dialogs
 */
#include "game/solomission.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "framesvc.h"
#include "game/challenge.h"
#include "game/cheats.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/menurender.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "game/title.h"
#include "input.h"
#include "lib/joy.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "net.h"
#include "qvmain.h"
#include "romdata.h"
#include "romimport_svc.h"
#include "solomission_local.h"
#include "system.h"

// Being weak, this yields to a strong definition elsewhere at link time. The title and best-time
// functions below write it with snprintf and return it, so a returned text lasts only until the
// next of them runs; a caller that needs it longer must copy it.
__attribute__((weak)) char g_StringPointer[300];

namespace {

// Both constants are stage numbers, compared with the table's stagenum and never with a row index.
// Their values say nothing about order: the first stage has the larger number.
constexpr s32 k_StageFirst = 0x30;
constexpr s32 k_StageFinal = 0x2a;

// [SECTION] rules

bool s_completed(s32 stage, s32 difficulty)
{
	// The bounds guard the array reads below: a row or difficulty outside the table counts as not
	// completed instead of reading past besttimes or coopcompletions.
	if (stage < 0 || stage > SOLOSTAGE_LAST || difficulty < 0 || difficulty > 2) {
		return false;
	}
	if (g_GameFile.besttimes[stage][difficulty] != 0) {
		return true;
	}
	// The stage < 32 test must come before the shift, since shifting a 32-bit word by 32 or more
	// is undefined. The cast to u32 keeps the top bit from being treated as a sign. Stage 5, for
	// example, tests bit 5 of the word, mask 0x20.
	return (g_MissionConfig.iscoop || g_MissionConfig.isanti)
		&& stage < 32 && ((u32)g_GameFile.coopcompletions[difficulty] >> stage & 1);
}

/* Completed at some difficulty from `from` to 2. */
bool s_completedFrom(s32 stage, s32 from)
{
	// A harder completion counts for the easier levels too: a stage finished only at 2 passes for
	// a from of 0, 1 or 2. A negative from is raised to 0, and one above 2 runs no round and gives
	// false.
	for (s32 e = from < 0 ? 0 : from; e <= 2; e++) {
		if (s_completed(stage, e)) {
			return true;
		}
	}
	return false;
}

// Counts the set bits among the lowest four, one bit per controller; higher bits are ignored. A
// mask of 0x5 gives 2.
s32 s_controllerCount(u32 mask)
{
	s32 n = 0;
	for (s32 c = 0; c < 4; c++) {
		n += (mask >> c) & 1;
	}
	return n;
}

} // namespace

// The rules run in order and the first that decides returns, so a later rule may rely on the
// earlier ones having failed. The menu handlers use the answer to grey out and prefocus rows.
// Campaign rows go through s_completedFrom, so their answer can change with the co-op and
// counter-op flags.
s32 isStageDifficultyUnlocked(s32 stageindex, s32 difficulty)
{
	// 1. Rows past the table are never locked.
	if ((u32)stageindex > SOLOSTAGE_LAST) {
		// The unsigned comparison also sends negative rows here, because -1 becomes a very large
		// number. That keeps both out of the table reads below.
		return 1;
	}
	// 2. Special stages open with the final stage's hardest best time, or their own below d.
	if (stageindex > SOLOSTAGE_FINAL) {
		// Starting at 0 means difficulty 0 passes the test below even when the final stage has no
		// time at all. This branch reads besttimes directly, so co-op completion bits do not open
		// special stages.
		s32 m = 0;
		for (s32 e = 0; e <= 2; e++) {
			if (g_GameFile.besttimes[SOLOSTAGE_FINAL][e] != 0) {
				m = e;
			}
		}
		// With the final stage's hardest time at difficulty 1, m is 1 and a special stage opens at
		// 0 and 1. Difficulty 2 then depends on the stage's own times, checked next.
		if (m >= difficulty) {
			return 1;
		}
		// Every lower difficulty needs its own time here: to open 2, both 0 and 1 must be nonzero.
		// A time at 1 alone is not enough.
		for (s32 e = 0; e < difficulty && e <= 2; e++) {
			if (g_GameFile.besttimes[stageindex][e] == 0) {
				return 0;
			}
		}
		return 1;
	}
	// 3.
	if (difficulty > 2) {
		// Reached only by campaign rows, since special stages have returned above. It also keeps
		// the rules below within difficulties that have completion data.
		return 0;
	}
	const s32 stagenum = (s32)g_SoloStages[stageindex].stagenum;
	// 4.
	if (stagenum == k_StageFirst) {
		// The first stage has no predecessor to complete, so it is open at difficulties 0 to 2
		// from the start; without this an empty game file would have nothing to play.
		return 1;
	}
	// 5.
	if (s_completedFrom(stageindex, difficulty)) {
		// A finished stage stays open at the difficulty it was finished on and at the easier ones,
		// whatever the state of the stage before it.
		return 1;
	}
	// 6.
	if (stageindex > 0) {
		// The final stage asks for every earlier row, where other stages ask only for the row just
		// before. At difficulty 1, each earlier stage must be completed at 1 or 2; a single one
		// done only at 0 keeps it shut. The loop stops at the first such row.
		if (stagenum == k_StageFinal) {
			bool all = true;
			for (s32 t = 0; t < stageindex && all; t++) {
				all = s_completedFrom(t, difficulty);
			}
			if (all) {
				return 1;
			}
		} else if (s_completedFrom(stageindex - 1, difficulty)) {
			return 1;
		}
	}
	// 7.
	if (difficulty == 0 || stagenum == k_StageFinal) {
		// Difficulty 0 has no lower level for the last rule to build on, and the final stage opens
		// by rules 5 and 6 alone.
		return 0;
	}
	// 8.
	for (s32 t = 0; t <= SOLOSTAGE_FINAL; t++) {
		// The range includes the final stage itself. Completion at any difficulty will do, so this
		// asks whether the campaign was finished, not how hard. After it, a stage completed only
		// at 0 opens at 1, while 2 needs a completion at 1 or above.
		if (!s_completedFrom(t, 0)) {
			return 0;
		}
	}
	// 9. With the campaign done, a stage opens one difficulty above its hardest completion.
	return s_completedFrom(stageindex, difficulty - 1) ? 1 : 0;
}

// The limit grows with the hardest difficulty whose co-op word has all 17 low bits set and shrinks
// with the chosen difficulty. With difficulty 1 fully completed, c is 2: the limit is 3 at
// difficulty 0, 2 at 1 and 1 at 2. The result always lies between 1 and 4.
s32 getMaxAiBuddies(void)
{
	s32 c = 0;
	for (s32 d = 0; d <= 2; d++) {
		if (((u32)g_GameFile.coopcompletions[d] & 0x1ffff) == 0x1ffff) {
			// The last match wins, so a full word at a higher difficulty counts even when a lower
			// one is incomplete. No full word leaves c at 0.
			c = d + 1;
		}
	}
	s32 n = c + 1 - (s32)g_MissionConfig.difficulty;
	return n < 1 ? 1 : n > 4 ? 4 : n;
}

// Parameter 0 maps the byte linearly to 0 through 1, so 255 gives 1.0. Every other parameter takes
// the multiplayer handicap curve, so the two results are not on the same scale.
f32 soloQvModeModifier(s32 param, u8 value)
{
	if (param == 0) {
		return value / 255.0f;
	}
	return mpHandicapToDamageScale(value);
}

// [SECTION] stage choice and briefing

const char *soloText(s32 textid)
{
	// Replacing null with an empty text lets callers pass the result straight to a %s format.
	const char *t = langGet(textid);
	return t ? t : "";
}

const char *soloStageName3(s32 stageindex)
{
	if (stageindex < 0 || stageindex > SOLOSTAGE_LAST) {
		return "";
	}
	return soloText(g_SoloStages[stageindex].name3);
}

// The catalog id takes precedence over the stored number, so code that changes only stagenum has
// no effect while a resolvable id is set. The function writes nothing back;
// menuhandlerAcceptMission stores the result itself.
s32 soloResolveStagenum(void)
{
	s32 s = g_MissionConfig.stagenum;
	if (g_MissionConfig.stage_id[0] != '\0') {
		catalog_stage_result_t r;
		if (catalogResolveStage(g_MissionConfig.stage_id, &r)) {
			s = r.stagenum;
		}
	}
	return s;
}

// A null or empty id clears the stored id but leaves stagenum alone. An id the catalog does not
// know is still stored, also without touching stagenum, so the caller should set a fallback number
// first, as soloSelectRow does.
void missionSetStageByCatalog(const char *catalog_id)
{
	if (!catalog_id || catalog_id[0] == '\0') {
		g_MissionConfig.stage_id[0] = '\0';
		return;
	}
	// Ids longer than the field are cut at 63 characters; the last byte always ends the text.
	strncpy(g_MissionConfig.stage_id, catalog_id, sizeof(g_MissionConfig.stage_id) - 1);
	// strncpy writes no terminator when the source fills the whole count, so the last byte is set
	// by hand. The lookup below then uses the stored, possibly shortened text, the same one
	// soloResolveStagenum will look up later.
	g_MissionConfig.stage_id[sizeof(g_MissionConfig.stage_id) - 1] = '\0';
	catalog_stage_result_t r;
	if (catalogResolveStage(g_MissionConfig.stage_id, &r)) {
		g_MissionConfig.stagenum = (u8)r.stagenum;
	}
}

void missionSetStagenum(u32 stagenum)
{
	g_MissionConfig.stagenum = (u8)stagenum;
	// The id must go, or soloResolveStagenum would prefer the old id to the number just set. The
	// row in stageindex is not changed.
	g_MissionConfig.stage_id[0] = '\0';
}

// A row out of range leaves the whole earlier choice in place. Row, number and id are set together
// because the unlock rules and titles read stageindex, while the start reads the id and number.
void soloSelectRow(s32 stageindex)
{
	if (stageindex < 0 || stageindex > SOLOSTAGE_LAST) {
		return;
	}
	g_MissionConfig.stageindex = (u8)stageindex;
	// Set before the catalog call, so that the table's number remains when the row's id cannot be
	// resolved.
	g_MissionConfig.stagenum = (u8)g_SoloStages[stageindex].stagenum;
	missionSetStageByCatalog(g_SoloStages[stageindex].catalog_id);
}

static void s_loadBriefing(s32 stagenum, s32 playernum)
{
	// The briefing is given the buffer of that player's menu model rather than one of its own, so
	// the pointer and length must come from the same player's menu.
	menumodel *m = &g_Menus[playernum].menumodel;
	setupLoadBriefing(stagenum, m->allocstart, (s32)m->alloclen, &g_Briefing);
}

// Replaces the briefing on show by the one for another stage. A null or empty id keeps the present
// briefing; an id that does not resolve loads for stage number 0.
void soloLoadBriefingForStageId(const char *stage_id)
{
	if (!stage_id || stage_id[0] == '\0') {
		return;
	}
	// The old bank is released before the load, while g_Briefing still holds its number. Zeroing
	// the field keeps the same bank from being cleared again if the load leaves the field alone.
	if (g_Briefing.langbank) {
		langClearBank(g_Briefing.langbank);
		g_Briefing.langbank = 0;
	}
	catalog_stage_result_t r;
	const s32 stagenum = catalogResolveStage(stage_id, &r) ? r.stagenum : 0;
	s_loadBriefing(stagenum, g_MpPlayerNum);
}

// Answers 0 for a null, empty or unknown id without asking the setup code, and otherwise passes on
// its answer for the resolved stage number.
s32 soloStageIsPresent(const char *stage_id)
{
	catalog_stage_result_t r;
	if (!stage_id || stage_id[0] == '\0' || !catalogResolveStage(stage_id, &r)) {
		return 0;
	}
	return setupBriefingIsPresent(r.stagenum);
}

MenuDialogHandlerResult soloOverviewDialog(s32 operation)
{
	if (operation == MENUOP_DIALOGOPEN) {
		// The model's parameters are reset before the load because the briefing is handed that
		// model's buffer.
		g_Menus[g_MpPlayerNum].menumodel.curparams = 0;
		s_loadBriefing(soloResolveStagenum(), g_MpPlayerNum);
	} else if (operation == MENUOP_DIALOGCLOSE) {
		if (g_Briefing.langbank) {
			langClearBank(g_Briefing.langbank);
		}
	}
	return 0;
}

MenuDialogHandlerResult menudialog00103608(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	return soloOverviewDialog(operation);
}

MenuDialogHandlerResult menudialogBriefing(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)operation;
	(void)dialogdef;
	(void)data;
	return 0;
}

char *soloMenuTitleStageOverview(struct menudialogdef *dialogdef)
{
	menu *m = &g_Menus[g_MpPlayerNum];
	// Only the dialog on top gets the stage name, as in "name: text"; otherwise the plain text is
	// returned, which does not touch the shared buffer. The curdialog test covers a player with no
	// open menu.
	if (m->curdialog && m->curdialog->definition == dialogdef) {
		snprintf(g_StringPointer, sizeof(g_StringPointer), "%s: %s\n", soloStageName3(g_MissionConfig.stageindex),
			soloText(22289));
		return g_StringPointer;
	}
	return langGet(22289);
}

MenuItemHandlerResult menuhandlerMissionList(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The GUI draws the list itself; the console list path is not part of this program.
	(void)operation;
	(void)item;
	(void)data;
	return 0;
}

// [SECTION] hub, agent and exit

char *mainMenuTextLabel(struct menuitem *item)
{
	static const u16 normal[] = {22133, 22134, 22135, 22136};
	static const u16 cheats[] = {21625, 21626, 21627, 21628};
	// The mask keeps the index within the four entries of either table, whatever the item's param
	// holds; a missing item uses entry 0. One active cheat in either bank switches all four
	// labels.
	const s32 p = item ? item->param & 3 : 0;
	return langGet((g_CheatsEnabledBank0 || g_CheatsEnabledBank1) ? cheats[p] : normal[p]);
}

MenuDialogHandlerResult menudialogMainMenu(s32 operation, struct menudialogdef *dialogdef, union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	// Reaching the hub ends a running network session, so a mission started from here does not
	// begin with the old connection still open.
	if (operation == MENUOP_DIALOGOPEN && g_NetMode != 0) {
		netDisconnect();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMainMenuSoloMissions(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The flags are cleared before the list opens because s_completed reads them: from then on
		// only solo best times count for unlocking, and menuhandlerAcceptMission takes its solo
		// branch.
		g_MissionConfig.iscoop = 0;
		g_MissionConfig.isanti = 0;
		menuPushDialog(&g_SelectMissionMenuDialog);
	} else if (operation == MENUOP_CHECKPREFOCUSED) {
		// Asks whether row 1 is open at difficulty 0, which for an ordinary row means that row 0
		// or row 1 has been completed. A new game file therefore does not prefocus this item.
		return (MenuItemHandlerResult)isStageDifficultyUnlocked(1, 0);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMainMenuCombatSimulator(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	g_Vars.varekplayernum = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	challengeDetermineUnlockedFeatures();
	g_Vars.mpsetupmenu = 2;
	g_Vars.usingadvsetup = 0;
	g_Vars.mpquickteam = 5;
	g_NotLoadMod = 0;
	romdataFileFreeForSolo();
	// func0f0f8120 works on the player in g_MpPlayerNum, so the loop points that global at each
	// open menu in turn and restores it afterwards. The old dialogs are closed before the room
	// opens; in the other order the loop could close what the room has just opened.
	const s32 prev = g_MpPlayerNum;
	for (s32 i = 0; i < MAX_MENUS; i++) {
		if (g_Menus[i].curdialog) {
			g_MpPlayerNum = i;
			func0f0f8120();
		}
	}
	g_MpPlayerNum = prev;
	qvguiSoloRoomOpen();
	func0f0f8300();
	return 0;
}

MenuItemHandlerResult menuhandlerMainMenuCooperative(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// The GUI's difficulty screens set the mode and open the next dialog.
	(void)operation;
	(void)item;
	(void)data;
	return 0;
}

MenuItemHandlerResult menuhandlerMainMenuCounterOperative(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKDISABLED) {
		// The value is a bit mask, not a count: 0 is no controller and 1 is the first one alone,
		// so the item is greyed in both cases. Controllers one and two together give 3 and enable
		// it.
		return joyGetConnectedControllers() <= 1 ? 1 : 0;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerChangeAgent(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		func0f0f820c(nullptr, -7);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerExitGame(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The normal exit path: statistics and configuration are saved on the way out.
		sysRequestQuit();
	}
	return 0;
}

// [SECTION] difficulty and custom mode

MenuItemHandlerResult menuhandlerSoloDifficulty(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	const s32 d = item ? item->param : 0;
	if (operation == MENUOP_CHECKDISABLED) {
		return isStageDifficultyUnlocked(g_MissionConfig.stageindex, d) ? 0 : 1;
	}
	if (operation == MENUOP_CHECKPREFOCUSED) {
		if (!isStageDifficultyUnlocked(g_MissionConfig.stageindex, d)) {
			return 0;
		}
		// A row whose param3 is not a plain number shows a value, here the best time, and is then
		// prefocused only up to the saved autodifficulty. With autodifficulty 1, the unlocked rows
		// 0 and 1 answer 1 and row 2 answers 0.
		const bool hasvalue = item && item->param3.kind != MENUREF_NUMBER;
		return !hasvalue || g_GameFile.autodifficulty >= d ? 1 : 0;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerCoopDifficulty(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	if (operation == MENUOP_CHECKDISABLED) {
		return isStageDifficultyUnlocked(g_MissionConfig.stageindex, item ? item->param : 0) ? 0 : 1;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerAntiDifficulty(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)operation;
	(void)item;
	(void)data;
	return 0;
}

char *soloMenuTextBestTime(struct menuitem *item)
{
	const s32 d = item ? item->param : 0;
	const s32 stage = g_MissionConfig.stageindex;
	// Row and difficulty are checked before the read, and anything outside the table is shown like
	// a stage without a time.
	const u32 t = stage <= SOLOSTAGE_LAST && d >= 0 && d <= 2 ? g_GameFile.besttimes[stage][d] : 0;
	if (t == 0) {
		snprintf(g_StringPointer, sizeof(g_StringPointer), "--:--\n");
	} else if (t > 4094) {
		// Times above 4094 seconds are not spelled out, so the hour form below covers 3600 to 4094
		// only. For example, 3725 prints as 1h:02m:05s and 75 as 1m:15s.
		snprintf(g_StringPointer, sizeof(g_StringPointer), "==:==\n");
	} else if (t >= 3600) {
		snprintf(g_StringPointer, sizeof(g_StringPointer), "%dh:%02dm:%02ds", t / 3600, t / 60 % 60, t % 60);
	} else {
		snprintf(g_StringPointer, sizeof(g_StringPointer), "%dm:%02ds", t / 60, t % 60);
	}
	return g_StringPointer;
}

MenuItemHandlerResult menuhandlerQvMode(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_CHECKHIDDEN) {
		// Hidden until the final stage has a solo best time at difficulty 2. The array is read
		// directly, so a co-op completion does not reveal the item.
		return g_GameFile.besttimes[SOLOSTAGE_FINAL][2] == 0 ? 1 : 0;
	}
	return 0;
}

// Maps a slider's param to the configuration byte it edits, so one handler can serve all sliders.
// Null marks an unknown param and makes that handler do nothing.
static u8 *s_qvModeByte(s32 param)
{
	switch (param) {
	case 0: return &g_MissionConfig.qvmodereaction;
	case 1: return &g_MissionConfig.qvmodehealth;
	case 2: return &g_MissionConfig.qvmodedamage;
	case 3: return &g_MissionConfig.qvmodeaccuracy;
	default: return nullptr;
	}
}

MenuItemHandlerResult menuhandlerQvModeSetting(s32 operation, struct menuitem *item, union handlerdata *data)
{
	// A missing item becomes param -1 and so a null pointer, which ends the call early. That is
	// why item can be used without a further test in the label case below.
	u8 *byte = s_qvModeByte(item ? item->param : -1);
	if (!byte || !data) {
		return 0;
	}
	if (operation == MENUOP_GETSLIDER) {
		data->slider.value = *byte;
	} else if (operation == MENUOP_SET) {
		*byte = (u8)data->slider.value;
	} else if (operation == MENUOP_GETSLIDERLABEL && data->slider.label) {
		const u8 v = (u8)data->slider.value;
		// For param 0 the label runs from 100% at 0 to 500% at 255; the others show the scale the
		// game will use. The label buffer must hold at least 16 bytes, the size given to snprintf.
		const f32 mod = item->param == 0 ? 4.0f * (v / 255.0f) + 1.0f : soloQvModeModifier(item->param, v);
		snprintf(data->slider.label, 16, "%s%s%.00f%%\n", "", "", 100.0 * mod);
	}
	return 0;
}

// Turns the slider bytes into the factors the mission uses, fixes the difficulty at 2 and moves on
// to the overview. The bytes are kept, so the sliders show the same positions when opened again.
// The reaction byte is not converted here.
MenuItemHandlerResult menuhandlerAcceptQvModeSettings(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	g_MissionConfig.qvmode = 1;
	g_MissionConfig.qvmodehealthf = soloQvModeModifier(1, g_MissionConfig.qvmodehealth);
	g_MissionConfig.qvmodedamagef = soloQvModeModifier(2, g_MissionConfig.qvmodedamage);
	g_MissionConfig.qvmodeaccuracyf = soloQvModeModifier(3, g_MissionConfig.qvmodeaccuracy);
	g_MissionConfig.difficulty = 2;
	lvSetDifficulty(2);
	// Two dialogs go, the settings and the difficulty dialog beneath them in the flow, so Back
	// from the overview returns to the mission list.
	menuPopDialog();
	menuPopDialog();
	menuPushDialog(&g_AcceptMissionMenuDialog);
	return 0;
}

// [SECTION] co-op and counter-op options

static MenuItemHandlerResult s_switch(s32 operation, union handlerdata *data, s32 *field)
{
	if (operation == MENUOP_GET) {
		return (MenuItemHandlerResult)*field;
	}
	if (operation == MENUOP_SET && data) {
		*field = data->checkbox.value ? 1 : 0;
		g_Vars.modifiedfiles |= 1;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerCoopRadar(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_switch(operation, data, &g_Vars.coopradaron);
}

MenuItemHandlerResult menuhandlerCoopFriendlyFire(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_switch(operation, data, &g_Vars.coopfriendlyfire);
}

MenuItemHandlerResult menuhandlerAntiRadar(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	return s_switch(operation, data, &g_Vars.antiradaron);
}

MenuItemHandlerResult menuhandlerCoopBuddy(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	static const u16 labels[] = {22277, 22278, 22279, 22280, 22281};
	// h is 1 when the second controller is connected. The list then begins with an extra entry for
	// a human partner, stored as 0 buddies. Without it the list begins at one buddy, so an index
	// and the stored count differ by 1 - h. All cases must use the same shift.
	const s32 h = (joyGetConnectedControllers() & 0x2) ? 1 : 0;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		if (data) {
			data->dropdown.value = (uintptr_t)(getMaxAiBuddies() + h);
		}
		break;
	case MENUOP_GETOPTIONTEXT: {
		// With no second controller, index 2 becomes label 3, and choosing it stores 3 buddies;
		// with one, index 2 is label 2. The clamp below keeps the lookup within the five labels.
		const s32 i = data ? (s32)data->dropdown.value + (1 - h) : 0;
		return (MenuItemHandlerResult)langGet(labels[i < 0 ? 0 : i > 4 ? 4 : i]);
	}
	case MENUOP_SET:
		if (data) {
			g_Vars.numaibuddies = (s32)data->dropdown.value + (1 - h);
			g_Vars.modifiedfiles |= 1;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		if (data) {
			if (h) {
				data->dropdown.value = (uintptr_t)g_Vars.numaibuddies;
			} else {
				// Zero buddies means a human partner, which is not on offer without the second
				// controller. Raising it to 1 also keeps the subtraction below from giving -1,
				// which would turn into a huge unsigned index.
				if (g_Vars.numaibuddies == 0) {
					g_Vars.numaibuddies = 1;
				}
				data->dropdown.value = (uintptr_t)(g_Vars.numaibuddies - 1);
			}
		}
		break;
	default:
		break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerAntiMainPlayer(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const u32 mask = joyGetConnectedControllers();
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT:
		if (data) {
			data->dropdown.value = (uintptr_t)s_controllerCount(mask);
		}
		break;
	case MENUOP_GETOPTIONTEXT: {
		const s32 want = data ? (s32)data->dropdown.value : 0;
		s32 controller = 0;
		// The option is the nth connected controller, not the controller's own number. With mask
		// 0x5, option 0 is "Player 1" and option 1 is "Player 3". If there are fewer controllers
		// than asked for, controller 0 is named.
		for (s32 c = 0, seen = 0; c < 4; c++) {
			if ((mask >> c) & 1) {
				if (seen++ == want) {
					controller = c;
					break;
				}
			}
		}
		static const char *const names[] = {"Player 1", "Player 2", "Player 3", "Player 4"};
		return (MenuItemHandlerResult)names[controller];
	}
	case MENUOP_SET:
		if (data) {
			// What is stored is not the choice itself but the choice with its lowest bit flipped:
			// main player 0 stores 1 and main player 1 stores 0. Flipping again gives the choice
			// back, which the selected index and menuhandlerAcceptMission rely on.
			g_Vars.pendingantiplayernum = (s32)data->dropdown.value ^ 1;
			g_Vars.modifiedfiles |= 1;
		}
		break;
	case MENUOP_GETSELECTEDINDEX:
		if (data) {
			data->dropdown.value = (uintptr_t)(g_Vars.pendingantiplayernum ^ 1);
		}
		break;
	default:
		break;
	}
	return 0;
}

MenuDialogHandlerResult menudialogCoopAntiOptions(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	if (operation == MENUOP_DIALOGOPEN) {
		// The limit depends on the chosen difficulty, so a count picked earlier at an easier level
		// may now be too high. It is only ever lowered; 0, the human partner, stays.
		const s32 max = getMaxAiBuddies();
		if (g_Vars.numaibuddies > max) {
			g_Vars.numaibuddies = max;
		}
	}
	return 0;
}

MenuItemHandlerResult menuhandlerBuddyOptionsContinue(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		// The options dialog is replaced by the overview rather than covered, so Back from the
		// overview returns to the difficulty dialog.
		menuPopDialog();
		menuPushDialog(&g_AcceptMissionMenuDialog);
	} else if (operation == MENUOP_CHECKPREFOCUSED) {
		return 1;
	}
	return 0;
}

// [SECTION] start and abort

MenuItemHandlerResult menuhandlerAcceptMission(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	// 1.
	const char *mode = g_MissionConfig.iscoop ? "COOP" : g_MissionConfig.isanti ? "COUNTEROP" : "CAMPAIGN";
	sysLogPrintf(LOG_NOTE,
		"GAMELOOP.%s: menuhandlerAcceptMission entry stage_id='%s' stagenum=0x%02x stageindex=%d diff=%d%s", mode,
		g_MissionConfig.stage_id[0] ? g_MissionConfig.stage_id : "(empty)", g_MissionConfig.stagenum,
		g_MissionConfig.stageindex, g_MissionConfig.difficulty,
		g_MissionConfig.stagenum == g_Vars.stagenum ? " RETRY" : "");

	// 2.
	menuStop();
	inputLockMouse(1);
	g_NotLoadMod = 1;
	romdataFileFreeForSolo();

	// 3. An id the catalog does not know keeps the table's stage.
	const s32 s = soloResolveStagenum();
	// The resolved number is written back, so that later readers of the configuration see the
	// stage really started and not an older fallback number.
	g_MissionConfig.stagenum = (u8)s;
	// Asking for the stage that is already running is flagged as a restart. The flag is set before
	// mainChangeToStage, which is handed the same number.
	if (s == g_Vars.stagenum) {
		g_Vars.restartlevel = 1;
	}

	// 4.
	titleSetNextStage(s);

	// 5.
	if (g_MissionConfig.iscoop) {
		g_Vars.varekplayernum = 0;
		g_Vars.antiplayernum = -1;
		// Any AI buddy means one human player and no co-op player number. With 0 buddies the
		// partner is human: player 1 takes that role and two players are set up.
		if (g_Vars.numaibuddies != 0) {
			g_Vars.coopplayernum = -1;
			setNumPlayers(1);
		} else {
			g_Vars.coopplayernum = 1;
			setNumPlayers(2);
		}
	} else if (g_MissionConfig.isanti) {
		const s32 p = g_Vars.pendingantiplayernum;
		// The mask is read once and used for both the player count and the participants, so the
		// two agree even if a controller is pulled out in between.
		const u32 mask = joyGetConnectedControllers();
		// The main player is the stored value with its lowest bit flipped, and the opponent is
		// player 1 only for a stored 1, otherwise player 0. A choice of 0 gives main 0 and
		// opponent 1; a choice of 2 is stored as 3 and gives main 2 and opponent 0.
		g_Vars.varekplayernum = p ^ 1;
		g_Vars.antiplayernum = p == 1 ? 1 : 0;
		g_Vars.coopplayernum = -1;
		setNumPlayers(s_controllerCount(mask));
		// All eight slots are emptied first, so no participant of an earlier match remains. Each
		// connected controller then takes the slot of its own number: mask 0x3 fills slots 0 and
		// 1.
		for (s32 i = 0; i < 8; i++) {
			mpRemoveParticipant(i);
		}
		for (s32 c = 0; c < 4; c++) {
			if ((mask >> c) & 1) {
				mpAddParticipantAt(c, PARTICIPANT_LOCAL, 0, 0, c);
			}
		}
	} else {
		g_Vars.varekplayernum = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		setNumPlayers(1);
	}

	// 6. Mode 5 starts the stage without the title sequence.
	lvSetDifficulty(g_MissionConfig.difficulty);
	titleSetNextMode(5);
	mainChangeToStage(s);
	viBlack(1);
	return 0;
}

MenuItemHandlerResult menuhandlerAbortMission(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation != MENUOP_SET) {
		return 0;
	}
	// The mark is set before either way out, so the mission's end finds it already in place. There
	// may be no current player, hence the test.
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->aborted = 1;
	}
	// A network client's co-op or counter-op game ends at the server; leaving is the disconnect.
	if (g_NetMode == 2 && (g_NetGameMode == 1 || g_NetGameMode == 2)) {
		netDisconnect();
		return 0;
	}
	mainEndStage();
	return 0;
}

MenuDialogHandlerResult menudialogAbortMission(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)operation;
	(void)dialogdef;
	(void)data;
	return 0;
}

// [SECTION] dialogs

#define CLOSES MENUITEMFLAG_SELECT_CLOSES_DIALOG
#define OPENS MENUITEMFLAG_SELECT_OPENS_DIALOG
#define BIG MENUITEMFLAG_BIGFONT
#define STARTSELECTS MENUDIALOGFLAG_STARTSELECTS
// Ends an item table. The tables carry no count, so each needs this as its last entry.
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)

extern struct menudialogdef g_NetMenuDialog;
extern struct menudialogdef g_CiOptionsViaPauseMenuDialog;
extern struct menudialogdef g_CiOptionsViaPcMenuDialog;

// The param of the four labelled rows is the index mainMenuTextLabel uses, so text and handler
// must move together. In the rows flagged as opening a dialog, the last argument is the dialog
// itself instead of a handler.
static menuitem s_MainMenuItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, BIG | CLOSES, 22974, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, BIG, mainMenuTextLabel, 0, menuhandlerMainMenuSoloMissions),
	menuitem(MENUITEMTYPE_SELECTABLE, 1, BIG, mainMenuTextLabel, 0, menuhandlerMainMenuCombatSimulator),
	menuitem(MENUITEMTYPE_SELECTABLE, 2, BIG, mainMenuTextLabel, 0, menuhandlerMainMenuCooperative),
	menuitem(MENUITEMTYPE_SELECTABLE, 3, BIG, mainMenuTextLabel, 0, menuhandlerMainMenuCounterOperative),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, BIG | OPENS | MENUITEMFLAG_LITERAL_TEXT, "Network Game", 0,
		&g_NetMenuDialog),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, BIG | OPENS, 22203, 0, &g_ChangeAgentMenuDialog),
	END,
};

// Both hub dialogs share items and handler and differ only in the options dialog linked as their
// sibling.
menudialogdef g_CiMenuViaPauseMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22132, s_MainMenuItems, menudialogMainMenu,
	STARTSELECTS, &g_CiOptionsViaPauseMenuDialog};
menudialogdef g_CiMenuViaPcMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22132, s_MainMenuItems, menudialogMainMenu,
	STARTSELECTS, &g_CiOptionsViaPcMenuDialog};

static menuitem s_ChangeAgentItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22205, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22206, 0, menuhandlerChangeAgent),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22207, 0, nullptr),
	END,
};
menudialogdef g_ChangeAgentMenuDialog = {MENUDIALOGTYPE_DANGER, 22204, s_ChangeAgentItems, nullptr, 0, nullptr};

static menuitem s_ExitGameItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_LITERAL_TEXT, "Are you sure you want to exit?\n", 0, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22206, 0, menuhandlerExitGame),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22207, 0, nullptr),
	END,
};
menudialogdef g_ExitGameMenuDialog = {MENUDIALOGTYPE_DANGER, 22204, s_ExitGameItems, nullptr, 0, nullptr};

static menuitem s_SelectMissionItems[] = {
	menuitem(MENUITEMTYPE_LIST, 0, MENUITEMFLAG_HANDLER_LINEHEIGHT, 235, 0, menuhandlerMissionList),
	END,
};
menudialogdef g_SelectMissionMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22138, s_SelectMissionItems, nullptr,
	STARTSELECTS, nullptr};

// Param is the difficulty for the handler and for the best-time text alike. That text function in
// param3 is also what makes menuhandlerSoloDifficulty apply the saved autodifficulty when it
// prefocuses.
static menuitem s_SoloDifficultyItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_COMPACT, 22265, 22266, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22267, soloMenuTextBestTime, menuhandlerSoloDifficulty),
	menuitem(MENUITEMTYPE_SELECTABLE, 1, 0, 22268, soloMenuTextBestTime, menuhandlerSoloDifficulty),
	menuitem(MENUITEMTYPE_SELECTABLE, 2, 0, 22269, soloMenuTextBestTime, menuhandlerSoloDifficulty),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 21716, 0, menuhandlerQvMode),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22270, 0, nullptr),
	END,
};
menudialogdef g_SoloMissionDifficultyMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22264, s_SoloDifficultyItems, nullptr,
	STARTSELECTS, nullptr};

static menuitem s_CoopDifficultyItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22267, 0, menuhandlerCoopDifficulty),
	menuitem(MENUITEMTYPE_SELECTABLE, 1, 0, 22268, 0, menuhandlerCoopDifficulty),
	menuitem(MENUITEMTYPE_SELECTABLE, 2, 0, 22269, 0, menuhandlerCoopDifficulty),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22270, 0, nullptr),
	END,
};
menudialogdef g_CoopMissionDifficultyMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22264, s_CoopDifficultyItems, nullptr,
	STARTSELECTS, nullptr};

static menuitem s_AntiDifficultyItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22267, 0, menuhandlerAntiDifficulty),
	menuitem(MENUITEMTYPE_SELECTABLE, 1, 0, 22268, 0, menuhandlerAntiDifficulty),
	menuitem(MENUITEMTYPE_SELECTABLE, 2, 0, 22269, 0, menuhandlerAntiDifficulty),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22270, 0, nullptr),
	END,
};
menudialogdef g_AntiMissionDifficultyMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22264, s_AntiDifficultyItems, nullptr,
	STARTSELECTS, nullptr};

// The params 1 to 3 select health, damage and accuracy in s_qvModeByte. The maximum of 255 matches
// the byte each slider is stored in.
static menuitem s_QvModeItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_COMPACT, 21717, 0, nullptr),
	menuitem(MENUITEMTYPE_SLIDER, 1, MENUITEMFLAG_SLIDER_TALL, 21719, 255, menuhandlerQvModeSetting),
	menuitem(MENUITEMTYPE_SLIDER, 2, MENUITEMFLAG_SLIDER_TALL, 21720, 255, menuhandlerQvModeSetting),
	menuitem(MENUITEMTYPE_SLIDER, 3, MENUITEMFLAG_SLIDER_TALL, 21721, 255, menuhandlerQvModeSetting),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 180, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 21722, 0, menuhandlerAcceptQvModeSettings),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 21723, 0, nullptr),
	END,
};
menudialogdef g_QvModeSettingsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 21716, s_QvModeItems, nullptr, STARTSELECTS,
	nullptr};

static menuitem s_CoopOptionsItems[] = {
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22272, 0, menuhandlerCoopRadar),
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22273, 0, menuhandlerCoopFriendlyFire),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, 0, 22274, 0, menuhandlerCoopBuddy),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22275, 0, menuhandlerBuddyOptionsContinue),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22276, 0, nullptr),
	END,
};
menudialogdef g_CoopOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22271, s_CoopOptionsItems,
	menudialogCoopAntiOptions, STARTSELECTS, nullptr};

static menuitem s_AntiOptionsItems[] = {
	menuitem(MENUITEMTYPE_CHECKBOX, 0, 0, 22283, 0, menuhandlerAntiRadar),
	menuitem(MENUITEMTYPE_DROPDOWN, 0, MENUITEMFLAG_LITERAL_TEXT, "Main Player", 0, menuhandlerAntiMainPlayer),
	menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22285, 0, menuhandlerBuddyOptionsContinue),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22286, 0, nullptr),
	END,
};
menudialogdef g_AntiOptionsMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22282, s_AntiOptionsItems,
	menudialogCoopAntiOptions, STARTSELECTS, nullptr};

static menuitem s_BriefingItems[] = {
	menuitem(MENUITEMTYPE_SCROLLABLE, 0, 0, 0, 0, nullptr),
	END,
};
menudialogdef g_PreAndPostMissionBriefingMenuDialog = {MENUDIALOGTYPE_DEFAULT, 22263, s_BriefingItems,
	menudialogBriefing, MENUDIALOGFLAG_FREESCROLL, nullptr};

static menuitem s_AcceptMissionItems[] = {
	menuitem(MENUITEMTYPE_OBJECTIVES, 1, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22290, 0, menuhandlerAcceptMission),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22291, 0, nullptr),
	END,
};
// The title is a function, so the stage name is worked out anew whenever it is asked for. The
// briefing dialog is linked as sibling, and the open handler of this dialog loads the text.
menudialogdef g_AcceptMissionMenuDialog = {MENUDIALOGTYPE_DEFAULT, soloMenuTitleStageOverview, s_AcceptMissionItems,
	menudialog00103608, STARTSELECTS | MENUDIALOGFLAG_FREESCROLL, &g_PreAndPostMissionBriefingMenuDialog};

static menuitem s_AbortItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_COMPACT, 22191, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22192, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22193, 0, menuhandlerAbortMission),
	END,
};
menudialogdef g_MissionAbortMenuDialog = {MENUDIALOGTYPE_DANGER, 22190, s_AbortItems, menudialogAbortMission, 0,
	nullptr};

static menuitem s_2PAbortItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_COMPACT, 21650, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, CLOSES, 22192, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22193, 0, menuhandlerAbortMission),
	END,
};
menudialogdef g_2PMissionAbortVMenuDialog = {MENUDIALOGTYPE_DANGER, 22190, s_2PAbortItems, menudialogAbortMission, 0,
	nullptr};
