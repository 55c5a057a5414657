/*
 * Stage scene export: "scene.glb" and "portals.json" of a scenario archive,
 * from the stage's raw background file.
 *
 * The file: a 12-byte header (primary inflated size I, section-1 stored
 * size, primary stored size P; big-endian), the primary data from byte 12
 * (studio-compressed or raw: rooms, portals, commands), section 2 (the
 * texture list) after the section-1 size, then the rooms. Addresses count
 * from 0x0F000000 as if the primary data were stored inflated, so a room at
 * address A starts at file offset A - 0x0F000000 - (I - P - 12); a room
 * ends where the next one starts.
 *
 * Each room is inflated into a buffer of its own, converted (filebg), and
 * its pointers promoted from background addresses to places in that
 * buffer. Its blocks are then walked in order: a leaf's display list is
 * read the way the console's microcode read it - vertex loads fill a
 * 16-slot cache, triangle commands pick three slots, and the stage's own
 * texture command (0xC0) selects the material that gets the triangles.
 * Every triangle appends three vertices of its own to its material.
 * Textures met in the lists and those of section 2 are decoded once each
 * and embedded by the GLB writer (romextract_qvscene_glb.cpp).
 *
 * Background files are outside data: every size, offset, count and slot is
 * checked; a room that does not hold together is skipped, a command out of
 * range is ignored, and only a scene without any triangle fails.
 *
 * Room conversion uses the converters' process-wide marker table and the
 * texture decoder the game's shared decompressor state, so one visual
 * export runs at a time (s_SceneLock); scenario archives may be written
 * from several boot workers.
 */
#include "romextract_qvscene.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <vector>

#include "lib/vzip.h"
#include "preprocess/filebg.h"
#include "romextract_qvtexture.h"
#include "system.h"

