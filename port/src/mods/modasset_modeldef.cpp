/*
 * Generated model definitions: a native modeldef built from an external
 * OBJ, glTF or GLB source, drawn, animated and hit-tested like a ROM model.
 *
 * A build parses the source, checks that every coordinate fits the native
 * 16-bit vertex format, applies the "model.mtl" sidecar of the source's
 * archive, then either builds the node hierarchy its sidecars describe
 * (modasset_hierarchy.cpp) or, without "model.nodes.json", a flat model:
 * one display list holding every triangle under a root node, arranged in
 * one of a few fixed layouts for known skeletons. Vertices are never
 * shared: triangle i owns vertices 3i..3i+2. A translucent material of the
 * sidecar gets a colour of its own in the vertex colour table and is drawn
 * in the blended surface mode (no depth writes). A model of no skeleton has
 * its list inside its box, so that shots find its triangles.
 *
 * Every built record is kept in a registry chain, so the game can tell a
 * generated definition from a loaded one (modAssetCompilerModeldefIsGenerated)
 * until it is freed. The registry takes a lock (the catalog may build on its
 * boot workers); the render audit belongs to the thread that draws.
 *
 * Skeleton symbols name the skeleton records of the installed skeleton
 * table by their skeleton number; SKEL_HEAD has no record and stands as the
 * bare number 13 in a definition's skeleton field.
 *
 * [SECTION] registry
 * [SECTION] skeleton symbols
 * [SECTION] metadata
 * [SECTION] display-list helpers
 * [SECTION] integer-native boundary
 * [SECTION] flat build
 * [SECTION] entry points
 * [SECTION] render audit
 */
#include "modasset_modeldef_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <vector>

#include "assetcatalog_svc.h"
#include "fs.h"
#include "game/tex.h"
#include "lib/anim.h"
#include "modasset_compiler.h"
#include "system.h"

/* The installed skeleton table (the stage data's model loader); absent in programs without it. */
extern "C" skeleton *g_Skeletons __attribute__((weak));
// A weak symbol that the program does not define has a null address. The lookups below therefore
// test &g_Skeletons, &g_NumSkeletons and &g_SkelChr before they read the variables themselves.
extern "C" s32 g_NumSkeletons __attribute__((weak));
extern "C" skeleton *g_SkelChr __attribute__((weak));
extern "C" void modeldefSetSkeletons(skeleton *skeletons, s32 count) __attribute__((weak));

// [SECTION] registry

namespace {

// The catalog may activate models from its boot workers: the chain takes a lock.
std::mutex s_RegistryMutex;
// Head of a singly linked chain through record->next, newest record first. Read or change it only
// with s_RegistryMutex held.
generated_modeldef *s_GeneratedModeldefs;

} // namespace

// Pushes the record on the front of the chain. The record must not be in the chain already:
// registering the head twice would point its next at itself, and the searches below would not end.
void generatedModeldefRegister(generated_modeldef *record)
{
	std::lock_guard<std::mutex> lock(s_RegistryMutex);
	record->next = s_GeneratedModeldefs;
	s_GeneratedModeldefs = record;
}

// Walks the address of each link instead of the records, so that removing the head needs no case
// of its own. A record that is not in the chain is left as it is.
void generatedModeldefUnregister(generated_modeldef *record)
{
	std::lock_guard<std::mutex> lock(s_RegistryMutex);
	for (generated_modeldef **at = &s_GeneratedModeldefs; *at; at = &(*at)->next) {
		if (*at == record) {
			*at = record->next;
			record->next = nullptr;
			return;
		}
	}
}

// Compares addresses only and does not read through def, so it can be asked about a definition of
// another kind. A null def gives null. The lock covers just the search, so the caller must see to
// it that the record is not freed while it uses the result.
generated_modeldef *generatedModeldefOwner(const modeldef *def)
{
	std::lock_guard<std::mutex> lock(s_RegistryMutex);
	for (generated_modeldef *r = s_GeneratedModeldefs; def && r; r = r->next) {
		if (&r->def == def) {
			return r;
		}
	}
	return nullptr;
}

// The zero fill matters: a build that fails half way hands the record to s_freeRecord, which
// relies on unset pointers being null. The memory must come from the malloc family, as it goes
// back through free.
generated_modeldef *generatedModeldefAlloc(void)
{
	return (generated_modeldef *)calloc(1, sizeof(generated_modeldef));
}

// [SECTION] skeleton symbols

