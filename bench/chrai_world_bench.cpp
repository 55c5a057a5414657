/*
 * The world commands' cost: 100 characters each running a list of 20
 * door, object and sound commands (door state and lock tests, locking and
 * unlocking, open and close requests, health, activation and door-kind
 * tests, channel and volume tests and a volume change) to its yield once a
 * frame, through chraiExecute, against the limit of 2 % of a 60 Hz frame.
 * The doors and objects are tagged records of the bench's own; door
 * requests go to the tick fixture's lift recorder (cleared every frame);
 * this program links no prop-sound layer, so the sound commands cost their
 * decoding and tests only.
 */
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ailist_builder.h"
#include "bench_row.h"
#include "chrtick.h"
#include "game/chr.h"
#include "game/chrai.h"
#include "game/objectives.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/vars.h"

using qvtest::AiListBuilder;
using qvtest::b16;
using qvtest::b8;

namespace {

constexpr int kLists = 100;
constexpr int kCommands = 20;
constexpr double kFrameSeconds = 1.0 / 60.0;

AiListBuilder s_worldList()
{
	AiListBuilder b;
	b.label(0)
			.cmd(0x006e, {b8(1), b8(0x03), b8(9)})
			.cmd(0x006e, {b8(2), b8(0x0c), b8(9)})
			.cmd(0x0070, {b8(1), b8(0x04)})
			.cmd(0x0072, {b8(1), b8(0x04), b8(9)})
			.label(9)
			.cmd(0x0071, {b8(1), b8(0x04)})
			.cmd(0x0072, {b8(2), b8(0x01), b8(10)})
			.cmd(0x006c, {b8(1)})
			.cmd(0x006d, {b8(2)})
			.cmd(0x0062, {b8(3), b8(10)})
			.label(10)
			.cmd(0x0063, {b8(243), b8(3), b8(11)})
			.cmd(0x006f, {b8(1), b8(11)})
			.label(11)
			.cmd(0x006f, {b8(3), b8(12)})
			.cmd(0x0062, {b8(4), b8(12)})
			.label(12)
			.cmd(0x0063, {b8(243), b8(4), b8(13)})
			.cmd(0x0138, {b8(11), b8(13)})
			.label(13)
			.cmd(0x0138, {b8(3), b8(14)})
			.label(14)
			.cmd(0x00d4, {b8(2), b16(100), b8(15)})
			.label(15)
			.cmd(0x00d4, {b8(12), b16(100), b8(16)})
			.label(16)
			.cmd(0x00d1, {b8(2), b16(0x4000), b16(6)})
			.cmd(0x006e, {b8(99), b8(0x03), b8(17)})
			.label(17)
			.yield()
			.gotoFirst(0)
			.end();
	return b;
}

void BM_WorldCommandsFrame(benchmark::State &state)
{
	qvtest::ChrTickWorld world{4};
	// Two doors and two objects, tagged 1 to 4.
	doorobj doors[2] = {};
	defaultobj objs[2] = {};
	tag tags[4] = {};
	tag *tagptrs[5] = {};
	defaultobj *all[4] = {&doors[0].base, &doors[1].base, &objs[0], &objs[1]};
	for (int i = 0; i < 4; i++) {
		prop *p = propAllocate();
		if (!p) {
			state.SkipWithError("no prop free");
			return;
		}
		p->type = i < 2 ? PROPTYPE_DOOR : PROPTYPE_OBJ;
		p->obj = all[i];
		all[i]->prop = p;
		all[i]->type = i < 2 ? OBJTYPE_DOOR : 0x2a;
		all[i]->hidden = OBJHFLAG_TAGGED;
		all[i]->maxdamage = 100;
		tags[i].tagnum = (u16)(i + 1);
		tags[i].obj = all[i];
		tagptrs[i + 1] = &tags[i];
	}
	g_TagPtrs = tagptrs;
	g_NumTags = 5;

	AiListBuilder list = s_worldList();
	u8 *registered = list.registered(1400);
	std::vector<chrdata> chrs(kLists);
	for (chrdata &c : chrs) {
		std::memset(&c, 0, sizeof(c));
		c.ailist = registered;
		c.aishotlist = c.aishootingatmelist = c.aidarkroomlist = -1;
	}
	auto frame = [&] {
		for (chrdata &c : chrs) {
			chraiExecute(&c, PROPTYPE_CHR);
		}
		qvtest::chrTickLift().doormodes.clear();
	};
	frame();
	double total = 0;
	long frames = 0;
	for (auto _ : state) {
		const auto t0 = std::chrono::steady_clock::now();
		frame();
		total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	const double mine = total / (double)frames;
	state.counters["frame_share"] = mine / kFrameSeconds;
	benchrow::row("world commands frame", "AI world commands, 100 lists x 20 commands", mine * 1e6, "us",
			"60 Hz frame", kFrameSeconds * 1e6, 0.02);
	printf("AI world commands, %d lists x %d door, object and sound commands: %.1f us a frame, %.3f %% of a 60 Hz "
		   "frame (limit 2 %%)\n",
			kLists, kCommands, mine * 1e6, 100.0 * mine / kFrameSeconds);
	g_TagPtrs = nullptr;
	g_NumTags = 0;
	for (defaultobj *o : all) {
		o->prop->type = 0;
		o->prop->obj = nullptr;
	}
}
BENCHMARK(BM_WorldCommandsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
