// The swarm driver over characters of the test's own: the session set-up
// with four ringed bots, the loadout and the ladder line; ladder steps both
// ways with their summary; a kill counted once and replaced 60 ticks later
// in its slot; 16 refills a tick; a vanished prop counted and refilled;
// the option bits given back at the session end and on a system stage; no
// GPU step on a network client and the seek without a GPU; the benchmark
// lines every 60 ticks; the visibility and GPU toggles; one ammunition
// array per record and stage. The behaviour hooks: the leap range and
// gate, the shot interval, flat ground never pinned or traced, the shot
// counter read once, and the fallback seek.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <set>
#include <vector>

#include "actionmap.h"
#include "assetcatalog.h"
#include "framesvc.h"
#include "launchsvc.h"
#include "qvmain.h"
#include "swarm_gpu_svc.h"
#include "swarmtest.h"
#include "swarmtest_driver.h"
#include "system.h"
#include "testscen.h"
#include "game/bot.h"
#include "game/cheats.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"

namespace {

constexpr s32 kPool = SWARM_MAX_SLOTS + 64;
constexpr s32 kStage = 0x43;

s32 countSince(const char *text, u32 since)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && e->sequence > since && strstr(e->text, text)) {
			n++;
		}
	}
	return n;
}

const LogEntry *lastSince(const char *text, u32 since)
{
	const LogEntry *found = nullptr;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const LogEntry *e = sysLogEntryGet(i);
		if (e && e->sequence > since && strstr(e->text, text)) {
			found = e;
		}
	}
	return found;
}

// The world the fakes hand out: prop 0 is the player's, props from 1 the bots'.
struct World {
	std::vector<prop> props = std::vector<prop>(kPool + 1);
	std::vector<chrdata> chrs = std::vector<chrdata>(kPool);
	std::vector<u8> used = std::vector<u8>(kPool);
	std::vector<u8> modelBytes = std::vector<u8>(sizeof(model) * 2);
	std::vector<s32> stageMemory = std::vector<s32>(kPool * 128);
	size_t stageUsed = 0;
	s32 cursor = 0;
	player me{};
	std::set<s32> pressed;
	s32 placeOk = 1;
	s32 allocs = 0;
	s32 stageAllocs = 0;
	s32 stageAllocFail = 0;
	s32 removes = 0;
	s32 gpuOk = 1;
	s32 gpuSteps = 0;
	s32 gpuStepCount = -1;
	s32 leapOk = 1;
	s32 leaps = 0;
	s32 rayCasts = 0;
	f32 rayFrac = 0.5f;
	s32 contacts = 0;
	s32 damages = 0;
	s16 anim = -1;
	s32 animSets = 0;
	u64 perf = 0;
};

World *w = nullptr;

model *dummyModel()
{
	return (model *)w->modelBytes.data();
}

