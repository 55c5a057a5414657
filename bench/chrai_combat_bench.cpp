/*
 * Perception and AI per tick: 50, 100 and 200 guards on a 200-room stage
 * (sceneGrid, 20 by 10 rooms, two teams in turn, squads of eight), each
 * running a combat list every tick through chraiExecute: detect the
 * nearest enemy, the line to the target, the safety score, orders to the
 * squad, the distance to the target and a quip.
 *
 * Reference, measured in the same run: the same perception calls made
 * directly for each guard (the team walk with the same tests, distances
 * and lines of sight, the team-mates counted for the score as far as it
 * tells counts apart, the squad walked for the orders, the distance and
 * the quip's squad walk until a mate is heard talking, and the ring
 * look-up), without the interpreter, its gates or the label searches.
 *
 * Goals: 200 guards within 10 % of a 60 Hz frame, and within 1.5x of the
 * direct calls (limits printed beside the figures).
 */
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <memory>
#include <vector>

#include "ailist_builder.h"
#include "bench_quiet.h"
#include "bench_row.h"
#include "chrtick.h"
#include "frame_budget.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrai.h"
#include "game/chraiquips.h"
#include "game/chrdamage.h"
#include "game/prop.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

constexpr s32 kNx = 20;
constexpr s32 kNz = 10;

s16 s_Teams[TEAMLIST_ENTRIES];
s16 s_Squadrons[SQUADRONLIST_ENTRIES];

AiListBuilder s_combatList()
{
	AiListBuilder b;
	b.label(0)
			.cmd(0x0128, {b8(255), b8(10)})
			.label(10)
			.cmd(0x003f, {b8(11)})
			.label(11)
			.cmd(0x0129, {b8(4), b8(12)})
			.label(12)
			.cmd(0x0133, {b8(0), b8(13)})
			.label(13)
			.cmd(0x0052, {b16(150), b8(14)})
			.label(14)
			.cmd(0x0130, {b8(253), b8(1), b8(255), b8(0), b8(1), b8(0), b8(0), b8(0)})
			.yield()
			.gotoFirst(0)
			.end();
	return b;
}

/* The detection's walk with the same tests, called directly. */
chrdata *s_detect(chrdata *self, f32 maxdist)
{
	chrdata *best = nullptr;
	f32 bestdist = 10000000.0f;
	s16 *ids = teamGetChrIds(1);
	for (s32 team = 0; ids && team < 8; team++, ids++) {
		for (; *ids != -2; ids++) {
			if ((1 << team) == self->team) {
				continue;
			}
			chrdata *chr = chrFindByLiteralId(*ids);
			if (!chr || !chr->prop || chrIsDead(chr) || !chrCompareTeams(chr, self, 2) || chr == self
					|| (chr->hidden & 0x20080000) || (chr->chrflags & 0x400)) {
				continue;
			}
			const f32 d = propGetDistanceToProp(self->prop, chr->prop);
			if (d < maxdist && d != 0 && d < bestdist && chrHasLosToProp(self, chr->prop)) {
				best = chr;
				bestdist = d;
			}
		}
	}
	return best;
}

s32 s_direct(chrdata *self)
{
	s32 work = 0;
	if (chrdata *best = s_detect(self, 2550.0f)) {
		self->target = (s16)propGetIndexByChrId(self, best->chrnum);
	}
	work += chrHasLosToTarget(self);
	s32 near = 0;
	s16 *team = teamGetChrIds(self->team);
	for (s16 *id = team; id && *id != -2 && near < 3; id++) {
		chrdata *m = chrFindByLiteralId(*id);
		if (m && m != self && m->model && !chrIsDead(m) && propGetDistanceToProp(self->prop, m->prop) < 3500) {
			near++;
		}
	}
	work += (6 - (chrGetNumArghs(self) > 0) - (near == 0 ? 2 : near <= 2 ? 1 : 0)) < 4;
	s16 *squad = squadronGetChrIds(self->squadron);
	for (s16 *id = squad; id && *id != -2; id++) {
		chrdata *m = chrFindByLiteralId(*id);
		if (m && m != self && m->model && !chrIsDead(m) && chrCompareTeams(m, self, 1)
				&& propGetDistanceToProp(self->prop, m->prop) < 3500) {
			m->orders = chrIsInTargetsFovX(m, 50) ? 9 : 14;
		}
	}
	work += chrGetDistanceToTarget(self) < 1500;
	bool talking = false;
	for (s16 *id = team; id && *id != -2 && !talking; id++) {
		chrdata *m = chrFindByLiteralId(*id);
		if (m && m != self && m->model && !chrIsDead(m) && m->squadron == self->squadron && m->alertness >= 100
				&& propGetDistanceToProp(self->prop, m->prop) < 7000) {
			work++;
			talking = m->soundtimer < 60;
		}
	}
	work += audioWasNotPlayedRecently(635);
	return work;
}

