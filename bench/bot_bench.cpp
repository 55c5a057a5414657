// The simulant frame for 8, 16 and 32 simulants on the 200-room grid stage
// of the character benchmark: every simulant's botTick (grace over, load
// spreading, stuck check, facing, movement input, the decision tick's
// goals, perception, aim and inventory) with the character tick it runs, and
// one player-less match list of the simulants alone.
//
// Reference, measured in the same run: the same characters' plain character
// tick (chrTick) without their simulant records. The row prints the frame's
// share of a 60 Hz frame, its ratio to the plain character frame and the
// decisions made per frame.
//
// Goal: 32 simulants under 10 % of a 60 Hz frame; 8 decisions per frame
// with 32 simulants (limits printed beside the figures). The decision ticks
// alone, with 256 weapons lying about: at most 2 % of a frame on average and
// 5 % in the worst frame.
#include <benchmark/benchmark.h>

#include <string.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench_row.h"
#include "bench_quiet.h"
#include "chrtick.h"
#include "frame_budget.h"
#include "game/bot.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/mplayer.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/rng.h"
#include "lib/vars.h"

using namespace qvtest;

// What the simulant library reads of the match start, the network session, the weapon objects and the
// character move, which this stage does not carry; the frame measured calls none of the functions.
extern "C" {
s32 g_NumSpawnPoints;
s32 g_NetLocalBotAuthority, g_NetPendingBotAuthority;
prop *chrGiveWeapon(chrdata *chr, s32 model, s32 weaponnum, u32 flags)
{
	(void)chr, (void)model, (void)weaponnum, (void)flags;
	return nullptr;
}
s32 chrMoveToPos(chrdata *chr, coord *pos, s16 *rooms, f32 angle, s32 force)
{
	(void)chr, (void)pos, (void)rooms, (void)angle, (void)force;
	return 0;
}
void scenarioHandleDroppedToken(chrdata *chr, prop *p)
{
	(void)chr, (void)p;
}
}

