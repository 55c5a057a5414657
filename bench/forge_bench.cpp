// The editor's map model at its limits. The worst firing of the logic graph:
// 256 nodes and 512 wires, a chain of conditions joined by doubled wires, so
// one event fans out until the firing budget ends it (limit: 2 % of a 60 Hz
// frame). Saving and loading a full map (1,024 objects of every category,
// 256 logic nodes, 512 wires) as "map.json" text, against nlohmann-json
// writing and parsing the same document in the same run (limit: 3x). Play
// mode's zone pass with the full 128 zones, boxes and spheres with channels,
// the player crossing some of them every frame (limit: 0.2 % of a 60 Hz frame).
// Entering play mode with a full map on the character tick loop's arena (64
// crates, 16 doors, 40 spawn points, 128 zones, 32 simulants), the models OBJ
// sources of a mods tree, against making the same props, doors and simulants
// and appending the same points directly with the game's own calls in the
// same run (limit: 3x).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "assetcatalog.h"
#include "bench_quiet.h"
#include "bench_row.h"
#include "forgecore.h"
#include "game/bg.h"
#include "game/door.h"
#include "game/modeldef.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/mesh.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "chrtick.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/mplayer.h"
#include "zip_fixture.h"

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

constexpr s32 kPlayProps = 64;
constexpr s32 kPlayDoors = 16;
constexpr s32 kPlaySpawns = 40;
constexpr s32 kPlayZones = 128;
constexpr s32 kPlayBots = 32;

// Crate and door components with a small OBJ model each, under a mods root of their own.
std::string writePlayMods()
{
	char tmpl[] = "/tmp/qvfb-XXXXXX";
	if (!mkdtemp(tmpl)) {
		return "";
	}
	const std::string root = tmpl;
	const char quad[] = "v -20 0 -20\nv 20 0 -20\nv 20 40 20\nv -20 40 20\nf 1 2 3\nf 1 3 4\n";
	for (const auto &[name, id] : {std::pair<const char *, const char *>{"crate", "base:prop_crate_small"},
			 {"door", "base:door_slide_single"}}) {
		const std::string dir = root + "/mods/mod_bench/_components/props/" + name;
		zipfix::shell("mkdir -p '" + dir + "'");
		zipfix::writeFile(dir + "/" + name + ".ini", std::string("[prop]\ncatalog_id = ") + id + "\nmodel_file = model.obj\n");
		zipfix::writeFile(dir + "/model.obj", quad);
	}
	return root;
}

f32 playX(s32 i)
{
	return 100.0f + (f32)(i % 16) * 110.0f;
}

f32 playZ(s32 i)
{
	return 100.0f + (f32)(i / 16) * 110.0f;
}

// Simulants in four rows between the spawn points and the arena's wall.
f32 botX(s32 i)
{
	return 300.0f + (f32)(i % 8) * 400.0f;
}

f32 botZ(s32 i)
{
	return 1700.0f + (f32)(i / 8) * 200.0f;
}

void buildPlayMap()
{
	forgeCoreReset();
	for (s32 i = 0; i < kPlayProps; i++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_PROP, "base:prop_crate_small");
		o->pos[0] = playX(i);
		o->pos[2] = playZ(i);
	}
	for (s32 i = 0; i < kPlayDoors; i++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_INTERACTABLE, "base:door_slide_single");
		o->pos[0] = playX(i);
		o->pos[2] = 1000.0f;
		o->props.door.open_dir = (u8)(i % 4);
		o->rot[1] = 90.0f;
	}
	for (s32 i = 0; i < kPlaySpawns; i++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_SPAWN_POINT, "base:spawn_player");
		o->pos[0] = playX(i);
		o->pos[2] = 1400.0f;
	}
	for (s32 i = 0; i < kPlayZones; i++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_ZONE, "base:zone_trigger");
		o->pos[0] = playX(i);
		o->pos[2] = playZ(i);
		o->props.zone.shape = (u8)(i & 1);
		o->props.zone.size[0] = o->props.zone.size[1] = o->props.zone.size[2] = 40.0f;
	}
	for (s32 i = 0; i < kPlayBots; i++) {
		forge_object *o = forgeObjectAllocate(FORGE_CAT_AI, "base:ai_guard_vadodoze");
		o->pos[0] = botX(i);
		o->pos[2] = botZ(i);
	}
	for (s32 i = 0; i < FORGE_MAX_OBJECTS; i++) {
		if (forge_object *o = forgeObjectGet(i); o && o->in_use) {
			o->enabled = 1;
		}
	}
}

