/*
 * The swarm stress test's per-frame driver: the session set-up on a stage
 * with a player, the bots' spawning and placement, their targets and
 * movement (CPU) or the GPU step, the death poll with its refills, the size
 * ladder and the benchmark lines, and the session end that gives the
 * match options back.
 */
#include "swarmtest.h"
#include "swarmtest_driver.h"

#include <SDL.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "assetcatalog.h"
#include "framesvc.h"
#include "launchsvc.h"
#include "qvmain.h"
#include "swarm_gpu.h"
#include "swarm_gpu_svc.h"
#include "system.h"
#include "testscen.h"
#include "game/bg.h"
#include "game/body.h"
#include "game/bgun.h"
#include "game/bot.h"
#include "game/cheats.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrdamage.h"
#include "game/chr_surfaceloco.h"
#include "game/chrspecial.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "lib/ailist.h"
#include "lib/capsule.h"
#include "lib/collision.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

// The inventory's (its header's record type clashes with the simulants').
extern "C" s32 invGiveSingleWeapon(s32 weaponnum);

namespace {

// Drives a slot table of bots from one tick call: the tick decides whether a session runs on the
// current stage, sets it up once a player exists, gives the live bots their targets or hands them
// to the GPU step, then polls for deaths and ladder input. Every spawn takes the same route, from
// a placement check through character allocation to the slot record. A slot's character pointer
// can go stale, so it is tested against the stage's prop array before the bot is driven or
// removed. Calls into the engine that tests replace go through the g_SwarmServices table. Bot
// records live in a static pool, while their ammunition and items come from stage memory and must
// be forgotten on a stage change before anything reuses them.
constexpr s32 kRefillBudget = 16;
constexpr u16 kRespawnDelay = 60;
constexpr s32 kLogEvery = 60;
constexpr u32 kSwarmHidden = 0x40100u;
constexpr u32 kOptTeams = 0x2u;
constexpr u32 kOptBotJump = 0x10000000u;
// Outside the 0 and 1 a snapshot can hold, so it marks that nothing has been saved yet.
constexpr u8 kNoSnapshot = 255;
constexpr s32 kAmmoWords = 36;
constexpr s32 kBotItems = 10;
constexpr s32 kFallbackBody = 61;
constexpr s32 kCpuAiList = 41;
constexpr s32 kBotMainLoop = 41;
constexpr s32 kSystemStageFirst = 90;
constexpr s32 kSystemStageLast = 92;

const s32 s_PowerWeapons[6] = {WEAPON_VAZADIRO, WEAPON_REAPER, WEAPON_DEVASTATOR, WEAPON_SLAYER, WEAPON_VERAVO,
	WEAPON_RCP120};

// Slots below s_SwarmCount belong to the current step. A null chr there is an empty slot that the
// death poll tries to refill.
swarm_slot_t s_Swarm[SWARM_MAX_SLOTS];
// The target of the current step, not the number alive: slots whose placement failed are included.
s32 s_SwarmCount = 0;
s32 s_SwarmKills = 0;
s32 s_SwarmInitialized = 0;
// The stage the slots were filled on. Session end stores -1 here so that the next session's first
// tick takes the stage change path and forgets the old stage pointers.
s32 s_SwarmLastStage = 0;
s32 s_SwarmLogTickAcc = 0;
s32 s_SwarmRespawnsThisCycle = 0;
s32 s_LadderIdx = 0;
u8 s_PriorTeamsEnabledSnapshot = kNoSnapshot;
u8 s_PriorBotJumpSnapshot = kNoSnapshot;
f32 s_FrameMsAcc = 0.0f;
s32 s_FrameMsSamples = 0;
// Zero means there is no earlier reading, so the next tick takes no frame time sample.
u64 s_LastPerfCounter = 0;
s32 s_ZozevoBodyNum = -1;
s32 s_ZozevoHeadNum = -1;
// Keeps the weapon gift to once per session, although the player set-up itself runs on each tick.
s32 s_PlayerLoadoutGiven = 0;
s32 s_PlacementOk = 0;
s32 s_PlacementGrown = 0;
s32 s_PlacementFailed = 0;

aibot s_SwarmAibots[SWARM_MAX_SLOTS];
// Nonzero while the record of the same index in s_SwarmAibots belongs to a bot. The index also
// selects the ammunition and item arrays, and it need not equal the slot number.
u8 s_SwarmAibotInUse[SWARM_MAX_SLOTS];
// One configuration shared by the pool's records through their config pointer, so a change to it
// reaches every CPU bot at once.
mpbotconfig s_SwarmBotConfig;
s32 s_SwarmBotConfigInited = 0;
// Each record's ammunition and inventory from the stage pool, kept for the
// stage: ladder steps respawn thousands of bots and would drain the pool.
s32 *s_AibotAmmo[SWARM_MAX_SLOTS];
invitem *s_AibotItems[SWARM_MAX_SLOTS];

// Rebuilt on each GPU step from the slots that are live at that moment.
chrdata *s_GpuChrs[SWARM_MAX_SLOTS];

// [SECTION] real services

u64 realPerfCounter(void)
{
	return SDL_GetPerformanceCounter();
}

u64 realPerfFrequency(void)
{
	return SDL_GetPerformanceFrequency();
}

chrdata *realAllocChr(s32 body, s32 head, coord *pos, RoomNum *rooms, u8 *ailist)
{
	// A missing head is kept as -1 by the asset lookup, but the model allocation is given 0 for
	// it.
	model *m = bodyAllocateModel(body, head < 0 ? 0 : head, 0);
	if (!m) {
		sysLogPrintf(LOG_WARNING, "TESTSCEN.SWARM: bodyAllocateModel returned NULL (zozevo)");
		return nullptr;
	}
	prop *p = chrAllocate(m, pos, rooms, 0.0f, ailist);
	if (!p || !p->chr) {
		sysLogPrintf(LOG_WARNING, "TESTSCEN.SWARM: chrAllocate returned NULL (chr pool exhausted?)");
		return nullptr;
	}
	propActivate(p);
	propEnable(p);
	return p->chr;
}

/* The floor under the candidate within 500 units, out of reach of
 * the void and of floors marked unsafe; the room follows the floor. */
s32 snapSpawnToSafeFloor(coord *pos, RoomNum *room, f32 radius)
{
	// Seven rooms at most plus the -1 that ends the list, hence the limit of 7 in add. Duplicates
	// and negative rooms are dropped.
	RoomNum list[8];
	s32 n = 0;
	auto add = [&](RoomNum r) {
		if (r < 0 || n >= 7) {
			return;
		}
		for (s32 i = 0; i < n; i++) {
			if (list[i] == r) {
				return;
			}
		}
		list[n++] = r;
	};
	add(*room);
	RoomNum inrooms[21];
	RoomNum above[21];
	RoomNum best = -1;
	inrooms[0] = -1;
	above[0] = -1;
	// The caller's room may not match a position that was just moved, so the rooms found at the
	// position are searched as well.
	bgFindRoomsByPos(pos, inrooms, above, 20, &best);
	for (s32 i = 0; i < 20 && inrooms[i] >= 0; i++) {
		add(inrooms[i]);
	}
	add(best);
	if (n == 0) {
		return 0;
	}
	list[n] = -1;
	u16 floorcol = 0;
	u8 floortype = 0;
	u16 floorflags = 0;
	RoomNum floorroom = -1;
	s32 inlift = 0;
	prop *lift = nullptr;
	const f32 ground = cdFindGroundInfoAtCyl(pos, radius, list, &floorcol, &floortype, &floorflags, &floorroom,
		&inlift, &lift);
	// The distance limit works both ways: from y 100 a floor at -350 is 450 away and accepted,
	// while one at -450 is 550 away and refused.
	if (ground <= -99000.0f || (floorflags & 0x4000) || fabsf(ground - pos->y) > 500.0f) {
		return 0;
	}
	// Ten units of clearance above the floor. The height is written before the room test below, so
	// a failed call can still have moved the position and callers must start each new try from a
	// fresh one.
	pos->y = ground + 10.0f;
	*room = floorroom >= 0 ? floorroom : list[0];
	// The new height can lie in another room than the floor's, so the room is looked up again. A
	// position that no room claims is refused.
	if (!bgTestPosInRoom(pos, *room)) {
		inrooms[0] = -1;
		best = -1;
		bgFindRoomsByPos(pos, inrooms, above, 20, &best);
		if (inrooms[0] >= 0) {
			*room = inrooms[0];
		} else if (best >= 0) {
			*room = best;
		} else {
			return 0;
		}
	}
	return 1;
}

s32 realPlaceCandidate(coord *pos, RoomNum *room)
{
	// Fixed dimensions are used for placement because the bot's own size is drawn after its spot
	// has been accepted.
	const f32 radius = 30.0f;
	const f32 height = 180.0f;
	// The correction may move the point off the floor that was checked, and the snap changes its
	// height, so the pair runs twice. The chain stops at the first failure.
	return spawnPoolCorrectPosition(pos, room, radius, height) && snapSpawnToSafeFloor(pos, room, radius)
		&& spawnPoolCorrectPosition(pos, room, radius, height) && snapSpawnToSafeFloor(pos, room, radius);
}

void realRemoveChr(chrdata *chr)
{
	// Read before chrRemove, since the three calls after it still need the prop.
	prop *p = chr->prop;
	chrRemove(p, 1);
	propDelist(p);
	propDisable(p);
	propFree(p);
}

void *realStageAlloc(u32 len)
{
	// Stage pool memory lasts as long as the stage, which is why nothing here frees it and the
	// pointers are dropped on a stage change.
	return mempAlloc(len, MEMPOOL_STAGE);
}

void realGpuInvalidate(void)
{
	swarmGpuInvalidateReadback();
	swarmGpuInvalidateFloorCache();
}

s32 realTryLeap(chrdata *chr)
{
	return chrTrySkJump(chr);
}

void realDamage(chrdata *chr, f32 amount, coord *dir, gset *g, prop *attacker, s32 hitpart)
{
	chrDamageByImpact(chr, amount, dir, g, attacker, hitpart);
}

// The entries are matched by position, so their order must follow the members of SwarmServices.
// Two entries of the same function type could be swapped without a compile error.
const SwarmServices kRealServices = {
	actionPressed,
	realPerfCounter,
	realPerfFrequency,
	invGiveSingleWeapon,
	bgunEquipWeapon,
	realAllocChr,
	realPlaceCandidate,
	realRemoveChr,
	chrBeginDead,
	botinvInit,
	realStageAlloc,
	modelSetScale,
	modelGetChrRotY,
	modelSetAnimation,
	modelGetAnimNum,
	swarmGpuAvailable,
	swarmGpuStepAndApply,
	realGpuInvalidate,
	chrSurfaceLocoRequestWallAhead,
	realTryLeap,
	capsuleStage2RayCast,
	chrSurfaceLocoApplyContactPos,
	realDamage,
	chrSetPos,
};

// [SECTION] helpers

prop *playerProp(void)
{
	return g_Vars.currentplayer ? g_Vars.currentplayer->prop : nullptr;
}

s32 propNumOf(const prop *p)
{
	// Turns the pointer into its index in the stage's prop array, with -1 for no prop. The pointer
	// must lie in that array for the subtraction to have a meaning.
	return p && g_Vars.props ? (s32)(p - g_Vars.props) : -1;
}

bool isCpu(void)
{
	return testScenarioActiveMethod() == SWARM_METHOD_CPU;
}

const char *methodName(void)
{
	switch (testScenarioActiveMethod()) {
	case SWARM_METHOD_CPU:
		return "CPU";
	case SWARM_METHOD_GPU_POS_ONLY:
		return "GPU_POS_ONLY";
	case SWARM_METHOD_GPU_FULL:
		return "GPU_FULL";
	}
	return "?";
}

void aibotFree(aibot *a)
{
	// A record outside the static pool is ignored, so this may be called with whatever a character
	// holds. The record's contents stay until initAibot clears them for the next owner.
	if (a >= s_SwarmAibots && a < s_SwarmAibots + SWARM_MAX_SLOTS) {
		s_SwarmAibotInUse[a - s_SwarmAibots] = 0;
	}
}

s32 aibotAlloc(void)
{
	// Takes the lowest free index, which tends to reuse records that already have their stage
	// arrays instead of allocating new ones.
	for (s32 i = 0; i < SWARM_MAX_SLOTS; i++) {
		if (!s_SwarmAibotInUse[i]) {
			s_SwarmAibotInUse[i] = 1;
			return i;
		}
	}
	return -1;
}

void forgetStageMemory(void)
{
	// The pointers are cleared and not freed because the memory belonged to the stage. Keeping one
	// would make initAibot write into memory of a later stage.
	memset(s_AibotAmmo, 0, sizeof(s_AibotAmmo));
	memset(s_AibotItems, 0, sizeof(s_AibotItems));
}

void dropStaleSlot(s32 i, const char *ctx)
{
	// The slot must hold a character. Its prop link is no longer trusted, so the engine's removal
	// is skipped and just the bot record and the slot are released.
	swarm_slot_t &s = s_Swarm[i];
	chrdata *chr = s.chr;
	prop *p = chr->prop;
	// Only a prop inside the stage's array is read for its character.
	const bool inArray = p && g_Vars.props && p >= g_Vars.props && p < g_Vars.props + g_Vars.maxprops;
	sysLogPrintf(LOG_WARNING, "TESTSCEN.SWARM: %s dropped stale slot=%d chr=%p chrnum=%d model=%p prop=%p prop_chr=%p",
		ctx, i, (void *)chr, chr->chrnum, (void *)chr->model, (void *)p, inArray ? (void *)p->chr : nullptr);
	if (chr->aibot) {
		aibotFree(chr->aibot);
	}
	s.chr = nullptr;
	s.counted_kill = 0;
	s.respawn_delay = 0;
}

/* Frees the slot's bot; 1 when a live one was freed. */
s32 despawnSlot(s32 i, const char *ctx)
{
	swarm_slot_t &s = s_Swarm[i];
	chrdata *chr = s.chr;
	if (!chr) {
		return 0;
	}
	// The removal below follows chr->prop, so a character that fails the link test is forgotten
	// instead of removed.
	if (!swarmLivePropForChr(chr)) {
		dropStaleSlot(i, ctx);
		return 0;
	}
	if (chr->aibot) {
		aibotFree(chr->aibot);
	}
	// A bot still in its dying action is moved on through beginDead before its links are cut. The
	// action can differ afterwards, which is why it is tested again below.
	if (chr->actiontype == ACT_DIE) {
		g_SwarmServices.beginDead(chr);
	}
	// The record has gone back to the pool and may be handed to another bot, so this character
	// must not keep pointing to it.
	chr->aibot = nullptr;
	chr->target = -1;
	chr->cover = -1;
	if (chr->actiontype == ACT_DIE) {
		chr->act_die.notifychrindex = 0;
	} else if (chr->actiontype == ACT_DEAD) {
		chr->act_dead.notifychrindex = 0;
	}
	chr->fadealpha = 255;
	g_SwarmServices.removeChr(chr);
	// counted_kill is left as it was. If the refill then fails, the slot is empty with a delay of
	// 0 and the death poll tries it again on its next pass.
	s.chr = nullptr;
	return 1;
}

void despawnAll(void)
{
	// GPU results refer to the characters about to be removed, so they are discarded first.
	g_SwarmServices.gpuInvalidate();
	s32 freed = 0;
	// Runs over the whole table and not just s_SwarmCount slots, so that a smaller next step
	// leaves no bot behind.
	for (s32 i = 0; i < SWARM_MAX_SLOTS; i++) {
		freed += despawnSlot(i, "despawn_all");
		s_Swarm[i].counted_kill = 0;
	}
	if (freed > 0) {
		sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: despawn_all freed %d chrs (was count=%d)", freed, s_SwarmCount);
	}
	s_SwarmCount = 0;
}

void initAibot(s32 idx, chrdata *chr)
{
	aibot *a = &s_SwarmAibots[idx];
	// This also wipes ammoheld, which is then restored from s_AibotAmmo. The array itself is
	// allocated once for each index on a stage and reused.
	memset(a, 0, sizeof(*a));
	if (!s_SwarmBotConfigInited) {
		memset(&s_SwarmBotConfig, 0, sizeof(s_SwarmBotConfig));
		s_SwarmBotConfig.base.team = 1;
		s_SwarmBotConfig.type = 10;
		s_SwarmBotConfig.difficulty = 5;
		s_SwarmBotConfigInited = 1;
	}
	a->aibotnum = -1;
	a->config = &s_SwarmBotConfig;
	if (!s_AibotAmmo[idx]) {
		s_AibotAmmo[idx] = (s32 *)g_SwarmServices.stageAlloc(kAmmoWords * sizeof(s32));
	}
	a->ammoheld = s_AibotAmmo[idx];
	// The allocation can fail. The record is still filled in, and spawnOneZozevo checks for the
	// null and gives the record back.
	if (a->ammoheld) {
		memset(a->ammoheld, 0, kAmmoWords * sizeof(s32));
	}
	a->followchance = 20;
	a->weaponnum = WEAPON_COMBATKNIFE;
	a->ismeleeweapon = 1;
	a->gunfunc = 0;
	a->command = 1;
	a->attackpropnum = propNumOf(playerProp());
	a->attackingplayernum = -1;
	a->followingplayernum = -1;
	a->dangerouspropnum = -1;
	a->distmode = -1;
	a->lastkilledbyplayernum = -1;
	a->feudplayernum = -1;
	a->random3ttl60 = -1;
	a->realignangleframe = -1;
	a->targetlastseen60 = -1;
	a->lastseenanytarget60 = -1;
	a->punchtimer60[0] = 0;
	a->punchtimer60[1] = -1;
	// Starts the tables with nobody known: no character, no sighting, and a distance of 2 to the
	// power 32 that real distances stay below.
	for (s32 i = 0; i < BOT_MAX_MPCHRS; i++) {
		a->chrnumsbydistanceasc[i] = -1;
		a->chrdistances[i] = 4294967296.0f;
		a->chrsinsight[i] = 0;
		a->chrslastseen60[i] = -1;
		a->chrrooms[i] = -1;
	}
	const f32 rot = chr->model ? g_SwarmServices.modelRotY(chr->model) : 0.0f;
	a->roty = rot;
	a->lookangle = rot;
	a->random1 = rngRandom();
	a->random2 = rngRandom();
	// Divided as f64 so that the 32-bit draw keeps its precision until the final narrowing.
	a->randomfrac = (f32)((f64)rngRandom() / 4294967296.0);
	if (chr->prop) {
		a->defendholdpos = chr->prop->pos;
	}
	a->hillpadnum = -1;
	a->hillcovernum = -1;
	a->lastknownhill = -1;
}

/* The bot's inventory: the record's own from this stage when it has one. */
void initInventory(s32 idx, chrdata *chr)
{
	// Needs chr->aibot to be set already. A reused array is cleared and each entry marked as
	// empty, because it still holds the previous bot's items.
	if (s_AibotItems[idx]) {
		memset(s_AibotItems[idx], 0, sizeof(invitem) * kBotItems);
		for (s32 i = 0; i < kBotItems; i++) {
			s_AibotItems[idx][i].type = INVITEMTYPE_NONE;
		}
		chr->aibot->items = s_AibotItems[idx];
		chr->aibot->maxitems = kBotItems;
		return;
	}
	g_SwarmServices.botinvInit(chr, kBotItems);
	// Remembered so that the next bot with this index on the same stage skips the allocation.
	s_AibotItems[idx] = chr->aibot->items;
}

chrdata *spawnOneZozevo(coord *pos, RoomNum *rooms, s32 teamIdx, f32 *outScale)
{
	const bool cpu = isCpu();
	// CPU bots start on the bot AI list, GPU bots on list 0. The method is read once at the top so
	// that one bot cannot be set up half for each.
	chrdata *chr = g_SwarmServices.allocChr(s_ZozevoBodyNum, s_ZozevoHeadNum, pos, rooms,
		ailistFindById(cpu ? kCpuAiList : 0));
	if (!chr) {
		return nullptr;
	}
	chr->bodynum = (s16)s_ZozevoBodyNum;
	chr->headnum = (s16)(s_ZozevoHeadNum < 0 ? 0 : s_ZozevoHeadNum);
	chr->race = (u8)bodyGetRace(s_ZozevoBodyNum);
	// Slot teams 0 and 1 become the character team values 2 and 4.
	chr->team = teamIdx == 1 ? 4 : 2;
	chr->maxdamage = 4.0f;
	chr->damage = 0.0f;
	const SwarmBotSize size = swarmBotSizeFromDraw(rngRandom());
	chr->radius = size.radius;
	chr->height = size.height;
	if (chr->model) {
		g_SwarmServices.modelScale(chr->model, size.scale);
	}
	if (outScale) {
		*outScale = size.scale;
	}
	chr->hidden |= kSwarmHidden;
	// GPU bots get no bot record: they are returned with a running animation and are moved by
	// gpuStep.
	if (!cpu) {
		chr->myaction = 0;
		if (chr->model) {
			g_SwarmServices.setAnimation(chr->model, ANIM_ZOZEVO_RUNNING, 0, 0.0f, 0.5f, 16.0f);
		}
		return chr;
	}
	const s32 idx = aibotAlloc();
	if (idx < 0) {
		// The character is kept without a record. cpuTargets gives it no target, though its
		// movement loop still includes it because that loop does not ask for an aibot.
		sysLogPrintf(LOG_WARNING, "TESTSCEN.SWARM: aibot pool exhausted -- chr will be passive");
		chr->myaction = 0;
		return chr;
	}
	initAibot(idx, chr);
	chr->aibot = &s_SwarmAibots[idx];
	if (!chr->aibot->ammoheld) {
		// The stage pool is exhausted: no array to write ammunition into.
		s_SwarmAibotInUse[idx] = 0;
		chr->aibot = nullptr;
		sysLogPrintf(LOG_WARNING, "TESTSCEN.SWARM: aibot pool exhausted -- chr will be passive");
		chr->myaction = 0;
		return chr;
	}
	chr->myaction = kBotMainLoop;
	// Must follow the assignment of chr->aibot, since the inventory is attached through it.
	initInventory(idx, chr);
	return chr;
}

f32 randomIn(f32 halfRange)
{
	// Maps a draw onto the range from -halfRange to +halfRange. With 2000, a draw of 0 gives -2000
	// and a draw of 0x80000000 gives 0.
	return ((f32)((f64)rngRandom() / 4294967296.0) * 2.0f - 1.0f) * halfRange;
}

/* A volume candidate around the player, once in the box and once in a box 1.2 times as large. 0 failed, 1 ok, 2 grown. */
s32 placeVolume(const prop *pp, coord *pos, RoomNum *room)
{
	for (s32 attempt = 0; attempt < 2; attempt++) {
		// The second try widens the box from 2000 to 2400 sideways and from 400 to 480 in height.
		// Position and room are set afresh because a failed try may have changed them.
		const f32 grow = attempt ? 1.2f : 1.0f;
		pos->x = pp->pos.x + randomIn(2000.0f * grow);
		pos->y = pp->pos.y + randomIn(400.0f * grow);
		pos->z = pp->pos.z + randomIn(2000.0f * grow);
		*room = pp->rooms[0];
		if (g_SwarmServices.placeCandidate(pos, room)) {
			return attempt + 1;
		}
	}
	return 0;
}

void recordSlot(s32 i, chrdata *chr, f32 scale, const coord &pos, RoomNum room)
{
	// Leaves team_idx alone, so a refilled slot keeps the team it was given when the step began. A
	// null chr records an empty slot.
	swarm_slot_t &s = s_Swarm[i];
	s.chr = chr;
	s.counted_kill = 0;
	s.respawn_delay = 0;
	s.scale_factor = scale;
	s.spawn_pos = pos;
	s.spawn_room = room;
}

void respawnSwarm(s32 count)
{
	const bool volume = swarmTestGetSpawnStrategy() == SWARM_SPAWN_VOLUME;
	despawnAll();
	prop *pp = playerProp();
	if (!pp) {
		sysLogPrintf(LOG_WARNING, "TESTSCEN.SWARM: %s -- no player; skipping", volume ? "respawn_volume" : "respawn_ring");
		return;
	}
	// Keeps the loop inside the slot table whatever count is passed: -5 becomes 0 and 5000 becomes
	// 4096.
	count = count < 0 ? 0 : count > SWARM_MAX_SLOTS ? SWARM_MAX_SLOTS : count;
	s_PlacementOk = s_PlacementGrown = s_PlacementFailed = 0;
	const bool twoTeams = swarmTestGetTeamMode() == SWARM_TEAMS_TWO_TEAMS_PLUS_PLAYER;
	s32 spawned = 0;
	for (s32 i = 0; i < count; i++) {
		swarm_slot_t &s = s_Swarm[i];
		// With two teams the odd slots join team 1 and the even ones team 0, so the sides differ
		// by one bot at most.
		s.team_idx = twoTeams && (i & 1) ? 1 : 0;
		coord pos;
		RoomNum room;
		s32 placed;
		if (volume) {
			placed = placeVolume(pp, &pos, &room);
			if (placed == 1) {
				s_PlacementOk++;
			} else if (placed == 2) {
				s_PlacementGrown++;
			} else {
				// In a volume spawn the counters describe placement alone, so ok, grown and failed
				// add up to count, while spawned can be lower when the character allocation fails.
				s_PlacementFailed++;
				recordSlot(i, nullptr, 0.5f, pp->pos, pp->rooms[0]);
				continue;
			}
		} else {
			pos = swarmRingPosition(i, count, pp->pos);
			room = pp->rooms[0];
			placed = g_SwarmServices.placeCandidate(&pos, &room);
			if (!placed) {
				s_PlacementFailed++;
				recordSlot(i, nullptr, 0.5f, pos, pp->rooms[0]);
				continue;
			}
		}
		RoomNum rooms[2] = {room, -1};
		f32 scale = 0.5f;
		chrdata *chr = spawnOneZozevo(&pos, rooms, s.team_idx, &scale);
		if (chr) {
			spawned++;
			// In a ring spawn a spot counts as ok once its bot exists, so ok equals spawned and a
			// failed allocation is added to failed.
			if (!volume) {
				s_PlacementOk++;
			}
		} else if (!volume) {
			s_PlacementFailed++;
		}
		recordSlot(i, chr, scale, pos, room);
	}
	if (volume) {
		sysLogPrintf(LOG_NOTE,
			"TESTSCEN.SWARM: respawn_volume target=%d spawned=%d ok=%d grown=%d failed=%d at player (%.0f,%.0f,%.0f)",
			count, spawned, s_PlacementOk, s_PlacementGrown, s_PlacementFailed, pp->pos.x, pp->pos.y, pp->pos.z);
	} else {
		sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: respawn_ring target=%d spawned=%d ok=%d failed=%d at player (%.0f,%.0f,%.0f)",
			count, spawned, s_PlacementOk, s_PlacementFailed, pp->pos.x, pp->pos.y, pp->pos.z);
	}
	// The full target is stored even if fewer bots appeared. The death poll fills the gaps: 96
	// empty slots take 6 frames at 16 tries each when all succeed.
	s_SwarmCount = count;
	testScenarioSetCurrentSwarmCount(count);
	s_SwarmRespawnsThisCycle = 0;
}