namespace {

// One row ties a symbol to its skeleton number. The lookups search the rows in both directions, so
// symbols and numbers must each stay unique.
struct SkeletonSymbol {
	const char *symbol;
	s16 number;
	bool record; /* false: no record, the number stands in the pointer */
};

// The bound must equal the number of rows: with fewer rows the rest would be zeroed, and their
// null symbol would reach strcmp. Names made of two hexadecimal digits carry their number in that
// base, so SKEL_11 is 17, not 11.
const SkeletonSymbol kSkeletonSymbols[80] = {
	{"SKEL_CHR", 9, true}, {"SKEL_CLASSICGUN", 7, true}, {"SKEL_06", 6, true}, {"SKEL_UZI", 5, true},
	{"SKEL_BASIC", 2, true}, {"SKEL_HEAD", 13, false}, {"SKEL_CCTV", 15, true}, {"SKEL_WINDOWEDDOOR", 16, true},
	{"SKEL_11", 17, true}, {"SKEL_12", 18, true}, {"SKEL_13", 19, true}, {"SKEL_TERMINAL", 20, true},
	{"SKEL_CIHUB", 21, true}, {"SKEL_AUTOGUN", 22, true}, {"SKEL_17", 23, true}, {"SKEL_18", 24, true},
	{"SKEL_19", 25, true}, {"SKEL_0A", 10, true}, {"SKEL_0B", 11, true}, {"SKEL_CASING", 8, true},
	{"SKEL_CHRGUN", 3, true}, {"SKEL_0C", 12, true}, {"SKEL_JOYPAD", 4, true}, {"SKEL_21", 33, true},
	{"SKEL_LIFT", 27, true}, {"SKEL_ZOZEVO", 28, true}, {"SKEL_LOGO", 29, true}, {"SKEL_QVLOGO", 30, true},
	{"SKEL_HOVERBIKE", 31, true}, {"SKEL_JUMPSHIP", 50, true}, {"SKEL_20", 32, true}, {"SKEL_22", 34, true},
	{"SKEL_LAPTOPGUN", 35, true}, {"SKEL_K7AVENGER", 36, true}, {"SKEL_CHOPPER", 39, true},
	{"SKEL_RADUVU2", 37, true}, {"SKEL_KNIFE", 38, true}, {"SKEL_DRZUDEDO", 40, true}, {"SKEL_ROPE", 41, true},
	{"SKEL_VOZ150", 70, true}, {"SKEL_BANNER", 51, true}, {"SKEL_DRAGON", 71, true},
	{"SKEL_VUDAVARIRUD", 72, true}, {"SKEL_ROCKET", 73, true}, {"SKEL_4A", 74, true}, {"SKEL_SHOTGUN", 75, true},
	{"SKEL_VAZADIRO", 76, true}, {"SKEL_4D", 77, true}, {"SKEL_REAPER", 78, true}, {"SKEL_DROPSHIP", 79, true},
	{"SKEL_VERAVO", 100, true}, {"SKEL_DEVASTATOR", 101, true}, {"SKEL_ROBOT", 52, true},
	{"SKEL_PISTOL", 102, true}, {"SKEL_AR34", 103, true}, {"SKEL_MAGNUM", 104, true},
	{"SKEL_SLAYERROCKET", 105, true}, {"SKEL_CYCLONE", 106, true}, {"SKEL_SNIPERRIFLE", 107, true},
	{"SKEL_TRANQUILIZER", 108, true}, {"SKEL_CROSSBOW", 109, true}, {"SKEL_HUDPIECE", 42, true},
	{"SKEL_TIMEDPROXYMINE", 110, true}, {"SKEL_ZEVIDIZ", 111, true}, {"SKEL_VUZIVERO", 112, true},
	{"SKEL_HAND", 250, true}, {"SKEL_RCP120", 113, true}, {"SKEL_SKSHUTTLE", 69, true}, {"SKEL_LASER", 114, true},
	{"SKEL_ORRANUFO", 68, true}, {"SKEL_GRENADE", 115, true}, {"SKEL_CABLECAR", 60, true},
	{"SKEL_SUBMARINE", 67, true}, {"SKEL_TARGET", 140, true}, {"SKEL_ECMMINE", 116, true},
	{"SKEL_UPLINK", 117, true}, {"SKEL_VOSSIKLOGO", 44, true}, {"SKEL_WIREFENCE", 200, true},
	{"SKEL_REMOTEMINE", 118, true}, {"SKEL_BB", 187, true},
};

/* The installed record of a skeleton number; the body skeleton may be installed on its own. */
skeleton *s_recordForNumber(s16 number)
{
	// A model built before any console model was promoted finds the table not yet installed.
	if (&g_Skeletons && !g_Skeletons && modeldefSetSkeletons) {
		modeldefSetSkeletons(nullptr, 0);
	}
	// Number 9 is answered from g_SkelChr first, so a body gets its skeleton even when the table
	// is absent or has no such row.
	if (number == 9 && &g_SkelChr && g_SkelChr) {
		return g_SkelChr;
	}
	// Tested after the install attempt, which may have left the table unset. The addresses come
	// first because reading an undefined weak variable would fault.
	if (!&g_Skeletons || !&g_NumSkeletons || !g_Skeletons) {
		return nullptr;
	}
	for (s32 i = 0; i < g_NumSkeletons; i++) {
		if (g_Skeletons[i].skel == number) {
			return &g_Skeletons[i];
		}
	}
	return nullptr;
}

// Tells a bare number from a real record by its size: (skeleton *)13 is a number, an address of
// 0x10000 or more is a record. Ask this before reading skel->skel, which would otherwise read at
// address 13. Null also counts as a number, so callers test for null first.
bool s_isNumber(const void *skel)
{
	return (uintptr_t)skel < 0x10000;
}

} // namespace

extern "C" {

// The record flag plays no part here, so 13 gives SKEL_HEAD. An unknown number gives null.
const char *modAssetCompilerSkeletonSymbolForId(s16 id)
{
	for (const SkeletonSymbol &row : kSkeletonSymbols) {
		if (row.number == id) {
			return row.symbol;
		}
	}
	return nullptr;
}

// Takes both forms a definition's skeleton field can hold, a bare number or a record, and gives
// null for null or for a skeleton the table does not list.
const char *modAssetCompilerSkeletonSymbolForPointer(const void *skel)
{
	if (!skel) {
		return nullptr;
	}
	if (s_isNumber(skel)) {
		return modAssetCompilerSkeletonSymbolForId((s16)(uintptr_t)skel);
	}
	const s16 number = ((const skeleton *)skel)->skel;
	for (const SkeletonSymbol &row : kSkeletonSymbols) {
		// A record matches by its address or by its own number, so one that lies outside the
		// installed table is still named. Rows without a record are passed over: a real record
		// numbered 13 is not called SKEL_HEAD.
		if (row.record && (s_recordForNumber(row.number) == skel || row.number == number)) {
			return row.symbol;
		}
	}
	return nullptr;
}

// Null means either an unknown symbol or a known one whose record is not installed. SKEL_HEAD
// gives the value 13 as a pointer, which must not be dereferenced. The comparison is
// case-sensitive.
skeleton *modAssetCompilerSkeletonForSymbol(const char *symbol)
{
	if (!symbol || !symbol[0]) {
		return nullptr;
	}
	for (const SkeletonSymbol &row : kSkeletonSymbols) {
		if (strcmp(row.symbol, symbol) == 0) {
			return row.record ? s_recordForNumber(row.number) : (skeleton *)(uintptr_t)row.number;
		}
	}
	return nullptr;
}

} // extern "C"

// Null when no record of number 9 is installed; the flat build then stores a null skeleton in the
// body's definition.
skeleton *generatedModeldefChrSkeleton(void)
{
	return s_recordForNumber(9);
}

// Answers by skeleton number; null and bare numbers give 0, since there is no record to read.
s32 generatedModeldefPreserveGunDlType(const skeleton *skel)
{
	if (!skel || s_isNumber(skel)) {
		return 0;
	}
	const s32 n = skel->skel;
	// The ranges have gaps that matter: 74, 77 and 79 are in the symbol table too but give 0, so
	// joining 70 to 79 into one range would change the answer for them.
	return n == 250 || n == 5 || n == 7 || (n >= 35 && n <= 38) || (n >= 70 && n <= 73) || n == 75 || n == 76 ||
		n == 78 || (n >= 100 && n <= 118);
}

namespace {

// A null skeleton has no symbol and gives false, so the layout tests of the flat build can call
// this without a check of their own.
bool s_hasSymbol(const skeleton *skel, const char *symbol)
{
	const char *s = modAssetCompilerSkeletonSymbolForPointer(skel);
	return s && strcmp(s, symbol) == 0;
}

} // namespace

// [SECTION] metadata

