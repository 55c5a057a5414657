/*
 * Mission end screens.
 *
 * A solo stage's end calls endscreenPrepare once (the main loop guards it):
 * it counts the run in the player statistics, records best times, progress
 * and cheat unlocks in the agent's game file, saves the agent, pushes the
 * completed or failed screen as the end-screen root and pauses the stage.
 * Co-op and counter-op push one screen per player instead and record only
 * co-op completions. What follows a completion (the next mission's offer,
 * an automatic advance, the credits stage, continue-or-replay) is
 * endscreenContinue's choice.
 *
 * A solo run failed when the player died or aborted, or an objective is
 * incomplete. A co-op run failed when both players died, either aborted, or
 * an objective is incomplete; one death alone does not fail it.
 *
 * Nothing is recorded while a cheat is active or the custom difficulty is
 * on, but the agent is saved all the same. An agent the pak store knows is
 * saved there too (the store of record); one known only from its JSON file
 * is saved as JSON only.
 *
 * Index:
 *   [SECTION] rules and saves
 *   [SECTION] solo
 *   [SECTION] co-op and counter-op
 *   [SECTION] what comes next
 *   [SECTION] texts
 *   [SECTION] handlers
 *   [SECTION] dialogs
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "game/bgun.h"
#include "game/bossfile.h"
#include "game/challenge.h"
#include "game/cheats.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/menugfx.h"
#include "game/menumodel.h"
#include "game/mpstats.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/savebuffer.h"
#include "game/solomission.h"
#include "game/stagetable.h"
#include "game/title.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "playerstats.h"
#include "qvmain.h"
#include "savefile.h"
#include "solomission_local.h"
#include "system.h"
#include "assetcatalog_svc.h"

// Turns the outcome of a run into menu dialogs, keeping what they need in the scratch area of the
// current player's menu. The prepare and push functions fill that scratch and push a root dialog;
// the tables at the end name text functions and handlers that read it back through s_menu. Because
// s_menu follows g_MpPlayerNum, code acting for another player switches that global first and
// restores it afterwards. Most number and title texts are built in the shared g_StringPointer, so
// such a result lasts until the next one is built. endscreenContinue and the buttons then change
// the selected row through soloSelectRow.
extern "C" u8 g_ScreenSplit;

namespace {

// These four are stage numbers, compared with g_Vars.stagenum or g_MissionConfig.stagenum. They
// are not campaign rows, so never compare them with stageindex.
constexpr s32 k_StageDeepSea = 0x38;
constexpr s32 k_StageFinal = 0x2a;
constexpr s32 k_StageCredits = 0x5c;
constexpr s32 k_StageTraining = 0x26;
// Unlike the numbers above, this is a position as returned by stageGetIndex, so only that
// function's result may be compared with it.
constexpr s32 k_StageIndexDefense = 25;
// The largest signed 32-bit value; the play time stops here instead of wrapping.
constexpr u32 k_MaxTotalTime = 0x7fffffff;

// [SECTION] rules and saves

bool s_cheatActive()
{
	// A nonzero value in either bank is enough to keep the run out of the statistics, the best
	// times and the co-op completion bits.
	return g_CheatsActiveBank0 != 0 || g_CheatsActiveBank1 != 0;
}

// The result depends on g_MpPlayerNum at the moment of the call. A pointer taken before that
// global changes still refers to the previous player's menu.
menu *s_menu()
{
	return &g_Menus[g_MpPlayerNum];
}

bool s_soloFailed()
{
	// With no current player nobody can have died or aborted, so the objectives alone decide.
	const player *p = g_Vars.currentplayer;
	return (p && (p->isdead || p->aborted)) || !objectiveIsAllComplete();
}

bool s_coopFailed()
{
	// With a co-op player present, both must be dead to fail by death. Without one, only an abort
	// or an open objective fails the run, and a death is not looked at.
	const player *main = g_Vars.varek;
	const player *coop = g_Vars.coop;
	if (coop) {
		if (main && main->isdead && coop->isdead) {
			return true;
		}
		if ((main && main->aborted) || coop->aborted) {
			return true;
		}
	} else if (main && main->aborted) {
		return true;
	}
	return !objectiveIsAllComplete();
}

bool s_solo()
{
	return !g_MissionConfig.iscoop && !g_MissionConfig.isanti;
}

/* Walks difficulties 0, 1, 2 and within each the campaign rows: 1 + the last row with a best time. */
u8 s_thumbnail()
{
	// A later difficulty overwrites what an earlier one found: best times at row 5 on difficulty 0
	// and row 2 on difficulty 1 leave last at 2 and return 3. With no best time at all, -1 + 1
	// gives 0.
	s32 last = -1;
	for (s32 d = 0; d <= 2; d++) {
		for (s32 s = 0; s <= SOLOSTAGE_FINAL; s++) {
			if (g_GameFile.besttimes[s][d] != 0) {
				last = s;
			}
		}
	}
	return (u8)(last + 1);
}

} // namespace

// [SECTION] agent save

/*
 * Saves the loaded agent: its JSON file always, and the pak store too when
 * the agent was loaded from or saved to it. A failed save is logged and the
 * save-error dialog goes over the end screen.
 */
void endscreenSaveAgent(const char *tag)
{
	// An empty name means no agent is loaded, so there is nothing to write and no error to show.
	if (g_GameFile.name[0] == '\0') {
		return;
	}
	// The name field may be filled to its last byte without a terminator. The copy is one byte
	// longer and ends in a zero, so it can be passed on and logged as a C string.
	char name[sizeof(g_GameFile.name) + 1];
	memcpy(name, g_GameFile.name, sizeof(g_GameFile.name));
	name[sizeof(g_GameFile.name)] = '\0';

	bool dialogshown = false;
	// A nonzero result means failure. It does not end the function: the pak store is still tried,
	// so one store failing does not cost the agent the other.
	if (saveSaveAgent(name) != 0) {
		sysLogPrintf(LOG_WARNING, "GAMELOOP.%s: agent '%s' could not be saved to its JSON file", tag, name);
		menuPushDialog(&g_FilemgrSaveErrorMenuDialog);
		dialogshown = true;
	}
	if (g_GameFileGuid.fileid == 0) {
		sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: agent '%s' is known only from its JSON file; the pak store is not written",
			tag, name);
		return;
	}
	// The file manager pushes its own save-error dialog when the store refuses the write.
	const s32 menudepth = s_menu()->depth;
	// menudepth was read after the JSON error dialog was pushed, so any greater depth after this
	// call comes from a dialog the call itself added.
	if (!filemgrSaveOrLoad(&g_GameFileGuid, FILEOP_SAVE_GAME_000, 0)) {
		sysLogPrintf(LOG_WARNING, "GAMELOOP.%s: agent '%s' could not be saved to the pak store (error %d)", tag, name,
			g_FilemgrLastPakError);
		// Both conditions are needed. If the file manager pushed nothing, the pop would remove the
		// JSON error dialog and the player would see no error at all.
		if (dialogshown && s_menu()->depth > menudepth) {
			menuPopDialog(); // one error dialog is enough
		}
	}
}