s32 fakePressed(s32 player, s32 action)
{
	return player == 0 && w->pressed.count(action) ? 1 : 0;
}
u64 fakePerf(void)
{
	return w->perf += 1000;
}
u64 fakeFreq(void)
{
	return 60000;
}
s32 fakeGive(s32)
{
	return 1;
}
void fakeEquip(s32) {}
chrdata *fakeAllocChr(s32, s32, coord *pos, RoomNum *rooms, u8 *)
{
	// Round the pool, so a removed character's memory is not handed out again at once.
	for (s32 n = 0; n < kPool; n++) {
		const s32 i = w->cursor;
		w->cursor = (w->cursor + 1) % kPool;
		if (!w->used[i]) {
			w->used[i] = 1;
			chrdata *chr = &w->chrs[i];
			memset((void *)chr, 0, sizeof(*chr));
			prop *p = &w->props[1 + i];
			memset((void *)p, 0, sizeof(*p));
			p->type = PROPTYPE_CHR;
			p->chr = chr;
			p->pos = *pos;
			p->rooms[0] = rooms[0];
			p->rooms[1] = -1;
			chr->prop = p;
			chr->model = dummyModel();
			chr->chrnum = (s16)(100 + i);
			chr->surface_up[1] = 1.0f;
			w->allocs++;
			return chr;
		}
	}
	return nullptr;
}
s32 fakePlace(coord *, RoomNum *)
{
	return w->placeOk;
}
void fakeRemove(chrdata *chr)
{
	w->removes++;
	chr->prop->type = 0;
	chr->prop->chr = nullptr;
	w->used[chr - w->chrs.data()] = 0;
}
void fakeBeginDead(chrdata *chr)
{
	chr->actiontype = ACT_DEAD;
}
void fakeBotinv(chrdata *chr, s32 maxitems)
{
	chr->aibot->items = (invitem *)(w->stageMemory.data() + w->stageUsed);
	w->stageUsed += 64;
	chr->aibot->maxitems = (s8)maxitems;
	w->stageAllocs++;
}
void *fakeStageAlloc(u32 len)
{
	if (w->stageAllocFail) {
		return nullptr;
	}
	w->stageAllocs++;
	void *p = w->stageMemory.data() + w->stageUsed;
	w->stageUsed += (len + 3) / 4;
	return p;
}
void fakeScale(model *, f32) {}
f32 fakeRotY(model *)
{
	return 0.0f;
}
void fakeSetAnim(model *, s16 anim, s32, f32, f32, f32)
{
	w->anim = anim;
	w->animSets++;
}
s16 fakeAnimNum(model *)
{
	return w->anim;
}
s32 fakeGpuOk(void)
{
	return w->gpuOk;
}
void fakeGpuStep(coord *, chrdata **chrs, s32 count, s32, s32)
{
	w->gpuSteps++;
	w->gpuStepCount = 0;
	for (s32 i = 0; i < SWARM_MAX_SLOTS; i++) {
		w->gpuStepCount += chrs[i] ? 1 : 0;
	}
	(void)count;
}
void fakeGpuInvalidate(void) {}
s32 fakeWallAhead(chrdata *, const coord *)
{
	return 0;
}
s32 fakeLeap(chrdata *)
{
	w->leaps++;
	return w->leapOk;
}
f32 fakeRay(const coord *, const coord *, const RoomNum *, coord *)
{
	w->rayCasts++;
	return w->rayFrac;
}
s32 fakeContact(chrdata *chr, const coord *pos, const RoomNum *, f32)
{
	w->contacts++;
	chr->prop->pos = *pos;
	return 1;
}
void fakeDamage(chrdata *, f32, coord *, gset *, prop *, s32)
{
	w->damages++;
}
s32 fakeSetPos(chrdata *chr, coord *pos, RoomNum *, f32, s32)
{
	chr->prop->pos = *pos;
	return 1;
}

struct SwarmDriver : ::testing::Test {
	World world;
	u32 since = 0;
	s32 prevStage = 0;
	s32 prevNet = 0;
	u32 prevCheats = 0;
	u32 prevOptions = 0;

	void SetUp() override
	{
		w = &world;
		prevStage = g_StageNum;
		prevNet = g_NetMode;
		prevCheats = g_CheatsActiveBank0;
		prevOptions = g_MpSetup.options;
		g_NetMode = 0;
		g_StageNum = kStage;
		swarmTestResetForTest();
		swarmTestResetModesForTest();
		swarmHooksResetForTest();
		testScenarioReset();
		g_SwarmServices = SwarmServices{fakePressed, fakePerf, fakeFreq, fakeGive, fakeEquip, fakeAllocChr, fakePlace,
			fakeRemove, fakeBeginDead, fakeBotinv, fakeStageAlloc, fakeScale, fakeRotY, fakeSetAnim, fakeAnimNum, fakeGpuOk,
			fakeGpuStep, fakeGpuInvalidate, fakeWallAhead, fakeLeap, fakeRay, fakeContact, fakeDamage, fakeSetPos};
		prop &pp = world.props[0];
		pp.type = PROPTYPE_PLAYER;
		pp.pos = {{{0.0f, 0.0f, 0.0f}}};
		pp.rooms[0] = 1;
		pp.rooms[1] = -1;
		world.me.prop = &pp;
		g_Vars.props = world.props.data();
		g_Vars.maxprops = (s32)world.props.size();
		g_Vars.currentplayer = &world.me;
		g_Vars.lvframe60 = 1;
		assetCatalogInit();
		assetCatalogClear();
		ASSERT_NE(nullptr, assetCatalogRegisterMap("base:mp_felicity", kStage, ""));
		testScenarioSetMatchStartForTest([]() -> s32 { return 0; });
		since = sysLogEntryGetSequence();
	}
	void TearDown() override
	{
		testScenarioReset();
		testScenarioSetMatchStartForTest(nullptr);
		swarmTestResetForTest();
		swarmTestResetModesForTest();
		swarmHooksResetForTest();
		swarmTestServicesReset();
		assetCatalogClear();
		g_Vars.props = nullptr;
		g_Vars.maxprops = 0;
		g_Vars.currentplayer = nullptr;
		g_StageNum = prevStage;
		g_NetMode = prevNet;
		g_CheatsActiveBank0 = prevCheats;
		g_MpSetup.options = prevOptions;
		w = nullptr;
	}

