/*
 * Model definition loading from the catalog, in-place promotion and the
 * display-list rewrite, and validation.
 *
 * The rewrite works inside the one buffer the model was loaded into: the
 * stored lists, which lie last in the file, are moved to the end of the
 * buffer, and each is rewritten front to back (texture references become
 * load and tile commands) into the space the lists came from; the spare room
 * the load kept after the data is what the rewritten lists grow into. Each
 * list's output is bounded by the start of its own moved copy, so output
 * never overtakes the commands still to be read.
 *
 * Everything the file says is checked first: the list references must be
 * ascending segment-5 offsets inside the loaded size, every command of a
 * list must be a known opcode ending inside its list, vertex and colour
 * addresses must lie inside the node's vertex table or the data before the
 * lists, and texture configurations naming file offsets must point inside
 * the loaded data. A failed check refuses the model with a "MODELDEF:" line.
 */
#include "game/modeldef.h"

#include <stdio.h>
#include <string.h>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "assetcatalog_svc.h"
#include "fs.h"
#include "game/file.h"
#include "game/tex.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "system.h"

namespace {

// [SECTION] skeletons

/*
 * Placeholder skeletons (project values, copied from nothing): ids 0..79,
 * each mapping one part to itself, so a model naming any of them promotes
 * to a usable record until the real tables are installed.
 */
u8 s_placeholderThings[1][2] = {{0, 0}};
skeleton s_builtinSkeletons[MODELDEF_NUM_SKELETONS];
constexpr s16 SKEL_CHR_NUMBER = 9;
constexpr s16 SKEL_HUDPIECE_NUMBER = 42;
constexpr s16 SKEL_ROBOT_NUMBER = 52;
bool s_builtinReady;

void s_initBuiltin()
{
	if (s_builtinReady) {
		return;
	}
	for (s32 i = 0; i < MODELDEF_NUM_SKELETONS; i++) {
		s_builtinSkeletons[i].skel = (s16)i;
		s_builtinSkeletons[i].numthings = 1;
		s_builtinSkeletons[i].things = s_placeholderThings;
	}
	s_builtinReady = true;
}

const char *s_describe(asset_data_handle_t h, char *buf, s32 cap)
{
	const char *d = h.provider ? assetDescribe(h, buf, cap) : nullptr;
	return d ? d : "<none>";
}

// [SECTION] display-list checks

bool s_knownOpcode(u32 op)
{
	switch (op) {
	case GBI_POPMTX: case GBI_MTX: case GBI_MOVEMEM: case GBI_VTX: case GBI_DL: case GBI_COL:
	case GBI_SETFRAMEBUFFER_EXT: case GBI_SETFBTEXTURE_EXT: case GBI_INVALTEXCACHE_EXT:
	case GBI_TEXRECTWIDE_EXT: case GBI_FILLRECTWIDE_EXT: case GBI_SETGRAYSCALE_EXT:
	case GBI_EXTRAGEOMETRYMODE_EXT: case GBI_SETGRAYSCALECOLOR_EXT: case GBI_COPYFB_EXT:
	case GBI_IMAGERECT_EXT: case GBI_FLUSH_EXT: case GBI_CLEARDEPTH_EXT: case GBI_SETSUBPIXELOFS_EXT:
	case GBI_TRI4: case GBI_CLEARGEOMETRYMODE: case GBI_SETGEOMETRYMODE: case GBI_ENDDL:
	case GBI_SETOTHERMODE_L: case GBI_SETOTHERMODE_H: case GBI_TEXTURE: case GBI_MOVEWORD: case GBI_TRI1:
	case GBI_SETTEXNUM: case GBI_TEXRECT: case GBI_TEXRECTFLIP: case GBI_RDPLOADSYNC: case GBI_RDPPIPESYNC:
	case GBI_RDPTILESYNC: case GBI_SETSCISSOR: case GBI_RDPSETOTHERMODE: case GBI_LOADTLUT:
	case GBI_SETTILESIZE: case GBI_LOADBLOCK: case GBI_LOADTILE: case GBI_SETTILE: case GBI_FILLRECT:
	case GBI_SETFILLCOLOR: case GBI_SETFOGCOLOR: case GBI_SETPRIMCOLOR: case GBI_SETENVCOLOR:
	case GBI_SETCOMBINE: case GBI_SETTIMG: case GBI_SETZIMG: case GBI_SETCIMG:
		return true;
	}
	return false;
}

struct ListRef {
	modelnode *node;
	uintptr_t stored; // the stored reference (segment 5, flag bit 0)
	u32 off;
};

/* Bytes of the node's vertex table (segment 4 while its lists draw). */
u64 s_vertexBytes(modelnode *node)
{
	modelrodata *r = node->rodata;
	switch (node->type & 0xff) {
	case MODELNODETYPE_DL: return r->dl.numvertices > 0 ? (u64)r->dl.numvertices * sizeof(Vtx) : 0;
	case MODELNODETYPE_GUNDL: return r->gundl.numvertices > 0 ? (u64)r->gundl.numvertices * sizeof(Vtx) : 0;
	case MODELNODETYPE_STARGUNFIRE: return r->stargunfire.unk00 > 0 ? (u64)r->stargunfire.unk00 * 4 * sizeof(Vtx) : 0;
	}
	return 0;
}

/* The node's stored vertex table, or null. */
const Vtx *s_vertexTable(modelnode *node)
{
	switch (node->type & 0xff) {
	case MODELNODETYPE_DL: return node->rodata->dl.vertices;
	case MODELNODETYPE_GUNDL: return node->rodata->gundl.vertices;
	case MODELNODETYPE_STARGUNFIRE: return node->rodata->stargunfire.vertices;
	}
	return nullptr;
}

/* Why one stored list is refused, or null. first: start of the lists (data before it is vertices and colours). */
const char *s_checkList(const Gfx *cmds, u32 count, modelnode *node, u32 first, u32 *where)
{
	bool ended = false;
	u32 i = 0;
	while (i < count) {
		*where = i;
		const u32 w0 = (u32)cmds[i].words.w0;
		const uintptr_t w1 = cmds[i].words.w1;
		const u32 op = w0 >> 24;
		if ((u64)cmds[i].words.w0 >> 32) {
			return "command word above 32 bits";
		}
		if (!s_knownOpcode(op)) {
			return "unknown opcode";
		}
		const u32 span = gbiCommandSpan(op);
		if (i + span > count) {
			return "command runs past its list";
		}
		if (op == GBI_DL) {
			// Lists move during the rewrite: a call into the file would read moved data.
			return "display-list call inside a model";
		}
		if (op == GBI_VTX || op == GBI_COL || op == GBI_MTX || op == GBI_MOVEMEM) {
			if (w1 != 0) {
				if (!(w1 & 1) || (w1 >> 28) != 0) {
					return "address is not a segment address";
				}
				const u32 seg = (u32)(w1 >> 24) & 0xf;
				const u64 off = w1 & 0xfffffe;
				const u64 len = op == GBI_VTX ? (u64)((w0 & 0xffff) / sizeof(Vtx)) * sizeof(Vtx) : 1;
				if (seg == 4 && op == GBI_VTX) {
					if (off + len > s_vertexBytes(node)) {
						return "vertices outside the node's vertex table";
					}
				} else if (seg == 5 || seg == 6) {
					if (off + len > first) {
						return "data address outside the model's data";
					}
				} else if (seg != 3 && seg != 4) {
					return "address in an unknown segment";
				}
			}
		}
		if (gbiEndsList(w0)) {
			ended = true;
			break;
		}
		i += span;
	}
	return ended ? nullptr : "list without an end";
}

bool s_refuse(s32 filenum, const char *why, u32 at)
{
	sysLogPrintf(LOG_ERROR, "MODELDEF: file %d refused: %s at 0x%x", filenum, why, at);
	return false;
}

} // namespace

