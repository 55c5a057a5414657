/*
 * The action state machine: a frame without time, the sleep throttle and
 * alertness, the network client's suppression, the stack guard's skip and
 * watermark lines, the corpse census with its lists and allowance, the
 * automatic cutscene and the orders queries.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "chrtick.h"
#include "framesvc.h"
#include "game/bot.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "log_fixture.h"

// Declared by hand with C linkage, so the type here has to match the definition. A value of 1
// together with g_NetMode 2 makes the game a co-op client's.
extern "C" u8 g_NetGameMode;

using namespace qvtest;

namespace {

/* Guards standing after their first frame. */
std::vector<chrdata *> standing(ChrTickWorld &w, s32 n)
{
	std::vector<chrdata *> out;
	for (s32 i = 0; i < n; i++) {
		// Character numbers and pads both advance with i, so no two guards share either. A test
		// that adds its own character must pick values outside these runs, as the player numbered
		// 90 does.
		out.push_back(w.create(10 + i, ChrTickWorld::CROWD_PAD + i));
		EXPECT_NE(out.back(), nullptr);
	}
	w.frame();
	return out;
}

/* The corpses of list that were asked to fade now, or once off screen. */
std::vector<chrdata *> fadingNow(const std::vector<chrdata *> &list)
{
	std::vector<chrdata *> out;
	for (chrdata *c : list) {
		// A knocked-out character counts as well as a dead one, since both can be told to fade at
		// once through act_dead.
		if ((c->actiontype == ACT_DEAD || c->actiontype == ACT_DRUGGEDKO) && c->act_dead.fadenow) {
			out.push_back(c);
		}
	}
	return out;
}

// Accepts only ACT_DEAD: a knocked-out character is turned into a dead one before it is marked to
// fade unseen.
std::vector<chrdata *> fadingWhenUnseen(const std::vector<chrdata *> &list)
{
	std::vector<chrdata *> out;
	for (chrdata *c : list) {
		if (c->actiontype == ACT_DEAD && c->act_dead.fadewheninvis) {
			out.push_back(c);
		}
	}
	return out;
}

// Clears all of act_dead, so a fade mark found later was set by the census under test. Bit 0x80 of
// the prop flags is what marks it as on screen. CHRH2_SPAWNED is only ever added here, never
// removed.
void makeCorpse(chrdata *chr, bool onscreen, bool spawned = false)
{
	chr->actiontype = ACT_DEAD;
	chr->act_dead = {};
	chr->act_dead.fadetimer60 = -1;
	chr->prop->flags = onscreen ? 0x80 : 0;
	if (spawned) {
		chr->hidden2 |= CHRH2_SPAWNED;
	}
}

} // namespace

TEST(ChraTick, AFrameWithoutTimeTicksNothingNotEvenTimers)
{
	ChrTickWorld w;
	chrdata *g = standing(w, 1)[0];
	// With the timer switched on, an unchanged timer60 shows that the frame was skipped and not
	// merely that the timer was off.
	g->hidden |= CHRH_TIMERON;
	const s32 timer = g->timer60, sound = g->soundtimer, talk = g->talktimer;
	const s32 ai = chrTickCalls().aiexecuted;
	w.frame(0);
	EXPECT_EQ(g->timer60, timer);
	EXPECT_EQ(g->soundtimer, sound);
	EXPECT_EQ(g->talktimer, talk);
	EXPECT_EQ(chrTickCalls().aiexecuted, ai);
	// Clears any sleep left, so that the AI is due in the very next frame.
	g->sleep = 0;
	w.frame();
	EXPECT_EQ(g->timer60, timer + 1);
	EXPECT_EQ(chrTickCalls().aiexecuted, ai + 1);
}

