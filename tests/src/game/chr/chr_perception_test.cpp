/*
 * Angles, fields of view, distances, the sighting records, pad rooms, the
 * dangerous props and the start-the-alarm action of a guard on the tick
 * loop's arena.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "chrtick.h"
#include "game/bot.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/guntypes.h"
#include "game/pad.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/vars.h"

using namespace qvtest;

TEST(ChrPerception, AnglesAndFieldsOfViewFollowTheFacing)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);  // (2000, 2000)
	chrdata *t = w.create(2, 1);  // (2000, 700): straight behind a guard facing +z
	ASSERT_NE(g, nullptr);
	ASSERT_NE(t, nullptr);
	g->target = (s16)(t->prop - g_Vars.props);
	chrSetLookAngle(g, 0);
	chrSetLookAngle(t, 0);

	struct Case {
		f32 facing;
		f32 want;
	} cases[] = {
		{0, CHR_TURN / 2},
		{CHR_TURN / 2, 0},
		{CHR_TURN / 4, CHR_TURN / 4},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.facing);
		chrSetLookAngle(g, c.facing);
		const f32 a = chrGetAngleToTarget(g);
		EXPECT_NEAR(a, c.want, 2e-3);
		EXPECT_GE(a, 0);
		EXPECT_LT(a, CHR_TURN);
	}

	// A field of view of 32/256 of the turn is 45 degrees either side.
	chrSetLookAngle(g, CHR_TURN / 2 - 0.7f);
	EXPECT_EQ(chrIsTargetInFov(g, 32, 0), 1);
	EXPECT_EQ(chrIsTargetInFov(g, 32 + 256, 0), 1) << "only the low 8 bits count";
	EXPECT_EQ(chrIsTargetInFov(g, 16, 0), 0);
	EXPECT_EQ(chrIsTargetInFov(g, 32, 1), 0) << "measured from the back";
	coord ahead = {{{2000, 0, 1000}}};
	EXPECT_EQ(chrIsLookingAtPos(g, &ahead, 32), 1);

	// The target faces +z, away from the guard behind it... the guard is ahead of it.
	EXPECT_NEAR(chrGetAngleFromTargetsFov(g), 0, 2e-3);
	EXPECT_EQ(chrIsInTargetsFovX(g, 8), 1);
}

TEST(ChrPerception, DistancesToPropsCoordsPadsAndTheDistanceLost)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	chrdata *t = w.create(2, 1);
	ASSERT_NE(g, nullptr);
	ASSERT_NE(t, nullptr);
	g->target = (s16)(t->prop - g_Vars.props);
	g->prop->pos.y = t->prop->pos.y = 0;
	EXPECT_NEAR(chrGetDistanceToTarget(g), 1300, 0.5f);
	EXPECT_NEAR(chrGetDistanceToChr(g, 2), 1300, 0.5f);
	EXPECT_EQ(chrGetDistanceToChr(g, 77), 0) << "no such character";
	coord c = {{{2300, 400, 2400}}};
	EXPECT_NEAR(chrGetDistanceToCoord(g, &c), sqrtf(300 * 300 + 400 * 400 + 400 * 400), 0.5f);
	EXPECT_NEAR(chrGetLateralDistanceToCoord(g, &c), 500, 0.5f);
	EXPECT_NEAR(chrGetSquaredDistanceToCoord(g, &c), 410000, 50);
	EXPECT_NEAR(chrGetDistanceToPad(g, 0), sqrtf(1500 * 1500 * 2), 0.5f);
	EXPECT_NEAR(chrGetLateralDistanceToPad(g, 0), sqrtf(1500 * 1500 * 2), 0.5f);
	EXPECT_NEAR(chrGetDistanceFromTargetToPad(g, 0), sqrtf(1500 * 1500 + 200 * 200), 0.5f);
	EXPECT_EQ(chrGetDistanceToPad(g, -1), 0) << "no pad";
	g->padpreset1 = 5;
	EXPECT_NEAR(chrGetDistanceToPad(g, 9000), 0, 0.5f) << "9000 names the pad preset";
	g->prop->pos.y = 200;
	EXPECT_FLOAT_EQ(chrGetSameFloorDistanceToPad(g, 1), 100000000.0f) << "another floor";
	g->prop->pos.y = 100;
	EXPECT_NEAR(chrGetSameFloorDistanceToPad(g, 1), 1300, 0.5f);

	// The target's offsets over the last thirty sixtieths, oldest at bdstart.
	for (s32 i = 0; i < 60; i += 2) {
		g->bdlist[i] = 0;
		g->bdlist[i + 1] = 0;
	}
	g->bdstart = 10;
	g->bdlist[10] = 30;   // oldest (30, 40): 50 away
	g->bdlist[11] = 40;
	g->bdlist[8] = 60;    // newest (60, 80): 100 away
	g->bdlist[9] = 80;
	EXPECT_EQ(chrGetDistanceLostToTargetInLastSecond(g), 50);
}

TEST(ChrPerception, SightingAndHearingRecordsLastTenSeconds)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	g_Vars.lvframe60 = 1000;
	EXPECT_EQ(chrSawTargetRecently(g), 0) << "never";
	chrRecordLastSeeTargetTime(g);
	chrRecordLastVisibleTargetTime(g);
	chrRecordLastHearTargetTime(g);
	EXPECT_EQ(g->lastseetarget60, 1000);
	EXPECT_EQ(g->lastvisibletarget60, 1000);
	EXPECT_EQ(chrIsHearingTarget(g), 1);
	g_Vars.lvframe60 = 1599;
	EXPECT_EQ(chrSawTargetRecently(g), 1);
	EXPECT_EQ(chrHeardTargetRecently(g), 1);
	g_Vars.lvframe60 = 1600;
	EXPECT_EQ(chrSawTargetRecently(g), 0);
	EXPECT_EQ(chrHeardTargetRecently(g), 0);

	g->chrflags |= 0x4;
	EXPECT_EQ(chrResetNearMiss(g), 1);
	EXPECT_EQ(chrResetNearMiss(g), 0);

	// The tick clears the hearing bit at its end.
	g->sleep = 0;
	g->chrflags |= CHRC_ALWAYSTICK;
	w.frame();
	EXPECT_EQ(chrIsHearingTarget(g), 0);
}

// [SECTION] pad rooms, danger and the alarm

namespace {

std::vector<f32> s_AlarmFrames;
chrdata *s_AlarmChr = nullptr;
s32 s_AlarmActive = 0;

} // namespace

/* The alarm object's library is not linked here: record who sounds it, at which animation frame. */
extern "C" void alarmActivate(void)
{
	s_AlarmFrames.push_back(s_AlarmChr ? modelGetCurAnimFrame(s_AlarmChr->model) : -1);
}