namespace {

constexpr u32 k_PrimarySlack = 32784;          // room for the converted primary's growth
constexpr u32 k_MaxPrimary = 16u << 20;        // a primary data block's inflated size at most
constexpr u32 k_MaxRoomSize = 0x1FFFF000;
constexpr u32 k_MinRoomBuffer = 65536;

std::mutex s_SceneLock;

u32 s_be32(const u8 *p)
{
	return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
}

u64 s_le64(const u8 *p)
{
	u64 v;
	memcpy(&v, p, 8);
	return v;
}

u32 s_le32(const u8 *p)
{
	return (u32)s_le64(p);
}

s16 s_s16(const u8 *p)
{
	s16 v;
	memcpy(&v, p, 2);
	return v;
}

const u8 *s_ptrAt(const u8 *p)
{
	return (const u8 *)(uintptr_t)s_le64(p);
}

bool s_inBuf(const u8 *buf, u32 len, const u8 *p, u64 n)
{
	return p && p >= buf && (u64)(p - buf) <= len && n <= len - (u64)(p - buf);
}

/* The position of an address in a buffer based at baseAddr, or null. */
u8 *s_promoteRoomPtr(u8 *base, u32 size, u64 address, u64 baseAddr)
{
	if (address == 0 || address < baseAddr || address - baseAddr >= size) {
		return nullptr;
	}
	return base + (address - baseAddr);
}

/* Rewrites a 64-bit field from an address to a place in the buffer (0 when it has none). */
u8 *s_promoteField(u8 *room, u32 len, u32 at, u64 roomAddr)
{
	u8 *p = s_promoteRoomPtr(room, len, s_le64(room + at), roomAddr);
	const u64 v = (uintptr_t)p;
	memcpy(room + at, &v, 8);
	return p;
}

/* Promotes the converted room's pointers in place; false when it does not hold together. */
bool s_promoteBgRoomPointers(u8 *room, u32 len, u64 roomAddr)
{
	if (len < 80) {
		return false;
	}
	u8 *vertices = s_promoteField(room, len, 0, roomAddr);
	u8 *colours = s_promoteField(room, len, 8, roomAddr);
	s_promoteField(room, len, 16, roomAddr);
	s_promoteField(room, len, 24, roomAddr);
	if (!vertices || !colours) {
		return false;
	}
	const u8 *end = vertices;
	for (u8 *b = room + BG_ROOMGFX_NATIVE_HEADER; s_inBuf(room, len, b, BG_BLOCK_NATIVE_SIZE) && b + BG_BLOCK_NATIVE_SIZE <= end;
			b += BG_BLOCK_NATIVE_SIZE) {
		s_promoteField(room, len, (u32)(b - room) + 8, roomAddr);
		if (b[0] == 0) {
			for (u32 f = 16; f <= 32; f += 8) {
				s_promoteField(room, len, (u32)(b - room) + f, roomAddr);
			}
		} else if (b[0] == 1) {
			s_promoteField(room, len, (u32)(b - room) + 16, roomAddr);
			const u8 *coords = s_promoteField(room, len, (u32)(b - room) + 24, roomAddr);
			if (coords && coords < end) {
				end = coords;
			}
		} else {
			break;
		}
	}
	return true;
}

// [SECTION] growable arrays

template <typename T>
bool s_grow(T **items, u32 count, u32 *cap, u32 first)
{
	if (count < *cap) {
		return true;
	}
	const u64 next = *cap ? (u64)*cap * 2 : first;
	if (next > (1ull << 31) || next * sizeof(T) > (size_t)-1 / 2) {
		return false;
	}
	T *grown = (T *)realloc(*items, (size_t)next * sizeof(T));
	if (!grown) {
		return false;
	}
	memset(grown + *cap, 0, (size_t)(next - *cap) * sizeof(T));
	*items = grown;
	*cap = (u32)next;
	return true;
}

// [SECTION] display lists

struct GdlState {
	qvscenario_bgslot_t slots[QVSCENE_VERTEX_SLOTS];
	const u8 *colours;
	u32 colourSpan;
	u32 scaleS = 0xFFFF, scaleT = 0xFFFF;
	s32 material = 0;
};

s32 s_exportBgTriByIndices(qvscenario_bgscene_t *scene, const GdlState &st, u32 a, u32 b, u32 c, const f32 pos[3],
		u32 roomnum)
{
	if (a >= QVSCENE_VERTEX_SLOTS || b >= QVSCENE_VERTEX_SLOTS || c >= QVSCENE_VERTEX_SLOTS) {
		return 0;
	}
	if (!st.slots[a].valid || !st.slots[b].valid || !st.slots[c].valid) {
		return 0;
	}
	if (a == b && b == c) {
		return 0; // an empty entry of a four-triangle command
	}
	return s_bgSceneAddTri(scene, (u32)st.material, &st.slots[a], &st.slots[b], &st.slots[c], pos, roomnum);
}

/* The blocks of one promoted room, in order, up to its vertex array. */
s32 s_exportBgRoomBlocks(qvscenario_bgscene_t *scene, const u8 *room, u32 len, const f32 pos[3], u32 roomnum)
{
	const u8 *vertices = s_ptrAt(room);
	const u8 *colours = s_ptrAt(room + 8);
	const u8 *end = vertices;
	for (const u8 *b = room + BG_ROOMGFX_NATIVE_HEADER;; b += BG_BLOCK_NATIVE_SIZE) {
		if (!s_inBuf(room, len, b, BG_BLOCK_NATIVE_SIZE) || b + BG_BLOCK_NATIVE_SIZE > end) {
			return 0;
		}
		if (b[0] == 1) {
			const u8 *coords = s_ptrAt(b + 24);
			if (coords && coords < end) {
				end = coords;
			}
			continue;
		}
		if (b[0] > 1) {
			return 0;
		}
		const u8 *gdl = s_ptrAt(b + 16);
		const u8 *vtx = s_ptrAt(b + 24);
		const u8 *col = s_ptrAt(b + 32);
		if (!gdl || !vtx || !s_inBuf(room, len, vtx, 12) || vtx >= colours) {
			continue;
		}
		const u32 span = (u32)(colours - vtx);
		u32 colourSpan = 0;
		if (col && s_inBuf(room, len, col, 0)) {
			colourSpan = (u32)((room + len - col) / 4);
		} else {
			col = nullptr;
		}
		if (s_exportBgGdl(scene, gdl, room, len, vtx, span, col, colourSpan, pos, roomnum) != 0) {
			return -1;
		}
	}
}

// [SECTION] rooms

/* One room: inflated, converted, promoted and walked. 1 exported, 0 skipped, -1 failed. */
s32 s_exportBgRoom(qvscenario_bgscene_t *scene, const u8 *bg, u32 size, u32 inflated, u32 stored, u64 addr, u64 next,
		const f32 pos[3], u32 roomnum)
{
	if (addr == 0 || next == 0 || next <= addr || next - addr > k_MaxRoomSize) {
		return 0;
	}
	const u32 roomSize = (u32)(next - addr);
	const s64 offset = (s64)addr - (s64)QVSCENE_BG_BASE - ((s64)inflated - (s64)stored - 12);
	const u64 need = ((u64)roomSize + 15) & ~15ull;
	if (offset < 0 || (u64)offset > size || need > size - (u64)offset) {
		return 0;
	}
	u64 bufLen = ((u64)roomSize * 8 + 4096 + 15) & ~15ull;
	if (bufLen < k_MinRoomBuffer) {
		bufLen = k_MinRoomBuffer;
	}
	u8 *buf = (u8 *)calloc(1, (size_t)bufLen);
	if (!buf) {
		sysLogPrintf(LOG_ERROR, "ROMEXTRACT.QVSCENE: no memory for room %u (%llu bytes)", roomnum,
				(unsigned long long)bufLen);
		return -1;
	}
	const u8 *src = bg + offset;
	s64 got;
	if (vzipIs1173(src, roomSize)) {
		got = vzipInflate(src, roomSize, buf, (u32)bufLen, nullptr);
	} else {
		got = roomSize < bufLen ? roomSize : (s64)bufLen;
		memcpy(buf, src, (size_t)got);
	}
	s32 rc = 0;
	if (got > 0 && (u64)got <= bufLen / 8) {
		const u32 len = preprocessBgRoom(buf, (u32)got, (u32)addr);
		if (len >= 1 && len <= bufLen && s_promoteBgRoomPointers(buf, len, addr)) {
			rc = s_exportBgRoomBlocks(scene, buf, len, pos, roomnum) == 0 ? 1 : -1;
		} else {
			sysLogPrintf(LOG_WARNING, "ROMEXTRACT.QVSCENE: room %u skipped: its geometry does not convert", roomnum);
		}
	} else {
		sysLogPrintf(LOG_WARNING, "ROMEXTRACT.QVSCENE: room %u skipped: its data does not inflate", roomnum);
	}
	free(buf);
	return rc;
}

} // namespace

