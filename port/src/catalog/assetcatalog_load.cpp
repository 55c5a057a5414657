/*
 * Catalog entry load and release.
 *
 * An entry moves from registered to holding one typed payload and back:
 * catalogLoadTypedAsset takes a reference (building the payload on the
 * first one), catalogRetainTypedAsset takes another, catalogReleaseTypedAsset
 * drops one and, at zero, releases the entry's dependencies and frees the
 * payload. The payload follows the entry's type: raw provider bytes, a
 * texture's bytes, a model definition (the game's loader or the mod asset
 * compiler), an authored collision mesh, an animation clip installed into
 * the animation table, or a runtime-active mark for types whose data lives
 * in another runtime (bindings, graph runtimes, the language manifest).
 *
 * Entries held for the whole run (bundled, or a count of 2,147,483,647)
 * take the load rule's shortcuts and are never counted down. A load that
 * rebuilds a texture, audio or clip payload frees the old one first; a
 * release walks dependencies with a visited set, so cycles end.
 *
 * [SECTION] helpers
 * [SECTION] builds
 * [SECTION] graph runtimes
 * [SECTION] payload release
 * [SECTION] load rule and public operations
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <mutex>
#include <string>
#include <unordered_set>

#include "assetcatalog_internal.h"
#include "assetcatalog_svc.h"
#include "asset_runtime.h"
#include "asset_source_debug.h"
#include "fs.h"
#include "langmanifest.h"
#include "lib/anim.h"
#include "lib/mesh.h"
#include "system.h"

namespace {

// [SECTION] helpers

constexpr s32 kHeld = INT_MAX;
// Room for 1024 characters and the terminator, which is why s_loadModel copies at most 1024 bytes
// of a path into a buffer of this size.
constexpr size_t kPathMax = 1025;

/* Model definitions the compiler built: they go back to the compiler, not to the provider. */
std::mutex s_CompiledMutex;
// s_loadModel adds a definition here before it becomes a payload, and s_freePayloadOnly takes it
// out again. Both sources share one payload kind, so membership in this set is the only thing that
// tells which free a definition needs.
std::unordered_set<const void *> s_CompiledModeldefs;

bool s_held(const asset_entry *e)
{
	return e->bundled || e->ref_count == kHeld;
}

// The length check comes before the pointer arithmetic, so a name shorter than the extension never
// yields a pointer before its start. With "a.QVMESH" (8) and ".qvmesh" (7) the comparison starts
// at offset 1 and matches.
bool s_endsWithNoCase(const char *s, const char *ext)
{
	if (!s) {
		return false;
	}
	const size_t n = strlen(s), m = strlen(ext);
	return n >= m && strcasecmp(s + n - m, ext) == 0;
}

bool s_isModelFamily(asset_type_e t)
{
	return t == ASSET_BODY || t == ASSET_HEAD || t == ASSET_MODEL;
}

} // namespace

// s_loadEntry sends these types to s_loadMetadata. A type left to the default and without a branch
// of its own there ends up as raw provider bytes, so a new type must be placed on purpose.
// Scenarios count here, though catalogLoadInit leaves them out of its preload.
bool catalogIsMetadataType(asset_type_e t)
{
	switch (t) {
	case ASSET_MAP: case ASSET_CHARACTER: case ASSET_SKIN: case ASSET_BOT_VARIANT: case ASSET_WEAPON:
	case ASSET_TEXTURES: case ASSET_SFX: case ASSET_MUSIC: case ASSET_PROP: case ASSET_VEHICLE: case ASSET_MISSION:
	case ASSET_UI: case ASSET_TOOL: case ASSET_ARENA: case ASSET_GAMEMODE: case ASSET_HUD: case ASSET_EFFECT:
	case ASSET_BOT_PROFILE: case ASSET_PROJECTILE: case ASSET_ENTITY: case ASSET_MATERIAL: case ASSET_FONT:
	case ASSET_SCENARIO: case ASSET_THEME:
		return true;
	default:
		return false;
	}
}