// [SECTION] solo

void endscreenPrepare(void)
{
	// Works in a fixed order: judge the run, fill the menu scratch, push the screen, update the
	// game file, save, pause. The save must stay after the game file updates, or the new best time
	// and progress would miss it.
	const s32 stageindex = g_MissionConfig.stageindex;
	const s32 difficulty = g_MissionConfig.difficulty;

	// 1.
	sysLogPrintf(LOG_NOTE, "GAMELOOP.CAMPAIGN: endscreenPrepare stage=0x%02x stageindex=%d diff=%d iscoop=%d isanti=%d",
		g_Vars.stagenum, stageindex, difficulty, g_MissionConfig.iscoop, g_MissionConfig.isanti);

	// Must be read before any push, because the push below is what makes the root an end screen.
	// On a repeated call it is true, and everything but the log, the stage row and the pause is
	// skipped, so no run is counted twice.
	const bool alreadyopen = g_MenuData.root == MENUROOT_ENDSCREEN;
	const bool failed = s_soloFailed();
	// Mission time runs at 60 ticks a second and the division drops the remainder: 7,559 ticks
	// give 125 seconds, and anything under 60 gives 0.
	const u32 seconds = playerGetMissionTime() / 60;
	player *p = g_Vars.currentplayer;

	// 2.
	if (!alreadyopen && !g_Vars.mplayerisrunning && s_solo() && p && !s_cheatActive()) {
		// Failed runs add their time to the statistics as well; only the counter differs. Co-op,
		// counter-op and cheated runs do not reach this point.
		statIncrement(failed ? "solo.mission_failures" : "solo.missions_completed", 1);
		if (seconds != 0) {
			statIncrement("solo.time_played_seconds", seconds);
		}
		statsSave();
	}

	// 3.
	menu *m = s_menu();
	// Written outside the guard below, so it is refreshed even when the screen is already open.
	// The completed title takes its stage name from here.
	m->scratch.endscreen.stageindex = (u32)stageindex;

	// 4.
	if (!alreadyopen && !g_Vars.mplayerisrunning) {
		// The scratch belongs to a global menu and outlives the run, so bits left by an earlier
		// end screen have to be cleared before new ones are added.
		m->scratch.endscreen.cheatinfo = 0;
		m->scratch.endscreen.isfirstcompletion = 0;
		m->playernum = 0;
		// A reference into the scratch, not a copy. Bits added after the dialog has been pushed
		// are therefore still seen by its text functions and handlers.
		u32 &cheatinfo = m->scratch.endscreen.cheatinfo;

		// 5.
		const bool solo = s_solo();
		// Two cheat ids are packed into one word, the timed one in the low half and the completion
		// one shifted up by 16. Ids 5 and 7 give 0x00070005 plus the two flag bits. A negative
		// lookup result means the stage has no such cheat, and its flag stays clear.
		if (solo && !g_MissionConfig.qvmode) {
			const s32 t = cheatGetByTimedStageIndex(stageindex, difficulty);
			const s32 c = cheatGetByCompletedStageIndex(stageindex);
			if (t >= 0) {
				cheatinfo = (u32)t | ENDSCREEN_CHEAT_HASTIMED;
			}
			if (c >= 0) {
				cheatinfo |= ((u32)c << 16) | ENDSCREEN_CHEAT_HASCOMPLETED;
			}
		}

		// 6.
		if (failed) {
			// Pushed before the game file changes and the save, so that a save-error dialog lands
			// on top of the end screen and is not lost beneath a new root.
			menuPushRootDialog(&g_SoloMissionEndscreenFailedMenuDialog, MENUROOT_ENDSCREEN);
		} else {
			menuPushRootDialog(&g_SoloMissionEndscreenCompletedMenuDialog, MENUROOT_ENDSCREEN);
			if (g_MissionConfig.iscoop) {
				endscreenSetCoopCompleted();
			}
		}

		// 7.
		if (solo) {
			// Lock states are taken here, before the best time is stored, and compared again
			// afterwards. Only a cheat that was locked now and unlocked then counts as earned by
			// this run; moving the store above these reads would hide every new unlock.
			const s32 timedid = (s32)(cheatinfo & ENDSCREEN_CHEAT_TIMEDID);
			const s32 completedid = (s32)((cheatinfo & ENDSCREEN_CHEAT_COMPLETEDID) >> 16);
			u32 timedbefore = 0, completedbefore = 0;
			if (cheatinfo & ENDSCREEN_CHEAT_HASTIMED) {
				timedbefore = cheatIsUnlocked(timedid);
				if (timedbefore) {
					cheatinfo |= ENDSCREEN_CHEAT_TIMEDBEFORE;
				}
			}
			if (cheatinfo & ENDSCREEN_CHEAT_HASCOMPLETED) {
				completedbefore = cheatIsUnlocked(completedid);
			}

			// This and the two fields below are updated for failed and cheated runs too, since the
			// cheat check comes later. The sum is made in 64 bits so that it can be compared with
			// the cap before it is narrowed.
			if (seconds != 0) {
				const u64 total = (u64)g_GameFile.totaltime + seconds;
				g_GameFile.totaltime = total > k_MaxTotalTime ? k_MaxTotalTime : (u32)total;
			}
			// Points back at the stage just played; a recorded completion moves it one row on
			// further down. A failed run therefore leaves the agent at the same stage.
			g_GameFile.autostageindex = (u8)stageindex;
			g_GameFile.autodifficulty = (u8)(difficulty & 7);

			if (!s_cheatActive() && !g_MissionConfig.qvmode && !failed) {
				// The save format holds 12 bits of seconds; a best time is never 0.
				const u16 best = (u16)(seconds < 1 ? 1 : seconds > 4095 ? 4095 : seconds);
				// best is clamped to 1..4095 because 0 in the table means no time yet: a run of 0
				// seconds stores 1, one of 5,000 stores 4095. Rows past SOLOSTAGE_LAST and
				// difficulties above 2 have no cell here and are skipped.
				if (stageindex <= SOLOSTAGE_LAST && difficulty <= 2) {
					u16 &stored = g_GameFile.besttimes[stageindex][difficulty];
					// Has to be tested before the store below fills the cell. endscreenContinue
					// reads this mark to decide whether to advance at once or to ask first.
					if (stored == 0) {
						m->scratch.endscreen.isfirstcompletion = 1;
					}
					if (stored == 0 || best < stored) {
						stored = best;
					}
				}
				// Progress stops at SOLOSTAGE_FINAL: finishing that row keeps it selected. Rows
				// beyond it store a best time but change neither the next stage nor the thumbnail,
				// which is worked out from the best times and so must follow their update.
				if (stageindex <= SOLOSTAGE_FINAL) {
					g_GameFile.autostageindex = (u8)(stageindex + 1 > SOLOSTAGE_FINAL ? SOLOSTAGE_FINAL : stageindex + 1);
					g_GameFile.thumbnail = s_thumbnail();
				}
				if ((cheatinfo & ENDSCREEN_CHEAT_HASTIMED) && cheatIsUnlocked(timedid) && !timedbefore) {
					cheatinfo |= ENDSCREEN_CHEAT_TIMEDNOW;
				}
				if ((cheatinfo & ENDSCREEN_CHEAT_HASCOMPLETED) && cheatIsUnlocked(completedid) && !completedbefore) {
					cheatinfo |= ENDSCREEN_CHEAT_COMPLETEDNOW;
				}
				challengeDetermineUnlockedFeatures();
				// The unlock check keeps this to the first completion, so the boss file is not
				// rewritten, and the player's later choice of title not overridden, each time the
				// stage is finished.
				if (g_MissionConfig.stagenum == k_StageFinal && !g_AltTitleUnlocked) {
					g_AltTitleUnlocked = 1;
					g_AltTitleEnabled = 1;
					bossfileSave();
				}
			}
		}

		// 8.
		endscreenSaveAgent("CAMPAIGN");
	}

	// 9.
	if (g_MenuData.root == MENUROOT_ENDSCREEN) {
		// Also runs when the screen was already open, so a repeated call puts the pause back in
		// force. The root is tested again because the push above may have just changed it.
		lvSetPaused(1);
		if (p) {
			p->pausemode = 3;
		}
	}
}

