// Strong forms of the catalog's neighbouring services for the catalog tests (see catalog_svc_fake.h).
#include "catalog_svc_fake.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lib/mesh.h"
#include "lib/model.h"

// Stands in for the catalog's neighbours with one process-wide state: lookups answer from its
// maps, builders return its result codes, and calls are logged in its lists. A test fills the
// fields, runs the catalog, then reads the logs and the live counters. The counters rise on a
// successful build and fall on the matching free, so a balance of zero means that what was built
// was released. Resetting the state clears the counters but frees nothing.
CatalogFake g_Fake;

const asset_entry *sessionCatalogLocalResolve(u16 wireId)
{
	auto it = g_Fake.local.find(wireId);
	// Ids outside 1 to 4096 resolve to null even when the map holds them.
	return wireId >= 1 && wireId <= 4096 && it != g_Fake.local.end() ? it->second : nullptr;
}

const session_catalog_entry_t *sessionCatalogLookupEntry(u16 wireId)
{
	auto it = g_Fake.rows.find(wireId);
	// Points into the map, so it stays good until the row is erased or the state is reset.
	return it == g_Fake.rows.end() ? nullptr : &it->second;
}

u16 sessionCatalogLookupWireId(const char *catalogId)
{
	// Rows are visited in rising wire id, so the lowest id wins among duplicates. A null or
	// unknown name gives 0.
	for (const auto &r : g_Fake.rows) {
		if (catalogId && strncmp(r.second.catalog_id, catalogId, 64) == 0) {
			return r.first;
		}
	}
	return 0;
}

// The __wrap_ name is what the linker's --wrap option redirects calls to, and C linkage keeps it
// unmangled. Feature 0 counts as unlocked without being listed.
extern "C" s32 __wrap_challengeIsFeatureUnlocked(s32 feature)
{
	return feature == 0 || g_Fake.unlocked.count(feature) ? 1 : 0;
}

// The record is handed out by pointer, so a caller's writes land in the test's state.
body_data_t *catalogManagerGetBodyByIndex(s32 bodynum)
{
	auto it = g_Fake.bodies.find(bodynum);
	return it == g_Fake.bodies.end() ? nullptr : &it->second;
}

head_data_t *catalogManagerGetHeadByIndex(s32 headnum)
{
	auto it = g_Fake.heads.find(headnum);
	return it == g_Fake.heads.end() ? nullptr : &it->second;
}

// A missing body and a body without a model both give null.
struct modeldef *catalogGetBodyModeldef(s32 bodynum)
{
	body_data_t *b = catalogManagerGetBodyByIndex(bodynum);
	return b ? b->modeldef : nullptr;
}

struct modeldef *catalogGetHeadModeldef(s32 headnum)
{
	head_data_t *h = catalogManagerGetHeadByIndex(headnum);
	return h ? h->modeldef : nullptr;
}

// Logs the index only; the record keeps its modeldef.
void catalogResetBodyModeldef(s32 bodynum)
{
	g_Fake.bodyResets.push_back(bodynum);
}

void catalogResetHeadModeldef(s32 headnum)
{
	g_Fake.headResets.push_back(headnum);
}

s32 modAssetCompilerCompileReadable(const asset_entry *, const char *, const char *sourcePath,
		modasset_compiled_result *out)
{
	// The path is logged and out is filled whatever compileResult says.
	g_Fake.compiled.push_back(sourcePath ? sourcePath : "");
	memset(out, 0, sizeof(*out));
	snprintf(out->descriptor_path, sizeof(out->descriptor_path), "cache/desc.json");
	out->vertex_count = 3;
	out->triangle_count = 1;
	return g_Fake.compileResult;
}

// A result of zero or below is passed straight back with *out null. A success hands over a zeroed
// modeldef that the caller must free through modAssetCompilerFreeModeldef.
s32 modAssetCompilerBuildModeldef(const asset_entry *, const char *, struct modeldef **out)
{
	*out = nullptr;
	if (g_Fake.modeldefResult <= 0) {
		return g_Fake.modeldefResult;
	}
	*out = (struct modeldef *)calloc(1, sizeof(modeldef));
	g_Fake.liveModeldefs++;
	return 1;
}