namespace {

bool s_isMetadataFamily(asset_type_e t)
{
	return catalogIsMetadataType(t);
}

// Asked only inside s_loadMetadata, for entries whose file is an external source. The four types
// are metadata types too, so without a mesh they still get the runtime-active mark.
bool s_isColmeshFamily(asset_type_e t)
{
	return t == ASSET_ARENA || t == ASSET_GAMEMODE || t == ASSET_SCENARIO || t == ASSET_MAP;
}

// The name is more than log text: s_loadModel and s_loadMetadata also hand it to the asset
// compiler as the kind to compile, so changing a string changes what the compiler is asked for.
const char *s_kindName(asset_type_e t)
{
	// Indexed by the enum's value, so the order must follow asset_type_e. A type added to the enum
	// without a name here leaves a null pointer at its position.
	static const char *const names[ASSET_TYPE_COUNT] = { "generic", "map", "character", "skin", "generic", "weapon",
		"texture-pack", "sfx", "music", "prop", "generic", "generic", "generic", "generic", "arena", "body", "head",
		"animation", "texture", "gamemode", "audio", "hud", "effect", "model", "language", "bot-profile", "projectile",
		"entity", "material", "font", "scenario", "theme" };
	// The unsigned cast turns a negative type into a huge number, so one comparison rejects both
	// ends of the range.
	return (u32)t < (u32)ASSET_TYPE_COUNT ? names[t] : "generic";
}

bool s_isFileHandle(asset_data_handle_t h)
{
	return h.provider && h.provider == fileProvider();
}

// Used as a temporary inside a log call: the buffer lives until the end of that full statement, so
// the pointer from c_str() must not be kept beyond it.
struct Describe {
	char buf[1200];
	explicit Describe(asset_data_handle_t h) { assetDescribe(h, buf, sizeof(buf)); }
	const char *c_str() const { return buf; }
};

const char *s_or(const char *s, const char *dflt)
{
	return s && s[0] ? s : dflt;
}

// Overwrites the fields without freeing what was there; a caller that may find an old payload
// calls s_freePayloadOnly first. The data must not be null, since s_hasPayload looks at that
// pointer alone. This is why runtime-active payloads, which have no block of their own, store the
// entry itself.
void s_setPayload(asset_entry *e, asset_payload_kind_t kind, void *data, u32 size, asset_load_state_t state)
{
	e->payload_kind = kind;
	e->loaded_data = data;
	e->data_size_bytes = size;
	e->load_state = state;
	e->ref_count = 1;
}

// Frees nothing, so it may only follow s_freePayloadOnly or stand where the payload is the entry's
// own address. The entry returns to the enabled state, from which a later load builds again.
void s_resetEntry(asset_entry *e)
{
	e->loaded_data = nullptr;
	e->data_size_bytes = 0;
	e->payload_kind = ASSET_PAYLOAD_NONE;
	e->load_state = ASSET_STATE_ENABLED;
	e->ref_count = 0;
}

/* A whole file as text; null when missing or empty. */
char *s_readText(const char *path, u32 *outSize)
{
	*outSize = 0;
	if (!path || !path[0]) {
		return nullptr;
	}
	u32 size = 0;
	char *data = (char *)fsFileLoad(path, &size);
	// An empty file may still come back as a block, so it is released here and reported like a
	// missing one.
	if (!data || size == 0) {
		sysMemFree(data);
		return nullptr;
	}
	*outSize = size;
	// The caller owns the text and gives it back with sysMemFree, unlike payload blocks, which go
	// to free.
	return data;
}

void s_freePayloadOnly(asset_entry *e);

// [SECTION] builds

/* Log lines of one kind of byte payload build: each takes the id first. */
struct BytesBuild {
	// The formats reach the log call as variables, so the number, order and types of their
	// specifiers must be kept in step with the arguments in s_readBytes by hand.
	const char *zeroSize;  /* id, kind, handle */
	const char *noMemory;  /* id, size */
	const char *loadFailed; /* id, handle */
};

/* A heap block of the handle's inflated size filled by the provider, or null after the build's warning. */
void *s_readBytes(const asset_entry *e, asset_data_handle_t h, u32 loadType, const BytesBuild &log, s32 *outSize)
{
	const s32 size = assetLoadGetInflatedSize(h, loadType);
	if (size <= 0) {
		sysLogPrintf(LOG_WARNING, log.zeroSize, e->id, s_kindName(e->type), Describe(h).c_str());
		return nullptr;
	}
	// Paired with the plain free in s_freePayloadOnly, whatever the payload kind's name suggests.
	// On success the block passes to the caller, and from there to the entry.
	void *block = malloc((size_t)size);
	if (!block) {
		sysLogPrintf(LOG_WARNING, log.noMemory, e->id, size);
		return nullptr;
	}
	// The provider may deliver fewer bytes than the size it announced; the delivered count is what
	// becomes the payload's size.
	const s32 got = assetLoad(h, block, size);
	if (got <= 0) {
		free(block);
		sysLogPrintf(LOG_WARNING, log.loadFailed, e->id, Describe(h).c_str());
		return nullptr;
	}
	*outSize = got;
	return block;
}

// The last resort of s_loadEntry, which has already returned for an entry holding a payload, so
// there is no old block to free here. The state becomes loaded rather than active: the bytes are
// only held, not put to use by a runtime.
s32 s_loadFromProvider(asset_entry *e, asset_type_e expected)
{
	static const BytesBuild log = { "CATALOG.LIFECYCLE.LOAD: '%s' %s provider reports zero size (%s)",
		"CATALOG.LIFECYCLE.LOAD: '%s' could not allocate %d bytes", "CATALOG.LIFECYCLE.LOAD: '%s' provider load failed (%s)" };
	const asset_data_handle_t h = catalogEffectiveHandle(e);
	s32 got = 0;
	void *block = s_readBytes(e, h, expected == ASSET_MODEL ? 6 : 0, log, &got);
	if (!block) {
		return 0;
	}
	s_setPayload(e, ASSET_PAYLOAD_SYSMEM_BYTES, block, (u32)got, ASSET_STATE_LOADED);
	sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.LOAD: loaded %s '%s' (%d bytes) from %s", s_kindName(e->type), e->id, got,
			Describe(h).c_str());
	return 1;
}

s32 s_loadTexture(asset_entry *e)
{
	// The "%.0s" in the first format consumes the kind argument and prints nothing, because
	// s_readBytes always passes id, kind and handle in that order. Dropping it would shift the
	// kind name into the place of the handle's description.
	static const BytesBuild log = { "CATALOG.LIFECYCLE.ACTIVATE: '%s' %.0stexture provider reports zero size (%s)",
		"CATALOG.LIFECYCLE.ACTIVATE: '%s' could not allocate texture payload (%d bytes)",
		"CATALOG.LIFECYCLE.ACTIVATE: '%s' texture provider load failed (%s)" };
	const asset_data_handle_t h = catalogEffectiveHandle(e);
	if (assetHandleIsEmpty(h)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' texture payload has no provider handle", e->id);
		return 0;
	}
	s32 got = 0;
	void *block = s_readBytes(e, h, 0, log, &got);
	if (!block) {
		return 0;
	}
	// Freed only after the new bytes are in hand, so a failed rebuild leaves the old texture in
	// place. s_loadEntry has no shortcut for a texture already loaded, so a pointer to the earlier
	// bytes does not survive another load.
	s_freePayloadOnly(e); // a rebuild replaces the old bytes
	s_setPayload(e, ASSET_PAYLOAD_SYSMEM_BYTES, block, (u32)got, ASSET_STATE_ACTIVE);
	sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.ACTIVATE: activated texture payload '%s' (%d bytes) from %s", e->id, got,
			Describe(h).c_str());
	return 1;
}

