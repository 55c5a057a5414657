/*
 * The firing range's segment, its three interpreters and the targets: moves,
 * turns, hits and their zones, destruction and what the hostile segments of
 * the fixture builder must not do (read past the end, hang a frame).
 */
#include "training_range_fixture.h"

#include <algorithm>
#include <cmath>

#include "lib/vars.h"
#include "qvmain.h"

using namespace frseg;

namespace {

TEST_F(FiringRange, WeaponScriptOpsSetTheSessionForTheDifficulty)
{
	Segment seg;
	seg.weapon(1, cat({ multiplier(3), goalScore(10, 20, 30), timeLimit(255, 90, 60), speed(5), goalTargets(4, 5, 6),
		maxActive(2), padOffset(4), addTarget(1, 2, 3, 0x02 | 0x08), addTarget(0, 0, 9, 0x21), end() }));
	load(seg);
	struct row {
		s32 difficulty, goalscore, timelimit, goaltargets, numtargets;
	};
	const row rows[] = {
		{ 0, 30, 120, 4, 1 }, // op 3 with 255: 120 s
		{ 1, 60, 90, 5, 1 },
		{ 2, 90, 60, 6, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.difficulty);
		frSetDifficulty(r.difficulty);
		frInitAmmo(WEAPON_RADUVU2);
		EXPECT_EQ(r.goalscore, g_FrData.goalscore);
		EXPECT_EQ(r.timelimit, g_FrData.timelimit);
		EXPECT_EQ(r.goaltargets, g_FrData.goaltargets);
		EXPECT_FLOAT_EQ(1.5f, g_FrData.speed);
		EXPECT_EQ(r.numtargets, g_FrData.numtargets);
		EXPECT_EQ(4, g_FrData.padindexoffset);
	}
	frSetDifficulty(1);
	frInitAmmo(WEAPON_RADUVU2);
	const frtarget &t = g_FrData.targets[0];
	EXPECT_TRUE(t.inuse);
	EXPECT_TRUE(t.rotateoncloak);
	EXPECT_EQ(1, t.frpadindex); // pad 1 + offset 4 = 5, its low two bits
	EXPECT_EQ(2, t.scriptindex);
	EXPECT_EQ(3, t.maxdamage);
	frSetDifficulty(0);
	frInitAmmo(WEAPON_RADUVU2);
	EXPECT_EQ(1, g_FrData.targets[0].maxdamage); // flag 0x20: one hit
}

TEST_F(FiringRange, AMoveToTheSamePadAndARestartRunTheNextOpThatFrame)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(1), addTarget(0, 0, 5, 7), end() }));
	seg.target(0, cat({ move(3, 255, 0), move(3, 60, 0), move(7, 255, 2), restart() }));
	load(seg);
	begin();
	frtarget &t = g_FrData.targets[0];
	// The first op jumped to pad 3 at placement.
	EXPECT_EQ(3, t.frpadnum);
	EXPECT_FLOAT_EQ(g_FrPads[3] * 10.0f, m_targetprops[0].pos.x);
	skipCountdown();
	// Arrived; the script sleep of 0 wakes at once: pad 3 again is skipped and pad 7 taken in the same frame.
	EXPECT_EQ(7, t.frpadnum);
	EXPECT_EQ(12, t.scriptoffset);
	tick(1); // jumps to pad 7, sleeps two seconds
	EXPECT_FLOAT_EQ(g_FrPads[7] * 10.0f, m_targetprops[0].pos.x);
	tick(119);
	// Restart: op 0 (pad 3) ran in the same frame as the restart.
	EXPECT_EQ(3, t.frpadnum);
	EXPECT_EQ(4, t.scriptoffset);
}

TEST_F(FiringRange, ATurnStopsExactlyAtItsAngle)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(1), addTarget(0, 0, 5, 7), end() }));
	seg.target(0, cat({ turn(2, 3), end() })); // +pi/2 over 45 frames
	load(seg);
	begin();
	frtarget &t = g_FrData.targets[0];
	EXPECT_TRUE(t.rotating);
	skipCountdown();
	g_Vars.lvupdate240 = 7; // steps that do not divide the turn
	for (s32 i = 0; i < 60 && t.rotating; i++) {
		tick(1);
	}
	EXPECT_FALSE(t.rotating);
	EXPECT_FLOAT_EQ(1.5707964f, t.angle);
	EXPECT_TRUE(t.scriptenabled);
}