extern "C" {

// Replaces what follows the last "::" with member: "a.zip::models/gun.obj" and "mesh.ini" give
// "a.zip::mesh.ini", at the root of the archive and not beside the model. With nested archives the
// innermost one is used.
s32 generatedModeldefMetadataPath(const char *sourcePath, const char *member, char *out, size_t size)
{
	if (out && size) {
		out[0] = '\0';
	}
	if (!sourcePath || !member || !out || !size) {
		return 0;
	}
	const char *last = nullptr;
	// Advancing by one character lets overlapping matches count: in "a:::b" the last separator
	// found starts at index 2.
	for (const char *p = strstr(sourcePath, "::"); p; p = strstr(p + 1, "::")) {
		last = p;
	}
	// A path without a separator, or with nothing before it, has no archive to hold sidecars.
	if (!last || last == sourcePath) {
		return 0;
	}
	const int n = snprintf(out, size, "%.*s::%s", (int)(last - sourcePath), sourcePath, member);
	// snprintf returns the length it wanted to write, so n >= size means the path was cut. It is
	// emptied so that no one opens a shortened path.
	if (n < 0 || (size_t)n >= size) {
		out[0] = '\0';
		return 0;
	}
	return 1;
}

// A loose scan instead of a parser, so that one routine reads both JSON and ini text:
// "skeleton_symbol": "SKEL_CCTV" and skeleton_symbol = SKEL_CCTV both give SKEL_CCTV. The first
// occurrence of the key decides. On failure out is left untouched.
s32 generatedModeldefReadStringValue(const char *text, const char *key, char *out, size_t size)
{
	if (!text || !key || !key[0] || !out || size < 2) {
		return 0;
	}
	const char *at = strstr(text, key);
	if (!at) {
		return 0;
	}
	// In JSON the key's closing quote still follows here; moving on to the separator steps over
	// it.
	const char *sep = at + strlen(key);
	while (*sep && *sep != ':' && *sep != '=') {
		sep++;
	}
	if (!*sep) {
		return 0;
	}
	const char *p = sep + 1;
	while (*p == ' ' || *p == '\t' || *p == '"') {
		p++;
	}
	const char *end = p;
	// A comma ends a value even inside quotes. A closing brace does not: a last JSON member such
	// as 0.5} is returned with the brace, which strtod ignores when the scale is read.
	while (*end && *end != '"' && *end != '\n' && *end != '\r' && *end != ',') {
		end++;
	}
	while (end > p && (end[-1] == ' ' || end[-1] == '\t')) {
		end--;
	}
	// An empty value counts as absent, so the callers go on to the next sidecar.
	if (end == p) {
		return 0;
	}
	size_t n = (size_t)(end - p);
	// A value that is too long is cut and still reported as found; a buffer of 64 holds 63
	// characters.
	if (n > size - 1) {
		n = size - 1;
	}
	memcpy(out, p, n);
	out[n] = '\0';
	return 1;
}

} // extern "C"

// Returns a malloc copy that the caller frees, or null when the sidecar is absent, empty or cannot
// be loaded. The length does not count the terminator.
char *generatedModeldefLoadSidecar(const char *sourcePath, const char *member, size_t *outLen)
{
	if (outLen) {
		*outLen = 0;
	}
	char path[2100];
	// Most sidecars are optional: ask before loading, so an absent one is not reported as a missing file.
	if (!generatedModeldefMetadataPath(sourcePath, member, path, sizeof(path)) || fsFileSize(path) <= 0) {
		return nullptr;
	}
	u32 size = 0;
	void *bytes = modAssetCompilerLoadSource(path, &size);
	if (!bytes) {
		return nullptr;
	}
	// The loader reports only a size, while the readers use strstr and strlen, so the text is
	// copied into a buffer with one more byte for the terminator.
	char *text = (char *)malloc((size_t)size + 1);
	if (text) {
		memcpy(text, bytes, size);
		text[size] = '\0';
		if (outLen) {
			*outLen = size;
		}
	}
	free(bytes);
	return text;
}

namespace {

char *s_loadSidecarText(const char *sourcePath, const char *member)
{
	return generatedModeldefLoadSidecar(sourcePath, member, nullptr);
}

// Loads and frees the sidecar on each call, so nothing is cached between keys. When it is missing,
// text is null, which free accepts.
bool s_metadataValue(const char *sourcePath, const char *member, const char *key, char *out, size_t size)
{
	char *text = s_loadSidecarText(sourcePath, member);
	const bool ok = text && generatedModeldefReadStringValue(text, key, out, size);
	free(text);
	return ok;
}

} // namespace

// The manifest comes before mesh.ini, the reverse of the order used for the scale. A symbol that
// resolves to null does not end the search: the other sidecar gets its turn.
skeleton *generatedModeldefSkeletonFromMetadata(const char *sourcePath)
{
	for (const char *member : {"_meta/manifest.json", "mesh.ini"}) {
		char symbol[64];
		if (s_metadataValue(sourcePath, member, "skeleton_symbol", symbol, sizeof(symbol))) {
			if (skeleton *skel = modAssetCompilerSkeletonForSymbol(symbol)) {
				return skel;
			}
		}
	}
	return nullptr;
}

// Here mesh.ini wins over the manifest. When neither gives a usable number the scale is 1.
f32 generatedModeldefScaleFromMetadata(const char *sourcePath)
{
	for (const char *member : {"mesh.ini", "_meta/manifest.json"}) {
		char value[64];
		if (s_metadataValue(sourcePath, member, "model_scale", value, sizeof(value))) {
			char *end = nullptr;
			const double v = strtod(value, &end); // the program runs in the C locale
			// Each test turns away another kind of value: end == value means there was no number
			// at all, v > 0 is false for zero, negatives and NaN, and the upper bound stops
			// infinity. A refused value leads on to the next sidecar.
			if (end != value && v > 0 && v < 1e9) {
				return (f32)v;
			}
		}
	}
	return 1.0f;
}

// [SECTION] display-list helpers

s16 generatedClampToS16(f32 value)
{
	// NaN is the one value that differs from itself. It has to be caught first, because both range
	// tests below are false for it and converting it to s16 is undefined.
	if (!(value == value)) {
		return 0;
	}
	if (value > 32767.0f) {
		return 32767;
	}
	if (value < -32768.0f) {
		return -32768;
	}
	// Halves round away from zero, 2.5 to 3 and -2.5 to -3, so mirrored coordinates stay mirrored.
	// s_quantize must round the same way, as its check stands for the values stored here.
	const f32 r = value < 0 ? -floorf(-value + 0.5f) : floorf(value + 0.5f);
	return (s16)(r > 32767.0f ? 32767.0f : r < -32768.0f ? -32768.0f : r);
}

void generatedGfx(Gfx *out, u32 w0, u32 w1)
{
	out->words.w0 = w0;
	out->words.w1 = w1;
}

// Rewrites the second cycle of a combine command in place, so that the alpha is scaled by the
// environment colour. A command with another top byte than 0xFC is left alone.
void generatedFadingCombine(Gfx *cmd)
{
	const u32 w0 = (u32)cmd->words.w0, w1 = (u32)cmd->words.w1;
	if ((w0 >> 24) != 0xFC) {
		return;
	}
	// Second cycle: colour (0 - 0) * 0 + combined; alpha (combined - 0) * environment + 0.
	const u32 cycle2w0 = 15u << 5 | 31u;
	const u32 cycle2w1 = 15u << 24 | 0u << 21 | 5u << 18 | 0u << 6 | 7u << 3 | 7u;
	// The masks clear exactly the bits the new values fill, the low nine of the first word and
	// bits 18 to 27 and 0 to 8 of the second, so the first cycle keeps its settings.
	generatedGfx(cmd, (w0 & ~0x1FFu) | cycle2w0, (w1 & ~(0x0FFC01FFu)) | cycle2w1);
}

