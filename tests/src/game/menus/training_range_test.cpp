/*
 * The firing range's session: weapon tables, ratings, the weapon list, the
 * frame's order (countdown, results wait, goals and limits) and the dry test.
 */
#include "training_range_fixture.h"

#include "game/chr.h"
#include "game/explosion.h"
#include "game/gamefile.h"
#include "game/smoke.h"
#include "game/chrmgr.h"
#include "lib/vars.h"

using namespace frseg;

namespace {

/* RADUVU2 (slot 0, script 1): two targets, one shown at a time, a target goal of 2. */
Segment twoTargets(bytes extra = {})
{
	// Each test adds its own limits and goals through extra, which sits ahead of end() so that the
	// weapon script still reaches them. In addTarget the numbers are pad, target script, damage to
	// destroy, and flags, where 7 lets the target in on all three difficulties.
	Segment seg;
	seg.weapon(1, cat({ maxActive(1), goalTargets(2, 2, 2), addTarget(0, 0, 2, 7), addTarget(1, 0, 2, 7), extra,
		end() }));
	seg.target(0, cat({ move(5, 60, 0), sleep(1), move(6, 60, 0), restart() }));
	return seg;
}

TEST(FiringRangeTables, WeaponIndexScriptAndDescriptionFollowTheTable)
{
	struct row {
		s32 weapon, index, script, description; // description: text of bank 44, -1 none
	};
	// Script is not simply index plus one: that holds up to REAPER (22, 23), but TIMEDMINE is 29
	// with script 31. Index 0 is both RADUVU2's slot and the answer for a weapon without one, so
	// only script 0 tells the two apart.
	const row rows[] = {
		{ WEAPON_RADUVU2, 0, 1, 377 },
		{ WEAPON_RADUVU2_SCOPE, 1, 2, 378 },
		{ WEAPON_RADUVU2_SILENCER, 2, 3, 379 },
		{ WEAPON_SHOTGUN, 17, 18, 394 },
		{ WEAPON_REAPER, 22, 23, 399 },
		{ WEAPON_SNIPERRIFLE, 18, 19, 395 },
		{ WEAPON_TIMEDMINE, 29, 31, 407 },
		{ WEAPON_REMOTEMINE, 31, 33, 409 },
		{ WEAPON_NBOMB, 0, 0, 406 },
		{ WEAPON_UNARMED, 0, 0, -1 },
		{ WEAPON_XRAYSCANNER, 0, 0, -1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.weapon);
		EXPECT_EQ(r.index, frGetWeaponIndexByWeapon(r.weapon));
		EXPECT_EQ(r.script, frGetWeaponScriptIndex(r.weapon));
	}
	// Descriptions are of the selected slot's weapon: mark every weapon found and walk the slots.
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	for (s32 w = 0; w < 48; w++) {
		frSetWeaponFound(w);
	}
	for (const row &r : rows) {
		// The slot of a weapon depends on how many weapons are found, so it is searched for here
		// and not taken from the index column.
		for (s32 slot = 0; slot < frGetNumWeaponsAvailable(); slot++) {
			if (frGetWeaponBySlot(slot) == r.weapon) {
				frSetSlot(slot);
				char *text = frGetWeaponDescription();
				ASSERT_NE(nullptr, text);
				// The text is compared as "T", bank, dot, number, so RADUVU2 must give "T44.377".
				// This checks which text was asked for, not its wording.
				EXPECT_EQ("T44." + std::to_string(r.description), std::string(text)) << r.weapon;
			}
		}
	}
	// These table tests use plain TEST without the FiringRange fixture, so each clears the globals
	// it wrote before the next test reads them.
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	memset(&g_FrData, 0, sizeof(g_FrData));
}

TEST(FiringRangeTables, FoundAndAvailableWeaponsAndTheChallengeQuery)
{
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	// The file is all zeros here, so weapons 0 and 1 count as found without a bit of their own.
	EXPECT_TRUE(frIsWeaponFound(0));
	EXPECT_TRUE(frIsWeaponFound(1));
	EXPECT_FALSE(frIsWeaponFound(2));
	frSetWeaponFound(9);
	// Eight weapons share a byte: 9 / 8 is byte 1 and 9 % 8 is bit 1, which gives 0x02.
	EXPECT_EQ(0x02, g_GameFile.weaponsfound[1]);
	frSetWeaponFound(48); // outside the 48 bits: nothing written
	EXPECT_FALSE(frIsWeaponFound(48));
	// All six bytes are compared, so a write for weapon 48 that wrapped round into the table would
	// show up as well.
	for (s32 i = 0; i < 6; i++) {
		EXPECT_EQ(i == 1 ? 0x02 : 0, g_GameFile.weaponsfound[i]) << i;
	}

	EXPECT_TRUE(frIsWeaponAvailable(WEAPON_RADUVU2));
	EXPECT_TRUE(frIsWeaponAvailable(WEAPON_VOZ150));
	EXPECT_FALSE(frIsWeaponAvailable(WEAPON_DORAVE4));
	// Being found is not enough to be listed: both weapons are marked here and must still be
	// refused.
	frSetWeaponFound(WEAPON_NBOMB);
	frSetWeaponFound(WEAPON_COMBATBOOST);
	EXPECT_FALSE(frIsWeaponAvailable(WEAPON_NBOMB));
	EXPECT_FALSE(frIsWeaponAvailable(WEAPON_COMBATBOOST));
	EXPECT_FALSE(frIsWeaponAvailable(WEAPON_UNARMED));

	// New agent: two weapons; past the last slot the list answers unarmed.
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	EXPECT_EQ(2, frGetNumWeaponsAvailable());
	EXPECT_EQ(WEAPON_RADUVU2, frGetWeaponBySlot(0));
	EXPECT_EQ(WEAPON_VOZ150, frGetWeaponBySlot(1));
	EXPECT_EQ(WEAPON_UNARMED, frGetWeaponBySlot(2));
	EXPECT_EQ(WEAPON_UNARMED, frGetWeaponBySlot(40));

	EXPECT_EQ(0, func0f19cbcc(0));
	EXPECT_EQ(0, func0f19cbcc(WEAPON_PSYCHOSISGUN));
	EXPECT_EQ(0, func0f19cbcc(WEAPON_XRAYSCANNER));
	// Each device hangs on its own row of times: row 6 unlocks XRAYSCANNER and leaves
	// CLOAKINGDEVICE at 0 until row 4 has a time. The times go in different columns, 2 and 0, and
	// a time of 1 is enough.
	g_GameFile.besttimes[6][2] = 100;
	EXPECT_EQ(1, func0f19cbcc(WEAPON_XRAYSCANNER));
	EXPECT_EQ(0, func0f19cbcc(WEAPON_CLOAKINGDEVICE));
	g_GameFile.besttimes[4][0] = 1;
	EXPECT_EQ(1, func0f19cbcc(WEAPON_CLOAKINGDEVICE));
	EXPECT_EQ(0, ciIsStageComplete(21));
	memset(&g_GameFile, 0, sizeof(g_GameFile));
}

TEST(FiringRangeTables, RatingsKeepTheBestAndPackFourToAByte)
{
	memset(&g_GameFile, 0, sizeof(g_GameFile));
	frSaveScoreIfBest(5, 3);
	// Saving the same rating twice must leave it alone; adding or shifting in the value again
	// would spoil the packed byte.
	frSaveScoreIfBest(5, 3);
	EXPECT_EQ(3, ciGetFiringRangeScore(5));
	// A rating takes two bits: slot 5 is byte 5 / 4 = 1, shifted by (5 % 4) * 2 = 2. Slot 6 shares
	// that byte at shift 4, and slot 35 lands in byte 8 at shift 6.
	EXPECT_EQ(3 << 2, g_GameFile.firingrangescores[1]);
	frSaveScoreIfBest(6, 2);
	frSaveScoreIfBest(6, 1);
	EXPECT_EQ(2, ciGetFiringRangeScore(6));
	EXPECT_EQ((3 << 2) | (2 << 4), g_GameFile.firingrangescores[1]);
	frSaveScoreIfBest(35, 1);
	EXPECT_EQ(1 << 6, g_GameFile.firingrangescores[8]);
	// Slots 4 and 7 are the outer neighbours in the byte just written, so they show that a save
	// touches only its own two bits.
	EXPECT_EQ(0, ciGetFiringRangeScore(4));
	EXPECT_EQ(0, ciGetFiringRangeScore(7));
	memset(&g_GameFile, 0, sizeof(g_GameFile));
}

TEST(FiringRangeTables, DifficultyClamps)
{
	frSetDifficulty(-1);
	EXPECT_EQ(0, frGetDifficulty());
	frSetDifficulty(7);
	EXPECT_EQ(2, frGetDifficulty());
	frSetDifficulty(1);
	EXPECT_EQ(1, frGetDifficulty());
	memset(&g_FrData, 0, sizeof(g_FrData));
}

TEST_F(FiringRange, DefaultsAreTwoHundredSecondsAndUnlimitedAmmunition)
{
	load(twoTargets());
	frInitAmmo(WEAPON_RADUVU2);
	// The script sets no time or ammunition limit, so these are the values frInitAmmo starts from.
	// An ammolimit of 255 goes with an ammoextra of -1, both meaning unlimited, and timetaken
	// starts below zero because the countdown runs up to 0.
	EXPECT_EQ(200, g_FrData.timelimit);
	EXPECT_EQ(255, g_FrData.ammolimit);
	EXPECT_EQ(-1, g_FrData.ammoextra);
	EXPECT_EQ(-240, g_FrData.timetaken);
	EXPECT_EQ(2, g_FrData.numtargets);
	EXPECT_EQ(100, g_FrRec.reserved[WEAPON_RADUVU2]);
}

TEST_F(FiringRange, StartLocksTheTerminalAndEndFreesIt)
{
	load(twoTargets());
	begin();
	EXPECT_TRUE(g_FrIsValidWeapon);
	EXPECT_TRUE(m_terminal.flags & 0x02000000);
	EXPECT_EQ("active", g_FrRec.calls.back());
	frEndSession(1);
	EXPECT_FALSE(g_FrIsValidWeapon);
	EXPECT_FALSE(m_terminal.flags & 0x02000000);
	EXPECT_EQ(1.0f, m_player.varekhealth);
	// Hidden targets: the shown one too.
	EXPECT_TRUE(m_targetobjs[0].flags2 & 0x00080000);
}

TEST_F(FiringRange, CountdownAlarmsLightsAndEndsOnItsOwn)
{
	load(twoTargets());
	begin();
	coord start = m_targetprops[0].pos;
	tick(15); // -225
	EXPECT_EQ(0u, g_StageFlags & 1);
	EXPECT_FALSE(g_FrData.donelighting);
	tick(1); // -224: the lights
	EXPECT_TRUE(g_StageFlags & 1);
	EXPECT_TRUE(g_FrData.donelighting);
	tick(44); // -180
	EXPECT_FALSE(g_FrData.donealarm);
	tick(1); // -179: the alarm
	EXPECT_TRUE(g_FrData.donealarm);
	EXPECT_EQ(start.x, m_targetprops[0].pos.x); // nothing moves in the countdown
	// The steps add up to the whole countdown, 15 + 1 + 44 + 1 + 179 = 240 frames, so this one
	// lands exactly on 0. Targets already move in that frame, not in the one after.
	tick(179);
	EXPECT_EQ(0, g_FrData.timetaken);
	EXPECT_NE(start.x, m_targetprops[0].pos.x);
}

TEST_F(FiringRange, AShotInTheCountdownStartsTheSessionAndMovesTargetsThatFrame)
{
	load(twoTargets());
	begin();
	tick(10);
	coord start = m_targetprops[0].pos;
	frIncrementNumShots();
	tick(1);
	// The clock jumps from -230 straight to 0. The frames that would have set off the lights
	// (-224) and the alarm (-179) are skipped, so the shot has to trigger both itself.
	EXPECT_EQ(0, g_FrData.timetaken);
	EXPECT_TRUE(g_FrData.donealarm);
	EXPECT_TRUE(g_FrData.donelighting);
	EXPECT_NE(start.x, m_targetprops[0].pos.x);
	EXPECT_EQ(0, g_FrData.numshotssincetopup); // the shot was topped up
}

TEST_F(FiringRange, GoalScoreAndTargetsInTheLastTargetsFrameCompleteBeforeReasonThree)
{
	load(twoTargets(goalScore(20, 20, 20)));
	begin();
	skipCountdown();
	g_FrData.score = 20;
	g_FrData.targets[0].damage = 2;
	// Only one target is shown at a time, so the second is activated by hand to let both fall in
	// the same frame. That frame meets the goals and also leaves no targets; the goals must be
	// tested first or the session would fail.
	g_FrData.targets[1].active = 1;
	g_FrData.targets[1].damage = 2;
	m_player.hands[0].gset.weaponnum = WEAPON_UNARMED;
	tick(1);
	EXPECT_EQ(2, g_FrData.targetsdestroyed);
	EXPECT_EQ(FR_MENUTYPE_COMPLETED, g_FrData.menutype);
	EXPECT_EQ(1, ciGetFiringRangeScore(0));
}

TEST_F(FiringRange, NoTargetGoalAndNoScoreGoalNeverCompletes)
{
	// With neither goal in the script both stay 0, which must read as "no goal" and not as a goal
	// already met. Even a score of 500 then ends in failure once the last target is gone.
	Segment seg;
	seg.weapon(1, cat({ maxActive(2), addTarget(0, 0, 1, 7), end() }));
	seg.target(0, cat({ sleep(100) }));
	load(seg);
	begin();
	skipCountdown();
	g_FrData.score = 500;
	g_FrData.targets[0].damage = 1;
	tick(1);
	EXPECT_EQ(FR_MENUTYPE_FAILED, g_FrData.menutype);
	EXPECT_EQ(FR_FAIL_TARGETS, g_FrData.failreason);
	EXPECT_EQ(0, ciGetFiringRangeScore(0));
}

TEST_F(FiringRange, TimeRunsOutAtTheLimit)
{
	load(twoTargets(timeLimit(2, 2, 2)));
	begin();
	skipCountdown();
	// The limit is in seconds and the clock in frames: 2 * 60 = 120, so frame 119 still runs and
	// frame 120 ends the session.
	tick(119);
	EXPECT_TRUE(g_FrIsValidWeapon);
	tick(1);
	EXPECT_FALSE(g_FrIsValidWeapon);
	EXPECT_EQ(FR_FAIL_TIME, g_FrData.failreason);
}

TEST_F(FiringRange, TooInaccurateTurnsAMetGoalIntoReasonFour)
{
	load(twoTargets(goalAccuracy(50)));
	begin();
	skipCountdown();
	for (s32 i = 0; i < 10; i++) {
		frIncrementNumShots();
	}
	g_FrData.numhitsring1 = 2; // 20 %
	// One target counted here plus the one destroyed in the next frame makes 2, which meets the
	// target goal. Accuracy is therefore the only thing left to fail on.
	g_FrData.targetsdestroyed = 1;
	g_FrData.targets[0].damage = 2;
	tick(1);
	EXPECT_EQ(FR_MENUTYPE_FAILED, g_FrData.menutype);
	EXPECT_EQ(FR_FAIL_ACCURACY, g_FrData.failreason);
	EXPECT_EQ(0, ciGetFiringRangeScore(0));
}

TEST_F(FiringRange, ResultsWaitAtOneWhileAGunIsInHandThenOpenAndSaveOnce)
{
	load(twoTargets());
	begin();
	skipCountdown();
	g_FrData.targets[0].damage = 2;
	g_FrData.targets[1].active = 1;
	g_FrData.targets[1].damage = 2;
	tick(1);
	ASSERT_EQ(60, g_FrData.menucountdown);
	EXPECT_TRUE(frIsInTraining());
	m_player.hands[0].gset.weaponnum = WEAPON_RADUVU2;
	// 200 frames are far more than the 60 the results need, so the counter would have run out if
	// the gun did not hold it at 1.
	tick(200);
	EXPECT_EQ(1, g_FrData.menucountdown);
	EXPECT_TRUE(g_FrRec.pushed.empty());
	m_player.hands[0].gset.weaponnum = WEAPON_UNARMED;
	tick(1);
	EXPECT_EQ(0, g_FrData.menucountdown);
	ASSERT_EQ(1u, g_FrRec.pushed.size());
	EXPECT_EQ(&g_FrCompletedMenuDialog, g_FrRec.pushed[0]);
	EXPECT_EQ(1, g_FrRec.saves);
	// Once the counter has reached 0 it must stay there; further frames may neither open the
	// dialog nor save again.
	tick(30);
	EXPECT_EQ(1, g_FrRec.saves);
	EXPECT_FALSE(frIsInTraining());
}

TEST_F(FiringRange, DeathWithoutAGoalEndsWithNoDialogAndLeavingAbortsSilently)
{
	load(twoTargets());
	begin();
	skipCountdown();
	m_player.isdead = 1;
	tick(1);
	EXPECT_FALSE(g_FrIsValidWeapon);
	// A normal end sets this counter to 60. Leaving it at 0 is what keeps the results dialog from
	// opening in the frames that follow.
	EXPECT_EQ(0, g_FrData.menucountdown);
	tick(100);
	EXPECT_TRUE(g_FrRec.pushed.empty());

	m_player.isdead = 0;
	begin();
	skipCountdown();
	// The range is room 10 (FR_ROOM), so any other room number counts as walking out.
	m_playerprop.rooms[0] = 9;
	tick(1);
	EXPECT_FALSE(g_FrIsValidWeapon);
	EXPECT_EQ(0u, m_player.training);
	EXPECT_EQ(0u, g_StageFlags & 1);
	tick(100);
	EXPECT_TRUE(g_FrRec.pushed.empty());
}

TEST_F(FiringRange, LaidProximityMinesFailAsOutOfAmmunitionThreeHundredFramesLater)
{
	Segment seg;
	seg.weapon(32, cat({ maxActive(1), addTarget(0, 0, 2, 7), addTarget(1, 0, 2, 7), end() }));
	seg.target(0, cat({ sleep(100) }));
	load(seg);
	selectWeapon(WEAPON_PROXIMITYMINE);
	begin();
	skipCountdown();
	// Every mine is laid: none in hand or in reserve; one lies in the room.
	g_FrRec.reserved.clear();
	m_weapons[0].base.prop = &m_world[0];
	m_weapons[0].base.type = OBJTYPE_WEAPON;
	m_weapons[0].gunsettings.weaponnum = WEAPON_PROXIMITYMINE;
	m_weapons[0].timer240 = 100;
	m_world[0].type = PROPTYPE_WEAPON;
	m_world[0].weapon = &m_weapons[0];
	g_FrRec.roomprops = { 0 };
	// g_Proxies is a global outside the fixture's own members, so the old entry is kept and put
	// back at the end; otherwise a later test could follow a pointer to a prop that is gone.
	prop *saved = g_Proxies[0];
	g_Proxies[0] = &m_world[0];

	tick(1); // the grace tick
	tick(1); // the timer starts: 300
	ASSERT_EQ(300, g_FrData.proxyendtimer);
	// 300 - 299 leaves 1 on the timer: the session still runs and the mine's own timer is
	// untouched. The next frame sets off the mine and ends the session together.
	tick(299);
	EXPECT_TRUE(g_FrIsValidWeapon);
	EXPECT_EQ(100, m_weapons[0].timer240);
	tick(1);
	EXPECT_FALSE(g_FrIsValidWeapon);
	EXPECT_EQ(FR_FAIL_AMMO, g_FrData.failreason);
	EXPECT_EQ(0, m_weapons[0].timer240); // the mines went off in that frame
	// The cast matters: as an s16 0xff01 is -255, while the bare literal is 65281 and would never
	// equal the field.
	EXPECT_EQ((s16)0xff01, g_FrData.proxyendtimer);
	g_Proxies[0] = saved;
}

TEST_F(FiringRange, OtherWeaponsRunDryAfterTheGraceTick)
{
	load(twoTargets());
	begin();
	skipCountdown();
	g_FrRec.reserved.clear();
	// The first frame found dry is let pass, and the second ends the session at once, without the
	// 300-frame wait that laid proximity mines get.
	tick(1);
	EXPECT_TRUE(g_FrIsValidWeapon);
	tick(1);
	EXPECT_FALSE(g_FrIsValidWeapon);
	EXPECT_EQ(FR_FAIL_AMMO, g_FrData.failreason);
}

TEST_F(FiringRange, TopUpRefundsShotsFromTheExtraThenStops)
{
	load(twoTargets(ammoLimit(104)));
	begin();
	// The extra is what the limit leaves above the 100 rounds handed out at the start: 104 - 100 =
	// 4.
	EXPECT_EQ(4, g_FrData.ammoextra);
	skipCountdown();
	g_FrRec.reserved[WEAPON_RADUVU2] = 50;
	for (s32 i = 0; i < 3; i++) {
		frIncrementNumShots();
	}
	tick(1);
	EXPECT_EQ(53, g_FrRec.reserved[WEAPON_RADUVU2]);
	EXPECT_EQ(1, g_FrData.ammoextra);
	for (s32 i = 0; i < 3; i++) {
		frIncrementNumShots();
	}
	tick(1);
	// The refund is not cut to what remains: three shots come back (53 to 56) although the extra
	// was only 1, and the extra then stops at 0. From there on a shot gets nothing back.
	EXPECT_EQ(56, g_FrRec.reserved[WEAPON_RADUVU2]);
	EXPECT_EQ(0, g_FrData.ammoextra);
	frIncrementNumShots();
	tick(1);
	EXPECT_EQ(56, g_FrRec.reserved[WEAPON_RADUVU2]);
}

TEST_F(FiringRange, TheGunIsHeldToTheSlotsWeapon)
{
	load(twoTargets());
	begin();
	tick(1);
	EXPECT_EQ(WEAPON_RADUVU2, g_FrRec.equipped);
	// The record is reset to a value no equip call would leave, so if it is still -1 after the
	// frame, nothing was equipped during the throw.
	g_FrRec.equipped = -1;
	m_player.gunctrl.throwing = 1;
	tick(1);
	EXPECT_EQ(-1, g_FrRec.equipped);
}

} // namespace