// Reads no sound data: a handle that is not empty is enough, and the payload is only the mark that
// the entry is active. Its size is therefore 0.
s32 s_loadAudio(asset_entry *e)
{
	const asset_data_handle_t h = catalogEffectiveHandle(e);
	if (assetHandleIsEmpty(h)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' audio payload has no provider handle", e->id);
		return 0;
	}
	s_freePayloadOnly(e);
	s_setPayload(e, ASSET_PAYLOAD_RUNTIME_ACTIVE, e, 0, ASSET_STATE_ACTIVE);
	sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.ACTIVATE: activated %s runtime payload '%s' (%s)", s_kindName(e->type),
			e->id, Describe(h).c_str());
	return 1;
}

// Chooses between two ways to a definition. A file the compiler knows, or the first model found in
// a .qvmesh archive, goes through the asset compiler; everything else goes to the game's loader by
// handle. An empty compile path after the first block means the game's loader.
s32 s_loadModel(asset_entry *e, asset_data_handle_t h)
{
	const char *kind = s_kindName(e->type);
	const char *path = s_isFileHandle(h) ? fileProviderPath(h) : nullptr;
	char compile[kPathMax] = "";
	if (path && modAssetCompilerIsExternalSource(path)) {
		catalogCopyText(compile, sizeof(compile), path, 1024);
	} else if (path && s_endsWithNoCase(path, ".qvmesh")) {
		static const char *const members[] = { "model.obj", "model.gltf", "model.glb" };
		// The order decides when an archive holds several models: obj before gltf before glb. For
		// "a.qvmesh" holding the last two, "a.qvmesh::model.gltf" is compiled.
		for (const char *m : members) {
			char member[kPathMax];
			const int n = snprintf(member, sizeof(member), "%s::%s", path, m);
			// snprintf returns the length it wanted to write, so a result at or above the buffer
			// size means a cut name, which is skipped rather than looked up. The copy below takes
			// n + 1 bytes to include the terminator.
			if (n > 0 && n < (int)sizeof(member) && fsFileSize(member) > 0) {
				memcpy(compile, member, (size_t)n + 1);
				break;
			}
		}
		if (!compile[0]) {
			sysLogPrintf(LOG_WARNING,
					"CATALOG.LIFECYCLE.ACTIVATE: '%s' mesh archive source has no model.obj/model.gltf/model.glb member (%s)",
					e->id, path);
			return 0;
		}
	}
	if (compile[0]) {
		modasset_compiled_result res;
		memset(&res, 0, sizeof(res));
		// This pass supplies the vertex and triangle counts and the cache names used below; the
		// definition itself is built by the second call, from the same source.
		if (modAssetCompilerCompileReadable(e, kind, compile, &res) < 1) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' external %s source validation failed (%s)", e->id,
					kind, compile);
			return 0;
		}
		struct modeldef *def = nullptr;
		if (modAssetCompilerBuildModeldef(e, compile, &def) <= 0 || !def) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' external %s modeldef conversion failed (%s)",
					e->id, kind, compile);
			return 0;
		}
		{
			std::lock_guard<std::mutex> lock(s_CompiledMutex);
			s_CompiledModeldefs.insert(def);
		}
		// Computed from the counts, not measured: 12 triangles and 8 vertices give 384 + 96 + 48 =
		// 528 bytes. Freeing does not depend on it.
		const u32 size = (u32)(32 * res.triangle_count + 12 * res.vertex_count + 48);
		s_setPayload(e, ASSET_PAYLOAD_STAGE_MODELDEF, def, size, ASSET_STATE_ACTIVE);
		sysLogPrintf(LOG_NOTE,
				"CATALOG.LIFECYCLE.ACTIVATE: activated external %s modeldef '%s' vertices=%d tris=%d cache=%s normalized=%s",
				kind, e->id, res.vertex_count, res.triangle_count, s_or(res.descriptor_path, "(no descriptor)"),
				s_or(res.normalized_path, "(no normalized model)"));
		return 1;
	}
	// This definition is not entered in s_CompiledModeldefs, so its release goes through
	// assetUnload on the entry's effective handle.
	struct modeldef *def = modeldefLoadToNewFromHandle(h, e->source_filenum);
	if (!def) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' model payload activation failed (%s)", e->id,
				Describe(h).c_str());
		return 0;
	}
	// The loaded size is preferred; below 1 the inflated size stands in, and if that is negative
	// too the entry records 0. An unknown size does not fail the load.
	s32 size = assetLoadGetLoadedSize(h);
	if (size < 1) {
		size = assetLoadGetInflatedSize(h, 6);
	}
	s_setPayload(e, ASSET_PAYLOAD_STAGE_MODELDEF, def, size < 0 ? 0u : (u32)size, ASSET_STATE_ACTIVE);
	sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.ACTIVATE: activated %s model payload '%s' (%u bytes) from %s", kind, e->id,
			e->data_size_bytes, Describe(h).c_str());
	return 1;
}

s32 s_activateWeaponGraph(asset_entry *e, const char *path);
s32 s_activateEffectGraph(asset_entry *e, const char *path);

