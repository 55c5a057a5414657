/*
 * The menu tick: once per frame, on every stage, the state machine between
 * the menus and play.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] training stage readiness
 *   [SECTION] background     save queue, release and the fade (steps 3-4)
 *   [SECTION] arrivals       setup return, deferred main menu, first arrival (steps 5-7)
 *   [SECTION] open menus     participants, ready check, joins (step 8)
 *   [SECTION] root changes   root exits and pending changes (step 10)
 *   [SECTION] tick
 *
 * A root begins with menuPushRootDialog; while any menu is open the tick
 * sets isdialogopen at its end. The first tick that then finds every menu
 * closed performs the root's exit (the next end screen, a restart, the
 * return to the training lobby) or the change that was left pending in
 * prevmenuroot: a root to push (1..13) or one of the commands −5 (start
 * the match), −6 (every participant's end screen) and −7 (change agent).
 * A change requested through func0f0f820c closes all menus at once, so it
 * is performed by the same or the next tick.
 *
 * The background: nextbg names a target (255 none), bgfrac climbs to 1 and
 * the target becomes bg; when the menus close the background fades to 0,
 * or an unfinished fade-in is reversed from the mirrored progress.
 *
 * The GUI draws every dialog and drives its items, so the console input
 * path (menuProcessInput) returns at once. The tick visits players by
 * g_MpPlayerNum and the current game player, restores the game player each
 * time and leaves g_MpPlayerNum at 0.
 */
#include "game/menutick.h"

#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/bossfile.h"
#include "game/camera.h"
#include "game/cheats.h"
#include "game/challenge.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menu.h"
#include "game/menugfx.h"
#include "game/menurender.h"
#include "game/menusvc.h"
#include "game/mplayer.h"
#include "game/pakerror.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/player_tick.h"
#include "game/title.h"
#include "launchsvc.h"
#include "lib/music.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "menutick_local.h"
#include "qvgui_mainmenu.h"
#include "qvmain.h"
#include "scene.h"
#include "system.h"

namespace {

// [SECTION] helpers

constexpr s16 SFX_MENU_ENTER = 0x8098;
constexpr s16 SFX_MENU_JOIN = 0x809a;
constexpr s32 STAGE_DEEPSEA = 0x38;
constexpr s32 PAUSEROOT_MPSETUP = 3;
constexpr s32 PAUSEROOT_MAINMENU = 2;
constexpr s32 PAUSEROOT_FILEMGR = 6;
constexpr s32 MPSETUPMENU_DIRECT = 1;
constexpr s32 MPSETUPMENU_LOBBY = 2;
constexpr s32 MPSETUPMENU_QUICKGO = 3;
constexpr u8 BOSSFILE_LOCK_CHALLENGE = 5;

bool s_anyOpen(void)
{
	for (const menu &m : g_Menus) {
		if (m.curdialog) {
			return true;
		}
	}
	return false;
}

bool s_isSetupRoot(s32 root)
{
	return root == MENUROOT_MPSETUP || root == MENUROOT_4MBMAINMENU;
}

bool s_isCoop(void)
{
	return g_Vars.coopplayernum >= 0;
}

bool s_isAnti(void)
{
	return g_Vars.antiplayernum >= 0;
}

const char *s_modeTag(void)
{
	return s_isCoop() ? "COOP" : s_isAnti() ? "COUNTEROP" : "CAMPAIGN";
}

void s_playEffect(s16 sound)
{
	sndStart(0, sound, nullptr, -1, -1, -1.0f, -1, -1);
}

bool s_waitingAny(void)
{
	for (s8 w : g_Vars.waitingtojoin) {
		if (w) {
			return true;
		}
	}
	return false;
}

/* Runs fn with game player num current, then restores the previous one. */
template <typename Fn>
void s_asGamePlayer(s32 num, Fn fn)
{
	const s32 prev = g_Vars.currentplayernum;
	const bool swap = num >= 0 && num < playerGetCount() && num != prev;
	if (swap) {
		setCurrentPlayerNum(num);
	}
	fn();
	if (swap) {
		setCurrentPlayerNum(prev);
	}
}

/* The match clean-up of a lobby return. */
void s_endMatchRuntime(void)
{
	mpSetPaused(0);
	g_Vars.mplayerisrunning = 0;
	g_Vars.normmplayerisrunning = 0;
	g_Vars.lvmpbotlevel = 0;
	mpClearRuntimeChrState();
}

void s_returnToLobby(void)
{
	titleSetNextStage(STAGE_CITRAINING);
	setNumPlayers(1);
	titleSetNextMode(5);
	mainChangeToStage(STAGE_CITRAINING);
}

} // namespace

