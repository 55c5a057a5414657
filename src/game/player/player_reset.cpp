/*
 * The per-stage reset of the current player: its stage defaults
 * (playerLoadDefaults), then everything else before the first frame
 * (playerReset): the stage's intro commands (weapons, ammunition, outfit,
 * watch time, spawn pads), the general spawn points when the intro declares
 * none (waypoints at falling spacings, then the pads file), the match's
 * spawn pool, the starting inventory with cheat weapons, a fresh player prop
 * and chr with its team, the eyespy drone when the intro gives one, and the
 * first position: the chosen pad, cleared of obstacles, put on the ground,
 * facing away from nearby walls when no angle was given.
 *
 * The intro stream is stage data from packages and mods: its walk stays
 * inside the setup block and stops after 10000 commands; weapons must be
 * 1..95 with a definition, ammunition types 0..32 and a credits offset must
 * lie in the credits data, else the command is skipped with a warning.
 *
 * Index:
 *   [SECTION] intro walk
 *   [SECTION] defaults
 *   [SECTION] helpers
 *   [SECTION] eyespy
 *   [SECTION] reset
 */
#include <math.h>
#include <string.h>

#include "player_spawn_local.h"
#include "bootsvc.h"
#include "catalogmgr.h"
#include "framesvc.h"
#include "net.h"
#include "game/bg.h"
#include "game/body.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/eyespy.h"
#include "game/modelmgr.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/setupsvc.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "lib/memp.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

// Builds a player's starting state for a stage from its setup data. playerReset clears the shared
// flags, then has playerWalkIntro step through the intro stream and pass each command to
// s_resetIntroCmd, which fills g_SpawnPoints, g_DefaultWeapons and the inventory. The spawn list
// must be complete before a position is chosen from it, and the player's prop must exist before
// the eyespy copies its team. The chosen position is then moved clear, matched to the floor and
// handed to playerPlaceAt, which writes it to the player, prop and camera. Everything works on
// g_Vars.currentplayer, so the caller selects the player first.
s16 g_SpawnPoints[MAX_SPAWNPOINTS];
s32 g_NumSpawnPoints;
// Index 0 is the right hand, index 1 the left. player0f0b9a20 equips both when normal play starts,
// so they must be settled before playerReset reaches that call.
s32 g_DefaultWeapons[2];
// Points into the setup block at the offset of the last accepted credits command; null when the
// intro has none.
u8 *g_CurrentAxCreditsData;
// Entries of g_DeathAnimations before the first value that is not positive, recounted at each
// reset; the table below gives 8.
s32 g_NumDeathAnimations;

/*
 * PLACEHOLDER (the project's own, copied from nothing): the player's death
 * animations are the named death rows of the animation enumeration, ended by
 * 0. A stage may install its own table; without any, a death would count as
 * played out at once and skip its red tint.
 */
static s16 s_placeholderDeathAnimations[] = {26, 28, 32, 33, 34, 35, 36, 37, 0};
s16 *g_DeathAnimations = s_placeholderDeathAnimations;

namespace {

// One full turn in radians, a little under 2 pi, with the same value as TAU in player_modes.cpp.
constexpr f32 CIRCLE = 6.282185f;
constexpr s32 INTRO_MAX_CMDS = 10000;
// Sizes the taken array and is the only bound the fallback fills check, so MAX_SPAWNPOINTS must
// not be smaller than this.
constexpr s32 FALLBACK_MAX_POINTS = 24;

// Kinds without a name here still have a length in playerIntroCmdWords, so the walk steps over
// them correctly.
enum {
	INTROCMD_SPAWN = 0,
	INTROCMD_WEAPON = 1,
	INTROCMD_AMMO = 2,
	INTROCMD_OUTFIT = 5,
	INTROCMD_WATCHTIME = 7,
	INTROCMD_CREDITS = 8,
	INTROCMD_END = 12,
};

} // namespace

// [SECTION] intro walk

s32 playerIntroCmdWords(s32 kind)
{
	// Lengths count 32-bit words and include the kind word itself: a weapon command is 4 words, 16
	// bytes. An unknown kind counts as one word, so the walk still moves forward and can find the
	// next command.
	static const s32 words[13] = {3, 4, 4, 8, 2, 2, 10, 3, 2, 3, 3, 2, 1};
	return kind >= 0 && kind < 13 ? words[kind] : 1;
}

// Returns how many commands were visited, the end command included. A spawn, a weapon and an end
// command take 3 + 4 + 1 words, 32 bytes, and return 3. The result alone does not tell a proper
// end from a stream cut short; only the warning does. A null fn just counts.
s32 playerWalkIntro(const u8 *block, u32 blocksize, const s32 *intro, s32 maxcmds, introcmdfn fn, void *ctx)
{
	if (!block || !intro) {
		return 0;
	}
	const u8 *end = block + blocksize;
	const u8 *p = (const u8 *)intro;
	if (p < block || p >= end) {
		sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro %p lies outside the setup block (size=%u)", (const void *)intro,
				blocksize);
		return 0;
	}
	s32 n = 0;
	for (; n < maxcmds; n++) {
		if (end - p < 4) {
			sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro ran to the end of the setup block after %d commands", n);
			return n;
		}
		s32 kind;
		memcpy(&kind, p, 4);
		const s32 words = playerIntroCmdWords(kind);
		// The whole command must fit before fn sees it, so a callback may read each word up to
		// words - 1 without a check of its own.
		if ((u64)(end - p) < (u64)words * 4) {
			sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro cmd type=%d at %p runs past the setup block", kind,
					(const void *)p);
			return n;
		}
		if (fn) {
			// Called before the end test, so the callback receives the end command too.
			fn(ctx, kind, (const s32 *)p, words);
		}
		if (kind == INTROCMD_END) {
			return n + 1;
		}
		p += words * 4;
	}
	// Only for the warning: the kind of the next command if four bytes remain, else 0.
	s32 kind = 0;
	if (end - p >= 4) {
		memcpy(&kind, p, 4);
	}
	sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro loop exceeded %d iterations — breaking (cmd type=%d at %p)",
			maxcmds, kind, (const void *)p);
	return n;
}