// The textured flag carries the state of the list from one call to the next and must start false.
// A textured material appends three commands, even after another textured one; an untextured one
// appends two when the texture was on and none otherwise. The flat build's reserve counts on three
// at most.
void generatedAppendMaterialSwitch(std::vector<Gfx> *work, const obj_material *material, bool *textured)
{
	Gfx g;
	if (material && objMaterialHasTexture(material)) {
		// The list starts with the texture off (at zero scale) and shade-only, and the loader only sets the level
		// count of the texture command before the selection: the texture is turned on at full scale here, and the
		// combiner that reads its texel follows.
		generatedGfx(&g, 0xBB000001u, 0xFFFFFFFFu);
		work->push_back(g);
		generatedTextureCommand(material, &g);
		work->push_back(g);
		generatedTextureCombine(material, &g);
		work->push_back(g);
		*textured = true;
	} else if (*textured) {
		// These are the same two states the flat build writes at the head of its list, so
		// untextured triangles look alike wherever they stand in the order.
		generatedGfx(&g, 0xBB000000u, 0);
		work->push_back(g);
		generatedGfx(&g, 0xFCFFFFFFu, 0xFFFE793Cu);
		work->push_back(g);
		*textured = false;
	}
}

// Fills three vertices, one for each corner, so out must have room for them. A corner without a
// texture coordinate keeps s and t at the zeros of the memset.
void generatedFillTriangleVertices(const obj_mesh *mesh, const obj_triangle *tri, Vtx *out)
{
	const s32 corners[3] = {tri->a, tri->b, tri->c};
	const s32 uvs[3] = {tri->ta, tri->tb, tri->tc};
	for (s32 k = 0; k < 3; k++) {
		Vtx &v = out[k];
		memset(&v, 0, sizeof(v));
		if (corners[k] >= 0 && corners[k] < mesh->vertex_count) {
			const obj_vertex &p = mesh->vertices[corners[k]];
			v.x = generatedClampToS16(p.x);
			v.y = generatedClampToS16(p.y);
			v.z = generatedClampToS16(p.z);
		}
		v.flags = 0;
		v.colour = 255;
		const obj_texcoord *uv = objMeshTexcoord(mesh, uvs[k]);
		if (uv) {
			// Texture coordinates are stored in 1/32 units with the vertical axis turned over: u
			// 0.5 and v 0.25 give s 16 and t 24. The boundary check tests these same two formulas;
			// if one changes, the other must follow, or large values would be clamped here
			// unnoticed.
			v.s = generatedClampToS16(32.0f * uv->u);
			v.t = generatedClampToS16(32.0f * (1.0f - uv->v));
		}
	}
}

// Packs the material's texture fields into the two command words. Each field is masked to its
// width, so a large value cannot spill into its neighbour; a texture number keeps its low 12 bits.
void generatedTextureCommand(const obj_material *m, Gfx *out)
{
	u32 w0 = 0xC0000000u;
	w0 |= ((u32)m->smode & 3) << 22;
	w0 |= ((u32)m->tmode & 3) << 20;
	w0 |= ((u32)m->offset & 3) << 18;
	w0 |= ((u32)m->shifts & 0xF) << 14;
	w0 |= ((u32)m->shiftt & 0xF) << 10;
	w0 |= m->flag ? 0x200u : 0;
	// Negative stands for unset here and for the secondary texture. It is turned into 0 first,
	// because masking -1 would give 7 here and 0xFFF there.
	w0 |= m->subcmd < 0 ? 0 : (u32)m->subcmd & 7;
	u32 w1 = ((u32)m->min & 0xFF) << 24;
	w1 |= m->secondary_texture_num < 0 ? 0 : ((u32)m->secondary_texture_num & 0xFFF) << 12;
	w1 |= (u32)m->texture_num & 0xFFF;
	generatedGfx(out, w0, w1);
}

void generatedTextureCombine(const obj_material *m, Gfx *out)
{
	// The one-cycle words of the texture selection's table: intensity textures keep the shade's alpha.
	texLoadFromTextureNum(m->texture_num, nullptr);
	const tex *t = texFindInPool(m->texture_num, nullptr);
	// The format is known only once the texture is in the pool, hence the load before the lookup.
	// A texture that is not found takes the second pair of words.
	if (t && t->gbiformat == 4) {
		generatedGfx(out, 0xFC127E24u, 0xFFFFF9FCu);
	} else {
		generatedGfx(out, 0xFC121824u, 0xFF33FFFFu);
	}
}

// Turns the work list into the final one, in memory the caller frees. Without textures it is a
// plain copy; with them texLoadFromGdl writes an expanded list into a buffer of finalCap commands.
// Null means failure, and outExpandBytes then still holds the size the expansion reported, if it
// ran, for the caller's log.
Gfx *generatedFinishList(const Gfx *work, size_t workCount, s32 textured, size_t finalCap, Vtx *vertices,
	size_t *outBytes, s32 *outExpandBytes)
{
	*outBytes = 0;
	*outExpandBytes = 0;
	if (!textured) {
		Gfx *list = (Gfx *)malloc(workCount * sizeof(Gfx));
		if (list) {
			memcpy(list, work, workCount * sizeof(Gfx));
			*outBytes = workCount * sizeof(Gfx);
		}
		return list;
	}
	// Both sizes are passed on as s32 byte counts, so neither may exceed the largest s32.
	if (finalCap > 0x7FFFFFFF / sizeof(Gfx) || workCount * sizeof(Gfx) > 0x7FFFFFFF) {
		return nullptr;
	}
	Gfx *list = (Gfx *)calloc(finalCap, sizeof(Gfx));
	if (!list) {
		return nullptr;
	}
	const s32 cap = (s32)(finalCap * sizeof(Gfx));
	const s32 bytes = texLoadFromGdl(work, (s32)(workCount * sizeof(Gfx)), list, cap, nullptr, (u8 *)vertices);
	*outExpandBytes = bytes;
	// A count of zero or less, or one beyond the buffer, is a failed expansion; the list is
	// dropped, not handed out cut short.
	if (bytes <= 0 || bytes > cap) {
		free(list);
		return nullptr;
	}
	*outBytes = (size_t)bytes;
	return list;
}

// [SECTION] integer-native boundary

namespace {

// Rounds as generatedClampToS16 does but refuses what that would clamp: 32767.25 becomes 32767 and
// passes, 32767.5 rounds to 32768 and fails. This way an oversized model is rejected instead of
// being flattened at the limits.
bool s_quantize(f32 value, s32 *out)
{
	if (!modAssetFloatIsFinite(value)) {
		return false;
	}
	const double r = value < 0 ? -floor(-(double)value + 0.5) : floor((double)value + 0.5);
	if (r < -32768.0 || r > 32767.0) {
		return false;
	}
	*out = (s32)r;
	return true;
}

} // namespace

