/*
 * The stage package builder: one source folder of text files in, one
 * ".qvscenario" typed archive out, ready for the level graph activation,
 * the stage setup compile, the pad and navigation load, the portal table
 * and the tile cache.
 *
 * Order of work:
 *   1. "stage.json" gives the identity (id, stage number, kind, name).
 *   2. Every table is read by the reader the stage load uses, in the order
 *      pads, paths, spawns, portals, volumes, navigation, setup (fields,
 *      objects, AI lists, then the whole setup compile). The first refusal
 *      ends the build with that reader's message.
 *   3. "collision.obj" must build a collision mesh with room-tagged
 *      triangles (the tile cache needs them); "scene.obj" and
 *      "scene.materials.json" become "scene.glb", lit by "lights.json"
 *      when the folder has one.
 *   4. Generated members: the navigation tables, when the folder has none,
 *      as three empty tables (the stage load then derives them from the
 *      pads and paths; the build runs that derivation once to prove it
 *      works), "level.graph.json" from the engine's node kind table,
 *      "navigation.ini", and last the navmesh cache, whose counts and
 *      digests are those of the final members' bytes, in the exact texts
 *      the navigation binding compares.
 *   5. The archive is written through the typed archive writer and checked
 *      by release validation before it replaces the old one; a failed
 *      build leaves an existing package as it was.
 *
 * The folder's files are copied byte for byte: what the readers accepted is
 * what the package holds.
 *
 * [SECTION] source folder
 * [SECTION] table checks
 * [SECTION] generated members
 * [SECTION] the archive
 */
#include "stagepack.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <nlohmann/json.hpp>

#include "asset_archive_policy.h"
#include "asset_archive_writer.h"
#include "lib/memp.h"
#include "lib/mesh.h"
#include "modarchive.h"
#include "modasset_compiler.h"
#include "modasset_mesh.h"
#include "platform.h"
#include "scenario_source_level.h"
#include "scenario_source_setup.h"

namespace {

// The stage pool the setup compile lays its block out in; a source stage far beyond any console stage still fits.
constexpr u32 k_StagePoolBytes = 64u << 20;

// [SECTION] source folder

struct Source {
	std::string dir;
	std::string path(const char *name) const { return dir + "/" + name; }
};

/* The whole file, or false: absent (when optional, *present is false and no error), unreadable or over the cap. */
bool s_readFile(const std::string &path, std::vector<u8> *out, bool optional, bool *present, std::string *err)
{
	out->clear();
	if (present) {
		*present = false;
	}
	const s64 size = platFileSize(path.c_str());
	if (size < 0 || platIsDir(path.c_str())) {
		if (!optional) {
			*err = path + ": missing";
		}
		return optional;
	}
	if ((u64)size > MODASSET_SOURCE_MAX) {
		*err = path + ": larger than " + std::to_string(MODASSET_SOURCE_MAX) + " bytes";
		return false;
	}
	const int fd = platOpenRead(path.c_str());
	if (fd < 0) {
		*err = path + ": cannot be opened";
		return false;
	}
	out->resize((size_t)size);
	size_t got = 0;
	while (got < out->size()) {
		const s64 n = platRead(fd, out->data() + got, out->size() - got);
		if (n <= 0) {
			break;
		}
		got += (size_t)n;
	}
	platClose(fd);
	if (got != out->size()) {
		*err = path + ": read failed";
		return false;
	}
	if (present) {
		*present = true;
	}
	return true;
}

/* The bytes as a NUL-terminated text for the scanners. */
std::string s_text(const std::vector<u8> &bytes)
{
	return std::string((const char *)bytes.data(), bytes.size());
}

// [SECTION] table checks

/* One table of the folder: its member path, schema and bytes. */
struct Table {
	const char *member;
	const char *role;
	const char *schema;
	std::vector<u8> bytes;
	bool present = false;
	std::string text() const { return s_text(bytes); }
};

bool s_fail(std::string *err, const std::string &path, const std::string &message)
{
	*err = path + ": " + message;
	return false;
}

/* The stage pool of one setup compile, emptied when it goes. */
struct StagePool {
	u8 *mem = nullptr;
	StagePool()
	{
		mem = (u8 *)calloc(1, k_StagePoolBytes);
		if (mem) {
			mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], mem, k_StagePoolBytes);
			g_MempOnboardPools[MEMPOOL_STAGE].leftpos = mem;
		}
	}
	~StagePool()
	{
		mempInitRegion(&g_MempOnboardPools[MEMPOOL_STAGE], nullptr, 0);
		free(mem);
	}
};