	void launch(s32 scen) { ASSERT_EQ(1, testScenarioLaunch(scen, nullptr)); }
	void tick(s32 n = 1)
	{
		for (s32 i = 0; i < n; i++) {
			swarmTestTick();
			g_Vars.lvframe60++;
			w->pressed.clear();
		}
	}
	void press(s32 action)
	{
		w->pressed.insert(action);
		tick();
	}
	s32 logged(const char *text) const { return countSince(text, since); }
	chrdata *slotChr(s32 i) { return swarmTestSlots()[i].chr; }
};

TEST_F(SwarmDriver, SessionArmsWithFourBotsTheLoadoutAndTheLadderOnceAPlayerExists)
{
	launch(TESTSCEN_SWARM_CPU);
	g_Vars.currentplayer->prop = nullptr;
	tick(3);
	EXPECT_EQ(0, swarmTestIsInitialized()) << "no player prop: the tick ends before the set-up";
	EXPECT_EQ(0, world.allocs);
	world.me.prop = &world.props[0];
	tick();
	ASSERT_EQ(1, swarmTestIsInitialized());
	EXPECT_EQ(4, swarmTestGetActiveCount());
	EXPECT_EQ(4, swarmTestGetInPlayCount());
	EXPECT_EQ(4, testScenarioGetCurrentSwarmCount());
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: session armed -- method=CPU count=4 team=sims_vs_players vis=always_see "
						"spawn=ring"));
	EXPECT_EQ(1, logged("TESTSCEN.SWARM.LADDER: STEPS=23 entries=[4,8,16,32,48,64,128,256,512,768,1024,1280,1536,"
						"1792,2048,2304,2560,2816,3072,3328,3584,3840,4096]"));
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: respawn_ring target=4 spawned=4 ok=4 failed=0 at player (0,0,0)"));
	EXPECT_EQ(1, logged("'base:zozevo' body unresolvable; falling back to bodynum 61"));
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: applied power-weapon loadout"));
	EXPECT_EQ(1, world.me.invincible);
	EXPECT_EQ(0x14u, g_CheatsActiveBank0 & 0x14u);
	for (s32 i = 0; i < 4; i++) {
		chrdata *chr = slotChr(i);
		ASSERT_NE(nullptr, chr);
		EXPECT_EQ(1, swarmTestIsSwarmChr(chr));
		ASSERT_NE(nullptr, chr->aibot);
		EXPECT_EQ(41, chr->myaction);
		EXPECT_EQ(0, chr->target) << "the player's prop number";
		EXPECT_EQ(0, chr->aibot->attackpropnum);
		EXPECT_EQ(1, chr->aibot->targetinsight);
		EXPECT_EQ(2, chr->team);
		EXPECT_FLOAT_EQ(4.0f, chr->maxdamage);
		EXPECT_GE(chr->radius, 10.0f);
		EXPECT_LE(chr->radius, 19.0f);
	}
	// The loadout is given once a session; the set-up is not repeated on later ticks.
	tick(5);
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: applied power-weapon loadout"));
	EXPECT_EQ(1, logged("session armed"));
}