// The simulant the bot manager makes and spawns, stood where the map puts it, as play mode does.
chrdata *directBot(s32 slot, f32 x, f32 z)
{
	mpbotconfig &c = g_BotConfigsArray[slot];
	memset(&c, 0, sizeof(c));
	forgeCopyStr(c.base.body_id, "base:body_varek", sizeof(c.base.body_id));
	forgeCopyStr(c.base.name, "Grid Bot", sizeof(c.base.name));
	c.difficulty = 1;
	const s32 chrnum = g_BotCount;
	botmgrAllocateBot(chrnum, slot);
	if (g_BotCount <= chrnum) {
		return nullptr;
	}
	chrdata *chr = g_MpBotChrPtrs[chrnum];
	botSpawn(chr, 0);
	coord pos{x, 0.0f, z};
	RoomNum rooms[8] = {1, -1, -1, -1, -1, -1, -1, -1};
	chrMoveToPos(chr, &pos, rooms, 0.0f, 1);
	return chr;
}

void freeDirectBots(std::vector<chrdata *> &made)
{
	for (chrdata *c : made) {
		prop *p = c->prop;
		chrRemove(p, 1);
		propDelist(p);
		propDisable(p);
		propFree(p);
		c->aibot->config->base.body_id[0] = '\0';
	}
	made.clear();
	botmgrRemoveAll();
	g_MpNumChrs = 0;
	memset(g_MpAllChrPtrs, 0, sizeof(g_MpAllChrPtrs));
	memset(g_MpAllChrConfigPtrs, 0, sizeof(g_MpAllChrConfigPtrs));
}

// The game's own calls for one object: resolve, load its model, make it live where the map puts it.
prop *directObject(defaultobj *obj, const char *id, f32 x, f32 z, bool door)
{
	catalog_prop_result_t res;
	if (!catalogResolveProp(id, &res)) {
		return nullptr;
	}
	modeldef *def = modeldefLoadToNewFromHandle(res.handle, res.filenum);
	if (!def) {
		return nullptr;
	}
	obj->type = door ? OBJTYPE_DOOR : OBJTYPE_BASIC;
	obj->maxdamage = 1000;
	obj->floorcol = 0xFFF;
	obj->extrascale = 256;
	prop *p = door ? objInitWithModelDef(obj, def) : objInit(obj, def, nullptr, nullptr);
	if (!p) {
		return nullptr;
	}
	if (door) {
		p->type = PROPTYPE_DOOR;
	}
	meshAttachModelToProp(p, obj->model);
	modelSetScale(obj->model, 1.0f);
	p->pos = coord{x, 0.0f, z};
	memset(obj->realrot, 0, sizeof(obj->realrot));
	obj->realrot[0][0] = obj->realrot[1][1] = obj->realrot[2][2] = 1.0f;
	propActivate(p);
	propEnable(p);
	RoomNum in[21], above[21], best = -1;
	bgFindRoomsByPos(&p->pos, in, above, 20, &best);
	p->rooms[0] = in[0] != -1 ? in[0] : best;
	p->rooms[1] = -1;
	setup0f0923d4(obj);
	return p;
}

void freeDirect(std::vector<prop *> &made)
{
	for (prop *p : made) {
		propDeregisterRooms(p);
		propDelist(p);
		propDisable(p);
		propFree(p);
	}
	made.clear();
}