struct Checked {
	s32 pads = 0;
	bool navigationGiven = false;
};

bool s_checkTables(const Source &src, const stagepack_stage &stage, std::vector<Table> &tables, Checked *out,
		std::string *err)
{
	auto find = [&](const char *member) -> Table & {
		for (Table &t : tables) {
			if (strcmp(t.member, member) == 0) {
				return t;
			}
		}
		abort(); // every member asked for is one of the tables stagepackBuild reads
	};
	const char *sid = stage.id.c_str();

	Table &padsTable = find("pads.json");
	const std::string padsPath = src.path("pads.json");
	const std::string padsText = padsTable.text();
	s32 padCount = 0;
	scenario_source_pad_row_t *pads = s_parsePadsJson(padsText.c_str(), &padCount);
	if (!pads) {
		return s_fail(err, padsPath, "no usable pad rows in public source '" + padsPath + "'");
	}
	out->pads = padCount;

	scenario_source_path_table_t paths = {};
	const std::string pathsText = find("navigation/paths.json").text();
	if (!s_loadPathSourceRows(pathsText.c_str(), &paths)) {
		free(pads);
		const std::string e = paths.error;
		s_freePathTable(&paths);
		return s_fail(err, src.path("navigation/paths.json"), e.empty() ? "invalid path table" : e);
	}

	bool ok = true;
	scenario_source_spawn_table_t spawns = {};
	const std::string spawnsText = find("spawns.json").text();
	if (!s_loadSpawnSourceRows(spawnsText.c_str(), &spawns)) {
		ok = s_fail(err, src.path("spawns.json"), spawns.error[0] ? spawns.error : "invalid spawn table");
	}
	// Spawns and volumes stand at pads of this stage: a number past its pads would name nothing at run time.
	for (s32 i = 0; ok && i < spawns.count; i++) {
		if (spawns.rows[i].padnum >= padCount) {
			ok = s_fail(err, src.path("spawns.json"),
					"spawn " + std::to_string(i) + " stands at pad " + std::to_string(spawns.rows[i].padnum) + " of "
							+ std::to_string(padCount) + " pads");
		}
	}
	s_spawnFreeTable(&spawns);

	if (ok) {
		const std::string portalsPath = src.path("portals.json");
		const std::string text = find("portals.json").text();
		s32 n = 0;
		scenario_source_portal_row_t *rows = s_parsePortalsJson(text.c_str(), &n);
		if (!rows) {
			ok = s_fail(err, portalsPath, "no usable portal rows in public source '" + portalsPath + "'");
		} else {
			u64 size = 8ull * (u64)(n + 1);
			for (s32 i = 0; i < n; i++) {
				size += 4 + 12ull * (u64)rows[i].vertex_count;
			}
			if (size > SCENARIO_PORTAL_TABLE_MAX) {
				ok = s_fail(err, portalsPath, "portal table too large for '" + stage.id + "' portals=" + std::to_string(n)
								+ " bytes=" + std::to_string(size));
			}
			free(rows);
		}
	}

	if (ok) {
		const std::string text = find("volumes.json").text();
		scenario_source_volume_row *rows = nullptr;
		s32 n = 0;
		if (!s_parseLevelVolumeRows(text.c_str(), &rows, &n)) {
			ok = s_fail(err, src.path("volumes.json"), "missing executable level volume source rows");
		}
		for (s32 i = 0; ok && i < n; i++) {
			if (rows[i].padnum >= padCount) {
				ok = s_fail(err, src.path("volumes.json"),
						"volume '" + std::string(rows[i].id) + "' stands at pad " + std::to_string(rows[i].padnum)
								+ " of " + std::to_string(padCount) + " pads");
			}
		}
		free(rows);
	}

	// Navigation: all three tables or none; with no rows at all the stage load generates them.
	if (ok) {
		static const char *const nav[] = { "navigation/waypoints.json", "navigation/waygroups.json",
			"navigation/covers.json" };
		s32 given = 0;
		for (const char *m : nav) {
			given += find(m).present ? 1 : 0;
		}
		out->navigationGiven = given == 3;
		if (given != 0 && given != 3) {
			for (const char *m : nav) {
				if (!find(m).present) {
					ok = s_fail(err, src.path(m),
							std::string("missing public navigation table '") + m + "' for '" + stage.id + "'");
					break;
				}
			}
		}
		scenario_source_navigation_t navigation = {};
		if (ok && given == 3) {
			s32 (*const parse[3])(const char *, scenario_source_navigation_t *) = { s_parseWaypointsJson,
				s_parseWaygroupsJson, s_parseCoversJson };
			for (int i = 0; ok && i < 3; i++) {
				const std::string text = find(nav[i]).text();
				if (!parse[i](text.c_str(), &navigation)) {
					ok = s_fail(err, src.path(nav[i]), "invalid public navigation table '" + src.path(nav[i]) + "'");
				}
			}
			const std::string wp = src.path(nav[0]), wg = src.path(nav[1]);
			if (ok && !s_checkNavigationReferences(&navigation, wp.c_str(), wg.c_str())) {
				ok = s_fail(err, wp, "navigation references rows its tables do not have");
			}
		}
		const bool generate = ok
				&& (given == 0
						|| (navigation.waypoint_count == 0 && navigation.waygroup_count == 0
								&& navigation.cover_count == 0));
		s_freeNavigation(&navigation);
		if (generate && !s_generateNavigationTablesFromPads(pads, padCount, &paths, &navigation)) {
			ok = s_fail(err, padsPath,
					"could not generate deterministic public navigation tables from pads.json for '" + stage.id + "'");
		}
		s_freeNavigation(&navigation);
	}
	free(pads);
	s_freePathTable(&paths);
	if (!ok) {
		return false;
	}

	// The setup: each member through its reader for its message, then the whole compile with its block.
	Table &fields = find("setup.fields.json");
	Table &objects = find("objects.json");
	Table &ailists = find("ai/ailists.json");
	const std::string fieldsText = fields.text(), objectsText = objects.text(), aiText = ailists.text();
	scenario_source_setup_table setup = {};
	scenario_source_ai_table ai = {};
	auto invalid = [&](const char *member, const char *error) {
		return s_fail(err, src.path(member),
				std::string("invalid public ") + member + " for '" + stage.id + "': " + (error[0] ? error : "parse failed"));
	};
	if (!s_setupParseFieldsJson(fieldsText.c_str(), &setup)) {
		ok = invalid("setup.fields.json", setup.error);
	} else if (objects.present && !s_setupApplyObjectsJson(objectsText.c_str(), &setup)) {
		ok = invalid("objects.json", setup.error);
	} else if (!s_loadAiListSourceJson(aiText.c_str(), &ai)) {
		ok = invalid("ai/ailists.json", ai.error);
	} else if (!s_setupSortTable(&setup)) {
		ok = invalid("setup.fields.json", setup.error);
	}
	s_setupFreeTable(&setup);
	s_aiFreeTable(&ai);
	if (!ok) {
		return false;
	}
	StagePool pool;
	if (!pool.mem) {
		return s_fail(err, src.dir, "out of memory for the setup compile");
	}
	asset_entry scenario = {};
	snprintf(scenario.id, sizeof(scenario.id), "%s", sid);
	scenario.type = ASSET_SCENARIO;
	scenario_source_setup_members members = {};
	const std::string memberPaths[SETUP_MEMBER_COUNT] = { src.path("setup.fields.json"), src.path("objects.json"),
		src.path("spawns.json"), src.path("navigation/paths.json"), src.path("ai/ailists.json") };
	members.text[SETUP_MEMBER_FIELDS] = fieldsText.c_str();
	members.text[SETUP_MEMBER_OBJECTS] = objects.present ? objectsText.c_str() : nullptr;
	members.text[SETUP_MEMBER_SPAWNS] = spawnsText.c_str();
	members.text[SETUP_MEMBER_PATHS] = pathsText.c_str();
	members.text[SETUP_MEMBER_AILISTS] = aiText.c_str();
	for (s32 i = 0; i < SETUP_MEMBER_COUNT; i++) {
		members.path[i] = memberPaths[i].c_str();
	}
	catalog_stage_result_t result = {};
	result.stagenum = stage.stagenum;
	u32 blockSize = 0;
	if (!s_scenarioSourceCompileSetupMembers(&scenario, &result, &members, &blockSize, 0)) {
		return s_fail(err, src.path("setup.fields.json"), "setup source compile failed");
	}
	return true;
}