// Works in steps: an external source is validated, a collision type may finish there with a mesh,
// and everything else is marked active and then offered to its graph runtime and its runtime
// adapter. An entry that ends with a mesh skips both of those. catalogLoadInit also comes here
// directly, past the checks of s_loadEntry.
s32 s_loadMetadata(asset_entry *e)
{
	const char *kind = s_kindName(e->type);
	const char *path = entryGetFilePath(e);
	if (path && modAssetCompilerIsExternalSource(path)) {
		modasset_compiled_result res;
		memset(&res, 0, sizeof(res));
		if (modAssetCompilerCompileReadable(e, kind, path, &res) < 1) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' external %s source validation failed", e->id, kind);
			return 0;
		}
		if (s_isColmeshFamily(e->type)) {
			colmesh *mesh = (colmesh *)calloc(1, sizeof(colmesh));
			if (!mesh) {
				sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' colmesh allocation failed", e->id);
				return 0;
			}
			// A scenario may name a separate collision file, which then replaces the entry's own
			// file as the mesh source. The validation above still ran on the entry's file.
			const char *src = e->type == ASSET_SCENARIO && e->ext.scenario.collision_file[0] ? e->ext.scenario.collision_file
																						   : path;
			const s32 r = modAssetCompilerBuildColmesh(src, mesh);
			// The builder has three outcomes: negative is a failure, positive a mesh the entry
			// takes over, and 0 no mesh, after which the empty one is freed and the entry goes on
			// as ordinary metadata.
			if (r < 0) {
				meshFree(mesh);
				free(mesh);
				sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' authored colmesh build failed", e->id);
				return 0;
			}
			if (r > 0) {
				// A negative triangle count is taken as 0 before the multiplication, where the
				// conversion to size_t would make it enormous.
				const u32 size = (u32)(sizeof(colmesh) + (size_t)(mesh->numtris > 0 ? mesh->numtris : 0) * sizeof(meshtri));
				s_setPayload(e, ASSET_PAYLOAD_COLMESH, mesh, size, ASSET_STATE_ACTIVE);
				sysLogPrintf(LOG_NOTE,
						"CATALOG.LIFECYCLE.ACTIVATE: activated %s authored colmesh '%s' source=%s tris=%d cache=%s mesh=%s",
						kind, e->id, s_or(src, "(none)"), mesh->numtris, s_or(res.descriptor_path, "(no descriptor)"),
						s_or(res.normalized_path, "(no normalized mesh)"));
				return 1;
			}
			meshFree(mesh);
			free(mesh);
		}
		sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.ACTIVATE: '%s' external %s source ready via private cache %s", e->id,
				kind, s_or(res.descriptor_path, "(no cache path)"));
	}
	// Set before the graph runtimes and the adapter run, so they see an entry that is already
	// active. A refusal undoes it with s_resetEntry alone, since the payload is the entry's own
	// address and no block has to be freed.
	s_setPayload(e, ASSET_PAYLOAD_RUNTIME_ACTIVE, e, 0, ASSET_STATE_ACTIVE);
	s32 ok = 1;
	if (e->type == ASSET_WEAPON || e->type == ASSET_PROJECTILE || e->type == ASSET_ENTITY) {
		ok = s_activateWeaponGraph(e, path);
	} else if (e->type == ASSET_EFFECT) {
		ok = s_activateEffectGraph(e, path);
	}
	if (!ok) {
		s_resetEntry(e);
		return 0;
	}
	// Types the adapter does not support pass without being asked; for supported ones its refusal
	// fails the whole load.
	if (assetRuntimeSupportsType(e->type) && !assetRuntimeActivateCatalogEntry(e, path)) {
		s_resetEntry(e);
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' %s runtime adapter rejected missing authored payload",
				e->id, kind);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.ACTIVATE: activated %s metadata payload '%s'", kind, e->id);
	return 1;
}

// The manifest must know the id before the entry is marked active. The adapter is asked without a
// check of the type, and its refusal takes the mark back.
s32 s_loadLang(asset_entry *e)
{
	if (!langManifestEnsureId(e->id)) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' language payload activation failed", e->id);
		return 0;
	}
	s_setPayload(e, ASSET_PAYLOAD_RUNTIME_ACTIVE, e, 0, ASSET_STATE_ACTIVE);
	if (!assetRuntimeActivateCatalogEntry(e, entryGetFilePath(e))) {
		s_resetEntry(e);
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' language runtime adapter rejected missing strings source",
				e->id);
		return 0;
	}
	sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.ACTIVATE: activated language payload '%s' bank=%d", e->id,
			e->ext.lang.bank_id);
	return 1;
}

/* 1 built, 0 failed, -1 the entry's file is no animation source (the load rule goes on). */
s32 s_loadAnimation(asset_entry *e)
{
	const char *path = entryGetFilePath(e);
	if (!path || !modAssetCompilerIsAnimationSource(path)) {
		return -1;
	}
	modasset_compiled_result res;
	memset(&res, 0, sizeof(res));
	if (modAssetCompilerCompileReadable(e, "animation", path, &res) < 1) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' external animation cache failed", e->id);
		return 0;
	}
	animtableentry row;
	memset(&row, 0, sizeof(row));
	void *data = nullptr;
	u32 dataSize = 0;
	// On success the clip data belongs to this function until it is stored in the payload, so the
	// failed allocation below has to hand it back to the compiler.
	if (modAssetCompilerBuildAnimationClip(e, path, &row, &data, &dataSize) <= 0) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' external animation clip build failed", e->id);
		return 0;
	}
	catalog_animation_clip_payload *clip = (catalog_animation_clip_payload *)calloc(1, sizeof(*clip));
	if (!clip) {
		modAssetCompilerFreeAnimationClip(data);
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' animation payload allocation failed", e->id);
		return 0;
	}
	s_freePayloadOnly(e); // a rebuild replaces the old clip (its row is restored first)
	// The payload keeps the row as the compiler built it. The marker in the data field is written
	// only to the copy in g_Anims, so catalogGetLoadedAnimationClip answers with the unmarked row.
	clip->entry = row;
	clip->data = data;
	clip->data_size = dataSize;
	const s32 num = e->ext.anim.anim_id;
	// A base entry stands for the console animation it was extracted from: its clip is built (for its users'
	// checks) but the game keeps the console row, whose root steps the compiled-back clip does not keep.
	const bool consoleRow = e->bundled && num >= 0 && num < g_NumAnimations;
	// Take 1000 ROM animations in a table of 1200. A bundled entry numbered 500 leaves the table
	// alone, a mod entry numbered 500 replaces that row, one numbered 1100 fills an added row, and
	// -1 or 1200 touches nothing. The clip is stored as the payload in all of these cases.
	if (!consoleRow && num >= 0 && num < animGetTotalCount() && g_Anims) {
		g_Anims[num] = row;
		g_Anims[num].data = 0xFFFFFFFFu; // frames come from the catalog, not the ROM
		if (g_AnimReplacements) {
			g_AnimReplacements[num] = nullptr;
		}
	}
	s_setPayload(e, ASSET_PAYLOAD_ANIMATION_CLIP, clip, dataSize + (u32)sizeof(*clip), ASSET_STATE_ACTIVE);
	sysLogPrintf(LOG_NOTE, "CATALOG.LIFECYCLE.ACTIVATE: activated animation clip '%s' frames=%d cache=%s generated=%s",
			e->id, row.numframes, s_or(res.descriptor_path, "(no descriptor)"),
			s_or(res.normalized_path, "(no normalized animation)"));
	return 1;
}

