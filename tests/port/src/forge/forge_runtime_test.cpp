// Play mode against the real spawn pool, bot manager and logic graph: the
// 41st spawn point dropped and what the pool took, disabled and non-finite
// objects skipped, zones (sphere strict at its radius, box inclusive, one
// teleport on entry, channels, enter and exit events), door opening vectors,
// bot requests with Near Me, remove-all and freeze, the exit that rebuilds
// the pool only when points were injected, and the wave type's placement,
// refusals, timer, modifiers and role names.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "forge.h"
#include "forgecore.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "system.h"

namespace {

// Counts log entries newer than the mark whose text contains the given string. The match is a
// substring, so a shortened message also counts longer lines that contain it, and an entry counts
// once however often the string occurs in it.
s32 countSince(const char *text, u32 since)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		// The strict comparison leaves out the entry that carries the mark's own number, so only
		// later lines count. An index that yields no entry is passed over.
		if (e && e->sequence > since && strstr(e->text, text)) {
			n++;
		}
	}
	return n;
}

// Puts a zeroed player with its own prop into the global current player, so that the runtime reads
// a position the test writes. The globals saved here are the only ones TearDown puts back; a test
// that changes others restores them itself.
struct ForgeRuntime : ::testing::Test {
	player *pl = nullptr;
	prop *pr = nullptr;
	player *prevCurrent = nullptr;
	u32 since = 0;

	// The log mark is taken last, so nothing the two resets log is counted by a test.
	void SetUp() override
	{
		forgeRuntimeResetForTest();
		forgeCoreReset();
		pl = (player *)calloc(1, sizeof(player));
		pr = (prop *)calloc(1, sizeof(prop));
		pl->prop = pr;
		prevCurrent = g_Vars.currentplayer;
		g_Vars.currentplayer = pl;
		since = sysLogEntryGetSequence();
	}
	// Play mode ends while the test player is still current and allocated. The global is put back
	// before the memory is freed, so it never points at freed memory.
	void TearDown() override
	{
		forgeRuntimeExitPlay();
		forgeRuntimeResetForTest();
		g_Vars.currentplayer = prevCurrent;
		free(pl);
		free(pr);
	}
	// Counts from SetUp, not from the previous call: a line expected once stays at 1 for the rest
	// of the test unless it is logged again.
	s32 logged(const char *text) const { return countSince(text, since); }

	forge_object *place(forge_category cat, const char *id, f32 x, f32 y, f32 z)
	{
		forge_object *o = forgeObjectAllocate(cat, id);
		// EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
		// returns void.
		EXPECT_NE(nullptr, o);
		if (o) {
			o->pos[0] = x;
			o->pos[1] = y;
			o->pos[2] = z;
			o->enabled = 1;
		}
		return o;
	}
	// The sizes are half extents measured from the centre: a box at 10 with size 5 spans 5 to 15.
	// For a sphere only hx matters, as its radius.
	forge_object *zone(u8 shape, f32 x, f32 y, f32 z, f32 hx, f32 hy, f32 hz)
	{
		forge_object *o = place(FORGE_CAT_ZONE, "base:zone_trigger", x, y, z);
		o->props.zone.shape = shape;
		o->props.zone.size[0] = hx;
		o->props.zone.size[1] = hy;
		o->props.zone.size[2] = hz;
		return o;
	}
	// Moves the player and runs one zone tick. A teleporter may overwrite the position in that
	// same tick, so afterwards the prop holds the result and not necessarily the arguments.
	void at(f32 x, f32 y, f32 z)
	{
		pr->pos = coord{x, y, z};
		forgeRuntimeTickZones();
	}
};