bool s_checkCollision(const Source &src, const std::vector<u8> &bytes, std::string *err)
{
	const std::string path = src.path("collision.obj");
	colmesh mesh = {};
	const s32 r = modAssetCompilerBuildColmeshFromBytes(path.c_str(), bytes.data(), bytes.size(), &mesh);
	s32 tagged = 0;
	for (s32 i = 0; r > 0 && i < mesh.numtris; i++) {
		tagged += mesh.tris[i].roomnum >= 1 ? 1 : 0;
	}
	meshFree(&mesh);
	if (r <= 0) {
		obj_mesh obj = {};
		parseObjSource(bytes.data(), bytes.size(), &obj);
		const std::string why = obj.error[0] ? obj.error : "no usable triangles";
		objMeshFree(&obj);
		return s_fail(err, path, "no collision mesh: " + why);
	}
	if (tagged == 0) {
		return s_fail(err, path, "has no room-tagged triangles for tile cache (\"g room_N\" groups)");
	}
	return true;
}

// [SECTION] generated members

const char *const k_LevelTables[12][2] = { { "portals", "portals.json" }, { "pads", "pads.json" },
	{ "spawns", "spawns.json" }, { "objects", "objects.json" }, { "setup_fields", "setup.fields.json" },
	{ "ai_lists", "ai/ailists.json" }, { "volumes", "volumes.json" }, { "objectives", "objectives.json" },
	{ "waypoints", "navigation/waypoints.json" }, { "waygroups", "navigation/waygroups.json" },
	{ "covers", "navigation/covers.json" }, { "paths", "navigation/paths.json" } };

