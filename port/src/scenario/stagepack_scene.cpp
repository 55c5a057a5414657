/*
 * The stage package builder's own inputs: the identity in "stage.json",
 * the colours and pattern descriptions in "scene.materials.json", and
 * "scene.glb" made from "scene.obj" with them.
 *
 * Both JSON files are small hand-written texts, read with nlohmann-json
 * (no exceptions escape: a parse error is a refusal with its reason).
 * The scene is read by the mod asset compiler's OBJ reader, so rooms come
 * from "g room_N" groups and materials from "usemtl", and written by the
 * stage scene GLB writer of the scenario export: one untextured material
 * whose triangles carry the colour of their OBJ material per vertex, and a
 * textured material per patterned OBJ material with its generated image
 * embedded as PNG.
 *
 * A material of "scene.materials.json" is [r, g, b] or [r, g, b, a]
 * (integers 0 to 255), or a pattern description, an object:
 *   "pattern"       "brick", "concrete", "metal_plate" or "floor_tiles" (required)
 *   "colour"        [r, g, b] of the cells (required)
 *   "colour2"       [r, g, b] of every other cell, a checker board
 *   "joint_colour"  [r, g, b] of the joints (a darker tone of "colour" unless given)
 *   "size"          [width, height] of the image in texels, 8 to 1024 (128 x 128)
 *   "cells"         [columns, rows] of cells in one image
 *   "joint"         texels of joint at each cell's left and upper edge, 0 to 64
 *   "stagger"       the part of a cell every other row is shifted by, 0 to below 1
 *   "shades"        tones the cells take, 1 to 64
 *   "spread"        the tones' range about "colour", 0 to 1
 *   "grain"         each texel's own variation, 0 to 1
 *   "repeat"        [across, up] world units one image covers (the size: a texel a unit)
 * Unset keys take the kind's defaults (brick: 4 x 8 cells, joint 2, stagger 0.5,
 * 16 shades; concrete: one blotched slab; metal_plate: 2 x 2 riveted plates;
 * floor_tiles: 4 x 4 tiles). An unknown key, a value out of its range or cells
 * that would not repeat without a seam refuse the file.
 *
 * "lights.json" (optional) lights the scene's vertices: each room's light
 * level scales the colours of its vertices (a dim corridor, a bright hall),
 * and a lamp adds its colour to the vertices of its room near it. The light
 * is baked into the vertex colours, which the scene renderer multiplies
 * into every surface, patterned or not.
 *
 * [SECTION] stage.json
 * [SECTION] scene.materials.json
 * [SECTION] lights.json
 * [SECTION] scene.glb
 */
#include "stagepack.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "modasset_mesh.h"
#include "../romimport/romextract_qvscene.h"
#include "romextract_qvtexture.h"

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

namespace {

/* The kinds a pattern may name, with their defaults: cells across and down, joint texels, stagger, shades, spread
 * and grain. */
struct PatternKind {
	const char *kind;
	s32 columns, rows, joint;
	f32 stagger;
	s32 shades;
	f32 spread, grain;
};
const PatternKind k_PatternKinds[] = {
	{ "brick", 4, 8, 2, 0.5f, 16, 0.4f, 0.08f },
	{ "concrete", 1, 1, 0, 0.0f, 1, 0.25f, 0.15f },
	{ "metal_plate", 2, 2, 2, 0.0f, 6, 0.15f, 0.05f },
	{ "floor_tiles", 4, 4, 2, 0.0f, 8, 0.2f, 0.04f },
};

// Texels a side of a generated image may have: enough for a wall of bricks, small beside the stage's own data.
constexpr s32 k_PatternSideMin = 8, k_PatternSideMax = 1024;

/* True when every key of the object is one of `keys`; else the first other one in *why. */
bool s_onlyKeys(const json &obj, std::initializer_list<const char *> keys, std::string *why)
{
	for (auto it = obj.begin(); it != obj.end(); ++it) {
		bool known = false;
		for (const char *k : keys) {
			known = known || it.key() == k;
		}
		if (!known) {
			*why = "has an unknown key \"" + it.key() + "\"";
			return false;
		}
	}
	return true;
}

/* [r, g, b] of integers 0 to 255 into rgb; false (rgb untouched) for anything else. */
bool s_rgb(const json &v, u8 rgb[3])
{
	if (!v.is_array() || v.size() != 3) {
		return false;
	}
	for (size_t i = 0; i < 3; i++) {
		if (!v[i].is_number_integer() || v[i].get<long long>() < 0 || v[i].get<long long>() > 255) {
			return false;
		}
	}
	for (size_t i = 0; i < 3; i++) {
		rgb[i] = (u8)v[i].get<long long>();
	}
	return true;
}

/* A pattern description (an object of the material): its keys checked and the kind's defaults filled in. */
bool s_parsePattern(const json &c, stagepack_pattern *p, std::string *why)
{
	if (!s_onlyKeys(c, { "pattern", "colour", "colour2", "joint_colour", "size", "cells", "joint", "stagger", "shades",
				"spread", "grain", "repeat" }, why)) {
		return false;
	}
	auto kindIt = c.find("pattern");
	const PatternKind *kind = nullptr;
	if (kindIt != c.end() && kindIt->is_string()) {
		for (const PatternKind &k : k_PatternKinds) {
			kind = kindIt->get<std::string>() == k.kind ? &k : kind;
		}
	}
	if (!kind) {
		*why = "\"pattern\" must be one of brick, concrete, metal_plate, floor_tiles";
		return false;
	}
	p->kind = kind->kind;
	const auto colour = [&](const char *key, u8 *rgb) {
		auto it = c.find(key);
		if (it == c.end()) {
			return 0;
		}
		if (!s_rgb(*it, rgb)) {
			*why = std::string("\"") + key + "\" must be [r, g, b] of integers 0 to 255";
			return -1;
		}
		return 1;
	};
	// A pair of integers, or of numbers above zero.
	const auto pair = [&](const char *key, bool integers, f64 lo, f64 hi, f64 *out, const char *what) {
		auto it = c.find(key);
		if (it == c.end()) {
			return true;
		}
		bool ok = it->is_array() && it->size() == 2;
		for (size_t i = 0; ok && i < 2; i++) {
			const json &v = (*it)[i];
			ok = integers ? v.is_number_integer() : v.is_number();
			const f64 d = ok ? v.get<f64>() : 0;
			ok = ok && std::isfinite(d) && d >= lo && d <= hi && (integers || d > 0);
			out[i] = d;
		}
		if (!ok) {
			*why = std::string("\"") + key + "\" must be " + what;
			return false;
		}
		return true;
	};
	const auto number = [&](const char *key, bool integer, f64 lo, f64 hi, bool below_hi, f64 *out,
								 const char *what) {
		auto it = c.find(key);
		if (it == c.end()) {
			return true;
		}
		const bool ok = (integer ? it->is_number_integer() : it->is_number()) && std::isfinite(it->get<f64>())
				&& it->get<f64>() >= lo && (below_hi ? it->get<f64>() < hi : it->get<f64>() <= hi);
		if (!ok) {
			*why = std::string("\"") + key + "\" must be " + what;
			return false;
		}
		*out = it->get<f64>();
		return true;
	};
	const s32 hasColour = colour("colour", p->colour);
	if (hasColour == 0) {
		*why = "\"colour\" must be [r, g, b] of integers 0 to 255";
	}
	if (hasColour != 1) {
		return false;
	}
	const s32 hasColour2 = colour("colour2", p->colour2);
	const s32 hasJointColour = colour("joint_colour", p->joint_colour);
	if (hasColour2 < 0 || hasJointColour < 0) {
		return false;
	}
	p->has_colour2 = hasColour2 == 1;
	if (!hasJointColour) {
		// Joints a darker tone of the cells unless given.
		for (int k = 0; k < 3; k++) {
			p->joint_colour[k] = (u8)(p->colour[k] * 11 / 20);
		}
	}
	f64 size[2] = { 128, 128 }, cells[2] = { (f64)kind->columns, (f64)kind->rows };
	f64 joint = kind->joint, stagger = kind->stagger, shades = kind->shades, spread = kind->spread,
		grain = kind->grain;
	if (!pair("size", true, k_PatternSideMin, k_PatternSideMax, size, "[width, height] of texels, 8 to 1024 each")
			|| !pair("cells", true, 1, k_PatternSideMax, cells, "[columns, rows] of whole cells, at least 1 each")
			|| !number("joint", true, 0, 64, false, &joint, "a whole number of texels from 0 to 64")
			|| !number("stagger", false, 0, 1, true, &stagger, "from 0 to less than 1 (a part of a cell)")
			|| !number("shades", true, 1, 64, false, &shades, "a whole number from 1 to 64")
			|| !number("spread", false, 0, 1, false, &spread, "from 0 to 1")
			|| !number("grain", false, 0, 1, false, &grain, "from 0 to 1")) {
		return false;
	}
	p->width = (s32)size[0];
	p->height = (s32)size[1];
	p->repeat[0] = (f32)size[0];
	p->repeat[1] = (f32)size[1];
	f64 repeat[2] = { size[0], size[1] };
	if (!pair("repeat", false, 0, 1e6, repeat, "[across, up] of world units above 0 (at most 1000000)")) {
		return false;
	}
	p->repeat[0] = (f32)repeat[0];
	p->repeat[1] = (f32)repeat[1];
	p->columns = (s32)cells[0];
	p->rows = (s32)cells[1];
	p->joint = (s32)joint;
	p->stagger = (f32)stagger;
	p->shades = (s32)shades;
	p->spread = (f32)spread;
	p->grain = (f32)grain;
	// Whole cells wider than their joint, and counts that let the image repeat without a seam.
	if (p->columns > p->width || p->rows > p->height || p->width / p->columns <= p->joint
			|| p->height / p->rows <= p->joint) {
		*why = "\"cells\" leave no room inside the joints (" + std::to_string(p->columns) + " x "
				+ std::to_string(p->rows) + " cells of " + std::to_string(p->width) + " x " + std::to_string(p->height)
				+ " texels with joints of " + std::to_string(p->joint) + ")";
		return false;
	}
	if (p->stagger > 0 && p->rows % 2) {
		*why = "staggered rows need an even number of rows in \"cells\" to repeat without a seam";
		return false;
	}
	if (p->has_colour2 && (p->columns % 2 || p->rows % 2)) {
		*why = "\"colour2\" needs even numbers of columns and rows in \"cells\" to repeat without a seam";
		return false;
	}
	return true;
}

} // namespace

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
		if (c.is_object()) {
			std::string why;
			if (!s_parsePattern(c, &colour.pattern, &why)) {
				*err = "material '" + colour.material + "': pattern " + why;
				out->clear();
				return 0;
			}
			// The image carries the colours; the vertices leave it as it is.
			colour.patterned = true;
			memset(colour.rgba, 255, 4);
			out->push_back(colour);
			continue;
		}
		bool ok = c.is_array() && (c.size() == 3 || c.size() == 4);
		for (size_t i = 0; ok && i < c.size(); i++) {
			ok = c[i].is_number_integer() && c[i].get<long long>() >= 0 && c[i].get<long long>() <= 255;
			if (ok) {
				colour.rgba[i] = (u8)c[i].get<long long>();
			}
		}
		if (!ok) {
			*err = "material '" + colour.material
					+ "' needs [r, g, b] or [r, g, b, a] of integers 0 to 255, or a pattern description (an object)";
			out->clear();
			return 0;
		}
		out->push_back(colour);
	}
	return 1;
}