TEST_F(FiringRange, HitZonesScoreByDistanceAndInvincibleTargetsStillScore)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(2), addTarget(0, 0, 50, 7), addTarget(1, 0, 50, 0x87), end() }));
	seg.target(0, cat({ sleep(100) }));
	load(seg);
	begin();
	struct row {
		f32 dist;
		s32 points;
	};
	const row rows[] = { { 0.0f, 10 }, { 17.9f, 10 }, { 18.0f, 5 }, { 36.9f, 5 }, { 37.0f, 2 }, { 55.9f, 2 },
		{ 56.0f, 1 }, { 500.0f, 1 } };
	for (const row &r : rows) {
		SCOPED_TRACE(r.dist);
		s32 before = g_FrData.score;
		coord hit = m_targetprops[0].pos;
		hit.y += r.dist;
		frCalculateHit(&m_targetobjs[0], &hit, 0.0f);
		EXPECT_EQ(r.points, g_FrData.score - before);
		EXPECT_EQ(r.points, g_FrData.feedbackzone);
		EXPECT_EQ(60, g_FrData.feedbackttl);
	}
	EXPECT_EQ(8, g_FrData.targets[0].damage);
	EXPECT_EQ(2, g_FrData.numhitsbullseye);
	EXPECT_EQ(2, g_FrData.numhitsring1);
	EXPECT_EQ(2, g_FrData.numhitsring2);
	EXPECT_EQ(2, g_FrData.numhitsring3);
	// Flag 0x80: the first 300 frames spare the counter, not the score.
	s32 before = g_FrData.score;
	coord hit = m_targetprops[1].pos;
	frCalculateHit(&m_targetobjs[1], &hit, 0.0f);
	EXPECT_EQ(10, g_FrData.score - before);
	EXPECT_EQ(0, g_FrData.targets[1].damage);
	// No session: hits are not counted.
	frEndSession(0);
	before = g_FrData.score;
	frCalculateHit(&m_targetobjs[0], &hit, 0.0f);
	EXPECT_EQ(before, g_FrData.score);
}

TEST_F(FiringRange, DestroyingATargetBringsExactlyOneWaitingTargetIn)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(1), addTarget(0, 0, 1, 7), addTarget(1, 0, 1, 7), addTarget(2, 0, 1, 7),
		addTarget(3, 0, 1, 0x27), end() }));
	seg.target(0, cat({ sleep(100) }));
	load(seg);
	begin();
	skipCountdown();
	ASSERT_TRUE(g_FrData.targets[0].active);
	ASSERT_FALSE(g_FrData.targets[1].active);
	coord hit = m_targetprops[0].pos;
	frCalculateHit(&m_targetobjs[0], &hit, 0.0f);
	tick(1);
	EXPECT_TRUE(g_FrData.targets[0].destroyed);
	EXPECT_TRUE(g_FrData.targets[1].active);
	EXPECT_FALSE(g_FrData.targets[2].active);
	EXPECT_FALSE(g_FrData.targets[3].active);
	EXPECT_EQ(1, g_FrData.targetsdestroyed);
	EXPECT_FLOAT_EQ(-5000.0f, m_targetprops[0].pos.y);
	EXPECT_EQ(0, g_FrRec.explosions);

	// Object damage with the destroy bonus: 10 points, zone 11.
	s32 before = g_FrData.score;
	m_targetobjs[1].damage = 4;
	tick(1);
	EXPECT_TRUE(g_FrData.targets[1].destroyed);
	EXPECT_EQ(10, g_FrData.score - before);
	EXPECT_EQ(11, g_FrData.feedbackzone);
	EXPECT_TRUE(g_FrData.targets[2].active);

	g_FrData.targets[2].damage = 1;
	tick(1);
	EXPECT_TRUE(g_FrData.targets[3].active);
	// The one-hit target explodes.
	coord hit3 = m_targetprops[3].pos;
	frCalculateHit(&m_targetobjs[3], &hit3, 0.0f);
	tick(1);
	EXPECT_EQ(1, g_FrRec.explosions);
	EXPECT_TRUE(frIsTargetOneHitExplodable(&m_targetprops[3]) == 0);
}