TEST_F(ForgeRuntime, FortyOneSpawnPointsCollectFortyAndTheExitRebuildsThePool)
{
	for (s32 i = 0; i < 41; i++) {
		forge_object *o = place(FORGE_CAT_SPAWN_POINT, "base:spawn_player", (f32)i * 50.0f, 0.0f, 0.0f);
		o->props.spawn.facing_deg = 90.0f;
	}
	// A 42nd point, disabled. If it were counted against the capacity there would be two drop
	// messages instead of the one expected below.
	forge_object *off = place(FORGE_CAT_SPAWN_POINT, "base:spawn_player", 1.0f, 2.0f, 3.0f);
	off->enabled = 0;
	forgeRuntimeEnterPlay();
	EXPECT_EQ(1, logged("dropped -- pool full"));
	// How many points the pool accepts is left open between 1 and 40, but the log line must name
	// the same number as the getter, out of the 40 collected.
	const s32 took = forgeRuntimeSpawnInjected();
	EXPECT_GT(took, 0);
	EXPECT_LE(took, 40);
	EXPECT_EQ(1, logged(("GRID.RUNTIME: injected " + std::to_string(took) + "/40 forge spawn points into pool").c_str()));
	EXPECT_EQ(1, logged("GRID.RUNTIME: enterPlay -- spawns=40 bots=0 weapons=0 props=0 zones=0 deferred=0"));
	// Handles follow the collected points, not the ones the pool took, so this is 40 even when
	// fewer were injected.
	EXPECT_EQ(40, forgeRuntimeHandleCount());
	forgeRuntimeExitPlay();
	EXPECT_EQ(1, logged("GRID.RUNTIME: spawn pool rebuilt (forge points flushed)"));
	EXPECT_EQ(0, forgeRuntimeHandleCount());
	// Without spawn points nothing is rebuilt.
	forgeCoreReset();
	place(FORGE_CAT_ZONE, "base:zone_trigger", 0, 0, 0);
	forgeRuntimeEnterPlay();
	forgeRuntimeExitPlay();
	// Still 1, the line from the first exit: the count runs over the whole test, so a second
	// rebuild would make it 2.
	EXPECT_EQ(1, logged("GRID.RUNTIME: spawn pool rebuilt (forge points flushed)"));
}

TEST_F(ForgeRuntime, AnExitAfterAStageLoadOnlyDropsItsHandles)
{
	// The fixture does not restore the stage number or the frame counter, so both are kept here
	// and put back at the end.
	const s32 prevStage = g_StageNum;
	const s32 prevFrame = g_Vars.lvframenum;
	g_StageNum = 0x26;
	g_Vars.lvframenum = 500;
	place(FORGE_CAT_SPAWN_POINT, "base:spawn_player", 0, 0, 0);
	forgeRuntimeEnterPlay();
	ASSERT_GT(forgeRuntimeSpawnInjected(), 0);
	// The first frame of the next stage: the old stage's pools and props are gone.
	g_StageNum = 0x24;
	// The frame counter falls from 500 to 1 and the stage number differs, which is how the exit
	// can tell that a stage was loaded since play began.
	g_Vars.lvframenum = 1;
	forgeRuntimeExitPlay();
	EXPECT_EQ(1, logged("GRID.RUNTIME: exitPlay after a stage load -- dropping 1 handles"));
	EXPECT_EQ(0, logged("GRID.RUNTIME: spawn pool rebuilt"));
	// All three numbers are zero because the handle was forgotten, not released: what it referred
	// to belonged to the old stage.
	EXPECT_EQ(1, logged("GRID.RUNTIME: exitPlay -- freed=0 bots_removed=0 spawns_flushed=0"));
	EXPECT_EQ(0, forgeRuntimeHandleCount());
	g_StageNum = prevStage;
	g_Vars.lvframenum = prevFrame;
}

TEST_F(ForgeRuntime, NonFiniteObjectsAreSkippedWithTheirUid)
{
	forge_object *bad = place(FORGE_CAT_ZONE, "base:zone_trigger", NAN, 0, 0);
	// The first object has its bad number in the position, this one in the size, so both fields
	// have to be checked. The third zone is finite and is the one that remains in the count.
	forge_object *bad2 = zone(FORGE_ZONE_SHAPE_BOX, 0, 0, 0, INFINITY, 1, 1);
	zone(FORGE_ZONE_SHAPE_BOX, 0, 0, 0, 1, 1, 1);
	forgeRuntimeEnterPlay();
	EXPECT_EQ(1, forgeRuntimeZoneCount());
	EXPECT_EQ(1, logged(("GRID.RUNTIME: object uid=" + std::to_string(bad->uid) + " has a non-finite").c_str()));
	EXPECT_EQ(1, logged(("GRID.RUNTIME: object uid=" + std::to_string(bad2->uid) + " has a non-finite").c_str()));
}