s32 respawnSlot(s32 i)
{
	swarm_slot_t &s = s_Swarm[i];
	prop *pp = playerProp();
	coord pos;
	RoomNum room;
	if (swarmTestGetSpawnStrategy() == SWARM_SPAWN_VOLUME) {
		// Volume slots draw a new random spot on each refill and do not return to their recorded
		// position.
		if (!pp || !placeVolume(pp, &pos, &room)) {
			s_PlacementFailed++;
			return 0;
		}
	} else {
		// A ring slot first tries the spot it last used. If that is blocked, up to three jittered
		// spots around the player follow, each starting again from the player's room.
		pos = s.spawn_pos;
		room = s.spawn_room;
		if (!g_SwarmServices.placeCandidate(&pos, &room)) {
			bool placed = false;
			for (s32 j = 0; pp && j < 3 && !placed; j++) {
				pos = swarmJitterPosition(i, g_Vars.lvframe60, j, pp->pos);
				room = pp->rooms[0];
				if (g_SwarmServices.placeCandidate(&pos, &room)) {
					placed = true;
					sysLogPrintf(LOG_NOTE,
						"TESTSCEN.SWARM.RESPAWN_JITTER: slot=%d orig=(%.0f,%.0f,%.0f) -> jpos=(%.0f,%.0f,%.0f) attempt=%d", i,
						s.spawn_pos.x, s.spawn_pos.y, s.spawn_pos.z, pos.x, pos.y, pos.z, j);
				}
			}
			if (!placed) {
				s_PlacementFailed++;
				return 0;
			}
		}
	}
	s_PlacementOk++;
	RoomNum rooms[2] = {room, -1};
	f32 scale = 0.5f;
	chrdata *chr = spawnOneZozevo(&pos, rooms, s.team_idx, &scale);
	if (!chr) {
		return 0;
	}
	// Stores the accepted spot, so after a jittered refill the slot comes back to the new position
	// and not to its original place in the ring.
	recordSlot(i, chr, scale, pos, room);
	s_SwarmRespawnsThisCycle++;
	return 1;
}