TEST_F(SwarmDriver, LadderStepsBothWaysRespawnTheSwarmAndLogTheirSummary)
{
	launch(TESTSCEN_SWARM_CPU);
	tick();
	press(ACTION_TESTSCEN_CYCLE_COUNT);
	EXPECT_EQ(8, swarmTestGetActiveCount());
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: cycle NEXT prev_idx=0 -> idx=1 target=8 (alive_was=4)"));
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: despawn_all freed 4 chrs (was count=4)"));
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: post-cycle target=8 actual=8 alive=8 kills=0"));
	EXPECT_EQ(1, logged("BENCHMARK.SWARM.CPU: SUMMARY count=8 kills=0 frame_avg_ms="));
	press(ACTION_TESTSCEN_CYCLE_PREV);
	press(ACTION_TESTSCEN_CYCLE_PREV);
	EXPECT_EQ(22, swarmTestGetLadderIdx()) << "PREV from the start wraps";
	EXPECT_EQ(4096, swarmTestGetActiveCount());
	EXPECT_EQ(4096, swarmTestGetInPlayCount());
	EXPECT_EQ(1, logged("cycle PREV prev_idx=0 -> idx=22 target=4096"));
	// Every record is taken; the pool hands out no more.
	EXPECT_EQ(0, logged("aibot pool exhausted"));
}

TEST_F(SwarmDriver, AKillIsCountedOnceAndReplacedSixtyTicksLaterInItsSlot)
{
	launch(TESTSCEN_SWARM_CPU);
	tick();
	chrdata *victim = slotChr(2);
	victim->actiontype = ACT_DIE;
	tick();
	EXPECT_EQ(1, swarmTestGetKillCount());
	EXPECT_EQ(1, swarmTestGetPendingRespawnCount());
	EXPECT_EQ(3, swarmTestGetInPlayCount());
	tick(59);
	EXPECT_EQ(1, swarmTestGetKillCount()) << "counted once while dying";
	EXPECT_EQ(victim, slotChr(2)) << "not yet replaced";
	EXPECT_EQ(0, swarmTestGetRespawnsThisCycle());
	const s32 removes = world.removes;
	tick();
	EXPECT_EQ(removes + 1, world.removes);
	ASSERT_NE(nullptr, slotChr(2));
	EXPECT_EQ(0, swarmTestSlots()[2].counted_kill);
	EXPECT_EQ(4, swarmTestGetInPlayCount());
	EXPECT_EQ(0, swarmTestGetPendingRespawnCount());
	EXPECT_EQ(1, swarmTestGetRespawnsThisCycle());
	EXPECT_EQ(1, swarmTestGetKillCount());
	EXPECT_EQ(ACT_DEAD, victim->actiontype) << "a dying bot is made dead before it is removed";
}

TEST_F(SwarmDriver, EmptySlotsRefillSixteenATick)
{
	launch(TESTSCEN_SWARM_CPU);
	tick();
	// The ladder step to 64 finds no place for anyone.
	press(ACTION_TESTSCEN_CYCLE_COUNT); // 8
	press(ACTION_TESTSCEN_CYCLE_COUNT); // 16
	press(ACTION_TESTSCEN_CYCLE_COUNT); // 32
	press(ACTION_TESTSCEN_CYCLE_COUNT); // 48
	world.placeOk = 0;
	w->pressed.insert(ACTION_TESTSCEN_CYCLE_COUNT);
	swarmTestTick();
	w->pressed.clear();
	ASSERT_EQ(64, swarmTestGetActiveCount());
	EXPECT_EQ(0, swarmTestGetInPlayCount());
	EXPECT_EQ(1, logged("respawn_ring target=64 spawned=0 ok=0 failed=64"));
	world.placeOk = 1;
	for (s32 want : {16, 32, 48, 64, 64}) {
		tick();
		EXPECT_EQ(want, swarmTestGetInPlayCount());
	}
	EXPECT_EQ(64, swarmTestGetRespawnsThisCycle());
}