extern "C" s32 alarmIsActive(void)
{
	return s_AlarmActive;
}

/* The objects' library is not linked here either: its two answers the alarm tries ask for, as it gives them. */
extern "C" prop *objFindByPadNum(s32 padnum)
{
	for (prop *p = g_Vars.activeprops; p; p = p->next) {
		if (p->type == PROPTYPE_OBJ && p->obj && p->obj->pad == padnum) {
			return p;
		}
	}
	return nullptr;
}

extern "C" s32 objIsHealthy(struct defaultobj *obj)
{
	return (obj->hidden2 & OBJH2FLAG_DESTROYED) == 0;
}

TEST(ChrPerception, PadRoomsAreRoomsBelow10000AndPadsAbove)
{
	ChrTickWorld w(8, ChrTickWorld::GRID, 4, 2);
	chrdata *g = w.create(1, 0);
	ASSERT_NE(g, nullptr);
	pad p;
	padUnpack(6, PADFIELD_ROOM, &p);
	ASSERT_EQ(p.room, 4) << "the grid puts pads 2k in room k + 1";
	struct Case {
		s32 pad_id, padpreset1, want;
	} cases[] = {
		{35, 0, 35},
		{9999, 0, 9999},
		{10000 + 6, 0, 4},
		{10000 + 2, 0, 2},
		{19000, 4, 3},
		{19000, -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.pad_id);
		g->padpreset1 = (s16)c.padpreset1;
		EXPECT_EQ(chrGetPadRoom(g, c.pad_id), c.want);
	}
}