// [SECTION] defaults

void playerLoadDefaults(void)
{
	// Must run before playerReset, because playerPlaceAt adds vv_eyeheight to the floor height. It
	// leaves the prop, inventory and position alone.
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	if (g_Vars.currentplayernum == 0) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: playerLoadDefaults enter player=0 visionmode=%d cameramode=%d haschrbody=%d gunctrl_wpn=%d switchto=%d gunmemowner=%d",
				p->visionmode, p->cameramode, (s32)p->haschrbody, (s32)p->gunctrl.weaponnum, (s32)p->gunctrl.switchtoweaponnum,
				(s32)p->gunctrl.gunmemowner);
	}
	// In multiplayer a player that already has model00d4 keeps its current heights; everyone else
	// gets these fixed ones.
	if (!(g_Vars.mplayerisrunning && p->model00d4)) {
		p->vv_eyeheight = 159;
		p->vv_headheight = 172;
	}
	p->globaldrawworldoffset = {};
	p->globaldrawcameraoffset = {};
	p->globaldrawworldbgoffset = {};
	p->cameramode = 0;
	p->memcampos = {};
	// A negative room means no hint, so player0f0c1bd8 searches by position alone until a
	// placement remembers a room.
	p->memcamroom = -1;

	// From -1 the switch to walking always takes effect.
	p->varekmovemode = -1;
	p->walkinitmove = 0;
	bmoveSetMode(MOVEMODE_WALK);

	p->varekperimenabled = 1;
	memset(&p->periminfo, 0, sizeof(p->periminfo));
	p->periminfo.header.type = GEOTYPE_CYL;
	p->periminfo.header.flags = 20;
	p->varekactivateorreload = 0;
	p->isdead = 0;

	// Chosen by g_StageIndex, which is the stage's place in the table and not the stage number in
	// g_Vars.stagenum.
	p->varekhealth = g_StageIndex == 39 ? 0.01f : g_StageIndex == 0 ? 0.5f : 1.0f;
	// Read only for the log below; outside multiplayer it is 0, so options left from an earlier
	// match do not show up there.
	const u32 options = g_Vars.mplayerisrunning ? g_MpSetup.options : 0;
	sysLogPrintf(LOG_NOTE, "PLAYER_SPAWN: varekhealth=%.4f stageindex=%d mplay=%d normmplay=%d options=0x%08x onehitkills=%d",
			p->varekhealth, g_StageIndex, (s32)g_Vars.mplayerisrunning, (s32)g_Vars.normmplayerisrunning, options,
			(s32)(options & 1));

	p->oldhealth = 1.0f;
	p->oldarmour = 0;
	p->apparenthealth = 1.0f;
	p->apparentarmour = 0;
	p->damageshowtime = -1;
	p->healthshowtime = -1;
	p->shieldshowtime = -1;
	p->healthshowmode = 0;
	p->varekbreathing = 0;
	p->speedtheta = 0;
	p->speedthetacontrol = 0;
	p->vv_costheta = 1;
	p->vv_sintheta = 0;
	p->vv_verta = -4;
	// The same angle kept in the range 0 to 360: the starting -4 becomes 356.
	p->vv_verta360 = p->vv_verta < 0 ? p->vv_verta + 360 : p->vv_verta;
	p->speedverta = 0;
	p->vv_cosverta = 1;
	p->vv_sinverta = 0;
	p->varekshotspeed = {};

	p->docentreupdown = 0;
	p->lastupdown60 = 0;
	p->prevupdown = 0;
	playermgrDefaultAimAssist(p);
	p->autoaimdamp = 0.979f;

	playermgrDefaultScreenColour(p);

	p->controldef = 2;
	p->varekleandown = 15;
	p->shootrotx = 0;
	p->shootroty = 0;
	p->inlift = 0;
	p->lift = nullptr;
	p->onladder = 0;
	p->eyesshut = 0;
	p->eyesshutfrac = 0;
	p->waitforzrelease = 0;
	p->devicesactive = 0;
	p->commandingaibot = nullptr;
	p->deadtimer = -1;
	p->coopcanrestart = 0;
	p->usinggoggles = 0;
	p->nvhum = nullptr;
	p->nvoverload = nullptr;
	p->overexposurered = 0;
	p->overexposuregreen = 0;
	p->overexposureblue = 0;
	p->prevoverexposurered = 0;
	p->prevoverexposuregreen = 0;
	p->prevoverexposureblue = 0;
	p->amdowntime = 0;
	p->altdowntime = 0;
}

// [SECTION] helpers

void playerResetVarek(struct playervarek *pb, coord *pos)
{
	// The three vectors are unit length and at right angles. playerPlaceAt calls this first, then
	// turns unk00 to the spawn angle and hands unk28 and unk1c to the camera as up and look.
	pb->unk10 = *pos;
	pb->unk1c = {{{1, 0, 0}}};
	pb->unk28 = {{{0, 1, 0}}};
	pb->unk00 = {{{0, 0, 1}}};
	pb->radius = 30;
}