TEST_F(SwarmDriver, AVanishedPropIsCountedAsAKillAndRefilled)
{
	launch(TESTSCEN_SWARM_CPU);
	tick();
	chrdata *gone = slotChr(1);
	gone->prop->type = 0; // freed by someone else, no death seen
	tick();
	EXPECT_EQ(1, swarmTestGetKillCount());
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: death_poll dropped stale slot=1"));
	ASSERT_NE(nullptr, slotChr(1));
	EXPECT_NE(gone, slotChr(1));
	EXPECT_EQ(4, swarmTestGetInPlayCount());
	tick(5);
	EXPECT_EQ(1, swarmTestGetKillCount()) << "counted once";
}

TEST_F(SwarmDriver, TheSessionEndGivesTheOptionBitsBack)
{
	struct Case {
		const char *how;
		u32 before;
	} cases[] = {{"scenario reset", 0x2u}, {"system stage", 0x10000000u}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.how);
		g_MpSetup.options = c.before | 0x100u;
		launch(TESTSCEN_SWARM_CPU);
		tick();
		EXPECT_EQ(0u, g_MpSetup.options & 0x2u) << "teams off for sims against players";
		EXPECT_NE(0u, g_MpSetup.options & 0x10000000u);
		// Another stage of the same session sets the swarm up again; the bits saved stay the first ones.
		const s32 removes = world.removes;
		g_StageNum = kStage + 1;
		tick();
		EXPECT_EQ(removes, world.removes) << "the stage load freed the last stage's bots: none is removed again";
		EXPECT_EQ(1, swarmTestIsInitialized());
		EXPECT_EQ(4, swarmTestGetInPlayCount());
		if (strcmp(c.how, "system stage") == 0) {
			g_StageNum = 0x5a;
			tick();
			EXPECT_EQ(1, logged("TESTSCEN.SWARM: exit to system stage 0x5a; ending session"));
			EXPECT_EQ(TESTSCEN_NONE, testScenarioActive());
		} else {
			testScenarioReset();
			tick();
		}
		g_StageNum = kStage;
		EXPECT_EQ(c.before | 0x100u, g_MpSetup.options);
		EXPECT_EQ(0, swarmTestIsInitialized());
		EXPECT_EQ(0, swarmTestGetActiveCount());
	}
	// Two teams turn the bit on for the session.
	g_MpSetup.options = 0;
	swarmTestSetTeamMode(1);
	launch(TESTSCEN_SWARM_CPU);
	tick();
	EXPECT_EQ(0x2u, g_MpSetup.options & 0x2u);
	EXPECT_EQ(4, slotChr(1)->team) << "odd slots are the second team";
	EXPECT_EQ(2, slotChr(0)->team);
	swarmTestOnSessionEnd();
	EXPECT_EQ(0u, g_MpSetup.options);
}

TEST_F(SwarmDriver, GpuMethodsStepOnlyOffAClientAndSeekWithoutAGpu)
{
	launch(TESTSCEN_SWARM_GPU);
	tick();
	ASSERT_EQ(4, swarmTestGetActiveCount());
	EXPECT_EQ(1, logged("method=GPU_FULL count=4"));
	EXPECT_EQ(nullptr, slotChr(0)->aibot) << "GPU bots run no bot AI";
	EXPECT_EQ(ANIM_ZOZEVO_RUNNING, world.anim);
	EXPECT_EQ(1, world.gpuSteps);
	EXPECT_EQ(4, world.gpuStepCount);
	g_NetMode = 2;
	const coord before = slotChr(0)->prop->pos;
	world.gpuOk = 0;
	tick(3);
	EXPECT_EQ(1, world.gpuSteps) << "a client steps no bot";
	EXPECT_FLOAT_EQ(before.x, slotChr(0)->prop->pos.x);
	g_NetMode = 0;
	tick();
	EXPECT_EQ(1, world.gpuSteps);
	const f32 dx = slotChr(0)->prop->pos.x - before.x;
	const f32 dz = slotChr(0)->prop->pos.z - before.z;
	EXPECT_NEAR(5.0f, sqrtf(dx * dx + dz * dz), 1e-3f) << "the fallback seek";
	// The sub-method toggle switches in a GPU swarm.
	press(ACTION_TESTSCEN_GPU_FULL_TOGGLE);
	EXPECT_EQ(SWARM_METHOD_GPU_POS_ONLY, testScenarioActiveMethod());
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: GPU sub-method -> GPU_POS_ONLY"));
}

