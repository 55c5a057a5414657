/*
 * The stage's frame step: the time step (pause, match pause, slow motion),
 * the stage clock, the match limits, then the per-stage subsystems' ticks
 * in a fixed order; and the per-player tick with its distance statistics.
 */
#include <math.h>

#include "crash.h"
#include "framesvc.h"
#include "game/lang.h"
#include "game/lv.h"
#include "game/modelmgr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/roomlight.h"
#include "lib/joy.h"
#include "lib/music.h"
#include "lib/rng.h"
#include "lib/snd.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "lv_local.h"
#include "lv_stage_local.h"
#include "net.h"
#include "playerstats.h"
#include "qvmain.h"
#include "system.h"

#define STAGE_TRAINING 0x26
#define STAGE_TITLEHOST 0x4e
#define STAGE_TITLE 0x5a
#define STAGE_BOOTMENU 0x5b
#define STAGE_CREDITS 0x5c

/* Distance credited to the statistics in whole steps of this many units. */
#define LV_DISTANCE_UNIT 10000.0f

extern "C" {
s32 s_LvTickFirstRun = 1;
s32 s_LvTickLastStage = -1;
f32 s_StatDistanceAccum[8];
}

namespace {

void s_noteFirstTick(void)
{
	if (g_Vars.stagenum != s_LvTickLastStage) {
		s_LvTickFirstRun = 1;
		s_LvTickLastStage = g_Vars.stagenum;
	}
	if (s_LvTickFirstRun) {
		sysLogPrintf(LOG_NOTE, "TICK: lvTick enter tick=%d stagenum=0x%02x g_MpNumChrs=%d", g_Vars.lvframenum,
			g_Vars.stagenum, g_MpNumChrs);
		scenarioSourceMissionGraphRecordPhase("active", "lvTick.start");
		scenarioSourceLevelGraphRecordTick("lvTick.start");
		s_LvTickFirstRun = 0;
	}
}

void s_tickControllerStartup(void)
{
	if (g_Vars.joydisableframestogo > 0) {
		g_Vars.joydisableframestogo--;
	} else if (g_Vars.joydisableframestogo == 0) {
		joyUnlockCyclicPolling();
		if (g_Vars.stagenum >= STAGE_TITLE && g_Vars.stagenum <= STAGE_CREDITS) {
			g_Vars.paksneededforgame = 0;
		} else {
			g_Vars.paksneededforgame = 0x1f;
			pakEnableRumbleForAllPlayers();
		}
		g_Vars.joydisableframestogo = -1;
	}
}

bool s_propInRoom(const prop *p, RoomNum room)
{
	return p && p->rooms[0] == room;
}

/* Outside the training rooms the training's stage flag is dropped, unless device training runs. */
void s_tickTraining(void)
{
	const player *p = g_Vars.currentplayer;
	const prop *pr = p ? p->prop : nullptr;
	const bool inrooms = s_propInRoom(pr, 10) || s_propInRoom(pr, 22) || s_propInRoom(pr, 23) ||
		s_propInRoom(pr, 24) || s_propInRoom(pr, 25);
	const u8 *dt = (const u8 *)dtGetData();
	const bool training = dt && (dt[0] & 1);

	if (!inrooms && !training) {
		chrUnsetStageFlag(nullptr, 1);
	}

	frTick();
	if (g_Vars.lvupdate240 != 0) {
		dtTick();
		htTick();
	}
}

void s_tickStage(void)
{
	lvUpdateCutsceneTime();
	vtxstoreTick();
	lvUpdateSoloHandicaps();
	roomsTick();
	skyTick();
	casingsTick();
	shardsTick();
	sparksTick();
	wallhitsTick();
	splatsTick();
	if (g_WeatherActive) {
		weatherTick();
	}
	if (g_NbombsActive) {
		nbombsTick();
	}
	lvUpdateMiscSfx();
	sndTick();
	pakExecuteDebugOperations();
	lightingTick();
	modelmgrPrintCounts();
	boltbeamsTick();
	amTick();
	menuTick();
	scenarioTick();
	if (!g_MainIsEndscreen) {
		propsTick();
	}
	musicTick();
	langTick();
	propsTickPadEffects();

	if (mainGetStageNum() == STAGE_TRAINING) {
		s_tickTraining();
	}
}

} // namespace