namespace {

struct Sim {
	aibot bot;
	s32 ammo[BOT_NUM_AMMOTYPES];
	invitem items[BOT_INV_SIZE];
};

/* A simulant runs its own tick, which runs its character's; everyone else the plain character tick. */
s32 simulantTick(prop *p)
{
	return p->chr && p->chr->aibot ? botTick(p) : chrTick(p);
}

void frame(ChrTickWorld &w, bool simulants)
{
	w.frame(4, simulants ? simulantTick : nullptr);
}

void BM_SimulantFrame(benchmark::State &state)
{
	const s32 n = (s32)state.range(0);
	std::unique_ptr<ChrTickWorld> w;
	std::vector<chrdata *> chrs;
	std::vector<Sim> sims((size_t)n);
	{
		benchquiet::QuietStdout quiet;
		w = std::make_unique<ChrTickWorld>(n, ChrTickWorld::GRID, 20, 10);
		for (s32 i = 0; i < n; i++) {
			chrdata *c = w->create(1000 + i, i * 4);
			if (c) {
				chrs.push_back(c);
			}
		}
	}
	if ((s32)chrs.size() != n) {
		state.SkipWithError("not every simulant could be placed");
		return;
	}
	botmgrRemoveAll();
	memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
	g_MpNumChrs = 0;
	for (s32 i = 0; i < n; i++) {
		Sim &s = sims[(size_t)i];
		memset(&s, 0, sizeof(s));
		g_BotConfigsArray[i].type = (u8)(i % 13);
		g_BotConfigsArray[i].difficulty = (u8)(i % 6);
		s.bot.config = &g_BotConfigsArray[i];
		s.bot.aibotnum = (s16)i;
		s.bot.ammoheld = s.ammo;
		s.bot.items = s.items;
		s.bot.maxitems = BOT_INV_SIZE;
		for (invitem &it : s.items) {
			it.type = INVITEMTYPE_NONE;
		}
		s.bot.weaponnum = 1;
		// As a reset leaves it: no order, nothing named.
		s.bot.command = SIMCMD_FREE;
		s.bot.attackpropnum = s.bot.followprotectpropnum = -1;
		s.bot.attackingplayernum = s.bot.followingplayernum = s.bot.lastkilledbyplayernum = s.bot.feudplayernum = -1;
		s.bot.hillpadnum = s.bot.hillcovernum = -1;
		s.bot.random3ttl60 = -1;
		s.bot.targetlastseen60 = s.bot.lastseenanytarget60 = -1;
		for (s32 k = 0; k < BOT_MAX_MPCHRS; k++) {
			s.bot.chrdistances[k] = 4294967296.0f;
			s.bot.chrslastseen60[k] = -1;
			s.bot.chrnumsbydistanceasc[k] = -1;
			s.bot.chrrooms[k] = -1;
		}
		chrs[(size_t)i]->aibot = &s.bot;
		chrs[(size_t)i]->myaction = SIMGOAL_DECIDE;
		g_MpBotChrPtrs[i] = chrs[(size_t)i];
		g_MpAllChrPtrs[i] = chrs[(size_t)i];
		g_MpAllChrConfigPtrs[i] = &g_BotConfigsArray[i].base;
	}
	g_BotCount = n;
	g_MpNumChrs = n;
	g_Vars.normmplayerisrunning = 1;
	s_BotSpawnFailsafeDone = 1;
	rngSetSeed(99);

	benchquiet::QuietStdout quiet;
	// Past the stage's first 144 frames before measuring.
	while (g_Vars.lvframe60 <= 150) {
		frame(*w, true);
	}
	double bots = 0, plain = 0;
	s64 count = 0, decisions = 0;
	for (auto _ : state) {
		std::vector<s32> query(chrs.size());
		for (size_t i = 0; i < chrs.size(); i++) {
			query[i] = chrs[i]->aibot->queryplayernum;
		}
		const auto t0 = std::chrono::steady_clock::now();
		frame(*w, true);
		const auto t1 = std::chrono::steady_clock::now();
		for (size_t i = 0; i < chrs.size(); i++) {
			decisions += chrs[i]->aibot->queryplayernum != query[i];
		}
		// The reference: the same characters' plain tick, their records set aside for it.
		for (chrdata *c : chrs) {
			c->aibot = nullptr;
		}
		const auto t2 = std::chrono::steady_clock::now();
		frame(*w, false);
		const auto t3 = std::chrono::steady_clock::now();
		for (size_t i = 0; i < chrs.size(); i++) {
			chrs[i]->aibot = &sims[i].bot;
		}
		const double f = std::chrono::duration<double>(t1 - t0).count();
		bots += f;
		plain += std::chrono::duration<double>(t3 - t2).count();
		count++;
		state.SetIterationTime(f);
	}
	const double perframe = bots / (double)count, ref = plain / (double)count;
	const double decided = (double)decisions / (double)count;
	char label[96];
	snprintf(label, sizeof(label), "%d simulants", n);
	framebudget::share(state, label, perframe);
	state.counters["x_chrtick"] = ref > 0 ? perframe / ref : 0;
	state.counters["decisions"] = decided;
	char text[200];
	snprintf(text, sizeof(text), "; plain character frame %.4g ms, %.2fx; %.1f decisions per frame%s", ref * 1e3,
		ref > 0 ? perframe / ref : 0, decided, n == 32 ? " (limits: 10 % of a frame, 8 decisions)" : "");
	framebudget::lines()[label] += text;
	// The limit is set at 32 simulants; the smaller counts show the growth.
	if (n == 32) {
		benchrow::rows()[label].goal = 0.10;
	} else {
		benchrow::rows().erase(label);
	}
	for (chrdata *c : chrs) {
		c->aibot = nullptr;
	}
	botmgrRemoveAll();
	g_MpNumChrs = 0;
	w.reset();
}

/* The decision ticks alone of 8, 16 and 32 seeded simulants with 256 weapons lying about: each frame the due ones
 * (load spreading) choose and check goals and search pickups over the prop chain. Mean frame at most 2 % of a
 * 60 Hz frame; the worst frame (every simulant due, a replan among them) at most 5 %. */
void BM_SimulantDecisionTick(benchmark::State &state)
{
	const s32 n = (s32)state.range(0);
	constexpr s32 kLying = 256;
	std::unique_ptr<ChrTickWorld> w;
	std::vector<chrdata *> chrs;
	std::vector<Sim> sims((size_t)n);
	static weaponobj lying[kLying];
	{
		benchquiet::QuietStdout quiet;
		w = std::make_unique<ChrTickWorld>(n, ChrTickWorld::GRID, 20, 10);
		for (s32 i = 0; i < n; i++) {
			chrdata *c = w->create(1000 + i, i * 4);
			if (c) {
				chrs.push_back(c);
			}
		}
	}
	if ((s32)chrs.size() != n) {
		state.SkipWithError("not every simulant could be placed");
		return;
	}
	// The weapons' props head the prop chain for the run (the stage's prop array has no room for them); only the
	// decision ticks walk the chain meanwhile.
	static prop itemprops[kLying];
	prop *const oldhead = g_Vars.activeprops;
	std::vector<prop *> items;
	for (s32 k = 0; k < kLying; k++) {
		prop *p = &itemprops[k];
		*p = prop{};
		lying[k] = weaponobj{};
		lying[k].base.type = OBJTYPE_WEAPON;
		lying[k].base.prop = p;
		lying[k].base.flags = 0x40000;
		lying[k].gunsettings.weaponnum = (u8)(2 + k % 40);
		p->type = PROPTYPE_WEAPON;
		p->obj = &lying[k].base;
		p->pos = w->padPos((k * 7) % 200);
		p->rooms[0] = -1;
		p->next = k + 1 < kLying ? &itemprops[k + 1] : oldhead;
		p->prev = k > 0 ? &itemprops[k - 1] : nullptr;
		items.push_back(p);
	}
	g_Vars.activeprops = &itemprops[0];
	botmgrRemoveAll();
	memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
	for (s32 i = 0; i < n; i++) {
		Sim &s = sims[(size_t)i];
		memset(&s, 0, sizeof(s));
		g_BotConfigsArray[i].type = (u8)(i % 13);
		g_BotConfigsArray[i].difficulty = (u8)(i % 6);
		s.bot.config = &g_BotConfigsArray[i];
		s.bot.aibotnum = (s16)i;
		s.bot.ammoheld = s.ammo;
		s.bot.items = s.items;
		s.bot.maxitems = BOT_INV_SIZE;
		for (invitem &it : s.items) {
			it.type = INVITEMTYPE_NONE;
		}
		s.bot.weaponnum = 1;
		s.bot.command = SIMCMD_FREE;
		s.bot.attackpropnum = s.bot.followprotectpropnum = -1;
		s.bot.attackingplayernum = s.bot.followingplayernum = s.bot.lastkilledbyplayernum = s.bot.feudplayernum = -1;
		s.bot.hillpadnum = s.bot.hillcovernum = -1;
		s.bot.random3ttl60 = -1;
		s.bot.targetlastseen60 = s.bot.lastseenanytarget60 = -1;
		for (s32 k = 0; k < BOT_MAX_MPCHRS; k++) {
			s.bot.chrdistances[k] = 4294967296.0f;
			s.bot.chrslastseen60[k] = -1;
			s.bot.chrnumsbydistanceasc[k] = -1;
			s.bot.chrrooms[k] = -1;
		}
		chrs[(size_t)i]->aibot = &s.bot;
		chrs[(size_t)i]->myaction = SIMGOAL_DECIDE;
		g_MpBotChrPtrs[i] = chrs[(size_t)i];
		g_MpAllChrPtrs[i] = chrs[(size_t)i];
		g_MpAllChrConfigPtrs[i] = &g_BotConfigsArray[i].base;
	}
	g_BotCount = n;
	g_MpNumChrs = n;
	g_Vars.normmplayerisrunning = 1;
	g_Vars.lvupdate240 = 4;
	g_Vars.lvupdate60 = 1;
	g_Vars.lvupdate60freal = 1;
	rngSetSeed(99);

	benchquiet::QuietStdout quiet;
	double total = 0, worst = 0;
	s64 frames = 0, decisions = 0;
	for (auto _ : state) {
		g_Vars.lvframe60++;
		g_Vars.lvframenum++;
		// Every eighth frame measures the worst case: every simulant due, the one whose turn it is replanning.
		const bool all = (frames & 7) == 7;
		const auto t0 = std::chrono::steady_clock::now();
		for (chrdata *c : chrs) {
			if (all || botShouldTickAI(c)) {
				botTickUnpaused(c);
				decisions++;
			}
		}
		const double f = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		if (all) {
			worst = f > worst ? f : worst;
		} else {
			total += f;
		}
		frames++;
		state.SetIterationTime(f);
	}
	const s64 normal = frames - frames / 8;
	const double mean = normal > 0 ? total / (double)normal : 0;
	char label[96];
	snprintf(label, sizeof(label), "%d simulants' decisions", n);
	framebudget::share(state, label, mean);
	state.counters["worst_share"] = worst / (1.0 / 60);
	state.counters["decisions"] = frames > 0 ? (double)decisions / (double)frames : 0;
	char text[200];
	snprintf(text, sizeof(text), "; worst frame %.2f %% of a frame (limit 5 %%); %.1f decisions per frame; limit 2 %%",
		worst / (1.0 / 60) * 100, frames > 0 ? (double)decisions / (double)frames : 0);
	framebudget::lines()[label] += text;
	benchrow::rows()[label].goal = 0.02;
	g_Vars.activeprops = oldhead;
	for (chrdata *c : chrs) {
		c->aibot = nullptr;
	}
	botmgrRemoveAll();
	g_MpNumChrs = 0;
	w.reset();
}

} // namespace

BENCHMARK(BM_SimulantFrame)->Arg(8)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulantDecisionTick)->Arg(8)->Arg(16)->Arg(32)->UseManualTime()->Unit(benchmark::kMillisecond);