// [SECTION] scene records

void s_bgSceneFree(qvscenario_bgscene_t *scene)
{
	if (!scene) {
		return;
	}
	for (u32 i = 0; i < scene->texture_count; i++) {
		free(scene->textures[i].tga);
		free(scene->textures[i].png);
	}
	for (u32 i = 0; i < scene->material_count; i++) {
		free(scene->materials[i].vertices);
	}
	free(scene->textures);
	free(scene->materials);
	free(scene->scene_glb);
	memset(scene, 0, sizeof(*scene));
}

s32 s_bgSceneEnsureTexture(qvscenario_bgscene_t *scene, u16 texnum)
{
	for (u32 i = 0; i < scene->texture_count; i++) {
		if (scene->textures[i].texnum == texnum) {
			return (s32)i;
		}
	}
	if (!s_grow(&scene->textures, scene->texture_count, &scene->texture_cap, 64)) {
		return -1;
	}
	qvscenario_bgtexture_t *t = &scene->textures[scene->texture_count];
	memset(t, 0, sizeof(*t));
	t->texnum = texnum;
	snprintf(t->path, sizeof(t->path), "visual/textures/tex_%04x.tga", texnum);
	return (s32)scene->texture_count++;
}

s32 s_bgSceneEnsureMaterial(qvscenario_bgscene_t *scene, s32 texnum, s32 texnum2, s32 subcmd, u32 w0, u32 w1)
{
	for (u32 i = 0; i < scene->material_count; i++) {
		const qvscenario_bgmaterial_t *m = &scene->materials[i];
		if (m->texnum == texnum && m->texnum2 == texnum2 && m->subcmd == subcmd && m->w0 == w0 && m->w1 == w1) {
			return (s32)i;
		}
	}
	if (!s_grow(&scene->materials, scene->material_count, &scene->material_cap, 32)) {
		return -1;
	}
	const u32 index = scene->material_count;
	qvscenario_bgmaterial_t *m = &scene->materials[index];
	memset(m, 0, sizeof(*m));
	m->texnum = texnum;
	m->texnum2 = texnum2;
	m->subcmd = subcmd;
	m->w0 = w0;
	m->w1 = w1;
	m->smode = (s32)(w0 >> 22 & 3);
	m->tmode = (s32)(w0 >> 20 & 3);
	m->offset = (s32)(w0 >> 18 & 3);
	m->shifts = (s32)(w0 >> 14 & 0xF);
	m->shiftt = (s32)(w0 >> 10 & 0xF);
	m->flag = (s32)(w0 >> 9 & 1);
	m->min = (s32)(w1 >> 24);
	if (texnum >= 0 && texnum2 >= 0) {
		snprintf(m->name, sizeof(m->name), "mat_%03u_tex_%04x_%04x_c%d", index, (u32)texnum, (u32)texnum2, subcmd);
	} else if (texnum < 0) {
		snprintf(m->name, sizeof(m->name), "mat_%03u_untextured", index);
	} else {
		snprintf(m->name, sizeof(m->name), "mat_%03u_tex_%04x_c%d", index, (u32)texnum, subcmd);
	}
	scene->material_count++;
	if ((texnum >= 0 && s_bgSceneEnsureTexture(scene, (u16)texnum) < 0)
			|| (texnum2 >= 0 && s_bgSceneEnsureTexture(scene, (u16)texnum2) < 0)) {
		return -1;
	}
	return (s32)index;
}