// [SECTION] co-op and counter-op

void endscreenSetCoopCompleted(void)
{
	const u32 stage = g_MissionConfig.stageindex;
	const u32 difficulty = g_MissionConfig.difficulty;
	// The values are unsigned here, so a negative row or difficulty becomes huge and is refused
	// too. The limit of 32 keeps the shift below defined, and difficulty indexes a table with one
	// mask for each of 0 to 2.
	if (g_MpPlayerNum > 7 || difficulty > 2 || stage >= 32 || s_cheatActive()) {
		return;
	}
	// One bit for each campaign row: row 5 is 0x20. Setting it again changes nothing, so both
	// players of a co-op pair may record the same completion.
	const u32 bit = 1u << stage;
	if ((u32)g_GameFile.coopcompletions[difficulty] & bit) {
		s_menu()->scratch.endscreen.isfirstcompletion = 1;
	}
	g_GameFile.coopcompletions[difficulty] = (s32)((u32)g_GameFile.coopcompletions[difficulty] | bit);
}

s32 enscreenAnyAntiAborted(void)
{
	// A negative number means there is no counter-operative, so another player's abort must not
	// count as one.
	if (g_Vars.antiplayernum < 0) {
		return 0;
	}
	// Everyone except the main player counts as an opponent here, and empty slots are skipped.
	for (s32 i = 0; i < 8; i++) {
		if (i != g_Vars.varekplayernum && g_Vars.players[i] && g_Vars.players[i]->aborted) {
			return 1;
		}
	}
	return 0;
}

namespace {

/* The split-screen variant: the vertical one for a vertical split or more than two players. */
menudialogdef *s_coopDialog(bool completed)
{
	// A vertical split leaves each player a narrow column, which the V dialogs suit by placing
	// captions and values on separate rows.
	const bool vertical = g_ScreenSplit == 1 || getNumPlayers() > 2;
	if (vertical) {
		return completed ? &g_2PMissionEndscreenCompletedVMenuDialog : &g_2PMissionEndscreenFailedVMenuDialog;
	}
	return completed ? &g_2PMissionEndscreenCompletedHMenuDialog : &g_2PMissionEndscreenFailedHMenuDialog;
}

/* Sets the menu player for the current player's statistics; false (logged) when there is none. */
bool s_enterPlayerMenu(const char *tag, const char *func, s32 *prev)
{
	*prev = g_MpPlayerNum;
	// Every failure leaves g_MpPlayerNum as it was, so callers can simply return. After success
	// the caller owes the restore from prev, on each of its own exits.
	const playerstats *stats = g_Vars.currentplayerstats;
	if (!stats) {
		sysLogPrintf(LOG_WARNING, "GAMELOOP.%s: %s aborted \xe2\x80\x94 NULL currentplayerstats", tag, func);
		return false;
	}
	g_MpPlayerNum = stats->mpindex;
	// Checked before s_menu is used, as the number indexes g_Menus directly.
	if (g_MpPlayerNum < 0 || g_MpPlayerNum > 7) {
		sysLogPrintf(LOG_WARNING, "GAMELOOP.%s: %s aborted \xe2\x80\x94 g_MpPlayerNum=%d out of [0,%d)", tag, func,
			g_MpPlayerNum, 8);
		g_MpPlayerNum = *prev;
		return false;
	}
	// Taken only now, so it is the new player's menu. Clearing cheatinfo also hides the cheat rows
	// in the layout shared with solo, because none of their flags is set.
	menu *m = s_menu();
	m->scratch.endscreen.cheatinfo = 0;
	m->scratch.endscreen.isfirstcompletion = 0;
	m->scratch.endscreen.stageindex = g_MissionConfig.stageindex;
	m->playernum = (u8)g_Vars.currentplayernum;
	return true;
}

} // namespace