TEST(ChraTick, ASimulantsOwnTimerRunsInSixtiethsOnlyWhenTimePasses)
{
	ChrTickWorld w;
	chrdata *g = standing(w, 1)[0];
	aibot bot = {};
	bot.unk030 = 301;
	g->aibot = &bot;
	w.frame(0);
	EXPECT_EQ(bot.unk030, 301u);
	w.frame(8);
	// 240ths are divided by 4: 8 of them add 2 to 301. The default frame after this adds 1.
	EXPECT_EQ(bot.unk030, 303u) << "8 240ths are 2 60ths";
	w.frame();
	EXPECT_EQ(bot.unk030, 304u);
	// bot is declared after w and so is destroyed first; w must not be torn down with a guard that
	// still points to it.
	g->aibot = nullptr;
}

// Alertness 64 still sleeps and 65 is the first value that wakes. CHRC_ALWAYSTICK gets the same
// result with no alertness at all.
TEST(ChraTick, ASleepingGuardWakesOnlyAboveAlertness64)
{
	struct Case {
		u8 alertness;
		u32 chrflags;
		s32 want; /* AI runs in 10 frames of a 100-frame sleep */
	} cases[] = {
		{64, 0, 0},
		{65, 0, 10},
		{0, CHRC_ALWAYSTICK, 10},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.alertness);
		ChrTickWorld w;
		chrdata *g = standing(w, 1)[0];
		g->alertness = c.alertness;
		g->chrflags |= c.chrflags;
		// Ten times longer than the frames run, so the sleep cannot end by itself during the test;
		// 90 must remain.
		g->sleep = 100;
		const s32 ai = chrTickCalls().aiexecuted;
		for (s32 i = 0; i < 10; i++) {
			w.frame();
		}
		EXPECT_EQ(chrTickCalls().aiexecuted - ai, c.want);
		if (c.want == 0) {
			EXPECT_EQ(g->sleep, 90) << "the sleep counts down by the frame step";
		}
	}
}

TEST(ChraTick, ANetworkClientOfACoopGameRunsNoGuardAiButKeepsTimersAndSaysSoOnce)
{
	ChrTickWorld w;
	chrdata *g = standing(w, 1)[0];
	g->hidden |= CHRH_TIMERON;
	const s32 timer = g->timer60;
	const s32 ai = chrTickCalls().aiexecuted;
	// Taken after the setup, so that only lines logged by the three client frames are counted.
	LogMark mark;
	g_NetMode = 2;
	g_NetGameMode = 1;
	for (s32 i = 0; i < 3; i++) {
		w.frame();
	}
	// Both modes go back to 0 before the last part, which needs the same guard in a game that is
	// not a client's.
	g_NetMode = 0;
	g_NetGameMode = 0;
	EXPECT_EQ(chrTickCalls().aiexecuted, ai);
	EXPECT_EQ(g->timer60, timer + 3);
	EXPECT_EQ(mark.count("NET: NPC AI suppressed on client (server-authoritative)"), 1u);
	g->sleep = 0;
	w.frame();
	EXPECT_EQ(chrTickCalls().aiexecuted, ai + 1) << "a host or solo game runs it again";
}