s32 s_bgSceneInit(qvscenario_bgscene_t *scene)
{
	return s_bgSceneEnsureMaterial(scene, -1, -1, -1, 0, 0) == 0 ? 0 : -1;
}

s32 s_bgSceneAddTri(qvscenario_bgscene_t *scene, u32 material, const qvscenario_bgslot_t *a,
		const qvscenario_bgslot_t *b, const qvscenario_bgslot_t *c, const f32 pos[3], u32 roomnum)
{
	if (material >= scene->material_count) {
		material = 0;
	}
	if (scene->material_count == 0) {
		return -1;
	}
	qvscenario_bgmaterial_t *m = &scene->materials[material];
	const qvscenario_bgslot_t *corners[3] = { a, b, c };
	for (const qvscenario_bgslot_t *s : corners) {
		if (!s_grow(&m->vertices, m->vertex_count, &m->vertex_cap, 1024)) {
			return -1;
		}
		qvscenario_visual_vertex_t *v = &m->vertices[m->vertex_count++];
		v->x = pos[0] + (f32)s->x;
		v->y = pos[1] + (f32)s->y;
		v->z = pos[2] + (f32)s->z;
		v->u = (f32)s->s / 32.0f;
		v->v = 1.0f - (f32)s->t / 32.0f;
		v->r = s->r;
		v->g = s->g;
		v->b = s->b;
		v->a = s->a;
		v->roomnum = roomnum > 0xFFFF ? 0xFFFF : (u16)roomnum;
	}
	m->tri_count++;
	scene->tri_count++;
	return 0;
}