namespace {

TEST_F(FiringRange, TheFixtureRangeCompletesBronzeWithOneShotThatExplodesTheFirstTarget)
{
	load(rangeFixture());
	begin();
	EXPECT_EQ(18, g_FrData.numtargets);
	EXPECT_EQ(1, g_FrData.goaltargets);
	EXPECT_EQ(60, g_FrData.timelimit);
	s32 shown = 0;
	for (const frtarget &t : g_FrData.targets) {
		shown += t.active;
	}
	EXPECT_EQ(3, shown);
	tick(100);
	char clock[128];
	// In the countdown the clock shows the time left before the start: -240 + 100 = -140, and 140
	// / 60 is 2 whole seconds.
	EXPECT_EQ(1, frFormatTime(clock));
	EXPECT_STREQ("00:02\n", clock);
	// The shot cuts the countdown short; its hit destroys the one-hit target in the same frame.
	frIncrementNumShots();
	coord hit = m_targetprops[0].pos;
	frCalculateHit(&m_targetobjs[0], &hit, 0.0f);
	tick(1);
	EXPECT_EQ(0, g_FrData.timetaken);
	EXPECT_EQ(1, g_FrRec.explosions);
	EXPECT_EQ(FR_MENUTYPE_COMPLETED, g_FrData.menutype);
	EXPECT_EQ(1, ciGetFiringRangeScore(0));
	tick(60);
	ASSERT_EQ(1u, g_FrRec.pushed.size());
	EXPECT_EQ(1, g_FrRec.saves);
	ASSERT_FALSE(g_FrRec.hudmsgs.empty());
	EXPECT_EQ("T44.0", g_FrRec.hudmsgs[0]);
}

} // namespace