// Returns 1 when the mesh fits, or 0 with the reason in mesh->error. Both builds come after it and
// clamp without a message, so it is the step that reports an overflow. The mesh's coordinates are
// not changed.
extern "C" s32 validateGeneratedMeshIntegerNativeBoundary(obj_mesh *mesh, const char *sourcePath)
{
	const char *src = sourcePath ? sourcePath : "(null)";
	// Each vertex is quantised once; the triangles below read the table (a vertex is shared by some six).
	s32 *quant = (s32 *)malloc(sizeof(s32) * 3 * (size_t)(mesh->vertex_count > 0 ? mesh->vertex_count : 1));
	// The size is taken for at least one vertex because malloc(0) may return null, which would
	// pass for a lack of memory here.
	if (!quant) {
		snprintf(mesh->error, sizeof(mesh->error), "mesh_native_alloc_failed");
		return 0;
	}
	for (s32 i = 0; i < mesh->vertex_count; i++) {
		const obj_vertex &v = mesh->vertices[i];
		s32 *q = quant + 3 * (size_t)i;
		if (!s_quantize(v.x, &q[0]) || !s_quantize(v.y, &q[1]) || !s_quantize(v.z, &q[2])) {
			free(quant);
			snprintf(mesh->error, sizeof(mesh->error), "mesh_native_coord_overflow");
			sysLogPrintf(LOG_WARNING,
				"MODASSET.COMPILER: mesh integer-native conversion rejected source=%s vertex=%d coord=(%g,%g,%g)", src,
				i, (double)v.x, (double)v.y, (double)v.z);
			return 0;
		}
	}
	for (s32 i = 0; i < mesh->texcoord_count; i++) {
		const obj_texcoord &t = mesh->texcoords[i];
		s32 q;
		// Tests the stored form, not the raw value: u 1023 gives 32736 and fits, u 1024 gives
		// 32768 and is refused.
		if (!s_quantize(32.0f * t.u, &q) || !s_quantize(32.0f * (1.0f - t.v), &q)) {
			free(quant);
			snprintf(mesh->error, sizeof(mesh->error), "mesh_native_uv_overflow");
			sysLogPrintf(LOG_WARNING,
				"MODASSET.COMPILER: mesh integer-native conversion rejected source=%s texcoord=%d uv=(%g,%g)", src, i,
				(double)t.u, (double)t.v);
			return 0;
		}
	}
	s32 collapsed = 0;
	for (s32 i = 0; i < mesh->triangle_count; i++) {
		const obj_triangle &t = mesh->triangles[i];
		const s32 idx[3] = {t.a, t.b, t.c};
		s64 c[3][3];
		for (s32 k = 0; k < 3; k++) {
			if (idx[k] < 0 || idx[k] >= mesh->vertex_count) {
				free(quant);
				snprintf(mesh->error, sizeof(mesh->error), "mesh_native_face_index_invalid");
				return 0;
			}
			const s32 *q = quant + 3 * (size_t)idx[k];
			for (s32 j = 0; j < 3; j++) {
				c[k][j] = q[j];
			}
		}
		// Two edges of the rounded triangle. Differences reach 65535 and their products over four
		// thousand million, beyond 32 bits, hence s64.
		const s64 ux = c[1][0] - c[0][0], uy = c[1][1] - c[0][1], uz = c[1][2] - c[0][2];
		const s64 vx = c[2][0] - c[0][0], vy = c[2][1] - c[0][1], vz = c[2][2] - c[0][2];
		// A zero cross product means that the rounded corners coincide or lie on one line. Corners
		// (0,0,0), (0.4,0,0) and (0,3,0) collapse, since 0.4 rounds to 0. This is counted for a
		// warning and does not stop the build.
		if (uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0) {
			collapsed++;
		}
	}
	free(quant);
	if (collapsed) {
		sysLogPrintf(LOG_WARNING,
			"MODASSET.COMPILER: mesh integer-native quantization warning source=%s collapsed_triangles=%d/%d", src,
			collapsed, mesh->triangle_count);
	}
	return 1;
}

// [SECTION] flat build