void deathPollAndRespawn(void)
{
	// Limits the placement work of one frame. A try costs one unit whether or not it succeeds,
	// while a bot replaced at the end of its death delay is not charged.
	s32 budget = kRefillBudget;
	for (s32 i = 0; i < s_SwarmCount; i++) {
		swarm_slot_t &s = s_Swarm[i];
		if (s.chr && swarmLivePropForChr(s.chr)) {
			if (s.counted_kill) {
				// The delay starts at 60 on the poll that sees the death. The next 59 polls bring
				// it down to 1, and the one after that replaces the bot.
				if (s.respawn_delay > 1) {
					s.respawn_delay--;
				} else if (s.respawn_delay == 1) {
					s.respawn_delay = 0;
					despawnSlot(i, "despawn_slot");
					respawnSlot(i);
				}
			} else if (s.chr->actiontype == ACT_DIE || s.chr->actiontype == ACT_DEAD) {
				// Marks the death as counted, so the corpse adds one kill and not one for each
				// frame it lies there.
				s.counted_kill = 1;
				s_SwarmKills++;
				s.respawn_delay = kRespawnDelay;
			}
			continue;
		}
		if (s.chr) {
			// Gone without a death seen: counted as one, then refilled.
			if (!s.counted_kill) {
				s_SwarmKills++;
			}
			// Clears counted_kill as well, so it must come after the test above. The slot then
			// falls through to the refill in the same pass.
			dropStaleSlot(i, "death_poll");
		}
		if (budget > 0) {
			respawnSlot(i);
			budget--;
		}
	}
}

void cyclerTick(void)
{
	s32 dir = 0;
	// When both actions are pressed in one frame, the step forward wins.
	if (g_SwarmServices.actionPressed(0, ACTION_TESTSCEN_CYCLE_COUNT)) {
		dir = 1;
	} else if (g_SwarmServices.actionPressed(0, ACTION_TESTSCEN_CYCLE_PREV)) {
		dir = -1;
	}
	if (!dir) {
		return;
	}
	const s32 prev = s_LadderIdx;
	// The index wraps, so stepping back from the first entry, 4 bots, leads to the last one, 4096.
	s_LadderIdx = swarmLadderStep(s_LadderIdx, dir);
	const s32 target = SWARM_TEST_CYCLE[s_LadderIdx];
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: cycle %s prev_idx=%d -> idx=%d target=%d (alive_was=%d)",
		dir > 0 ? "NEXT" : "PREV", prev, s_LadderIdx, target, swarmTestGetInPlayCount());
	g_SwarmServices.gpuInvalidate();
	respawnSwarm(target);
	g_SwarmServices.gpuInvalidate();
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: post-cycle target=%d actual=%d alive=%d kills=%d", target, s_SwarmCount,
		s_SwarmCount - s_SwarmKills, s_SwarmKills);
	sysLogPrintf(LOG_NOTE, "BENCHMARK.SWARM.%s: SUMMARY count=%d kills=%d frame_avg_ms=%.3f respawns=%d",
		isCpu() ? "CPU" : "GPU", s_SwarmCount, s_SwarmKills,
		s_FrameMsSamples > 0 ? s_FrameMsAcc / (f32)s_FrameMsSamples : 0.0f, s_SwarmRespawnsThisCycle);
	s_FrameMsAcc = 0.0f;
	s_FrameMsSamples = 0;
	// Clearing the reading drops the sample that would span this respawn. Creating thousands of
	// bots takes far longer than a usual frame and would distort the new step's average.
	s_LastPerfCounter = 0;
	s_SwarmKills = 0;
	s_SwarmRespawnsThisCycle = 0;
}