TEST_F(ForgeRuntime, SphereIsStrictAtItsRadiusAndABoxIncludesItsFaces)
{
	// The radius is the first size, 100. The other two are set to 999 so that using them by
	// mistake would put the player inside at distance 100.
	forge_object *sphere = zone(FORGE_ZONE_SHAPE_SPHERE, 0, 0, 0, 100, 999, 999);
	forgeCopyStr(sphere->props.zone.channel_on_enter, "lit", 64);
	forgeCopyStr(sphere->props.zone.channel_on_exit, "dark", 64);
	forgeRuntimeEnterPlay();
	ASSERT_EQ(1, forgeRuntimeZoneCount());
	at(100, 0, 0);
	// A channel named by a zone does not exist until the zone sets it, so a null result means that
	// the event has not fired.
	EXPECT_EQ(nullptr, forgeChannelFind("lit"));
	at(99, 0, 0);
	ASSERT_NE(nullptr, forgeChannelFind("lit"));
	EXPECT_EQ(1, forgeChannelFind("lit")->state);
	// Distance 100 equals the radius and counts as outside, so stepping from 99 to 100 is an exit.
	at(100, 0, 0);
	ASSERT_NE(nullptr, forgeChannelFind("dark"));
	EXPECT_EQ(1, forgeChannelFind("dark")->state);

	forgeRuntimeExitPlay();
	forgeCoreReset();
	forge_object *box = zone(FORGE_ZONE_SHAPE_BOX, 10, 10, 10, 5, 5, 5);
	forgeCopyStr(box->props.zone.channel_on_enter, "boxed", 64);
	forgeRuntimeEnterPlay();
	at(15.01f, 10, 10);
	EXPECT_EQ(nullptr, forgeChannelFind("boxed"));
	// A corner of the box, which spans 5 to 15 on each axis: x and y lie on upper faces and z on a
	// lower one, so both ends of the range are shown to be inclusive.
	at(15, 15, 5);
	EXPECT_NE(nullptr, forgeChannelFind("boxed"));
}

TEST_F(ForgeRuntime, TeleporterMovesThePlayerOnceAndEventsFireOnEntryAndExit)
{
	forge_object *target = place(FORGE_CAT_PROP, "base:prop_crate_small", 500, 20, -300);
	// The zone finds its destination by uid, so a disabled object that play mode does not spawn
	// still works as one.
	target->enabled = 0; // only a destination
	forge_object *tele = zone(FORGE_ZONE_SHAPE_BOX, 0, 0, 0, 10, 10, 10);
	tele->props.zone.type = FORGE_ZONE_TELEPORTER;
	tele->props.zone.teleport_target_uid = target->uid;
	// The logic graph sees both events: each sets a channel of its own.
	forge_logic_node *enter = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_PLAYER_ENTER);
	// The event node is tied to this zone by uid; the exit node below is tied to the same one.
	enter->target_uid_a = tele->uid;
	forge_logic_node *setIn = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
	forgeCopyStr(setIn->param_text_a, "entered", 128);
	setIn->param_int_a = 1;
	forgeLogicWireCreate(enter->uid, setIn->uid, 0, 0);
	forge_logic_node *leave = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_PLAYER_EXIT);
	leave->target_uid_a = tele->uid;
	forge_logic_node *setOut = forgeLogicNodeAllocate(FORGE_LOGIC_ACTION, FORGE_OP_SET_CHANNEL);
	forgeCopyStr(setOut->param_text_a, "left", 128);
	setOut->param_int_a = 1;
	forgeLogicWireCreate(leave->uid, setOut->uid, 0, 0);

	forgeRuntimeEnterPlay();
	// One tick does both: it fires the entry event and moves the player to the target.
	at(1, 1, 1);
	EXPECT_EQ(500.0f, pr->pos.x);
	EXPECT_EQ(-300.0f, pr->pos.z);
	ASSERT_NE(nullptr, forgeChannelFind("entered"));
	// The jump out of the zone is not an exit yet. It is noticed on the next tick, when the new
	// position is tested.
	EXPECT_EQ(nullptr, forgeChannelFind("left"));
	// Out at the target: the exit fires; back in only after a real entry again.
	forgeRuntimeTickZones();
	EXPECT_NE(nullptr, forgeChannelFind("left"));
	EXPECT_EQ(500.0f, pr->pos.x);
}