void modAssetCompilerFreeModeldef(struct modeldef *def)
{
	if (def) {
		g_Fake.liveModeldefs--;
		free(def);
	}
}

s32 modAssetCompilerBuildColmesh(const char *sourcePath, struct colmesh *out)
{
	// The prefix tells collision builds from readable compiles in the shared list.
	g_Fake.compiled.push_back(std::string("colmesh:") + (sourcePath ? sourcePath : ""));
	if (g_Fake.colmeshResult > 0) {
		out->tris = (meshtri *)calloc((size_t)g_Fake.colmeshTris, sizeof(meshtri));
		out->numtris = out->capacity = g_Fake.colmeshTris;
	}
	return g_Fake.colmeshResult;
}

// On failure the outputs are left untouched, unlike in the modeldef builder. On success the clip's
// bytes are not set, so only its size can be relied on.
s32 modAssetCompilerBuildAnimationClip(const asset_entry *, const char *, struct animtableentry *outRow, void **outData,
		u32 *outSize)
{
	if (g_Fake.clipResult <= 0) {
		return g_Fake.clipResult;
	}
	*outRow = g_Fake.clipRow;
	*outData = malloc(g_Fake.clipSize);
	*outSize = g_Fake.clipSize;
	g_Fake.liveClips++;
	return 1;
}

void modAssetCompilerFreeAnimationClip(void *data)
{
	if (data) {
		g_Fake.liveClips--;
		free(data);
	}
}

const char *modSequenceVirtualTrackId(s32)
{
	return g_Fake.virtualTrack.empty() ? nullptr : g_Fake.virtualTrack.c_str();
}

// Each non-empty handle gets the same static object, so it must never reach the freeing function
// above.
struct modeldef *modeldefLoadToNewFromHandle(asset_data_handle_t h, s32)
{
	if (assetHandleIsEmpty(h)) {
		return nullptr;
	}
	g_Fake.loaderModeldefs++;
	static modeldef s_def;
	return &s_def;
}

// Logs the call before looking at the result, so refused registrations are recorded too. Zero is
// success, and only a failure writes to err.
static s32 s_graph(const std::string &call, char *err, s32 errSize)
{
	g_Fake.graphCalls.push_back(call);
	if (g_Fake.graphResult != 0 && err && errSize > 0) {
		snprintf(err, (size_t)errSize, "bad graph");
	}
	return g_Fake.graphResult;
}

s32 weaponGraphRuntimeRegisterWeaponArchive(s32 slot, const char *archivePath, char *err, s32 errSize)
{
	return s_graph("archive:" + std::to_string(slot) + ":" + archivePath, err, errSize);
}

s32 weaponGraphRuntimeRegisterWeaponSourceJson(s32 slot, const char *, const char *, u32, const char *, u32,
		const char *, u32, const char *, u32, const char *, u32, const char *presentation, u32, char *err, s32 errSize)
{
	return s_graph("source:" + std::to_string(slot) + (presentation ? ":presentation" : ""), err, errSize);
}

s32 weaponGraphRuntimeRegisterBehaviorGraphJson(s32 type, const char *assetId, const char *, u32, char *err, s32 errSize)
{
	return s_graph("behavior:" + std::to_string(type) + ":" + assetId, err, errSize);
}

void weaponGraphRuntimeClearWeapon(s32 slot)
{
	// Clears share the list with registrations, which lets a test check their order.
	g_Fake.graphCalls.push_back("clearweapon:" + std::to_string(slot));
}

void weaponGraphRuntimeClearAsset(const char *assetId)
{
	g_Fake.graphCalls.push_back(std::string("clearasset:") + assetId);
}

s32 effectGraphRuntimeRegisterGraphJson(const char *assetId, const char *, u32, char *err, s32 errSize)
{
	return s_graph(std::string("effect:") + assetId, err, errSize);
}

s32 effectGraphRuntimeRegisterArchive(const char *archivePath, char *err, s32 errSize)
{
	return s_graph(std::string("effectarchive:") + archivePath, err, errSize);
}

void effectGraphRuntimeClearAsset(const char *assetId)
{
	g_Fake.graphCalls.push_back(std::string("cleareffect:") + assetId);
}