// Called with one player current at a time; it pushes that player's screen and puts the menu
// player back. The stage is paused first, so it stays paused even if no screen can be shown.
void endscreenPushCoop(void)
{
	lvSetPaused(1);
	sysLogPrintf(LOG_NOTE, "GAMELOOP.COOP: endscreenPushCoop entry playernum=%d stats=%p stageindex=%d diff=%d",
		g_Vars.currentplayernum, (void *)g_Vars.currentplayerstats, g_MissionConfig.stageindex,
		g_MissionConfig.difficulty);
	s32 prev;
	if (!s_enterPlayerMenu("COOP", "endscreenPushCoop", &prev)) {
		return;
	}
	const bool completed = !s_coopFailed();
	menuPushRootDialog(s_coopDialog(completed), MENUROOT_MPENDSCREEN);
	// The completion bit goes in before the save below, otherwise the saved agent would lack it.
	if (completed) {
		endscreenSetCoopCompleted();
	}
	// The game file is shared by both players, so only the main player's call saves it.
	if (g_Vars.currentplayer && g_Vars.currentplayer == g_Vars.varek) {
		endscreenSaveAgent("COOP");
	}
	g_MpPlayerNum = prev;
}

void endscreenPushAnti(void)
{
	lvSetPaused(1);
	const bool ismain = g_Vars.currentplayer && g_Vars.currentplayer == g_Vars.varek;
	sysLogPrintf(LOG_NOTE, "GAMELOOP.COUNTEROP: endscreenPushAnti entry playernum=%d stats=%p role=%s stageindex=%d",
		g_Vars.currentplayernum, (void *)g_Vars.currentplayerstats, ismain ? "varek" : "anti",
		g_MissionConfig.stageindex);
	s32 prev;
	if (!s_enterPlayerMenu("COUNTEROP", "endscreenPushAnti", &prev)) {
		return;
	}
	// The menu player has already been switched by now, so this exit must restore it itself.
	const player *main = g_Vars.varek;
	if (!main) {
		sysLogPrintf(LOG_WARNING, "GAMELOOP.COUNTEROP: endscreenPushAnti aborted \xe2\x80\x94 g_Vars.varek NULL (antiplayernum=%d)",
			g_Vars.antiplayernum);
		g_MpPlayerNum = prev;
		return;
	}
	// An opponent who quits hands the main player the win, even with objectives open. Otherwise
	// the main player must be alive, not have aborted and have everything done.
	const bool maincompleted =
		enscreenAnyAntiAborted() || (!main->isdead && !main->aborted && objectiveIsAllComplete());
	// The two sides get opposite screens from one verdict: if the main player is killed,
	// maincompleted is false, so the main player sees the failed dialog and the opponent the
	// completed one.
	menuPushRootDialog(s_coopDialog(ismain ? maincompleted : !maincompleted), MENUROOT_MPENDSCREEN);
	if (ismain) {
		endscreenSaveAgent("COUNTEROP");
	}
	g_MpPlayerNum = prev;
}

// [SECTION] what comes next

void endscreenResetModels(void)
{
	// Menu models borrow the gun memory behind the particle array. With a capacity of 1,000 and
	// 300 for particles, each menu gets the same 700 bytes starting at offset 300; if the
	// particles take it all, the size is 0 and the start is null.
	const u32 particles = menugfxGetParticleArraySize();
	const u32 capacity = bgunCalculateGunMemCapacity();
	u8 *gunmem = bgunGetGunMem();
	for (s32 i = 0; i < 4; i++) {
		menumodel *mm = &g_Menus[i].menumodel;
		menuResetModel(mm, capacity > particles ? capacity - particles : 0, 0);
		mm->allocstart = gunmem && capacity > particles ? gunmem + particles : nullptr;
	}
}

static s32 s_nextStageIndex(void)
{
	// Stays on the last row instead of running past it, since the result is used as an index into
	// g_SoloStages.
	return g_MissionConfig.stageindex + 1 > SOLOSTAGE_LAST ? SOLOSTAGE_LAST : g_MissionConfig.stageindex + 1;
}

// Selecting the row is a side effect the returned dialog relies on: its title, objectives and
// accept button all concern the selected mission. Call it only when the dialog will really be
// shown.
struct menudialogdef *endscreenAdvance(void)
{
	soloSelectRow(s_nextStageIndex());
	return &g_NextMissionMenuDialog;
}

s32 endscreenNextMissionIsPresent(void)
{
	// Without its setup file and text bank the next stage's load would end the run (a try-out has one stage).
	return soloStageIsPresent(g_SoloStages[s_nextStageIndex()].catalog_id);
}

void endscreenPushSolo(void)
{
	sysLogPrintf(LOG_NOTE, "GAMELOOP.CAMPAIGN: endscreenPushSolo entry stageindex=%d diff=%d iscoop=%d",
		g_MissionConfig.stageindex, g_MissionConfig.difficulty, g_MissionConfig.iscoop);
	// Works on menu 0 for the whole group, whoever was current, and restores the menu player at
	// the end. Context 1 makes endscreenContinue open its choice as a new root; after a failure
	// the selected row is left alone and the same mission is offered again.
	const s32 prev = g_MpPlayerNum;
	g_MpPlayerNum = 0;
	s_menu()->playernum = 0;
	if (!s_coopFailed()) {
		endscreenContinue(1);
	} else {
		endscreenResetModels();
		menuPushRootDialog(&g_RetryMissionMenuDialog, MENUROOT_COOPCONTINUE);
	}
	g_MpPlayerNum = prev;
}

namespace {

// Context 1 starts a new root, as no end screen is left to build on; with 0 and 2 the dialog goes
// on top of the open one.
void s_push(menudialogdef *dialog, s32 context)
{
	if (context == 1) {
		menuPushRootDialog(dialog, MENUROOT_COOPCONTINUE);
	} else {
		menuPushDialog(dialog);
	}
}

void s_startStage(s32 stagenum)
{
	// The difficulty comes from g_MissionConfig, so it must be final before this is called; the
	// stage itself is the caller's to choose.
	lvSetDifficulty(g_MissionConfig.difficulty);
	titleSetNextMode(5);
	mainChangeToStage(stagenum);
	viBlack(1);
}

} // namespace