namespace {

TEST_F(FiringRange, TheGoalCheckMatchesThePythonReference)
{
	load(twoTargets());
	std::vector<std::string> want = frReference("goals");
	// Without this check an empty or cut-off reference would let the loop below pass without
	// comparing anything.
	ASSERT_GT(want.size(), 100u);
	for (const std::string &line : want) {
		s32 v[10] = {};
		ASSERT_EQ(10, sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
			&v[6], &v[7], &v[8], &v[9])) << line;
		// This has to come before the assignments below, since it sets up the whole session again
		// and would overwrite the goals and limits taken from the line.
		frInitAmmo(WEAPON_RADUVU2); // a full reserve: never dry
		g_FrIsValidWeapon = 1;
		g_FrData.menutype = 0;
		g_FrData.goaltargets = (u8)v[0];
		g_FrData.goalscore = (u16)v[1];
		g_FrData.targetsdestroyed = (u8)v[2];
		g_FrData.numtargets = (u8)v[3];
		g_FrData.score = v[4];
		g_FrData.timelimit = (u8)v[5];
		g_FrData.timetaken = v[6];
		g_FrData.numshots = (u16)v[7];
		g_FrData.numhitsring2 = (u16)v[8];
		g_FrData.goalaccuracy = (u8)v[9];
		std::string result = "running";
		if (frCheckGoals()) {
			result = g_FrData.menutype == FR_MENUTYPE_COMPLETED ? "completed"
				: "failed " + std::to_string(g_FrData.failreason);
		}
		// The line is cut where the first four letters of our result last occur, and our result is
		// put back on. "failed 3" against "failed 4" differs in the number. If the outcome is
		// another word, rfind finds nothing, substr keeps the whole line and the added word makes
		// the comparison fail.
		std::string prefix = line.substr(0, line.rfind(result.substr(0, 4)));
		EXPECT_EQ(line, prefix + result);
	}
}

} // namespace