TEST_F(FiringRange, HelpScriptsStartAtTheirDifficultysSectionAndWaitForAShot)
{
	Segment seg;
	seg.textId(2, 0x5a02);
	seg.weapon(1, cat({ maxActive(1), addTarget(0, 0, 1, 7), help(0), end() }));
	seg.target(0, cat({ sleep(100) }));
	seg.helpScript(0, cat({ { 251 }, text(0), end(), { 252, 253 }, text(2), waitShot(), helpSleep(1), text(1),
		end() }));
	load(seg);
	frSetDifficulty(2);
	begin();
	EXPECT_TRUE(g_FrData.helpscriptenabled);
	EXPECT_EQ(6, g_FrData.helpscriptoffset); // after 252 and 253
	skipCountdown();
	ASSERT_EQ(1u, g_FrRec.hudmsgs.size());
	EXPECT_EQ("T45.2", g_FrRec.hudmsgs[0]);
	tick(10); // waits for the first shot
	EXPECT_EQ(1u, g_FrRec.hudmsgs.size());
	frIncrementNumShots();
	tick(1); // past the wait
	tick(1); // the sleep op
	tick(60);
	EXPECT_EQ(1u, g_FrRec.hudmsgs.size());
	tick(1);
	ASSERT_EQ(2u, g_FrRec.hudmsgs.size());
	EXPECT_EQ("T44.1", g_FrRec.hudmsgs[1]);
	tick(1);
	EXPECT_FALSE(g_FrData.helpscriptenabled);
}

TEST_F(FiringRange, HostileSegmentsAreRefusedOrSkippedNeverOverrun)
{
	// Under 18 bytes: refused, no weapon list.
	bytes shortseg = tooShort();
	EXPECT_EQ(0, frSetSegment(shortseg.data(), (u32)shortseg.size()));
	EXPECT_FALSE(g_FrDataLoaded);
	EXPECT_EQ(0, frInitAmmo(WEAPON_RADUVU2));

	// A pad past the table, a help script past the index, an unknown op: each skipped or ending.
	Segment seg;
	seg.weapon(1, cat({ maxActive(3), addTarget(40, 0, 1, 7), help(90), addTarget(0, 0, 1, 7), addTarget(1, 1, 1, 7),
		addTarget(2, 2, 1, 7), { 77 }, addTarget(3, 3, 1, 7) }));
	seg.target(0, samePadLoop(0));
	seg.target(1, cat({ turn(9, 1), move(60, 60, 0), end() }));
	seg.target(2, cat({ { 99 }, move(4, 60, 0) }));
	seg.target(3, truncatedOp());
	seg.helpScript(0, cat({ text(12), end() }));
	load(seg);
	begin();
	EXPECT_EQ(3, g_FrData.numtargets); // the bad pad skipped, the unknown op ended the script
	EXPECT_FALSE(g_FrData.helpscriptenabled);
	skipCountdown();
	tick(20); // the same-pad loop is bounded every frame
	EXPECT_EQ(0, g_FrData.targets[0].frpadnum);
	EXPECT_FALSE(g_FrData.targets[1].rotating);
	EXPECT_EQ(-1, g_FrData.targets[2].frpadnum); // stopped at the unknown op
	EXPECT_EQ(0, g_FrData.targets[2].scriptoffset);

	// A weapon script whose op runs off the end of the segment.
	bytes tail = Segment().build();
	tail.push_back(254);
	tail.push_back(3);
	tail.push_back(60);
	ASSERT_EQ(1, frSetSegment(tail.data(), (u32)tail.size()));
	frExecuteWeaponScript(1);
	EXPECT_EQ(200, g_FrData.timelimit);
	EXPECT_EQ(nullptr, frGetInstructionalText(9));
}

TEST_F(FiringRange, TargetQueriesOfTheAutogunAndTheVazadiro)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(3), addTarget(0, 0, 5, 0x47), addTarget(5, 0, 5, 0x07), addTarget(10, 0, 5, 0x47),
		end() }));
	seg.target(0, cat({ sleep(100) }));
	load(seg);
	begin();
	// Targets face -z (yaw pi): a position far down -z sees them.
	coord front = { g_FrPads[0] * 10.0f, 0.0f, -1000.0f };
	coord behind = { g_FrPads[0] * 10.0f, 0.0f, 1000.0f };
	EXPECT_EQ(1, frIsTargetFacingPos(&m_playerprop, &front)); // no target
	EXPECT_EQ(&m_targetprops[0], frChooseAutogunTarget(&front));
	EXPECT_EQ(nullptr, frChooseAutogunTarget(&behind));
	EXPECT_EQ(1, frIsTargetFacingPos(&m_targetprops[1], &front));
	EXPECT_EQ(0, frIsTargetFacingPos(&m_targetprops[1], &behind));

	// The vazadiro: only flag 0x40 targets, the most nearly ahead of the look direction.
	m_player.hands[0].gset.weaponnum = WEAPON_VAZADIRO;
	m_player.varek2.unk10 = { g_FrPads[0] * 10.0f, 0.0f, -1000.0f };
	m_player.varek2.unk1c = { 0.0f, 0.0f, 1.0f };
	EXPECT_EQ(1, frChooseVazadiroTarget());
	EXPECT_EQ(&m_targetprops[0], m_player.autoerasertarget);
	EXPECT_NEAR(1000.0f, m_player.autoeraserdist, 0.5f);
	m_player.varek2.unk1c = { 0.0f, 0.0f, -1.0f };
	EXPECT_EQ(0, frChooseVazadiroTarget());
	EXPECT_EQ(nullptr, m_player.autoerasertarget);
	EXPECT_EQ(-1.0f, m_player.autoeraserdist);
}

} // namespace