// Tells a real floor height from the far-out value a ground probe gives when it hits nothing. Both
// limits are included, and a NaN fails both comparisons and counts as no floor.
s32 playerResetGroundIsValid(f32 groundy)
{
	return groundy >= -100000.0f && groundy <= 100000.0f;
}

// Moves a cylinder of radius 30 by 200 units in eight directions and adds up the blocked ones,
// then returns the angle that faces the other way. With only +x blocked the sum is (1, 0), the
// result is a quarter turn, and playerPlaceAt turns that into facing (-1, 0, 0). With nothing
// blocked it returns 0, which faces +z.
f32 playerResetWallProbeAngle(coord *pos, RoomNum *rooms)
{
	static const f32 dirs[8][2] = {{0, 1}, {0.707f, 0.707f}, {1, 0}, {0.707f, -0.707f}, {0, -1}, {-0.707f, -0.707f},
		{-1, 0}, {-0.707f, 0.707f}};
	f32 sx = 0, sz = 0;
	bool blocked = false;
	for (const auto &d : dirs) {
		coord to = {{{pos->x + 200.0f * d[0], pos->y, pos->z + 200.0f * d[1]}}};
		if (!cdExamCylMove01(pos, &to, 30, rooms, CDTYPE_BG, 0, 0, 0)) {
			sx += d[0];
			sz += d[1];
			blocked = true;
		}
	}
	return blocked ? atan2f(sx, -sz) : 0;
}

// [SECTION] eyespy

void playerInitEyespy(void)
{
	// A player who already has a drone keeps it. Call this after the player's prop and chr have
	// their team, since the drone copies it.
	player *p = g_Vars.currentplayer;
	if (!p || p->eyespy) {
		return;
	}
	// Kept across calls and stages: each drone starts on the next pad (an absent pad unpacks without a room).
	static u8 s_EyespyPadNum;
	pad pd = {};
	padUnpack(s_EyespyPadNum++, PADFIELD_POS | PADFIELD_ROOM, &pd);
	prop *drone = bodyAllocateEyespy(&pd, (RoomNum)pd.room);
	if (!drone) {
		return;
	}
	// The size is rounded up to a multiple of 16: 100 bytes would become 112.
	eyespy *e = (eyespy *)mempAlloc((sizeof(eyespy) + 0xf) & ~0xfu, MEMPOOL_STAGE);
	if (!e) {
		return;
	}
	// The pool's memory is not cleared: fields the drone sets later start at 0 too.
	*e = {};
	e->prop = drone;
	e->look = {{{0, 0, 1}}};
	e->up = {{{0, 1, 0}}};
	e->costheta = 1;
	e->cosverta = 1;
	e->held = 1;
	e->bobdir = 1;
	e->bobactive = 1;
	if (drone->chr && p->prop && p->prop->chr) {
		drone->chr->team = p->prop->chr->team;
	}
	// Set only once the drone is filled in, so an early return above leaves the player without an
	// eyespy.
	p->eyespy = e;
	catalogManagerWeaponSetEyespyForStage(g_StageIndex);
	e->mode = g_StageIndex == 19 ? 1 : g_StageIndex == 35 || g_StageIndex == 9 ? 2 : 0;
}

namespace {

// With a player, the floor's colour, type, flags and room are stored in that player. With null
// they go to locals, so trying out pads does not disturb anyone's floor state. Lift results are
// dropped in both cases.
f32 s_groundAt(coord *pos, RoomNum *rooms, player *p)
{
	u16 floorcol = 0, floorflags = 0;
	u8 floortype = 0;
	RoomNum floorroom = -1;
	s32 inlift = 0;
	prop *lift = nullptr;
	if (p) {
		return cdFindGroundInfoAtCyl(pos, 30, rooms, &p->floorcol, &p->floortype, &p->floorflags, &p->floorroom,
			&inlift, &lift);
	}
	return cdFindGroundInfoAtCyl(pos, 30, rooms, &floorcol, &floortype, &floorflags, &floorroom, &inlift, &lift);
}

bool s_isCoop(void)
{
	// A negative number means the role is not taken; the same holds for antiplayernum.
	return g_Vars.coopplayernum >= 0;
}

bool s_isAnti(void)
{
	return g_Vars.antiplayernum >= 0;
}

bool s_currentIsAnti(void)
{
	return s_isAnti() && g_Vars.currentplayernum == g_Vars.antiplayernum;
}

s32 s_numPads(void)
{
	// Zero without a pads file, so loops over the pads simply do not run.
	return g_PadsFile ? g_PadsFile->numpads : 0;
}

/* What the intro walk of the reset gathers. */
struct IntroState {
	// Set by the first weapon command that is accepted; later ones add to the inventory but leave
	// the default weapons alone.
	bool gaveweapon;
	// Only noted during the walk, because the drone needs the player's prop, which is made later.
	bool eyespy;
	s32 stagenum;
	s32 playernum;
};

void s_introGive(const s32 *cmd, IntroState *st)
{
	// A negative left hand means a single weapon. Both hands are checked before anything is given,
	// so a bad left weapon drops the right one too, and a left of 0 is rejected because valid
	// numbers start at 1.
	const s32 right = cmd[1], left = cmd[2];
	if (!playerSpawnWeaponIsValid(right) || (left >= 0 && !playerSpawnWeaponIsValid(left))) {
		sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro weapon R=%d L=%d has no weapon definition -- skipped", right,
				left);
		return;
	}
	modelmgrLoadProjectileModeldefs(right);
	if (left >= 0) {
		modelmgrLoadProjectileModeldefs(left);
		invGiveDoubleWeapon(right, left);
	} else {
		invGiveSingleWeapon(right);
	}
	if (!st->gaveweapon) {
		g_DefaultWeapons[0] = right;
		if (left >= 0) {
			g_DefaultWeapons[1] = left;
		}
		st->gaveweapon = true;
	}
	if (right == WEAPON_EYESPY) {
		st->eyespy = true;
	}
	sysLogPrintf(LOG_NOTE, "GAMELOOP.WEAPON: playernum=%d mission=0x%02x INTRO gave R=%d L=%d default=%d%s",
			st->playernum, st->stagenum, right, left, g_DefaultWeapons[0], right == WEAPON_EYESPY ? " +eyespy" : "");
}