extern "C" {

// [SECTION] training stage readiness

s32 ciReadyForMenuOpen(void)
{
	if (g_Vars.stagenum != STAGE_CITRAINING || g_Vars.lvframenum <= 3) {
		return 0;
	}
	if (g_Vars.tickmode == TICKMODE_CUTSCENE && !playerCurrentCutsceneInProgress()) {
		playerEndCutscene();
	}
	return g_Vars.tickmode != TICKMODE_CUTSCENE;
}

void ciHoldMenuOpenUntilCameraReady(void)
{
	viBlack(g_Vars.stagenum != STAGE_CITRAINING);
	g_PlayersWithControl[0] = 0;
}

/* The console input path. Every open menu's current dialog has a
 * definition, and for those it returns at once: the GUI moves the focus,
 * repeats keys and ticks the items, so nothing of that runs here. */
void menuProcessInput(void)
{
}

} // extern "C"

namespace {

// [SECTION] background

void s_tickSaveQueue(bool anyopen)
{
	if (anyopen && g_MenuData.savequeuelen > 0 && var8009dfc0) {
		const s32 limit = g_Vars.normmplayerisrunning ? 40 : 50;
		bool waiting = false;
		for (const menu &m : g_Menus) {
			if (m.curdialog && m.curdialog->state <= 2) {
				waiting = true;
			}
		}
		if (g_MenuData.savequeuetimer <= limit && waiting) {
			g_MenuData.savequeuetimer++;
		} else {
			func0f0f3220(g_MenuData.savequeuelen - 1);
		}
	}
	if (!anyopen && g_MenuData.bg != MENUBG_NONE && g_MenuData.nextbg == 255) {
		g_MenuData.nextbg = MENUBG_NONE;
	}
}

void s_chainEndscreenBackground(void)
{
	switch (g_MenuData.bg) {
	case MENUBG_BLUR:
		g_MenuData.nextbg = MENUBG_ENDSEQUENCE;
		break;
	case MENUBG_ENDSEQUENCE:
		menugfxFreeParticles();
		g_MenuData.bg = MENUBG_BLUR;
		g_MenuData.nextbg = MENUBG_BLACK8;
		break;
	case MENUBG_BLACK8:
		g_MenuData.nextbg = MENUBG_SUCCESS;
		break;
	default:
		break;
	}
}

void s_tickBackground(void)
{
	player *p = g_Vars.currentplayer;
	if (g_MenuData.nextbg == 255) {
		g_MenuData.bgfrac = 0;
		var8009dfc0 = g_MenuData.bg != MENUBG_NONE;
	} else if (g_MenuData.nextbg == g_MenuData.bg) {
		g_MenuData.nextbg = 255;
	} else {
		const u8 target = g_MenuData.nextbg;
		f32 step = g_MenuData.bg != MENUBG_NONE ? 0.02f : 0.04f;
		if (target == MENUBG_NONE) {
			step *= 2;
		} else if (target == MENUBG_BLACK8) {
			step /= 5;
		} else if (target == MENUBG_SUCCESS) {
			step /= 3;
		} else if (target == MENUBG_ENDSEQUENCE) {
			step /= 10;
		}
		if (target == MENUBG_NONE) {
			var8009dfc0 = 0;
			if (p && p->gunctrl.gunmemowner != 0) {
				p->gunctrl.loadall = 1;
			}
		}
		if (!(g_MenuData.screenshottimer != 0 && g_MenuData.bg == MENUBG_NONE)) {
			const f32 frames = g_Vars.diffframe60f < 4 ? g_Vars.diffframe60f : 4;
			g_MenuData.bgfrac += step * frames;
		}
		if (g_MenuData.bgfrac > 1) {
			if (target != MENUBG_NONE) {
				var8009dfc0 = 1;
			}
			g_MenuData.bgfrac = 0;
			g_MenuData.bg = target;
			g_MenuData.nextbg = 255;
			if (g_MenuData.root == MENUROOT_ENDSCREEN) {
				s_chainEndscreenBackground();
			}
			if (target == MENUBG_NONE) {
				func0f0fa6ac();
			}
		}
	}
	if (g_MenuData.nextbg == MENUBG_FAILURE) {
		var8009dfc0 = 1;
	}
	if (var8009dfc0 && p && p->gunmem2) {
		playerRemoveChrBody();
	}
}

// [SECTION] arrivals

void s_returnToSetup(void)
{
	if (!ciReadyForMenuOpen()) {
		ciHoldMenuOpenUntilCameraReady();
		return;
	}
	viBlack(0);
	g_MpNumJoined = 0;
	const bool net = g_NetMode != 0;
	if (g_Vars.usingadvsetup) {
		g_Vars.mpsetupmenu = MPSETUPMENU_DIRECT;
	} else if (net) {
		g_Vars.mpsetupmenu = MPSETUPMENU_DIRECT;
		for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
			mpRemoveParticipant(i);
		}
		mpAddParticipantAt(0, PARTICIPANT_LOCAL, 0, 0, 0);
	} else {
		g_Vars.mpsetupmenu = MPSETUPMENU_LOBBY;
	}
	bool anyactive = false;
	bool lobbyopened = false;
	const s32 slots = net ? 1 : 4;
	for (s32 i = 0; i < slots; i++) {
		g_Vars.waitingtojoin[i] = 0;
		if (!mpIsParticipantActive(i)) {
			continue;
		}
		anyactive = true;
		g_MpPlayerNum = i;
		if (g_Vars.mpsetupmenu == MPSETUPMENU_DIRECT) {
			g_MpNumJoined++;
			func0f17fcb0(1);
		} else if (!lobbyopened) {
			lobbyopened = true;
			g_MpNumJoined = 1;
			menuPushRootDialog(&g_CombatSimulatorMenuDialog, MENUROOT_MPSETUP);
			qvguiSoloRoomReturn();
		} else {
			g_Vars.waitingtojoin[i] = 1;
		}
	}
	g_MpPlayerNum = 0;
	if (anyactive) {
		s_playEffect(SFX_MENU_ENTER);
		playerPause(PAUSEROOT_MPSETUP);
	}
	var80087260 = 0;
}