// One door direction and yaw in degrees, with the opening vector and the type value expected for
// them.
struct DoorCase {
	u8 dir;
	f32 yaw;
	f32 x, y, z;
	u16 type;
};

TEST_F(ForgeRuntime, DoorOpeningFollowsDirectionAndYaw)
{
	// Sideways slides turn with the yaw: left is -x at yaw 0 and -z at yaw 90, and right at 90 is
	// the opposite, +z. Sliding up is +y at yaw 45 and has type 4. A swing door and the unknown
	// direction 9 both give 100 along x, although their yaws are not zero.
	const DoorCase cases[] = {
		{FORGE_DOOR_SLIDE_LEFT, 90, 0, 0, -100, 0},
		{FORGE_DOOR_SLIDE_LEFT, 0, -100, 0, 0, 0},
		{FORGE_DOOR_SLIDE_RIGHT, 90, 0, 0, 100, 0},
		{FORGE_DOOR_SLIDE_UP, 45, 0, 100, 0, 4},
		{FORGE_DOOR_SWING, 90, 100, 0, 0, 0},
		{9, 30, 100, 0, 0, 0},
	};
	for (const DoorCase &k : cases) {
		coord v{};
		u16 type = 0;
		forgeRuntimeDoorVector(k.dir, k.yaw, &v, &type);
		// The tolerance absorbs the rounding of sine and cosine: at 90 degrees the float cosine is
		// not exactly 0.
		EXPECT_NEAR(k.x, v.x, 0.05f) << (int)k.dir << " " << k.yaw;
		EXPECT_NEAR(k.y, v.y, 0.05f) << (int)k.dir << " " << k.yaw;
		EXPECT_NEAR(k.z, v.z, 0.05f) << (int)k.dir << " " << k.yaw;
		EXPECT_EQ(k.type, type);
	}
}

TEST_F(ForgeRuntime, NearMeClampsTheDistanceInFrontOfThePlayer)
{
	pr->pos = coord{100, 50, 200};
	pl->vv_theta = 90.0f; // facing -x
	chrdata chrs[3] = {};
	prop props[3] = {};
	// Distances are limited to 100 through 5000. With the player at x=100 facing -x, the three
	// requests end at x=-1400, x=0 and x=-4900.
	const f32 radii[3] = {1500, 20, 9000};
	const f32 want[3] = {1500, 100, 5000};
	for (s32 i = 0; i < 3; i++) {
		chrs[i].prop = &props[i];
		// The runtime looks a bot up by its index in this global table, so a zeroed character with
		// a prop is enough to be moved.
		g_MpBotChrPtrs[i] = &chrs[i];
		forgeRuntimeTeleportBotNearPlayer(i, radii[i]);
		EXPECT_NEAR(100.0f - want[i], props[i].pos.x, 0.5f) << i;
		EXPECT_EQ(50.0f, props[i].pos.y);
		EXPECT_NEAR(200.0f, props[i].pos.z, 0.5f) << i;
	}
	// The entries point at local variables and must be cleared before the function returns, or the
	// table would keep dangling pointers.
	for (s32 i = 0; i < 3; i++) {
		g_MpBotChrPtrs[i] = nullptr;
	}
	EXPECT_EQ(1, logged("GRID.RUNTIME: Spawn Near Me -- teleported aibotnum=2 to (-4900,50,200) (radius=5000 from player yaw=90deg)"));
}

