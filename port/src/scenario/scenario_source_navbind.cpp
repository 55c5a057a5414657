/*
 * The generated navigation binding of a level graph.
 *
 * A level graph that declares its navigation generation node ties the
 * stage to "navigation.ini" and to the generated navmesh cache. The cache
 * is a descriptor only: the check proves it was generated from exactly the
 * present scene, collision mesh and tables, by their row counts and SHA-256
 * digests written in a fixed text form, byte for byte.
 */
#include <stdio.h>
#include <string.h>

#include "scenario_source_level.h"

namespace {

// Four sources must agree before a level graph's navigation is accepted: the graph text, the
// navigation contract, the public tables and the cache metadata. The checks run from the graph
// outwards and stop at the first failure, which s_fail reports against a path. Row counts and
// digests gathered on the way are rendered into text at the end and searched for in the cache.
// Nothing is generated or repaired here.
const char *const s_GraphBinding[] = {
	"\"id\": \"navigation.generate\"",
	"\"kind\": \"scenario.navigation.generate\"",
	"\"source\": \"navigation.ini\"",
	"\"cache\": \"_meta/generated-navmesh.json\"",
};

// The generator name is repeated in s_CacheContract, and the cache path in s_GraphBinding and the
// path lookup below, so a change to either has to be made in each place.
const char *const s_ContractLines[] = {
	"generator = deterministic.surface_graph.v1",
	"source = scene.glb",
	"collision_source = collision.obj",
	"supports_walk = true",
	"supports_jump = true",
	"supports_drop = true",
	"supports_wall = true",
	"supports_ceiling = true",
	"generated_cache = _meta/generated-navmesh.json",
};

const char *const s_CacheContract[] = {
	"\"schema\": \"qv2.generated.navmesh.v1\"",
	"\"generator\": \"deterministic.surface_graph.v1\"",
	"\"capabilities\": [\"walk\", \"jump\", \"drop\", \"wall\", \"ceiling\"]",
	"\"cache_only\": true",
};

// Plain substring search: the order of the needles doesn't matter, but their spacing does, so
// "supports_walk=true" would not satisfy "supports_walk = true". N is deduced, so a list can grow
// without a count to maintain.
template <size_t N> s32 s_containsAll(const char *text, const char *const (&needles)[N])
{
	for (const char *needle : needles) {
		if (!strstr(text, needle)) {
			return 0;
		}
	}
	return 1;
}

// Returns 0 so that a caller can report and leave in one statement.
s32 s_fail(const asset_entry *scenario, const char *path, const char *reason)
{
	s_graphFailure(ASSET_SCENARIO, scenario->id, path, reason);
	return 0;
}

} // namespace