// context tells where the call comes from: 1 is endscreenPushSolo, 2 the Continue button of the
// continue-or-replay dialog, and 0 an end screen being closed. Each branch ends by popping
// dialogs, pushing one or starting a stage.
void endscreenContinue(s32 context)
{
	// 1.
	if (g_Vars.antiplayernum >= 0) {
		menuPopDialog();
		return;
	}
	// In a co-op game with several players, closing a screen affects only that player's own. The
	// shared decision is made in the call with context 1.
	if (g_MissionConfig.iscoop && getNumPlayers() >= 2 && context == 0) {
		menuPopDialog();
		return;
	}

	// 2.
	const s32 current = g_Vars.stagenum;
	if (current == k_StageDeepSea || current == k_StageFinal) {
		// A repeated completion asks first; a first one goes straight on. Context 2 means the
		// question has just been answered, and without that exception the same dialog would open
		// again.
		if (context != 2 && s_menu()->scratch.endscreen.isfirstcompletion == 0) {
			s_push(&g_MissionContinueOrReplyMenuDialog, context);
			return;
		}
		if (current == k_StageDeepSea) {
			const s32 next = g_MissionConfig.stageindex + 1;
			if (isStageDifficultyUnlocked(next, g_MissionConfig.difficulty)) {
				// The selection has to move before the lines below read the stage number and
				// resolve it, or the finished stage would be started again.
				soloSelectRow(next > SOLOSTAGE_LAST ? SOLOSTAGE_LAST : next);
				titleSetNextStage(g_MissionConfig.stagenum);
				g_Vars.varekplayernum = 0;
				g_Vars.antiplayernum = -1;
				// A second human player is set up only when co-op has no AI buddies; with buddies,
				// or in solo, one player is enough.
				if (g_MissionConfig.iscoop && g_Vars.numaibuddies == 0) {
					g_Vars.coopplayernum = 1;
					setNumPlayers(2);
				} else {
					g_Vars.coopplayernum = -1;
					setNumPlayers(1);
				}
				s_startStage(soloResolveStagenum());
			} else {
				menuPopDialog();
				menuPopDialog();
			}
		} else {
			// The credits are not a campaign row, so the stage number is set directly and no row
			// is selected.
			missionSetStagenum(k_StageCredits);
			titleSetNextStage(k_StageCredits);
			s_startStage(k_StageCredits);
		}
		return;
	}

	// 3.
	if (context == 2) {
		menuPopDialog();
	}
	// The next row is worked out before endscreenAdvance changes the selection. Training and the
	// rows after SOLOSTAGE_FINAL lead nowhere, so they offer continue-or-replay instead, unless
	// that was just answered.
	const s32 next = g_MissionConfig.stageindex + 1;
	if (isStageDifficultyUnlocked(next, g_MissionConfig.difficulty) && stageGetIndex(g_MissionConfig.stagenum) >= 0
		&& current != k_StageTraining && g_MissionConfig.stageindex <= SOLOSTAGE_FINAL) {
		endscreenResetModels();
		// The argument is evaluated first, so the next row is already selected when the dialog
		// opens and its title names the right mission.
		s_push(endscreenAdvance(), context);
	} else if (context == 2) {
		menuPopDialog();
		menuPopDialog();
	} else {
		s_push(&g_MissionContinueOrReplyMenuDialog, context);
	}
}

// [SECTION] texts

