/*
 * The life of one stage: lvReset brings every per-stage subsystem to its
 * start state in a fixed order (setup files before the prop list, props
 * before the players, players before their spawns), builds the world's
 * collision mesh, and lvStop ends the stage.
 *
 * No step stops the load: failed catalog loads, health checks and mesh
 * builders only log. A stage without a scenario source mesh falls back to
 * its rooms' geometry; a stage without any collision triangles still loads.
 *
 * Index:
 *   [SECTION] world collision mesh
 *   [SECTION] reset
 *   [SECTION] stop
 */
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "asset_source_debug.h"
#include "audio.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/chrmgr.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/modelmgr.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/setup.h"
#include "game/stagetable.h"
#include "game/roomlight.h"
#include "game/camdraw.h"
#include "game/tex.h"
#include "game/text.h"
#include "game/tiles.h"
#include "game/utils.h"
#include "lib/anim.h"
#include "lib/joy.h"
#include "lib/mesh.h"
#include "lib/music.h"
#include "lib/snd.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "lv_stage_local.h"
#include "qvsched.h"
#include "romimport_svc.h"
#include "scenario_source_runtime.h"
#include "system.h"

// Loads a stage and tears it down again, with g_Vars and the world mesh as the state shared
// between steps. lvReset settles the stage number and category, then hands the background, mesh,
// music and statistics to s_loadStageContent and the per-player work to s_resetPlayers. Stages
// 0x5a to 0x5c skip the first of these, and lvStop applies the same range test so that it ends
// just what was loaded. The collision mesh is rebuilt from empty on each content load, taking a
// scenario source first, room geometry only without one, and loaded catalog meshes in either case.
// lvStop reads the stage number that lvReset stored, so it must run before the next lvReset
// overwrites it.
#define STAGE_TRAINING 0x26
#define STAGE_TITLEHOST 0x4e
#define STAGE_TITLE 0x5a
#define STAGE_BOOTMENU 0x5b
#define STAGE_CREDITS 0x5c

// Bounds both the id buffer and the string comparisons below; a buffer of this size holds 63
// characters and the terminator.
#define LV_ID_LEN 64

// [SECTION] world collision mesh

s32 lvAddScenarioSourceColmesh(s32 stagenum, s32 prefer_mp, char *out_id, size_t out_len)
{
	// Cleared before the first early return, so a failing call still leaves a terminated string in
	// the caller's buffer. A null buffer or zero length is accepted and skips the id altogether.
	if (out_id && out_len > 0) {
		out_id[0] = '\0';
	}

	catalog_stage_result_t stage = {};
	if (!lvResolveStageForScenarioSource(stagenum, &stage)) {
		return 0;
	}

	const asset_entry *entry = scenarioSourceFindEntryForStage(&stage, prefer_mp);
	if (!entry || !entry->id[0]) {
		return 0;
	}

	// The entry has to be activated before its mesh is asked for, because the lookup below is for
	// loaded meshes.
	if (!catalogLoadTypedAsset(ASSET_SCENARIO, entry->id)) {
		sysLogPrintf(LOG_WARNING, "SCENARIO.SOURCE: failed to activate scene source '%s'", entry->id);
		return 0;
	}

	const colmesh *mesh = catalogGetLoadedColmesh(entry->id);
	if (!mesh || mesh->numtris <= 0) {
		sysLogPrintf(LOG_WARNING, "SCENARIO.SOURCE: scene source '%s' produced no usable world mesh", entry->id);
		return 0;
	}

	// The count before the add tells whether the mesh contributed anything: going from 0 to 1200
	// triangles is a success logged as tris=1200, while an unchanged count is reported as failure.
	const s32 before = g_WorldMesh.numtris;
	meshWorldAddMesh(mesh, nullptr);
	if (g_WorldMesh.numtris <= before) {
		return 0;
	}

	if (out_id && out_len > 0) {
		// strncpy writes no terminator when it fills its limit, so the last byte is set by hand.
		// With a length of 64, at most 63 characters are copied and byte 63 is the terminator.
		strncpy(out_id, entry->id, out_len - 1);
		out_id[out_len - 1] = '\0';
	}

	// Used for the log line alone: the collision file is named if there is one, otherwise the
	// scene file.
	const char *source = entry->ext.scenario.collision_file[0] ? entry->ext.scenario.collision_file
		: entry->ext.scenario.scene_file[0]                     ? entry->ext.scenario.scene_file
		                                                        : "(none)";
	sysLogPrintf(LOG_NOTE, "SCENARIO.SOURCE: added scene colmesh '%s' tris=%d source=%s", entry->id,
		g_WorldMesh.numtris - before, source);
	return 1;
}