TEST_F(ForgeRuntime, BotRequestsAreConsumedCountedOnlyWhenTheyExistAndFreezeFollowsTheSettings)
{
	forgeRuntimeEnterPlay();
	forge_bot_settings *b = forgeBotSettings();
	b->spawn_mode = FORGE_BOT_SPAWN_NEAR_ME;
	// Three active requests and one frozen make four, the number of times each bot line is
	// expected below. One tick handles them all.
	b->pending_add_active = 3;
	b->pending_add_frozen = 1;
	b->all_frozen = 1;
	forgeRuntimeTick();
	EXPECT_EQ(0, b->pending_add_active);
	EXPECT_EQ(0, b->pending_add_frozen);
	EXPECT_EQ(1, g_BotUpdatesDisabled);
	// Each request reached the bot manager. The harness has no character pool, so no
	// simulant exists: none is counted and each configuration slot is free again (31 reused).
	EXPECT_EQ(4, logged("slot=31 chrnum=0 body='base:body_varek' at (0,0,0)"));
	EXPECT_EQ(4, logged("slot=31 -- no simulant was created"));
	EXPECT_EQ(0, forgeRuntimeBotsSpawned());
	EXPECT_EQ(0, b->active_count);
	EXPECT_EQ(0, b->frozen_count);
	// An empty body id marks the configuration slot as free, which is why all four requests could
	// use slot 31.
	EXPECT_EQ('\0', g_BotConfigsArray[31].base.body_id[0]);
	b->pending_remove_all = 1;
	b->all_frozen = 0;
	forgeRuntimeTick();
	EXPECT_EQ(0, b->pending_remove_all);
	EXPECT_EQ(0, b->active_count);
	EXPECT_EQ(0, b->frozen_count);
	// The flag follows the setting both ways: 1 while all_frozen was set, 0 one tick after it was
	// cleared.
	EXPECT_EQ(0, g_BotUpdatesDisabled);
	EXPECT_EQ(0, forgeRuntimeBotsSpawned());
}

TEST_F(ForgeRuntime, WaveZeroPlacesTenEnemiesInThePattern)
{
	forge_object *centre = place(FORGE_CAT_ZONE, "base:zone_trigger", 1000, 5, 2000);
	forge_gametype *g = forgeGameType();
	g->num_waves = 2;
	forge_wave &w = g->waves[0];
	w.in_use = 1;
	w.enemy_count = 10;
	w.enemy_scale = 1.5f;
	w.enemy_health_mult = 2.0f;
	w.intermission_sec = 12.0f;
	w.is_boss = 1;
	w.spawn_zone_uid = centre->uid;
	forgeCopyStr(w.enemy_catalog_id, "base:ai_guard_zozevo", 48);
	const s32 before = forgeObjectCount();
	forgeGametypeTriggerWave(0);
	EXPECT_EQ(0, forgeGametypeCurrentWaveIndex());
	EXPECT_EQ(1, forgeGametypeWaveActive());
	EXPECT_EQ(12.0f, forgeGametypeIntermissionTimer());
	ASSERT_EQ(before + 10, forgeObjectCount());
	// Each row holds eight enemies, 16 units apart, with the sign of x alternating: enemy 3 is at
	// +48 and enemy 4 at -64. Enemy 8 starts the next row at x offset 0 and z offset 16.
	const f32 dx[10] = {0, 16, -32, 48, -64, 80, -96, 112, 0, 16};
	const f32 dz[10] = {0, 0, 0, 0, 0, 0, 0, 0, 16, 16};
	s32 k = 0;
	// Walks the table in slot order and skips the centre zone. The comparison relies on the
	// enemies having been allocated in pattern order.
	for (s32 i = 0; i < FORGE_MAX_OBJECTS && k < 10; i++) {
		const forge_object *o = forgeObjectGet(i);
		if (!o->in_use || o->category != FORGE_CAT_AI) {
			continue;
		}
		EXPECT_EQ(1000.0f + dx[k], o->pos[0]) << k;
		EXPECT_EQ(5.0f, o->pos[1]) << k;
		EXPECT_EQ(2000.0f + dz[k], o->pos[2]) << k;
		EXPECT_EQ(2.0f, o->props.ai.health_mult);
		EXPECT_STREQ("Wave Boss", o->props.ai.boss_name);
		EXPECT_EQ(1.5f, o->props.ai.boss_scale);
		k++;
	}
	EXPECT_EQ(10, k);
	EXPECT_EQ(1, logged("GRID.WAVE: spawn wave 0 count=10 scale=1.50 hp=2.00 at (1000,5,2000) boss=1"));
	// Invalid and unused indexes change nothing.
	forgeGametypeTriggerWave(-1);
	// Index 2 equals num_waves and is out of range, while index 1 is in range but its record is
	// not in use. The two get different messages.
	forgeGametypeTriggerWave(2);
	forgeGametypeTriggerWave(1);
	EXPECT_EQ(1, logged("GRID.WAVE: invalid index -1"));
	EXPECT_EQ(1, logged("GRID.WAVE: invalid index 2"));
	EXPECT_EQ(1, logged("GRID.WAVE: index 1 not in use"));
	EXPECT_EQ(0, forgeGametypeCurrentWaveIndex());
	EXPECT_EQ(before + 10, forgeObjectCount());
	// The timer runs down to 0; reset clears the wave.
	forgeGametypeTick(5.0f);
	// 12 seconds less 5 leaves 7; the next tick of 50 stops at 0 instead of going negative.
	EXPECT_EQ(7.0f, forgeGametypeIntermissionTimer());
	forgeGametypeTick(50.0f);
	EXPECT_EQ(0.0f, forgeGametypeIntermissionTimer());
	forgeGametypeReset();
	EXPECT_EQ(-1, forgeGametypeCurrentWaveIndex());
	EXPECT_EQ(0, forgeGametypeWaveActive());
}