namespace {

// Sets the node's upward link only; the parent does not learn of the child until s_children or a
// direct assignment. It also clears the node's own child, so link a node before giving it
// children.
void s_link(modelnode *node, u16 type, modelrodata *rodata, modelnode *parent)
{
	node->type = type;
	node->rodata = rodata;
	node->parent = parent;
	node->next = node->prev = node->child = nullptr;
}

/* Makes the nodes the children of parent, in order. */
void s_children(modelnode *parent, std::initializer_list<modelnode *> kids)
{
	// The parent's old child list is replaced, not extended. The layouts of the flat build depend
	// on this: each rearranges the root by naming its whole set of children again, and a node left
	// out drops from the tree.
	modelnode *prev = nullptr;
	parent->child = nullptr;
	for (modelnode *k : kids) {
		k->parent = parent;
		k->prev = prev;
		k->next = nullptr;
		if (prev) {
			prev->next = k;
		} else {
			parent->child = k;
		}
		prev = k;
	}
}

// Covers every vertex of the mesh, including those no triangle uses, in unrounded coordinates. An
// empty mesh leaves a box of zeros.
void s_bounds(const obj_mesh *mesh, modelrodata_bbox *b)
{
	memset(b, 0, sizeof(*b));
	b->hitpart = 0;
	for (s32 i = 0; i < mesh->vertex_count; i++) {
		const obj_vertex &v = mesh->vertices[i];
		// The first vertex starts the box; starting from the zeros would stretch it to the origin
		// for a model that lies away from it.
		if (i == 0) {
			b->xmin = b->xmax = v.x;
			b->ymin = b->ymax = v.y;
			b->zmin = b->zmax = v.z;
			continue;
		}
		b->xmin = fminf(b->xmin, v.x);
		b->xmax = fmaxf(b->xmax, v.x);
		b->ymin = fminf(b->ymin, v.y);
		b->ymax = fmaxf(b->ymax, v.y);
		b->zmin = fminf(b->zmin, v.z);
		b->zmax = fmaxf(b->zmax, v.z);
	}
}

// Takes a record at any stage of its build, as free accepts null. The colours have no free of
// their own because they lie in the block of the vertices. It does not touch the registry, so a
// registered record must be unregistered first.
void s_freeRecord(generated_modeldef *r)
{
	if (!r) {
		return;
	}
	for (s32 i = 0; r->dynamic_payloads && i < r->dynamic_payload_count; i++) {
		generated_dl_payload &p = r->dynamic_payloads[i];
		free(p.baseaddr);
		free(p.vertices);
		free(p.gdl);
	}
	free(r->dynamic_payloads);
	free(r->dynamic_nodes);
	free(r->dynamic_rodatas);
	free(r->dynamic_parts);
	free(r->vertices);
	free(r->gdl);
	free(r);
}

// The precisions cut long names to 63 and 1024 characters. A missing entry or path gives an empty
// string, which the log lines replace with "(unknown)".
void s_copyIds(generated_modeldef *r, const asset_entry *entry, const char *sourcePath)
{
	snprintf(r->catalog_id, sizeof(r->catalog_id), "%.63s", entry && entry->id[0] ? entry->id : "");
	snprintf(r->source_path, sizeof(r->source_path), "%.1024s", sourcePath ? sourcePath : "");
}

// Returns 1 with the definition in out, or -1 with out untouched. The mesh must have passed the
// boundary check and have its materials applied. Until the record is registered at the end, every
// failure frees it here.
s32 buildGeneratedModeldefFromMesh(const asset_entry *entry, const char *sourcePath, const obj_mesh *mesh,
	modeldef **out)
{
	const s32 T = mesh->triangle_count;
	if (T <= 0) {
		return -1;
	}
	// Computed in 64 bits so that a huge triangle count cannot wrap round and slip under the
	// limit.
	const s64 V = 3 * (s64)T;
	if (V > GENERATED_MODELDEF_MAX_VERTICES) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: modeldef conversion rejected %s; vertex count %d exceeds model node limit",
			sourcePath ? sourcePath : "(null)", (s32)V);
		return -1;
	}
	s32 textured = 0, switches = 0, uvCorners = 0;
	for (s32 i = 0; i < mesh->material_count; i++) {
		textured += objMaterialHasTexture(&mesh->materials[i]) ? 1 : 0;
	}
	for (s32 i = 0; i < T; i++) {
		// Counts runs of one material, not materials: the order 0, 0, 1, 0 makes three switches.
		// The loop that writes the list uses the same test, and both capacities below rest on the
		// two agreeing.
		if (i == 0 || mesh->triangles[i].material_index != mesh->triangles[i - 1].material_index) {
			switches++;
		}
		const obj_triangle &t = mesh->triangles[i];
		uvCorners += (objMeshTexcoord(mesh, t.ta) ? 1 : 0) + (objMeshTexcoord(mesh, t.tb) ? 1 : 0) +
			(objMeshTexcoord(mesh, t.tc) ? 1 : 0);
	}
	// Colour table entry 0 is the white every vertex takes; each translucent material has one of its own, as many
	// as a vertex's colour byte can name (the rest stay white).
	std::vector<s32> entryOf((size_t)mesh->material_count, 0);
	s32 entries = 1;
	for (s32 i = 0; i < mesh->material_count; i++) {
		// The colour byte holds four times the entry number, so 63, giving 252, is the last that
		// fits a byte and 64 would wrap to 0. Textured materials get no entry, so they also stay
		// in the opaque surface mode.
		if (mesh->materials[i].translucent && !objMaterialHasTexture(&mesh->materials[i]) && entries < 64) {
			entryOf[(size_t)i] = entries++;
		}
	}
	generated_modeldef *r = generatedModeldefAlloc();
	const size_t vbytes = (size_t)V * sizeof(Vtx);
	// Vertices and colours share one allocation, with the colours at the next multiple of 8. One
	// triangle of 12-byte vertices takes 36 bytes, so its colours start at 40.
	const size_t coloff = (vbytes + 7) & ~(size_t)7;
	// The count is made up of six opening commands and the end command, two for each triangle, and
	// up to four for each switch: three for the material and one for the surface mode. Two
	// triangles of one material reserve 4 + 4 + 7 = 15.
	const size_t workCap = 4 * (size_t)switches + 2 * (size_t)T + 7;
	// Room for the list after texture expansion, in commands; unused without textures. If it
	// proves too small the build fails with a log line instead of running past the buffer.
	const size_t finalCap = 2 * (size_t)T + 256 * (size_t)textured + 516 * (size_t)switches + 4103;
	std::vector<Gfx> work;
	if (!r) {
		return -1;
	}
	r->vertices = (Vtx *)calloc(1, coloff + 4 * (size_t)entries);
	if (!r->vertices) {
		s_freeRecord(r);
		return -1;
	}
	work.reserve(workCap);
	s_copyIds(r, entry, sourcePath);
	r->triangle_count = T;
	r->vertex_count = (s32)V;
	r->colours = (Col *)((u8 *)r->vertices + coloff);
	memset(r->colours, 255, sizeof(Col));
	for (s32 i = 0; i < mesh->material_count; i++) {
		if (entryOf[(size_t)i] > 0) {
			memcpy(&r->colours[entryOf[(size_t)i]], mesh->materials[i].colour, sizeof(Col));
		}
	}
	for (s32 i = 0; i < T; i++) {
		generatedFillTriangleVertices(mesh, &mesh->triangles[i], &r->vertices[3 * i]);
		// With white alone in the table, the byte keeps what generatedFillTriangleVertices wrote.
		if (entries > 1) {
			const s32 m = mesh->triangles[i].material_index;
			const s32 entry = m >= 0 && m < mesh->material_count ? entryOf[(size_t)m] : 0;
			for (s32 k = 0; k < 3; k++) {
				// A byte offset into the colour table, not an index: entry 2 is stored as 8.
				r->vertices[3 * i + k].colour = (u8)(4 * entry);
			}
		}
	}

	auto emit = [&](u32 w0, u32 w1) {
		Gfx g;
		generatedGfx(&g, w0, w1);
		work.push_back(g);
	};
	emit(0x01020040u, 0x03000001u);
	// The first word carries the size of the colour table in bytes, four for each entry, so three
	// entries give 0x0700000C.
	emit(0x07000000u | (u32)(4 * entries), 0x06000001u);
	emit(0xBB000000u, 0);
	emit(0xB6000000u, 0x000E3000u);
	emit(0xB7000000u, 0x00000204u);
	emit(0xFCFFFFFFu, 0xFFFE793Cu);
	// Both flags mirror what the opening commands have just set. Change those commands and these
	// starting values must change too, or the first switch would be left out.
	bool listTextured = false, blending = false;
	for (s32 i = 0; i < T; i++) {
		const obj_triangle &t = mesh->triangles[i];
		if (i == 0 || t.material_index != mesh->triangles[i - 1].material_index) {
			const obj_material *material = objMeshTriangleMaterial(mesh, &t);
			generatedAppendMaterialSwitch(&work, material, &listTextured);
			// A translucent material blends its shade over what is behind it without writing depth (the
			// z-buffered translucent surface mode); the opaque surface mode of the model's pass comes back after.
			const bool blend = material && entryOf[(size_t)t.material_index] > 0;
			if (blend != blending) {
				// Written only on a change, so a run of opaque materials costs no mode commands.
				emit(0xB900031Du, blend ? 0x005049D8u : 0x00552078u);
				blending = blend;
			}
		}
		// Each triangle loads its own three vertices of 12 bytes: triangle 2 starts 72 bytes in,
		// at vertex 6. The draw command after it can therefore be the same for every triangle.
		emit(0x04200024u, 0x04000001u + 36u * (u32)i);
		emit(0xBF000000u, 0x00000A14u);
	}
	emit(0xB8000000u, 0);

	size_t gdlBytes = 0;
	s32 expanded = 0;
	r->gdl = generatedFinishList(work.data(), work.size(), textured, finalCap, r->vertices, &gdlBytes, &expanded);
	if (!r->gdl) {
		// Only a textured list goes through the expansion, so only then do the two byte counts
		// mean anything.
		if (textured) {
			sysLogPrintf(LOG_WARNING,
				"MODASSET.COMPILER: texture expansion overflow for generated modeldef '%s' source=%s output_bytes=%d capacity=%d",
				r->catalog_id[0] ? r->catalog_id : "(unknown)", sourcePath ? sourcePath : "(null)", expanded,
				(s32)(finalCap * sizeof(Gfx) > 0x7FFFFFFF ? 0x7FFFFFFF : finalCap * sizeof(Gfx)));
		}
		s_freeRecord(r);
		return -1;
	}

	// A body gets the character skeleton and a character root whatever its sidecars say. Other
	// models take the skeleton their sidecars name and a position root that uses matrix 0.
	const bool body = entry && entry->type == ASSET_BODY;
	skeleton *skel = body ? generatedModeldefChrSkeleton() : generatedModeldefSkeletonFromMetadata(sourcePath);
	if (body) {
		s_link(&r->root_node, MODELNODETYPE_CHRINFO, &r->root_rodata, nullptr);
	} else {
		s_link(&r->root_node, MODELNODETYPE_POSITION, &r->root_rodata, nullptr);
		modelrodata_position &p = r->root_rodata.position;
		p.part = skel ? 0 : 0xFFFF;
		p.mtxindexes[0] = 0;
		p.mtxindexes[1] = p.mtxindexes[2] = -1;
		p.drawdist = 0;
	}
	s_link(&r->dl_node, MODELNODETYPE_DL, &r->dl_rodata, &r->root_node);
	r->root_node.child = &r->dl_node;
	modelrodata_dl &dl = r->dl_rodata.dl;
	// The blended triangles are in this list too, since the surface mode switches inside it; that
	// is why there is no separate translucent list.
	dl.opagdl = r->gdl;
	dl.xlugdl = nullptr;
	dl.colours = r->colours;
	dl.vertices = r->vertices;
	dl.numvertices = (s16)V;
	dl.mcount = 1;
	dl.numcolours = (u16)entries;

	modeldef &def = r->def;
	def.rootnode = &r->root_node;
	def.skel = skel;
	def.parts = nullptr;
	def.numparts = 0;
	def.nummatrices = 1;
	def.scale = generatedModeldefScaleFromMetadata(sourcePath);
	def.numtexconfigs = 0;
	def.texconfigs = nullptr;
	def.rwdatalen = (s16)modelCalculateRwDataIndexes(def.rootnode);

	if (!body) {
		s_link(&r->bbox_node, MODELNODETYPE_BBOX, &r->bbox_rodata, &r->root_node);
		s_bounds(mesh, &r->bbox_rodata.bbox);
		if (skel) {
			s_children(&r->root_node, {&r->bbox_node, &r->dl_node});
		} else {
			// The shot tests look for the triangles of a struck box among the box's own nodes: a plain object's
			// list lies inside its box, so that a shot stops at a shut door and breaks a pane.
			s_children(&r->root_node, {&r->bbox_node});
			s_children(&r->bbox_node, {&r->dl_node});
		}
	}
	// The following layouts rearrange the nodes built so far for skeletons that expect certain
	// parts. Each gives the definition a part table held in the record itself, so the table needs
	// no free.
	if (!body && s_hasSymbol(skel, "SKEL_AUTOGUN")) {
		// A second position node carries the turret's moving part.
		modelnode *pos2 = &r->toggle_node;
		s_link(pos2, MODELNODETYPE_POSITION, &r->toggle_rodata, &r->root_node);
		modelrodata_position &p = r->toggle_rodata.position;
		p.part = 1;
		// The highest matrix index in use is 2, so the definition must ask for three matrices,
		// though no node here uses index 1.
		p.mtxindexes[0] = 2;
		p.mtxindexes[1] = p.mtxindexes[2] = -1;
		// The list moves from the root to the second position node, so the whole mesh follows that
		// node's matrix.
		s_children(&r->root_node, {&r->bbox_node, pos2});
		s_children(pos2, {&r->dl_node});
		r->autogun_part_table.nodes[0] = &r->root_node;
		r->autogun_part_table.nodes[1] = pos2;
		r->autogun_part_table.partnums[0] = 1;
		r->autogun_part_table.partnums[1] = 2;
		def.parts = r->autogun_part_table.nodes;
		def.numparts = 2;
		def.nummatrices = 3;
	}
	// Two toggles, each over a list node of its own, take the place of the root's former children;
	// the box and the first list node drop out of the tree. Parts 0 and 1 are the toggles, 2 and 3
	// their lists.
	if (s_hasSymbol(skel, "SKEL_LOGO") || s_hasSymbol(skel, "SKEL_QVLOGO")) {
		for (s32 i = 0; i < 2; i++) {
			modelnode *t = &r->logo_toggle_nodes[i], *c = &r->logo_dl_nodes[i];
			s_link(t, MODELNODETYPE_TOGGLE, &r->logo_toggle_rodatas[i], &r->root_node);
			// A copy of the record, not of the geometry: both nodes draw the same list and
			// vertices, which the record still owns only once.
			r->logo_dl_rodatas[i] = r->dl_rodata;
			s_link(c, MODELNODETYPE_DL, &r->logo_dl_rodatas[i], t);
			r->logo_toggle_rodatas[i].toggle.target = c;
			s_children(t, {c});
			r->logo_part_table.nodes[i] = t;
			r->logo_part_table.nodes[2 + i] = c;
		}
		s_children(&r->root_node, {&r->logo_toggle_nodes[0], &r->logo_toggle_nodes[1]});
		for (s32 i = 0; i < 4; i++) {
			r->logo_part_table.partnums[i] = (s16)i;
		}
		def.parts = r->logo_part_table.nodes;
		def.numparts = 4;
	}
	if (!body && s_hasSymbol(skel, "SKEL_CCTV")) {
		s_bounds(mesh, &r->bbox_rodata.bbox);
		s_link(&r->toggle_node, MODELNODETYPE_TOGGLE, &r->toggle_rodata, &r->root_node);
		r->toggle_rodata.toggle.target = &r->dl_node;
		s_children(&r->root_node, {&r->bbox_node, &r->toggle_node});
		s_children(&r->toggle_node, {&r->dl_node});
		// The order sets the part numbers: 0 root, 1 list, 2 box, 3 toggle. The list sits under
		// the toggle, so switching that off hides the whole mesh.
		modelnode *nodes[4] = {&r->root_node, &r->dl_node, &r->bbox_node, &r->toggle_node};
		for (s32 i = 0; i < 4; i++) {
			r->cctv_part_table.nodes[i] = nodes[i];
			r->cctv_part_table.partnums[i] = (s16)i;
		}
		def.parts = r->cctv_part_table.nodes;
		def.numparts = 4;
		def.nummatrices = 2;
	}
	if (!body && s_hasSymbol(skel, "SKEL_WINDOWEDDOOR")) {
		s_link(&r->toggle_node, MODELNODETYPE_TOGGLE, &r->toggle_rodata, &r->root_node);
		// The toggle has no target and no child, as a flat mesh has no separate pane; the list
		// stays directly under the root. Parts 0 and 2 are both the box.
		r->toggle_rodata.toggle.target = nullptr;
		s_children(&r->root_node, {&r->bbox_node, &r->toggle_node, &r->dl_node});
		modelnode *nodes[3] = {&r->bbox_node, &r->toggle_node, &r->bbox_node};
		for (s32 i = 0; i < 3; i++) {
			r->windowed_door_part_table.nodes[i] = nodes[i];
			r->windowed_door_part_table.partnums[i] = (s16)i;
		}
		def.parts = r->windowed_door_part_table.nodes;
		def.numparts = 3;
	}
	// Counted again because the layouts above may have added, moved or dropped nodes since the
	// first count.
	def.rwdatalen = (s16)modelCalculateRwDataIndexes(def.rootnode);
	// Registered last, when nothing can fail any more, so the chain does not come to hold a record
	// that an error path frees. From here the caller owns it and gives it back through
	// modAssetCompilerFreeModeldef.
	generatedModeldefRegister(r);
	*out = &r->def;
	const char *sym = modAssetCompilerSkeletonSymbolForPointer(skel);
	sysLogPrintf(LOG_NOTE,
		"MODASSET.COMPILER: built generated modeldef '%s' source=%s vertices=%d texcoords=%d uv_vertices=%d materials=%d "
		"textured_materials=%d material_switches=%d tris=%d rwdatalen=%d skeleton=%s",
		r->catalog_id[0] ? r->catalog_id : "(unknown)", sourcePath ? sourcePath : "(null)", (s32)V,
		mesh->texcoord_count, uvCorners, mesh->material_count, textured, switches, T, def.rwdatalen,
		sym ? sym : "(none)");
	return 1;
}

} // namespace