s32 s_exportBgGdl(qvscenario_bgscene_t *scene, const u8 *gdl, const u8 *room, u32 room_len, const u8 *vertices,
		u32 vertex_span, const u8 *colours, u32 colour_span, const f32 pos[3], u32 roomnum)
{
	GdlState st;
	memset(st.slots, 0, sizeof(st.slots));
	for (qvscenario_bgslot_t &s : st.slots) {
		s.r = s.g = s.b = s.a = 255;
	}
	st.colours = colours;
	st.colourSpan = colours ? colour_span : 0;
	u32 limit = room_len / 16;
	if (limit > QVSCENE_MAX_GDL_CMDS) {
		limit = QVSCENE_MAX_GDL_CMDS;
	}
	for (u32 i = 0; i < limit; i++) {
		const u8 *cmd = gdl + 16 * (u64)i;
		if (!s_inBuf(room, room_len, cmd, 16)) {
			break;
		}
		const u32 w0 = s_le32(cmd);
		const u32 w1 = s_le32(cmd + 8);
		const u8 op = (u8)(w0 >> 24);
		s32 rc = 0;
		if (op == 0xB8) {
			break;
		}
		switch (op) {
		case 0x04: {
			const u32 n = (w0 & 0xFFFF) / 12;
			const u32 d = (w0 >> 16) & 0xF;
			const u32 o = w1 & 0xFFFFFE;
			if (n < 1 || n > 16 || d + n > 16 || o > vertex_span || (vertex_span - o) / 12 < n) {
				break;
			}
			for (u32 k = 0; k < n; k++) {
				const u8 *v = vertices + o + 12 * k;
				qvscenario_bgslot_t &s = st.slots[d + k];
				s.x = s_s16(v);
				s.y = s_s16(v + 2);
				s.z = s_s16(v + 4);
				const u32 ci = v[7] >> 2;
				if (st.colours && ci < st.colourSpan) {
					const u8 *c = st.colours + 4 * ci;
					s.r = c[0];
					s.g = c[1];
					s.b = c[2];
					s.a = c[3];
				} else {
					s.r = s.g = s.b = s.a = 255;
				}
				s.s = ((s32)s_s16(v + 8) * (s32)st.scaleS) >> 16;
				s.t = ((s32)s_s16(v + 10) * (s32)st.scaleT) >> 16;
				s.valid = 1;
			}
			break;
		}
		case 0x07: {
			const u32 o = w1 & 0xFFFFFE;
			if (colours && o <= 4 * (u64)colour_span) {
				st.colours = colours + (w1 & 0xFFFFFC);
				st.colourSpan = colour_span - o / 4;
				if ((w0 & 0xFFFF) / 4 < st.colourSpan) {
					st.colourSpan = (w0 & 0xFFFF) / 4;
				}
			}
			break;
		}
		case 0xBB:
			st.scaleS = (w1 >> 16) & 0xFFFF;
			st.scaleT = w1 & 0xFFFF;
			break;
		case 0xC0: {
			const s32 t1 = (s32)(w1 & 0xFFF);
			if (t1 > QVSCENE_MAX_TEXNUM) {
				break;
			}
			const s32 sub = (s32)(w0 & 7);
			s32 t2 = sub == 1 ? (s32)((w1 >> 12) & 0xFFF) : -1;
			if (t2 > QVSCENE_MAX_TEXNUM) {
				t2 = -1;
			}
			const s32 m = s_bgSceneEnsureMaterial(scene, t1, t2, sub, w0, w1);
			if (m >= 0) {
				st.material = m;
			}
			break;
		}
		case 0xBF:
			rc = s_exportBgTriByIndices(scene, st, ((w1 >> 16) & 0xFF) / 10, ((w1 >> 8) & 0xFF) / 10, (w1 & 0xFF) / 10,
					pos, roomnum);
			break;
		case 0xB1: {
			const u32 c = w1, b = w0;
			const u32 tris[4][3] = {
				{ c & 0xF, c >> 4 & 0xF, b & 0xF },
				{ c >> 8 & 0xF, c >> 12 & 0xF, b >> 4 & 0xF },
				{ c >> 16 & 0xF, c >> 20 & 0xF, b >> 8 & 0xF },
				{ c >> 24 & 0xF, c >> 28, b >> 12 & 0xF },
			};
			for (int k = 0; rc == 0 && k < 4; k++) {
				rc = s_exportBgTriByIndices(scene, st, tris[k][0], tris[k][1], tris[k][2], pos, roomnum);
			}
			break;
		}
		default:
			break;
		}
		if (rc != 0) {
			return -1;
		}
	}
	scene->gdl_count++;
	return 0;
}

// [SECTION] primary data, textures and the two members