extern "C" {

skeleton *g_Skeletons;
s32 g_NumSkeletons;
/* The character skeleton: the installed table's record 9, unless one was installed on its own. Bodies are told
 * from other models by it (head spot, head attach, joints). */
skeleton *g_SkelChr;
/* The menu's HUD piece skeleton: the installed table's record 42. The menu preview tells the piece from other
 * models by it (its scrolling surface, turning part and projected point). */
skeleton *g_SkelHudPiece;
/* The robot skeleton: the installed table's record 52. The robot's arm guns tell a robot by it. */
skeleton *g_SkelRobot;

namespace {

skeleton *s_tableSkelChr; // what the table gave g_SkelChr last
skeleton *s_tableSkelHudPiece; // and g_SkelHudPiece
skeleton *s_tableSkelRobot; // and g_SkelRobot

skeleton *s_tableRecord(s16 number)
{
	for (s32 i = 0; i < g_NumSkeletons; i++) {
		if (g_Skeletons[i].skel == number) {
			return &g_Skeletons[i];
		}
	}
	return nullptr;
}

void s_takeSkeletons()
{
	skeleton *rec = s_tableRecord(SKEL_CHR_NUMBER);
	if (!g_SkelChr || g_SkelChr == s_tableSkelChr) {
		g_SkelChr = rec;
	}
	s_tableSkelChr = rec;
	// A record set on its own (by a test or a loader) stays until the table changes under it.
	rec = s_tableRecord(SKEL_HUDPIECE_NUMBER);
	if (!g_SkelHudPiece || g_SkelHudPiece == s_tableSkelHudPiece) {
		g_SkelHudPiece = rec;
	}
	s_tableSkelHudPiece = rec;
	rec = s_tableRecord(SKEL_ROBOT_NUMBER);
	if (!g_SkelRobot || g_SkelRobot == s_tableSkelRobot) {
		g_SkelRobot = rec;
	}
	s_tableSkelRobot = rec;
}

} // namespace

void modeldefSetSkeletons(skeleton *skeletons, s32 count)
{
	if (!skeletons) {
		s_initBuiltin();
		g_Skeletons = s_builtinSkeletons;
		g_NumSkeletons = MODELDEF_NUM_SKELETONS;
	} else {
		g_Skeletons = skeletons;
		g_NumSkeletons = count > 0 ? count : 0;
	}
	s_takeSkeletons();
}

// [SECTION] model table

/*
 * The model table's file numbers and scales are game data the program does
 * not carry: the built-in rows are project placeholders (copied from
 * nothing) -- no definition, no file, scale 4096 (1.0) so an object keeps
 * its authored size -- until a real table is installed.
 */
modelstate g_ModelStates[NUM_MODELSTATES];

void modeldefSetModelStates(const modelstate *rows, s32 count)
{
	const s32 n = !rows || count < 0 ? 0 : count > NUM_MODELSTATES ? NUM_MODELSTATES : count;
	for (s32 i = 0; i < NUM_MODELSTATES; i++) {
		g_ModelStates[i] = i < n ? rows[i] : modelstate{nullptr, 0, MODELDEF_PLACEHOLDER_SCALE};
	}
}

} // extern "C"

