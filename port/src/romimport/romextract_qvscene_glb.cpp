/*
 * Stage scene GLB writer: the collected scene as "scene.glb", a glTF 2.0
 * file in the binary container.
 *
 * One mesh holds one non-indexed triangle primitive per material with
 * vertices (every three vertices a triangle). Each primitive has five
 * attributes, each in its own buffer view and accessor: POSITION,
 * TEXCOORD_0 (the author coordinates: the runtime ones moved to start at 0
 * and scaled into the unit square), TEXCOORD_1 (the runtime coordinates the
 * game's texture scale and shift give, when the material's texture was
 * embedded; else the author coordinates again), COLOR_0 and "_QV_ROOM"
 * (the room number, unsigned 16-bit, in elements of 4 bytes: glTF aligns
 * every vertex attribute element to 4 bytes). Materials keep their texture command
 * in extras; a material's textures take glTF texture slots of their own,
 * each with a sampler of the material's wrap modes. Decoded textures are
 * embedded as PNG images after the vertex data; a scene without any
 * leaves the texture, image and sampler lists out (glTF allows no empty
 * list).
 *
 * The binary data, the JSON text and the file are each built once in
 * buffers that double as they grow; any failed append fails the whole file
 * and nothing is stored.
 */
#include "romextract_qvscene.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// [SECTION] binary buffer

struct qvscenario_binbuf_t {
	// The block comes from realloc and belongs to whoever holds the struct; s_bgSceneBuildSceneGlb
	// frees it. Bytes from len up to cap are uninitialised, so each writer fills them before it
	// raises len.
	u8 *data = nullptr;
	u64 len = 0;
	u64 cap = 0;
};

// Makes room for more bytes beyond len without changing len. On failure the old block and its
// contents stay valid and still belong to the buffer.
bool s_binReserve(qvscenario_binbuf_t *b, u64 more)
{
	const u64 want = b->len + more;
	if (want > 0xFFFFFFFFull) {
		return false;
	}
	if (want <= b->cap) {
		return true;
	}
	u64 cap = b->cap ? b->cap : 8192;
	while (cap < want) {
		// Capacities run 8192, 16384 and so on up to 2^31, so a buffer that needs more than 2 GiB
		// fails here, before the 32-bit test above matters. For an empty buffer, want = 8193 gives
		// 16384.
		if (cap * 2 > (1ull << 31)) {
			return false;
		}
		cap *= 2;
	}
	u8 *d = (u8 *)realloc(b->data, (size_t)cap);
	if (!d) {
		return false;
	}
	b->data = d;
	b->cap = cap;
	return true;
}

// p must not point into the buffer itself, because the reserve may move the block before the copy.
bool s_binAppend(qvscenario_binbuf_t *b, const void *p, u64 n)
{
	if (!s_binReserve(b, n)) {
		return false;
	}
	if (n) {
		memcpy(b->data + b->len, p, (size_t)n);
	}
	b->len += n;
	return true;
}

bool s_binZeros(qvscenario_binbuf_t *b, u64 n)
{
	if (n == 0) {
		return true;
	}
	if (!s_binReserve(b, n)) {
		return false;
	}
	memset(b->data + b->len, 0, (size_t)n);
	b->len += n;
	return true;
}

bool s_binPad4(qvscenario_binbuf_t *b)
{
	// The outer mask turns a gap of 4 into 0: len 13 gives 4 - 1 = 3 zero bytes, len 12 gives 4 &
	// 3 = 0.
	return s_binZeros(b, (4 - (b->len & 3)) & 3);
}

bool s_binU16(qvscenario_binbuf_t *b, u16 v)
{
	// Bytes are split by shifts, so the output is little-endian, as glTF requires, on any host.
	const u8 le[2] = { (u8)v, (u8)(v >> 8) };
	return s_binAppend(b, le, 2);
}

bool s_binU32(qvscenario_binbuf_t *b, u32 v)
{
	const u8 le[4] = { (u8)v, (u8)(v >> 8), (u8)(v >> 16), (u8)(v >> 24) };
	return s_binAppend(b, le, 4);
}