// [SECTION] graph runtimes

/* The path up to the end of the first "::" segment ending in ext; 0 when none fits. */
bool s_archiveRoot(const char *path, const char *ext, char *out, size_t outSize)
{
	// For "mods/a.qvweapon::graph.json" and ".qvweapon" the first segment ends at 15 and the
	// result is "mods/a.qvweapon". For nested archives the outermost match wins, with the path in
	// front of it kept. The comparison is case-sensitive, unlike s_endsWithNoCase.
	const size_t extLen = strlen(ext);
	const char *seg = path;
	while (seg) {
		const char *sep = strstr(seg, "::");
		const size_t end = sep ? (size_t)(sep - path) : strlen(path);
		const size_t segLen = end - (size_t)(seg - path);
		// Measuring the segment, not the whole path, keeps the comparison from reaching back
		// across a "::" into the segment before.
		if (segLen >= extLen && memcmp(path + end - extLen, ext, extLen) == 0) {
			// A root too long for the buffer is refused rather than cut; the callers then go on as
			// if the path named no archive.
			if (end == 0 || end >= outSize) {
				return false;
			}
			memcpy(out, path, end);
			out[end] = '\0';
			return true;
		}
		seg = sep ? sep + 2 : nullptr;
	}
	return false;
}

// Projectiles and entities register the one JSON file at the path. A weapon registers either the
// archive its path lies in or the split files named in its entry, and both need a runtime weapon
// slot. Returning 0 makes s_loadMetadata reset the entry.
s32 s_activateWeaponGraph(asset_entry *e, const char *path)
{
	if (!path || !path[0]) {
		return 0;
	}
	char err[256] = "";
	if (e->type != ASSET_WEAPON) {
		u32 len = 0;
		char *json = s_readText(path, &len);
		if (!json) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' graph runtime missing %s", e->id, path);
			return 0;
		}
		// The text can be freed right after the call, before the result is looked at, because any
		// message was written to the separate err buffer.
		const s32 r = weaponGraphRuntimeRegisterBehaviorGraphJson(e->type, e->id, json, len, err, sizeof(err));
		sysMemFree(json);
		if (r != 0) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' graph runtime compile failed: %s", e->id, err);
			return 0;
		}
		return 1;
	}
	char root[kPathMax];
	if (s_archiveRoot(path, ".qvweapon", root, sizeof(root))) {
		if (e->runtime_index < 0) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' held graph archive has no runtime weapon slot", e->id);
			return 0;
		}
		s32 r = weaponGraphRuntimeRegisterWeaponArchive(e->runtime_index, root, err, sizeof(err));
		// The root is tried as given first; only a relative one that failed is tried again under
		// its full path, and only when that differs. The message is cleared in between so the log
		// shows the second attempt's error.
		if (r != 0 && !fsPathIsAbsolute(root)) {
			char full[kPathMax];
			fsFullPath(root, full, sizeof(full));
			if (full[0] && strcmp(full, root) != 0) {
				err[0] = '\0';
				r = weaponGraphRuntimeRegisterWeaponArchive(e->runtime_index, full, err, sizeof(err));
			}
		}
		if (r != 0) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' held graph archive compile failed: %s", e->id,
					s_or(err, "unknown error"));
			return 0;
		}
		return 1;
	}
	const auto &w = e->ext.weapon;
	// The order is fixed: texts and lens are filled by the same index and passed on by position to
	// the runtime.
	const char *files[5] = { w.primary_graph, w.secondary_graph, w.shared_context, w.settings_file, w.variables_file };
	for (const char *f : files) {
		// One empty name is enough to leave the graph out, and this counts as success: the weapon
		// still loads, without a registered graph. A name that is given but cannot be read fails
		// the load below.
		if (!f[0]) {
			sysLogPrintf(LOG_NOTE,
					"CATALOG.LIFECYCLE.ACTIVATE: '%s' held graph source is incomplete; skipping held graph registration",
					e->id);
			return 1;
		}
	}
	if (e->runtime_index < 0) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' held graph source has no runtime weapon slot", e->id);
		return 0;
	}
	// Five required texts and, at index 5, the optional presentation. Without a presentation file
	// that place stays null with length 0, and is passed on like that.
	char *texts[6] = {};
	u32 lens[6] = {};
	s32 ok = 1;
	for (s32 i = 0; i < 5 && ok; i++) {
		texts[i] = s_readText(files[i], &lens[i]);
		if (!texts[i]) {
			snprintf(err, sizeof(err), "could not load %s", files[i]);
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' held graph source missing split graph source: %s",
					e->id, err);
			ok = 0;
		}
	}
	if (ok && w.presentation_file[0]) {
		texts[5] = s_readText(w.presentation_file, &lens[5]);
		if (!texts[5]) {
			snprintf(err, sizeof(err), "could not load %s", w.presentation_file);
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' held graph presentation source unreadable: %s",
					e->id, err);
			ok = 0;
		}
	}
	if (ok) {
		err[0] = '\0';
		if (weaponGraphRuntimeRegisterWeaponSourceJson(e->runtime_index, e->id, texts[0], lens[0], texts[1], lens[1],
					texts[2], lens[2], texts[3], lens[3], texts[4], lens[4], texts[5], lens[5], err, sizeof(err)) != 0) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' held graph source compile failed: %s", e->id, err);
			ok = 0;
		}
	}
	// From the array's declaration on, failures clear ok instead of returning, so each text
	// already read reaches this loop.
	for (char *t : texts) {
		sysMemFree(t);
	}
	return ok;
}