// The navigation binding hashes these members, and counts the rows of the six with a schema, in this order.
const char *const k_Hashed[11] = { "scene.glb", "collision.obj", "navigation.ini", "portals.json", "pads.json",
	"spawns.json", "volumes.json", "navigation/waypoints.json", "navigation/waygroups.json", "navigation/covers.json",
	"navigation/paths.json" };
const char *const k_Counted[6][3] = { { "pads", "pads.json", "qv2.scenario.pads.v1" },
	{ "volumes", "volumes.json", "qv2.scenario.volumes.v1" },
	{ "waypoints", "navigation/waypoints.json", "qv2.scenario.waypoints.v1" },
	{ "waygroups", "navigation/waygroups.json", "qv2.scenario.waygroups.v1" },
	{ "covers", "navigation/covers.json", "qv2.scenario.covers.v1" },
	{ "paths", "navigation/paths.json", "qv2.scenario.paths.v1" } };

std::string s_emptyTable(const char *schema)
{
	return std::string("{\"schema\": \"") + schema + "\", \"rows\": []}\n";
}

const stagepack_member *s_member(const std::vector<stagepack_member> &members, const char *path)
{
	for (const stagepack_member &m : members) {
		if (m.path == path) {
			return &m;
		}
	}
	return nullptr;
}