TEST(ChrPerception, DangerIsAGrenadeAboutToBlowOrAnExplosionWithin40)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	ASSERT_NE(g, nullptr);
	memset(g_DangerousProps, 0, sizeof(g_DangerousProps));
	const coord at = g->prop->pos;

	weaponobj grenade{};
	grenade.gunsettings.weaponnum = WEAPON_GRENADE;
	prop gprop{};
	gprop.type = PROPTYPE_WEAPON;
	gprop.obj = (defaultobj *)&grenade;
	prop eprop{};
	eprop.type = PROPTYPE_EXPLOSION;

	struct Case {
		const char *what;
		prop *p;
		s32 timer240;
		f32 dist;
		s32 flags, want;
	} cases[] = {
		{"grenade with 479 left", &gprop, 479, 30, 0x1, 1},
		{"grenade with 480 left", &gprop, 480, 30, 0x1, 0},
		{"grenade under flag 0x2", &gprop, 100, 30, 0x2, 0},
		{"explosion under flag 0x2", &eprop, 0, 30, 0x2, 1},
		{"explosion under flag 0x1", &eprop, 0, 30, 0x1, 0},
		{"explosion 40 away", &eprop, 0, 40, 0x3, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		grenade.timer240 = (s16)c.timer240;
		c.p->pos = at;
		c.p->pos.x += c.dist;
		propSetDangerous(c.p);
		g->runfrompos = {{{0, 0, 0}}};
		EXPECT_EQ(chrDetectDangerousObject(g, c.flags), c.want);
		if (c.want) {
			EXPECT_FLOAT_EQ(g->runfrompos.x, c.p->pos.x) << "it runs from the prop";
		}
		propUnsetDangerous(c.p);
		EXPECT_EQ(g_DangerousProps[0], nullptr);
	}

	// Twelve slots: a thirteenth is dropped, the first free slot is reused.
	std::vector<prop> many(13, eprop);
	for (prop &p : many) {
		p.pos = at;
		p.pos.x += 1000;
		propSetDangerous(&p);
	}
	EXPECT_EQ(g_DangerousProps[11], &many[11]);
	propUnsetDangerous(&many[12]);
	propUnsetDangerous(&many[4]);
	EXPECT_EQ(g_DangerousProps[4], nullptr);
	eprop.pos = at;
	propSetDangerous(&eprop);
	EXPECT_EQ(g_DangerousProps[4], &eprop);

	// A simulant keeps the slot it fled; finding none sets it back to -1 on every call.
	aibot bot{};
	bot.dangerouspropnum = 7;
	g->aibot = &bot;
	EXPECT_EQ(chrDetectDangerousObject(g, 0x2), 1);
	EXPECT_EQ(bot.dangerouspropnum, 4);
	EXPECT_NE(bot.flags & BOTFLAG_RUNNINGFROMDANGER, 0);
	propUnsetDangerous(&eprop);
	for (s32 i = 0; i < 2; i++) {
		bot.dangerouspropnum = 9;
		EXPECT_EQ(chrDetectDangerousObject(g, 0x2), 0);
		EXPECT_EQ(bot.dangerouspropnum, -1);
		EXPECT_EQ(bot.flags & BOTFLAG_RUNNINGFROMDANGER, 0);
	}
	g->aibot = nullptr;
	memset(g_DangerousProps, 0, sizeof(g_DangerousProps));
}

TEST(ChrPerception, TheAlarmSoundsFromFrame60UntilTheActionEndsAt82)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 5);
	chrdata *z = w.create(2, 1, 92);
	ASSERT_NE(g, nullptr);
	ASSERT_NE(z, nullptr);
	EXPECT_EQ(chrTryStartAlarm(z, 5), 0) << "only humans start alarms";
	EXPECT_EQ(chrTryStartAlarm(g, 5), 0) << "no alarm object at the pad";
	EXPECT_EQ(chrTryStartAlarm(g, -1), 0);
	EXPECT_NE(g->actiontype, ACT_STARTALARM);

	// Two frames put the guard on its feet, ready for orders.
	w.frame();
	w.frame();
	// An alarm box at pad 5, at the head of the active props while the tries look for it.
	defaultobj box{};
	box.pad = 5;
	prop boxprop{};
	boxprop.type = PROPTYPE_OBJ;
	boxprop.obj = &box;
	boxprop.next = g_Vars.activeprops;
	g_Vars.activeprops = &boxprop;
	box.hidden2 |= OBJH2FLAG_DESTROYED;
	EXPECT_EQ(chrTryStartAlarm(g, 5), 0) << "a destroyed alarm";
	box.hidden2 &= ~OBJH2FLAG_DESTROYED;
	EXPECT_EQ(chrTryStartAlarm(z, 5), 0) << "a Zozevo never";
	EXPECT_EQ(chrTryStartAlarm(g, 5), 1);
	EXPECT_EQ(g->actiontype, ACT_STARTALARM);
	g_Vars.activeprops = boxprop.next;
	chrStop(g);

	s_AlarmFrames.clear();
	s_AlarmChr = g;
	w.runUntil(40, [&] { return !modelIsAnimMerging(g->model); });
	chrStartAlarm(g);
	EXPECT_EQ(g->actiontype, ACT_STARTALARM);
	EXPECT_EQ(modelGetAnimNum(g->model), 0x3d);
	EXPECT_FLOAT_EQ(modelGetAnimEndFrame(g->model), 82);
	const s32 ran = w.runUntil(200, [&] { return g->actiontype != ACT_STARTALARM; });
	EXPECT_LT(ran, 200) << "the action ends";
	ASSERT_FALSE(s_AlarmFrames.empty());
	EXPECT_GE(s_AlarmFrames.front(), 60);
	EXPECT_LT(s_AlarmFrames.front(), 61) << "sounded on the first tick at frame 60";
	EXPECT_GE(s_AlarmFrames.back(), 82) << "and every tick up to the end frame";
	EXPECT_GE(s_AlarmFrames.size(), 20u);
	const size_t calls = s_AlarmFrames.size();
	w.frame();
	EXPECT_EQ(s_AlarmFrames.size(), calls) << "nothing after the stop";
	s_AlarmChr = nullptr;

	s_AlarmActive = 1;
	EXPECT_EQ(chrCanHearAlarm(g), 1);
	s_AlarmActive = 0;
	EXPECT_EQ(chrCanHearAlarm(g), 0);
}