// [SECTION] lights.json

namespace {

/* "room_N" with N from 1 to 0xFFFF, the OBJ groups' room names. */
bool s_roomRef(const json &v, s32 *out)
{
	if (!v.is_string()) {
		return false;
	}
	const std::string s = v.get<std::string>();
	if (s.size() < 6 || s.size() > 10 || s.compare(0, 5, "room_") != 0) {
		return false;
	}
	long n = 0;
	for (size_t i = 5; i < s.size(); i++) {
		if (s[i] < '0' || s[i] > '9') {
			return false;
		}
		n = n * 10 + (s[i] - '0');
	}
	*out = (s32)n;
	return n >= 1 && n <= 0xFFFF;
}

bool s_brightness(const json &row, s32 *out)
{
	auto it = row.find("brightness");
	if (it == row.end() || !it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 255) {
		return false;
	}
	*out = (s32)it->get<long long>();
	return true;
}

bool s_parseLamp(const json &row, stagepack_lamp *lamp, std::string *why)
{
	if (!s_onlyKeys(row, { "room_ref", "position", "colour", "brightness", "radius" }, why)) {
		return false;
	}
	auto room = row.find("room_ref");
	if (room == row.end() || !s_roomRef(*room, &lamp->room)) {
		*why = "needs \"room_ref\", a room name \"room_N\"";
		return false;
	}
	auto pos = row.find("position");
	bool ok = pos != row.end() && pos->is_array() && pos->size() == 3;
	for (size_t i = 0; ok && i < 3; i++) {
		ok = (*pos)[i].is_number() && std::isfinite((*pos)[i].get<double>());
		lamp->pos[i] = ok ? (f32)(*pos)[i].get<double>() : 0.0f;
	}
	if (!ok) {
		*why = "needs \"position\", three finite numbers";
		return false;
	}
	auto colour = row.find("colour");
	if (colour != row.end() && !s_rgb(*colour, lamp->colour)) {
		*why = "\"colour\" must be [r, g, b] of integers 0 to 255";
		return false;
	}
	if (!s_brightness(row, &lamp->brightness)) {
		*why = "needs \"brightness\", an integer 0 to 255";
		return false;
	}
	auto radius = row.find("radius");
	if (radius == row.end() || !radius->is_number() || !(radius->get<double>() > 0)
			|| !std::isfinite(radius->get<double>())) {
		*why = "needs \"radius\", a number above 0";
		return false;
	}
	lamp->radius = (f32)radius->get<double>();
	return true;
}

bool s_parseLights(const json &doc, stagepack_lights *out, std::string *err)
{
	for (auto it = doc.begin(); it != doc.end(); ++it) {
		if (it.key() != "rooms" && it.key() != "lamps" && it.key() != "_about") {
			*err = "unknown key \"" + it.key() + "\" (rooms and lamps are known)";
			return false;
		}
	}
	auto rooms = doc.find("rooms");
	if (rooms != doc.end()) {
		if (!rooms->is_array()) {
			*err = "\"rooms\" must be a list";
			return false;
		}
		for (size_t i = 0; i < rooms->size(); i++) {
			const json &row = (*rooms)[i];
			s32 room = 0, level = 0;
			if (!row.is_object() || row.size() != 2 || !row.contains("room_ref") || !s_roomRef(row["room_ref"], &room)
					|| !s_brightness(row, &level)) {
				*err = "room " + std::to_string(i + 1)
						+ " needs just \"room_ref\" (\"room_N\") and \"brightness\" (an integer 0 to 255)";
				return false;
			}
			for (const auto &r : out->rooms) {
				if (r.first == room) {
					*err = "room " + std::to_string(i + 1) + " lists room_" + std::to_string(room) + " again";
					return false;
				}
			}
			out->rooms.emplace_back(room, level);
		}
	}
	auto lamps = doc.find("lamps");
	if (lamps != doc.end()) {
		if (!lamps->is_array()) {
			*err = "\"lamps\" must be a list";
			return false;
		}
		for (size_t i = 0; i < lamps->size(); i++) {
			stagepack_lamp lamp;
			std::string why = "must be an object";
			if (!(*lamps)[i].is_object() || !s_parseLamp((*lamps)[i], &lamp, &why)) {
				*err = "lamp " + std::to_string(i + 1) + " " + why;
				return false;
			}
			out->lamps.push_back(lamp);
		}
	}
	return true;
}

// World units a lit face sits in front of the plane it was modelled in.
constexpr f32 k_LitFaceOffset = 1.0f;

/* The unit normal of the triangle as wound (the side it faces), or zero for a degenerate one. */
void s_faceNormal(const obj_mesh &mesh, const obj_triangle &tri, f32 n[3])
{
	const obj_vertex &a = mesh.vertices[tri.a], &b = mesh.vertices[tri.b], &c = mesh.vertices[tri.c];
	const f64 e1[3] = { (f64)b.x - a.x, (f64)b.y - a.y, (f64)b.z - a.z };
	const f64 e2[3] = { (f64)c.x - a.x, (f64)c.y - a.y, (f64)c.z - a.z };
	const f64 x[3] = { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
	const f64 len = sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
	for (int k = 0; k < 3; k++) {
		n[k] = len > 1e-9 ? (f32)(x[k] / len) : 0.0f;
	}
}

/* The lit colour of a vertex of room `room` at p: its colour times the room's level plus the lamps near it. */
void s_light(const stagepack_lights &lights, s32 room, const obj_vertex &p, u8 rgb[3])
{
	f32 level = 1.0f;
	for (const auto &r : lights.rooms) {
		if (r.first == room) {
			level = (f32)r.second / 255.0f;
		}
	}
	f32 gain[3] = { level, level, level };
	for (const stagepack_lamp &l : lights.lamps) {
		if (l.room != room) {
			continue;
		}
		const f32 dx = p.x - l.pos[0], dy = p.y - l.pos[1], dz = p.z - l.pos[2];
		const f32 reach = 1.0f - sqrtf(dx * dx + dy * dy + dz * dz) / l.radius;
		if (reach > 0) {
			for (int k = 0; k < 3; k++) {
				gain[k] += reach * (f32)l.brightness / 255.0f * (f32)l.colour[k] / 255.0f;
			}
		}
	}
	for (int k = 0; k < 3; k++) {
		const f32 v = (f32)rgb[k] * gain[k];
		rgb[k] = (u8)(v >= 255.0f ? 255 : v + 0.5f);
	}
}

} // namespace

s32 stagepackParseLights(const char *text, size_t len, stagepack_lights *out, std::string *err)
{
	err->clear();
	*out = stagepack_lights();
	const json doc = s_parse(text, len, err);
	if (doc.is_null()) {
		return 0;
	}
	stagepack_lights lights;
	if (!s_parseLights(doc, &lights, err)) {
		return 0;
	}
	*out = std::move(lights);
	return 1;
}

// [SECTION] scene.glb

namespace {

// The images of one scene together: sixteen of the largest, far beyond what a stage's surfaces need.
constexpr u64 k_PatternTexelsMax = 16ull << 20;

/* Texture coordinates of one triangle of a patterned material, as the GLB writer's raw coordinates of an image
 * of the pattern's size (u in texels, v one less texels down: the writer maps them to TEXCOORD_1 = (U, 1 - V)). The
 * OBJ's own when all three corners have them; else the corners' world position on the plane of the axis nearest
 * the face's normal: walls across and up (rows lie level), floors and ceilings along x and z. Both faces of a wall
 * between two rooms lie in one plane and so get the same coordinates at every point: their images agree. */
void s_patternUv(const obj_mesh &mesh, const obj_triangle &tri, const stagepack_pattern &p, f32 u[3], f32 v[3])
{
	const obj_vertex *c[3] = { &mesh.vertices[tri.a], &mesh.vertices[tri.b], &mesh.vertices[tri.c] };
	const obj_texcoord *t[3] = { objMeshTexcoord(&mesh, tri.ta), objMeshTexcoord(&mesh, tri.tb),
		objMeshTexcoord(&mesh, tri.tc) };
	f32 U[3], V[3];
	if (t[0] && t[1] && t[2]) {
		for (int k = 0; k < 3; k++) {
			U[k] = t[k]->u;
			V[k] = t[k]->v;
		}
	} else {
		const f64 e1[3] = { (f64)c[1]->x - c[0]->x, (f64)c[1]->y - c[0]->y, (f64)c[1]->z - c[0]->z };
		const f64 e2[3] = { (f64)c[2]->x - c[0]->x, (f64)c[2]->y - c[0]->y, (f64)c[2]->z - c[0]->z };
		const f64 n[3] = { fabs(e1[1] * e2[2] - e1[2] * e2[1]), fabs(e1[2] * e2[0] - e1[0] * e2[2]),
			fabs(e1[0] * e2[1] - e1[1] * e2[0]) };
		const int axis = n[1] >= n[0] && n[1] >= n[2] ? 1 : n[0] >= n[2] ? 0 : 2;
		for (int k = 0; k < 3; k++) {
			const f32 a = axis == 0 ? c[k]->z : c[k]->x;
			const f32 b = axis == 1 ? c[k]->z : c[k]->y;
			U[k] = a / p.repeat[0];
			V[k] = b / p.repeat[1];
		}
	}
	for (int k = 0; k < 3; k++) {
		u[k] = U[k] * (f32)p.width;
		v[k] = 1.0f - V[k] * (f32)p.height;
	}
}

/* The pattern's image embedded as texture number texnum of the scene, with a material of its own (repeating,
 * unshifted): the material's index, or -1 with the reason. */
s32 s_patternMaterial(qvscenario_bgscene_t *scene, const stagepack_pattern &p, u16 texnum, std::string *err)
{
	std::vector<u8> rgba;
	stagepackPatternImage(p, &rgba);
	u32 size = 0;
	u8 *png = rgba.empty() ? nullptr : romExtractPngFromRgba(rgba.data(), (u32)p.width, (u32)p.height, &size);
	const s32 m = png ? s_bgSceneEnsureMaterial(scene, texnum, -1, 0, 0, 0) : -1;
	const s32 t = m >= 0 ? s_bgSceneEnsureTexture(scene, texnum) : -1;
	if (t < 0) {
		free(png);
		*err = png ? "out of memory" : "the pattern image could not be encoded";
		return -1;
	}
	qvscenario_bgtexture_t *tex = &scene->textures[t];
	tex->decoded = 1;
	tex->width = (u32)p.width;
	tex->height = (u32)p.height;
	tex->has_alpha = 0;
	tex->png = png;
	tex->png_size = size;
	return m;
}

} // namespace

s32 stagepackBuildSceneGlb(const void *obj, size_t obj_len, const std::vector<stagepack_colour> &colours,
		std::vector<u8> *out, std::string *err, const stagepack_lights *lights)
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
	if (!ok) {
		*err = "out of memory";
	}
	// Every triangle's scene material: 0 (untextured) for a colour, a textured one per pattern at its first use.
	std::vector<s32> sceneMaterialOf((size_t)mesh.material_count, -1);
	std::vector<s32> triMaterial;
	u64 texels = 0;
	if (ok && mesh.triangle_count > 0x7FFFFFFF / 3) {
		*err = "too many triangles";
		ok = 0;
	}
	for (s32 t = 0; ok && t < mesh.triangle_count; t++) {
		const obj_triangle &tri = mesh.triangles[t];
		const bool known = tri.material_index >= 0 && tri.material_index < mesh.material_count;
		const stagepack_colour *c = known ? colourOf[(size_t)tri.material_index] : nullptr;
		if (!c) {
			const char *name = known ? mesh.materials[tri.material_index].name : "";
			*err = std::string("material '") + name + "' of triangle " + std::to_string(t + 1)
					+ " has no colour in scene.materials.json";
			ok = 0;
			break;
		}
		s32 &sm = sceneMaterialOf[(size_t)tri.material_index];
		if (sm < 0 && c->patterned) {
			texels += (u64)c->pattern.width * (u64)c->pattern.height;
			if (texels > k_PatternTexelsMax || scene.texture_count >= 0xFFFF) {
				*err = "the patterns in use have more than " + std::to_string(k_PatternTexelsMax) + " texels together";
				ok = 0;
				break;
			}
			sm = s_patternMaterial(&scene, c->pattern, (u16)scene.texture_count, err);
			ok = sm >= 0;
		} else if (sm < 0) {
			sm = 0;
		}
		triMaterial.push_back(sm);
	}
	// Each material's vertices in one block, three a triangle.
	std::vector<u32> counts(ok ? scene.material_count : 0, 0);
	for (size_t t = 0; ok && t < triMaterial.size(); t++) {
		counts[(size_t)triMaterial[t]] += 3;
	}
	for (u32 i = 0; ok && i < scene.material_count; i++) {
		qvscenario_bgmaterial_t *m = &scene.materials[i];
		m->vertices = counts[i] ? (qvscenario_visual_vertex_t *)calloc(counts[i], sizeof(qvscenario_visual_vertex_t))
								: nullptr;
		m->vertex_cap = m->vertices ? counts[i] : 0;
		if (counts[i] && !m->vertices) {
			*err = "out of memory";
			ok = 0;
		}
	}
	for (s32 t = 0; ok && t < mesh.triangle_count; t++) {
		const obj_triangle &tri = mesh.triangles[t];
		const stagepack_colour *c = colourOf[(size_t)tri.material_index];
		qvscenario_bgmaterial_t *m = &scene.materials[triMaterial[(size_t)t]];
		const s32 corner[3] = { tri.a, tri.b, tri.c };
		const s32 uv[3] = { tri.ta, tri.tb, tri.tc };
		f32 pu[3] = {}, pv[3] = {};
		if (c->patterned) {
			s_patternUv(mesh, tri, c->pattern, pu, pv);
		}
		// Lit, the two faces of a wall between rooms differ in colour, and drawn in one plane they would fight
		// over its depth: each face sits a unit into its room (along its normal, which looks into the room).
		f32 lift[3] = {};
		if (lights) {
			s_faceNormal(mesh, tri, lift);
		}
		for (int k = 0; k < 3; k++) {
			const obj_vertex &p = mesh.vertices[corner[k]];
			const obj_texcoord *tc = objMeshTexcoord(&mesh, uv[k]);
			qvscenario_visual_vertex_t &v = m->vertices[m->vertex_count++];
			v.x = p.x + lift[0] * k_LitFaceOffset;
			v.y = p.y + lift[1] * k_LitFaceOffset;
			v.z = p.z + lift[2] * k_LitFaceOffset;
			v.u = c->patterned ? pu[k] : tc ? tc->u : 0.0f;
			v.v = c->patterned ? pv[k] : tc ? tc->v : 0.0f;
			memcpy(&v.r, c->rgba, 4);
			v.roomnum = (u16)(tri.roomnum > 0 ? tri.roomnum : p.roomnum);
			if (lights) {
				s_light(*lights, (s32)v.roomnum, p, &v.r);
			}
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