// [SECTION] the archive

std::string s_iniValue(const std::string &v)
{
	std::string out;
	for (unsigned char c : v) {
		if (c >= 0x20 && c != 0x7f) {
			out += (char)c;
		}
	}
	return out;
}

std::string s_descriptor(const stagepack_stage &stage, const std::vector<stagepack_member> &members)
{
	std::string ini = "[scenario]\n";
	auto line = [&](const char *key, const std::string &value) { ini += std::string(key) + " = " + value + "\n"; };
	line("catalog_id", s_iniValue(stage.id));
	line("kind", s_iniValue(stage.kind));
	line("display_name", s_iniValue(stage.name));
	line("scene_file", "scene.glb");
	line("scene_format", "GLB");
	line("collision_source", "collision.obj");
	static const char *const files[][2] = { { "portals_file", "portals.json" }, { "pads_file", "pads.json" },
		{ "spawns_file", "spawns.json" }, { "volumes_file", "volumes.json" }, { "objects_file", "objects.json" },
		{ "setup_fields_file", "setup.fields.json" }, { "ai_lists_file", "ai/ailists.json" },
		{ "waypoints_file", "navigation/waypoints.json" }, { "waygroups_file", "navigation/waygroups.json" },
		{ "covers_file", "navigation/covers.json" }, { "paths_file", "navigation/paths.json" },
		{ "navigation_file", "navigation.ini" }, { "level_graph_file", "level.graph.json" } };
	for (const auto &f : files) {
		if (s_member(members, f[1])) {
			line(f[0], f[1]);
		}
	}
	return ini;
}

std::string s_manifest(const stagepack_stage &stage, const std::vector<stagepack_member> &members)
{
	nlohmann::ordered_json m;
	m["qv_kind"] = "scenario";
	m["qv_schema_version"] = 1;
	m["id"] = stage.id;
	m["kind"] = stage.kind;
	m["stagenum"] = stage.stagenum;
	m["display_name"] = stage.name;
	m["scene"] = "scene.glb";
	m["scene_format"] = "GLB";
	m["runtime_source"] = "scene.glb";
	m["collision_source"] = "collision.obj";
	static const char *const keys[][2] = { { "portals", "portals.json" }, { "pads", "pads.json" },
		{ "spawns", "spawns.json" }, { "volumes", "volumes.json" }, { "objects", "objects.json" },
		{ "setup_fields", "setup.fields.json" }, { "ai_lists", "ai/ailists.json" },
		{ "waypoints", "navigation/waypoints.json" }, { "waygroups", "navigation/waygroups.json" },
		{ "covers", "navigation/covers.json" }, { "paths", "navigation/paths.json" }, { "navigation", "navigation.ini" },
		{ "level_graph", "level.graph.json" }, { "generated_navmesh", "_meta/generated-navmesh.json" } };
	for (const auto &k : keys) {
		if (s_member(members, k[1])) {
			m[k[0]] = k[1];
		}
	}
	m["dependencies"] = nlohmann::ordered_json::array();
	m["dependency_schema"] = { { "root", "dependencies/assets" },
		{ "required_fields",
				{ "role", "type", "id", "archive", "required", "version", "sha256", "fallback.id", "fallback.reason" } } };
	return m.dump(2) + "\n";
}

bool s_writeArchive(const char *out_path, const stagepack_stage &stage, const std::string &source_dir,
		const std::vector<stagepack_member> &members, std::string *err)
{
	const std::string ini = s_descriptor(stage, members);
	const std::string manifest = s_manifest(stage, members);
	mod_archive_writer_t *zip = modArchiveBegin(out_path);
	if (!zip) {
		*err = std::string(out_path) + ": cannot be written";
		return false;
	}
	// The writer's record is large (its fixed member table): off the stack.
	asset_archive_writer *w = (asset_archive_writer *)calloc(1, sizeof(asset_archive_writer));
	s32 rc = w ? assetArchiveWriterInit(w, zip, "scenario", stage.id.c_str()) : -5;
	std::string step = "init";
	if (rc == 0) {
		assetArchiveWriterSetProvenance(w, "qv_stagepack", source_dir.c_str(), -1, "stage.json");
		step = "scenario.ini";
		rc = assetArchiveWriterAddDescriptor(w, "scenario.ini", ini.data(), (u32)ini.size());
	}
	if (rc == 0) {
		step = "_meta/manifest.json";
		rc = assetArchiveWriterAddManifestJson(w, manifest.data(), (u32)manifest.size());
	}
	for (const stagepack_member &m : members) {
		if (rc != 0) {
			break;
		}
		step = m.path;
		const bool bundled = m.path.rfind("_meta/", 0) == 0;
		rc = bundled ? assetArchiveWriterAddBundledMem(w, m.path.c_str(), m.data.data(), (u32)m.data.size(), m.role.c_str())
					 : assetArchiveWriterAddPublicMem(w, m.path.c_str(), m.data.data(), (u32)m.data.size(), m.role.c_str());
	}
	if (rc == 0) {
		step = "metadata";
		rc = assetArchiveWriterFinishMetadata(w);
	}
	free(w);
	if (rc != 0) {
		modArchiveAbort(zip);
		*err = std::string(out_path) + ": writing " + step + " failed (" + std::to_string(rc) + ")";
		return false;
	}
	if (modArchiveFinish(zip) != 0) {
		*err = std::string(out_path) + ": the archive could not be finished";
		return false;
	}
	return true;
}

} // namespace

std::string stagepackLevelGraph(const stagepack_stage &stage, s32 volume_rows)
{
	const nlohmann::json id = stage.id, kind = stage.kind;
	std::string g = "{\n \"schema\": \"qv2.level.graph.v1\",\n \"scenario\": " + id.dump() + ",\n \"kind\": "
			+ kind.dump() + ",\n \"tables\": {";
	for (size_t i = 0; i < 12; i++) {
		g += std::string(i ? ", " : " ") + "\"" + k_LevelTables[i][0] + "\": \"" + k_LevelTables[i][1] + "\"";
	}
	g += " },\n \"nodes\": [\n";
	s32 n = 0;
	const scenario_source_node_kind *kinds = scenarioSourceNodeKinds(&n);
	bool first = true;
	auto node = [&](const std::string &text) {
		g += (first ? "  " : ",\n  ") + text;
		first = false;
	};
	for (s32 i = 0; i < n; i++) {
		const std::string k = kinds[i].kind;
		if (k == "scenario.trigger.volume.source") {
			for (s32 v = 0; v < volume_rows; v++) {
				node("{\"id\": \"volume_" + std::to_string(v) + "\", \"kind\": \"" + k + "\", \"volume\": " + std::to_string(v)
						+ "}");
			}
		} else if (k == "scenario.navigation.generate") {
			node("{\"id\": \"navigation.generate\", \"kind\": \"" + k
					+ "\", \"source\": \"navigation.ini\", \"cache\": \"_meta/generated-navmesh.json\"}");
		} else {
			node("{\"id\": \"node_" + std::to_string(i) + "\", \"kind\": \"" + k + "\"}");
		}
	}
	return g + "\n ],\n \"links\": []\n}\n";
}

const char *stagepackNavigationContract(void)
{
	return "[navigation]\ngenerator = deterministic.surface_graph.v1\nsource = scene.glb\n"
		   "collision_source = collision.obj\nsupports_walk = true\nsupports_jump = true\nsupports_drop = true\n"
		   "supports_wall = true\nsupports_ceiling = true\ngenerated_cache = _meta/generated-navmesh.json\n";
}

s32 stagepackNavmeshCache(const std::vector<stagepack_member> &members, std::string *out, std::string *err)
{
	out->clear();
	s32 counts[6];
	for (int i = 0; i < 6; i++) {
		const stagepack_member *m = s_member(members, k_Counted[i][1]);
		const std::string text = m ? s_text(m->data) : std::string();
		if (!m || !s_countSourceJsonRowsText(text.c_str(), text.size(), k_Counted[i][2], &counts[i])) {
			*err = std::string(k_Counted[i][1]) + ": rows cannot be counted for the navmesh cache";
			return 0;
		}
	}
	std::string hashes;
	for (int i = 0; i < 11; i++) {
		const stagepack_member *m = s_member(members, k_Hashed[i]);
		if (!m) {
			*err = std::string(k_Hashed[i]) + ": missing for the navmesh cache";
			return 0;
		}
		char hex[65];
		s_hashSourceTextHex((const char *)m->data.data(), m->data.size(), hex);
		hashes += std::string(i ? ", \"" : "\"") + k_Hashed[i] + "\": \"" + hex + "\"";
	}
	char countsText[256];
	snprintf(countsText, sizeof(countsText),
			"\"source_counts\": { \"pads\": %d, \"volumes\": %d, \"waypoints\": %d, \"waygroups\": %d, \"covers\": %d, "
			"\"paths\": %d }",
			counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]);
	*out = std::string("{\n \"schema\": \"qv2.generated.navmesh.v1\",\n \"generator\": \"deterministic.surface_graph.v1\",\n"
					   " \"capabilities\": [\"walk\", \"jump\", \"drop\", \"wall\", \"ceiling\"],\n \"cache_only\": true,\n ")
			+ countsText + ",\n \"source_hashes\": { " + hashes + " }\n}\n";
	return 1;
}

