/*
 * The files that tie a stage package's navigation together: "navigation.ini"
 * (the generator's fixed settings, no counts), "_meta/generated-collision.json"
 * (the collision cache descriptor) and "_meta/generated-navmesh.json" (the
 * navigation cache descriptor with the SHA-256 of each of its inputs, so a
 * cache built from other inputs is seen as stale).
 *
 * The scenario id is JSON-escaped in the descriptors: it names an outside
 * package, and an id holding a quote must not break the member.
 */
#include <stdio.h>
#include <string.h>

#include "romextract_qvarena_internal.h"
#include "sha256.h"

using namespace qvarena;

namespace {

/* "" for an input with no data (null), else the lowercase hex digest of its bytes. */
void s_hashOrEmpty(const void *data, size_t len, char hex[65])
{
	hex[0] = '\0';
	if (data) {
		u8 digest[32];
		sha256Hash(data, len, digest);
		sha256ToHex(digest, hex);
	}
}

} // namespace

extern "C" {

const char *const g_QvNavigationIni = "[navigation]\nsource = scene.glb\ncollision_source = collision.obj\n"
		"generator = deterministic.surface_graph.v1\nsupports_walk = true\nsupports_jump = true\nsupports_drop = true\n"
		"supports_wall = true\nsupports_ceiling = true\nportals_file = portals.json\npads_file = pads.json\n"
		"spawns_file = spawns.json\nvolumes_file = volumes.json\nwaypoints_file = navigation/waypoints.json\n"
		"waygroups_file = navigation/waygroups.json\ncovers_file = navigation/covers.json\n"
		"paths_file = navigation/paths.json\ngenerated_cache = _meta/generated-navmesh.json\n";

s32 s_buildNavigationSources(const char *scenario_id, const u8 *scene, u32 scene_size,
		const qvscenario_textbuf_t *const inputs[QV_NAVMESH_TEXT_INPUTS], const s32 counts[QV_NAVMESH_COUNTS],
		qvscenario_textbuf_t *navigation_ini, qvscenario_textbuf_t *collision_meta, qvscenario_textbuf_t *navmesh_meta)
{
	if (!scenario_id || !inputs || !counts || !navigation_ini || !collision_meta || !navmesh_meta) {
		return -1;
	}
	if (s_textbufAppend(navigation_ini, g_QvNavigationIni) != 0) {
		return -1;
	}
	if (s_textbufAppend(collision_meta, "{\n  \"schema\": \"qv2.generated.collision.v1\",\n  \"scenario\": ") != 0 ||
			s_textbufAppendJsonString(collision_meta, scenario_id) != 0 ||
			s_textbufAppend(collision_meta,
					",\n  \"derived_from\": \"collision.obj\",\n  \"override\": \"collision.obj\",\n  \"generator\": "
					"\"deterministic.collision_obj.v1\",\n  \"policy\": {\n    \"default_collidable\": true,\n    "
					"\"material_tags\": true,\n    \"node_tags\": true,\n    \"fallback_when_missing_override\": false\n  "
					"}\n}\n") != 0) {
		return -1;
	}
	// Hashes in the order of "inputs": the scene, then collision.obj, navigation.ini and the text members.
	static const char *const names[] = { "scene.glb", "collision.obj", "navigation.ini", "portals.json", "pads.json",
		"spawns.json", "volumes.json", "navigation/waypoints.json", "navigation/waygroups.json",
		"navigation/covers.json", "navigation/paths.json" };
	char hex[11][65];
	s_hashOrEmpty(scene, scene_size, hex[0]);
	for (u32 i = 0; i < QV_NAVMESH_TEXT_INPUTS; i++) {
		// navigation.ini is this call's own text.
		const qvscenario_textbuf_t *b = i == 1 ? navigation_ini : inputs[i];
		s_hashOrEmpty(b ? (const void *)b->data : nullptr, b && b->data ? b->len : 0, hex[1 + i]);
	}
	if (s_textbufAppend(navmesh_meta, "{\n  \"schema\": \"qv2.generated.navmesh.v1\",\n  \"scenario\": ") != 0 ||
			s_textbufAppendJsonString(navmesh_meta, scenario_id) != 0 ||
			s_textbufAppend(navmesh_meta, ",\n  \"derived_from\": \"scene.glb\",\n  \"inputs\": [") != 0) {
		return -1;
	}
	for (u32 i = 0; i < 11; i++) {
		if (s_textbufAppendf(navmesh_meta, "%s\"%s\"", i ? ", " : "", names[i]) != 0) {
			return -1;
		}
	}
	if (s_textbufAppendf(navmesh_meta,
				"],\n  \"generator\": \"deterministic.surface_graph.v1\",\n  \"capabilities\": [\"walk\", \"jump\", "
				"\"drop\", \"wall\", \"ceiling\"],\n  \"source_counts\": { \"pads\": %u, \"volumes\": %u, \"waypoints\": "
				"%u, \"waygroups\": %u, \"covers\": %u, \"paths\": %u },\n  \"source_hashes\": { ",
				(u32)counts[0], (u32)counts[0], (u32)counts[1], (u32)counts[2], (u32)counts[3], (u32)counts[4]) != 0) {
		return -1;
	}
	for (u32 i = 0; i < 11; i++) {
		if (s_textbufAppendf(navmesh_meta, "%s\"%s\": \"%s\"", i ? ", " : "", names[i], hex[i]) != 0) {
			return -1;
		}
	}
	return s_textbufAppend(navmesh_meta, " },\n  \"cache_only\": true\n}\n");
}

} // extern "C"