namespace {

char *s_text(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
char *s_text(const char *fmt, ...)
{
	// Longer text is cut to fit the buffer. No argument may point into g_StringPointer, because
	// formatting a buffer into itself is undefined.
	va_list ap;
	va_start(ap, fmt);
	vsnprintf(g_StringPointer, sizeof(g_StringPointer), fmt, ap);
	va_end(ap);
	return g_StringPointer;
}

bool s_isCurrent(menudialogdef *dialogdef)
{
	// Lets a title tell whether its dialog is the one in front. With no dialog open the answer is
	// false.
	const menu *m = s_menu();
	return m->curdialog && m->curdialog->definition == dialogdef;
}

u32 s_cheatinfo()
{
	return s_menu()->scratch.endscreen.cheatinfo;
}

} // namespace

char *endscreenMenuTitleStageCompleted(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	// Uses the row stored in the scratch, so the title keeps naming the finished stage even after
	// another mission has been selected.
	return s_text("%s: %s\n", soloStageName3((s32)s_menu()->scratch.endscreen.stageindex), soloText(22292));
}

char *endscreenMenuTitleStageFailed(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	return s_text("%s: %s\n", soloStageName3(g_MissionConfig.stageindex), soloText(22293));
}

char *endscreenMenuTitleRetryMission(struct menudialogdef *dialogdef)
{
	// While another dialog is in front, the short title 22316 is used, the same one the objectives
	// dialogs carry.
	if (!s_isCurrent(dialogdef)) {
		return langGet(22316);
	}
	return s_text("%s: %s\n", soloText(22312), soloStageName3(g_MissionConfig.stageindex));
}

char *endscreenMenuTitleNextMission(struct menudialogdef *dialogdef)
{
	if (!s_isCurrent(dialogdef)) {
		return langGet(22316);
	}
	return s_text("%s: %s\n", soloText(22313), soloStageName3(g_MissionConfig.stageindex));
}

char *endscreenMenuTextCurrentStageName3(struct menudialogdef *dialogdef)
{
	(void)dialogdef;
	return s_text("%s\n", soloStageName3(g_MissionConfig.stageindex));
}

char *soloMenuTextDifficulty(struct menuitem *item)
{
	(void)item;
	if (g_MissionConfig.qvmode) {
		return langGet(21716);
	}
	// Any difficulty other than 1 or 2 gets the text for 0; the custom mode was dealt with above,
	// whatever the difficulty value.
	return langGet(g_MissionConfig.difficulty == 1 ? 22268 : g_MissionConfig.difficulty == 2 ? 22269 : 22267);
}

char *endscreenMenuTextMissionStatus(struct menuitem *item)
{
	(void)item;
	const player *main = g_Vars.varek;
	const player *p = g_Vars.currentplayer;
	// The first match wins: an active cheat hides every other outcome, and an abort is reported
	// before a death. A case that matches none of the branches is judged by the objectives.
	if (s_cheatActive()) {
		return langGet(21630);
	}
	if (g_MissionConfig.iscoop) {
		if ((main && main->aborted) || (g_Vars.coop && g_Vars.coop->aborted)) {
			return langGet(22311);
		}
		if (main && main->isdead && g_Vars.coop && g_Vars.coop->isdead) {
			return langGet(22309);
		}
	} else if (g_Vars.antiplayernum >= 0) {
		// The two sides read the same facts differently: the main player's death counts against
		// the main player, while a main player who is still alive and playing counts against the
		// opponent.
		const bool antiaborted = enscreenAnyAntiAborted() != 0;
		if (p == main) {
			if ((main && main->aborted) || antiaborted) {
				return langGet(22311);
			}
			if (main && main->isdead) {
				return langGet(22309);
			}
		} else {
			if (antiaborted) {
				return langGet(22311);
			}
			if (main && !main->aborted && !main->isdead) {
				return langGet(22309);
			}
		}
	} else if (p) {
		if (p->aborted) {
			return langGet(22311);
		}
		if (p->isdead) {
			return langGet(22309);
		}
	}
	if (objectiveIsAllComplete()) {
		return langGet(stageGetIndex(g_Vars.stagenum) == k_StageIndexDefense ? 21566 : 22310);
	}
	return langGet(22309);
}

char *endscreenMenuTextAgentStatus(struct menuitem *item)
{
	(void)item;
	const player *p = g_Vars.currentplayer;
	if (s_cheatActive()) {
		return langGet(21629);
	}
	// Tested before death, so a player who aborted and is also dead is shown as aborted. This text
	// looks at the current player alone, not at the partner or the objectives.
	if (p && p->aborted) {
		return langGet(22308);
	}
	if (p && p->isdead) {
		return langGet(22306);
	}
	if (stageGetIndex(g_Vars.stagenum) == k_StageIndexDefense) {
		return langGet(21567);
	}
	return langGet(22307);
}

char *endscreenMenuTextMissionTime(struct menuitem *item)
{
	(void)item;
	// The time is appended to what the buffer holds, and the buffer serves every text of the menus.
	g_StringPointer[0] = '\0';
	formatTime(g_StringPointer, sizeof(g_StringPointer) - 1, (s32)playerGetMissionTime(), 3);
	// strncat writes its terminator after the counted characters, hence the extra -1 on the space
	// left.
	strncat(g_StringPointer, "\n", sizeof(g_StringPointer) - strlen(g_StringPointer) - 1);
	return g_StringPointer;
}

char *endscreenMenuTextTargetTime(struct menuitem *item)
{
	(void)item;
	const u32 info = s_cheatinfo();
	if (!(info & ENDSCREEN_CHEAT_HASTIMED)) {
		return nullptr;
	}
	// Cheat times are in seconds while formatTime takes ticks, so a target of 150 is passed as
	// 9,000. A stage without a timed cheat, or a cheat without a time, gives no text.
	const s32 t = cheatGetTime((s32)(info & ENDSCREEN_CHEAT_TIMEDID));
	if (t <= 0) {
		return nullptr;
	}
	g_StringPointer[0] = '\0';
	formatTime(g_StringPointer, sizeof(g_StringPointer) - 1, t * 60, 3);
	strncat(g_StringPointer, "\n", sizeof(g_StringPointer) - strlen(g_StringPointer) - 1);
	return g_StringPointer;
}

char *endscreenMenuTextTimedCheatName(struct menuitem *item)
{
	(void)item;
	const u32 info = s_cheatinfo();
	if (info & (ENDSCREEN_CHEAT_HASTIMED | ENDSCREEN_CHEAT_TIMEDNOW)) {
		return cheatGetName((s32)(info & ENDSCREEN_CHEAT_TIMEDID));
	}
	return nullptr;
}

char *endscreenMenuTextCompletionCheatName(struct menuitem *item)
{
	(void)item;
	const u32 info = s_cheatinfo();
	if (info & ENDSCREEN_CHEAT_COMPLETEDNOW) {
		// Undoes the packing of endscreenPrepare: 0x00070005 shifted down by 16 gives completion
		// cheat 7.
		return cheatGetName((s32)((info & ENDSCREEN_CHEAT_COMPLETEDID) >> 16));
	}
	return nullptr;
}

char *endscreenMenuTextNumKills(struct menuitem *item)
{
	(void)item;
	return s_text("%d", mpstatsGetPlayerKillCount());
}

char *endscreenMenuTextNumShots(struct menuitem *item)
{
	(void)item;
	return s_text("%d", mpstatsGetPlayerShotCountByRegion(0));
}

char *endscreenMenuTextNumHeadShots(struct menuitem *item)
{
	(void)item;
	return s_text("%d", mpstatsGetPlayerShotCountByRegion(1));
}

char *endscreenMenuTextNumBodyShots(struct menuitem *item)
{
	(void)item;
	return s_text("%d", mpstatsGetPlayerShotCountByRegion(2));
}

char *endscreenMenuTextNumLimbShots(struct menuitem *item)
{
	(void)item;
	return s_text("%d", mpstatsGetPlayerShotCountByRegion(3));
}

char *endscreenMenuTextNumOtherShots(struct menuitem *item)
{
	(void)item;
	// Regions 4 and 5 share one row. Region 6 has no row of its own and shows up only in the
	// accuracy.
	return s_text("%d", mpstatsGetPlayerShotCountByRegion(4) + mpstatsGetPlayerShotCountByRegion(5));
}

char *endscreenMenuTextAccuracy(struct menuitem *item)
{
	(void)item;
	// Region 0 holds the shots fired and 1 to 6 the hits. 40 shots with 10 hits give 25.0%; with
	// no shots the division is skipped and 0.0% is shown.
	const s32 total = mpstatsGetPlayerShotCountByRegion(0);
	f32 pct = 0.0f;
	if (total > 0) {
		s32 hits = 0;
		for (u32 r = 1; r <= 6; r++) {
			hits += mpstatsGetPlayerShotCountByRegion(r);
		}
		pct = 100.0f * hits / total;
		if (pct > 100.0f) {
			pct = 100.0f; // objects hit count too, so hits can pass shots
		}
	}
	return s_text("%s%s%.1f%%", "", "", pct);
}

char *mpMenuTextWeaponOfChoiceName(struct menuitem *item)
{
	(void)item;
	// Takes the player from the menu's playernum, which the prepare and push functions set,
	// because g_MpPlayerNum numbers menus and may differ from it.
	const char *name = mpPlayerGetWeaponOfChoiceName(s_menu()->playernum, 0);
	return s_text("%s", name ? name : "");
}

// [SECTION] handlers

MenuItemHandlerResult endscreenHandleCheatInfo(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)data;
	// A nonzero answer hides the row; all other operations are left to the menu's defaults.
	if (operation != MENUOP_CHECKHIDDEN || !item) {
		return 0;
	}
	const u32 info = s_cheatinfo();
	const bool timednow = info & ENDSCREEN_CHEAT_TIMEDNOW;
	const bool completednow = info & ENDSCREEN_CHEAT_COMPLETEDNOW;
	// item->param says which kind of row is asking. With only a timed unlock, 2 and 3 appear and 4
	// disappears; with both unlocks 5 appears as well and 6 goes too. With no unlock, 2, 3 and 5
	// are hidden and 4 and 6 stay. Param 0, used by the mission time, is always shown.
	switch (item->param) {
	case 1:
		return completednow || !(info & ENDSCREEN_CHEAT_HASTIMED) || (info & 0x600)
			|| cheatGetTime((s32)(info & ENDSCREEN_CHEAT_TIMEDID)) < 1;
	case 2: return !timednow && !completednow;
	case 3: return !timednow;
	case 4: return timednow || completednow;
	case 5: return !completednow;
	case 6: return timednow && completednow;
	default: return 0;
	}
}