s32 s_loadBgPrimary(const u8 *bg, u32 size, u8 **out_primary, u32 *out_size, const u8 **out_rooms,
		u32 *out_room_count)
{
	*out_primary = nullptr;
	*out_size = 0;
	*out_rooms = nullptr;
	*out_room_count = 0;
	if (!bg || size <= 11) {
		return -1;
	}
	const u32 inflated = s_be32(bg);
	const u32 sec1 = s_be32(bg + 4);
	const u32 stored = s_be32(bg + 8);
	if (inflated == 0 || stored == 0 || (u64)size < 12ull + stored || (u64)size < 12ull + sec1 || sec1 < stored) {
		return -1;
	}
	if (inflated > k_MaxPrimary) {
		sysLogPrintf(LOG_WARNING, "ROMEXTRACT.QVSCENE: primary data of %u bytes refused (at most %u)", inflated,
				k_MaxPrimary);
		return -1;
	}
	const u32 bufLen = (inflated + k_PrimarySlack + 15) & ~15u;
	u8 *buf = (u8 *)calloc(1, bufLen);
	if (!buf) {
		return -1;
	}
	if (vzipIs1173(bg + 12, stored)) {
		if (vzipInflate(bg + 12, stored, buf, bufLen, nullptr) <= 0) {
			free(buf);
			return -1;
		}
	} else if (stored > bufLen) {
		free(buf);
		return -1;
	} else {
		memcpy(buf, bg + 12, stored);
	}
	if (!preprocessBgSection1(buf, bufLen, QVSCENE_BG_BASE)) {
		free(buf);
		return -1;
	}
	const u8 *rooms = s_promoteRoomPtr(buf, bufLen, s_le64(buf + 8), QVSCENE_BG_BASE);
	u32 count = 1;
	while (rooms && count <= QVSCENE_MAX_ROOMS && s_inBuf(buf, bufLen, rooms + (u64)BG_ROOM_NATIVE_SIZE * count, BG_ROOM_NATIVE_SIZE)
			&& s_le64(rooms + (u64)BG_ROOM_NATIVE_SIZE * count) != 0) {
		count++;
	}
	if (!rooms || count <= 1) {
		free(buf);
		return -1;
	}
	*out_primary = buf;
	*out_size = bufLen;
	*out_rooms = rooms;
	*out_room_count = count;
	return 0;
}

s32 s_exportBgSection2Textures(qvscenario_bgscene_t *scene, const u8 *bg, u32 size)
{
	if (!bg || size <= 15) {
		return 0;
	}
	const u32 sec1 = s_be32(bg + 4);
	if ((u64)size < (u64)sec1 + 16) {
		return 0;
	}
	const u64 start = 12ull + sec1;
	const u16 h = (u16)(bg[start] << 8 | bg[start + 1]);
	const u16 stored = (u16)(bg[start + 2] << 8 | bg[start + 3]);
	const u32 count = (h >> 1) & 0x3FFF;
	const u32 inflated = ((u32)(h & 0x7FFF) + 15) & ~15u;
	if (count == 0 || stored == 0 || (u64)size < start + 4 + stored) {
		return 0;
	}
	const u32 bufLen = inflated + 16;
	u8 *buf = (u8 *)calloc(1, bufLen);
	if (!buf) {
		return -1;
	}
	const u8 *src = bg + start + 4;
	if (vzipIs1173(src, stored)) {
		if (vzipInflate(src, stored, buf, bufLen, nullptr) <= 0) {
			free(buf);
			return -1;
		}
	} else {
		memcpy(buf, src, stored < bufLen ? stored : bufLen);
	}
	s32 rc = 0;
	if (preprocessBgSection2(buf, bufLen, count)) {
		for (u32 i = 0; i < count && rc == 0; i++) {
			u16 t;
			memcpy(&t, buf + 2 * i, 2);
			if (t <= QVSCENE_MAX_TEXNUM && s_bgSceneEnsureTexture(scene, t) < 0) {
				rc = -1;
			}
		}
	}
	free(buf);
	return rc;
}

void s_bgSceneDecodeTextures(qvscenario_bgscene_t *scene)
{
	for (u32 i = 0; i < scene->texture_count; i++) {
		qvscenario_bgtexture_t *t = &scene->textures[i];
		if (t->decoded || t->tga || t->png) {
			continue;
		}
		s32 w = 0, h = 0, alpha = 0;
		if (romExtractDecodeTextureImages(t->texnum, &t->tga, &t->tga_size, &t->png, &t->png_size, &w, &h, &alpha) == 0) {
			t->decoded = 1;
			t->width = (u32)w;
			t->height = (u32)h;
			t->has_alpha = alpha;
			scene->decoded_texture_count++;
		} else {
			scene->failed_texture_count++;
		}
	}
}