// [SECTION] entry points

extern "C" {

// Three answers: 1 is built, 0 means the path is no external source and is not this compiler's
// business, and -1 is a failed build. The definition in out is null unless the answer is 1.
s32 modAssetCompilerBuildModeldef(const asset_entry *entry, const char *sourcePath, modeldef **out)
{
	if (out) {
		*out = nullptr;
	}
	if (!modAssetCompilerIsExternalSource(sourcePath)) {
		return 0;
	}
	if (!entry || !sourcePath[0] || !out) {
		return -1;
	}
	u32 size = 0;
	void *bytes = modAssetCompilerLoadSource(sourcePath, &size);
	if (!bytes) {
		return -1;
	}
	obj_mesh mesh;
	// Zeroed so that mesh.error reads as empty and objMeshFree can run even when the parser stops
	// early.
	memset(&mesh, 0, sizeof(mesh));
	const s32 parsed = endsWithNoCase(sourcePath, ".obj") ? parseObjSource(bytes, size, &mesh)
														  : parseGltfLikeMeshSource(sourcePath, bytes, size, &mesh);
	// The source bytes go as soon as parsing ends, so a parser must not leave the mesh pointing
	// into them.
	free(bytes);
	if (!parsed) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: modeldef parse failed for '%s': %s (%s)", entry->id, sourcePath,
			mesh.error[0] ? mesh.error : "parse_failed");
		objMeshFree(&mesh);
		return -1;
	}
	if (!validateGeneratedMeshIntegerNativeBoundary(&mesh, sourcePath)) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: modeldef native integer boundary failed for '%s': %s (%s)",
			entry->id, sourcePath, mesh.error[0] ? mesh.error : "integer_native_invalid");
		objMeshFree(&mesh);
		return -1;
	}
	// Must come before both builds, which read textures and translucency from the materials. A
	// missing sidecar is no error.
	if (char *mtl = s_loadSidecarText(sourcePath, "model.mtl")) {
		objMeshApplyMaterialSidecar(&mesh, sourcePath, mtl, strlen(mtl));
		free(mtl);
	}
	// Zero means that there is no hierarchy to build, and the flat model takes over. A negative
	// result is a failure and does not fall back to it.
	s32 rc = buildGeneratedModeldefFromMeshHierarchy(entry, sourcePath, &mesh, out);
	if (rc == 0) {
		rc = buildGeneratedModeldefFromMesh(entry, sourcePath, &mesh, out);
	}
	objMeshFree(&mesh);
	if (rc <= 0) {
		*out = nullptr;
		return -1;
	}
	return 1;
}