void s_introAmmo(const s32 *cmd)
{
	if (cmd[1] < 0 || cmd[1] > 32) {
		sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro ammo type %d out of range -- skipped", cmd[1]);
		return;
	}
	bgunSetAmmoQuantity(cmd[1], cmd[2]);
}

void s_resetIntroCmd(void *ctx, s32 kind, const s32 *cmd, s32 words)
{
	(void)words;
	IntroState *st = (IntroState *)ctx;
	player *p = g_Vars.currentplayer;
	switch (kind) {
	case INTROCMD_SPAWN:
		// Only rows whose third word is 0 count as spawn pads; once the list is full, further rows
		// are dropped without a warning.
		if (cmd[2] == 0 && g_NumSpawnPoints < MAX_SPAWNPOINTS) {
			g_SpawnPoints[g_NumSpawnPoints++] = (s16)cmd[1];
		}
		break;
	case INTROCMD_WEAPON:
		// With this match option no intro weapon is given, so gaveweapon stays false and
		// playerReset falls back to unarmed. Ammunition commands still apply.
		if (g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x200000)) {
			sysLogPrintf(LOG_NOTE, "GAMELOOP.WEAPON: playernum=%d mission=0x%02x INTRO skipped (spawn-with-weapon owns MP loadout)",
					st->playernum, st->stagenum);
		} else if (cmd[3] != 0) {
			// Not a starting weapon.
		} else if (s_currentIsAnti()) {
			sysLogPrintf(LOG_NOTE,
					"GAMELOOP.WEAPON: playernum=%d mission=0x%02x INTRO skipped for anti role (weapons come from possession)",
					st->playernum, st->stagenum);
		} else {
			s_introGive(cmd, st);
		}
		break;
	case INTROCMD_AMMO:
		if (cmd[3] == 0 && !s_currentIsAnti()) {
			s_introAmmo(cmd);
		}
		break;
	case INTROCMD_OUTFIT:
		p->varektype = (u32)cmd[1];
		break;
	case INTROCMD_WATCHTIME: {
		// Counted in sixtieths of a second, 3600 to the minute and 216000 to the hour, on a
		// 12-hour dial. Hour 14 and minute 30 give 2 * 216000 + 30 * 3600 = 540000, half past two.
		f32 t = 0;
		if (cmd[2] > 0) {
			t += (cmd[2] % 60) * 3600;
		}
		if (cmd[1] > 0) {
			t += (cmd[1] % 12) * 216000;
		}
		p->varekwatchtime60 = t;
		break;
	}
	case INTROCMD_CREDITS:
		// g_AxCreditsData is also the start of the setup block that playerReset walks, which is
		// why the block's size bounds the offset.
		if (g_AxCreditsData && cmd[1] >= 0 && (u32)cmd[1] < g_SetupBlockSize) {
			g_CurrentAxCreditsData = g_AxCreditsData + cmd[1];
		} else {
			sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro credits offset %d outside the credits data -- skipped",
					cmd[1]);
		}
		break;
	default:
		break;
	}
}

