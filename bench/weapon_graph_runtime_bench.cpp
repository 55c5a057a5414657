// Behaviour graph runtimes: registering a weapon archive and looking a
// record up, each beside a reference measured in the same run.
//
//   BM_RegisterWeaponArchive  a weapon archive with three nested payloads
//                             (projectile, entity, effect) and two embedded
//                             meshes registered from its file; each of the
//                             four graphs has sixteen nodes of eight
//                             parameters.
//   BM_RefCompileFourGraphs   compiling the same four graphs from text.
//                             Goal: register <= 1.5x.
//   BM_LookupFullTable        a projectile looked up by id in a full table of
//                             128 slots whose ids share a long prefix (the
//                             last slot's id).
//   BM_RefHashMapLookup       std::unordered_map<std::string, int> finding the
//                             same id. Goal: lookup <= 4x.
//
// The archive is written below a fresh temporary folder each run (a stale
// file from an older writer would hide its changes), removed at exit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "../bench/bench_pairs.h"
#include "assetcatalog.h"
#include "bench_temp.h"
#include "weapon_graph_registry.h"
#include "graph_runtime_fixture.h"

namespace {

/* A graph of a realistic size: a node per module kind given, each with a handful of parameters. */
std::string graphText(const char *kind, const std::string &id, const std::vector<std::string> &kinds,
	const std::string &extra = "")
{
	std::string s = std::string("{\"schema\":\"qv.") + kind + "_graph.v1\",\"graph_id\":\"g\"";
	if (!id.empty()) {
		s += ",\"asset_id\":\"" + id + "\"";
	}
	s += ",\"nodes\":[";
	for (size_t i = 0; i < kinds.size(); i++) {
		s += std::string(i ? "," : "") + "{\"id\":\"n" + std::to_string(i) + "\",\"kind\":\"" + kinds[i] +
			"\",\"params\":{\"damage\":" + std::to_string(i) + ",\"speed\":2.5,\"scale\":1.25,\"flags\":\"3\","
			"\"note_a\":\"text value\",\"note_b\":\"another text\",\"range\":100,\"count\":4}}";
	}
	return s + "]" + extra + "}";
}

struct Fixture {
	std::vector<std::string> graphs; // the four graph texts, weapon first
	std::string path = benchtemp::dir("wgr_bench") + "/bench.qvweapon";
};

using graphfix::member;
using graphfix::zip;

const Fixture &fixture()
{
	static const Fixture f = [] {
		Fixture x;
		std::vector<std::string> fire(16, "fire.hitscan");
		fire[0] = "spawn.fired_projectile";
		const std::string weapon = graphText("weapon", "", fire, ",\"exports\":[{\"name\":\"primary\",\"node\":\"n0\"},"
																 "{\"name\":\"secondary\",\"node\":\"n1\"}]");
		// Each module twice: sixteen nodes a graph, a quarter of the limit.
		auto twice = [](std::vector<std::string> v) {
			std::vector<std::string> out = v;
			out.insert(out.end(), v.begin(), v.end());
			return out;
		};
		const std::string projectile = graphText("projectile", "",
			twice({"projectile.spawn_state", "projectile.motion", "projectile.homing", "projectile.impact",
				"projectile.trail", "projectile.timer", "projectile.bounce_slide", "projectile.sticky_attach"}));
		const std::string entity = graphText("entity", "",
			twice({"entity.armed_explosive", "entity.proxy_trigger", "entity.remote_detonatable", "entity.owner_cleanup",
				"entity.autogun", "entity.interaction", "entity.nbomb_storm", "entity.timed_detonatable"}));
		const std::string effect = graphText("effect", "",
			twice({"effect.tint", "effect.glow", "effect.spark", "effect.smoke", "effect.explosion", "effect.particle",
				"effect.screen", "effect.darken"}));
		x.graphs = {weapon, projectile, entity, effect};
		auto nested = [](const char *kind, const std::string &g) {
			return zip({member(std::string(kind) + ".ini", std::string("[") + kind + "]\nbehavior_graph=g.json\n"),
				member("g.json", g)});
		};
		auto mesh = [](const std::string &id) {
			return zip({member("mesh.ini", "[mesh]\nid=" + id + "\nmodel_file=m.obj\n"), member("m.obj", "v 0 0 0\n")});
		};
		zipfix::writeFile(x.path,
			zip({member("weapon.ini", "[weapon]\nid=mod:bench_gun\nbehavior_graph=w.json\n"), member("w.json", weapon),
				member("rocket.qvprojectile", nested("projectile", projectile)),
				member("mine.qventity", nested("entity", entity)),
				member("fx.qveffect", zip({member("effect.ini", "[effect]\ncatalog_id=mod:bench_fx\neffect_file=f.json\n"),
										  member("f.json", effect)})),
				member("a.qvmesh", mesh("mod:bench_mesh_a")), member("b.qvmesh", mesh("mod:bench_mesh_b"))}));
		return x;
	}();
	return f;
}

void BM_RegisterWeaponArchive(benchmark::State &state)
{
	const Fixture &f = fixture();
	assetCatalogInit();
	char err[256] = "";
	if (weaponGraphRuntimeRegisterWeaponArchive(40, f.path.c_str(), err, sizeof(err)) != 0 ||
			!weaponGraphRuntimeGetProjectile("mod:bench_gun__projectile_rocket") ||
			!weaponGraphRuntimeGetEntity("mod:bench_gun__entity_mine") || !effectGraphRuntimeGet("mod:bench_fx")) {
		state.SkipWithError(err[0] ? err : "dependencies missing");
		return;
	}
	for (auto _ : state) {
		weaponGraphRuntimeRegisterWeaponArchive(40, f.path.c_str(), err, sizeof(err));
		benchmark::DoNotOptimize(weaponGraphRuntimeGetHeldFunction(40, 0));
	}
}
BENCHMARK(BM_RegisterWeaponArchive)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RefCompileFourGraphs(benchmark::State &state)
{
	const Fixture &f = fixture();
	const asset_type_e types[] = {ASSET_WEAPON, ASSET_PROJECTILE, ASSET_ENTITY, ASSET_EFFECT};
	auto ir = std::make_unique<weapon_graph_ir_t>();
	char err[256];
	for (auto _ : state) {
		for (int i = 0; i < 4; i++) {
			if (weaponGraphCompileJson(types[i], f.graphs[i].data(), (u32)f.graphs[i].size(), ir.get(), err,
					sizeof(err)) != 0) {
				state.SkipWithError(err);
				return;
			}
			benchmark::DoNotOptimize(ir->ir_sha256[0]);
		}
	}
}
BENCHMARK(BM_RefCompileFourGraphs)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::string slotId(int i)
{
	return "mod:weapon_pack_projectiles_" + std::to_string(1000 + i);
}

void BM_LookupFullTable(benchmark::State &state)
{
	weaponGraphRuntimeClearAll();
	char err[256] = "";
	for (int i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		const std::string g = "{\"schema\":\"qv.projectile_graph.v1\",\"asset_id\":\"" + slotId(i) +
			"\",\"graph_id\":\"g\",\"nodes\":[{\"id\":\"m\",\"kind\":\"projectile.motion\",\"params\":{\"motion_kind\":"
			"\"b\"}}]}";
		if (weaponGraphRuntimeRegisterBehaviorGraphJson(ASSET_PROJECTILE, "", g.data(), (u32)g.size(), err,
				sizeof(err)) != 0) {
			state.SkipWithError(err);
			return;
		}
	}
	const std::string id = slotId(WEAPON_GRAPH_RUNTIME_SLOTS - 1);
	for (auto _ : state) {
		benchmark::DoNotOptimize(weaponGraphRuntimeGetProjectile(id.c_str()));
	}
}
BENCHMARK(BM_LookupFullTable)->Unit(benchmark::kNanosecond)->UseRealTime();

void BM_RefHashMapLookup(benchmark::State &state)
{
	std::unordered_map<std::string, int> map;
	for (int i = 0; i < WEAPON_GRAPH_RUNTIME_SLOTS; i++) {
		map[slotId(i)] = i;
	}
	const std::string id = slotId(WEAPON_GRAPH_RUNTIME_SLOTS - 1);
	const char *text = id.c_str();
	for (auto _ : state) {
		// Gameplay holds ids as C strings: the peer builds its key as a lookup would.
		benchmark::DoNotOptimize(map.find(std::string(text)));
	}
}
BENCHMARK(BM_RefHashMapLookup)->Unit(benchmark::kNanosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Behaviour graph runtimes", {
		{"register archive vs compile its four graphs", "BM_RegisterWeaponArchive/real_time",
			"BM_RefCompileFourGraphs/real_time", 1.5},
		{"lookup in 128 slots vs hash map", "BM_LookupFullTable/real_time", "BM_RefHashMapLookup/real_time", 4.0},
	});
	benchmark::Shutdown();
	return 0;
}