namespace {

TEST_F(FiringRange, ZonePointsMatchThePythonReference)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(1), addTarget(0, 0, 255, 7), end() }));
	seg.target(0, cat({ sleep(100) }));
	load(seg);
	begin();
	std::vector<std::string> want = frReference("zones");
	ASSERT_GT(want.size(), 100u);
	for (const std::string &line : want) {
		s32 tenths = 0;
		ASSERT_EQ(1, sscanf(line.c_str(), "%d", &tenths));
		s32 before = g_FrData.score;
		coord hit = m_targetprops[0].pos;
		hit.y += (f32)tenths / 10.0f;
		frCalculateHit(&m_targetobjs[0], &hit, 0.0f);
		EXPECT_EQ(line, std::to_string(tenths) + " " + std::to_string(g_FrData.score - before));
	}
}

} // namespace

namespace {

TEST_F(FiringRange, AtMostThreeTravelSoundsAndAPauseSilencesTravellersUntilTheyResume)
{
	Segment seg;
	bytes script = maxActive(5);
	for (s32 i = 0; i < 5; i++) {
		script = cat({ script, addTarget(i, 0, 5, 7) });
	}
	seg.weapon(1, cat({ script, end() }));
	seg.target(0, cat({ move(20, 1, 0), sleep(100) })); // a long, slow way
	load(seg);
	begin();
	auto conveyers = [] {
		return std::count(g_FrRec.calls.begin(), g_FrRec.calls.end(), std::string("ps1497"));
	};
	EXPECT_EQ(3, conveyers());
	EXPECT_EQ(3, g_FrNumSounds);
	skipCountdown();
	for (s32 i = 0; i < 5; i++) {
		EXPECT_TRUE(g_FrData.targets[i].travelling) << i;
	}

	// Paused: every traveller is silenced once; nothing moves.
	coord before = m_targetprops[0].pos;
	g_Vars.lvupdate240 = 0;
	s32 stops = g_FrRec.stops;
	tick(3);
	EXPECT_EQ(stops + 5, g_FrRec.stops);
	EXPECT_TRUE(g_FrData.targets[0].silent);
	EXPECT_EQ(before.x, m_targetprops[0].pos.x);
	// Resumed: the damage pass gives each its sound back (the cap counts the sounds a move started).
	g_Vars.lvupdate240 = 4;
	tick(1);
	EXPECT_FALSE(g_FrData.targets[0].silent);
	EXPECT_EQ(3 + 5, conveyers());
	EXPECT_NE(before.x, m_targetprops[0].pos.x);
}

TEST_F(FiringRange, InTrainingWhileTheSessionRunsInRoomTenOfTheTrainingStageOrTheResultsCountDown)
{
	Segment seg;
	seg.weapon(1, cat({ maxActive(1), addTarget(0, 0, 5, 7), end() }));
	load(seg);
	EXPECT_FALSE(frIsInTraining());
	begin();
	EXPECT_TRUE(frIsInTraining());
	m_playerprop.rooms[0] = 9;
	EXPECT_FALSE(frIsInTraining());
	m_playerprop.rooms[0] = FR_ROOM;
	g_StageNum = 0x25;
	EXPECT_FALSE(frIsInTraining());
	g_StageNum = 0x26;
	frEndSession(0);
	EXPECT_FALSE(frIsInTraining());
	g_FrData.menucountdown = 5;
	g_FrData.menutype = FR_MENUTYPE_FAILED;
	EXPECT_TRUE(frIsInTraining());
	g_FrData.menutype = 1;
	EXPECT_FALSE(frIsInTraining());
}

} // namespace