// The faked stack is 8 MiB, so 512 KiB (0x80000) are left at depth 0x780000, which still ticks;
// one byte deeper is skipped. The warning starts just past the half, 0x400000. A skipped tick logs
// its own line and no watermark.
TEST(ChraTick, TheStackGuardSkipsWithUnder512KiBLeftAndWarnsPastHalfTheStack)
{
	ChrTickWorld w;
	chrdata *g = standing(w, 1)[0];
	const uintptr_t savedbase = g_ChrTickStackBase;
	const u32 savedsize = g_ChrTickStackSize;
	g_ChrTickStackBase = 0x7fff00000000ull;
	g_ChrTickStackSize = 0x800000;
	// The maximum carries over from case to case, and the depths rise, so each tick that is
	// allowed sets a new one.
	g_ChrTickMaxStackUsed = 0;

	struct Case {
		u32 depth;
		bool skipped, watermark;
	} cases[] = {
		{0x100000, false, false},
		{0x400001, false, true},
		{0x780000, false, true},  /* exactly 512 KiB left */
		{0x780001, true, false},
		{0x900000, true, false},  /* past the end: nothing left */
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.depth);
		// Replaces the measured depth, so the limits can be tested to the byte without using up
		// real stack.
		g_ChrTickStackDepthOverride = c.depth;
		LogMark mark;
		const s32 ai = chrTickCalls().aiexecuted;
		g->sleep = 0;
		// Called directly and not through w.frame(), so exactly one character ticks and logs for
		// each case.
		chraTick(g);
		EXPECT_EQ(chrTickCalls().aiexecuted - ai, c.skipped ? 0 : 1);
		const auto skips = mark.matching("FIX-A.1: chraTick SKIPPED");
		const auto marks = mark.matching("FIX-A.4: chr stack watermark HIGH");
		// These must be ASSERTs: the code below indexes the first element of each list.
		ASSERT_EQ(skips.size(), c.skipped ? 1u : 0u);
		ASSERT_EQ(marks.size(), c.watermark ? 1u : 0u);
		if (c.skipped) {
			// The subtraction is unsigned and would wrap past the end of the stack, so 0x900000
			// must report 0. For 0x780001 it gives 524287, one under the limit.
			const u32 remaining = c.depth >= 0x800000 ? 0 : 0x800000 - c.depth;
			char want[128];
			snprintf(want, sizeof(want), "stack remaining=%u bytes (used=%u, limit=524288)", remaining, c.depth);
			EXPECT_NE(skips[0].find(want), std::string::npos) << skips[0];
		}
		if (c.watermark) {
			char want[96];
			// The percentage is rounded down: 0x780000 of 0x800000 is 93.75 and is logged as 93.
			snprintf(want, sizeof(want), "used=%u/8388608 bytes (%u%%)", c.depth, (u32)((u64)c.depth * 100 / 0x800000));
			EXPECT_NE(marks[0].find(want), std::string::npos) << marks[0];
		}
	}
	// The two deeper cases were skipped and left the maximum alone.
	EXPECT_EQ(g_ChrTickMaxStackUsed, 0x780000u);

	// With the override back at 0, depths are measured from the real stack again.
	g_ChrTickStackDepthOverride = 0;
	g_ChrTickStackBase = savedbase;
	g_ChrTickStackSize = savedsize;
}

TEST(ChraTick, TheRealStackDepthIsMeasuredFromTheRecordedTop)
{
	chrTickStackInit();
	ASSERT_NE(g_ChrTickStackBase, 0u);
	EXPECT_GE(g_ChrTickStackSize, 512u * 1024) << "the main thread's real stack";
	const u32 depth = chrTickStackDepth();
	// The measuring call runs deeper than the recorded top, so a depth of 0 would mean that the
	// top was not recorded properly.
	EXPECT_GT(depth, 0u);
	EXPECT_LT(depth, g_ChrTickStackSize);
}

TEST(ChraTickBg, SpawnedCorpsesKeepNineListedAndTheTenthFadesOneOfTen)
{
	ChrTickWorld w(12);
	std::vector<chrdata *> g = standing(w, 10);
	for (s32 i = 0; i < 9; i++) {
		makeCorpse(g[i], false, true);
	}
	rngSetSeed(99);
	chraTickBg();
	EXPECT_TRUE(fadingNow(g).empty()) << "eight corpses and one more fade nothing";

	makeCorpse(g[9], false, true);
	rngSetSeed(99);
	// Repeats the draw that chraTickBg will make: the same seed, then one number modulo the ten
	// corpses. This holds only while that is its first draw after seeding and its list keeps the
	// order of creation.
	const u32 pick = rngRandom() % 10;
	rngSetSeed(99);
	chraTickBg();
	const std::vector<chrdata *> fading = fadingNow(g);
	ASSERT_EQ(fading.size(), 1u);
	EXPECT_EQ(fading[0], g[pick]) << "the random one of the ten";
}