TEST_F(SwarmDriver, BenchmarkLinesEverySixtyTicksAddUpToTheTarget)
{
	launch(TESTSCEN_SWARM_CPU);
	tick(59);
	EXPECT_EQ(0, logged("BENCHMARK.SWARM.CPU: target="));
	slotChr(3)->actiontype = ACT_DEAD;
	tick();
	EXPECT_EQ(1, logged("BENCHMARK.SWARM.CPU: target=4 in_play=3 dying=1 empty=0 kills=1 frame_avg_ms=16.667 "
						"ticks_per_sec=60.00"));
	EXPECT_EQ(1, logged("TESTSCEN.SWARM.PROBE: slot=0 chrnum="));
	EXPECT_EQ(1, logged("player_propnum=0 player_team=0xffffffff vis=1 teams_en=0"));
	world.placeOk = 0;
	slotChr(0)->prop->type = 0;
	tick(60);
	const LogEntry *e = lastSince("BENCHMARK.SWARM.CPU: target=", since);
	ASSERT_NE(nullptr, e);
	s32 target = 0, inPlay = 0, dying = 0, empty = 0;
	ASSERT_EQ(4, sscanf(strstr(e->text, "target="), "target=%d in_play=%d dying=%d empty=%d", &target, &inPlay, &dying,
				  &empty));
	EXPECT_EQ(4, target);
	EXPECT_EQ(2, inPlay);
	EXPECT_EQ(target, inPlay + dying + empty);
	EXPECT_EQ(2, logged("BENCHMARK.SWARM.CPU: target="));
}

TEST_F(SwarmDriver, TogglesChangeVisibilityAndIgnoreTheGpuSwitchInACpuSwarm)
{
	launch(TESTSCEN_SWARM_CPU);
	tick();
	press(ACTION_TESTSCEN_VIS_TOGGLE);
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: visibility mode -> INVISIBLE"));
	EXPECT_EQ(-1, slotChr(0)->target);
	EXPECT_EQ(-1, slotChr(0)->aibot->attackpropnum);
	EXPECT_EQ(0, slotChr(0)->aibot->targetinsight);
	press(ACTION_TESTSCEN_GPU_FULL_TOGGLE);
	EXPECT_EQ(SWARM_METHOD_CPU, testScenarioActiveMethod());
	EXPECT_EQ(1, logged("TESTSCEN.SWARM: GPU_FULL toggle ignored (scen=2 not GPU swarm)"));
	press(ACTION_TESTSCEN_VIS_TOGGLE);
	EXPECT_EQ(0, slotChr(0)->target) << "normal visibility targets the player again";
}

TEST_F(SwarmDriver, EachRecordTakesItsStageMemoryOnceAndAFailureLeavesTheBotPassive)
{
	launch(TESTSCEN_SWARM_CPU);
	tick();
	EXPECT_EQ(8, world.stageAllocs) << "an ammunition array and an inventory for each of four";
	press(ACTION_TESTSCEN_CYCLE_COUNT);
	press(ACTION_TESTSCEN_CYCLE_PREV);
	press(ACTION_TESTSCEN_CYCLE_COUNT);
	EXPECT_EQ(16, world.stageAllocs) << "records 0-7 reuse theirs";
	world.stageAllocFail = 1;
	press(ACTION_TESTSCEN_CYCLE_COUNT); // 16: records 8-15 have nothing yet
	EXPECT_EQ(8, logged("TESTSCEN.SWARM: aibot pool exhausted -- chr will be passive"));
	EXPECT_EQ(nullptr, slotChr(12)->aibot);
	EXPECT_EQ(0, slotChr(12)->myaction);
	EXPECT_NE(nullptr, slotChr(3)->aibot);
}

// [SECTION] behaviour hooks