namespace {
[[maybe_unused]] const bool s_modelStatesReady = (modeldefSetModelStates(nullptr, 0), true);
} // namespace

extern "C" {

// [SECTION] promotion

void modelPromoteTypeToPointer(modeldef *def)
{
	if (!def) {
		return;
	}
	const uintptr_t id = (uintptr_t)def->skel;
	if (id > 0xffff) {
		return; // already a pointer
	}
	if (!g_Skeletons) {
		modeldefSetSkeletons(nullptr, 0);
	}
	for (s32 i = 0; i < g_NumSkeletons; i++) {
		if ((uintptr_t)(u16)g_Skeletons[i].skel == id) {
			def->skel = &g_Skeletons[i];
			return;
		}
	}
	// Never leave a small integer where readers expect a pointer.
	sysLogPrintf(LOG_WARNING, "MODELDEF: skeleton id %u matches no skeleton -- model has none", (u32)id);
	def->skel = nullptr;
}

s32 modeldefPromoteDisplayListsWithSizes(modeldef *def, s32 filenum, s32 allocsize, s32 loadedsize, u32 vma,
	uintptr_t base, texpool *pool, s32 reallocate, s32 update_fileinfo)
{
	if (!def || allocsize <= 0 || loadedsize <= 0) {
		return 1;
	}
	if (allocsize < loadedsize) {
		return s_refuse(filenum, "allocation smaller than the loaded data", (u32)allocsize);
	}
	u8 *const buf = (u8 *)base;

	std::vector<ListRef> lists;
	{
		modelnode *node = nullptr;
		Gfx *gdl = nullptr;
		for (;;) {
			modelIterateDisplayLists(def, &node, &gdl);
			if (!node || !gdl) {
				break;
			}
			const uintptr_t v = (uintptr_t)gdl;
			if ((v & ~(uintptr_t)0xffffff) != vma || (v & 0x6)) {
				return s_refuse(filenum, "display-list reference is not a model offset", (u32)v);
			}
			lists.push_back({node, v, (u32)(v & 0xfffffe)});
			if (lists.size() > MODEL_MAX_NODES * 3) {
				return s_refuse(filenum, "too many display lists", 0);
			}
		}
	}
	if (lists.empty()) {
		return 1;
	}
	const u32 first = lists[0].off;
	if (first < sizeof(modeldef) || first >= (u32)loadedsize) {
		return s_refuse(filenum, "first display list outside the loaded data", first);
	}
	for (size_t i = 1; i < lists.size(); i++) {
		if (lists[i].off <= lists[i - 1].off || lists[i].off >= (u32)loadedsize) {
			return s_refuse(filenum, "display lists out of order or outside the loaded data", lists[i].off);
		}
	}

	// Everything the lists leave in place must lie before them.
	const uintptr_t limit = base + first;
	if (def->numtexconfigs > 0 && (uintptr_t)(def->texconfigs + def->numtexconfigs) > limit) {
		return s_refuse(filenum, "texture configurations overlap the display lists", first);
	}
	for (const ListRef &l : lists) {
		const uintptr_t n = (uintptr_t)l.node, r = (uintptr_t)l.node->rodata;
		const u32 kind = l.node->type & 0xff;
		const size_t rsize = kind == MODELNODETYPE_STARGUNFIRE ? sizeof(modelrodata_stargunfire) : sizeof(modelrodata_dl);
		if (n + sizeof(modelnode) > limit || r + rsize > limit) {
			return s_refuse(filenum, "node data overlaps the display lists", (u32)(n - base));
		}
		const uintptr_t v = (uintptr_t)s_vertexTable(l.node);
		if (v && v + s_vertexBytes(l.node) > limit) {
			return s_refuse(filenum, "vertex table overlaps the display lists", (u32)(r - base));
		}
	}

	// Check every list in its stored place before anything moves.
	for (size_t i = 0; i < lists.size(); i++) {
		const u32 end = i + 1 < lists.size() ? lists[i + 1].off : (u32)loadedsize;
		u32 where = 0;
		if (const char *why = s_checkList((const Gfx *)(buf + lists[i].off), (end - lists[i].off) / sizeof(Gfx),
				lists[i].node, first, &where)) {
			return s_refuse(filenum, why, lists[i].off + where * (u32)sizeof(Gfx));
		}
	}
	for (s32 i = 0; i < def->numtexconfigs; i++) {
		const uintptr_t w = def->texconfigs[i].texturenum;
		if (w >= MODELDEF_TEXNUM_LIMIT && (w < vma || w - vma >= first)) {
			return s_refuse(filenum, "texture configuration outside the model's data", (u32)i);
		}
	}

	// Move the lists to the end of the buffer (overlapping ranges: memmove copies from the back).
	const u32 delta = (u32)(allocsize - loadedsize);
	if (delta) {
		memmove(buf + first + delta, buf + first, (size_t)loadedsize - first);
	}

	texLoadFromConfigs(def->texconfigs, def->numtexconfigs, pool, base - vma);

	u32 out = first;
	for (size_t i = 0; i < lists.size(); i++) {
		const u32 self = lists[i].off;
		const u32 end = i + 1 < lists.size() ? lists[i + 1].off : (u32)loadedsize;
		const u32 moved = self + delta;
		modelnode *node = lists[i].node;
		Gfx *dst = (Gfx *)(buf + out);
		modelNodeReplaceGdl(def, node, (Gfx *)lists[i].stored, dst);
		// Both passes may name the same list.
		modelNodeReplaceGdl(def, node, (Gfx *)lists[i].stored, dst);
		u8 *vtx = (node->type & 0xff) == MODELNODETYPE_DL ? (u8 *)node->rodata->dl.vertices : nullptr;
		const s32 written = texLoadFromGdl((const Gfx *)(buf + moved), (s32)(end - self), dst, (s32)(moved - out), pool, vtx);
		if (written < 0) {
			return s_refuse(filenum, "rewritten display lists outgrow the spare room", self);
		}
		out += (u32)written;
	}

	const u32 newsize = (out + 15) & ~15u;
	def->blocklen = newsize;
	if (update_fileinfo && filenum >= 0) {
		fileSetSize(filenum, buf, newsize, reallocate);
	} else if (reallocate) {
		mempRealloc(buf, (s32)newsize, MEMPOOL_STAGE);
	}
	return 1;
}

s32 modeldef0f1a7560(modeldef *def, s32 filenum, u32 vma, uintptr_t base, texpool *pool, s32 reallocate)
{
	return modeldefPromoteDisplayListsWithSizes(def, filenum, (s32)fileGetAllocationSize(filenum),
		fileGetLoadedSize(filenum), vma, base, pool, reallocate, 1);
}

s32 modeldefPromoteDisplayListsUsingSizes(modeldef *def, s32 filenum, s32 allocsize, s32 loadedsize, u32 vma,
	uintptr_t base, texpool *pool, s32 reallocate)
{
	return modeldefPromoteDisplayListsWithSizes(def, filenum, allocsize, loadedsize, vma, base, pool, reallocate, 0);
}

modeldef *modeldefValidateLoaded(modeldef *def, s32 source_filenum)
{
	if (!def) {
		return nullptr;
	}
	if (!def->rootnode || def->numparts > 500) {
		sysLogPrintf(LOG_ERROR, "MODELDEF: file %u loaded torn -- parts=%d root=%p scale=%.3f -- rejecting",
			(u32)source_filenum, def->numparts, (void *)def->rootnode, (double)def->scale);
		g_LoadType = 0;
		return nullptr;
	}
	if (!(def->scale > 0.0f)) {
		sysLogPrintf(LOG_WARNING, "MODELDEF: file %u loaded with degenerate scale %.3f -- clamping to 1.0",
			(u32)source_filenum, (double)def->scale);
		def->scale = 1.0f;
	}
	return def;
}

modeldef *modeldefFinalizeLoadedWithSizes(modeldef *def, s32 source_filenum, s32 allocsize, s32 loadedsize,
	const void *dst, texpool *pool, s32 update_fileinfo)
{
	if (!def || loadedsize < (s32)sizeof(modeldef) || allocsize < loadedsize) {
		sysLogPrintf(LOG_ERROR, "MODELDEF: file %d refused: loaded size %d of %d bytes", source_filenum, loadedsize,
			allocsize);
		g_LoadType = 0;
		return nullptr;
	}
	modelPromoteTypeToPointer(def);
	if (!modelPromoteOffsetsToPointers(def, MODEL_VMA, (uintptr_t)def, (u32)loadedsize)) {
		sysLogPrintf(LOG_ERROR, "MODELDEF: file %d refused: its nodes do not fit its %d bytes", source_filenum,
			loadedsize);
		g_LoadType = 0;
		return nullptr;
	}
	if (!modeldefPromoteDisplayListsWithSizes(def, source_filenum, allocsize, loadedsize, MODEL_VMA, (uintptr_t)def,
			pool, dst == nullptr, update_fileinfo)) {
		g_LoadType = 0;
		return nullptr;
	}
	// Instances size their per-node data from this.
	modelAllocateRwData(def);
	return modeldefValidateLoaded(def, source_filenum);
}

modeldef *modeldefFinalizeLoaded(modeldef *def, s32 source_filenum, const void *dst, texpool *pool)
{
	return modeldefFinalizeLoadedWithSizes(def, source_filenum, (s32)fileGetAllocationSize(source_filenum),
		fileGetLoadedSize(source_filenum), dst, pool, 1);
}

// [SECTION] sources

s32 modeldefPathEndsWithNoCase(const char *path, const char *suffix)
{
	if (!path || !suffix) {
		return 0;
	}
	const size_t pl = strlen(path), sl = strlen(suffix);
	if (sl > pl) {
		return 0;
	}
	const char *p = path + pl - sl;
	for (size_t i = 0; i < sl; i++) {
		char a = p[i], b = suffix[i];
		if (a >= 'A' && a <= 'Z') a = (char)(a - 'A' + 'a');
		if (b >= 'A' && b <= 'Z') b = (char)(b - 'A' + 'a');
		if (a != b) {
			return 0;
		}
	}
	return 1;
}

s32 modeldefTypeUsesLoadedModelPayload(u32 type)
{
	return type == ASSET_MODEL || type == ASSET_BODY || type == ASSET_HEAD ? 1 : 0;
}

void modeldefCatalogModelSourceHandle(asset_data_handle_t *out, s32 source_filenum)
{
	*out = source_filenum <= 0 ? asset_data_handle_t{} : catalogHandleByModelSourceFilenum(ASSET_MODEL, source_filenum);
}

const char *modeldefCatalogSourcePath(asset_data_handle_t handle)
{
	if (!handle.provider || handle.provider != fileProvider()) {
		return nullptr;
	}
	return fileProviderPath(handle);
}

s32 modeldefResolveExternalSourcePath(const char *source_path, char *out, s32 out_cap)
{
	if (!out || out_cap <= 0) {
		return 0;
	}
	out[0] = '\0';
	if (!source_path || !source_path[0]) {
		return 0;
	}
	if (modAssetCompilerIsExternalSource(source_path)) {
		snprintf(out, (size_t)out_cap, "%s", source_path);
		return 1;
	}
	if (modeldefPathEndsWithNoCase(source_path, ".qvmesh")) {
		static const char *const members[] = {"model.obj", "model.gltf", "model.glb"};
		for (const char *m : members) {
			char member[1025];
			const int n = snprintf(member, sizeof(member), "%s::%s", source_path, m);
			if (n < 0 || n >= (int)sizeof(member)) {
				return 0;
			}
			if (fsFileSize(member) > 0) {
				snprintf(out, (size_t)out_cap, "%s", member);
				return 1;
			}
		}
	}
	return 0;
}

void modeldefExternalCatalogSourceHandle(asset_data_handle_t *out, s32 source_filenum)
{
	asset_data_handle_t h;
	modeldefCatalogModelSourceHandle(&h, source_filenum);
	*out = asset_data_handle_t{};
	const char *path = modeldefCatalogSourcePath(h);
	char resolved[1025];
	if (path && modeldefResolveExternalSourcePath(path, resolved, (s32)sizeof(resolved))) {
		*out = h;
	}
}

namespace {
struct VisualScan {
	asset_data_handle_t want;
	const asset_entry *found;
};
} // namespace

const asset_entry *modeldefFindVisualSourceEntry(asset_data_handle_t handle, u32 *type_out)
{
	static const asset_type_e order[] = {ASSET_MODEL, ASSET_BODY, ASSET_HEAD, ASSET_PROP, ASSET_WEAPON, ASSET_VEHICLE};
	if (type_out) {
		*type_out = 0;
	}
	for (asset_type_e t : order) {
		const char *id = catalogIdBySourceHandle(t, handle);
		if (const asset_entry *e = id ? assetCatalogResolve(id) : nullptr) {
			if (type_out) {
				*type_out = (u32)t;
			}
			return e;
		}
	}
	const s32 n = assetCatalogGetPoolSize();
	for (s32 i = 0; i < n; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (!e) {
			continue;
		}
		const char *file = nullptr;
		switch (e->type) {
		case ASSET_WEAPON: file = e->ext.weapon.model_file; break;
		case ASSET_PROP: file = e->ext.prop.model_file; break;
		case ASSET_VEHICLE: file = e->ext.vehicle.model_file; break;
		default: break;
		}
		if (!file || !file[0]) {
			continue;
		}
		asset_data_handle_t h = catalogHandleForSourceFile(file);
		if (h.provider == handle.provider && h.opaque[0] == handle.opaque[0] && h.opaque[1] == handle.opaque[1]) {
			if (type_out) {
				*type_out = (u32)e->type;
			}
			return e;
		}
	}
	return nullptr;
}

modeldef *modeldefLoadExternalCatalogSource(asset_data_handle_t handle, s32 source_filenum)
{
	const char *path = modeldefCatalogSourcePath(handle);
	char resolved[1025];
	if (!modeldefResolveExternalSourcePath(path, resolved, (s32)sizeof(resolved))) {
		return nullptr;
	}
	u32 type = 0;
	const asset_entry *e = modeldefFindVisualSourceEntry(handle, &type);
	if (!e || type == 0) {
		sysLogPrintf(LOG_WARNING, "MODELDEF.SOURCE: external model source filenum=%d path=%s has no model-payload catalog id",
			source_filenum, path);
		return nullptr;
	}
	modeldef *def = nullptr;
	if (modeldefTypeUsesLoadedModelPayload(type)) {
		if (!catalogLoadTypedAsset((s32)type, e->id)) {
			sysLogPrintf(LOG_WARNING, "MODELDEF.SOURCE: catalog model source load failed type=%d filenum=%d id=%s path=%s",
				(s32)type, source_filenum, e->id, path);
			return nullptr;
		}
		def = catalogGetLoadedModeldef(e->id);
		if (!def) {
			sysLogPrintf(LOG_WARNING,
				"MODELDEF.SOURCE: catalog model source produced NULL modeldef type=%d filenum=%d id=%s path=%s",
				(s32)type, source_filenum, e->id, path);
			return nullptr;
		}
	} else {
		const char *kind = type == ASSET_WEAPON ? "weapon" : type == ASSET_VEHICLE ? "vehicle" : type == ASSET_PROP ? "prop" : "model";
		modasset_compiled_result res{};
		if (!modAssetCompilerCompileReadable(e, kind, resolved, &res) || !modAssetCompilerBuildModeldef(e, resolved, &def) ||
			!def) {
			sysLogPrintf(LOG_WARNING, "MODELDEF.SOURCE: visual model source conversion failed type=%d filenum=%d id=%s path=%s",
				(s32)type, source_filenum, e->id, resolved);
			return nullptr;
		}
	}
	g_LoadType = 0;
	sysLogPrintf(LOG_NOTE, "MODELDEF.SOURCE: loaded catalog model source type=%d filenum=%d id=%s path=%s", (s32)type,
		source_filenum, e->id, resolved);
	return def;
}

s32 modeldefRefuseRomSource(asset_data_handle_t handle, s32 source_filenum)
{
	if (handle.provider && handle.provider == romProvider()) {
		char buf[256];
		sysFatalError("CATALOG_CRITICAL: modeldef fileid=%d still resolves to %s; public .qvmesh source is required and "
			"ROM fallback is refused.",
			source_filenum, s_describe(handle, buf, (s32)sizeof(buf)));
	}
	return 0;
}

// [SECTION] loading

modeldef *modeldefLoadFromHandle(asset_data_handle_t *handle, s32 source_filenum, void *dst, s32 size, texpool *pool)
{
	g_LoadType = 6;
	if (!handle || !handle->provider) {
		char buf[256];
		sysLogPrintf(LOG_ERROR, "CATALOG_CRITICAL: modeldef handle source unsupported -- source_filenum=%d source=%s",
			source_filenum, handle ? s_describe(*handle, buf, (s32)sizeof(buf)) : "<none>");
		g_LoadType = 0;
		return nullptr;
	}
	asset_data_handle_t h = *handle;
	asset_data_handle_t ext;
	modeldefExternalCatalogSourceHandle(&ext, source_filenum);
	if (!assetHandleIsEmpty(ext)) {
		h = ext;
	}
	modeldefRefuseRomSource(h, source_filenum);

	char resolved[1025];
	if (modeldefResolveExternalSourcePath(modeldefCatalogSourcePath(h), resolved, (s32)sizeof(resolved))) {
		modeldef *def = modeldefLoadExternalCatalogSource(h, source_filenum);
		if (!def) {
			sysLogPrintf(LOG_ERROR,
				"CATALOG_CRITICAL: modeldef fileid=%d failed to load -- external source not activated through catalog lifecycle",
				source_filenum);
		}
		g_LoadType = 0;
		return def;
	}

	void *buf = dst ? assetLoadToAddr(h, ASSET_LOAD_METHOD_HEADROOM, dst, (u32)size)
	                : assetLoadToNew(h, ASSET_LOAD_METHOD_HEADROOM, 6);
	const s32 loaded = buf ? assetLoadGetLoadedSize(h) : 0;
	if (!buf || loaded <= 0) {
		sysLogPrintf(LOG_ERROR, "CATALOG_CRITICAL: modeldef fileid=%d failed to load -- asset not in catalog or ROM data missing",
			source_filenum);
		g_LoadType = 0;
		return nullptr;
	}
	const s32 allocsize = dst ? size : (s32)(((u32)loaded + 32) & ~15u) + 0x8000;
	modeldef *def = modeldefFinalizeLoadedWithSizes((modeldef *)buf, source_filenum, allocsize, loaded, dst, pool, 0);
	g_LoadType = 0;
	return def;
}

modeldef *modeldefLoadToNewFromHandle(asset_data_handle_t handle, s32 source_filenum)
{
	return modeldefLoadFromHandle(&handle, source_filenum, nullptr, 0, nullptr);
}

modeldef *modeldefLoad(u32 fileid, u8 *dst, s32 size, texpool *pool)
{
	asset_data_handle_t h;
	modeldefCatalogModelSourceHandle(&h, (s32)fileid);
	if (assetHandleIsEmpty(h)) {
		sysLogPrintf(LOG_ERROR,
			"CATALOG_CRITICAL: modeldef fileid=%d failed to load -- no catalog model source handle; ROM fallback refused",
			(s32)fileid);
		g_LoadType = 0;
		return nullptr;
	}
	return modeldefLoadFromHandle(&h, (s32)fileid, dst, size, pool);
}

modeldef *modeldefLoadToNew(u32 fileid)
{
	return modeldefLoad(fileid, nullptr, 0, nullptr);
}

modeldef *modeldefLoadToAddr(u32 fileid, u8 *dst, s32 size)
{
	return modeldefLoad(fileid, dst, size, nullptr);
}

} // extern "C"