void resolveZozevoAssets(void)
{
	const asset_entry *body = assetCatalogResolve("base:zozevo");
	// The type is checked before ext is read, because that data is valid for the matching kind of
	// asset only.
	if (body && body->type == ASSET_BODY) {
		s_ZozevoBodyNum = body->ext.body.bodynum;
	} else {
		sysLogPrintf(LOG_WARNING, "TESTSCEN.SWARM: 'base:zozevo' body unresolvable; falling back to bodynum %d",
			kFallbackBody);
		s_ZozevoBodyNum = kFallbackBody;
	}
	const asset_entry *head = assetCatalogResolve("base:zozevo_warrior");
	s_ZozevoHeadNum = head && head->type == ASSET_HEAD ? head->ext.head.headnum : -1;
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: resolved zozevo body=%d head=%d", s_ZozevoBodyNum, s_ZozevoHeadNum);
}

void applyPlayerSetup(void)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	// Set again on each tick of the session, so a change made elsewhere does not last beyond the
	// next tick.
	g_CheatsActiveBank0 |= 0x4u | 0x10u;
	p->invincible = 1;
	p->equipallguns = 0;
	if (s_PlayerLoadoutGiven) {
		return;
	}
	s_PlayerLoadoutGiven = 1;
	for (s32 w : s_PowerWeapons) {
		g_SwarmServices.giveWeapon(w);
	}
	g_SwarmServices.equipWeapon(WEAPON_VAZADIRO);
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: applied power-weapon loadout (VAZADIRO/REAPER/DEVASTATOR/SLAYER/VERAVO/RCP120) "
						   "+ bottomless clip + invincible");
	const gunctrl &g = p->gunctrl;
	// The log names hands[1] as L and hands[0] as R.
	sysLogPrintf(LOG_NOTE,
		"TESTSCEN.SWARM.WPN: post-equip player=0 cur_wpn=%d switchto=%d masterload=%d gunloadstate=%d gunmemowner=%d "
		"gunmemtype=%d hands[L].inuse=%d hands[R].inuse=%d hands[L].state=%d hands[R].state=%d equipallguns=%d",
		g.weaponnum, g.switchtoweaponnum, g.masterloadstate, g.gunloadstate, g.gunmemowner, g.gunmemtype,
		p->hands[1].inuse, p->hands[0].inuse, p->hands[1].state, p->hands[0].state,
		p->equipallguns);
}