s32 s_buildBgVisualExports(const u8 *bg, u32 size, qvscenario_bgscene_t *scene)
{
	if (!scene || s_bgSceneInit(scene) != 0) {
		return -1;
	}
	std::lock_guard<std::mutex> hold(s_SceneLock);
	u8 *primary;
	u32 primarySize, count;
	const u8 *rooms;
	if (s_loadBgPrimary(bg, size, &primary, &primarySize, &rooms, &count) != 0) {
		return -1;
	}
	const u32 inflated = s_be32(bg);
	const u32 stored = s_be32(bg + 8);
	s32 rc = 0;
	for (u32 r = 1; r < count && rc == 0; r++) {
		const u8 *rec = rooms + (u64)BG_ROOM_NATIVE_SIZE * r;
		const u64 addr = s_le64(rec);
		const u8 *nextRec = rec + BG_ROOM_NATIVE_SIZE;
		const u64 next = r + 1 < count ? s_le64(nextRec) : 0;
		f32 pos[3];
		memcpy(pos, rec + 8, sizeof(pos));
		const s32 got = s_exportBgRoom(scene, bg, size, inflated, stored, addr, next, pos, r);
		if (got < 0) {
			rc = -1;
		} else if (got > 0) {
			scene->room_count++;
		}
	}
	free(primary);
	if (rc != 0) {
		return -1;
	}
	if (s_exportBgSection2Textures(scene, bg, size) != 0) {
		sysLogPrintf(LOG_WARNING, "ROMEXTRACT.QVSCENE: the section-2 texture list does not load");
	}
	s_bgSceneDecodeTextures(scene);
	if (s_bgSceneBuildSceneGlb(scene) != 0 || scene->tri_count == 0) {
		return -1;
	}
	return 0;
}

s32 s_buildBgPortalsJson(const u8 *bg, u32 size, qvscenario_textbuf_t *out, s32 *out_portal_count)
{
	*out_portal_count = 0;
	if (s_textbufAppend(out, "{\n  \"schema\": \"qv2.scenario.portals.v1\",\n  \"rows\": [\n") != 0) {
		return -1;
	}
	u8 *primary;
	u32 len, count;
	const u8 *rooms;
	if (s_loadBgPrimary(bg, size, &primary, &len, &rooms, &count) != 0) {
		return -1;
	}
	const u8 *portals = s_promoteRoomPtr(primary, len, s_le64(primary + 16), QVSCENE_BG_BASE);
	u32 n = 0;
	while (portals && n < QVSCENE_MAX_PORTALS && s_inBuf(primary, len, portals + 8 * (u64)n, BG_PORTAL_SIZE)
			&& (portals[8 * n] | portals[8 * n + 1] << 8) != 0) {
		n++;
	}
	if (n == 0) {
		free(primary);
		return s_textbufAppend(out, "  ]\n}\n") == 0 ? 0 : -1;
	}
	// Vertex blocks follow the terminating record; a portal takes the block whose number it names.
	std::vector<const u8 *> blockOf(n, nullptr);
	const u8 *p = portals + 8 * (u64)(n + 1);
	for (u32 number = 1; s_inBuf(primary, len, p, 16); number++) {
		const u8 c = p[0];
		if (c == 0 || c > QVSCENE_MAX_PORTAL_VERTICES) {
			break;
		}
		for (u32 i = 0; i < n; i++) {
			if ((u32)(portals[8 * i] | portals[8 * i + 1] << 8) == number) {
				blockOf[i] = p;
			}
		}
		p += 4 + 12 * (u32)c;
	}
	s32 rc = 0;
	for (u32 i = 0; i < n && rc == 0; i++) {
		const u8 *b = blockOf[i];
		if (!b || b[0] < 3 || b[0] > QVSCENE_MAX_PORTAL_VERTICES || !s_inBuf(primary, len, b, 4 + 12 * (u64)b[0])) {
			continue;
		}
		const u8 *rec = portals + 8 * i;
		rc = s_textbufAppendf(out,
				"%s    { \"portal_ref\": \"portal_%04u\", \"room_a\": \"room_%d\", \"room_b\": \"room_%d\", \"flags\": %u, "
				"\"vertices\": [",
				*out_portal_count ? ",\n" : "", i, s_s16(rec + 2), s_s16(rec + 4), rec[6]);
		for (u32 k = 0; rc == 0 && k < b[0]; k++) {
			f32 xyz[3];
			memcpy(xyz, b + 4 + 12 * k, sizeof(xyz));
			rc = s_textbufAppendf(out, "%s[%.6f, %.6f, %.6f]", k ? ", " : "", (double)xyz[0], (double)xyz[1], (double)xyz[2]);
		}
		if (rc == 0) {
			rc = s_textbufAppend(out, "] }");
			(*out_portal_count)++;
		}
	}
	free(primary);
	if (rc == 0) {
		rc = s_textbufAppend(out, "\n  ]\n}\n");
	}
	return rc == 0 ? 0 : -1;
}