bool s_binF32(qvscenario_binbuf_t *b, f32 f)
{
	// Copies the bit pattern through memcpy, since reading a float through an integer pointer
	// would break the aliasing rules.
	u32 v;
	memcpy(&v, &f, 4);
	return s_binU32(b, v);
}

// [SECTION] per-material bookkeeping

struct qvscenario_gltf_material_t {
	// View and accessor numbers are equal, as each geometry view has exactly one accessor.
	// s_writeBinary fills these fields just for materials with vertices, so s_writeJson tests
	// vertex_count before it reads them.
	u32 pos_view, uv_view, runtime_uv_view, color_view, room_view;
	u32 pos_accessor, uv_accessor, runtime_uv_accessor, color_accessor, room_accessor;
	s32 texture_index = -1, secondary_texture_index = -1;
	f32 min_x, min_y, min_z, max_x, max_y, max_z;
};

/* The texture of that number when it was decoded with a PNG (an embedded image), else null. */
const qvscenario_bgtexture_t *s_embedded(const qvscenario_bgscene_t *scene, s32 texnum)
{
	// Rejects -1 first; the u16 cast below would otherwise turn it into 0xFFFF and could match a
	// real entry.
	if (texnum < 0) {
		return nullptr;
	}
	for (u32 i = 0; i < scene->texture_count; i++) {
		const qvscenario_bgtexture_t *t = &scene->textures[i];
		if (t->texnum == (u16)texnum) {
			// The same three conditions select the images in s_writeBinary and fill imageOf in
			// s_writeJson. They must stay in step, or image indices and offsets no longer agree.
			return t->decoded && t->png && t->png_size ? t : nullptr;
		}
	}
	return nullptr;
}

// Unlike s_embedded this also returns textures that failed to decode or have no PNG, so callers
// check decoded themselves. A negative number gives null.
const qvscenario_bgtexture_t *s_findTexture(const qvscenario_bgscene_t *scene, s32 texnum)
{
	for (u32 i = 0; texnum >= 0 && i < scene->texture_count; i++) {
		if (scene->textures[i].texnum == (u16)texnum) {
			return &scene->textures[i];
		}
	}
	return nullptr;
}

/* The scale a texture shift gives: 1 at 0, halves up to 10, then 2^(16 - k) up to 15. */
f32 s_shiftScale(s32 k)
{
	if (k <= 0) {
		return 1.0f;
	}
	if (k <= 10) {
		return 1.0f / (f32)(1u << k);
	}
	// Shifts of 11 and more enlarge: 11 gives 2^5 = 32 and 15 gives 2. Values above 15 count as
	// 15, which keeps the shift amount from going negative.
	return (f32)(1u << (16 - (k > 15 ? 15 : k)));
}

struct UvMap {
	// The scales turn stored coordinates into runtime ones; minU, minV and extent then move those
	// into the unit square. A single extent serves both axes so that the proportions of the
	// mapping survive.
	bool runtime;   // TEXCOORD_1 holds the runtime coordinates
	f32 uScale = 1, vScale = 1;
	f32 minU = 0, minV = 0, extent = 1;
};

UvMap s_uvMap(const qvscenario_bgscene_t *scene, const qvscenario_bgmaterial_t *m)
{
	UvMap map;
	map.runtime = s_embedded(scene, m->texnum) != nullptr;
	const qvscenario_bgtexture_t *t = s_findTexture(scene, m->texnum);
	// Needs the size but not a PNG, so a decoded texture without an image still scales the author
	// coordinates. Without a usable size both scales stay 1.
	if (t && t->decoded && t->width && t->height) {
		map.uScale = s_shiftScale(m->shifts) / (f32)t->width;
		map.vScale = s_shiftScale(m->shiftt) / (f32)t->height;
	}
	f32 minU = 0, minV = 0, maxU = 1, maxV = 1;
	for (u32 i = 0; i < m->vertex_count; i++) {
		const f32 u = m->vertices[i].u * map.uScale;
		// Scales the distance from 1 and turns it back, so v = 1 stays fixed. With height 64 and
		// shift 0, v = -63 gives 1 - 64/64 = 0. s_writeBinary repeats this formula and must match
		// it, or its values leave the range measured here.
		const f32 v = 1.0f - (1.0f - m->vertices[i].v) * map.vScale;
		// The first vertex replaces the starting bounds, so 0 and 1 survive only when there are no
		// vertices.
		if (i == 0 || u < minU) {
			minU = u;
		}
		if (i == 0 || u > maxU) {
			maxU = u;
		}
		if (i == 0 || v < minV) {
			minV = v;
		}
		if (i == 0 || v > maxV) {
			maxV = v;
		}
	}
	f32 extent = maxU - minU > maxV - minV ? maxU - minU : maxV - minV;
	map.minU = minU;
	map.minV = minV;
	// A range smaller than 1 is moved but not enlarged, and a zero range never becomes a divisor.
	// With u from 2 to 6 and v from 0 to 1 the extent is 4: u = 6 maps to 1 and v = 1 to 0.25.
	map.extent = extent < 1.0f ? 1.0f : extent;
	return map;
}