/* The general spawn points from the waypoints, at falling spacings; the count. */
s32 s_spawnPointsFromWaypoints(void)
{
	const waypoint *wps = g_StageSetup.waypoints;
	s32 count = 0;
	// The list ends at a negative pad number; the cap stops the count if that end mark is absent.
	while (wps && wps[count].padnum >= 0 && count < 100000) {
		count++;
	}
	if (count == 0) {
		return 0;
	}
	// Each pass starts from an empty list, and the first to reach 8 points wins. If 500 yields 5
	// points they are thrown away, and 9 points at 250 are kept. The last pass takes pads at any
	// distance, and its result stands even below 8.
	static const f32 spacings[5] = {500, 250, 125, 60, 0};
	coord taken[FALLBACK_MAX_POINTS];
	for (const f32 spacing : spacings) {
		g_NumSpawnPoints = 0;
		// Waypoints are drawn at random and may repeat; rejected draws count too, so 10 waypoints
		// allow 40 tries.
		for (s32 a = 0; a < 4 * count && g_NumSpawnPoints < FALLBACK_MAX_POINTS; a++) {
			const s32 padnum = wps[rngRandom() % (u32)count].padnum;
			pad pd = {};
			padUnpack(padnum, PADFIELD_POS | PADFIELD_ROOM, &pd);
			if (pd.room < 0) {
				continue;
			}
			bool near = false;
			// Compares squared distances on the ground plane, so pads on different floors above
			// each other count as near. At spacing 250, an offset of 150 and 200 gives 62500,
			// exactly the limit, and is accepted.
			for (s32 k = 0; spacing > 0 && k < g_NumSpawnPoints && !near; k++) {
				const f32 dx = taken[k].x - pd.pos.x, dz = taken[k].z - pd.pos.z;
				near = dx * dx + dz * dz < spacing * spacing;
			}
			if (near) {
				continue;
			}
			taken[g_NumSpawnPoints] = pd.pos;
			g_SpawnPoints[g_NumSpawnPoints++] = (s16)padnum;
		}
		if (g_NumSpawnPoints >= 8) {
			break;
		}
	}

	// Only the pass with spacing 0 can take a pad twice. If every draw hit the same one, the
	// waypoints are read in order instead, so that players do not all share a single pad.
	bool same = g_NumSpawnPoints > 1;
	for (s32 i = 1; same && i < g_NumSpawnPoints; i++) {
		same = g_SpawnPoints[i] == g_SpawnPoints[0];
	}
	if (same) {
		sysLogPrintf(LOG_WARNING, "SPAWN: all %d pads collapsed to padnum=%d — sequential fallback", g_NumSpawnPoints,
				g_SpawnPoints[0]);
		g_NumSpawnPoints = 0;
		for (s32 i = 0; i < count && g_NumSpawnPoints < FALLBACK_MAX_POINTS; i++) {
			pad pd = {};
			padUnpack(wps[i].padnum, PADFIELD_ROOM, &pd);
			if (pd.room >= 0) {
				g_SpawnPoints[g_NumSpawnPoints++] = (s16)wps[i].padnum;
			}
		}
	}
	if (g_NumSpawnPoints > 0) {
		sysLogPrintf(LOG_NOTE, "SPAWN: populated %d spawn points from %d navmesh waypoints (adaptive spacing)",
				g_NumSpawnPoints, count);
		for (s32 i = 0; i < g_NumSpawnPoints && i < 6; i++) {
			pad pd = {};
			padUnpack(g_SpawnPoints[i], PADFIELD_POS | PADFIELD_ROOM | PADFIELD_FLAGS, &pd);
			sysLogPrintf(LOG_NOTE, "SPAWN-DIAG: pad[%d] padnum=%d pos=(%.0f,%.0f,%.0f) room=%d flags=0x%x", i,
					g_SpawnPoints[i], pd.pos.x, pd.pos.y, pd.pos.z, pd.room, pd.flags);
		}
	}
	return g_NumSpawnPoints;
}

void s_spawnPointsFallback(void)
{
	if (s_spawnPointsFromWaypoints() > 0) {
		return;
	}
	// Takes the first pads in file order that have a room, with no spacing between them.
	g_NumSpawnPoints = 0;
	for (s32 i = 0; i < s_numPads() && g_NumSpawnPoints < FALLBACK_MAX_POINTS; i++) {
		pad pd = {};
		padUnpack(i, PADFIELD_ROOM, &pd);
		if (pd.room >= 0) {
			g_SpawnPoints[g_NumSpawnPoints++] = (s16)i;
		}
	}
	if (g_NumSpawnPoints > 0) {
		sysLogPrintf(LOG_NOTE, "SPAWN: populated %d spawn points from pad file (B-19 fallback)", g_NumSpawnPoints);
	} else {
		sysLogPrintf(LOG_WARNING, "SPAWN: all fallbacks found 0 valid spawn positions (netmode=%d normmplay=%d)",
				g_NetMode, (s32)g_Vars.normmplayerisrunning);
	}
}

/* How many points the match's pool asks for (humans, simulants, a reserve and the stage's span). */
s32 s_poolNeeded(void)
{
	// A network game counts 8 humans whatever the number present. The total is raised to at least
	// 16, gains one point when the longer horizontal side passes 4000 and another for each further
	// 2000, and is capped at 40. Four local players with 8 simulants give 16; a side of 9000 adds
	// 3, so 19.
	const s32 humans = g_NetMode ? 8 : playerGetCount();
	s32 base = humans + g_BotCount + 4;
	if (base < 16) {
		base = 16;
	}
	coord min, max;
	s32 valid = 0;
	spawnPoolComputeAABB(&min, &max, &valid);
	s32 bonus = 0;
	if (valid) {
		const f32 dx = max.x - min.x, dz = max.z - min.z;
		const f32 extent = dx > dz ? dx : dz;
		if (extent > 4000.0f) {
			bonus = (s32)floorf((extent - 4000.0f) / 2000.0f) + 1;
		}
	}
	const s32 needed = base + bonus;
	return needed < 40 ? needed : 40;
}

void s_giveCheatWeapons(void)
{
	// Each row holds up to two pairs of ammunition type and quantity; a type of -1 marks an unused
	// pair.
	struct cheatgift {
		s32 cheat;
		s32 weapon;
		s32 ammo[2][2];
	};
	static const cheatgift gifts[] = {
		{8, WEAPON_RO357LX, {{10, 80}, {-1, 0}}},
		{9, WEAPON_VAZADIRO, {{6, 80}, {-1, 0}}},
		{1, WEAPON_CLOAKINGDEVICE, {{20, 7200}, {-1, 0}}},
		{21, WEAPON_NIGHTVISION, {{-1, 0}, {-1, 0}}},
		{26, WEAPON_RTRACKER, {{-1, 0}, {-1, 0}}},
		{27, WEAPON_ROCKETLAUNCHER, {{8, 10}, {-1, 0}}},
		{28, WEAPON_SNIPERRIFLE, {{4, 200}, {-1, 0}}},
		{29, WEAPON_XRAYSCANNER, {{-1, 0}, {-1, 0}}},
		{30, WEAPON_VUDAVARIRUD, {{4, 200}, {11, 20}}},
		{31, WEAPON_LAPTOPGUN, {{2, 200}, {-1, 0}}},
		{32, WEAPON_ZEVIDIZ, {{1, 200}, {-1, 0}}},
	};
	for (const cheatgift &g : gifts) {
		if (!cheatIsActive(g.cheat)) {
			continue;
		}
		invGiveSingleWeapon(g.weapon);
		for (const auto &a : g.ammo) {
			if (a[0] >= 0) {
				bgunSetAmmoQuantity(a[0], a[1]);
			}
		}
	}
	// Either cheat sets the ammunition, but only 33 also gives the weapon.
	const bool psychosis = cheatIsActive(33);
	if (psychosis || cheatIsActive(3)) {
		if (psychosis) {
			invGiveSingleWeapon(WEAPON_PSYCHOSISGUN);
		}
		bgunSetAmmoQuantity(22, 4);
	}
}