// The allowance is 5, less the living on screen, less 2 for a step of 8. With 3 alive and a step
// of 1 it is 2, so one of the three corpses fades; with 4 alive and a step of 8 it would be -1 and
// counts as 0.
TEST(ChraTickBg, TheOnScreenAllowanceIsFiveLessAliveLessALongFrameNeverBelowZero)
{
	struct Case {
		s32 alive;
		s32 lvupdate60;
		size_t fadednow;
	} cases[] = {
		{3, 8, 3},  /* 5 - 3 - 2 = 0: every on-screen corpse fades */
		{4, 8, 3},  /* clamped at 0, not -1 */
		{3, 1, 1},  /* 2 allowed, the third fades */
		{0, 1, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.alive << " alive, step " << c.lvupdate60);
		ChrTickWorld w(12);
		std::vector<chrdata *> g = standing(w, c.alive + 3);
		for (s32 i = 0; i < c.alive; i++) {
			// The living guards must be flagged as on screen, because they are what uses up the
			// allowance.
			g[i]->prop->flags = 0x80;
		}
		for (s32 i = c.alive; i < c.alive + 3; i++) {
			makeCorpse(g[i], true);
		}
		// Set after standing() has run its frame and right before the call, so the census reads
		// the step of this case.
		g_Vars.lvupdate60 = c.lvupdate60;
		chraTickBg();
		EXPECT_EQ(fadingNow(g).size(), c.fadednow);
	}
}

TEST(ChraTickBg, OffScreenCorpsesPastFourAreMadeDeadAndFadeWhenUnseen)
{
	ChrTickWorld w(12);
	std::vector<chrdata *> g = standing(w, 6);
	for (s32 i = 0; i < 5; i++) {
		makeCorpse(g[i], false);
	}
	// The on-screen corpse belongs to the other allowance. It must not enter the draw, which is
	// why the pick below is modulo 5 and not 6.
	makeCorpse(g[5], true);
	g[2]->actiontype = ACT_DRUGGEDKO;
	rngSetSeed(5);
	const u32 pick = rngRandom() % 5;
	rngSetSeed(5);
	chraTickBg();
	const std::vector<chrdata *> fading = fadingWhenUnseen(g);
	ASSERT_EQ(fading.size(), 1u);
	EXPECT_EQ(fading[0], g[pick]);
	EXPECT_EQ(g[2]->actiontype, pick == 2 ? ACT_DEAD : ACT_DRUGGEDKO) << "only a knocked-out one is made dead first";
}

TEST(ChraTickBg, CountsTheCharactersAfterAPlayerAndThoseThatSawOneRecently)
{
	ChrTickWorld w(8);
	std::vector<chrdata *> g = standing(w, 3);
	chrdata *player = w.create(90, ChrTickWorld::CROWD_PAD + 20);
	ASSERT_NE(player, nullptr);
	player->prop->type = PROPTYPE_PLAYER;
	// A target is stored as an index into g_Vars.props, not as a pointer.
	const s16 target = (s16)(player->prop - g_Vars.props);
	for (chrdata *c : g) {
		c->target = target;
	}
	g_Vars.lvframe60 = 1000;
	// The two times are alternatives: having seen the target or having had it visible both count
	// as seen. 10 ticks ago is recent and 300 is not, and g[2] gets neither, which gives 3
	// targeting, 2 seen and 1 recent.
	g[0]->lastseetarget60 = g_Vars.lvframe60 - 10;
	g[1]->lastvisibletarget60 = g_Vars.lvframe60 - 300;
	chrTickCalls().hostile = true;
	chraTickBg();
	EXPECT_EQ(g_NumChrsWithPlayerTarget, 3);
	EXPECT_EQ(g_NumChrsSeenPlayer, 2);
	EXPECT_EQ(g_NumChrsSeenPlayerRecently, 1);
	EXPECT_EQ(g_NumChrsSeenPlayerRecently2, 1);

	chrTickCalls().hostile = false;
	chraTickBg();
	EXPECT_EQ(g_NumChrsWithPlayerTarget, 0) << "a friendly player does not count";
	player->prop->type = PROPTYPE_CHR;
}