void logSessionArmed(void)
{
	// The strings are picked by the mode's numeric value, so their order must follow the enums.
	static const char *const kTeam[] = {"sims_vs_players", "2teams+player"};
	static const char *const kVis[] = {"normal", "always_see", "invisible"};
	static const char *const kSpawn[] = {"ring", "volume"};
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: session armed -- method=%s count=%d team=%s vis=%s spawn=%s", methodName(),
		s_SwarmCount, kTeam[swarmTestGetTeamMode()], kVis[swarmTestGetVisMode() % 3], kSpawn[swarmTestGetSpawnStrategy()]);
	char line[256];
	swarmLadderLine(line, sizeof(line));
	sysLogPrintf(LOG_NOTE, "%s", line);
}

void setUpSession(void)
{
	// Must run before respawnSwarm, which builds the bots from the body and head numbers found
	// here.
	resolveZozevoAssets();
	applyPlayerSetup();
	// A set-up on a later stage of the same session finds the bits already the session's own.
	if (s_PriorTeamsEnabledSnapshot == kNoSnapshot) {
		// Saves just this one bit, before it is changed below. Restoring a copy of the whole
		// options word would undo other options changed during the session.
		s_PriorTeamsEnabledSnapshot = (g_MpSetup.options & kOptTeams) ? 1 : 0;
	}
	if (s_PriorBotJumpSnapshot == kNoSnapshot) {
		s_PriorBotJumpSnapshot = (g_MpSetup.options & kOptBotJump) ? 1 : 0;
	}
	if (swarmTestGetTeamMode() == SWARM_TEAMS_TWO_TEAMS_PLUS_PLAYER) {
		g_MpSetup.options |= kOptTeams;
	} else {
		g_MpSetup.options &= ~kOptTeams;
	}
	g_MpSetup.options |= kOptBotJump;
	s_LadderIdx = 0;
	respawnSwarm(SWARM_TEST_CYCLE[0]);
	g_SwarmServices.gpuInvalidate();
	s_SwarmInitialized = 1;
	logSessionArmed();
}

void cpuTargets(prop *pp)
{
	const bool invisible = swarmTestGetVisMode() == SWARM_VIS_INVISIBLE;
	const s32 pnum = propNumOf(pp);
	const s32 now = g_Vars.lvframe60;
	for (s32 i = 0; i < s_SwarmCount; i++) {
		chrdata *chr = s_Swarm[i].chr;
		if (!chr || !chr->aibot || !swarmLivePropForChr(chr)) {
			continue;
		}
		aibot *a = chr->aibot;
		// Three cases: a visible player becomes the target, an invisible one clears it, and with
		// no player in normal visibility the bot keeps what it had.
		if (pp && !invisible) {
			chr->target = (s16)pnum;
			a->attackingplayernum = 0;
			a->command = 1;
			a->attackpropnum = pnum;
			a->targetinsight = 1;
			a->targetlastseen60 = now;
			a->lastseenanytarget60 = now;
			// propNumOf gives -1 without a prop array, and then no sighting is recorded.
			if (pnum >= 0) {
				a->chrsinsight[0] = 1;
				a->chrslastseen60[0] = now;
			}
		} else if (invisible) {
			chr->target = -1;
			a->attackingplayernum = -1;
			a->attackpropnum = -1;
			a->targetinsight = 0;
			a->chrsinsight[0] = 0;
		} else {
			continue;
		}
		chr->hidden |= kSwarmHidden;
	}
	if (pp && !invisible && now % 60 == 0) {
		for (s32 i = 0; i < 4 && i < s_SwarmCount; i++) {
			chrdata *chr = s_Swarm[i].chr;
			if (!chr || !chr->aibot || !swarmLivePropForChr(chr)) {
				continue;
			}
			// The logged distance is horizontal, while the movement loop below passes the full
			// distance including height.
			const f32 dx = chr->prop->pos.x - pp->pos.x;
			const f32 dz = chr->prop->pos.z - pp->pos.z;
			sysLogPrintf(LOG_NOTE,
				"SWARM.AI.DIAG: slot=%d chrnum=%d myaction=%d cmd=%d attackpropnum=%d dist=%.0f tinsight=%d t_seen60=%d", i,
				chr->chrnum, chr->myaction, chr->aibot->command, chr->aibot->attackpropnum, sqrtf(dx * dx + dz * dz),
				chr->aibot->targetinsight, chr->aibot->targetlastseen60);
		}
	}
	// Runs after the target loop so that movement acts on this frame's target. Without a visible
	// player no movement is requested at all.
	if (pp && !invisible) {
		for (s32 i = 0; i < s_SwarmCount; i++) {
			chrdata *chr = s_Swarm[i].chr;
			if (!chr || !swarmLivePropForChr(chr)) {
				continue;
			}
			const f32 dx = chr->prop->pos.x - pp->pos.x;
			const f32 dy = chr->prop->pos.y - pp->pos.y;
			const f32 dz = chr->prop->pos.z - pp->pos.z;
			swarmTestApplyMovementIntent(chr, i, pnum, 1, 1, sqrtf(dx * dx + dy * dy + dz * dz), nullptr);
		}
	}
}