void lvTick(void)
{
	const s32 count = playerGetCount();

	// 1 to 3.
	s_noteFirstTick();
	// Every tick pushes one: its values are kept and formatted only when the ring is read.
	crashBreadcrumbPushValues("LVTICK frame=%d stage=0x%02x update240=%d paused=%d", g_Vars.lvframenum, g_Vars.stagenum,
		g_Vars.lvupdate240, lvIsPaused(), 0);
	// Once a mark: a paused match (its end screen) holds the counter on one, and a new stage starts it again.
	static s32 s_HeartbeatFrame = 0;
	if (g_Vars.lvframe60 < s_HeartbeatFrame) {
		s_HeartbeatFrame = 0;
	}
	if (g_Vars.lvframe60 > 0 && g_Vars.lvframe60 % 1800 == 0 && g_Vars.lvframe60 != s_HeartbeatFrame) {
		s_HeartbeatFrame = g_Vars.lvframe60;
		sysLogPrintf(LOG_NOTE, "NET.HEARTBEAT: frame=%d (~%ds) chrs=%d stage=0x%02x last_chr_idx=%d", g_Vars.lvframe60,
			g_Vars.lvframe60 / 60, g_MpNumChrs, g_Vars.stagenum, g_ChrLastTickedIndex);
		netHeartbeatLog();
	}
	// Both generators' states once a second: two runs of one script from one saved state must show the same.
	if (g_Vars.lvframenum % 60 == 0) {
		sysLogPrintf(LOG_VERBOSE, "TICK: rng tick=%d main=%016llx second=%016llx", g_Vars.lvframenum,
			(unsigned long long)g_RngSeed, (unsigned long long)g_Rng2Seed);
	}

	// 4, 5.
	lvCheckPauseStateChanged();
	if (g_Vars.pakstocheck) {
		paksTick();
	}
	s_tickControllerStartup();

	// 6.
	for (s32 i = 0; i < count; i++) {
		if (g_Vars.players[i]) {
			g_Vars.players[i]->hands[0].hasdotinfo = 0;
			g_Vars.players[i]->hands[1].hasdotinfo = 0;
		}
	}

	// 7, 8. The main loop's clock (its stage diagnostics) runs with the stage's.
	lvUpdateTimeStep();
	g_lv_frame60 += g_Vars.lvupdate60;

	// 9 to 11 (the match limits clear the frame's reasons first).
	bgunTickBoost();
	hudmsgsTick();
	lvTickMatchLimits();
	lvAdvanceStageClock();

	// 12 to 14.
	viSetUseZBuf(1);

	const s32 stage = g_Vars.stagenum;
	if (stage == STAGE_TITLEHOST) {
		if (titleTickOld) {
			titleTickOld();
		}
		musicTick();
	}

	if (stage == STAGE_TITLE) {
		if (titleTick) {
			titleTick();
		}
		langTick();
		musicTick();
	} else if (stage == STAGE_BOOTMENU) {
		setCurrentPlayerNum(0);
		menuTick();
		musicTick();
		langTick();
		pakExecuteDebugOperations();
	} else if (stage == STAGE_CREDITS) {
		musicTick();
		langTick();
	} else {
		s_tickStage();
	}
}

void lvTickPlayer(void)
{
	playerTick(1);

	player *p = g_Vars.currentplayer;
	const s32 n = g_Vars.currentplayernum;
	if (!p || !p->prop || n < 0 || n > 7) {
		return;
	}

	playerstats *stats = &g_Vars.playerstats[n];
	if (g_Vars.currentplayerstats != stats) {
		sysLogPrintf(LOG_WARNING, "LV: distance stats using canonical player slot=%d currentstats=%p expected=%p", n,
			(void *)g_Vars.currentplayerstats, (void *)stats);
	}

	const f32 dx = p->prop->pos.x - p->varekprevpos.x;
	const f32 dz = p->prop->pos.z - p->varekprevpos.z;
	const f32 d = sqrtf(dx * dx + dz * dz);
	stats->distance += d;

	// A position far off the map (or not a number) would credit without end.
	if (n < playerGetCount() && isfinite(d)) {
		s_StatDistanceAccum[n] += d;
		if (s_StatDistanceAccum[n] >= LV_DISTANCE_UNIT) {
			const f32 units = floorf(s_StatDistanceAccum[n] / LV_DISTANCE_UNIT);
			s_StatDistanceAccum[n] -= units * LV_DISTANCE_UNIT;
			statIncrement(g_Vars.normmplayerisrunning ? "mp.distance_units" : "solo.distance_units",
				units < 1e9f ? (u64)units : 1000000000ull);
		}
	}
}
