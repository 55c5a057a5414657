/*
 * The global game state record. Everything varsInit does not set is zero at
 * program start; the stage lifecycle resets the per-stage fields itself.
 */
#include "lib/vars.h"

#include "gamesettings.h"

g_vars g_Vars;

void varsInit(void)
{
	// Every field with a start value gets it, zeros included; the prop list
	// and the AI context are not varsInit's and keep what they hold.
	g_vars keep = g_Vars;
	g_Vars = g_vars{};
	g_Vars.maxprops = keep.maxprops;
	g_Vars.props = keep.props;
	g_Vars.activeprops = keep.activeprops;
	g_Vars.activepropstail = keep.activepropstail;
	g_Vars.freeprops = keep.freeprops;
	g_Vars.onscreenprops = keep.onscreenprops;
	g_Vars.endonscreenprops = keep.endonscreenprops;
	g_Vars.numonscreenprops = keep.numonscreenprops;
	g_Vars.pausedprops = keep.pausedprops;
	g_Vars.numpropstates = keep.numpropstates;
	g_Vars.allocstateindex = keep.allocstateindex;
	g_Vars.runstateindex = keep.runstateindex;
	g_Vars.alwaystick = keep.alwaystick;
	g_Vars.updateframe = keep.updateframe;
	g_Vars.prevupdateframe = keep.prevupdateframe;
	for (s32 i = 0; i < 8; i++) {
		g_Vars.propstates[i] = keep.propstates[i];
	}
	g_Vars.chrdata = keep.chrdata;
	g_Vars.truck = keep.truck;
	g_Vars.heli = keep.heli;
	g_Vars.hovercar = keep.hovercar;
	g_Vars.ailist = keep.ailist;
	g_Vars.aioffset = keep.aioffset;

	// One frame's worth before the first measured frame, so code that
	// scales by the frame length never sees zero.
	g_Vars.diffframe60 = 1;
	g_Vars.diffframe60f = 1.0f;
	g_Vars.diffframe60freal = 1.0f;
	g_Vars.diffframe240 = 4;
	g_Vars.diffframe240f = 4.0f;
	g_Vars.diffframe240freal = 4.0f;
	g_Vars.lvupdate240rem = 2;
	g_Vars.prevframestart240 = -1;
	g_Vars.mininc60 = (u32)g_TickRateDiv;
	g_Vars.roomportalrecursionlimit = 254;

	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;

	g_Vars.roomcount = 350;
	g_Vars.varekvisible = 1;
	g_Vars.varekcollisions = 1;

	g_Vars.coopradaron = 1;
	g_Vars.antiradaron = 1;
	g_Vars.pendingantiplayernum = 1;
	g_Vars.coopfriendlyfire = 1;

	for (s32 i = 0; i < 4; i++) {
		g_Vars.waitingtojoin[i] = 0;
		g_Vars.mpplayerteams[i] = (s8)i;
	}
	g_Vars.unk0004a0 = 1;
	g_Vars.mpquickteamnumsims = 1;
	g_Vars.mpsimdifficulty = 2;
	g_Vars.mpquickteam = 5;

	g_Vars.autocutnum = -1;
	g_Vars.autocutgroupcur = -1;
}