TEST_F(ForgeRuntime, ModifiersLogInBitOrderAndRolesHaveNames)
{
	// The mask is 0x89, with bits 0, 3 and 7 set, so three modifiers are logged and FAST_MOVE is
	// not.
	forgeGametypeApplyModifiers(0x81 | 0x08);
	EXPECT_EQ(1, logged("GRID.GT: modifier LOW_GRAVITY"));
	EXPECT_EQ(1, logged("GRID.GT: modifier NO_RADAR"));
	EXPECT_EQ(1, logged("GRID.GT: modifier TEAM_SHUFFLE"));
	EXPECT_EQ(0, logged("GRID.GT: modifier FAST_MOVE"));
	// Six roles have names. Values 6 and 200 are beyond them and give a question mark, so the
	// lookup has to check its range.
	const char *names[] = {"None", "Infection", "VIP", "Juggernaut", "Horde Defender", "Gun-Game Hunter", "?"};
	for (s32 i = 0; i < 7; i++) {
		EXPECT_STREQ(names[i], forgeGametypeRoleName((forge_gametype_role)i));
	}
	EXPECT_STREQ("?", forgeGametypeRoleName((forge_gametype_role)200));
}

TEST_F(ForgeRuntime, UnresolvedPropsAndPadsAreCountedAndWarned)
{
	forge_object *crate = place(FORGE_CAT_PROP, "base:no_such_prop", 1, 2, 3);
	forge_object *pad = place(FORGE_CAT_WEAPON_PAD, "base:pad_pistol", 0, 0, 0);
	pad->props.weapon_pad.weapon_id[0] = '\0';
	forge_object *door = place(FORGE_CAT_INTERACTABLE, "base:door_slide_single", 0, 0, 0);
	forgeRuntimeEnterPlay();
	EXPECT_EQ(1, logged(("uid=" + std::to_string(crate->uid)).c_str()) >= 1 ? 1 : 0);
	EXPECT_EQ(1, logged(("GRID.RUNTIME: weapon pad uid=" + std::to_string(pad->uid) + " has no weapon_id").c_str()));
	EXPECT_GE(logged(("uid=" + std::to_string(door->uid)).c_str()), 1);
	// The totals count objects handled, not objects that came to exist: the pad without a weapon
	// counts as a weapon, and the crate and the door both count as props.
	EXPECT_EQ(1, logged("GRID.RUNTIME: enterPlay -- spawns=0 bots=0 weapons=1 props=2 zones=0 deferred=0"));
	EXPECT_EQ(nullptr, forgeRuntimeFindPropByUid(crate->uid));
	EXPECT_EQ(nullptr, forgeRuntimeFindDoorByUid(door->uid));
	// Uid 0 belongs to no object and must not match an empty handle.
	EXPECT_EQ(nullptr, forgeRuntimeFindPropByUid(0));
}

} // namespace