void s_openDeferredMainMenu(void)
{
	if (!ciReadyForMenuOpen()) {
		ciHoldMenuOpenUntilCameraReady();
		return;
	}
	const s32 view = g_PostExitMainMenuView;
	g_PostExitMainMenuView = -1;
	viBlack(0);
	qvguiMainMenuOpenAtView(view, "post-exit");
	s_playEffect(SFX_MENU_ENTER);
	playerPause(PAUSEROOT_MAINMENU);
}

void s_firstArrival(void)
{
	// The GUI's main menu can show the agent selection before the arrival's
	// own turn comes (Change Agent under a start-up main menu): that is the
	// training stage's first agent selection too, and no second one follows.
	if (menupoolIsDialogActive(&g_FilemgrFileSelectMenuDialog)) {
		g_FileState = 1;
		return;
	}
	// So is a start-up main menu the player has already left for the combat
	// simulator's setup or the GUI's solo room, and a network session, whose
	// lobby and room screens hold the menus: the agent was chosen at start,
	// and the setup stays.
	if ((s_isSetupRoot(g_MenuData.root) && s_anyOpen()) || qvguiSoloRoomIsActive() || g_NetMode != 0) {
		g_FileState = 1;
		return;
	}
	g_PlayersWithControl[0] = 0;
	if (g_Vars.lvframenum <= 30 || !ciReadyForMenuOpen()) {
		return;
	}
	for (s32 i = 0; i < 4; i++) {
		g_Menus[i].openinhibit = 0;
	}
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->pausemode = 0;
	}
	sysLogPrintf(LOG_NOTE, "MENU: training stage ready at frame %d: opening the agent selection", g_Vars.lvframenum);
	playerPause(PAUSEROOT_FILEMGR);
	g_FileState = 1;
}