namespace {

TEST_F(FiringRange, TheEndClearsBlastsSmokeAndTheRangesWeaponsAndRestoresTheLights)
{
	load(twoTargets());
	begin();
	skipCountdown();
	ASSERT_TRUE(g_FrData.donelighting);

	// In the room: an autogun, a grenade, a dragon thrown and one in hand, and a pistol lying about.
	static autogunobj gun;
	memset(&gun, 0, sizeof(gun));
	gun.base.type = OBJTYPE_AUTOGUN;
	m_world[0].type = PROPTYPE_WEAPON;
	m_world[0].obj = &gun.base;
	const s32 weapons[] = { WEAPON_GRENADE, WEAPON_DRAGON, WEAPON_DRAGON };
	for (s32 i = 0; i < 3; i++) {
		m_weapons[i].base.type = OBJTYPE_WEAPON;
		m_weapons[i].gunsettings.weaponnum = (u8)weapons[i];
		// Function 1 marks the first of the two dragons as the thrown one. The second keeps 0 and
		// must survive the end, which is why m_weapons[2] is absent from the freed list below.
		m_weapons[i].gunsettings.weaponfunc = i == 1 ? 1 : 0;
		m_world[1 + i].type = PROPTYPE_WEAPON;
		m_world[1 + i].weapon = &m_weapons[i];
	}
	g_FrRec.roomprops = { 0, 1, 2, 3 };

	explosion blasts[2] = {};
	smoke smokes[1] = {};
	smokes[0].parts[3].size = 5;
	// The blast and smoke arrays are locals, so the real pointers and sizes must be restored
	// before the test returns.
	explosion *savedblasts = g_Explosions;
	smoke *savedsmokes = g_Smokes;
	s32 savedmaxblasts = g_MaxExplosions, savedmaxsmokes = g_MaxSmokes;
	g_Explosions = blasts;
	g_MaxExplosions = 2;
	g_Smokes = smokes;
	g_MaxSmokes = 1;
	m_player.visionmode = 2;
	m_player.varekhealth = 0.5f;

	frEndSession(1);

	EXPECT_EQ((std::vector<defaultobj *>{ &gun.base, &m_weapons[0].base, &m_weapons[1].base }), g_FrRec.freed);
	EXPECT_EQ(256, blasts[0].age);
	EXPECT_EQ(256, blasts[1].age);
	EXPECT_EQ(256, smokes[0].age);
	EXPECT_EQ(0.0f, smokes[0].parts[3].size);
	EXPECT_EQ(0, m_player.visionmode);
	EXPECT_EQ(1.0f, m_player.varekhealth);
	EXPECT_FALSE(g_FrData.donelighting);
	EXPECT_EQ("sfx1494", g_FrRec.calls[g_FrRec.calls.size() - 2]); // the lights go off, then the health bar
	EXPECT_EQ("health", g_FrRec.calls.back());

	g_Explosions = savedblasts;
	g_Smokes = savedsmokes;
	g_MaxExplosions = savedmaxblasts;
	g_MaxSmokes = savedmaxsmokes;
}

TEST_F(FiringRange, CloakTurnersFaceThePlayerOnlyWhileTheyAreCloaked)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(1), addTarget(0, 0, 5, 0x07 | 0x08 | 0x10), end() }));
	seg.target(0, cat({ turn(3, 2), sleep(100) })); // ignored by a cloak turner
	load(seg);
	begin();
	frtarget &t = g_FrData.targets[0];
	// The target script opens with a turn, which would normally be under way right after begin().
	EXPECT_FALSE(t.rotating);
	EXPECT_FLOAT_EQ(3.1415927f, t.angle); // starts turned away
	skipCountdown();
	chrdata chr = {};
	m_playerprop.chr = &chr;
	chr.hidden = 0x20000000;
	tick(1); // the turn is set up, 60 frames away
	EXPECT_EQ(60, t.timeuntilrotate);
	tick(60);
	EXPECT_TRUE(t.rotating);
	// The bound makes a turn that never finishes fail the check below instead of hanging the test.
	for (s32 i = 0; i < 200 && t.rotating; i++) {
		tick(1);
	}
	EXPECT_FALSE(t.rotating);
	EXPECT_FLOAT_EQ(0.0f, t.angle);
	// Uncloaked: back to pi.
	chr.hidden = 0;
	// One frame to notice the change and set up the turn, then the 60 frames of delay, as on the
	// way in.
	tick(61);
	for (s32 i = 0; i < 200 && t.rotating; i++) {
		tick(1);
	}
	EXPECT_FLOAT_EQ(3.1415927f, t.angle);
	// chr is a local of this test, so the player's prop must let go of it before it goes out of
	// scope.
	m_playerprop.chr = nullptr;
}

} // namespace