struct SwarmHooks : SwarmDriver {
	chrdata *bot = nullptr;
	void SetUp() override
	{
		SwarmDriver::SetUp();
		launch(TESTSCEN_SWARM_GPU);
		tick();
		bot = slotChr(0);
		ASSERT_NE(nullptr, bot);
		bot->race = 1;
	}
};

TEST_F(SwarmHooks, LeapsStartOnlyFrom200To550AndThroughTheGate)
{
	struct Case {
		f32 range;
		s32 leaps;
	} cases[] = {{199.0f, 0}, {551.0f, 0}, {200.0f, 1}, {550.0f, 1}};
	s32 frame = 1000;
	for (const Case &c : cases) {
		frame += 100; // a multiple of 4: slot 0 passes the gate of 4 bots
		g_Vars.lvframe60 = frame;
		const s32 leaps = world.leaps;
		EXPECT_EQ(c.leaps, swarmTestApplyMovementIntent(bot, 0, 0, 1, 0, c.range, nullptr)) << c.range;
		EXPECT_EQ(leaps + c.leaps, world.leaps) << c.range;
	}
	EXPECT_EQ(1, logged("SKJUMP.SWARM: chrnum=100 slot=0 dist=200 frame=1300"));
	EXPECT_EQ(1, logged("SWARM.BEHAVIOR.JUMP: chrnum=100 slot=0 source=CPU dist=550 frame=1400"));
	// Within 60 frames of a leap, and off the gate's phase, no new one.
	g_Vars.lvframe60 = 1440;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 1, 0, 300.0f, nullptr));
	g_Vars.lvframe60 = 1461;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 1, 0, 300.0f, nullptr));
	g_Vars.lvframe60 = 1464;
	const f32 vel[3] = {1.0f, 0.0f, 0.0f};
	EXPECT_EQ(1, swarmTestApplyMovementIntent(bot, 0, 0, 1, 0, 300.0f, vel));
	EXPECT_EQ(1, logged("source=GPU dist=300 frame=1464"));
	// Another race never leaps; a bot outside the slots does nothing.
	bot->race = 0;
	g_Vars.lvframe60 = 2000;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 1, 1, 300.0f, nullptr));
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, SWARM_MAX_SLOTS, 0, 1, 1, 300.0f, nullptr));
	bot->prop->type = 0;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 1, 1, 300.0f, nullptr));
}

TEST_F(SwarmHooks, AShotAtFrame100BlocksTheNextUntil130AndCountsOnce)
{
	chrdata target{};
	prop &tp = world.props[kPool];
	tp.type = PROPTYPE_CHR;
	tp.chr = &target;
	const s32 tpnum = kPool;
	g_Vars.lvframe60 = 100;
	EXPECT_EQ(1, swarmTestApplyAiDecision(bot, 0, tpnum, 0, 1, 1));
	for (s32 f : {101, 129}) {
		g_Vars.lvframe60 = f;
		EXPECT_EQ(0, swarmTestApplyAiDecision(bot, 0, tpnum, 0, 1, 1)) << f;
	}
	g_Vars.lvframe60 = 130;
	EXPECT_EQ(1, swarmTestApplyAiDecision(bot, 0, tpnum, 0, 1, 1));
	EXPECT_EQ(2, world.damages);
	EXPECT_EQ(2, swarmTestGetAndResetGpuAiFireCount());
	EXPECT_EQ(0, swarmTestGetAndResetGpuAiFireCount()) << "the second read";
	// A prop number outside the array or a prop without a character takes no shot.
	g_Vars.lvframe60 = 500;
	EXPECT_EQ(0, swarmTestApplyAiDecision(bot, 0, g_Vars.maxprops, 0, 1, 1));
	tp.chr = nullptr;
	EXPECT_EQ(0, swarmTestApplyAiDecision(bot, 0, tpnum, 0, 1, 1));
	// The animation follows the key and is not restarted while it plays; a leaping bot keeps its own.
	const s32 sets = world.animSets;
	swarmTestApplyAiDecision(bot, 0, tpnum, 0, 0, 2);
	EXPECT_EQ(0x34c, world.anim);
	swarmTestApplyAiDecision(bot, 0, tpnum, 0, 0, 2);
	EXPECT_EQ(sets + 1, world.animSets);
	bot->actiontype = ACT_SKJUMP;
	swarmTestApplyAiDecision(bot, 0, tpnum, 0, 0, 0);
	EXPECT_EQ(0x34c, world.anim);
	bot->actiontype = 0;
	swarmTestApplyAiDecision(bot, 0, tpnum, 0, 0, 7);
	EXPECT_EQ(175, world.anim);
}