// [SECTION] open menus

void s_rebuildSetupParticipants(void)
{
	const bool pending = g_MenuData.prevmenuroot != -1;
	if (!pending) {
		for (s32 i = 0; i < MP_MAX_PLAYERS; i++) {
			mpRemoveParticipant(i);
		}
	}
	g_MpNumJoined = 0;
	for (s32 i = 0; i < 4; i++) {
		if (!g_Menus[i].curdialog) {
			continue;
		}
		g_Menus[i].playernum = (u8)g_MpNumJoined++;
		if (!pending) {
			mpAddParticipantAt(i, PARTICIPANT_LOCAL, 0, 0, i);
		}
	}
	if (g_NetMode == 1 && !pending) {
		s32 slot = 1;
		const s32 maxclients = mpNetMaxClients();
		for (s32 client = 1; client < maxclients && slot < MP_MAX_PLAYERS; client++) {
			if (mpNetClientState(client) > 2) {
				mpAddParticipantAt(slot, PARTICIPANT_REMOTE, 0, client, slot);
				slot++;
			}
		}
	}
	mpCalculateLockIfLastWinnerOrLoser();
	challengePerformSanityChecks();
}

void s_joinQuickGo(void)
{
	g_MpNumJoined++;
	menuPushRootDialog(&g_MpQuickGoMenuDialog, MENUROOT_MPSETUP);
}

/* A player without an open menu on a setup root: join by pause. */
void s_tickJoin(s32 i)
{
	const s32 root = g_MenuData.root;
	const bool cancel = actionPressed(i, ACTION_CANCEL_USE) != 0;
	const bool pause = actionPressed(i, ACTION_PAUSE) != 0;
	const s32 mode = g_Vars.mpsetupmenu;
	bool allowed = root == MENUROOT_MPSETUP;
	if (!allowed) {
		allowed = mode == MPSETUPMENU_LOBBY ? g_NetMode == 0 && !s_waitingAny() : g_MpNumJoined <= 1;
	}
	if (g_BossFile.locktype == BOSSFILE_LOCK_CHALLENGE && i < 4) {
		g_PlayerConfigsArray[i].base.team = 0;
	}
	if (pause) {
		if (!allowed) {
			return;
		}
		if (i < 4) {
			g_PlayerConfigsArray[i].handicap = 0x80;
		}
		if (mode == MPSETUPMENU_LOBBY) {
			// However long pause is held, the lobby sound plays once.
			if (!g_Vars.waitingtojoin[i]) {
				s_playEffect(SFX_MENU_JOIN);
				g_Vars.waitingtojoin[i] = 1;
			}
		} else if (mode == MPSETUPMENU_QUICKGO) {
			s_joinQuickGo();
		} else {
			g_MpNumJoined++;
			func0f17fcb0(0);
		}
	} else if (cancel) {
		if (mode == MPSETUPMENU_LOBBY) {
			g_Vars.waitingtojoin[i] = 0;
		}
	} else if (g_Vars.waitingtojoin[i]) {
		if (mode == MPSETUPMENU_QUICKGO) {
			g_Vars.waitingtojoin[i] = 0;
			s_joinQuickGo();
		} else if (mode == MPSETUPMENU_DIRECT) {
			g_Vars.waitingtojoin[i] = 0;
			g_MpNumJoined++;
			func0f17fcb0(0);
		}
	}
}