// For generated definitions only: the pointer is cast to its record, which holds because def is
// the record's first member. Ask modAssetCompilerModeldefIsGenerated first when the origin is not
// known. Null is ignored.
void modAssetCompilerFreeModeldef(modeldef *def)
{
	if (!def) {
		return;
	}
	generated_modeldef *r = (generated_modeldef *)def;
	// Taken out of the chain before it is freed, or a lookup on another thread could step into
	// released memory.
	generatedModeldefUnregister(r);
	s_freeRecord(r);
}

s32 modAssetCompilerModeldefIsGenerated(const modeldef *modeldef)
{
	return generatedModeldefOwner(modeldef) != nullptr;
}

} // extern "C"

// [SECTION] render audit

namespace {

s32 s_RenderAudit;
// Number of further calls for which the witness query still answers yes.
s32 s_NeedlerWitness;

} // namespace

extern "C" {

void modAssetCompilerSetGeneratedModeldefRenderAudit(s32 enabled)
{
	s_RenderAudit = enabled != 0;
}

s32 modAssetCompilerGeneratedModeldefRenderAuditEnabled(void)
{
	return s_RenderAudit;
}

void modAssetCompilerTraceGeneratedModeldefRender(const modeldef *def, const modelnode *node)
{
	// With the audit off the registry is not searched, so drawing does not take its lock for each
	// node.
	generated_modeldef *r = s_RenderAudit ? generatedModeldefOwner(def) : nullptr;
	if (!r || r->render_audit_logged) {
		return;
	}
	// One line for each record: the flag stays set for its lifetime, even when the audit is turned
	// off and on again.
	r->render_audit_logged = 1;
	const char *sym = modAssetCompilerSkeletonSymbolForPointer(def->skel);
	sysLogPrintf(LOG_NOTE,
		"MODASSET.RENDER: generated source modeldef rendered id=%s source=%s modeldef=%p node=%p vertices=%d tris=%d "
		"skeleton=%s",
		r->catalog_id[0] ? r->catalog_id : "(unknown)", r->source_path[0] ? r->source_path : "(unknown)", (void *)r,
		(const void *)node, r->vertex_count, r->triangle_count, sym ? sym : "(none)");
}

// Unlike the trace above, this logs on every call while the audit is on, so one model can give
// many lines in a frame.
void modAssetCompilerTraceGeneratedModeldefRenderStep(const modeldef *def, const modelnode *node, const char *stage,
	const void *rwdata, const void *gdl, const void *vertices, const void *colours, s32 numvertices, s32 mcount)
{
	generated_modeldef *r = s_RenderAudit ? generatedModeldefOwner(def) : nullptr;
	if (!r) {
		return;
	}
	const char *id = r->catalog_id[0] ? r->catalog_id : "(unknown)";
	sysLogPrintf(LOG_NOTE,
		"MODASSET.RENDER.STEP: id=%s stage=%s modeldef=%p node=%p rwdata=%p gdl=%p vertices=%p colours=%p "
		"numvertices=%d mcount=%d tris=%d",
		id, stage ? stage : "(unknown)", (void *)r, (const void *)node, rwdata, gdl, vertices, colours, numvertices,
		mcount, r->triangle_count);
	// One stage of one catalog id arms the witness. Each further match sets the count back to 300
	// instead of adding to it.
	if (stage && strcmp(stage, "dl-post-opa-displaylist") == 0 && strcmp(r->catalog_id, "mod_needler:needler_model") == 0) {
		s_NeedlerWitness = 300;
		sysLogPrintf(LOG_NOTE, "NEEDLER SOURCE MODEL RENDERED");
	}
}

// Asking uses up the answer: after arming, the next 300 calls return 1 and later ones 0 until it
// is armed again. A second caller would shorten the span for the first.
s32 modAssetCompilerNeedlerRenderAuditWitnessActive(void)
{
	if (s_NeedlerWitness > 0) {
		s_NeedlerWitness--;
		return 1;
	}
	return 0;
}

} // extern "C"
