/*
 * The player's frame: playerTick runs once per player per stage frame, with
 * that player made current by the stage loop.
 *
 * Order of a frame: view set-up (resolution, aspect, teleport stretch, field
 * of view and viewport; the title sequence's own view cuts the frame short),
 * screen colour and body fade, options into the movement layer, mission time,
 * the deaths the frame forces (self-kill device, the kill plane under the
 * world), damage flash, health bar and explosions, pausing, the rocket view
 * check, then the dispatch on the shared tick mode (movement, cutscene,
 * scripted modes), the watch time, the opening trigger, and last the end of
 * the stage once a death has played out.
 *
 * The kill plane lies well below the lowest point of the world mesh (the
 * larger of 2000 and six times the mesh's height), or at -10000 without a
 * mesh: a player who falls through a hole into the void dies instead of
 * falling forever.
 *
 * The same file keeps the player's collision geometry: the perimeter
 * cylinder rebuilt after every move, the narrower cylinder shots test
 * against, and the bounding box of the collision tests.
 *
 * Index:
 *   [SECTION] frame
 *   [SECTION] co-op buddies
 *   [SECTION] death completion
 *   [SECTION] collision geometry
 */
#include <math.h>
#include <string.h>

#include "bootsvc.h"
#include "framesvc.h"
#include "game/bmove.h"
#include "actionmap.h"
#include "game/bmove_input.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/eyespy.h"
#include "game/gamefile_svc.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/stagetable.h"
#include "game/text.h"
#include "game/title.h"
#include "gamesettings.h"
#include "launchsvc.h"
#include "lib/ailist.h"
#include "lib/snd_init.h"
#include "lib/mesh.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "player_local.h"
#include "player_tick_local.h"
#include "qvmain.h"
#include "system.h"

extern "C" {

s32 g_PlayerTriggerAxFadeIn;
s32 g_PlayerInvincible;
u32 var8007073c;
u32 var8007074c;

/* The network session's game type: 1 co-op, 2 counter-op. */
extern u8 g_NetGameMode;

}

