/*
 * Simulants in a whole Combat match on the tick loop's arena: one local
 * player and eight simulants of mixed types and difficulties, created by the
 * stage set-up's call, placed by their frame driver's spawn failsafe through
 * the live spawn choice (no AI list initialises them here), ticked through
 * their frame driver with the character tick, killed through the calls a
 * simulant's death makes (the death recorder, the inventory drop) and
 * respawned when the corpse has faded, until the time limit ends the match.
 *
 * What this world leaves out: the AI lists and the team comparison are the
 * tick loop's own (every character an opponent); the spawn weapon is the
 * test's own record with a model number but no model, so nothing appears in
 * a hand or on the floor and the weapons given are recorded; the player is a
 * standing character that the simulants see and nothing ticks (one match
 * has it give orders through its active menu). Simulants
 * choose goals (attacking whom they see), keep their distance by walking and
 * turn to aim; nothing lies about to pick up.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chrtick.h"
#include "log_fixture.h"
#include "match_harness.h"
#include "playerstats.h"
#include "port/src/saves/savefile_test_util.h"

#include "assetcatalog_svc.h"
#include "game/activemenu.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrdamage.h"
#include "game/guntypes.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/mpstats.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/weapontypes.h"
#include "lib/libsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "matchconfig.h"

using qvtest::ChrTickWorld;

namespace {

constexpr f32 kTurn = 6.282185f;
constexpr f32 kTurnLimit = 0.06159005f; /* per frame of one sixtieth */
constexpr s32 kGrace = 144;
constexpr s32 kFade = 90; /* a simulant's corpse fades for 90 frames, then it respawns */
constexpr s32 kWeapon = WEAPON_K7AVENGER;
constexpr s32 kAmmoType = 4;
constexpr s32 kClip = 25;
constexpr s32 kNumBots = 8;

// [SECTION] the spawn weapon and the draw counter

struct Recorded {
	u64 draws = 0;
	std::vector<s32> given; /* chrGiveWeapon's weapon numbers */
} s_Rec;

aibotweaponpreference s_Pref = [] {
	aibotweaponpreference p = {};
	p.unk00 = 60;
	p.unk01 = 60;
	p.haspriammogoal = 1;
	p.reloaddelay = 1;
	return p;
}();
inventory_ammo s_Ammo = [] {
	inventory_ammo a = {};
	a.type = kAmmoType;
	a.clipsize = kClip;
	return a;
}();
weapon s_WeaponRecord = {};

} // namespace

extern "C" {

u32 __real_rngRandom(void);
u32 __wrap_rngRandom(void)
{
	s_Rec.draws++;
	return __real_rngRandom();
}

aibotweaponpreference *__wrap_catalogManagerGetWeaponBotPref(s32 weaponnum)
{
	return weaponnum == kWeapon ? &s_Pref : nullptr;
}

inventory_ammo *__wrap_weaponGetAmmoByFunction(u32 weaponnum, u32 funcnum)
{
	return weaponnum == kWeapon && funcnum == 0 ? &s_Ammo : nullptr;
}

s32 __wrap_bgunGetCapacityByAmmotype(s32 type)
{
	return type == kAmmoType ? 200 : 0;
}

weapon *__wrap_weaponFindById(s32 weaponnum)
{
	return weaponnum == kWeapon ? &s_WeaponRecord : nullptr;
}

/* The spawn weapon's multiplayer row (row n is weapon n) carries 100 rounds of its ammo type. */
s32 __wrap_catalogGetMpWeaponPriAmmoTypeChecked(s32 row, s32 *out)
{
	*out = kAmmoType;
	return row == kWeapon;
}

s32 __wrap_catalogGetMpWeaponPriAmmoQtyChecked(s32 row, s32 *out)
{
	*out = 100;
	return row == kWeapon;
}

s32 __wrap_playermgrGetModelOfWeapon(s32 weaponnum)
{
	return weaponnum == kWeapon ? 268 : -1;
}

prop *__wrap_chrGiveWeapon(chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	(void)chr, (void)model, (void)flags;
	s_Rec.given.push_back(weaponnum);
	return nullptr;
}

} // extern "C"