// An archive path registers the whole archive. Otherwise the graph comes from the entry's
// effect_file, not from the path, and an entry without one loads successfully with nothing
// registered.
s32 s_activateEffectGraph(asset_entry *e, const char *path)
{
	if (!path || !path[0]) {
		return 0;
	}
	char err[256] = "";
	char root[kPathMax];
	if (s_archiveRoot(path, ".qveffect", root, sizeof(root))) {
		char full[kPathMax];
		const char *use = root;
		// Here the full path is used from the start when it can be formed, with the relative root
		// only as the fallback; a weapon archive is tried the other way round.
		if (!fsPathIsAbsolute(root) && fsFullPath(root, full, sizeof(full)) && full[0]) {
			use = full;
		}
		if (effectGraphRuntimeRegisterArchive(use, err, sizeof(err)) != 0) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' effect graph archive compile failed: %s", e->id, err);
			return 0;
		}
		return 1;
	}
	const char *file = e->ext.effect.effect_file;
	if (!file[0]) {
		sysLogPrintf(LOG_NOTE,
				"CATALOG.LIFECYCLE.ACTIVATE: '%s' effect entry has no graph source; skipping effect runtime registration",
				e->id);
		return 1;
	}
	u32 len = 0;
	char *json = s_readText(file, &len);
	if (!json) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' effect graph source missing %s", e->id, file);
		return 0;
	}
	const s32 r = effectGraphRuntimeRegisterGraphJson(e->id, json, len, err, sizeof(err));
	sysMemFree(json);
	if (r != 0) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' effect graph compile failed: %s", e->id, err);
		return 0;
	}
	return 1;
}

// [SECTION] payload release

/* Frees what the entry's payload owns and leaves it without one (state and count untouched). */
void s_freePayloadOnly(asset_entry *e)
{
	// Clearing the pointer and the kind at the end makes a second call return here, so freeing
	// twice does no harm.
	if (!e->loaded_data && e->payload_kind == ASSET_PAYLOAD_NONE) {
		return;
	}
	switch (e->payload_kind) {
	case ASSET_PAYLOAD_SYSMEM_BYTES:
		free(e->loaded_data);
		break;
	case ASSET_PAYLOAD_STAGE_MODELDEF: {
		// The body or head slot is reset while the definition still exists, before either free
		// below.
		if (e->type == ASSET_BODY && e->runtime_index >= 0) {
			catalogResetBodyModeldef(e->runtime_index);
		} else if (e->type == ASSET_HEAD && e->runtime_index >= 0) {
			catalogResetHeadModeldef(e->runtime_index);
		}
		bool compiled;
		{
			std::lock_guard<std::mutex> lock(s_CompiledMutex);
			// Looking up and removing are one step under the lock. A stale address left in the set
			// could later be reused for a definition from the game's loader, which would then go
			// to the wrong free.
			compiled = s_CompiledModeldefs.erase(e->loaded_data) > 0;
		}
		if (compiled) {
			modAssetCompilerFreeModeldef((struct modeldef *)e->loaded_data);
		} else {
			assetUnload(catalogEffectiveHandle(e));
		}
		break;
	}
	case ASSET_PAYLOAD_COLMESH:
		meshFree((colmesh *)e->loaded_data);
		free(e->loaded_data);
		break;
	case ASSET_PAYLOAD_ANIMATION_CLIP: {
		catalog_animation_clip_payload *clip = (catalog_animation_clip_payload *)e->loaded_data;
		const s32 num = e->ext.anim.anim_id;
		// A number in the ROM range gets its console row back, provided the working table is
		// separate from the ROM one. An added row has no original and is zeroed. Both happen
		// before the clip's data is freed, so no installed row outlives its frames.
		if (num >= 0 && num < g_NumAnimations) {
			if (g_Anims && g_RomAnims && g_Anims != g_RomAnims) {
				g_Anims[num] = g_RomAnims[num];
			}
		} else if (num >= g_NumAnimations && num < animGetTotalCount() && g_Anims) {
			memset(&g_Anims[num], 0, sizeof(g_Anims[num]));
		}
		if (num >= 0 && num < animGetTotalCount() && g_AnimReplacements) {
			g_AnimReplacements[num] = nullptr;
		}
		if (clip) {
			modAssetCompilerFreeAnimationClip(clip->data);
			free(clip);
		}
		break;
	}
	// The payload pointer is the entry itself and must not be freed. What ends here is the
	// registration: first the graph of a weapon, projectile, entity or effect, then the adapter's
	// hold on the id.
	case ASSET_PAYLOAD_RUNTIME_ACTIVE:
		if (e->type == ASSET_WEAPON && e->runtime_index >= 0) {
			weaponGraphRuntimeClearWeapon(e->runtime_index);
		} else if (e->type == ASSET_PROJECTILE || e->type == ASSET_ENTITY) {
			weaponGraphRuntimeClearAsset(e->id);
		} else if (e->type == ASSET_EFFECT) {
			effectGraphRuntimeClearAsset(e->id);
		}
		assetRuntimeReleaseCatalogEntry(e->id);
		break;
	default:
		break;
	}
	e->loaded_data = nullptr;
	e->data_size_bytes = 0;
	e->payload_kind = ASSET_PAYLOAD_NONE;
}