void BM_ForgeEnterPlay(benchmark::State &state)
{
	benchquiet::QuietStdout quiet;
	const std::string root = writePlayMods();
	assetCatalogClear();
	assetCatalogInit();
	assetCatalogScanComponents((root + "/mods").c_str());
	// Room for the objects and the simulants' characters: props and character slots of the arena.
	qvtest::ChrTickWorld world(kPlayProps + kPlayDoors + kPlayBots, qvtest::ChrTickWorld::ARENA);
	g_MpBodies[0].bodynum = 10; // the arena's guard body and a head of its catalog
	g_MpHeads[0].headnum = 6;
	botmgrRemoveAll();
	memset(g_BotConfigsArray, 0, sizeof(g_BotConfigsArray));
	g_MpNumChrs = 0;
	forgeRuntimeResetForTest();
	buildPlayMap();
	std::vector<doorobj> doors(kPlayDoors);
	std::vector<defaultobj> objs(kPlayProps);
	std::vector<coord> pos(kPlaySpawns);
	std::vector<f32> facing(kPlaySpawns, 0.0f);
	for (s32 i = 0; i < kPlaySpawns; i++) {
		pos[(size_t)i] = coord{playX(i), 0.0f, 1400.0f};
	}
	std::vector<prop *> made;
	std::vector<chrdata *> bots;
	double enter = 0, direct = 0;
	s32 handles = 0, directMade = 0, simulants = 0, directBots = 0;
	for (auto _ : state) {
		auto t0 = Clock::now();
		forgeRuntimeEnterPlay();
		enter += std::chrono::duration<double>(Clock::now() - t0).count();
		handles = forgeRuntimeHandleCount();
		simulants = forgeRuntimeBotsSpawned();
		forgeRuntimeExitPlay();

		t0 = Clock::now();
		for (s32 i = 0; i < kPlayProps; i++) {
			memset((void *)&objs[(size_t)i], 0, sizeof(defaultobj));
			if (prop *p = directObject(&objs[(size_t)i], "base:prop_crate_small", playX(i), playZ(i), false)) {
				made.push_back(p);
			}
		}
		for (s32 i = 0; i < kPlayDoors; i++) {
			memset((void *)&doors[(size_t)i], 0, sizeof(doorobj));
			if (prop *p = directObject(&doors[(size_t)i].base, "base:door_slide_single", playX(i), 1000.0f, true)) {
				made.push_back(p);
			}
		}
		for (s32 i = 0; i < kPlayBots; i++) {
			if (chrdata *c = directBot(MP_MAX_SIMULANTS - 1 - i, botX(i), botZ(i))) {
				bots.push_back(c);
			}
		}
		spawnPoolAppendForgePoints(pos.data(), facing.data(), kPlaySpawns);
		direct += std::chrono::duration<double>(Clock::now() - t0).count();
		directMade = (s32)made.size();
		directBots = (s32)bots.size();
		freeDirect(made);
		freeDirectBots(bots);
		spawnPoolBuildGlobal("base:training", 0, 8);
	}
	zipfix::shell("rm -rf '" + root + "'");
	const double n = (double)state.iterations();
	state.counters["handles"] = handles;
	state.counters["direct_props"] = directMade;
	state.counters["simulants"] = simulants;
	state.counters["direct_simulants"] = directBots;
	state.counters["enter_us"] = enter / n * 1e6;
	state.counters["direct_us"] = direct / n * 1e6;
	state.counters["ratio"] = direct > 0 ? enter / direct : 0;
	benchrow::fromCounters(state, "forge enter play", "enter play, 64 props 16 doors 40 spawns 128 zones 32 bots",
		"enter_us", "us", "same props, doors, simulants and points made directly", "direct_us", 3.0);
}
BENCHMARK(BM_ForgeEnterPlay)->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace
