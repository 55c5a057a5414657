/*
 * The stage package builder's own inputs: the identity in "stage.json",
 * the colours in "scene.materials.json", and "scene.glb" made from
 * "scene.obj" with those colours.
 *
 * Both JSON files are small hand-written texts, read with nlohmann-json
 * (no exceptions escape: a parse error is a refusal with its reason).
 * The scene is read by the mod asset compiler's OBJ reader, so rooms come
 * from "g room_N" groups and materials from "usemtl", and written by the
 * stage scene GLB writer of the scenario export: one untextured material
 * whose triangles carry the colour of their OBJ material per vertex.
 *
 * [SECTION] stage.json
 * [SECTION] scene.materials.json
 * [SECTION] scene.glb
 */
#include "stagepack.h"

#include <stdlib.h>
#include <string.h>

#include <nlohmann/json.hpp>

#include "modasset_mesh.h"
#include "../romimport/romextract_qvscene.h"

namespace {

using json = nlohmann::json;

/* The parsed document, or a null value with the parser's reason. */
json s_parse(const char *text, size_t len, std::string *err)
{
	json doc = json::parse(text, text + len, nullptr, false);
	if (doc.is_discarded()) {
		*err = "not valid JSON";
		return json();
	}
	if (!doc.is_object()) {
		*err = "not a JSON object";
		return json();
	}
	return doc;
}

bool s_idIsSafe(const std::string &id)
{
	if (id.empty() || id.size() > 63) {
		return false;
	}
	const size_t colon = id.find(':');
	if (colon == std::string::npos || colon == 0 || colon + 1 == id.size() || id.find(':', colon + 1) != std::string::npos) {
		return false;
	}
	for (unsigned char c : id) {
		const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
				|| c == '-' || c == '.' || c == ':';
		if (!ok) {
			return false;
		}
	}
	return true;
}

/* The kinds the catalog's scenario registration knows; "any" serves every mode. */
bool s_kindIsKnown(const std::string &kind)
{
	static const char *const kinds[] = { "any", "mp", "multiplayer", "solo", "campaign", "firingrange", "coop",
		"co-op" };
	for (const char *k : kinds) {
		if (kind == k) {
			return true;
		}
	}
	return false;
}

/* A stage number written as a JSON integer or as a decimal or "0x" hexadecimal text. */
bool s_stageNumber(const json &v, s32 *out)
{
	long long n = -1;
	if (v.is_number_integer()) {
		n = v.get<long long>();
	} else if (v.is_string()) {
		const std::string s = v.get<std::string>();
		const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
		const size_t from = hex ? 2 : 0;
		if (s.size() == from || s.size() - from > 4) {
			return false;
		}
		n = 0;
		for (size_t i = from; i < s.size(); i++) {
			const char c = s[i];
			const int d = c >= '0' && c <= '9' ? c - '0'
					: hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
					: hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
												  : -1;
			if (d < 0) {
				return false;
			}
			n = n * (hex ? 16 : 10) + d;
		}
	}
	if (n < 1 || n > 255) {
		return false;
	}
	*out = (s32)n;
	return true;
}

} // namespace

// [SECTION] stage.json

static s32 s_parseStage(const char *text, size_t len, stagepack_stage *out, std::string *err)
{
	const json doc = s_parse(text, len, err);
	if (doc.is_null()) {
		return 0;
	}
	const auto str = [&](const char *key, std::string *value) {
		auto it = doc.find(key);
		if (it == doc.end() || !it->is_string()) {
			*err = std::string("\"") + key + "\" must be a string";
			return false;
		}
		*value = it->get<std::string>();
		return true;
	};
	if (!str("id", &out->id) || !str("kind", &out->kind) || !str("name", &out->name)) {
		return 0;
	}
	if (!s_idIsSafe(out->id)) {
		*err = "\"id\" must be a catalog id of letters, digits, '_', '-' and '.' around one ':' (at most 63)";
		return 0;
	}
	if (!s_kindIsKnown(out->kind)) {
		*err = "\"kind\" must be one of any, mp, multiplayer, solo, campaign, firingrange, coop, co-op";
		return 0;
	}
	auto stage = doc.find("stage");
	if (stage == doc.end() || !s_stageNumber(*stage, &out->stagenum)) {
		*err = "\"stage\" must be a stage number from 1 to 255 (a number, or a text such as \"0x26\")";
		return 0;
	}
	for (unsigned char c : out->name) {
		if (c < 0x20) {
			*err = "\"name\" holds a control character";
			return 0;
		}
	}
	return 1;
}

s32 stagepackParseStage(const char *text, size_t len, stagepack_stage *out, std::string *err)
{
	err->clear();
	stagepack_stage stage;
	const s32 ok = s_parseStage(text, len, &stage, err);
	// A refused identity leaves nothing half filled.
	*out = ok ? stage : stagepack_stage();
	return ok;
}

// [SECTION] scene.materials.json

s32 stagepackParseMaterials(const char *text, size_t len, std::vector<stagepack_colour> *out, std::string *err)
{
	out->clear();
	const json doc = s_parse(text, len, err);
	if (doc.is_null()) {
		return 0;
	}
	auto mats = doc.find("materials");
	if (mats == doc.end() || !mats->is_object()) {
		*err = "\"materials\" must be an object of material names";
		return 0;
	}
	for (auto it = mats->begin(); it != mats->end(); ++it) {
		const json &c = it.value();
		stagepack_colour colour;
		colour.material = it.key();
		colour.rgba[3] = 255;
		bool ok = c.is_array() && (c.size() == 3 || c.size() == 4);
		for (size_t i = 0; ok && i < c.size(); i++) {
			ok = c[i].is_number_integer() && c[i].get<long long>() >= 0 && c[i].get<long long>() <= 255;
			if (ok) {
				colour.rgba[i] = (u8)c[i].get<long long>();
			}
		}
		if (!ok) {
			*err = "material '" + colour.material + "' needs [r, g, b] or [r, g, b, a] of integers 0 to 255";
			out->clear();
			return 0;
		}
		out->push_back(colour);
	}
	return 1;
}

// [SECTION] scene.glb

s32 stagepackBuildSceneGlb(const void *obj, size_t obj_len, const std::vector<stagepack_colour> &colours,
		std::vector<u8> *out, std::string *err)
{
	out->clear();
	obj_mesh mesh = {};
	if (!parseObjSource(obj, obj_len, &mesh)) {
		*err = mesh.error[0] ? mesh.error : "no triangles";
		objMeshFree(&mesh);
		return 0;
	}
	// The colour of each OBJ material, by its index.
	std::vector<const stagepack_colour *> colourOf((size_t)mesh.material_count, nullptr);
	for (s32 i = 0; i < mesh.material_count; i++) {
		for (const stagepack_colour &c : colours) {
			if (c.material == mesh.materials[i].name) {
				colourOf[(size_t)i] = &c;
			}
		}
	}
	qvscenario_bgscene_t scene = {};
	s32 ok = s_bgSceneInit(&scene) == 0;
	qvscenario_bgmaterial_t *m = ok ? &scene.materials[0] : nullptr;
	if (ok && mesh.triangle_count > 0x7FFFFFFF / 3) {
		*err = "too many triangles";
		ok = 0;
	}
	if (ok) {
		const u32 count = (u32)mesh.triangle_count * 3;
		m->vertices = (qvscenario_visual_vertex_t *)calloc(count, sizeof(qvscenario_visual_vertex_t));
		m->vertex_cap = m->vertices ? count : 0;
		ok = m->vertices != nullptr;
		if (!ok) {
			*err = "out of memory";
		}
	}
	for (s32 t = 0; ok && t < mesh.triangle_count; t++) {
		const obj_triangle &tri = mesh.triangles[t];
		const stagepack_colour *c = tri.material_index >= 0 && tri.material_index < mesh.material_count
				? colourOf[(size_t)tri.material_index]
				: nullptr;
		if (!c) {
			const char *name = tri.material_index >= 0 && tri.material_index < mesh.material_count
					? mesh.materials[tri.material_index].name
					: "";
			*err = std::string("material '") + name + "' of triangle " + std::to_string(t + 1)
					+ " has no colour in scene.materials.json";
			ok = 0;
			break;
		}
		const s32 corner[3] = { tri.a, tri.b, tri.c };
		const s32 uv[3] = { tri.ta, tri.tb, tri.tc };
		for (int k = 0; k < 3; k++) {
			const obj_vertex &p = mesh.vertices[corner[k]];
			const obj_texcoord *tc = objMeshTexcoord(&mesh, uv[k]);
			qvscenario_visual_vertex_t &v = m->vertices[m->vertex_count++];
			v.x = p.x;
			v.y = p.y;
			v.z = p.z;
			v.u = tc ? tc->u : 0.0f;
			v.v = tc ? tc->v : 0.0f;
			memcpy(&v.r, c->rgba, 4);
			v.roomnum = (u16)(tri.roomnum > 0 ? tri.roomnum : p.roomnum);
		}
		m->tri_count++;
		scene.tri_count++;
	}
	if (ok && s_bgSceneBuildSceneGlb(&scene) != 0) {
		*err = "the GLB writer failed";
		ok = 0;
	}
	if (ok) {
		out->assign(scene.scene_glb, scene.scene_glb + scene.scene_glb_size);
	}
	s_bgSceneFree(&scene);
	objMeshFree(&mesh);
	return ok;
}