TEST(ChraTickBg, DuringAnAutomaticCutsceneOnlyMarkedBackgroundCharactersRun)
{
	ChrTickWorld w;
	std::vector<chrdata> bg(3);
	for (chrdata &c : bg) {
		memset(&c, 0, sizeof(c));
		c.actiontype = ACT_STAND;
		c.chrnum = 4900;
	}
	// The only one of the three with the mark; the others should be held back once the cutscene
	// plays.
	bg[0].hidden2 = CHRH2_CUTSCENETICK;
	g_BgChrs = bg.data();
	g_NumBgChrs = 3;
	// No w.frame() runs in this test, so the time step is set by hand; a step of 0 would tick
	// nothing.
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;

	chrTickCalls().clear();
	chraTickBg();
	EXPECT_EQ(chrTickCalls().aiexecuted, 3) << "outside a cutscene every one runs";

	g_Vars.autocutnum = 2;
	chrTickCalls().clear();
	chraTickBg();
	// The request is used up as it starts: the number goes back to -1 and autocutplaying takes
	// over.
	EXPECT_EQ(g_Vars.autocutnum, -1);
	EXPECT_EQ(g_Vars.autocutplaying, 1);
	EXPECT_EQ(bg[2].aioffset, 0);
	EXPECT_EQ(bg[2].aireturnlist, -1) << "the spare one runs the cutscene's list";
	EXPECT_EQ(chrTickCalls().aiexecuted, 1);

	g_Vars.autocutplaying = 0;
	// bg is freed when the test ends, so the global must not go on pointing into it.
	g_BgChrs = nullptr;
	g_NumBgChrs = 0;
}

TEST(ChrOrders, ReadyForOrdersAndStoppedByAction)
{
	ChrTickWorld w;
	chrdata *g = standing(w, 1)[0];
	struct Case {
		s8 action;
		u32 chrflags;
		u32 onladder;
		s32 ready;
	} cases[] = {
		{ACT_STAND, 0, 0, 1},
		{ACT_STAND, 0, 1, 0},
		{ACT_DIE, 0, 0, 0},
		{ACT_DEAD, 0, 0, 0},
		{ACT_PREARGH, 0, 0, 0},
		{ACT_DRUGGEDKO, 0, 0, 0},
		{ACT_ARGH, 0, 0, 0},
		{ACT_ARGH, 0x200, 0, 1},
		{ACT_KNEEL, 0, 0, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (int)c.action << " " << c.chrflags << " " << c.onladder);
		// One guard serves all the rows, so each row writes all three fields and nothing carries
		// over from the row before.
		g->actiontype = c.action;
		g->chrflags = c.chrflags;
		g->onladder = c.onladder;
		EXPECT_EQ(chrIsReadyForOrders(g), c.ready);
	}
	g->onladder = 0;
	g->chrflags = 0;

	g->actiontype = ACT_STAND;
	g->act_stand.prestand = 0;
	g->act_stand.reaim = 0;
	// 2 means that the turn is done. prestand and reaim are cleared too, so that turning alone
	// decides the two results below.
	g->act_stand.turning = 2;
	EXPECT_EQ(chrIsStopped(g), 1);
	g->act_stand.turning = 1;
	EXPECT_EQ(chrIsStopped(g), 0) << "still turning";
	g->actiontype = ACT_PATROL;
	// A patrol counts as stopped although the guard may be walking, while a run to a position does
	// not; callers cannot take the result to mean standing still.
	EXPECT_EQ(chrIsStopped(g), 1);
	g->actiontype = ACT_RUNPOS;
	EXPECT_EQ(chrIsStopped(g), 0);
}