void gpuStep(prop *pp)
{
	if (g_NetMode == 2) {
		return;
	}
	// Without a usable GPU the bots still move through the fallback seek, which needs a player
	// position to head for.
	if (!g_SwarmServices.gpuAvailable()) {
		if (pp) {
			gpu_fallback_seek_tick(&pp->pos);
		}
		return;
	}
	for (s32 i = 0; i < SWARM_MAX_SLOTS; i++) {
		chrdata *chr = s_Swarm[i].chr;
		// Entries beyond the count or without a valid prop are null, so the GPU step is given no
		// stale pointer from an earlier, larger step.
		s_GpuChrs[i] = chr && i < s_SwarmCount && swarmLivePropForChr(chr) ? chr : nullptr;
	}
	// A local copy is passed, with the origin standing in when there is no player. The prop number
	// is then -1.
	coord ppos = pp ? pp->pos : coord{};
	g_SwarmServices.gpuStep(&ppos, s_GpuChrs, s_SwarmCount, (s32)testScenarioActiveMethod(), propNumOf(pp));
}

void logBenchmark(prop *pp)
{
	const s32 inPlay = swarmTestGetInPlayCount();
	const s32 dying = swarmTestGetPendingRespawnCount();
	// The average runs since the last ladder step or stage change, not just over the last 60
	// ticks.
	const f32 avg = s_FrameMsSamples > 0 ? s_FrameMsAcc / (f32)s_FrameMsSamples : 0.0f;
	// Empty is what remains of the target: with a target of 100, 90 in play and 6 dying it is 4.
	// An average of 16.667 ms is reported as about 60 ticks per second.
	sysLogPrintf(LOG_NOTE,
		"BENCHMARK.SWARM.%s: target=%d in_play=%d dying=%d empty=%d kills=%d frame_avg_ms=%.3f ticks_per_sec=%.2f",
		isCpu() ? "CPU" : "GPU", s_SwarmCount, inPlay, dying, s_SwarmCount - inPlay - dying, s_SwarmKills, avg,
		avg > 0.01f ? 1000.0f / avg : 0.0f);
	if (!isCpu()) {
		return;
	}
	for (s32 i = 0; i < s_SwarmCount; i++) {
		chrdata *chr = s_Swarm[i].chr;
		if (!chr || !chr->aibot || chr->chrnum < 0 || !swarmLivePropForChr(chr)) {
			continue;
		}
		const s32 playerTeam = pp && pp->chr ? pp->chr->team : -1;
		sysLogPrintf(LOG_NOTE,
			"TESTSCEN.SWARM.PROBE: slot=%d chrnum=%d team=0x%02x target=%d cmd=%d attackpropnum=%d targetinsight=%d "
			"chrsinsight[0]=%d player_propnum=%d player_team=0x%02x vis=%d teams_en=%d",
			i, chr->chrnum, chr->team, chr->target, chr->aibot->command, chr->aibot->attackpropnum,
			chr->aibot->targetinsight, chr->aibot->chrsinsight[0], propNumOf(pp), playerTeam, swarmTestGetVisMode(),
			(g_MpSetup.options & kOptTeams) ? 1 : 0);
		// One bot is enough for the probe, so the first that qualifies ends the search.
		return;
	}
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM.PROBE: no live swarm chr with aibot (count=%d)", s_SwarmCount);
}

/* The stage load freed the characters: the slots only forget them. */
void forgetSlots(void)
{
	for (swarm_slot_t &s : s_Swarm) {
		s.chr = nullptr;
		s.counted_kill = 0;
		s.respawn_delay = 0;
	}
	// The characters can no longer be asked for their records, so the whole pool is released at
	// once.
	memset(s_SwarmAibotInUse, 0, sizeof(s_SwarmAibotInUse));
	forgetStageMemory();
	s_SwarmCount = 0;
}

} // namespace

SwarmServices g_SwarmServices = kRealServices;

void swarmTestServicesReset(void)
{
	g_SwarmServices = kRealServices;
}

swarm_slot_t *swarmTestSlots(void)
{
	return s_Swarm;
}

prop *swarmLivePropForChr(chrdata *chr)
{
	// These tests come before the pointer comparison because a removed character may have lost its
	// model or prop. The character itself is read, so chr must point to character storage or be
	// null.
	if (!chr || chr->chrnum < 0 || !chr->model || !chr->prop || !g_Vars.props) {
		return nullptr;
	}
	prop *p = chr->prop;
	if (p < g_Vars.props || p >= g_Vars.props + g_Vars.maxprops) {
		return nullptr;
	}
	// The link has to hold in both directions: a prop that was freed and given to another
	// character fails here even though it lies in the array.
	return p->type == PROPTYPE_CHR && p->chr == chr ? p : nullptr;
}

s32 swarmSlotIsLive(s32 slot, chrdata *chr)
{
	return slot >= 0 && slot < SWARM_MAX_SLOTS && swarmLivePropForChr(chr) ? 1 : 0;
}

s32 swarmTestGetLadderIdx(void)
{
	return s_LadderIdx;
}

s32 swarmTestIsInitialized(void)
{
	return s_SwarmInitialized;
}

