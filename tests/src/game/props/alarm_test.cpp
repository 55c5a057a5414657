/*
 * The alarm with its network roles, auto-off and pan sweep; the gas release
 * and its cough and damage; the countdown's clock and visibility; the
 * end-of-frame masks.
 */
#include <gtest/gtest.h>

#include <math.h>

#include "framesvc.h"
#include "net.h"
#include "game/alarm.h"
#include "game/chr.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "machines_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

/* A stage reset with the main player and his character, running at 60 frames a second. */
struct AlarmStage {
	// Runs the alarm, gas and countdown frame by frame and compares what they set off with exact
	// frame numbers. AlarmStage resets the record and the globals, then makes one player with a
	// character the current player. Its frames method calls alarmTick and advances the clock
	// afterwards. Sounds, pan changes, fog fractions, damage and network messages end up in
	// machineRecord(), which the tests read back, while timers and visibility are read from the
	// game's own globals and getters.
	ObjStage st;
	player *p = st.addPlayer({{{0, 100, 0}}});
	chrdata chr{};
	prop body{};

	AlarmStage(s32 stagenum = 0x10)
	{
		// The record and the game's globals outlive a test, so both are cleared here before the
		// stage values are set.
		machineRecord() = MachineRecord();
		setupReset0f00cc8c();
		g_Vars.stagenum = stagenum;
		g_Vars.lvupdate60 = 1;
		g_Vars.lvupdate240 = 4;
		g_Vars.lvupdate60freal = 1;
		g_Vars.lvframe60 = 1000;
		g_NetMode = NETMODE_NONE;
		g_NetGameMode = 0;
		g_PlayerInvincible = 0;
		body.chr = &chr;
		body.rooms[0] = 1;
		body.rooms[1] = -1;
		p->prop = &body;
		g_Vars.varek = p;
	}

	// Network mode and alarm state are global, so they are put back for whichever test runs next.
	~AlarmStage()
	{
		g_NetMode = NETMODE_NONE;
		g_NetGameMode = 0;
		setupReset0f00cc8c();
	}

	void frames(s32 n)
	{
		for (s32 i = 0; i < n; i++) {
			alarmTick();
			g_Vars.lvframe60 += g_Vars.lvupdate60;
		}
	}
};

} // namespace

TEST(Alarm, ServerSendsOnOnceAndOffEveryTimeClientChangesNothing)
{
	struct Case {
		s32 netmode;
		u8 gamemode;
		std::vector<u8> msgs;
		bool changes;
	};
	// Two activations and two deactivations give the messages 1, 0, 0: the second activation finds
	// the alarm already on and sends nothing, while both deactivations send.
	const Case cases[] = {
		{NETMODE_SERVER, 1, {1, 0, 0}, true},
		{NETMODE_SERVER, 2, {1, 0, 0}, true},
		{NETMODE_SERVER, 0, {}, true}, // a plain match sends nothing
		{NETMODE_NONE, 1, {}, true},
		{NETMODE_CLIENT, 1, {}, false},
	};
	for (const Case &c : cases) {
		AlarmStage a;
		g_NetMode = c.netmode;
		g_NetGameMode = c.gamemode;
		alarmActivate();
		alarmActivate();
		EXPECT_EQ(alarmIsActive(), c.changes ? 1 : 0) << c.netmode << "/" << (int)c.gamemode;
		// A client's activation leaves the timer at 0, so it is set to 5 by hand; otherwise the
		// check below could not tell an ignored deactivation from one that worked.
		g_AlarmTimer = c.changes ? g_AlarmTimer : 5; // a client's alarm set by the server's message
		alarmDeactivate();
		alarmDeactivate();
		EXPECT_EQ(g_AlarmTimer, c.changes ? 0 : 5) << c.netmode << "/" << (int)c.gamemode;
		EXPECT_EQ(machineRecord().alarmmsgs, c.msgs) << c.netmode << "/" << (int)c.gamemode;
	}
}

TEST(Alarm, SwitchesOffByItselfAfterThirtyOrFiftyFiveSeconds)
{
	struct Case {
		s32 stagenum;
		s32 lastonframe;
	};
	// At 60 frames a second 30 seconds are 1800 frames and 55 seconds are 3300. The timer starts
	// at 1, so after 1800 frames it stands at 1801 and is past the limit.
	for (const Case &c : {Case{0x10, 1800}, Case{0x1e, 3300}}) {
		AlarmStage a(c.stagenum);
		alarmActivate();
		s32 on = 0;
		while (alarmIsActive() && on < 4000) {
			a.frames(1);
			on++;
		}
		// The timer starts at 1 and goes off once it passes the limit.
		EXPECT_EQ(on, c.lastonframe) << c.stagenum;
		EXPECT_GE(machineRecord().stops, 1) << "the siren stops with the alarm";
	}
}