namespace {

constexpr f32 DEG2RAD = 0.017450513f;
/* The stage whose title screens set their own view. */
constexpr s32 STAGE_TITLEVIEW = 0x4e;

s32 s_mpindex(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
}

bool s_hasControl(void)
{
	const s32 num = g_Vars.currentplayernum;
	return num >= 0 && num < 4 && g_PlayersWithControl[num];
}

/* Step 4: the frame's view, unless the title sequence draws its own. */
bool s_setUpView(f32 aspect)
{
	if (g_Vars.stagenum == STAGE_TITLEVIEW && func0f01ad5c()) {
		func0f01adb8();
		return false;
	}

	player *p = g_Vars.currentplayer;
	playermgrSetFovY(g_PlayerExtCfg[s_mpindex() & 3].fovy);
	playermgrSetAspectRatio(aspect);
	playermgrSetViewSize(playerGetViewportWidth(), playerGetViewportHeight());
	playermgrSetViewPosition(playerGetViewportLeft(), playerGetViewportTop());

	const vimode &m = g_ViModes[g_ViRes];
	viSetMode(m.xscale);
	viSetFovAspectAndSize(p->fovy, p->aspect, p->viewwidth, p->viewheight);
	viSetViewPosition(p->viewleft, p->viewtop);
	viSetSize((s16)m.fbwidth, (s16)m.fbheight);
	viSetBufSize((s16)m.fbwidth, (s16)m.fbheight);
	return true;
}

/* Step 8: the self-kill device and the kill plane. */
void s_forcedDeaths(void)
{
	player *p = g_Vars.currentplayer;
	if (p->devicesactive & DEVICE_SUICIDEPILL) {
		playerDieByShooter(g_Vars.currentplayernum, 1);
	}

	if (p->isdead || !p->prop || g_Vars.tickmode != TICKMODE_NORMAL) {
		return;
	}
	const f32 plane = playerGetKillPlaneY();
	if (p->prop->pos.y < plane) {
		sysLogPrintf(LOG_NOTE, "KILLPLANE: player %d at Y=%.1f below killplane=%.1f, forcing death",
			g_Vars.currentplayernum, p->prop->pos.y, plane);
		playerDie(1);
	}
}

bool s_deviceOn(const player *p, u32 bit)
{
	return (p->devicesactive & bit) && !(p->devicesinhibit & bit);
}

bool s_droneView(const player *p)
{
	return s_deviceOn(p, DEVICE_EYESPY) && p->eyespy && p->eyespy->active;
}

/* Step 10: the remote camera drone. */
void s_tickDrone(s32 allowbuttons)
{
	player *p = g_Vars.currentplayer;
	eyespy *drone = p->eyespy;
	if (!drone) {
		return;
	}

	if (g_Vars.tickmode == TICKMODE_CUTSCENE) {
		// A cutscene takes the view: the drone is called back and turned off.
		drone->deployed = 0;
		drone->held = 1;
		drone->active = 0;
		if (drone->prop) {
			psStopSound(drone->prop, 1, 0xffff);
			if (drone->prop->chr) {
				drone->prop->chr->chrflags |= 0x410;
			}
		}
		p->devicesactive &= ~DEVICE_EYESPY;
		return;
	}

	if (drone->held) {
		if (s_deviceOn(p, DEVICE_EYESPY) && s_hasControl() && !eyespyTryLaunch()) {
			drone->held = 1;
			drone->active = 0;
			p->devicesactive &= ~DEVICE_EYESPY;
		}
	} else {
		if (drone->active) {
			if (allowbuttons && actionHeld(g_Vars.currentplayernum, ACTION_PAUSE) && !p->isdead && p->pausemode == 0) {
				if (g_Vars.mplayerisrunning) {
					mpPushPauseDialog();
				} else {
					playerPause(2);
				}
			}
		}
		if (g_Vars.lvupdate240 != 0) {
			eyespyProcessInput(allowbuttons);
		}
	}

	if (drone->deployed && s_hasControl() && s_deviceOn(p, DEVICE_EYESPY)) {
		if (!drone->active) {
			drone->active = 1;
			drone->camerabuttonheld = 0;
			drone->buttonheld = 0;
			drone->camerashuttertime = 0;
			drone->startuptimer60 = 0;
			if (drone->prop && drone->prop->chr) {
				drone->prop->chr->soundtimer = 10;
			}
			sndStart(var80095200, (s16)0x80ab, nullptr, -1, -1, -1.0f, -1, -1);
		}
		p->invdowntime = -40;
	}
}

/* The camera at the player's eye, its room searched from the prop. */
void s_cameraAtEye(void)
{
	player *p = g_Vars.currentplayer;
	playerSetCameraMode(CAMERAMODE_EYE);
	player0f0c1840(&p->varek2.unk10, &p->varek2.unk28, &p->varek2.unk1c, &p->prop->pos, p->prop->rooms);
}

/* Step 13: what the shared tick mode asks of this player. */
void s_dispatch(s32 allowbuttons)
{
	player *p = g_Vars.currentplayer;

	if (g_Vars.tickmode == TICKMODE_CUTSCENE) {
		playerTickChrBody();
		if (p->haschrbody) {
			p->invdowntime = -40;
			bmoveTick(0, 0, 0, 1);
			playerTickCutscene(allowbuttons);
			p->invdowntime = -40;
		}
		const s32 n = playerGetCount();
		for (s32 i = 0; i < n; i++) {
			if (g_Vars.players[i]) {
				g_Vars.players[i]->joybutinhibit = 0xffffffff;
			}
		}
		return;
	}

	if (s_droneView(p)) {
		playermgrSetFovY(120);
		viSetFovY(120);
		playerTickChrBody();
		bmoveTick(0, 0, 0, 1);
		playerSetCameraMode(CAMERAMODE_EYESPY);
		if (p->eyespy->prop) {
			player0f0c1bd8(&p->eyespy->prop->pos, &p->eyespy->up, &p->eyespy->look);
		}
		return;
	}

	if (p->teleportstate == 3) {
		playerTickChrBody();
		g_WarpType1Pad = (s16)p->teleportcamerapad;
		bmoveTick(0, 0, 0, 1);
		playerExecutePreparedWarp();
		return;
	}

	if (p->visionmode == VISIONMODE_SLAYERROCKET) {
		playerTickRocketView();
		return;
	}

	switch (g_Vars.tickmode) {
	case TICKMODE_NORMAL:
	case TICKMODE_OPENING:
		playerRemoveChrBody();
		if (g_Vars.tickmode == TICKMODE_OPENING || s_hasControl()) {
			bmoveTick(1, 1, allowbuttons, 0);
		} else {
			bmoveTick(0, 0, 0, 1);
		}
		playerUpdateShake();
		if (p->prop) {
			s_cameraAtEye();
		}
		if (g_Vars.tickmode == TICKMODE_NORMAL) {
			playerSpawnBuddies();
		}
		break;
	case TICKMODE_MPSWIRL:
		playerTickChrBody();
		bmoveTick(0, 0, 0, 1);
		playerTickMpSwirl();
		break;
	case TICKMODE_WARP:
		playerTickChrBody();
		bmoveTick(0, 0, 0, 1);
		playerExecutePreparedWarp();
		break;
	case TICKMODE_AUTOWALK:
		playerRemoveChrBody();
		playerTickAutoWalk();
		bmoveTick(1, 1, 0, 1);
		playerUpdateShake();
		if (p->prop) {
			s_cameraAtEye();
		}
		break;
	default:
		break;
	}
}

} // namespace