/* On the match's end screens, cancel reopens this menu's end screen. */
void s_tickEndscreenReopen(s32 i)
{
	if (!actionPressed(i, ACTION_CANCEL_USE)) {
		return;
	}
	s32 last = -1;
	for (s32 j = 0; j < playerGetCount(); j++) {
		if (g_Vars.playerstats[j].mpindex == i) {
			last = j;
		}
	}
	if (last < 0) {
		return;
	}
	s_asGamePlayer(last, [&] {
		if (s_isCoop()) {
			endscreenPushCoop();
		} else if (s_isAnti()) {
			endscreenPushAnti();
		} else {
			mpPushEndscreenDialog((u32)last, (u32)i);
		}
	});
}

void s_tickOpenMenus(void)
{
	const s32 root = g_MenuData.root;
	if (s_isSetupRoot(root)) {
		s_rebuildSetupParticipants();
	}

	bool allready = true;
	for (const menu &m : g_Menus) {
		if (!m.curdialog) {
			continue;
		}
		if (m.curdialog->definition == &g_MpReadyMenuDialog) {
			g_Vars.anyplayerready = 1;
		} else {
			allready = false;
		}
	}

	for (s32 i = 0; i < MAX_MENUS; i++) {
		g_MpPlayerNum = i;
		menu &m = g_Menus[i];
		if (m.curdialog) {
			s_asGamePlayer(m.playernum, [] { menuProcessInput(); });
		} else if (s_isSetupRoot(g_MenuData.root)) {
			s_tickJoin(i);
		} else {
			g_Vars.mpsetupmenu = 0;
			g_Vars.waitingtojoin[i] = 0;
		}
		if (!m.curdialog && g_MenuData.root == MENUROOT_MPENDSCREEN) {
			s_tickEndscreenReopen(i);
		}
	}
	g_MpPlayerNum = 0;

	if (allready && s_isSetupRoot(root)) {
		func0f0f820c(nullptr, MENUROOT_CMD_STARTMATCH);
	}
}

void s_tickFileLists(void)
{
	var80062944 = 0;
	for (const filelist *l : g_FileLists) {
		var80062944 |= l != nullptr;
	}
	if (var8006294c) {
		if (s_isSetupRoot(g_MenuData.root) && !var80062948) {
			filelistCreate(0, FILETYPE_MPPLAYER);
			var80062948 = 1;
			var80062944 = 1;
		}
		if (var80062944) {
			filelistsTick();
		}
	} else if (var80062944) {
		menuStop();
	}
}

// [SECTION] root changes