namespace {

// [SECTION] the match

struct BotSpec {
	u8 type, difficulty;
};
const BotSpec kBots[kNumBots] = {
	{BOTTYPE_NORMAL, BOTDIFF_NORMAL},
	{BOTTYPE_PEACE, BOTDIFF_EASY},
	{BOTTYPE_SHIELD, BOTDIFF_HARD},
	{BOTTYPE_ROCKET, BOTDIFF_MEAT},
	{BOTTYPE_SPEED, BOTDIFF_VELNAR},
	{BOTTYPE_TURTLE, BOTDIFF_VANTIS},
	{BOTTYPE_JUDGE, BOTDIFF_NORMAL},
	{BOTTYPE_FIST, BOTDIFF_HARD},
};

/* Participant slots: the player 0, simulant k at 8 + k. Every life lasts at least 200 frames, and slot 8 kills
 * slot 15 (the ninth in the match list, so its match index is slot 8's own number). */
const std::vector<qvtest::MatchKill> kDeaths = {
	{1300, 0, 8},
	{1400, 9, 14},
	{1600, 8, 15},
	{1800, 12, 12}, // a suicide
	{2000, 0, 11},
	{2200, 10, 9},
	{2400, 13, 8},
	{2600, 15, 10},
	{2800, 8, 15},
	{3000, 14, 13},
	{3200, 0, 14},
};

/* Spawn spots: the arena's pads but the player's and the first crowd row and a half, 450 or more apart. Every
 * other pad is a waypoint a stuck simulant may be moved to. */
const s16 kSpawnPads[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr s32 kPlayerPad = 5;

f32 wrapHalf(f32 a)
{
	a = fmodf(a, kTurn);
	if (a < -kTurn / 2) {
		a += kTurn;
	} else if (a >= kTurn / 2) {
		a -= kTurn;
	}
	return a;
}

f32 dist2d(const coord &a, const coord &b)
{
	return sqrtf((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

void hashIn(u64 *h, const void *data, size_t n)
{
	const u8 *p = (const u8 *)data;
	for (size_t i = 0; i < n; i++) {
		*h = (*h ^ p[i]) * 1099511628211ull;
	}
}

/* What one match leaves behind. */
struct Outcome {
	qvtest::MatchRecord record;
	u64 draws = 0;
	u64 trace = 1469598103934665603ull; /* every frame's positions, facings, targets and weapons */
	std::vector<u32> bots;              /* the simulants' records at the end */
	std::vector<u32> goals;             /* frame, simulant, goal and order of every change of goal or order */
	std::vector<std::string> lines;

	f32 spawnsep = 1e9f; /* the least distance between two of the nine once the failsafe has placed them */
	s32 gracedecisions = 0, graceturns = 0;
	s32 overturns = 0; /* frames that turned more than the limit */
	s32 wideaim = 0;   /* frames with an aim error beyond the difficulty's bound */
	std::vector<std::string> strays; /* frames facing neither the target nor holding still for a reason */
	std::vector<std::string> badrespawns;
	s32 firstdecision[kNumBots] = {}, decided[kNumBots] = {};
	s32 checked[kNumBots] = {}, faced[kNumBots] = {}, held[kNumBots] = {};
	s32 lives[kNumBots] = {}, drops[kNumBots] = {}, endweapon[kNumBots] = {};
};

class BotHarness : public ::testing::Test {
protected:
	void SetUp() override
	{
		savetest::startPathLayer(savetest::freshDir("botharness_"));
		statsInit();
		g_NetMode = 0;
	}

	void TearDown() override
	{
		mpParticipantPoolFree();
		botmgrRemoveAll();
	}

	static size_t count(const Outcome &o, const std::string &text)
	{
		return (size_t)std::count_if(o.lines.begin(), o.lines.end(),
			[&](const std::string &l) { return l.find(text) != std::string::npos; });
	}

	/* orders: called at the start of every frame, before the characters tick. */
	static Outcome play(u32 seed, const std::function<void(s32 frame)> &orders = {});
};

/* The aim checks of one simulant's frame, once its target and both positions have held for 60 frames (half a
 * turn takes 52 at the limit). */
void checkFacing(Outcome &out, chrdata *chr, prop *t, f32 before, f32 facing)
{
	const s32 k = chr->aibot->aibotnum, diff = botGetDifficulty(chr);
	const botdifficulty &d = g_BotDifficulties[diff];
	out.wideaim += fabsf(chr->aibot->extraangle) > d.unk08 + 1e-5f;
	const f32 want = atan2f(t->pos.x - chr->prop->pos.x, t->pos.z - chr->prop->pos.z);
	out.checked[k]++;
	if (fabsf(wrapHalf(facing - want)) <= d.unk08 + kTurnLimit + 1e-4f) {
		out.faced[k]++;
		return;
	}
	// Meat attacks only a target in sight, and while on its way only within 0.436 of its body's direction, Easy
	// within 1.571; otherwise the simulant keeps facing where its body points (its body follows its facing here).
	const f32 off = fabsf(wrapHalf(want - before));
	const bool ignored = (diff == BOTDIFF_MEAT && (off > 0.43626285f || !chr->aibot->targetinsight))
		|| (diff == BOTDIFF_EASY && off > 1.5705462f);
	if (ignored && facing == before) {
		out.held[k]++;
	} else if (out.strays.size() < 5) {
		out.strays.push_back("simulant " + std::to_string(k) + " frame " + std::to_string(g_Vars.lvframe60) + " faces "
			+ std::to_string(facing) + ", target at " + std::to_string(want));
	}
}

Outcome BotHarness::play(u32 seed, const std::function<void(s32 frame)> &orders)
{
	Outcome out;
	s_Rec = Recorded();
	auto world = std::make_unique<ChrTickWorld>(1 + kNumBots, ChrTickWorld::ARENA);
	qvtest::chrTickCalls().hostile = true; // Combat without teams: everyone is an opponent
	std::unique_ptr<player> human(new player());
	chrdata *humanchr = nullptr;
	chrdata *bots[kNumBots] = {};
	std::vector<waypoint> waypoints;

	qvtest::matchSetup(1, 0); // one minute
	g_MpSetup.options |= 0x200000; // spawn with a weapon
	g_MatchConfig.spawnWeaponMode = SPAWNWEAPON_MODE_SPECIFIC;
	g_MatchConfig.spawnWeaponNum = kWeapon;
	for (s32 k = 0; k < kNumBots; k++) {
		// Bodies and heads through the base lists: the arena's guard body and a head of its catalog.
		g_MpBodies[k].bodynum = 10;
		g_MpHeads[k].headnum = 6;
		mpAddParticipantAt(8 + k, PARTICIPANT_BOT, 0, -1, 255);
		mpbotconfig &c = g_BotConfigsArray[k];
		c.type = kBots[k].type;
		c.difficulty = kBots[k].difficulty;
		c.base.mpbodynum = (u8)k;
		c.base.mpheadnum = (u8)k;
		c.base.body_id[0] = c.base.head_id[0] = '\0';
	}

	struct Watch {
		s32 target = -1;
		coord targetpos = {};
		s32 steady = 0;
	} watch[kNumBots];
	struct Respawn {
		s32 frame;
		chrdata *chr;
	};
	std::vector<Respawn> respawns;
	std::vector<s32> respawned; /* simulants respawned this frame, to see decide */

	auto tick = [&](prop *p) -> s32 {
		chrdata *chr = p->chr;
		if (chr == humanchr) {
			return 0; // the player stands; its own tick is not the simulants'
		}
		if (!chr->aibot) {
			return chrTick(p);
		}
		aibot *a = chr->aibot;
		const s32 k = a->aibotnum;
		const f32 before = chrGetInverseTheta(chr);
		const coord pos = p->pos;
		const s32 query = a->queryplayernum;
		const s32 result = botTick(p);
		const f32 facing = chrGetInverseTheta(chr);
		const bool moved = dist2d(p->pos, pos) > 1; // placed: a spawn or a relocation sets the facing itself
		const bool decided = a->queryplayernum != query;
		if (g_Vars.lvframe60 <= kGrace) {
			out.graceturns += !moved && facing != before;
			out.gracedecisions += decided;
			return result;
		}
		if (decided && out.firstdecision[k] == 0) {
			out.firstdecision[k] = g_Vars.lvframe60;
		}
		out.decided[k] += decided;
		out.overturns += !moved && fabsf(wrapHalf(facing - before)) > kTurnLimit * g_Vars.lvupdate60freal + 1e-4f;
		Watch &w = watch[k];
		prop *t = chrIsDead(chr) ? nullptr : botLiveChrPropFromPropnum(chr->target);
		const bool steady = t && chr->target == w.target && dist2d(t->pos, w.targetpos) <= 1 && !moved;
		w.steady = steady ? w.steady + 1 : 0;
		w.target = t ? chr->target : -1;
		w.targetpos = t ? t->pos : coord{};
		if (w.steady >= 60) {
			checkFacing(out, chr, t, before, facing);
		}
		return result;
	};

	/* The character tick loop's prop pass, on the match's clock. */
	auto propPass = [&]() {
		g_Vars.lvframe240 += g_Vars.lvupdate240;
		ChrTickWorld::propPass(tick);
	};

	qvtest::MatchStage stage;
	stage.load = [&]() {
		// The stage's pads, spawn spots and waypoints; a new stage re-arms the failsafe.
		g_StageSetup.padfiledata = world->padsfile.data();
		g_NumSpawnPoints = (s32)(sizeof(kSpawnPads) / sizeof(kSpawnPads[0]));
		memcpy(g_SpawnPoints, kSpawnPads, sizeof(kSpawnPads));
		for (s32 pad = 0; pad < 7 + ChrTickWorld::CROWD_ROWS * ChrTickWorld::CROWD_COLS; pad++) {
			if (pad != kPlayerPad) {
				waypoints.push_back({pad, nullptr, 0, 0});
			}
		}
		waypoints.push_back({-1, nullptr, 0, 0});
		g_StageSetup.waypoints = waypoints.data();
		s_BotSpawnFailsafeDone = 0;

		// The player: a character of the arena that the match lists first, holding the spawn weapon.
		humanchr = world->create(100, kPlayerPad);
		humanchr->prop->type = PROPTYPE_PLAYER;
		human->prop = humanchr->prop;
		human->gunctrl.weaponnum = kWeapon;
		g_Vars.players[0] = human.get();
		g_MpAllChrPtrs[0] = humanchr;
		g_MpAllChrConfigPtrs[0] = &g_PlayerConfigsArray[0].base;
		g_MpNumChrs = 1;

		for (s32 k = 0; k < kNumBots; k++) {
			botmgrAllocateBot(k, k);
			bots[k] = g_MpBotChrPtrs[k];
			out.lives[k] = 1;
		}
	};
	u32 lastgoal[kNumBots] = {};
	stage.frame = [&](s32 frame) {
		if (orders) {
			orders(frame);
		}
		for (const qvtest::MatchKill &d : kDeaths) {
			if (d.frame != frame) {
				continue;
			}
			chrdata *victim = bots[d.victim - 8];
			chrdata *killer = d.killer == 0 ? humanchr : bots[d.killer - 8];
			// A simulant's death: its corpse, the death recorded, its inventory dropped.
			chrBeginDead(victim);
			victim->act_dead.fadetimer60 = -1; // the harness respawns it at the end of the fade itself
			mpstatsRecordDeath(mpPlayerGetIndex(killer), mpPlayerGetIndex(victim));
			const size_t given = s_Rec.given.size();
			botinvDropAll(victim, victim->aibot->weaponnum);
			out.drops[d.victim - 8] += (s32)std::count(s_Rec.given.begin() + (long)given, s_Rec.given.end(), kWeapon);
			respawns.push_back({frame + kFade, victim});
		}
		for (const Respawn &r : respawns) {
			if (r.frame != frame) {
				continue;
			}
			// The faded corpse's tick respawns it.
			botSpawn(r.chr, 1);
			const s32 k = r.chr->aibot->aibotnum;
			out.lives[k]++;
			f32 spot = 1e9f;
			for (s16 pad : kSpawnPads) {
				spot = std::min(spot, dist2d(r.chr->prop->pos, world->padPos(pad)));
			}
			if (chrIsDead(r.chr) || spot > 100) {
				out.badrespawns.push_back("simulant " + std::to_string(k) + " frame " + std::to_string(frame)
					+ (chrIsDead(r.chr) ? " dead" : " away from every spawn spot"));
			}
			respawned.push_back(k);
		}

		s32 decided[kNumBots];
		memcpy(decided, out.decided, sizeof(decided));
		propPass();
		for (s32 k : respawned) {
			if (out.decided[k] == decided[k]) {
				out.badrespawns.push_back("simulant " + std::to_string(k) + " frame " + std::to_string(frame)
					+ " did not decide after its respawn");
			}
		}
		respawned.clear();

		if (frame == 1) {
			std::vector<coord> at = {humanchr->prop->pos};
			for (chrdata *b : bots) {
				at.push_back(b->prop->pos);
			}
			for (size_t i = 0; i < at.size(); i++) {
				for (size_t j = i + 1; j < at.size(); j++) {
					out.spawnsep = std::min(out.spawnsep, dist2d(at[i], at[j]));
				}
			}
		}
		for (s32 k = 0; k < kNumBots; k++) {
			const u32 goal = 0x10000u | (u32)bots[k]->myaction << 8 | bots[k]->aibot->command;
			if (goal != lastgoal[k]) {
				lastgoal[k] = goal;
				out.goals.insert(out.goals.end(),
					{(u32)frame, (u32)k, (u32)bots[k]->myaction, (u32)bots[k]->aibot->command});
			}
		}
		for (chrdata *b : bots) {
			const s32 v[] = {b->target, b->aibot->weaponnum, chrIsDead(b)};
			hashIn(&out.trace, &b->prop->pos, sizeof(coord));
			hashIn(&out.trace, &b->aibot->lookangle, sizeof(f32));
			hashIn(&out.trace, v, sizeof(v));
		}
	};

	// The spawn choice keeps the last pad it gave for the program's whole run: every match here starts with pad 0.
	{
		s16 first = kSpawnPads[0];
		coord pos;
		RoomNum rooms[8];
		playerChooseSpawnLocation(30, &pos, rooms, nullptr, &first, 1);
	}
	LogMark mark;
	out.record = qvtest::matchRun(seed, {}, 4000, stage);
	out.lines = mark.lines();
	out.draws = s_Rec.draws;
	for (s32 k = 0; k < kNumBots; k++) {
		const chrdata *b = bots[k];
		const aibot *a = b->aibot;
		out.endweapon[k] = a->weaponnum;
		u32 f[6];
		memcpy(&f[0], &b->prop->pos.x, 4);
		memcpy(&f[1], &b->prop->pos.z, 4);
		memcpy(&f[2], &a->lookangle, 4);
		memcpy(&f[3], &a->extraangle, 4);
		memcpy(&f[4], &a->targetinsighttemperature, 4);
		memcpy(&f[5], &b->damage, 4);
		out.bots.insert(out.bots.end(), f, f + 6);
		out.bots.insert(out.bots.end(), {a->random1, a->random2, a->random3, (u32)a->weaponnum, (u32)b->target,
											(u32)a->shootdelaytimer60, (u32)a->loadedammo[0],
											(u32)a->ammoheld[kAmmoType], (u32)a->equipextrascores[0]});
	}

	g_Vars.players[0] = nullptr;
	g_StageSetup.padfiledata = nullptr;
	g_StageSetup.waypoints = nullptr;
	g_NumSpawnPoints = 0;
	botmgrRemoveAll();
	g_MpNumChrs = 0;
	memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
	memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
	world.reset();
	return out;
}

// [SECTION] tests

TEST_F(BotHarness, EightSimulantsSpawnAimAndRespawnUntilTheTimeLimit)
{
	const Outcome o = play(4242);
	const size_t respawns = kDeaths.size();

	// Created by the set-up's call, placed once by the failsafe through the live spawn choice.
	EXPECT_EQ(count(o, "SPAWN: botSpawnAll failsafe"), 1u);
	EXPECT_EQ(count(o, "respawn=0 body="), (size_t)kNumBots);
	EXPECT_EQ(count(o, "CHR.DIAG: botSpawn DONE"), kNumBots + respawns);
	EXPECT_EQ(count(o, "INVISIBLE"), 0u);
	EXPECT_EQ(count(o, "bot collision"), 0u);
	EXPECT_GE(o.spawnsep, 150) << "no two of the nine within 150 units";
	EXPECT_EQ(count(o, "spawned with weapon " + std::to_string(kWeapon) + " ("), kNumBots + respawns);
	EXPECT_EQ(count(o, "-- auto-equipped"), kNumBots + respawns);

	// The first 144 frames: nothing decides or turns. Then every simulant decides every frame of its lives.
	EXPECT_EQ(o.gracedecisions, 0);
	EXPECT_EQ(o.graceturns, 0);
	EXPECT_EQ(o.overturns, 0) << "no frame turns more than the limit";
	EXPECT_EQ(o.wideaim, 0) << "no aim error beyond the difficulty's bound";
	EXPECT_EQ(o.strays, std::vector<std::string>{});
	for (s32 k = 0; k < kNumBots; k++) {
		SCOPED_TRACE(testing::Message() << "simulant " << k);
		EXPECT_EQ(o.firstdecision[k], kGrace + 1);
		EXPECT_EQ(o.decided[k], o.record.endframe - kGrace - kFade * (o.lives[k] - 1)) << "and never while dead";
		// Goals walk them about, so fewer frames hold target and positions still for a minute's sixtieth.
		EXPECT_GT(o.checked[k], 1000) << "a steady target for much of the match";
		if (kBots[k].difficulty >= BOTDIFF_NORMAL) {
			EXPECT_EQ(o.faced[k], o.checked[k]) << "always faces its target within the aim error and the turn limit";
		} else {
			EXPECT_EQ(o.faced[k] + o.held[k], o.checked[k]) << "or holds still while the target is outside its angle";
		}
		// Pursuing its goals it never stands still long enough to be moved.
		EXPECT_EQ(count(o, "STUCK: bot slot=" + std::to_string(k) + " "), 0u);
		EXPECT_EQ(o.drops[k], o.lives[k] - 1) << "each death drops the spawn weapon";
		EXPECT_EQ(o.endweapon[k], kBots[k].type == BOTTYPE_PEACE ? WEAPON_UNARMED : kWeapon)
			<< "wields the spawn weapon (Peace goes unarmed)";
	}

	// Deaths through the death path: every respawn alive, at a spawn spot, deciding on its first frame.
	EXPECT_EQ(count(o, "respawn=1 body="), respawns);
	EXPECT_EQ(o.badrespawns, std::vector<std::string>{});

	// The rankings at the time limit are the deaths counted here: Combat scores kills less suicides, fewer deaths
	// first on equal scores, then slot order.
	s32 kills[MP_MAX_PARTICIPANTS][MP_MAX_PARTICIPANTS] = {}, deaths[MP_MAX_PARTICIPANTS] = {};
	for (const qvtest::MatchKill &d : kDeaths) {
		kills[d.killer][d.victim]++;
		deaths[d.victim]++;
	}
	auto score = [&](s32 s) {
		s32 n = 0;
		for (s32 v = 0; v < MP_MAX_PARTICIPANTS; v++) {
			n += v == s ? -kills[s][v] : kills[s][v];
		}
		return n;
	};
	std::vector<u32> order = {0};
	for (s32 k = 0; k < kNumBots; k++) {
		order.push_back(8 + k);
	}
	std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) {
		return score(a) != score(b) ? score(a) > score(b) : deaths[a] < deaths[b];
	});
	std::vector<s32> scores;
	for (u32 s : order) {
		scores.push_back(score(s));
	}
	EXPECT_EQ(o.record.endframe, 3600) << "the time limit ends the match";
	EXPECT_EQ(o.record.rankslots, order);
	EXPECT_EQ(o.record.rankscores, scores);
	EXPECT_EQ(scores, (std::vector<s32>{3, 2, 1, 1, 1, 1, 1, 0, -1})) << "the script's own tally";
}

TEST_F(BotHarness, OneSeedGivesTheSameMatch)
{
	const Outcome a = play(99), b = play(99);
	EXPECT_EQ(a.trace, b.trace) << "positions, facings, targets and weapons of every frame";
	EXPECT_EQ(a.bots, b.bots) << "the simulants' records at the end";
	EXPECT_EQ(a.draws, b.draws);
	EXPECT_GT(a.draws, 10000u);
	EXPECT_TRUE(a.record == b.record) << "rankings, placements and awards";
	EXPECT_EQ(a.record.endframe, 3600);
}

/* One order of the active menu: its screen (screen n commands team mate n - 2; -1 all team mates at once), the
 * order (given through the slot that carries it) and, for an attack, the target picker's row. */
struct MenuOrder {
	s32 frame, screen;
	u8 command;
	s32 pick;
};

/* What an order left in the ordered simulant's record at once. */
struct Ordered {
	s32 frame, bot;
	u8 command;
	s32 attackpropnum, followprotectpropnum;
	coord place;
	s32 playerprop, fourthprop; /* the player's prop and match character 4's, when the order was given */
	coord playerpos;
};

/* Gives the orders as the player's active menu does, through its slot on the simulant's screen, with the player
 * current; every simulant of a match without teams is the player's team mate. */
std::function<void(s32)> menuOrders(const std::vector<MenuOrder> &list, std::vector<Ordered> *given)
{
	return [list, given](s32 frame) {
		for (const MenuOrder &o : list) {
			if (o.frame != frame) {
				continue;
			}
			player *pl = g_Vars.players[0];
			player *const prev = g_Vars.currentplayer;
			const s32 prevnum = g_Vars.currentplayernum;
			g_Vars.currentplayer = pl;
			g_Vars.currentplayernum = 0;
			if (pl->numaibuddies == 0) {
				playermgrCalculateAiBuddyNums();
			}
			ASSERT_EQ(pl->numaibuddies, kNumBots);
			activemenu &m = g_AmMenus[g_AmIndex];
			m.screenindex = o.screen < 0 ? 2 : o.screen;
			m.allbots = o.screen < 0;
			const u8 *slot = std::find(g_AmBotCommands, g_AmBotCommands + 9, o.command);
			ASSERT_NE(slot, g_AmBotCommands + 9) << "a slot gives order " << (int)o.command;
			amApply((s32)(slot - g_AmBotCommands));
			if (o.command == SIMCMD_ATTACK) {
				// The attack order names nobody yet: it opens the target picker, whose chosen row gives the target.
				EXPECT_NE(menuIsDialogOpen(&g_AmPickTargetMenuDialog), nullptr);
				handlerdata d = {};
				d.list.value = (u32)o.pick;
				amPickTargetMenuList(MENUOP_SET, nullptr, &d);
			}
			for (s32 i = 0; i < pl->numaibuddies; i++) {
				if (o.screen < 0 || i == o.screen - 2) {
					const chrdata *c = g_MpAllChrPtrs[pl->aibuddynums[i]];
					given->push_back({frame, c->aibot->aibotnum, c->aibot->command, c->aibot->attackpropnum,
						c->aibot->followprotectpropnum, c->aibot->defendholdpos, propGetIndex(pl->prop),
						propGetIndex(g_MpAllChrPtrs[4]->prop), pl->prop->pos});
				}
			}
			m.allbots = 0;
			m.screenindex = 0;
			g_Vars.currentplayer = prev;
			g_Vars.currentplayernum = prevnum;
		}
	};
}

// Orders given through the active menu's slots: follow me, attack the one chosen in the target picker, defend and
// hold here, then protect me and free for all team mates at once. Each lands in the simulant's record and its next
// decision takes the order's goal; two matches from one seed with the same orders give the same goals, positions,
// draws and rankings at the time limit.
TEST_F(BotHarness, OrdersThroughTheActiveMenuGiveTheirGoalsTheSameFromOneSeed)
{
	const std::vector<MenuOrder> orders = {
		{300, 2, SIMCMD_FOLLOW, 0},
		{300, 3, SIMCMD_ATTACK, 3}, // the rows leave the ordered simulant out: row 3 is match character 4
		{400, 4, SIMCMD_DEFEND, 0},
		{400, 5, SIMCMD_HOLD, 0},
		{600, -1, SIMCMD_PROTECT, 0},
		{900, -1, SIMCMD_FREE, 0},
	};
	std::vector<Ordered> givenA, givenB;
	const Outcome a = play(99, menuOrders(orders, &givenA));
	const Outcome b = play(99, menuOrders(orders, &givenB));
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_EQ(givenA.size(), 4u + 2u * kNumBots);

	for (const Ordered &g : givenA) {
		SCOPED_TRACE(testing::Message() << "frame " << g.frame << " simulant " << g.bot);
		EXPECT_EQ(g.command, g.frame == 300 && g.bot == 1 ? SIMCMD_ATTACK : g.frame == 300 ? SIMCMD_FOLLOW
				: g.frame == 400 && g.bot == 2 ? SIMCMD_DEFEND : g.frame == 400 ? SIMCMD_HOLD
				: g.frame == 600 ? SIMCMD_PROTECT : SIMCMD_FREE);
		// The goal the order gives, taken by the decision of the frame it was given in.
		const u8 want = g.command == SIMCMD_ATTACK ? SIMGOAL_ATTACK
			: g.command == SIMCMD_DEFEND || g.command == SIMCMD_HOLD ? SIMGOAL_DEFEND
			: g.command == SIMCMD_FREE ? 0 : SIMGOAL_FOLLOW;
		if (g.command == SIMCMD_ATTACK) {
			EXPECT_EQ(g.attackpropnum, g.fourthprop) << "the picked character";
		} else if (g.command == SIMCMD_FOLLOW || g.command == SIMCMD_PROTECT) {
			EXPECT_EQ(g.followprotectpropnum, g.playerprop);
		} else if (g.command != SIMCMD_FREE) {
			EXPECT_EQ(g.place.x, g.playerpos.x) << "where the player stands";
			EXPECT_EQ(g.place.z, g.playerpos.z);
		}
		bool found = false;
		for (size_t i = 0; i + 3 < a.goals.size() && !found; i += 4) {
			if ((s32)a.goals[i] >= g.frame && (s32)a.goals[i + 1] == g.bot && a.goals[i + 3] == g.command) {
				found = true;
				EXPECT_LE((s32)a.goals[i], g.frame + 1);
				if (want) {
					EXPECT_EQ(a.goals[i + 2], want);
				}
			}
		}
		EXPECT_TRUE(found);
	}
	EXPECT_EQ(a.goals, b.goals) << "goals and orders";
	EXPECT_EQ(a.trace, b.trace) << "positions, facings, targets and weapons of every frame";
	EXPECT_EQ(a.bots, b.bots);
	EXPECT_EQ(a.draws, b.draws);
	EXPECT_TRUE(a.record == b.record) << "rankings, placements and awards";
	EXPECT_EQ(a.record.endframe, 3600);
	EXPECT_EQ(givenA.size(), givenB.size());
	EXPECT_NE(a.trace, play(99).trace) << "the orders change the match";
}

} // namespace