// The untextured material's sub-command of -1 falls to the default and is written as "unknown".
const char *s_commandName(s32 subcmd)
{
	switch (subcmd) {
	case 0: return "single_texture";
	case 1: return "dual_texture";
	case 2: return "lod_texture";
	case 3: return "special_texture";
	default: return "unknown";
	}
}

const char *s_wrapName(s32 mode)
{
	// Bit 1 wins over bit 0, so mode 3 is a clamp. s_wrapGl tests in the same order, which keeps
	// the extras and the samplers in agreement.
	return (mode & 2) ? "clamp" : (mode & 1) ? "mirror" : "repeat";
}

u32 s_wrapGl(s32 mode)
{
	// The glTF sampler values for CLAMP_TO_EDGE, MIRRORED_REPEAT and REPEAT.
	return (mode & 2) ? 33071 : (mode & 1) ? 33648 : 10497;
}

// [SECTION] the file

bool s_writeBinary(const qvscenario_bgscene_t *scene, qvscenario_binbuf_t *bin, std::vector<qvscenario_gltf_material_t> &gm,
		std::vector<u64> &imageOffsets)
{
	// Counts the views handed out. Materials without vertices take no numbers, so the numbering
	// has no gaps and the image views can follow directly.
	u32 view = 0;
	for (u32 i = 0; i < scene->material_count; i++) {
		const qvscenario_bgmaterial_t *m = &scene->materials[i];
		qvscenario_gltf_material_t &g = gm[i];
		if (m->vertex_count == 0) {
			continue;
		}
		const UvMap map = s_uvMap(scene, m);
		for (u32 k = 0; k < m->vertex_count; k++) {
			const qvscenario_visual_vertex_t &v = m->vertices[k];
			// glTF requires bounds on the POSITION accessor, so they are gathered here for
			// s_writeJson.
			if (k == 0 || v.x < g.min_x) g.min_x = v.x;
			if (k == 0 || v.y < g.min_y) g.min_y = v.y;
			if (k == 0 || v.z < g.min_z) g.min_z = v.z;
			if (k == 0 || v.x > g.max_x) g.max_x = v.x;
			if (k == 0 || v.y > g.max_y) g.max_y = v.y;
			if (k == 0 || v.z > g.max_z) g.max_z = v.z;
		}
		g.pos_view = g.pos_accessor = view;
		g.uv_view = g.uv_accessor = view + 1;
		g.runtime_uv_view = g.runtime_uv_accessor = view + 2;
		g.color_view = g.color_accessor = view + 3;
		g.room_view = g.room_accessor = view + 4;
		view += 5;
		bool ok = s_binPad4(bin);
		for (u32 k = 0; ok && k < m->vertex_count; k++) {
			ok = s_binF32(bin, m->vertices[k].x) && s_binF32(bin, m->vertices[k].y) && s_binF32(bin, m->vertices[k].z);
		}
		// Pass 0 writes the author coordinates and pass 1 the runtime ones. Without an embedded
		// texture both passes write the same values, so every primitive still has all five
		// attributes.
		for (int set = 0; set < 2; set++) {
			ok = ok && s_binPad4(bin);
			for (u32 k = 0; ok && k < m->vertex_count; k++) {
				const f32 ur = m->vertices[k].u * map.uScale;
				const f32 vr = 1.0f - (1.0f - m->vertices[k].v) * map.vScale;
				if (set == 1 && map.runtime) {
					ok = s_binF32(bin, ur) && s_binF32(bin, vr);
				} else {
					ok = s_binF32(bin, (ur - map.minU) / map.extent) && s_binF32(bin, (vr - map.minV) / map.extent);
				}
			}
		}
		ok = ok && s_binPad4(bin);
		for (u32 k = 0; ok && k < m->vertex_count; k++) {
			const qvscenario_visual_vertex_t &v = m->vertices[k];
			// Colours go out as four floats from 0 to 1, 16 bytes per vertex; 255 becomes exactly
			// 1.0.
			ok = s_binF32(bin, v.r / 255.0f) && s_binF32(bin, v.g / 255.0f) && s_binF32(bin, v.b / 255.0f)
					&& s_binF32(bin, v.a / 255.0f);
		}
		ok = ok && s_binPad4(bin);
		for (u32 k = 0; ok && k < m->vertex_count; k++) {
			// The second 16-bit zero fills the element to 4 bytes, matching the byteStride that
			// s_writeJson gives this view.
			ok = s_binU16(bin, m->vertices[k].roomnum) && s_binU16(bin, 0);
		}
		if (!ok) {
			return false;
		}
	}
	for (u32 i = 0; i < scene->texture_count; i++) {
		const qvscenario_bgtexture_t *t = &scene->textures[i];
		if (!t->decoded || !t->png || !t->png_size) {
			continue;
		}
		// PNG data can have any length, so each image starts with padding. The vertex blocks are
		// whole multiples of 4 bytes and their padding adds nothing.
		if (!s_binPad4(bin)) {
			return false;
		}
		// Recorded after the padding, one entry per embedded image in texture order; s_writeJson
		// steps through the list with the same filter.
		imageOffsets.push_back(bin->len);
		if (!s_binAppend(bin, t->png, t->png_size)) {
			return false;
		}
	}
	return s_binPad4(bin);
}

