/*
 * The damage path on guards of the headless tick loop: shields that take a
 * whole hit, the body-part and head-shot multipliers, hits on the dead and
 * on protected characters, team play, and players' bodies losing health by
 * their health scale or all at once with one-hit kills.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "chrtick.h"
#include "game/chrdamage.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "system.h"

using namespace qvtest;

// The mode modifiers live with the debug switches; weak so the floor test can tell when they are not linked.
extern "C" f32 qvmodeGetEnemyHealth(void) __attribute__((weak));

namespace {

/* A player whose body is a guard of the world, at player slot num. */
struct TestPlayer {
	std::unique_ptr<player> p = std::make_unique<player>();
	chrdata *body = nullptr;

	TestPlayer(ChrTickWorld &w, s32 num, s32 chrnum, s32 padnum)
	{
		body = w.create(chrnum, padnum);
		body->prop->type = PROPTYPE_PLAYER;
		p->prop = body->prop;
		p->varekhealth = 1;
		p->healthscale = 1;
		p->armourscale = 1;
		p->training = 1;
		g_Vars.players[num] = p.get();
	}
	~TestPlayer()
	{
		for (player *&slot : g_Vars.players) {
			if (slot == p.get()) {
				slot = nullptr;
			}
		}
		g_Vars.currentplayer = nullptr;
	}
};

struct DamageWorld {
	ChrTickWorld w;
	DamageWorld()
	{
		g_Vars.normmplayerisrunning = 0;
		g_Vars.mplayerisrunning = 0;
		g_Vars.coopplayernum = -1;
		g_Vars.antiplayernum = -1;
		g_Vars.stagenum = 0x30;
		g_MpSetup.options = 0;
	}
	~DamageWorld()
	{
		g_Vars.normmplayerisrunning = 0;
		g_Vars.mplayerisrunning = 0;
		g_MpSetup.options = 0;
	}
	chrdata *guard(s32 chrnum, s32 padnum)
	{
		chrdata *g = w.create(chrnum, padnum);
		g->maxdamage = 1000; // no death here: the multipliers alone
		g->damage = 0;
		return g;
	}
};

} // namespace