TEST_F(SwarmHooks, FlatGroundIsNeverPinnedOrTracedAndAWallIs)
{
	g_Vars.lvframe60 = 40;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 0, 1, 900.0f, nullptr));
	g_Vars.lvframe60 = 100;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 0, 1, 900.0f, nullptr));
	EXPECT_EQ(0, world.rayCasts);
	EXPECT_EQ(0, world.contacts);
	EXPECT_EQ(0, logged("SURFACE_LOCO."));
	// On a wall the bot is pinned to the hit and traced every 30 frames.
	bot->surface_up[0] = 1.0f;
	bot->surface_up[1] = 0.0f;
	bot->radius = 10.0f;
	bot->height = 60.0f;
	EXPECT_EQ(1, swarmTestApplyMovementIntent(bot, 0, 0, 0, 1, 900.0f, nullptr));
	EXPECT_EQ(1, world.contacts);
	EXPECT_EQ(1, logged("SURFACE_LOCO.PIN: chrnum=100 slot=0 horiz_up=1.00"));
	EXPECT_EQ(1, logged("SWARM.BEHAVIOR.SURFACE: chrnum=100 slot=0 source=CPU blend=0 pin=1 vel=(0.00,0.00,0.00)"));
	g_Vars.lvframe60 = 129;
	swarmTestApplyMovementIntent(bot, 0, 0, 0, 1, 900.0f, nullptr);
	EXPECT_EQ(0, logged("SURFACE_LOCO.TRACE"));
	g_Vars.lvframe60 = 130;
	swarmTestApplyMovementIntent(bot, 0, 0, 0, 1, 900.0f, nullptr);
	EXPECT_EQ(1, logged("SURFACE_LOCO.TRACE: chrnum=100 slot=0"));
	EXPECT_EQ(1, logged("SURFACE_LOCO.PIN:")) << "the pin line once per 60 frames";
	// A cast that hits nothing, or a contact that would clip, pins nothing.
	world.rayFrac = 1.0f;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 0, 1, 900.0f, nullptr));
	world.rayFrac = 0.1f;
	EXPECT_EQ(0, swarmTestApplyMovementIntent(bot, 0, 0, 0, 1, 900.0f, nullptr));
	EXPECT_EQ(1, logged("SURFACE_LOCO.PIN_INTERSECT: chrnum=100 slot=0 intersect_frac=0.10"));
}

TEST_F(SwarmHooks, TheFallbackSeekClosesFiveUnitsATickAndLeavesTheCloseAndTheDead)
{
	for (s32 i = 1; i < 4; i++) {
		slotChr(i)->actiontype = ACT_DEAD;
	}
	bot->prop->pos = {{{12.0f, 30.0f, 0.0f}}};
	const coord player = {{{0.0f, 0.0f, 0.0f}}};
	const coord deadAt = slotChr(1)->prop->pos;
	gpu_fallback_seek_tick(&player);
	EXPECT_FLOAT_EQ(7.0f, bot->prop->pos.x);
	EXPECT_FLOAT_EQ(30.0f, bot->prop->pos.y);
	gpu_fallback_seek_tick(&player);
	gpu_fallback_seek_tick(&player);
	EXPECT_FLOAT_EQ(0.0f, bot->prop->pos.x);
	bot->prop->pos = {{{0.5f, 30.0f, 0.5f}}};
	gpu_fallback_seek_tick(&player);
	EXPECT_FLOAT_EQ(0.5f, bot->prop->pos.x);
	EXPECT_FLOAT_EQ(deadAt.x, slotChr(1)->prop->pos.x);
}

} // namespace