void s_exitMpEndscreen(void)
{
	if (g_Vars.normmplayerisrunning) {
		var80087260 = 3;
	} else if (s_isCoop() || s_isAnti()) {
		coopRestorePlayerConfigs();
	}
	if (s_isCoop() && g_MissionConfig.stageindex <= 16
			&& ((g_CheatsActiveBank0 | g_CheatsActiveBank1) == 0 || isStageDifficultyUnlocked(g_MissionConfig.stageindex + 1,
				g_MissionConfig.difficulty))) {
		endscreenPushSolo();
		return;
	}
	const s32 entries = g_ClientManifest.num_entries;
	if (g_Vars.restartlevel) {
		if ((s_isCoop() || s_isAnti()) && entries > 0) {
			sysLogPrintf(LOG_NOTE,
				"GAMELOOP.MANIFEST: restart-level clearing manifest (%d entries) before STAGE 0x%02x reload", entries,
				g_Vars.stagenum);
			sceneStageTransitionPrepare(1, "menutick MPENDSCREEN restart");
		}
		sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: MPENDSCREEN restart-level \xe2\x86\x92 mainChangeToStage(0x%02x)",
			s_modeTag(), g_Vars.stagenum);
		mainChangeToStage(g_Vars.stagenum);
		return;
	}
	s_endMatchRuntime();
	if (g_BossFile.locktype == BOSSFILE_LOCK_CHALLENGE) {
		g_BossFile.locktype = 0;
	}
	if (entries > 0) {
		sysLogPrintf(LOG_NOTE, "GAMELOOP.MANIFEST: MPENDSCREEN exit clearing manifest (%d entries) before CITRAINING",
			entries);
		sceneStageTransitionPrepare(1, "menutick MPENDSCREEN exit");
	}
	sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: MPENDSCREEN \xe2\x86\x92 CITRAINING lobby return", s_modeTag());
	s_returnToLobby();
}

void s_exitCoopContinue(void)
{
	if (!s_isCoop()) {
		return;
	}
	coopRestorePlayerConfigs();
	s_endMatchRuntime();
	const s32 entries = g_ClientManifest.num_entries;
	if (entries > 0) {
		sysLogPrintf(LOG_NOTE, "GAMELOOP.MANIFEST: COOPCONTINUE clearing manifest (%d entries) before CITRAINING",
			entries);
		sceneStageTransitionPrepare(1, "menutick COOPCONTINUE exit");
	}
	sysLogPrintf(LOG_NOTE, "GAMELOOP.COOP: COOPCONTINUE \xe2\x86\x92 CITRAINING lobby return");
	s_returnToLobby();
	g_MissionConfig.iscoop = 0;
}

void s_performRootExit(void)
{
	switch (g_MenuData.root) {
	case MENUROOT_MPENDSCREEN:
		s_exitMpEndscreen();
		break;
	case MENUROOT_COOPCONTINUE:
		s_exitCoopContinue();
		break;
	case MENUROOT_ENDSCREEN:
		if (g_Vars.restartlevel) {
			mainChangeToStage(g_Vars.stagenum);
		} else {
			g_PostExitMainMenuView = 1;
			mainChangeToStage(STAGE_TITLE);
		}
		break;
	default:
		break;
	}
}

void s_startMatch(void)
{
	mpStartMatch();
	menuStop();
	if (g_Vars.modifiedfiles & 0x2) {
		bossfileSave();
		g_Vars.modifiedfiles &= ~0x2u;
	}
}

/* The co-op Deep Sea mission has no end screens: the campaign goes on. */
void s_advanceDeepSea(void)
{
	s32 index = g_MissionConfig.stageindex + 1;
	if (index > 20) {
		index = 20;
	}
	g_MissionConfig.stageindex = (u8)index;
	g_MissionConfig.stagenum = (u8)g_SoloStages[index].stagenum;
	const char *id = catalogStageIdByStagenum(g_MissionConfig.stagenum);
	snprintf(g_MissionConfig.stage_id, sizeof(g_MissionConfig.stage_id), "%s", id ? id : "");
	titleSetNextStage(g_MissionConfig.stagenum);
	lvSetDifficulty(g_MissionConfig.difficulty);
	titleSetNextMode(5);
	sysLogPrintf(LOG_NOTE, "GAMELOOP.COOP: Deep Sea auto-advance \xe2\x86\x92 stageindex=%d stagenum=0x%02x manifest=%d",
		index, g_MissionConfig.stagenum, g_ClientManifest.num_entries);
	sceneStageTransitionPrepare(1, "menutick deep sea auto advance");
	mainChangeToStage(g_MissionConfig.stagenum);
}