TEST(ChrDamage, ShieldsBodyPartsAndHeadShotsScaleOneHitAsTheRulesSay)
{
	struct Case {
		const char *what;
		f32 damage;
		s32 hitpart;
		f32 shield;
		bool byPlayer;
		f32 wantDamage;
		f32 wantShield;
	};
	const Case cases[] = {
		// A shield absorbs a whole hit, even one larger than what it holds.
		{"10 into a shield of 5", 10, 15, 5, false, 0, 0},
		{"2 into a shield of 5", 2, 15, 5, false, 0, 3},
		{"torso", 1, 15, 0, false, 2, 0},
		{"unspecified: torso at half", 1, HITPART_GENERAL, 0, false, 1, 0},
		{"unspecified at a quarter", 1, HITPART_GENERALHALF, 0, false, 0.5f, 0},
		{"a leg", 3, 2, 0, false, 3, 0},
		{"the gun", 5, 100, 0, false, 0, 0},
		{"a guard's head shot", 1, 8, 0, false, 4, 0},
		// A player's head shot in solo: × 4 × 25.
		{"a player's head shot", 1, 8, 0, true, 100, 0},
	};
	for (const Case &c : cases) {
		DamageWorld dw;
		TestPlayer shooter(dw.w, 0, 50, 1);
		chrdata *g = dw.guard(2, 5);
		g->cshield = c.shield;
		coord dir = {0, 0, 1};
		prop *from = c.byPlayer ? shooter.p->prop : nullptr;
		chrDamage(g, c.damage, &dir, nullptr, from, c.hitpart, 1, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
		EXPECT_FLOAT_EQ(g->damage, c.wantDamage) << c.what;
		EXPECT_FLOAT_EQ(g->cshield, c.wantShield) << c.what;
		EXPECT_TRUE(g->chrflags & 0x200000) << c.what << ": every accepted hit marks the victim";
		EXPECT_EQ(g->numarghs, 1) << c.what << ": shielded and harmless hits count too";
	}
}

TEST(ChrDamage, TheDeadTheProtectedAndTeamMatesInTeamPlayTakeNothing)
{
	DamageWorld dw;
	chrdata *attacker = dw.guard(1, 1);
	coord dir = {0, 0, 1};

	chrdata *dead = dw.guard(2, 5);
	dead->actiontype = ACT_DEAD;
	chrDamage(dead, 50, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_FLOAT_EQ(dead->damage, 0);

	chrdata *protectedchr = dw.guard(3, 2);
	protectedchr->cutscene_protect = 1;
	chrDamage(protectedchr, 50, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0,
		nullptr);
	EXPECT_FLOAT_EQ(protectedchr->damage, 0);
	EXPECT_FALSE(protectedchr->chrflags & 0x200000) << "not even marked as hit";

	// Team play without friendly fire: a team-mate is refused, an opponent and the attacker itself are not.
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	g_MpSetup.options = 0x2;
	chrdata *mate = dw.guard(4, 3);
	mate->team = attacker->team = 1;
	chrDamage(mate, 5, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_FLOAT_EQ(mate->damage, 0);
	chrDamage(attacker, 5, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_FLOAT_EQ(attacker->damage, 10) << "a self-inflicted hit passes the team rules";
	mate->team = 2;
	chrDamage(mate, 5, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_FLOAT_EQ(mate->damage, 10);
	// With friendly fire on, team-mates are hurt too.
	g_MpSetup.options = 0x2 | 0x2000000;
	mate->team = 1;
	chrDamage(mate, 5, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_FLOAT_EQ(mate->damage, 20);
}

TEST(ChrDamage, APlayersBodyLosesHealthByItsScaleAndAllOfItWithOneHitKills)
{
	DamageWorld dw;
	chrdata *attacker = dw.guard(1, 1);
	TestPlayer victim(dw.w, 0, 60, 5);
	coord dir = {0, 0, 1};

	// A torso hit of 1 from a guard is 2 units, a quarter of the health; a health scale of 2 halves it.
	victim.p->healthscale = 2;
	chrDamage(victim.body, 1, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0,
		nullptr);
	EXPECT_FLOAT_EQ(victim.p->varekhealth, 0.875f);
	EXPECT_EQ(victim.body->lastattacker, attacker);
	EXPECT_FLOAT_EQ(victim.body->damage, 0) << "a player's health is its own";
	// The hit pushes the player along the shot.
	EXPECT_FLOAT_EQ(victim.p->varekshotspeed.z, 1);

	// An invincible player takes nothing.
	victim.p->invincible = 1;
	chrDamage(victim.body, 1, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0,
		nullptr);
	EXPECT_FLOAT_EQ(victim.p->varekhealth, 0.875f);
	victim.p->invincible = 0;

	// One-hit kills in a match: the whole health goes at once.
	g_Vars.normmplayerisrunning = 1;
	g_Vars.mplayerisrunning = 1;
	g_MpSetup.options = 0x1;
	g_Vars.playerstats[0].damagescale = 1;
	chrDamage(victim.body, 0.01f, &dir, nullptr, attacker->prop, 2, 0, nullptr, nullptr, nullptr, 0, nullptr, 0,
		nullptr);
	EXPECT_LE(victim.p->varekhealth, 0);
}

TEST(ChrDamage, EachWeaponDrugsByItsOwnAmountMatchesHitHarder)
{
	const struct {
		s32 weaponnum;
		bool match;
		s32 want;
	} cases[] = {
		{WEAPON_NBOMB, false, 100},
		{WEAPON_BOLT, false, 5000},
		{WEAPON_TRANQUILIZER, true, 2000},
		{WEAPON_SHOTGUN, false, 250},
		{WEAPON_SHOTGUN, true, 1000},
	};
	for (const auto &c : cases) {
		g_Vars.normmplayerisrunning = c.match ? 1 : 0;
		gset gs = {(u8)c.weaponnum, 0, 0, 0};
		EXPECT_EQ(gsetGetBlurAmount(&gs), c.want) << c.weaponnum;
	}
	g_Vars.normmplayerisrunning = 0;
	EXPECT_EQ(gsetGetBlurAmount(nullptr), 250);
}

TEST(ChrDamage, AnyExplosionDamageKillsAHumanGuardOutrightAndThrowsIt)
{
	DamageWorld dw;
	chrdata *g = dw.guard(2, 5);
	g->maxdamage = 100;
	coord dir = {0, 0, 1};
	coord at = g->prop->pos;
	at.z -= 50; // the blast behind the guard throws it forwards
	chrDamageByExplosion(g, 0.5f, &dir, nullptr, &at);
	EXPECT_FLOAT_EQ(g->damage, g->maxdamage);
	EXPECT_EQ(g->actiontype, ACT_DIE);
	EXPECT_GT(g->fallspeed.z, 0) << "thrown away from the blast";
	EXPECT_FLOAT_EQ(g->fallspeed.x, 0);
}

namespace {

s32 countLogLines(const char *needle)
{
	s32 n = 0;
	for (s32 i = 0; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		if (line && strstr(line, needle)) {
			n++;
		}
	}
	return n;
}

} // namespace

TEST(ChrDamage, HealthScalesBelowTheFloorCountAsTheFloorNotAsNoScale)
{
	// A scale of 0 or NaN from a list or a mod counts as 0.001: a torso hit of 1 (0.25 of health) kills
	// outright rather than costing a quarter, and the health stays a number.
	for (f32 scale : {0.0f, NAN, -3.0f}) {
		DamageWorld dw;
		chrdata *attacker = dw.guard(1, 1);
		TestPlayer victim(dw.w, 0, 60, 5);
		victim.p->healthscale = scale;
		coord dir = {0, 0, 1};
		chrDamage(victim.body, 1, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0,
			nullptr);
		EXPECT_TRUE(std::isfinite(victim.p->varekhealth)) << scale;
		EXPECT_NEAR(victim.p->varekhealth, 1 - 250, 0.5f) << scale;
	}
}

TEST(ChrDamage, EnemyHealthBelowTheFloorCountsAsTheFloor)
{
	if (!&qvmodeGetEnemyHealth) {
		GTEST_SKIP() << "the mode modifiers are not linked";
	}
	DamageWorld dw;
	chrdata *g = dw.guard(2, 5);
	g->maxdamage = 1e9f;
	g_MissionConfig.qvmode = 1;
	g_MissionConfig.qvmodehealthf = 0;
	g_MissionConfig.qvmodedamagef = 1;
	coord dir = {0, 0, 1};
	chrDamage(g, 1, &dir, nullptr, nullptr, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	g_MissionConfig.qvmode = 0;
	EXPECT_TRUE(std::isfinite(g->damage));
	EXPECT_NEAR(g->damage, 2 / 0.001f, 1);
}

TEST(ChrDamage, NonFiniteDamageOrDirectionsAreRefusedWithOneWarning)
{
	const s32 before = countLogLines("COMBAT: refused a hit");
	DamageWorld dw;
	chrdata *g = dw.guard(2, 5);
	coord dir = {0, 0, 1};
	coord nandir = {NAN, 0, 1};
	coord infpos = {0, INFINITY, 0};
	chrDamage(g, NAN, &dir, nullptr, nullptr, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	chrDamage(g, INFINITY, &dir, nullptr, nullptr, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	chrDamage(g, 1, &nandir, nullptr, nullptr, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	chrDamageByExplosion(g, 1, &dir, nullptr, &infpos);
	EXPECT_FLOAT_EQ(g->damage, 0);
	EXPECT_EQ(g->numarghs, 0);
	EXPECT_FALSE(g->chrflags & 0x200000) << "a refused hit does not mark the victim";
	EXPECT_NE(g->actiontype, ACT_DIE);
	const s32 after = countLogLines("COMBAT: refused a hit");
	EXPECT_LE(after - before, 1) << "one warning, not one per hit";
	EXPECT_GE(after, 1);

	// A finite hit after them still lands.
	chrDamage(g, 1, &dir, nullptr, nullptr, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	EXPECT_FLOAT_EQ(g->damage, 2);
}

TEST(ChrDamage, ArghCountsStopAtTheirTop)
{
	DamageWorld dw;
	chrdata *attacker = dw.guard(1, 1);
	chrdata *g = dw.guard(2, 5);
	coord dir = {0, 0, 1};
	for (s32 i = 0; i < 200; i++) {
		chrDamage(g, 0, &dir, nullptr, attacker->prop, 15, 0, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr);
	}
	EXPECT_EQ(g->numarghs, 127);
	EXPECT_EQ(chrGetNumArghs(g), 127);
}