// Adds the loaded meshes of one category to the world mesh and returns how many meshes added
// triangles, not how many triangles. Bundled entries are passed over, and a missing category adds
// nothing.
s32 lvAddLoadedCatalogColmeshes(const char *category, const char *exclude_id)
{
	if (!category || !category[0]) {
		return 0;
	}

	s32 added = 0;
	const s32 count = assetCatalogGetCount();
	for (s32 i = 0; i < count; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e || !e->occupied || e->bundled) {
			continue;
		}
		// The scenario source has already been merged by the time this runs; without the
		// exclusion, a source in the same category would have its triangles added twice.
		if (exclude_id && exclude_id[0] && strncmp(e->id, exclude_id, LV_ID_LEN) == 0) {
			continue;
		}
		if (strncmp(e->category, category, LV_ID_LEN) != 0) {
			continue;
		}

		const colmesh *mesh = catalogGetLoadedColmesh(e->id);
		if (!mesh || mesh->numtris <= 0) {
			continue;
		}

		const s32 before = g_WorldMesh.numtris;
		meshWorldAddMesh(mesh, nullptr);
		if (g_WorldMesh.numtris > before) {
			sysLogPrintf(LOG_NOTE, "MESHCOL: added catalog OBJ mesh '%s' tris=%d", e->id, g_WorldMesh.numtris - before);
			added++;
		}
	}

	return added;
}

namespace {

void s_buildWorldMesh(s32 stagenum, const char *category)
{
	// The old mesh is dropped first, as every add below appends to g_WorldMesh and would otherwise
	// mix two stages' triangles.
	meshWorldShutdown();
	meshWorldInit();

	char scenarioid[LV_ID_LEN];
	const s32 fromsource =
		lvAddScenarioSourceColmesh(stagenum, (s32)g_Vars.normmplayerisrunning, scenarioid, sizeof(scenarioid));

	s32 rooms = 0;
	if (!fromsource) {
		// Room 0 is the void outside every room.
		for (s32 room = 1; room < g_Vars.roomcount; room++) {
			const s32 before = g_WorldMesh.numtris;
			// The rendered form of a room is tried first, and its plain geometry is added only
			// when that returns 0.
			if (meshWorldAddRenderedRoom(room) == 0) {
				meshWorldAddRoomGeo(room);
			}
			// Counts only rooms that grew the mesh, so empty ones do not show in the log.
			if (g_WorldMesh.numtris > before) {
				rooms++;
			}
		}
	}

	// The catalog meshes are counted into the same total: 40 rooms and 2 catalog meshes are logged
	// as rooms=42, and with a scenario source the figure is catalog meshes alone.
	rooms += lvAddLoadedCatalogColmeshes(category, fromsource ? scenarioid : "");
	meshWorldFinalize();
	sysLogPrintf(LOG_NOTE, "MESHCOL: ENABLED -- source=%d rooms=%d tris=%d", fromsource, rooms, g_WorldMesh.numtris);
}

void s_loadStageContent(s32 stagenum, const char *category)
{
	sysLogPrintf(LOG_NOTE, "LOAD: lv entering stage load sequence for stagenum=0x%02x", stagenum);

	// Both only log what they find.
	catalogAssertHealthy("stage-load-entry");
	assetFallbackReportAndReset("stage-load-entry");

	tilesReset();
	bgReset(stagenum);
	sysLogPrintf(LOG_NOTE, "LOAD: bgReset done");
	bgBuildTables(stagenum);
	sysLogPrintf(LOG_NOTE, "LOAD: bgBuildTables done");

	// Has to follow the background calls above, since the room fallback walks this stage's rooms.
	s_buildWorldMesh(stagenum, category);

	skyReset(stagenum);
	sysLogPrintf(LOG_NOTE, "LOAD: skyReset done");

	sysLogPrintf(LOG_NOTE, "LOAD: music init normmplay=%d stagenum=0x%02x players=%d/%d/%d/%d",
		(s32)g_Vars.normmplayerisrunning, stagenum, g_Vars.players[0] != nullptr, g_Vars.players[1] != nullptr,
		g_Vars.players[2] != nullptr, g_Vars.players[3] != nullptr);
	if (g_Vars.normmplayerisrunning) {
		musicSetStageAndStartMusic(stagenum);
	} else {
		musicSetStage(stagenum);
	}
	sysLogPrintf(LOG_NOTE, "LOAD: music set done normmplay=%d", (s32)g_Vars.normmplayerisrunning);

	if (g_Vars.normmplayerisrunning) {
		mpApplyLimits();
	}
	sysLogPrintf(LOG_NOTE, "LOAD: mpApplyLimits done");

	lvResetPlayerStats();
	sysLogPrintf(LOG_NOTE, "LOAD: player stats init done");
}

// Works in two passes, so every player has been reset before the first one spawns. The match-wide
// spawn step sits between them, and each pass skips empty player entries.
void s_resetPlayers(void)
{
	const s32 count = playerGetCount();

	utilsReset();
	casingsReset();

	for (s32 i = 0; i < count; i++) {
		if (!g_Vars.players[i]) {
			continue;
		}
		// The calls that follow take no player argument and act on g_Vars.currentplayer, so the
		// selection must come first in each turn.
		setCurrentPlayerNum(i);
		g_Vars.currentplayer->usedowntime = 0;
		g_Vars.currentplayer->invdowntime = 0;
		menuReset();
		amReset();
		invReset();
		bgunReset();
		playerLoadDefaults();
		sysLogPrintf(LOG_NOTE, "LOAD: playerLoadDefaults done for player %d, calling playerReset", i);
		playerReset();
		sysLogPrintf(LOG_NOTE, "LOAD: playerReset done for player %d", i);
	}

	if (g_Vars.mplayerisrunning && spawnPoolIsReady()) {
		mpOrchestrateMatchStartSpawns();
	}

	for (s32 i = 0; i < count; i++) {
		if (!g_Vars.players[i]) {
			continue;
		}
		setCurrentPlayerNum(i);
		sysLogPrintf(LOG_NOTE, "LOAD: calling playerSpawn for player %d", i);
		playerSpawn();
		sysLogPrintf(LOG_NOTE, "LOAD: playerSpawn done for player %d, calling bheadReset", i);
		bheadReset();
		if (g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x02)) {
			playermgrCalculateAiBuddyNums();
		}
	}