void swarmTestResetForTest(void)
{
	// Wipes the driver's state without removing characters, and leaves the service table to
	// swarmTestServicesReset.
	memset(s_Swarm, 0, sizeof(s_Swarm));
	memset(s_SwarmAibotInUse, 0, sizeof(s_SwarmAibotInUse));
	forgetStageMemory();
	s_SwarmCount = s_SwarmKills = s_SwarmInitialized = s_SwarmLastStage = 0;
	s_SwarmLogTickAcc = s_SwarmRespawnsThisCycle = s_LadderIdx = 0;
	s_PriorTeamsEnabledSnapshot = s_PriorBotJumpSnapshot = kNoSnapshot;
	s_FrameMsAcc = 0.0f;
	s_FrameMsSamples = 0;
	s_LastPerfCounter = 0;
	s_ZozevoBodyNum = s_ZozevoHeadNum = -1;
	s_PlayerLoadoutGiven = 0;
	s_PlacementOk = s_PlacementGrown = s_PlacementFailed = 0;
	s_SwarmBotConfigInited = 0;
}

extern "C" {

s32 swarmTestGetActiveCount(void)
{
	return s_SwarmCount;
}

s32 swarmTestGetKillCount(void)
{
	return s_SwarmKills;
}

s32 swarmTestGetInPlayCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < s_SwarmCount; i++) {
		// A corpse waiting for its replacement still has a valid prop, so counted_kill is what
		// keeps it out of this number.
		n += s_Swarm[i].chr && !s_Swarm[i].counted_kill && swarmLivePropForChr(s_Swarm[i].chr) ? 1 : 0;
	}
	return n;
}

s32 swarmTestGetPendingRespawnCount(void)
{
	s32 n = 0;
	for (s32 i = 0; i < s_SwarmCount; i++) {
		// Slots that are empty with no delay running are not included; the benchmark line reports
		// those as empty.
		n += s_Swarm[i].counted_kill && s_Swarm[i].respawn_delay > 0 ? 1 : 0;
	}
	return n;
}

s32 swarmTestGetRespawnsThisCycle(void)
{
	return s_SwarmRespawnsThisCycle;
}

void swarmTestRenderHud(void) {}

void swarmTestOnSessionEnd(void)
{
	// Comes first because removal needs the characters and their records intact. After a stage
	// change the slots must already have been forgotten.
	despawnAll();
	g_SwarmServices.gpuInvalidate();
	memset(s_SwarmAibotInUse, 0, sizeof(s_SwarmAibotInUse));
	if (s_PriorTeamsEnabledSnapshot != kNoSnapshot) {
		// Puts back just the saved bit and leaves the other options as they are now. Without a
		// snapshot nothing was changed, so nothing is restored.
		g_MpSetup.options = s_PriorTeamsEnabledSnapshot ? g_MpSetup.options | kOptTeams : g_MpSetup.options & ~kOptTeams;
	}
	if (s_PriorBotJumpSnapshot != kNoSnapshot) {
		g_MpSetup.options =
			s_PriorBotJumpSnapshot ? g_MpSetup.options | kOptBotJump : g_MpSetup.options & ~kOptBotJump;
	}
	s_PriorTeamsEnabledSnapshot = s_PriorBotJumpSnapshot = kNoSnapshot;
	s_SwarmKills = 0;
	s_SwarmRespawnsThisCycle = 0;
	s_SwarmInitialized = 0;
	s_SwarmLogTickAcc = 0;
	s_PlayerLoadoutGiven = 0;
	s_FrameMsAcc = 0.0f;
	s_FrameMsSamples = 0;
	s_LastPerfCounter = 0;
	s_SwarmLastStage = -1;
	// Makes the scenario inactive, so the following ticks return at their first test.
	testScenarioReset();
}

void swarmTestTick(void)
{
	// 1.
	if (!testScenarioIsSwarmActive()) {
		// Catches a scenario that was reset from outside while bots were out. The session end
		// clears both values, so this runs once.
		if (s_SwarmInitialized || s_SwarmCount > 0) {
			swarmTestOnSessionEnd();
		}
		return;
	}
	// 2.
	if (g_StageNum != s_SwarmLastStage) {
		// Read before the flag is cleared. It separates leaving a running session from a newly
		// launched one that is still waiting on a system stage.
		const s32 wasSetUp = s_SwarmInitialized;
		s_SwarmLastStage = g_StageNum;
		s_SwarmInitialized = 0;
		s_SwarmKills = 0;
		s_FrameMsAcc = 0.0f;
		s_FrameMsSamples = 0;
		s_LastPerfCounter = 0;
		s_SwarmLogTickAcc = 0;
		// Has to precede the session end below, which would otherwise try to remove characters
		// that went away with the old stage.
		forgetSlots();
		if (wasSetUp && g_StageNum >= kSystemStageFirst && g_StageNum <= kSystemStageLast) {
			sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: exit to system stage 0x%02x; ending session", g_StageNum);
			swarmTestOnSessionEnd();
			return;
		}
	}
	// 3.
	const u64 now = g_SwarmServices.perfCounter();
	const u64 freq = g_SwarmServices.perfFrequency();
	// The first tick after a reset has no earlier reading and just stores one. The division uses
	// f64 because counter values can exceed what an f32 holds exactly.
	if (s_LastPerfCounter && freq) {
		s_FrameMsAcc += (f32)((f64)(now - s_LastPerfCounter) / (f64)freq * 1000.0);
		s_FrameMsSamples++;
	}
	s_LastPerfCounter = now;
	// 4.
	if (!s_SwarmInitialized) {
		// The stage can be running before its player exists. The set-up is tried again on each
		// tick until there is one to place bots around.
		if (!playerProp()) {
			return;
		}
		setUpSession();
	}
	// 5.
	applyPlayerSetup();
	// 6.
	if (g_SwarmServices.actionPressed(0, ACTION_TESTSCEN_VIS_TOGGLE)) {
		// Handled before the targets are set, so a new mode takes effect in the same frame.
		swarmTestCycleVisMode();
	}
	if (g_SwarmServices.actionPressed(0, ACTION_TESTSCEN_GPU_FULL_TOGGLE)) {
		testScenarioCycleGpuSubmode();
	}
	prop *pp = playerProp();
	// 7. and 8.
	if (isCpu()) {
		cpuTargets(pp);
	} else {
		gpuStep(pp);
	}
	// 9.
	deathPollAndRespawn();
	// Follows the death poll, so the old step's last deaths are counted before the bots are
	// replaced.
	cyclerTick();
	// 10.
	if (++s_SwarmLogTickAcc >= kLogEvery) {
		s_SwarmLogTickAcc = 0;
		logBenchmark(playerProp());
	}
}

} // extern "C"