MenuItemHandlerResult endscreenHandleContinueMission(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	if (operation == MENUOP_SET) {
		endscreenContinue(2);
	}
	return 0;
}

MenuItemHandlerResult endscreenHandleReplayLastLevel(s32 operation, struct menuitem *item, union handlerdata *data)
{
	if (operation == MENUOP_SET) {
		// The continue-or-replay dialog opens before any advance, so the selected row is still the
		// one just played. It is selected afresh and then accepted as if the player had pressed
		// accept.
		soloSelectRow(g_MissionConfig.stageindex);
		menuhandlerAcceptMission(MENUOP_SET, item, data);
	}
	return 0;
}

MenuItemHandlerResult endscreenHandleReplayPreviousMission(s32 operation, struct menuitem *item,
	union handlerdata *data)
{
	if (operation == MENUOP_CHECKDISABLED) {
		// Row 0 has no previous mission.
		return g_MissionConfig.stageindex == 0 ? 1 : 0;
	}
	// In the next-mission dialog the selection has already moved on, so one row back is the
	// mission just finished: after row 4, row 5 is selected and this replays 4. The test for > 0
	// is repeated so that row -1 can never be selected.
	if (operation == MENUOP_SET && g_MissionConfig.stageindex > 0) {
		soloSelectRow(g_MissionConfig.stageindex - 1);
		menuhandlerAcceptMission(MENUOP_SET, item, data);
	}
	return 0;
}

MenuItemHandlerResult endscreenHandleDeclineMission(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	(void)data;
	// Two pops close the offer and also the end screen it was pushed on.
	if (operation == MENUOP_SET) {
		menuPopDialog();
		menuPopDialog();
	}
	return 0;
}

MenuDialogHandlerResult endscreenHandleRetryMission(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	return soloOverviewDialog(operation);
}

MenuDialogHandlerResult endscreenHandle2PCompleted(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	(void)dialogdef;
	(void)data;
	// Restarts the close timer on every opening, since the scratch keeps the old value. The solo
	// dialogs use this handler too.
	if (operation == MENUOP_DIALOGOPEN) {
		s_menu()->scratch.endscreen.closetimer = 0;
	}
	return 0;
}

MenuDialogHandlerResult endscreenHandle2PFailed(s32 operation, struct menudialogdef *dialogdef,
	union handlerdata *data)
{
	return endscreenHandle2PCompleted(operation, dialogdef, data);
}

// [SECTION] dialogs

#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)
#define SEP menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)
#define CC MENUITEMFLAG_CUSTOMCOLOUR
#define ENDFLAGS (MENUDIALOGFLAG_FREESCROLL | MENUDIALOGFLAG_STICKSCROLL)

// Shared by solo and the horizontal split. The second argument is the param that
// endscreenHandleCheatInfo switches on, so the numbers here and its cases must change together.
static menuitem s_MissionEndscreenItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22294, endscreenMenuTextMissionStatus, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22295, endscreenMenuTextAgentStatus, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, CC, 22296, endscreenMenuTextMissionTime, endscreenHandleCheatInfo),
	menuitem(MENUITEMTYPE_LABEL, 1, CC, 21737, endscreenMenuTextTargetTime, endscreenHandleCheatInfo),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 21624, soloMenuTextDifficulty, nullptr),
	menuitem(MENUITEMTYPE_SEPARATOR, 2, 0, 0, 0, endscreenHandleCheatInfo),
	menuitem(MENUITEMTYPE_LABEL, 2, 0, 21738, 0, endscreenHandleCheatInfo),
	menuitem(MENUITEMTYPE_LABEL, 3, CC, endscreenMenuTextTimedCheatName, 0, endscreenHandleCheatInfo),
	menuitem(MENUITEMTYPE_LABEL, 5, CC, endscreenMenuTextCompletionCheatName, 0, endscreenHandleCheatInfo),
	SEP,
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22297, mpMenuTextWeaponOfChoiceName, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22298, endscreenMenuTextNumKills, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22299, endscreenMenuTextAccuracy, nullptr),
	SEP,
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22300, endscreenMenuTextNumShots, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22301, endscreenMenuTextNumHeadShots, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22302, endscreenMenuTextNumBodyShots, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 6, 0, 22303, endscreenMenuTextNumLimbShots, endscreenHandleCheatInfo),
	menuitem(MENUITEMTYPE_LABEL, 4, 0, 22304, endscreenMenuTextNumOtherShots, endscreenHandleCheatInfo),
	SEP,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, 22305, 0, nullptr),
	END,
};