bool s_writeJson(const qvscenario_bgscene_t *scene, const std::vector<qvscenario_gltf_material_t> &gm,
		const std::vector<u64> &imageOffsets, u64 binLen, qvscenario_textbuf_t *j)
{
	// The append functions return 0 on success. Once ok is false, the && chains and loop
	// conditions stop further appends.
	bool ok = s_textbufAppend(j, "{\"asset\":{\"version\":\"2.0\",\"generator\":\"Qorvane Vell 2 QVSCENARIO scene.glb exporter "
						QVSCENARIO_VISUAL_SCENE_VERSION "\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
						"\"nodes\":[{\"name\":\"scenario_visual_scene\",\"mesh\":0}],"
						"\"meshes\":[{\"name\":\"scene\",\"primitives\":[") == 0;
	bool first = true;
	for (u32 i = 0; ok && i < scene->material_count; i++) {
		if (scene->materials[i].vertex_count == 0) {
			continue;
		}
		const qvscenario_gltf_material_t &g = gm[i];
		// The material index i is used unchanged, because the materials list below also writes the
		// materials that have no vertices. The comma depends on first, since leading materials may
		// be skipped here.
		ok = s_textbufAppendf(j,
					 "%s{\"attributes\":{\"POSITION\":%u,\"TEXCOORD_0\":%u,\"TEXCOORD_1\":%u,\"COLOR_0\":%u,\"_QV_ROOM\":%u},"
					 "\"material\":%u,\"mode\":4}",
					 first ? "" : ",", g.pos_accessor, g.uv_accessor, g.runtime_uv_accessor, g.color_accessor,
					 g.room_accessor, i)
				== 0;
		first = false;
	}

	// Texture slots in material order; each slot's sampler carries its material's wrap modes.
	struct Slot {
		s32 image;
		s32 smode, tmode;
	};
	// Texture k uses sampler k. An image shared by a repeating and a clamping material therefore
	// gets two slots with the same source.
	std::vector<Slot> slots;
	// Maps a position in the texture table to an image index, -1 for textures without an image. If
	// the second of three textures failed, the entries are 0, -1, 1.
	std::vector<s32> imageOf(scene->texture_count, -1);
	for (u32 i = 0, n = 0; i < scene->texture_count; i++) {
		const qvscenario_bgtexture_t *t = &scene->textures[i];
		if (t->decoded && t->png && t->png_size) {
			imageOf[i] = (s32)n++;
		}
	}
	auto imageIndex = [&](const qvscenario_bgtexture_t *t) { return imageOf[(size_t)(t - scene->textures)]; };

	ok = ok && s_textbufAppend(j, "]}],\"materials\":[") == 0;
	for (u32 i = 0; ok && i < scene->material_count; i++) {
		const qvscenario_bgmaterial_t *m = &scene->materials[i];
		const qvscenario_bgtexture_t *t1 = s_embedded(scene, m->texnum);
		// A second texture gets a slot only when the first is embedded too.
		const qvscenario_bgtexture_t *t2 = t1 && m->texnum2 >= 0 ? s_embedded(scene, m->texnum2) : nullptr;
		s32 primary = -1, secondary = -1;
		if (t1) {
			primary = (s32)slots.size();
			slots.push_back({ imageIndex(t1), m->smode, m->tmode });
			if (t2) {
				secondary = (s32)slots.size();
				slots.push_back({ imageIndex(t2), m->smode, m->tmode });
			}
		}
		const char *sep = i ? "," : "";
		// Each branch leaves the material object open for the extras that follow; the three
		// closing braces at the end of the loop end qv2_material, extras and the material.
		if (primary < 0) {
			ok = s_textbufAppendf(j,
						 "%s{\"name\":\"%s\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[1.0,1.0,1.0,1.0],"
						 "\"metallicFactor\":0.0,\"roughnessFactor\":1.0}",
						 sep, m->name)
					== 0;
		} else if (t1->has_alpha) {
			// The cutoff drops nearly transparent texels: with full vertex alpha, 2/255 = 0.0078
			// is discarded and 3/255 = 0.0118 is drawn.
			ok = s_textbufAppendf(j,
						 "%s{\"name\":\"%s\",\"alphaMode\":\"MASK\",\"alphaCutoff\":0.01,\"pbrMetallicRoughness\":"
						 "{\"baseColorTexture\":{\"index\":%d,\"texCoord\":0},\"metallicFactor\":0.0,\"roughnessFactor\":1.0}",
						 sep, m->name, primary)
					== 0;
		} else {
			ok = s_textbufAppendf(j,
						 "%s{\"name\":\"%s\",\"pbrMetallicRoughness\":{\"baseColorTexture\":{\"index\":%d,\"texCoord\":0},"
						 "\"metallicFactor\":0.0,\"roughnessFactor\":1.0}",
						 sep, m->name, primary)
					== 0;
		}
		// Looked up without requiring a PNG, so the extras name the path of any decoded texture,
		// embedded or not.
		const qvscenario_bgtexture_t *d1 = s_findTexture(scene, m->texnum);
		const qvscenario_bgtexture_t *d2 = s_findTexture(scene, m->texnum2);
		ok = ok && s_textbufAppendf(j,
						   ",\"extras\":{\"qv2_material\":{\"texture_command\":\"%s\",\"primary_image\":\"%s\","
						   "\"secondary_image\":\"%s\",\"wrap_s\":\"%s\",\"wrap_t\":\"%s\",\"offset\":%d,\"shift_s\":%d,"
						   "\"shift_t\":%d,\"min_lod\":%d,\"tile_flag\":%d",
						   s_commandName(m->subcmd), d1 && d1->decoded ? d1->path : "", d2 && d2->decoded ? d2->path : "",
						   s_wrapName(m->smode), s_wrapName(m->tmode), m->offset, m->shifts, m->shiftt, m->min,
						   m->flag ? 1 : 0)
				== 0;
		if (ok && secondary >= 0) {
			ok = s_textbufAppendf(j, ",\"secondaryTexture\":{\"index\":%d,\"texCoord\":1}", secondary) == 0;
		}
		ok = ok && s_textbufAppend(j, "}}}") == 0;
	}

	ok = ok && s_textbufAppend(j, "]") == 0;
	// Slots and images are tested separately, because a texture that no material uses can still be
	// embedded as an image.
	if (!slots.empty()) {
		ok = ok && s_textbufAppend(j, ",\"textures\":[") == 0;
		for (size_t k = 0; ok && k < slots.size(); k++) {
			ok = s_textbufAppendf(j, "%s{\"sampler\":%u,\"source\":%d}", k ? "," : "", (u32)k, slots[k].image) == 0;
		}
		ok = ok && s_textbufAppend(j, "]") == 0;
	}
	if (!imageOffsets.empty()) {
		ok = ok && s_textbufAppend(j, ",\"images\":[") == 0;
	}
	// Recounts the five views per material with vertices that s_writeBinary assigned. Three such
	// materials use views 0 to 14, so the first image is view 15.
	u32 view = 0;
	for (u32 i = 0; i < scene->material_count; i++) {
		view += scene->materials[i].vertex_count ? 5 : 0;
	}
	const u32 firstImageView = view;
	for (u32 i = 0, n = 0; ok && i < scene->texture_count; i++) {
		if (imageOf[i] < 0) {
			continue;
		}
		ok = s_textbufAppendf(j, "%s{\"name\":\"tex_%04x\",\"mimeType\":\"image/png\",\"bufferView\":%u}", n ? "," : "",
					 scene->textures[i].texnum, firstImageView + n)
				== 0;
		n++;
	}
	if (!imageOffsets.empty()) {
		ok = ok && s_textbufAppend(j, "]") == 0;
	}
	if (!slots.empty()) {
		ok = ok && s_textbufAppend(j, ",\"samplers\":[") == 0;
		for (size_t k = 0; ok && k < slots.size(); k++) {
			// 9729 is LINEAR and 9987 is LINEAR_MIPMAP_LINEAR.
			ok = s_textbufAppendf(j, "%s{\"magFilter\":9729,\"minFilter\":9987,\"wrapS\":%u,\"wrapT\":%u}",
						 k ? "," : "", s_wrapGl(slots[k].smode), s_wrapGl(slots[k].tmode))
					== 0;
		}
		ok = ok && s_textbufAppend(j, "]") == 0;
	}
	// The buffer has no uri, which in a GLB makes it refer to the BIN chunk.
	ok = ok && s_textbufAppendf(j, ",\"buffers\":[{\"byteLength\":%llu}],\"bufferViews\":[", (unsigned long long)binLen) == 0;

	// Views in the order the binary data was written.
	u64 off = 0;
	first = true;
	for (u32 i = 0; ok && i < scene->material_count; i++) {
		const u64 c = scene->materials[i].vertex_count;
		if (!c) {
			continue;
		}
		const u64 o = (off + 3) & ~3ull;
		// Offsets are worked out again from the 48 bytes per vertex that s_writeBinary wrote: 12
		// position, two times 8 coordinates, 16 colour, 4 room. With c = 3 and o = 0 the views
		// start at 0, 36, 60, 84 and 132 and end at 144. A changed attribute size or order must be
		// changed in both functions.
		const u64 at[5] = { o, o + 12 * c, o + 20 * c, o + 28 * c, o + 44 * c };
		const u64 len[5] = { 12 * c, 8 * c, 8 * c, 16 * c, 4 * c };
		for (int k = 0; ok && k < 5; k++) {
			// Target 34962 is ARRAY_BUFFER. The room view alone needs a stride, as its 2-byte
			// values sit 4 bytes apart.
			ok = s_textbufAppendf(j, "%s{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%llu,%s\"target\":34962}",
						 first ? "" : ",", (unsigned long long)at[k], (unsigned long long)len[k],
						 k == 4 ? "\"byteStride\":4," : "")
					== 0;
			first = false;
		}
		off = o + 48 * c;
	}
	for (u32 i = 0, n = 0; ok && i < scene->texture_count; i++) {
		if (imageOf[i] < 0) {
			continue;
		}
		// Image views carry no target or stride, which glTF reserves for vertex and index data.
		ok = s_textbufAppendf(j, "%s{\"buffer\":0,\"byteOffset\":%llu,\"byteLength\":%u}", first ? "" : ",",
					 (unsigned long long)imageOffsets[n], scene->textures[i].png_size)
				== 0;
		first = false;
		n++;
	}

	ok = ok && s_textbufAppend(j, "],\"accessors\":[") == 0;
	first = true;
	for (u32 i = 0; ok && i < scene->material_count; i++) {
		const u32 c = scene->materials[i].vertex_count;
		if (!c) {
			continue;
		}
		const qvscenario_gltf_material_t &g = gm[i];
		// Written in the same order as the views, so each accessor's position in the list equals
		// the number stored in gm. Type 5126 is float and 5123 unsigned short.
		ok = s_textbufAppendf(j,
					 "%s{\"bufferView\":%u,\"componentType\":5126,\"count\":%u,\"type\":\"VEC3\","
					 "\"min\":[%.6f,%.6f,%.6f],\"max\":[%.6f,%.6f,%.6f]},"
					 "{\"bufferView\":%u,\"componentType\":5126,\"count\":%u,\"type\":\"VEC2\"},"
					 "{\"bufferView\":%u,\"componentType\":5126,\"count\":%u,\"type\":\"VEC2\"},"
					 "{\"bufferView\":%u,\"componentType\":5126,\"count\":%u,\"type\":\"VEC4\"},"
					 "{\"bufferView\":%u,\"componentType\":5123,\"count\":%u,\"type\":\"SCALAR\"}",
					 first ? "" : ",", g.pos_view, c, (double)g.min_x, (double)g.min_y, (double)g.min_z, (double)g.max_x,
					 (double)g.max_y, (double)g.max_z, g.uv_view, c, g.runtime_uv_view, c, g.color_view, c, g.room_view, c)
				== 0;
		first = false;
	}
	return ok && s_textbufAppend(j, "]}") == 0;
}

} // namespace

s32 s_bgSceneBuildSceneGlb(qvscenario_bgscene_t *scene)
{
	// Without triangles the mesh would have an empty primitive list, which glTF does not allow.
	if (!scene || scene->tri_count == 0 || scene->material_count == 0) {
		return -1;
	}
	std::vector<qvscenario_gltf_material_t> gm(scene->material_count);
	std::vector<u64> imageOffsets;
	qvscenario_binbuf_t bin;
	qvscenario_textbuf_t json = {};
	s32 rc = -1;
	// The binary data must come first: the JSON needs its view numbers, bounds, image offsets and
	// final length.
	if (s_writeBinary(scene, &bin, gm, imageOffsets) && s_writeJson(scene, gm, imageOffsets, bin.len, &json)) {
		const u64 jsonLen = (json.len + 3) & ~(size_t)3;
		const u64 binLen = (bin.len + 3) & ~3ull;
		// 28 is the 12-byte file header plus two 8-byte chunk headers. With 1004 bytes of JSON and
		// 144 of binary data the total is 1176; the BIN header starts at 1024 and its data at
		// 1032.
		const u64 total = 28 + jsonLen + binLen;
		// The header stores the file length in 32 bits, so a larger total is refused.
		u8 *file = total <= 0xFFFFFFFFull ? (u8 *)malloc((size_t)total) : nullptr;
		if (file) {
			auto put32 = [&](u64 at, u32 v) {
				for (int k = 0; k < 4; k++) {
					file[at + k] = (u8)(v >> (8 * k));
				}
			};
			put32(0, 0x46546C67); // "glTF"
			put32(4, 2);
			put32(8, (u32)total);
			put32(12, (u32)jsonLen);
			put32(16, 0x4E4F534A); // "JSON"
			memcpy(file + 20, json.data, json.len);
			// The GLB format pads the JSON chunk with spaces and the BIN chunk with zeros. The
			// chunk lengths written above include this padding.
			memset(file + 20 + json.len, ' ', (size_t)(jsonLen - json.len));
			put32(20 + jsonLen, (u32)binLen);
			put32(24 + jsonLen, 0x004E4942); // "BIN\0"
			if (bin.len) {
				memcpy(file + 28 + jsonLen, bin.data, (size_t)bin.len);
			}
			memset(file + 28 + jsonLen + bin.len, 0, (size_t)(binLen - bin.len));
			// The previous file is released only once the new one is complete, so a failed build
			// leaves the scene's old GLB in place.
			free(scene->scene_glb);
			scene->scene_glb = file;
			scene->scene_glb_size = (u32)total;
			rc = 0;
		}
	}
	// Both work buffers are freed on success and failure alike; the finished file now belongs to
	// the scene.
	free(bin.data);
	s_textbufFree(&json);
	return rc;
}