bool s_hasPayload(const asset_entry *e)
{
	return e->loaded_data != nullptr;
}

// One per public release, shared by the whole walk. It stores copies of the ids, so it does not
// depend on the entries they came from.
struct ReleaseCtx {
	std::unordered_set<std::string> visited;
};

void s_unloadEntry(const char *id, asset_entry *e, ReleaseCtx &ctx);

struct DepCtx {
	ReleaseCtx *release;
	const char *owner;
};

void s_releaseDep(const char *depId, void *ud)
{
	DepCtx *c = (DepCtx *)ud;
	// The id is noted before the entry is looked up. Besides ending cycles, this means a
	// dependency reached through two owners in one walk loses one reference, not two.
	if (!depId || !c->release->visited.insert(depId).second) {
		return; // released once per walk, so cycles end
	}
	asset_entry *dep = assetCatalogGetMutable(depId);
	if (dep) {
		s_unloadEntry(dep->id, dep, *c->release);
	}
}

// Dependencies are released only when this entry's own payload goes; while other references remain
// they are left alone. Held entries stop the walk at once, so nothing below them is released
// through them.
void s_unloadEntry(const char *id, asset_entry *e, ReleaseCtx &ctx)
{
	if (s_held(e)) {
		return;
	}
	const s32 old = e->ref_count;
	// The count never goes below 0, so a surplus release cannot leave a debt that a later load
	// would have to make up.
	if (old > 0) {
		e->ref_count = old - 1;
	}
	const s32 now = e->ref_count;
	if (now < 1 && s_hasPayload(e)) {
		// The entry's own id goes in before the walk. If A and B name each other and each has one
		// reference, releasing A frees B, and B's link back to A is skipped.
		ctx.visited.insert(id);
		DepCtx dc{&ctx, id};
		catalogDepForEach(id, s_releaseDep, &dc);
		sysLogPrintf(LOG_NOTE, "MANIFEST: unload '%s' ref=%d->%d (freed)", id, old, now);
		// The free must come first: it chooses what to do by the payload kind and pointer, which
		// the reset clears.
		s_freePayloadOnly(e);
		s_resetEntry(e);
	} else if (now != old) {
		sysLogPrintf(LOG_NOTE, "MANIFEST: unload '%s' ref=%d->%d (retained)", id, old, now);
	}
}

// [SECTION] load rule and public operations

/* The lifecycle check: null id fails; ASSET_NONE passes unseen; else the id must exist with the expected type. */
bool s_validate(const char *op, s32 expected, const char *id)
{
	if (!id) {
		return false;
	}
	// Passes without a lookup, so the public operations still have to check the entry they fetch
	// afterwards.
	if (expected == ASSET_NONE) {
		return true;
	}
	const asset_entry *e = assetCatalogGetMutable(id);
	if (!e) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.%s: '%s' not found for expected type %d", op, id, expected);
		return false;
	}
	if ((s32)e->type != expected) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.%s: '%s' type mismatch expected=%d actual=%d", op, id, expected,
				(s32)e->type);
		return false;
	}
	return true;
}

// The order of the branches is the rule. Types that rebuild or have their own policy come before
// the shortcut for held entries, and the enabled check comes after the one for existing payloads,
// so an entry that already holds a payload can gain a reference while disabled.
s32 s_loadEntry(asset_entry *e, s32 expected)
{
	const asset_type_e t = e->type;
	const bool held = s_held(e);
	const bool fileSource = s_isFileHandle(e->source.primary);
	if (assetSourceDebugEntryRequiresPublicFileSource(e)) {
		sysLogPrintf(LOG_WARNING, "ASSET.SOURCE_ONLY: typed '%s' %s has no public FileProvider source; refusing fallback",
				e->id, assetSourceDebugTypeLabel(t));
		return 0;
	}
	// Ahead of the held shortcut, so bundled clips are built as well. Only -1 goes on to the
	// branches below; a failed build ends the load with 0.
	if (t == ASSET_ANIMATION) {
		const s32 r = s_loadAnimation(e);
		if (r >= 0) {
			return r;
		}
	}
	if (held && fileSource && s_isMetadataFamily(t)) {
		// Both tests are needed: catalogLifecycleDropPayload can leave a held entry in the active
		// state without a payload, and such an entry has to be built again.
		if (e->load_state == ASSET_STATE_ACTIVE && s_hasPayload(e)) {
			return 1;
		}
		return s_loadMetadata(e);
	}
	if (held && fileSource && s_isModelFamily(t)) {
		if (e->load_state > ASSET_STATE_ENABLED && s_hasPayload(e)) {
			// Counting past the held value would overflow a signed integer. A bundled entry is
			// counted up here, but s_unloadEntry never counts it down.
			if (e->ref_count != kHeld) {
				e->ref_count++;
			}
			return 1;
		}
		return s_loadModel(e, catalogEffectiveHandle(e));
	}
	if (t == ASSET_AUDIO) {
		return s_loadAudio(e);
	}
	if (t == ASSET_TEXTURE) {
		return s_loadTexture(e);
	}
	// Success without a payload: a bundled entry that reaches this point answers 1, yet the
	// catalogGetLoaded getters can still return null for it.
	if (held) {
		sysLogPrintf(LOG_NOTE, "CATALOG: retain bundled '%s'", e->id);
		return 1;
	}
	if (e->load_state > ASSET_STATE_ENABLED && s_hasPayload(e)) {
		e->ref_count++;
		return 1;
	}
	if (!e->enabled) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.LOAD: '%s' is not enabled", e->id);
		return 0;
	}
	if (s_isModelFamily(t)) {
		const asset_data_handle_t h = catalogEffectiveHandle(e);
		if (assetHandleIsEmpty(h)) {
			sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.ACTIVATE: '%s' model payload has no provider handle", e->id);
			return 0;
		}
		return s_loadModel(e, h);
	}
	if (t == ASSET_LANG) {
		return s_loadLang(e);
	}
	if (s_isMetadataFamily(t)) {
		return s_loadMetadata(e);
	}
	// With no expected type the branches above still work from the entry's own type; only the raw
	// byte load, which needs a type from the caller, is refused.
	if (expected == ASSET_NONE) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.LOAD: '%s' has no typed lifecycle policy", e->id);
		return 0;
	}
	if (assetHandleIsEmpty(catalogEffectiveHandle(e))) {
		sysLogPrintf(LOG_WARNING, "CATALOG.LIFECYCLE.LOAD: typed '%s' %s payload has no provider handle", e->id,
				s_kindName(t));
		return 0;
	}
	return s_loadFromProvider(e, (asset_type_e)expected);
}

} // namespace