s32 stagepackBuild(const char *source_dir, const char *out_path, std::string *err)
{
	err->clear();
	if (!source_dir || !source_dir[0] || !out_path || !out_path[0]) {
		*err = "a source folder and an output path are needed";
		return -1;
	}
	if (!platIsDir(source_dir)) {
		*err = std::string(source_dir) + ": not a folder";
		return -1;
	}
	Source src{ source_dir };
	while (src.dir.size() > 1 && src.dir.back() == '/') {
		src.dir.pop_back();
	}

	std::vector<u8> bytes;
	if (!s_readFile(src.path("stage.json"), &bytes, false, nullptr, err)) {
		return -1;
	}
	stagepack_stage stage;
	std::string why;
	if (!stagepackParseStage((const char *)bytes.data(), bytes.size(), &stage, &why)) {
		*err = src.path("stage.json") + ": " + why;
		return -1;
	}

	// The tables in package order; required ones must exist, the others may.
	struct TableSource {
		const char *member, *role, *schema;
		bool required;
	};
	static const TableSource k_Tables[] = {
		{ "portals.json", "portals", "qv2.scenario.portals.v1", true },
		{ "pads.json", "pads", "qv2.scenario.pads.v1", true },
		{ "spawns.json", "spawns", "qv2.scenario.spawns.v1", true },
		{ "volumes.json", "volumes", "qv2.scenario.volumes.v1", true },
		{ "navigation/waypoints.json", "waypoints", "qv2.scenario.waypoints.v1", false },
		{ "navigation/waygroups.json", "waygroups", "qv2.scenario.waygroups.v1", false },
		{ "navigation/covers.json", "covers", "qv2.scenario.covers.v1", false },
		{ "objects.json", "objects", "qv2.scenario.objects.v1", false },
		{ "setup.fields.json", "setup_fields", "qv2.scenario.setup.fields.v1", true },
		{ "ai/ailists.json", "ai_lists", "qv2.scenario.ai.lists.v1", true },
		{ "navigation/paths.json", "paths", "qv2.scenario.paths.v1", true },
	};
	std::vector<Table> tables;
	for (const TableSource &s : k_Tables) {
		Table t{ s.member, s.role, s.schema };
		if (!s_readFile(src.path(s.member), &t.bytes, !s.required, &t.present, err)) {
			return -1;
		}
		tables.push_back(std::move(t));
	}
	Checked checked;
	if (!s_checkTables(src, stage, tables, &checked, err)) {
		return -1;
	}

	std::vector<u8> collision, sceneObj, materialsText;
	if (!s_readFile(src.path("collision.obj"), &collision, false, nullptr, err)
			|| !s_readFile(src.path("scene.obj"), &sceneObj, false, nullptr, err)
			|| !s_readFile(src.path("scene.materials.json"), &materialsText, false, nullptr, err)) {
		return -1;
	}
	if (!s_checkCollision(src, collision, err)) {
		return -1;
	}
	std::vector<stagepack_colour> colours;
	if (!stagepackParseMaterials((const char *)materialsText.data(), materialsText.size(), &colours, &why)) {
		*err = src.path("scene.materials.json") + ": " + why;
		return -1;
	}
	// The lights, when the folder has them, are baked into the scene's vertex colours.
	std::vector<u8> lightsText;
	bool hasLights = false;
	if (!s_readFile(src.path("lights.json"), &lightsText, true, &hasLights, err)) {
		return -1;
	}
	stagepack_lights lights;
	if (hasLights && !stagepackParseLights((const char *)lightsText.data(), lightsText.size(), &lights, &why)) {
		*err = src.path("lights.json") + ": " + why;
		return -1;
	}
	std::vector<u8> glb;
	if (!stagepackBuildSceneGlb(sceneObj.data(), sceneObj.size(), colours, &glb, &why, hasLights ? &lights : nullptr)) {
		*err = src.path("scene.obj") + ": " + why;
		return -1;
	}

	std::vector<stagepack_member> members;
	auto add = [&](const std::string &path, const char *role, std::vector<u8> data) {
		members.push_back(stagepack_member{ path, role, std::move(data) });
	};
	auto textBytes = [](const std::string &t) { return std::vector<u8>(t.begin(), t.end()); };
	add("scene.glb", "scene", glb);
	add("collision.obj", "collision", collision);
	s32 volumeRows = 0;
	for (Table &t : tables) {
		if (!t.present && strncmp(t.member, "navigation/", 11) == 0 && strcmp(t.member, "navigation/paths.json") != 0) {
			// No navigation tables: empty ones, from which the stage load derives them.
			t.bytes = textBytes(s_emptyTable(t.schema));
			t.present = true;
		}
		if (strcmp(t.member, "volumes.json") == 0) {
			const std::string text = t.text();
			s_countSourceJsonRowsText(text.c_str(), text.size(), t.schema, &volumeRows);
		}
		if (t.present) {
			add(t.member, t.role, t.bytes);
		}
	}
	add("navigation.ini", "navigation", textBytes(stagepackNavigationContract()));
	add("level.graph.json", "level_graph", textBytes(stagepackLevelGraph(stage, volumeRows)));
	std::string cache;
	if (!stagepackNavmeshCache(members, &cache, &why)) {
		*err = why;
		return -1;
	}
	add("_meta/generated-navmesh.json", "generated_navmesh", textBytes(cache));

	// Written and validated under a name of its own beside the package (same folder, same extension), then
	// renamed over it: a package that fails validation never replaces the last good one.
	const std::string out = out_path;
	const size_t slash = out.rfind('/');
	const std::string building = out.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".building-"
			+ std::to_string(platGetPid()) + "-" + out.substr(slash == std::string::npos ? 0 : slash + 1);
	if (!s_writeArchive(building.c_str(), stage, src.dir, members, err)) {
		return -1;
	}
	char verr[256];
	if (assetArchiveValidateFile(building.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, verr, sizeof(verr)) != 0) {
		*err = std::string("release validation refused the package: ") + verr;
		platRemove(building.c_str());
		return -1;
	}
	if (platRename(building.c_str(), out_path) != 0) {
		*err = out + ": cannot replace it";
		platRemove(building.c_str());
		return -1;
	}
	return 0;
}