TEST(Alarm, SirenStartsWithTheStageSoundAndPanSweepsBetweenThirtyAndNinetyEight)
{
	AlarmStage a;
	alarmActivate();
	a.frames(1);
	ASSERT_EQ(machineRecord().started, std::vector<s32>{SFX_ALARM_DEFAULT}) << "no stage row: the default siren";
	EXPECT_TRUE(machineRecord().adjusts.empty()) << "the start frame does not sweep";

	// From 64 upward by 4/15 a frame: 128 frames reach 98 and it turns back.
	a.frames(200);
	std::vector<s32> pans;
	for (auto &adj : machineRecord().adjusts) {
		EXPECT_EQ(adj.vol, 0x7fff);
		pans.push_back(adj.pan);
	}
	// The start frame leaves no entry, so 200 further frames give exactly 200. The assertion also
	// protects the access to the first element below.
	ASSERT_EQ(pans.size(), 200u);
	EXPECT_EQ(pans[0], 64);
	// The 128th step would pass 98 and is held there; the other 72 frames go down by 4/15 each,
	// 19.2 in all, to 78.8.
	EXPECT_NEAR(g_AlarmSpeakerWeight, 98.0f - (200 - 128) * 4.0f / 15.0f, 0.01f);
	EXPECT_EQ(*std::max_element(pans.begin(), pans.end()), 98);
	EXPECT_EQ(g_AlarmSpeakerDirection, -1.0f);

	// Down to 30 and back: the weight never leaves the range.
	a.frames(400);
	for (auto &adj : machineRecord().adjusts) {
		EXPECT_GE(adj.pan, 30);
		EXPECT_LE(adj.pan, 98);
	}
	EXPECT_EQ(g_AlarmSpeakerDirection, 1.0f) << "reversed again at 30";
	// A failed expectation does not stop the test, so the shared direction is set upward here in
	// either case.
	g_AlarmSpeakerDirection = 1;
}

TEST(Alarm, TimerGrowsWhilePausedWithoutSiren)
{
	AlarmStage a;
	alarmActivate();
	machineRecord().paused = true;
	// Three sixtieths a frame for ten frames, on top of the starting 1, make 31.
	g_Vars.lvupdate60 = 3;
	a.frames(10);
	EXPECT_EQ(g_AlarmTimer, 31);
	EXPECT_TRUE(machineRecord().started.empty());
	EXPECT_TRUE(machineRecord().adjusts.empty());
}

TEST(Alarm, SirenThatCannotStartIsTriedEveryFrame)
{
	AlarmStage a;
	// A failed start leaves the handle null, so the next frame tries again; the record counts
	// attempts, not sirens that play.
	machineRecord().startfails = true;
	alarmActivate();
	a.frames(3);
	EXPECT_EQ(machineRecord().started.size(), 3u);
	EXPECT_EQ(g_AlarmAudioHandle, nullptr);
}

TEST(Gas, HarmlessStageFadesOverTwoSecondsAndNeverHurts)
{
	AlarmStage a(0x20);
	coord pos = {{{100, 0, 100}}};
	gasReleaseFromPos(&pos);
	a.frames(3000);
	ASSERT_FALSE(machineRecord().fogfracs.empty());
	// The fog grows by 1/120 a frame: entry 0 holds the first step, entry 119 the 120th, which is
	// full fog, and it stays there to the end.
	EXPECT_FLOAT_EQ(machineRecord().fogfracs[0], 1.0f / 120.0f);
	EXPECT_FLOAT_EQ(machineRecord().fogfracs[119], 1.0f);
	EXPECT_FLOAT_EQ(machineRecord().fogfracs.back(), 1.0f);
	EXPECT_EQ(g_GasReleasing, 0);
	EXPECT_TRUE(machineRecord().misc.empty());
	for (s32 s : machineRecord().started) {
		EXPECT_NE(s, -1);
	}
	EXPECT_EQ(gasIsActive(), 1);
}

TEST(Gas, CoughsEveryThreeSecondsFromTenAndHurtsFromThirty)
{
	AlarmStage a;
	coord pos = {{{100, 0, 100}}};
	gasReleaseFromPos(&pos);
	g_GasLastCough60 = g_Vars.lvframe60; // the check clock starts with the release
	const s32 start = g_Vars.lvframe60;
	std::vector<s32> coughframes, hurtframes;
	size_t hurt = 0;
	for (s32 f = 0; f < 2400; f++) {
		const size_t before = machineRecord().started.size();
		a.frames(1);
		for (size_t i = before; i < machineRecord().started.size(); i++) {
			// Entry 0 and frame 0 are left out, so only later starts of the same sound count as
			// coughs.
			if (g_GasAudioHandle && i > 0 && f > 0 && machineRecord().started[i] == SFX_GAS) {
				coughframes.push_back(f);
			}
		}
		if (machineRecord().misc.size() > hurt) {
			hurt = machineRecord().misc.size();
			hurtframes.push_back(f);
		}
	}
	(void)start;
	// Checks at frames 226, 452, ...; the first cough is the first check at a timer of 600 or more.
	ASSERT_FALSE(coughframes.empty());
	EXPECT_EQ(coughframes[0], 678);
	for (size_t i = 1; i < coughframes.size(); i++) {
		EXPECT_EQ(coughframes[i] - coughframes[i - 1], 226);
	}
	ASSERT_FALSE(hurtframes.empty());
	// Thirty seconds are 1800 frames. The seventh check at 1582 comes too early, and the eighth at
	// 1808 is the first to hurt.
	EXPECT_EQ(hurtframes[0], 1808);
	for (auto &d : machineRecord().misc) {
		EXPECT_FLOAT_EQ(d.amount, 0.125f);
		EXPECT_EQ(d.chr, &a.chr);
	}
}