const char *entryGetFilePath(const asset_entry *e)
{
	if (!e) {
		return nullptr;
	}
	// Looks at the primary source, not the effective handle the byte loads use. Without a usable
	// file path there, a text field of the entry chosen by type answers, so a path can be returned
	// for an entry that has no file provider.
	if (s_isFileHandle(e->source.primary)) {
		const char *p = fileProviderPath(e->source.primary);
		if (p && p[0]) {
			return p;
		}
	}
	const char *field;
	switch (e->type) {
	case ASSET_TEXTURE: field = e->ext.texture.file_path; break;
	case ASSET_AUDIO: field = e->ext.audio.file_path; break;
	case ASSET_CHARACTER: field = e->ext.character.bodyfile; break;
	default: field = e->dirpath; break;
	}
	// The result points into the entry or the provider's storage; the caller neither owns nor
	// frees it. An empty field is reported as null, so callers need only one test.
	return field[0] ? field : nullptr;
}

// Skips the source policy, the enabled check and the test for an existing payload, all of which
// s_loadEntry makes; the caller has to make those it needs, as catalogLoadInit does for the
// policy.
s32 catalogLoadMetadataPayload(asset_entry *e)
{
	return e ? s_loadMetadata(e) : 0;
}

s32 catalogLoadTypedAsset(s32 type, const char *id)
{
	if (!s_validate("LOAD", type, id)) {
		return 0;
	}
	asset_entry *e = assetCatalogGetMutable(id);
	return e ? s_loadEntry(e, type) : 0;
}

// Builds nothing: on an entry that is not loaded it does nothing and says so to no one, so the
// first reference has to come from catalogLoadTypedAsset.
void catalogRetainTypedAsset(s32 type, const char *id)
{
	if (!s_validate("RETAIN", type, id)) {
		return;
	}
	asset_entry *e = assetCatalogGetMutable(id);
	if (e && !e->bundled && e->ref_count != kHeld && e->load_state > ASSET_STATE_ENABLED) {
		e->ref_count++;
	}
}

void catalogReleaseTypedAsset(s32 type, const char *id)
{
	if (!s_validate("RELEASE", type, id)) {
		return;
	}
	asset_entry *e = assetCatalogGetMutable(id);
	if (e) {
		ReleaseCtx ctx;
		s_unloadEntry(e->id, e, ctx);
	}
}

// Acts whatever the count and on held entries too, unlike a release. A held entry keeps its state
// and count after losing the payload, while others go back to enabled with a count of 0.
void catalogLifecycleDropPayload(asset_entry *e)
{
	if (e && (e->loaded_data || e->payload_kind != ASSET_PAYLOAD_NONE)) {
		s_freePayloadOnly(e);
		if (e->load_state > ASSET_STATE_ENABLED && !s_held(e)) {
			s_resetEntry(e);
		}
	}
}

namespace {

const asset_entry *s_loadedOf(const char *id, asset_payload_kind_t kind)
{
	const asset_entry *e = id ? assetCatalogGetMutable(id) : nullptr;
	// The kind has to match before the pointer is cast: for a runtime-active payload the same
	// field holds the address of the entry, not a model, mesh or clip.
	if (!e || e->load_state <= ASSET_STATE_ENABLED || e->payload_kind != kind || !e->loaded_data) {
		return nullptr;
	}
	return e;
}

} // namespace

// The definition is lent, not given, and no reference is taken: it is good only until the entry's
// payload is freed, so a user that keeps it must hold a reference of its own.
struct modeldef *catalogGetLoadedModeldef(const char *id)
{
	const asset_entry *e = s_loadedOf(id, ASSET_PAYLOAD_STAGE_MODELDEF);
	return e ? (struct modeldef *)e->loaded_data : nullptr;
}

// Null also for an arena, map, game mode or scenario that loaded without an authored mesh, so null
// alone does not mean the load failed.
struct colmesh *catalogGetLoadedColmesh(const char *id)
{
	const asset_entry *e = s_loadedOf(id, ASSET_PAYLOAD_COLMESH);
	return e ? (struct colmesh *)e->loaded_data : nullptr;
}

const void *catalogGetLoadedAnimationClip(const char *id, const animtableentry **outRow, u32 *outSize)
{
	// Both outputs are cleared first, so they are defined even when null is returned. The row
	// handed out lies inside the payload and ends with it, just like the data.
	if (outRow) {
		*outRow = nullptr;
	}
	if (outSize) {
		*outSize = 0;
	}
	const asset_entry *e = s_loadedOf(id, ASSET_PAYLOAD_ANIMATION_CLIP);
	if (!e) {
		return nullptr;
	}
	const catalog_animation_clip_payload *clip = (const catalog_animation_clip_payload *)e->loaded_data;
	if (outRow) {
		*outRow = &clip->entry;
	}
	if (outSize) {
		*outSize = clip->data_size;
	}
	return clip->data;
}