const char *s_modeWord(void)
{
	return s_isCoop() ? "COOP" : s_isAnti() ? "COUNTEROP" : g_Vars.normmplayerisrunning ? "MP_COMBATSIM" : "CAMPAIGN";
}

const char *s_roleWord(void)
{
	if (s_currentIsAnti()) {
		return "anti";
	}
	return s_isCoop() && g_Vars.currentplayernum == g_Vars.coopplayernum ? "coop" : "varek";
}

u8 s_chrTeam(void)
{
	// The result is a bit mask, not a team number. In a match the configured team becomes one bit,
	// so team 3 gives 0x08, and the mask with 7 keeps the shift inside the byte. A player index
	// out of range counts as team 0. Coop is tested first, then counter-op, because those sessions
	// do not use the match teams.
	if (s_isCoop()) {
		return 0x10;
	}
	if (s_isAnti()) {
		return s_currentIsAnti() ? 0x02 : 0x10;
	}
	if (g_Vars.mplayerisrunning) {
		const s32 index = g_Vars.playerstats[g_Vars.currentplayernum & 7].mpindex;
		const u8 team = index >= 0 && index < MAX_MPPLAYERCONFIGS ? g_PlayerConfigsArray[index].base.team : 0;
		return (u8)(1u << (team & 7));
	}
	return 0x10;
}

} // namespace

// [SECTION] reset

s32 playerSpawnWeaponIsValid(s32 weaponnum)
{
	// The range is tested first, so the lookup runs only for numbers from 1 to 95.
	return weaponnum >= 1 && weaponnum <= 95 && weaponFindById(weaponnum);
}

// Takes the floor height in ground and overwrites pos->y with eye level: ground 100 and eye height
// 159 give 259. The angle is in radians, while vv_theta is stored in degrees.
void playerPlaceAt(player *p, coord *pos, RoomNum room, f32 ground, f32 angle)
{
	pos->y = ground + p->vv_eyeheight;
	p->vv_manground = ground;
	p->vv_ground = ground;
	// The walk's ground smoothing starts settled on this ground.
	p->sumground = ground / 0.04549998f;
	p->vv_theta = 360.0f * angle / CIRCLE;
	playerResetVarek(&p->varek2, pos);
	// Must follow playerResetVarek, which sets this vector to +z. Angle 0 keeps +z and a quarter
	// turn gives -x.
	p->varek2.unk00 = {{{-sinf(angle), 0, cosf(angle)}}};
	p->varekprevpos = *pos;
	prop *pr = p->prop;
	if (pr) {
		pr->pos = *pos;
		// The prop leaves its old rooms while rooms[] still names them; only then is the list
		// replaced.
		propDeregisterRooms(pr);
		pr->rooms[0] = room;
		pr->rooms[1] = -1;
	}
	playerSetCamPropertiesWithRoom(pos, &p->varek2.unk28, &p->varek2.unk1c, room);
}

// Takes the first pad with a room and a valid floor, else the first pad with a room at all. On
// success it returns 1 and writes the position, a room list ended by -1 and the angle; on 0 the
// outputs are untouched. The height written is the pad's own, and the caller still has to ground
// it.
s32 playerResetFindPublicPadFallback(coord *pos, RoomNum *rooms, f32 *turnanglerad)
{
	if (!g_PadsFile) {
		return 0;
	}
	s32 first = -1;
	pad firstpad = {};
	for (s32 i = 0; i < s_numPads(); i++) {
		pad pd = {};
		padUnpack(i, PADFIELD_POS | PADFIELD_ROOM, &pd);
		if (pd.room < 0) {
			continue;
		}
		if (first < 0) {
			first = i;
			firstpad = pd;
		}
		RoomNum padrooms[2] = {(RoomNum)pd.room, -1};
		const f32 ground = s_groundAt(&pd.pos, padrooms, nullptr);
		if (playerResetGroundIsValid(ground)) {
			*pos = pd.pos;
			rooms[0] = (RoomNum)pd.room;
			rooms[1] = -1;
			*turnanglerad = playerResetWallProbeAngle(pos, rooms);
			sysLogPrintf(LOG_NOTE, "SPAWN: no intro spawn rows; using grounded public pad %d (room=%d, ground=%.0f, angle=%.1f)",
					i, pd.room, ground, *turnanglerad);
			return 1;
		}
	}
	if (first >= 0) {
		*pos = firstpad.pos;
		rooms[0] = (RoomNum)firstpad.room;
		rooms[1] = -1;
		*turnanglerad = playerResetWallProbeAngle(pos, rooms);
		sysLogPrintf(LOG_NOTE, "SPAWN: no intro spawn rows; using first public pad %d with authored Y (room=%d, angle=%.1f)",
				first, firstpad.room, *turnanglerad);
		return 1;
	}
	return 0;
}