TEST(Gas, NothingWhileInvincible)
{
	AlarmStage a;
	coord pos = {{{100, 0, 100}}};
	gasReleaseFromPos(&pos);
	g_PlayerInvincible = 1;
	a.frames(3000);
	// AlarmStage's destructor does not reset this flag, so it is cleared here before the checks.
	g_PlayerInvincible = 0;
	EXPECT_TRUE(machineRecord().fogfracs.empty());
	EXPECT_TRUE(machineRecord().misc.empty());
	EXPECT_TRUE(machineRecord().started.empty());
	EXPECT_FLOAT_EQ(g_GasReleaseTimer240, 3000.0f) << "the release still pours out";
}

TEST(Countdown, ClockDigits)
{
	struct Case {
		f32 value;
		s32 m, s, h;
	};
	// Values are sixtieths of a second: 5025 is 83.75 seconds, so 1 minute, 23 seconds and 75
	// hundredths. A negative value shows its magnitude, -90 as 1.50 seconds. NaN and infinity show
	// zeros.
	const Case cases[] = {
		{5025.0f, 1, 23, 75},
		{-90.0f, 0, 1, 50},
		{0.0f, 0, 0, 0},
		{NAN, 0, 0, 0},
		{INFINITY, 0, 0, 0},
		{359999.0f, 99, 59, 98},
	};
	for (const Case &c : cases) {
		s32 m, s, h;
		countdownTimerSplit(c.value, &m, &s, &h);
		EXPECT_EQ(m, c.m) << c.value;
		EXPECT_EQ(s, c.s) << c.value;
		EXPECT_EQ(h, c.h) << c.value;
	}
	s32 m, s, h;
	countdownTimerSplit(3.0e38f, &m, &s, &h); // clamped: defined digits, no overflow
	EXPECT_GE(s, 0);
	EXPECT_LT(s, 60);
	EXPECT_GE(h, 0);
	EXPECT_LT(h, 100);
}

TEST(Countdown, RunsBelowZeroAndShowsOnlyWithoutAnyReason)
{
	AlarmStage a;
	EXPECT_EQ(countdownTimerIsVisible(), 0) << "hidden after a stage load";
	// Each reason is kept apart and a single one is enough to hide the clock, so allowing it for
	// the AI reason does not undo the control reason.
	countdownTimerSetVisible(COUNTDOWNTIMERREASON_NOCONTROL, 0);
	countdownTimerSetVisible(COUNTDOWNTIMERREASON_AI, 1);
	EXPECT_EQ(countdownTimerIsVisible(), 0) << "the control reason still hides it";
	countdownTimerSetVisible(COUNTDOWNTIMERREASON_NOCONTROL, 1);
	EXPECT_EQ(countdownTimerIsVisible(), 1);

	countdownTimerSetValue60(10);
	a.frames(5);
	EXPECT_FLOAT_EQ(countdownTimerGetValue60(), 10) << "stopped";
	countdownTimerSetRunning(1);
	g_Vars.lvupdate60freal = 2;
	// The clock runs by lvupdate60freal: eight frames of 2 take 16 from 10 and leave -6, with no
	// stop at zero.
	a.frames(8);
	EXPECT_FLOAT_EQ(countdownTimerGetValue60(), -6);
	EXPECT_EQ(countdownTimerIsRunning(), 1);
}

TEST(AlarmTick, ClearsTheFrameMasksAndFreesDepartedOwnersLaptops)
{
	AlarmStage a;
	g_PlayersDetonatingMines = 0x3;
	// A weapon number belongs to one frame only; after the tick all entries are back at -1.
	g_PlayersDetonatingWeaponnum[1] = 34;
	g_PlayersOwnerCleanupPending = 0x1; // no laptop array: nothing to free
	a.frames(1);
	EXPECT_EQ(g_PlayersDetonatingMines, 0);
	EXPECT_EQ(g_PlayersOwnerCleanupPending, 0);
	for (s32 w : g_PlayersDetonatingWeaponnum) {
		EXPECT_EQ(w, -1);
	}
}
