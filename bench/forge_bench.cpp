// The editor's map model at its limits. The worst firing of the logic graph:
// 256 nodes and 512 wires, a chain of conditions joined by doubled wires, so
// one event fans out until the firing budget ends it (limit: 2 % of a 60 Hz
// frame). Saving and loading a full map (1,024 objects of every category,
// 256 logic nodes, 512 wires) as "map.json" text, against nlohmann-json
// writing and parsing the same document in the same run (limit: 3x). Play
// mode's zone pass with the full 128 zones, boxes and spheres with channels,
// the player crossing some of them every frame (limit: 0.2 % of a 60 Hz frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_quiet.h"
#include "bench_row.h"
#include "forgecore.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"

namespace {

using Clock = std::chrono::steady_clock;

void buildWorstGraph()
{
	forgeCoreReset();
	forge_logic_node *prev = forgeLogicNodeAllocate(FORGE_LOGIC_EVENT, FORGE_OP_ON_KILL);
	s32 wires = 0;
	while (forgeLogicNodeCount() < FORGE_MAX_LOGIC_NODES) {
		forge_logic_node *c = forgeLogicNodeAllocate(FORGE_LOGIC_CONDITION, FORGE_OP_KILL_COUNT_GE);
		forgeLogicWireCreate(prev->uid, c->uid, 0, 0);
		forgeLogicWireCreate(prev->uid, c->uid, 0, 1);
		wires += 2;
		prev = c;
	}
	// The last two wires of the 512 end in an action, so the chain's end does work too.
	while (wires < FORGE_MAX_LOGIC_WIRES) {
		forgeLogicWireCreate(forgeLogicNodeGet(FORGE_MAX_LOGIC_NODES - 1)->uid, forgeLogicNodeGet(1)->uid, 0, 0);
		wires++;
	}
}

void BM_ForgeWorstFiring(benchmark::State &state)
{
	buildWorstGraph();
	benchquiet::QuietStdout quiet;
	double secs = 0;
	for (auto _ : state) {
		forgeLogicResetPerFrameFlags();
		const auto t0 = Clock::now();
		forgeLogicFireEvent(FORGE_OP_ON_KILL, 0);
		secs += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	const double n = (double)state.iterations();
	state.counters["nodes"] = forgeLogicNodeCount();
	state.counters["wires"] = forgeLogicWireCount();
	state.counters["firing_us"] = secs / n * 1e6;
	state.counters["frame_us"] = 1e6 / 60.0;
	benchrow::fromCounters(state, "forge worst firing", "logic firing, 256 nodes 512 wires", "firing_us", "us",
		"60 Hz frame", "frame_us", 0.02);
}
BENCHMARK(BM_ForgeWorstFiring)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_ForgeZoneTick(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	forgeCoreReset();
	forgeRuntimeResetForTest();
	for (s32 i = 0; i < 128; i++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_ZONE, "base:zone_trigger");
		o->enabled = 1;
		o->pos[0] = (f32)(i % 16) * 200.0f;
		o->pos[2] = (f32)(i / 16) * 200.0f;
		o->props.zone.shape = (i & 1) ? 1 : 0;
		o->props.zone.size[0] = o->props.zone.size[1] = o->props.zone.size[2] = 80.0f;
		forgeCopyStr(o->props.zone.channel_on_enter, (i & 2) ? "zone_in" : "", 64);
		forgeCopyStr(o->props.zone.channel_on_exit, (i & 2) ? "zone_out" : "", 64);
	}
	forgeRuntimeEnterPlay();
	player *pl = (player *)calloc(1, sizeof(player));
	prop *pr = (prop *)calloc(1, sizeof(prop));
	pl->prop = pr;
	player *prev = g_Vars.currentplayer;
	g_Vars.currentplayer = pl;
	double secs = 0;
	s32 frame = 0;
	for (auto _ : state) {
		// Walking 40 units a frame along the rows: zones are entered and left as it goes.
		pr->pos = coord{(f32)((frame * 40) % 3200), 0.0f, (f32)((frame / 80) % 8) * 200.0f};
		frame++;
		const auto t0 = Clock::now();
		forgeRuntimeTickZones();
		secs += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	const s32 zones = forgeRuntimeZoneCount();
	forgeRuntimeExitPlay();
	g_Vars.currentplayer = prev;
	free(pl);
	free(pr);
	const double n = (double)state.iterations();
	state.counters["zones"] = zones;
	state.counters["tick_us"] = secs / n * 1e6;
	state.counters["frame_us"] = 1e6 / 60.0;
	benchrow::fromCounters(state, "forge zone tick", "play-mode zone pass, 128 zones", "tick_us", "us", "60 Hz frame",
		"frame_us", 0.002);
}
BENCHMARK(BM_ForgeZoneTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void buildFullMap()
{
	forgeCoreReset();
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_COUNT, forgeCatalogGet(i % forgeCatalogCount())->id);
		o->pos[0] = (f32)(i % 32) * 128.5f;
		o->pos[2] = (f32)(i / 32) * 128.25f;
		o->rot[1] = (f32)(i % 360);
		snprintf(o->label, sizeof(o->label), "object %d \"q\"", i);
		if (o->category == FORGE_CAT_AI) {
			o->props.ai.is_boss = i % 2;
		}
	}
	for (s32 i = 0; i < FORGE_MAX_LOGIC_NODES; i++) {
		forge_logic_node *n = forgeLogicNodeAllocate((forge_logic_kind)(i % 3), (forge_logic_op)(i % FORGE_OP_COUNT));
		n->canvas_x = (f32)i * 10.5f;
		snprintf(n->param_text_a, sizeof(n->param_text_a), "channel %d", i % 32);
	}
	for (s32 i = 0; i < FORGE_MAX_LOGIC_WIRES; i++) {
		forgeLogicWireCreate(forgeLogicNodeGet(i % 256)->uid, forgeLogicNodeGet((i * 7 + 1) % 256)->uid, 0, 0);
	}
	for (s32 i = 0; i < FORGE_MAX_CHANNELS; i++) {
		forgeChannelCreate(("channel " + std::to_string(i)).c_str());
	}
}

void BM_ForgeFullMapSaveLoad(benchmark::State &state)
{
	buildFullMap();
	benchquiet::QuietStdout quiet;
	char *text = nullptr;
	size_t len = 0;
	forgeSerializeWriteMapText("bench", &text, &len);
	const std::string doc(text, len);
	free(text);
	const nlohmann::json parsed = nlohmann::json::parse(doc);
	double save = 0, load = 0, refSave = 0, refLoad = 0;
	for (auto _ : state) {
		auto t0 = Clock::now();
		char *t = nullptr;
		size_t l = 0;
		forgeSerializeWriteMapText("bench", &t, &l);
		save += std::chrono::duration<double>(Clock::now() - t0).count();

		t0 = Clock::now();
		forgeSerializeReadMapText(t, l, "bench");
		load += std::chrono::duration<double>(Clock::now() - t0).count();
		free(t);

		t0 = Clock::now();
		std::string dumped = parsed.dump(1, '\t');
		benchmark::DoNotOptimize(dumped);
		refSave += std::chrono::duration<double>(Clock::now() - t0).count();

		t0 = Clock::now();
		nlohmann::json j = nlohmann::json::parse(doc);
		benchmark::DoNotOptimize(j);
		refLoad += std::chrono::duration<double>(Clock::now() - t0).count();
	}
	const double n = (double)state.iterations();
	state.counters["objects"] = forgeObjectCount();
	state.counters["nodes"] = forgeLogicNodeCount();
	state.counters["wires"] = forgeLogicWireCount();
	state.counters["bytes"] = (double)doc.size();
	state.counters["save_us"] = save / n * 1e6;
	state.counters["load_us"] = load / n * 1e6;
	state.counters["nlohmann_dump_us"] = refSave / n * 1e6;
	state.counters["nlohmann_parse_us"] = refLoad / n * 1e6;
	benchrow::fromCounters(state, "forge map save", "map.json save, full map", "save_us", "us", "nlohmann-json dump",
		"nlohmann_dump_us", 3.0);
	benchrow::fromCounters(state, "forge map load", "map.json load, full map", "load_us", "us",
		"nlohmann-json parse", "nlohmann_parse_us", 3.0);
}
BENCHMARK(BM_ForgeFullMapSaveLoad)->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace
