/*
 * The parts of a stage load that bring the stage loop's own state and the
 * per-stage statistics to their start: what lvReset sets of g_Vars and of
 * the stage loop, and every player's statistics record (the statistics
 * record keeps its match slot, which the match set up before the load).
 */
#include "bootsvc.h"
#include "game/bgsvc.h"
#include "game/lv.h"
#include "lib/vars.h"

extern "C" {
s32 var80084040 = 1;
s32 var80084050;

/* The world drawing switch the background renderer reads: while 0 it draws no props, rooms or wall hits. */
s32 getVar80084040(void)
{
	return var80084040;
}

void setVar80084040(s32 value)
{
	var80084040 = value;
}
}

void lvResetStageState(s32 stagenum)
{
	var80084014 = 0;
	var80084010 = 0;

	g_Vars.joydisableframestogo = 10;
	g_Vars.paksneededforgame = 0;
	g_Vars.paksneededformenu = 0;
	g_Vars.stagenum = stagenum;

	var80084040 = 1;
	var80084050 = 0;
	g_Vars.lvframenum = 0;
	g_Vars.lvframe60 = 0;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60f = 1.0f;
	g_Vars.lvupdate60freal = 1.0f;
	g_Vars.lvupdate60frealprev = 1.0f;
	g_Vars.speedpilltime = 0;
	g_Vars.speedpillchange = 0;
	g_Vars.speedpillwant = 0;
	g_Vars.speedpillon = 0;
	g_Vars.restartlevel = 0;
	g_Vars.aibuddiesspawned = 0;
	g_Vars.totalkills = 0;
	g_Vars.antiheadnum = -1;
	g_Vars.antibodynum = -1;
	g_Vars.dontplaynrg = 0;
	g_Vars.autocutplaying = 0;
	g_Vars.autocutfinished = 0;
	g_Vars.autocutgroupskip = 0;
	g_StageTimeElapsed60 = 0;
	g_StageTimeElapsed1f = 0.0f;
	g_MiscAudioHandle = nullptr;
}

void lvResetPlayerStats(void)
{
	if (!g_Vars.mplayerisrunning) {
		g_Vars.playerstats[0].mpindex = 0;
		g_PlayerConfigsArray[0].contpad1 = 0;
		g_PlayerConfigsArray[0].contpad2 = 1;
	}

	for (auto &stats : g_Vars.playerstats) {
		const s32 mpindex = stats.mpindex;
		stats = {};
		stats.mpindex = mpindex;
		stats.fastest2kills = 0x7fffffff;
		stats.shortestlife = 0x7fffffff;
		stats.damagescale = 1.0f;
	}
}