extern "C" {

// [SECTION] frame

f32 playerGetKillPlaneY(void)
{
	if (!g_WorldMesh.ready || g_WorldMesh.numtris <= 0) {
		return -10000.0f;
	}
	const f32 span = g_WorldMesh.maxy - g_WorldMesh.miny;
	return g_WorldMesh.miny - fmaxf(2000.0f, 6.0f * span);
}

u32 playerGetMissionTime(void)
{
	return g_Vars.currentplayer ? (u32)g_Vars.currentplayer->varekviewlevtime60 : 0;
}

void playerTick(s32 allowbuttons)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	// The stage's reset gives every player its prop; without one there is nothing to move or view.
	if (!p->prop) {
		return;
	}

	// 1-2: resolution, text scale and aspect.
	g_ViRes = g_HiResEnabled;
	if ((g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) && playerGetCount() > 1) {
		g_ViRes = 0;
	}
	text0f1531dc(g_ViRes == 1);
	f32 aspect = player0f0bd358();

	// 3-4: teleport stretch and the view.
	if (p->teleportstate != 0) {
		playerTickTeleport(&aspect);
	}
	if (!s_setUpView(aspect)) {
		return;
	}

	// 5-6: colour and body fade, options.
	playerUpdateColourScreenProperties();
	playerTickChrFade();
	const s32 mpindex = s_mpindex();
	bmoveSetAutoAimY(optionsGetAutoAim(mpindex));
	bmoveSetAutoAimX(optionsGetAutoAim(mpindex));
	bmoveSetAutoMoveCentreEnabled(optionsGetLookAhead(mpindex));
	bgunSetGunAmmoVisible(1, optionsGetAmmoOnScreen(mpindex));
	bgunSetSightVisible(1, 1);

	// 7: mission time.
	if ((g_Vars.tickmode == TICKMODE_OPENING || g_Vars.tickmode == TICKMODE_NORMAL) && !playerCurrentInCutscene()
		&& !g_MainIsEndscreen) {
		p->varekviewlevtime60 += g_Vars.lvupdate60;
	}

	// 8-9: forced deaths, damage and explosions.
	s_forcedDeaths();
	playerTickDamageAndHealth();
	playerTickExplode();

	// 10.
	s_tickDrone(allowbuttons);

	// 11: pausing.
	if (lvIsPaused()) {
		playerStopAudioForPause();
	}
	if (p->pausemode != 0) {
		playerTickPauseMenu();
	}

	// 12: the rocket view ends with its rocket or the player.
	if (p->visionmode == VISIONMODE_SLAYERROCKET && (!p->slayerrocket || p->isdead)) {
		p->slayerrocket = nullptr;
		p->visionmode = VISIONMODE_NORMAL;
	}
	if (g_Vars.tickmode != TICKMODE_CUTSCENE) {
		playerSetCutsceneActive(g_Vars.currentplayernum, 0);
	}

	// 13-15.
	s_dispatch(allowbuttons);
	p->varekwatchtime60 += g_Vars.diffframe60freal;
	if (g_PlayerTriggerAxFadeIn) {
		playerBeginAxFadeIn();
	}

	// 16.
	if (p->isdead) {
		playerCompleteDeath();
	}
}

// [SECTION] co-op buddies