void BM_CombatListFrame(benchmark::State &state)
{
	const s32 n = (s32)state.range(0);
	std::unique_ptr<ChrTickWorld> w;
	std::vector<chrdata *> guards;
	AiListBuilder list = s_combatList();
	{
		benchquiet::QuietStdout quiet;
		w = std::make_unique<ChrTickWorld>(n, ChrTickWorld::GRID, kNx, kNz);
		for (s32 i = 0; i < n; i++) {
			const s32 room = i % (kNx * kNz);
			chrdata *c = w->create(4000 + i, room * 2 + (i >= kNx * kNz ? 1 : 0));
			if (!c) {
				break;
			}
			c->team = (i & 1) ? 4 : 2;
			c->squadron = (u8)((i / 8) % 16);
			c->myaction = (i % 8) == 0 ? 8 : 1;
			c->alertness = 150;
			c->voicebox = 0;
			guards.push_back(c);
		}
	}
	if ((s32)guards.size() != n) {
		state.SkipWithError("not every guard could be placed");
		return;
	}
	g_TeamList = (u8 *)s_Teams;
	g_SquadronList = (u8 *)s_Squadrons;
	rebuildTeams();
	rebuildSquadrons();
	u8 *registered = list.registered(1300);
	for (chrdata *c : guards) {
		c->ailist = registered;
		c->aioffset = 0;
	}

	benchquiet::QuietStdout quiet;
	auto interpreted = [&] {
		for (chrdata *c : guards) {
			chraiExecute(c, PROPTYPE_CHR);
		}
	};
	s64 sink = 0;
	auto direct = [&] {
		for (chrdata *c : guards) {
			g_Vars.chrdata = c;
			sink += s_direct(c);
		}
		g_Vars.chrdata = nullptr;
	};
	interpreted();
	direct();
	double ours = 0, ref = 0;
	s64 count = 0;
	for (auto _ : state) {
		auto t0 = std::chrono::steady_clock::now();
		interpreted();
		const double a = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		t0 = std::chrono::steady_clock::now();
		direct();
		const double b = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		ours += a;
		ref += b;
		count++;
		state.SetIterationTime(a);
	}
	benchmark::DoNotOptimize(sink);
	g_TeamList = nullptr;
	g_SquadronList = nullptr;
	char label[160];
	snprintf(label, sizeof(label), "%d guards running a combat list every tick%s", n,
			n == 200 ? " (limit 10 %)" : "");
	framebudget::share(state, label, ours / (double)count);
	// The frame's share has its goal at 200 guards only; every size keeps its row beside the direct calls.
	if (n != 200) {
		benchrow::rows().erase(label);
	}
	char beside[200];
	snprintf(beside, sizeof(beside), "%d guards' combat list beside the same calls made directly (within 1.5x)", n);
	benchrow::row(beside, beside, ours / (double)count * 1e3, "ms", "direct calls", ref / (double)count * 1e3, 1.5);
	char text[120];
	snprintf(text, sizeof(text), "; the same calls made directly %.4g ms, ratio %.2f (limit 1.5)",
			ref / (double)count * 1e3, ours / ref);
	framebudget::lines()[label] += text;
}
BENCHMARK(BM_CombatListFrame)->Arg(50)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