// Returns 1 when everything matches, otherwise 0. The two path buffers are filled before the later
// checks and can hold paths after a failure, while the counts and hashes are written only on
// success.
s32 s_bindNavigationGenerateSource(const asset_entry *scenario, const char *graph_text, const char *graph_path,
		char *nav_ini_out, size_t nav_ini_out_size, char *nav_cache_out, size_t nav_cache_out_size,
		const char *portals_path, const char *pads_path, const char *spawns_path, const char *volumes_path,
		const char *waypoints_path, const char *waygroups_path, const char *covers_path, const char *paths_path,
		scenario_nav_source_counts *counts_out, scenario_nav_source_hashes *hashes_out)
{
	// Bad arguments return without a report, since s_fail needs the scenario's id.
	if (!scenario || !graph_text || !nav_ini_out || !nav_ini_out_size || !nav_cache_out || !nav_cache_out_size
			|| !counts_out || !hashes_out) {
		return 0;
	}
	// 1. the node's binding texts
	if (!s_containsAll(graph_text, s_GraphBinding)) {
		return s_fail(scenario, graph_path, "missing navigation.generate source/cache binding");
	}
	// 2. the member paths
	char scenePath[SCENARIO_SOURCE_PATH_MAX];
	char collisionPath[SCENARIO_SOURCE_PATH_MAX];
	// Only the navigation file can be declared under another path; the other three use fixed
	// member names.
	const s32 pathsOk = s_scenarioMemberPath(scenario, "scene.glb", scenePath, sizeof(scenePath))
			&& s_scenarioMemberPath(scenario, "collision.obj", collisionPath, sizeof(collisionPath))
			&& s_scenarioDeclaredOrMemberPath(scenario, scenario->ext.scenario.navigation_file, "navigation.ini",
					nav_ini_out, nav_ini_out_size)
			&& s_scenarioMemberPath(scenario, "_meta/generated-navmesh.json", nav_cache_out, nav_cache_out_size);
	if (!pathsOk) {
		return s_fail(scenario, graph_path, "invalid navigation.generate member paths");
	}
	// 3. the surface and the collision mesh
	scenario_nav_source_hashes h = {};
	if (!s_hashSourceFileHex(scenePath, h.scene) || !s_hashSourceFileHex(collisionPath, h.collision)) {
		return s_fail(scenario, graph_path, "navigation surface/collision source hash load failed");
	}
	// 4, 5. the contract
	u32 size = 0;
	char *contract = s_loadGraphText(nav_ini_out, &size);
	if (!contract) {
		return s_fail(scenario, nav_ini_out, "navigation.generate source load failed");
	}
	// Digest and search both need the buffer, so their results are kept before it is freed.
	s_hashSourceTextHex(contract, size, h.navigation_ini);
	const s32 contractOk = s_containsAll(contract, s_ContractLines);
	free(contract);
	if (!contractOk) {
		return s_fail(scenario, nav_ini_out, "navigation.ini missing deterministic nav generation contract");
	}
	// 6. the eight tables, with their own schemas
	scenario_nav_source_counts c = {};
	// Portal and spawn counts do not appear in the cache's count text, so these locals only
	// receive them; changes to those tables show up through their hashes.
	s32 portals = 0;
	s32 spawns = 0;
	// Each row points into c or h, so the loop fills both structures directly.
	const struct {
		const char *path;
		const char *schema;
		s32 *rows;
		char *hash;
	} tables[] = {
		{ portals_path, "qv2.scenario.portals.v1", &portals, h.portals },
		{ pads_path, "qv2.scenario.pads.v1", &c.pads, h.pads },
		{ spawns_path, "qv2.scenario.spawns.v1", &spawns, h.spawns },
		{ volumes_path, "qv2.scenario.volumes.v1", &c.volumes, h.volumes },
		{ waypoints_path, "qv2.scenario.waypoints.v1", &c.waypoints, h.waypoints },
		{ waygroups_path, "qv2.scenario.waygroups.v1", &c.waygroups, h.waygroups },
		{ covers_path, "qv2.scenario.covers.v1", &c.covers, h.covers },
		{ paths_path, "qv2.scenario.paths.v1", &c.paths, h.paths },
	};
	for (const auto &t : tables) {
		if (!s_countAndHashSourceJsonRows(t.path, t.schema, t.rows, t.hash)) {
			return s_fail(scenario, graph_path, "navigation source table hash/count load failed");
		}
	}
	// 7 to 10. the cache
	char *cache = s_loadGraphText(nav_cache_out, nullptr);
	if (!cache) {
		return s_fail(scenario, nav_cache_out, "generated navmesh cache metadata load failed");
	}
	const char *reason = nullptr;
	// The hash text is the longest: eleven digests of 64 hex characters plus 280 of labels make
	// 984. If added inputs outgrew the buffer, snprintf would cut the text and the tail would go
	// uncompared.
	char expected[2048];
	if (!s_containsAll(cache, s_CacheContract)) {
		reason = "generated navmesh metadata missing deterministic cache contract";
	}
	if (!reason) {
		// The comma after each number keeps 12 pads from matching a cache that says 120.
		snprintf(expected, sizeof(expected),
				"\"source_counts\": { \"pads\": %d, \"volumes\": %d, \"waypoints\": %d, \"waygroups\": %d, "
				"\"covers\": %d, \"paths\": %d }",
				c.pads, c.volumes, c.waypoints, c.waygroups, c.covers, c.paths);
		if (!strstr(cache, expected)) {
			reason = "generated navmesh metadata source counts mismatch public navigation tables";
		}
	}
	if (!reason) {
		// Labels and their order are fixed, so "navigation.ini" stays the label even when the
		// scenario declares another path.
		snprintf(expected, sizeof(expected),
				"\"source_hashes\": { \"scene.glb\": \"%s\", \"collision.obj\": \"%s\", \"navigation.ini\": \"%s\", "
				"\"portals.json\": \"%s\", \"pads.json\": \"%s\", \"spawns.json\": \"%s\", \"volumes.json\": \"%s\", "
				"\"navigation/waypoints.json\": \"%s\", \"navigation/waygroups.json\": \"%s\", "
				"\"navigation/covers.json\": \"%s\", \"navigation/paths.json\": \"%s\" }",
				h.scene, h.collision, h.navigation_ini, h.portals, h.pads, h.spawns, h.volumes, h.waypoints,
				h.waygroups, h.covers, h.paths);
		if (!strstr(cache, expected)) {
			reason = "generated navmesh metadata source hashes mismatch public navigation inputs";
		}
	}
	free(cache);
	if (reason) {
		return s_fail(scenario, nav_cache_out, reason);
	}
	*counts_out = c;
	*hashes_out = h;
	return 1;
}