namespace {

struct buddyrow {
	s32 cheat;       /* -1: the default buddy */
	s16 body, head;
	s16 body35, head35;
	s32 ailist, ailist35;
	bool halftheta;  /* the default buddy off stage index 35 faces half the player's heading */
	f32 health, healthstage19;
	f32 maxdamage;
	u8 teamscandist, voicebox;
	s8 accuracy;
	u32 flags, flags2;
	s32 model1, weapon1, model2, weapon2; /* weapons given; model -1 for none */
};

constexpr buddyrow BUDDIES[] = {
	{-1, 86, 62, 91, 8, 18, 18, true, 20, 40, 4, 50, 3, 100, 0x2000, 0x40300000, 245, 2, -1, 0},
	{22, 90, 27, 91, 8, 19, 18, false, 20, 40, 20, 100, 1, 100, 0x2080, 0x40300081, -1, 0, -1, 0},
	{24, 91, 18, 91, 8, 18, 18, false, 10, 20, 10, 50, 2, 50, 0x2000, 0x80300000, 257, 16, -1, 0},
	{23, 146, 19, 91, 8, 18, 18, false, 20, 40, 10, 100, 0, 50, 0x2000, 0x40300000, 249, 9, 248, 8},
	{25, 87, 41, 91, 8, 18, 18, false, 20, 40, 10, 150, 0, 100, 0x2000, 0xc0300000, 260, 13, -1, 0},
};

prop *s_spawnBuddy(const buddyrow &row)
{
	player *p = g_Vars.currentplayer;
	const s32 index = stageGetIndex(g_Vars.stagenum);
	const bool stage35 = index == 35;
	const s16 body = stage35 ? row.body35 : row.body;
	const s16 head = stage35 ? row.head35 : row.head;
	f32 angle = p->vv_theta * DEG2RAD;
	if (row.halftheta && !stage35) {
		angle *= 0.5f;
	}

	prop *prop = chrSpawnAtCoord(body, head, &p->prop->pos, p->prop->rooms, angle,
		ailistFindById(stage35 ? row.ailist35 : row.ailist), 16);
	if (!prop || !prop->chr) {
		return prop;
	}

	chrdata *chr = prop->chr;
	chrAddHealth(chr, index == 19 ? row.healthstage19 : row.health);
	chrSetMaxDamage(chr, row.maxdamage);
	chr->team = 16;
	chr->squadron = 1;
	chr->speedrating = 100;
	chr->teamscandist = row.teamscandist;
	chr->voicebox = row.voicebox;
	chr->accuracyrating = row.accuracy;
	chr->hidden |= 0x80000000;
	chr->hidden |= 0x20000000;
	chr->chrflags |= 0x40000;
	chr->cloakfadefinished = 1;
	chr->cloakfadefrac = 0;
	chr->flags |= row.flags;
	chr->flags2 |= row.flags2;
	// The cheat buddy with two guns carries them in both hands.
	if (row.model1 >= 0) {
		weaponCreateForChr(chr, row.model1, row.weapon1, row.model2 >= 0 ? 0x10000000 : 0, nullptr, nullptr);
	}
	if (row.model2 >= 0) {
		weaponCreateForChr(chr, row.model2, row.weapon2, 0x10000000, nullptr, nullptr);
	}
	return prop;
}

} // namespace

void playerSpawnBuddies(void)
{
	player *p = g_Vars.currentplayer;
	if (g_Vars.normmplayerisrunning || !g_MissionConfig.iscoop || g_Vars.numaibuddies <= 0 || g_Vars.aibuddiesspawned
		|| g_Vars.stagenum == STAGE_TRAINING || g_Vars.lvframenum <= 20 || !p->prop) {
		return;
	}

	g_Vars.aibuddiesspawned = 1;
	const s32 num = g_Vars.numaibuddies < 4 ? g_Vars.numaibuddies : 4;
	bool anycheat = false;
	for (const buddyrow &row : BUDDIES) {
		if (row.cheat >= 0 && cheatIsActive(row.cheat)) {
			anycheat = true;
		}
	}

	for (s32 i = 0; i < num; i++) {
		prop *last = nullptr;
		for (const buddyrow &row : BUDDIES) {
			if ((row.cheat < 0 && !anycheat) || (row.cheat >= 0 && cheatIsActive(row.cheat))) {
				last = s_spawnBuddy(row);
			}
		}
		g_Vars.aibuddies[i] = last;
	}
}

// [SECTION] death completion