void s_pushEndscreens(void)
{
	// Only a game file that is stored somewhere is saved: saving one without its pak file ends in the pak-missing
	// dialog, which the GUI suppresses, and the end screens would never close.
	if (g_Vars.mplayerisrunning && g_GameFileGuid.fileid && g_GameFileGuid.deviceserial) {
		func0f0fd548(4);
	}
	const bool deepsea = s_isCoop() && g_Vars.stagenum == STAGE_DEEPSEA;
	if (deepsea) {
		s_advanceDeepSea();
		return;
	}
	s32 playernum = 0;
	for (s32 slot = 0; slot < MP_MAX_PLAYERS; slot++) {
		if (!mpIsParticipantActive(slot)) {
			continue;
		}
		const s32 num = playernum++;
		s_asGamePlayer(num, [&] {
			if (s_isCoop()) {
				endscreenPushCoop();
			} else if (s_isAnti()) {
				endscreenPushAnti();
			} else {
				g_MpPlayerNum = slot;
				mpPushEndscreenDialog((u32)num, (u32)slot);
				g_MpPlayerNum = 0;
				// Queue entries 0..3 are the player files; 4 means the game file.
				const fileguid &guid = g_PlayerConfigsArray[slot].fileguid;
				if (slot < 4 && guid.fileid && guid.deviceserial) {
					func0f0fd548(slot);
				}
			}
		});
	}
}

void s_changeAgent(void)
{
	menuStop();
	g_FileState = 2;
	gamefileLoadDefaults(&g_GameFile);
	gamefileApplyOptions(&g_GameFile);
	mainChangeToStage(STAGE_CITRAINING);
	musicQueueStopAllEvent();
}

bool s_menuMusicQuiet(void)
{
	if (g_Vars.stagenum != STAGE_CITRAINING) {
		return false;
	}
	const player *p = g_Vars.currentplayer;
	if (p && p->prop) {
		const s32 room = p->prop->rooms[0];
		if (room == 10 || (room >= 22 && room <= 25) || room == 30) {
			return true;
		}
	}
	const u8 *dt = (const u8 *)dtGetData();
	return dt && (dt[0] & 0x01);
}

void s_pushPendingRoot(void)
{
	const s32 root = g_MenuData.prevmenuroot;
	menuPushRootDialog(g_MenuData.prevmenudialog, root);
	if (s_isSetupRoot(root)) {
		s_playEffect(SFX_MENU_ENTER);
		musicStartMenu();
	} else if ((root == MENUROOT_MAINMENU || root == MENUROOT_TRAINING) && !s_menuMusicQuiet()) {
		musicStartMenu();
	}
}

void s_tickRootChange(void)
{
	g_MpPlayerNum = 0;
	if (!(g_MenuData.isdialogopen || g_MenuData.prevmenuroot != -1) || s_anyOpen()) {
		return;
	}
	if (s_isSetupRoot(g_MenuData.root) && g_MenuData.prevmenuroot == -1) {
		if (g_Vars.mpsetupmenu == MPSETUPMENU_LOBBY) {
			g_MenuData.prevmenuroot = MENUROOT_MAINMENU;
			g_MenuData.prevmenudialog = &g_CiMenuViaPcMenuDialog;
		} else {
			g_MenuData.prevmenuroot = MENUROOT_MPSETUP;
			g_MenuData.prevmenudialog = &g_CombatSimulatorMenuDialog;
		}
	}
	const s32 pending = g_MenuData.prevmenuroot;
	switch (pending) {
	case -1:
		s_performRootExit();
		return;
	case MENUROOT_CMD_STARTMATCH:
		s_startMatch();
		break;
	case MENUROOT_CMD_ENDSCREENS:
		s_pushEndscreens();
		break;
	case MENUROOT_CMD_CHANGEAGENT:
		s_changeAgent();
		break;
	default:
		if (pending >= 1 && pending <= 13) {
			s_pushPendingRoot();
		}
		break;
	}
	g_MenuData.prevmenudialog = nullptr;
	g_MenuData.prevmenuroot = -1;
}