void playerReset(void)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	const s32 *intro = g_StageSetup.intro;
	const s32 stagenum = g_Vars.stagenum;

	playerResetCutsceneState(g_Vars.currentplayernum);
	g_CutsceneFrameOverrun240 = 0;
	g_CurrentAxCreditsData = nullptr;
	p->varekexploding = 0;
	g_NumSpawnPoints = 0;
	p->varektankexplode = 0;
	p->gunmem2 = nullptr;
	for (s32 &c : g_PlayersWithControl) {
		c = 1;
	}
	g_PlayerInvincible = 0;
	// Opening mode holds only during the reset; the swirl or player0f0b9a20 replaces it near the
	// end. If a cutscene was still running, this call also fires its end event.
	playerSetTickMode(0);
	if (&g_PlayerTriggerAxFadeIn) {
		g_PlayerTriggerAxFadeIn = 0;
	}
	if (&var8007073c) {
		// Disarms the warp latch, so a list's wait from before the reset cannot be completed by a
		// later warp.
		var8007073c = 0;
	}
	if (&var8007074c) {
		var8007074c = 0;
	}
	p->varekviewlevtime60 = 0;
	p->varekwatchtime60 = 0;
	p->introanimnum = 0;
	g_DefaultWeapons[0] = 0;
	g_DefaultWeapons[1] = 0;

	sysLogPrintf(LOG_NOTE, "GAMELOOP.%s: playerReset begin playernum=%d role=%s stage=0x%02x diff=%d intro=%p",
			s_modeWord(), g_Vars.currentplayernum, s_roleWord(), stagenum, (s32)g_MissionConfig.difficulty,
			(const void *)intro);
	sysLogPrintf(LOG_NOTE, "LOAD: playerReset intro cmd=%p", (const void *)intro);

	IntroState st = {false, false, stagenum, g_Vars.currentplayernum};
	if (intro) {
		// Without the block there are no bounds to walk the stream within, so its commands are
		// ignored and the defaults stand.
		if (!g_AxCreditsData) {
			sysLogPrintf(LOG_WARNING, "LOAD: playerReset intro %p without its setup block -- ignored", (const void *)intro);
		} else {
			playerWalkIntro(g_AxCreditsData, g_SetupBlockSize, intro, INTRO_MAX_CMDS, s_resetIntroCmd, &st);
		}
	}

	// Only matches and network games fill the list this way; elsewhere an empty list leads to the
	// single-pad search further down.
	if (g_NumSpawnPoints == 0 && (g_NetMode || g_Vars.normmplayerisrunning)) {
		s_spawnPointsFallback();
	}

	sysLogPrintf(LOG_NOTE, "SPAWN: summary stage=0x%02x npts=%d mplay=%d normmplay=%d netmode=%d intro=%s pads=%s",
			stagenum, g_NumSpawnPoints, (s32)g_Vars.mplayerisrunning, (s32)g_Vars.normmplayerisrunning, g_NetMode,
			intro ? "ok" : "null", g_PadsFile ? "ok" : "null");
	if ((s_isCoop() || s_isAnti()) && g_NumSpawnPoints <= 1) {
		sysLogPrintf(LOG_WARNING, "GAMELOOP.COOP: only %d spawn pad(s) declared for %s stage 0x%02x — P1/P2 telefrag risk (mode=%s)",
				g_NumSpawnPoints, s_isCoop() ? "coop" : "counter-op", stagenum, s_isCoop() ? "coop" : "anti");
	}

	if (g_Vars.mplayerisrunning || g_NetMode) {
		// A network match uses its own seed when that is not zero; otherwise the frame counter and
		// stage number are mixed, so stage 0x36 at frame 0 gives 0x36.
		const u32 seed = g_NetMode && g_NetMatchSeed ? g_NetMatchSeed : (u32)(g_Vars.lvframe60 ^ g_Vars.stagenum);
		// The mission's stage id, terminated whatever the launch options left in it.
		char stageid[sizeof(g_MissionConfig.stage_id)];
		memcpy(stageid, g_MissionConfig.stage_id, sizeof(stageid));
		stageid[sizeof(stageid) - 1] = '\0';
		spawnPoolBuildGlobal(stageid, seed, s_poolNeeded());
	} else {
		spawnPoolReset();
	}

	invGiveSingleWeapon(WEAPON_UNARMED);
	s_giveCheatWeapons();
	if (!st.gaveweapon) {
		g_DefaultWeapons[0] = WEAPON_UNARMED;
	}

	prop *pr = propAllocate();
	p->prop = pr;
	// Allocation may fail. The code below keeps testing pr, so a player without a prop still gets
	// a position and camera.
	if (pr) {
		pr->chr = nullptr;
		pr->type = PROPTYPE_PLAYER;
		propActivate(pr);
		propEnable(pr);
		chrInit(pr, nullptr);
		if (pr->chr) {
			pr->chr->team = s_chrTeam();
		}
	}
	if (st.eyespy) {
		playerInitEyespy();
	}

	// The start position: "authored" when it came from a pad or a spawn rule.
	coord pos = {};
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	f32 angle = 0;
	// Only selects which message is logged when no floor is found; the height used is the same
	// either way.
	bool authored = true;
	// True only on the stage's first frame; a multiplayer reset after that asks the scenario for a
	// location instead.
	const bool poolfirst = g_Vars.mplayerisrunning && spawnPoolIsReady() && g_Vars.lvframe60 == 0;
	if (g_NumSpawnPoints == 0) {
		if (!playerResetFindPublicPadFallback(&pos, rooms, &angle)) {
			authored = false;
			if (g_Vars.mplayerisrunning) {
				s32 chosen = 0;
				const s32 limit = g_PadsFile ? (s_numPads() < 64 ? s_numPads() : 64) : 1;
				for (s32 i = 0; i < limit; i++) {
					pad pd = {};
					padUnpack(i, PADFIELD_ROOM, &pd);
					if (pd.room >= 0) {
						chosen = i;
						break;
					}
				}
				pad pd = {};
				padUnpack(chosen, PADFIELD_POS | PADFIELD_ROOM, &pd);
				pos = pd.pos;
				rooms[0] = (RoomNum)pd.room;
				rooms[1] = -1;
				angle = playerResetWallProbeAngle(&pos, rooms);
				authored = true;
				sysLogPrintf(LOG_WARNING, "LOAD: no spawn points from intro data, using pad %d fallback (room=%d, angle=%.1f)",
						chosen, rooms[0], angle);
			}
		}
	} else if (s_isCoop() || s_isAnti()) {
		// The chosen angle is turned round because playerPlaceAt faces (-sin, cos). A returned
		// quarter turn becomes three quarters and so faces +x.
		angle = CIRCLE - scenarioChooseSpawnLocation(30, &pos, rooms, pr);
	} else if (poolfirst) {
		spawn_pool_t *pool = spawnPoolGet();
		if (pool->count > 0) {
			pos = pool->points[0].pos;
			rooms[0] = pool->points[0].room;
			rooms[1] = -1;
			angle = pool->points[0].angle_rad;
		} else {
			spawnPoolLastResort(nullptr, 0, &pos, rooms, &angle);
			rooms[1] = -1;
		}
		sysLogPrintf(LOG_NOTE, "SPAWN: MP initial placement deferred to orchestrator (temp)");
		authored = false;
	} else {
		if (!g_Vars.mplayerisrunning) {
			// A solo player always starts on the first intro spawn pad.
			g_NumSpawnPoints = 1;
		}
		angle = CIRCLE - scenarioChooseSpawnLocation(30, &pos, rooms, pr);
	}

	sysLogPrintf(LOG_NOTE, "SPAWN: pre-ground pos=(%.1f,%.1f,%.1f) room=%d angle=%.3f", pos.x, pos.y, pos.z, rooms[0],
			angle);

	// With poolfirst set outside coop and counter-op, the position is used as it stands. The
	// others are moved clear of obstacles, with a radius of 30 when the chr has none.
	if (!(poolfirst && !s_isCoop() && !s_isAnti())) {
		chrdata *chr = pr ? pr->chr : nullptr;
		const f32 radius = chr && chr->radius > 0 ? chr->radius : 30;
		spawnPoolFindClearPosition(&pos, rooms, radius, spawnPoolGetChrCapsuleHeight(chr));
	}

	// Runs after the position has been cleared, and passes the player so that the stored floor
	// details belong to the final spot.
	f32 ground = s_groundAt(&pos, rooms, p);
	if (!playerResetGroundIsValid(ground)) {
		if (authored) {
			sysLogPrintf(LOG_NOTE, "SPAWN.INIT: source-authored spawn Y used because no floor hit at pos=(%.0f,%.0f,%.0f) room=%d",
					pos.x, pos.y, pos.z, rooms[0]);
		} else {
			sysLogPrintf(LOG_WARNING,
					"SPAWN.INIT: cdFindGroundInfoAtCyl sentinel groundy=%g at spawn pos=(%.0f,%.0f,%.0f) room=%d; using spawn Y",
					ground, pos.x, pos.y, pos.z, rooms[0]);
		}
		// The spawn height then serves as the floor, and playerPlaceAt still adds the eye height
		// on top.
		ground = pos.y;
	}

	playerPlaceAt(p, &pos, rooms[0], ground, angle);

	// A target of -2 is held open for a player's prop. The first player with a prop to get here
	// fills it in, so later players find none left.
	for (s32 i = 0; pr && g_ChrSlots && i < g_NumChrSlots; i++) {
		if (g_ChrSlots[i].chrnum >= 0 && g_ChrSlots[i].target == -2) {
			g_ChrSlots[i].target = (s16)propGetIndex(pr);
		}
	}

	if (pr) {
		bmoveUpdateRooms(p);
	}
	// Both branches need the player placed: the swirl circles that position, and normal play
	// equips the default weapons settled above.
	if (g_Vars.normmplayerisrunning) {
		playersBeginMpSwirl();
	} else {
		player0f0b9a20();
	}

	g_NumDeathAnimations = 0;
	while (g_DeathAnimations && g_DeathAnimations[g_NumDeathAnimations] > 0) {
		g_NumDeathAnimations++;
	}
	p->tickdiefinished = 0;
	p->chokehandle = nullptr;
	for (prop *&b : g_Vars.aibuddies) {
		b = nullptr;
	}

	s32 bodynum = 0, headnum = 0;
	playerChooseBodyAndHead(&bodynum, &headnum, nullptr);
	// The body and head are chosen even without a chr, but then they are not kept.
	if (pr && pr->chr) {
		pr->chr->bodynum = (s16)bodynum;
		pr->chr->headnum = (s16)headnum;
	}
}