// The narrow layout: status, time, difficulty and weapon have their value on a row below the
// caption. It has no cheat rows, so no row needs a hiding handler.
static menuitem s_2PMissionEndscreenVItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22294, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, endscreenMenuTextMissionStatus, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22295, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, endscreenMenuTextAgentStatus, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22296, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, endscreenMenuTextMissionTime, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 21624, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, soloMenuTextDifficulty, 0, nullptr),
	SEP,
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22297, 0, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, mpMenuTextWeaponOfChoiceName, 0, nullptr),
	SEP,
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22298, endscreenMenuTextNumKills, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22299, endscreenMenuTextAccuracy, nullptr),
	SEP,
	menuitem(MENUITEMTYPE_LABEL, 0, 0, 22300, endscreenMenuTextNumShots, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_SMALLFONT, 22301, endscreenMenuTextNumHeadShots, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_SMALLFONT, 22302, endscreenMenuTextNumBodyShots, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_SMALLFONT, 22303, endscreenMenuTextNumLimbShots, nullptr),
	menuitem(MENUITEMTYPE_LABEL, 0, MENUITEMFLAG_SMALLFONT, 22304, endscreenMenuTextNumOtherShots, nullptr),
	SEP,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, 22305, 0, nullptr),
	END,
};

static menuitem s_ObjectivesItems[] = {
	menuitem(MENUITEMTYPE_OBJECTIVES, 0, 0, 0, 0, nullptr),
	SEP,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, 22317, 0, nullptr),
	END,
};

// Differs from the list above only in the param of the objectives row, 2 instead of 0, and is used
// by the vertical dialogs.
static menuitem s_ObjectivesVItems[] = {
	menuitem(MENUITEMTYPE_OBJECTIVES, 2, 0, 0, 0, nullptr),
	SEP,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, 22317, 0, nullptr),
	END,
};

// These four are defined ahead of the end screens because those take their addresses as companion
// dialogs. Completed and failed differ only in the dialog type.
static menudialogdef s_ObjectivesCompleted = {MENUDIALOGTYPE_SUCCESS, 22316, s_ObjectivesItems,
	soloMenuDialogPauseStatus, ENDFLAGS, nullptr};
static menudialogdef s_ObjectivesFailed = {MENUDIALOGTYPE_DANGER, 22316, s_ObjectivesItems, soloMenuDialogPauseStatus,
	ENDFLAGS, nullptr};
static menudialogdef s_ObjectivesCompletedV = {MENUDIALOGTYPE_SUCCESS, 22316, s_ObjectivesVItems,
	soloMenuDialogPauseStatus, ENDFLAGS, nullptr};
static menudialogdef s_ObjectivesFailedV = {MENUDIALOGTYPE_DANGER, 22316, s_ObjectivesVItems,
	soloMenuDialogPauseStatus, ENDFLAGS, nullptr};

// Each completed and failed pair shares its items, so a row added to a table appears in both. The
// vertical pair uses plain text ids as titles, without the stage name.
menudialogdef g_SoloMissionEndscreenCompletedMenuDialog = {MENUDIALOGTYPE_SUCCESS, endscreenMenuTitleStageCompleted,
	s_MissionEndscreenItems, endscreenHandle2PCompleted, ENDFLAGS, &s_ObjectivesCompleted};
menudialogdef g_SoloMissionEndscreenFailedMenuDialog = {MENUDIALOGTYPE_DANGER, endscreenMenuTitleStageFailed,
	s_MissionEndscreenItems, endscreenHandle2PFailed, ENDFLAGS, &s_ObjectivesFailed};
menudialogdef g_2PMissionEndscreenCompletedHMenuDialog = {MENUDIALOGTYPE_SUCCESS, endscreenMenuTitleStageCompleted,
	s_MissionEndscreenItems, endscreenHandle2PCompleted, ENDFLAGS, &s_ObjectivesCompleted};
menudialogdef g_2PMissionEndscreenFailedHMenuDialog = {MENUDIALOGTYPE_DANGER, endscreenMenuTitleStageFailed,
	s_MissionEndscreenItems, endscreenHandle2PFailed, ENDFLAGS, &s_ObjectivesFailed};
menudialogdef g_2PMissionEndscreenCompletedVMenuDialog = {MENUDIALOGTYPE_SUCCESS, 22292, s_2PMissionEndscreenVItems,
	endscreenHandle2PCompleted, ENDFLAGS, &s_ObjectivesCompletedV};
menudialogdef g_2PMissionEndscreenFailedVMenuDialog = {MENUDIALOGTYPE_DANGER, 22293, s_2PMissionEndscreenVItems,
	endscreenHandle2PFailed, ENDFLAGS, &s_ObjectivesFailedV};

// Continue comes back to endscreenContinue with context 2; Replay restarts the selected row.
static menuitem s_ContinueOrReplyItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 21739, 0, endscreenHandleContinueMission),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 21740, 0, endscreenHandleReplayLastLevel),
	END,
};
menudialogdef g_MissionContinueOrReplyMenuDialog = {MENUDIALOGTYPE_DEFAULT, endscreenMenuTextCurrentStageName3,
	s_ContinueOrReplyItems, nullptr, MENUDIALOGFLAG_STARTSELECTS | ENDFLAGS, nullptr};

// Accept starts the row that endscreenAdvance selected, so this dialog must not be pushed without
// that call.
static menuitem s_NextMissionItems[] = {
	menuitem(MENUITEMTYPE_OBJECTIVES, 1, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22314, 0, menuhandlerAcceptMission),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22315, 0, endscreenHandleDeclineMission),
	SEP,
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22998, 0, endscreenHandleReplayPreviousMission),
	END,
};
menudialogdef g_NextMissionMenuDialog = {MENUDIALOGTYPE_DEFAULT, endscreenMenuTitleNextMission, s_NextMissionItems,
	endscreenHandleRetryMission, MENUDIALOGFLAG_STARTSELECTS | ENDFLAGS, &g_PreAndPostMissionBriefingMenuDialog};

// The selection has not moved after a failure, so accept retries the same mission and there is no
// row for replaying the previous one.
static menuitem s_RetryMissionItems[] = {
	menuitem(MENUITEMTYPE_OBJECTIVES, 1, 0, 0, 0, nullptr),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22314, 0, menuhandlerAcceptMission),
	menuitem(MENUITEMTYPE_SELECTABLE, 0, 0, 22315, 0, endscreenHandleDeclineMission),
	END,
};
menudialogdef g_RetryMissionMenuDialog = {MENUDIALOGTYPE_DEFAULT, endscreenMenuTitleRetryMission, s_RetryMissionItems,
	endscreenHandleRetryMission, MENUDIALOGFLAG_STARTSELECTS | ENDFLAGS, &g_PreAndPostMissionBriefingMenuDialog};