void playerCompleteDeath(void)
{
	player *p = g_Vars.currentplayer;
	if (!p->redbloodfinished) {
		bgunHandlePlayerDead();
	}
	if (!p->redbloodfinished || !p->deathanimfinished) {
		return;
	}

	const bool mainplayer = p == g_Vars.varek;
	if (g_Vars.mplayerisrunning && g_Vars.coopplayernum >= 0) {
		player *coop = g_Vars.coop;
		if (mainplayer && coop && coop->isdead && coop->redbloodfinished && coop->deathanimfinished) {
			mainEndStage();
		} else {
			chrsClearRefsToPlayer(g_Vars.currentplayernum);
		}
		return;
	}
	if (g_Vars.mplayerisrunning && g_Vars.antiplayernum >= 0) {
		if (mainplayer) {
			mainEndStage();
		}
		return;
	}
	if (!g_Vars.mplayerisrunning && g_Vars.stagenum != STAGE_TRAINING) {
		if (g_NetMode == 2 && (g_NetGameMode == 1 || g_NetGameMode == 2)) {
			sysLogPrintf(LOG_NOTE, "NET: client suppressing mainEndStage on death (waiting for server)");
			return;
		}
		mainEndStage();
	}
}

// [SECTION] collision geometry

void playerSetPerimEnabled(prop *prop, s32 enable)
{
	const s32 num = playermgrGetPlayerNumByProp(prop);
	if (num < 0 || num >= MAX_PLAYERS || !g_Vars.players[num]) {
		return;
	}
	player *p = g_Vars.players[num];
	if (p->haschrbody && prop->chr) {
		chrSetPerimEnabled(prop->chr, enable);
	}
	if (p->varekmovemode == MOVEMODE_WALK && p->unk1af0) {
		objSetPerimEnabled(p->unk1af0, enable);
	} else if (p->varekmovemode == MOVEMODE_BIKE && p->hoverbike) {
		objSetPerimEnabled(p->hoverbike, enable);
	}
	p->varekperimenabled = enable;
}

void playerUpdatePerimInfo(void)
{
	player *p = g_Vars.currentplayer;
	geocyl &cyl = p->periminfo;
	cyl.header.type = GEOTYPE_CYL;
	cyl.header.flags = 0x14;
	cyl.ymin = p->vv_manground;
	cyl.ymax = p->vv_manground + p->vv_headheight;
	if (p->varekmovemode == MOVEMODE_WALK) {
		cyl.ymax += p->crouchoffsetrealsmall;
		if (cyl.ymax < p->vv_manground + 80) {
			cyl.ymax = p->vv_manground + 80;
		}
	}
	if (p->prop) {
		cyl.x = p->prop->pos.x;
		cyl.z = p->prop->pos.z;
	}
	cyl.radius = p->varek2.radius;
}

s32 playerUpdateGeometry(prop *prop, u8 **start, u8 **end)
{
	const s32 num = playermgrGetPlayerNumByProp(prop);
	player *p = (num >= 0 && num < MAX_PLAYERS) ? g_Vars.players[num] : nullptr;
	if (!p || !p->varekperimenabled || (g_Vars.mplayerisrunning && p->isdead)) {
		*start = nullptr;
		*end = nullptr;
		return 0;
	}
	geocyl *cyl = &p->periminfo;
	if (g_Vars.useperimshoot) {
		p->perimshoot = p->periminfo;
		p->perimshoot.radius = 15;
		cyl = &p->perimshoot;
	}
	*start = (u8 *)cyl;
	*end = (u8 *)(cyl + 1);
	return 1;
}

void playerGetBbox(prop *prop, f32 *radius, f32 *ymax, f32 *ymin)
{
	const s32 num = playermgrGetPlayerNumByProp(prop);
	const player *p = (num >= 0 && num < MAX_PLAYERS && g_Vars.players[num]) ? g_Vars.players[num]
									       : g_Vars.currentplayer;
	*radius = p->varek2.radius;
	*ymin = p->vv_manground + 30;
	*ymax = p->vv_manground + p->vv_headheight;
	if (p->varekmovemode == MOVEMODE_WALK) {
		*ymax += p->crouchoffsetrealsmall;
		if (*ymax < p->vv_manground + 80) {
			*ymax = p->vv_manground + 80;
		}
	}
}

s32 playerTickBeams(prop *prop)
{
	const s32 num = playermgrGetPlayerNumByProp(prop);
	if (num < 0 || num >= MAX_PLAYERS || !g_Vars.players[num]) {
		return 0;
	}
	player *p = g_Vars.players[num];
	beamTick(&p->hands[0].beam);
	beamTick(&p->hands[1].beam);
	return 0;
}

} // extern "C"