// [SECTION] tick

void s_tickGunMemory(void)
{
	player *p = g_Vars.currentplayer;
	if (!p || p->gunctrl.gunmemowner != 1 || g_Vars.stagenum == STAGE_CITRAINING) {
		return;
	}
	g_MenuData.gunmemreleased = 1;
	if (g_Menus[0].menumodel.allocstart) {
		bgunFreeGunMem();
		g_Menus[0].menumodel.allocstart = nullptr;
	}
}

void s_tickPlayerFlags(void)
{
	g_Vars.paksneededformenu = 0;
	const bool background = g_MenuData.bg != MENUBG_NONE || g_MenuData.nextbg != 255;
	const bool shared = background || g_MenuData.hudpieceopening || g_MenuData.hudpiecepending
		|| g_MenuData.bannernum != -1;
	const s32 numplayers = playerGetCount();
	const bool multi = (s_isCoop() || s_isAnti()) && numplayers > 1;
	for (s32 i = 0; i < numplayers && i < 8; i++) {
		player *p = g_Vars.players[i];
		if (!p) {
			continue;
		}
		s32 menunum;
		if (g_Vars.mplayerisrunning) {
			menunum = g_Vars.playerstats[i].mpindex;
			if (menunum < 0 || menunum > 7) {
				continue;
			}
		} else if (i == 0) {
			menunum = 0;
		} else {
			continue;
		}
		const bool open = g_Menus[menunum].curdialog != nullptr;
		p->menuisactive = shared || open;
		if (open) {
			switch (g_MenuData.root) {
			case 1: case 2: case 3: case 5: case 6: case 7: case 10: case 11: case 13:
				g_Vars.paksneededformenu = 31;
				break;
			default:
				break;
			}
		}
		p->devicesinhibit = multi && open ? 0xf : 0;
	}
}

} // namespace

extern "C" void menuTick(void)
{
	g_ScaleX = g_ViRes == 1 ? 2 : 1;
	menuPoolConsistencyCheck();
	menuTickTimers();
	menuCountDialogs();

	bool anyopen = false;
	for (menu &m : g_Menus) {
		if (m.openinhibit > 0) {
			m.openinhibit--;
		}
		anyopen |= m.curdialog != nullptr;
	}

	s_tickSaveQueue(anyopen);
	s_tickBackground();

	if (var80087260 > 0) {
		s_returnToSetup();
	} else if (g_PostExitMainMenuView >= 0) {
		s_openDeferredMainMenu();
	}
	if (g_FileState == 0 && g_Vars.stagenum == STAGE_CITRAINING) {
		s_firstArrival();
	}

	g_Vars.anyplayerready = 0;
	menuCountDialogs();
	if (g_MenuData.count > 0) {
		var8006294c = 1;
		s_tickOpenMenus();
	} else {
		var8006294c = 0;
	}
	s_tickFileLists();

	const bool openbefore = s_anyOpen();
	s_tickRootChange();
	const bool openafter = s_anyOpen();

	menuCountDialogs();
	if (g_MenuData.count == 0) {
		if (g_MenuData.nextbg == 255 && g_MenuData.bg != MENUBG_NONE) {
			g_MenuData.nextbg = MENUBG_NONE;
		} else if (g_MenuData.nextbg != 255 && g_MenuData.nextbg != MENUBG_NONE) {
			g_MenuData.bg = g_MenuData.nextbg;
			g_MenuData.nextbg = MENUBG_NONE;
			g_MenuData.bgfrac = 1 - g_MenuData.bgfrac;
		}
		s_tickGunMemory();
	}

	s_tickPlayerFlags();

	g_ScaleX = 1;
	g_MenuData.isdialogopen = openbefore || openafter;
	g_MpPlayerNum = 0;
}