	acousticReset();
	portalsReset();
	lightsReset();
	// The loops leave the last player selected; the rest of the load continues with player 0
	// current.
	setCurrentPlayerNum(0);
	sysLogPrintf(LOG_NOTE, "LOAD: player init loop complete");
}

// True for 0x5a to 0x5c inclusive. Stage 0x4e lies outside the range, so it gets the title reset
// and still loads a world.
bool s_isMenuOrTitleStage(s32 stagenum)
{
	return stagenum >= STAGE_TITLE && stagenum <= STAGE_CREDITS;
}

} // namespace

// [SECTION] reset

void lvReset(s32 stagenum)
{
	// 1.
	const s32 stage = stageSanitizeLoadStagenum(stagenum);

	// 2, 3 and the stage loop's own part of 7.
	lvFadeReset();
	// Stores the sanitized number, which lvStop later reads back, and clears g_MiscAudioHandle
	// without stopping its sound; lvStop must have done that beforehand.
	lvResetStageState(stage);
	joyLockCyclicPolling();

	// 4, 5.
	const char *category = lvSwitchStageCatalog(stage);

	// 6.
	if (stage == STAGE_TRAINING || s_isMenuOrTitleStage(stage)) {
		g_NotLoadMod = 1;
	}

	// 7.
	cheatsReset();
	playerResetAllCutsceneStates();

	// 8.
	musicReset();
	modMusicStop();
	// Stays set until the matching call near the end of this function, so an early return added in
	// between would leave the flag on.
	modelmgrSetLvResetting(1);
	surfaceReset();
	texReset();
	textReset();
	hudmsgsReset();

	// 9 to 11.
	if (stage == STAGE_TITLEHOST || stage == STAGE_TITLE) {
		// A weak reference that is null in programs without the title sequence, where calling it
		// unchecked would crash.
		if (titleReset) {
			titleReset();
		}
	}
	if (!s_isMenuOrTitleStage(stage)) {
		if (g_NetMode == 1) {
			netServerStageStart();
		} else if (g_NetMode == 2) {
			netClientSyncRng();
		}
		s_loadStageContent(stage, category);
	}

	// 12.
	mpSetDefaultNamesIfEmpty();
	sysLogPrintf(LOG_NOTE, "LOAD: mpSetDefaultNamesIfEmpty done");
	animsReset();
	sysLogPrintf(LOG_NOTE, "LOAD: animsReset done");
	objectivesReset();
	sysLogPrintf(LOG_NOTE, "LOAD: objectivesReset done");
	vtxstoreReset();
	sysLogPrintf(LOG_NOTE, "LOAD: vtxstoreReset done");
	modelmgrReset();
	sysLogPrintf(LOG_NOTE, "LOAD: modelmgrReset done");
	psReset();
	sysLogPrintf(LOG_NOTE, "LOAD: psReset done");

	// 13, 14.
	sysLogPrintf(LOG_NOTE, "LOAD: about to call setupLoadFiles(0x%02x)", stage);
	setupLoadFiles(stage);
	sysLogPrintf(LOG_NOTE, "LOAD: setupLoadFiles done");
	manifestSPRescanSetup(stage);

	// 15.
	sysLogPrintf(LOG_NOTE, "LOAD: calling scenarioResetForStageLoad");
	scenarioResetForStageLoad(stage);
	sysLogPrintf(LOG_NOTE, "LOAD: calling varsReset");
	varsReset();
	sysLogPrintf(LOG_NOTE, "LOAD: calling propsReset");
	propsReset();
	sysLogPrintf(LOG_NOTE, "LOAD: calling chrmgrReset");
	chrmgrReset();
	sysLogPrintf(LOG_NOTE, "LOAD: calling bodiesReset stagenum=0x%02x", stage);
	bodiesReset(stage);

	// 16.
	sysLogPrintf(LOG_NOTE,
		"LOAD: calling setupCreateProps stagenum=0x%02x normmplayerisrunning=%d activeMask=0x%04llx g_MpNumChrs=%d",
		stage, (s32)g_Vars.normmplayerisrunning, (unsigned long long)mpParticipantsEncodeActiveMask(), g_MpNumChrs);
	setupCreateProps(stage);
	sysLogPrintf(LOG_NOTE, "LOAD: setupCreateProps done, calling reset functions");

	// 17.
	tagsReset();
	explosionsReset();
	smokeReset();
	sparksReset();
	weatherReset();
	lvResetMiscSfx();

	// 18. Stages with a starry sky.
	if (stage == 0x19 || stage == 0x22 || stage == 0x2f || stage == 0x30 || stage == 0x34 || stage == STAGE_TITLEHOST) {
		starsReset();
	}

	// 19.
	func0f0099a4();
	boltbeamsReset();
	lasersightsReset();
	shardsReset();
	frReset();
	if (stage == STAGE_TRAINING) {
		// A device or holo session of an earlier visit belongs to the stage that was unloaded.
		dtReset();
		htReset();
	}

	// 20.
	if (stage == STAGE_BOOTMENU) {
		setCurrentPlayerNum(0);
		menuReset();
	} else if (stage == STAGE_CREDITS) {
		creditsReset();
	} else if (stage != STAGE_TITLE) {
		s_resetPlayers();
	}

	// 21.
	if (g_Vars.lvmpbotlevel) {
		mpCalculateTeamIsOnlyAi();
	}
	paksReset();
	sndResetCurMp3();
	if (stage == STAGE_BOOTMENU) {
		bootmenuReset();
	}
	vheadReset();
	// Comes after the props are created and the players spawned, and is skipped outside network
	// play.
	if (g_NetMode != 0) {
		netSyncIdsAllocate();
	}
	modelmgrSetLvResetting(0);
	schedResetArtifacts();
	lvSetPaused(0);
}

// [SECTION] stop

void lvStop(void)
{
	const s32 stage = g_Vars.stagenum;

	paksStop(1);

	if (g_MiscAudioHandle && sndGetState(g_MiscAudioHandle)) {
		audioStop(g_MiscAudioHandle);
	}

	// Pairs with the load: stages that skipped s_loadStageContent have no background to stop
	// further down.
	if (!s_isMenuOrTitleStage(stage)) {
		langClearBank((s32)langGetLangBankIndexFromStagenum(stage));
	}

	chrmgrStop();
	explosionsStop();
	smokeStop();
	shardsStop();
	propsStop();
	objsStop();
	weatherStop();
	objectivesStop();
	bgunStop();
	psStop();
	musicStop();
	hudmsgsStop();

	if (!s_isMenuOrTitleStage(stage)) {
		bgStop();
	}

	func00033dd8();

	// A save finished during the stage is confirmed once it ends.
	if (g_FileState == 2) {
		menuPlaySound(5);
		// Cleared so that the sound is not played again at the next stage's end.
		g_FileState = 0;
	}

	menuStop();

	// Warnings folded during the stage get their counts now; the next stage
	// logs each missing thing afresh.
	sysLogFoldEnd();
}
