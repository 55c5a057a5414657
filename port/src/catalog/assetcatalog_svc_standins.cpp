/*
 * Least forms of what the catalog's queries and load lifecycle call of
 * subsystems not built yet (declared in assetcatalog_svc.h). They are weak:
 * a test program that links its own definitions drives them, and each goes
 * when its owner brings the real one. The tables are the project's own
 * placeholders (copied from nothing): empty multiplayer selections and no
 * stages.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

// [SECTION] session catalog (nothing is shared before a session exists)

QV_WEAK const asset_entry *sessionCatalogLocalResolve(u16 wireId)
{
	LINK_FALLBACK();
	(void)wireId;
	return nullptr;
}

QV_WEAK const session_catalog_entry_t *sessionCatalogLookupEntry(u16 wireId)
{
	LINK_FALLBACK();
	(void)wireId;
	return nullptr;
}

QV_WEAK u16 sessionCatalogLookupWireId(const char *catalogId)
{
	LINK_FALLBACK();
	(void)catalogId;
	return 0;
}

// [SECTION] front end

/* Feature 0 is always unlocked; the unlock table does not exist yet. */
QV_WEAK s32 challengeIsFeatureUnlocked(s32 feature)
{
	LINK_FALLBACK();
	return feature == 0 ? 1 : 0;
}

// [SECTION] multiplayer tables (placeholders: nothing selectable until the base rows exist)

QV_WEAK mpbody g_MpBodies[NUM_MPBODIES];
QV_WEAK mphead g_MpHeads[NUM_MPHEADS];

// [SECTION] stage lifecycle

QV_WEAK stagetableentry *g_Stages = nullptr;
QV_WEAK s32 g_NumStages = 0;

QV_WEAK struct modeldef *modeldefLoadToNewFromHandle(asset_data_handle_t h, s32 filenum)
{
	LINK_FALLBACK();
	(void)h;
	(void)filenum;
	return nullptr;
}

// [SECTION] catalog model accessors over the managers
// (The program links the real forms, port/src/catalog/catalog_mgr_models.cpp; these serve test programs without them.)

QV_WEAK struct modeldef *catalogGetBodyModeldef(s32 bodynum)
{
	LINK_FALLBACK();
	body_data_t *b = catalogManagerGetBodyByIndex(bodynum);
	return b ? b->modeldef : nullptr;
}

QV_WEAK struct modeldef *catalogGetHeadModeldef(s32 headnum)
{
	LINK_FALLBACK();
	head_data_t *h = catalogManagerGetHeadByIndex(headnum);
	return h ? h->modeldef : nullptr;
}

QV_WEAK void catalogResetBodyModeldef(s32 bodynum)
{
	LINK_FALLBACK();
	if (body_data_t *b = catalogManagerGetBodyByIndex(bodynum)) {
		b->modeldef = nullptr;
	}
}

QV_WEAK void catalogResetHeadModeldef(s32 headnum)
{
	LINK_FALLBACK();
	if (head_data_t *h = catalogManagerGetHeadByIndex(headnum)) {
		h->modeldef = nullptr;
	}
}

QV_WEAK void catalogResetAllModeldefs(void)
{
	LINK_FALLBACK();
	for (s32 i = 0; i < 184; i++) {
		catalogResetHeadModeldef(i);
	}
	for (s32 i = 0; i < 184; i++) {
		catalogResetBodyModeldef(i);
	}
}

// [SECTION] tables base registration reads (placeholders of the documented sizes, copied from nothing)

QV_WEAK mptrack g_MpTracks[NUM_MPTRACKS];
QV_WEAK botprofile g_BotProfiles[NUM_BOTPROFILES];
QV_WEAK audiohaldomapping *g_AudioHaldoMappings = nullptr;
QV_WEAK s32 g_NumAudioHaldoMappings = 0;
QV_WEAK modelstate g_ModelStates[NUM_MODELSTATES];
QV_WEAK u16 g_CartFileNums[4] = {89, 90, 88, 91};

// [SECTION] mods

namespace {

bool s_endsWithNoCase(const char *path, const char *ext)
{
	if (!path) {
		return false;
	}
	const size_t n = strlen(path), m = strlen(ext);
	return n >= m && strcasecmp(path + n - m, ext) == 0;
}

} // namespace

QV_WEAK s32 modAssetCompilerIsExternalSource(const char *path)
{
	return s_endsWithNoCase(path, ".gltf") || s_endsWithNoCase(path, ".glb") || s_endsWithNoCase(path, ".obj");
}

QV_WEAK s32 modAssetCompilerIsAnimationSource(const char *path)
{
	return s_endsWithNoCase(path, ".gltf") || s_endsWithNoCase(path, ".glb");
}

/* Nothing compiles until the compiler exists: external sources are refused. */
QV_WEAK s32 modAssetCompilerCompileReadable(const asset_entry *entry, const char *kind, const char *sourcePath,
		modasset_compiled_result *out)
{
	LINK_FALLBACK();
	(void)entry;
	(void)kind;
	(void)sourcePath;
	if (out) {
		memset(out, 0, sizeof(*out));
	}
	return -1;
}

QV_WEAK s32 modAssetCompilerBuildModeldef(const asset_entry *entry, const char *sourcePath, struct modeldef **out)
{
	LINK_FALLBACK();
	(void)entry;
	(void)sourcePath;
	if (out) {
		*out = nullptr;
	}
	return -1;
}

QV_WEAK void modAssetCompilerFreeModeldef(struct modeldef *def)
{
	LINK_FALLBACK();
	(void)def;
}

QV_WEAK s32 modAssetCompilerBuildColmesh(const char *sourcePath, struct colmesh *out)
{
	LINK_FALLBACK();
	(void)sourcePath;
	(void)out;
	return 0;
}

QV_WEAK s32 modAssetCompilerBuildAnimationClip(const asset_entry *entry, const char *sourcePath,
		struct animtableentry *outRow, void **outData, u32 *outSize)
{
	LINK_FALLBACK();
	(void)entry;
	(void)sourcePath;
	(void)outRow;
	if (outData) {
		*outData = nullptr;
	}
	if (outSize) {
		*outSize = 0;
	}
	return -1;
}

QV_WEAK void modAssetCompilerFreeAnimationClip(void *data)
{
	LINK_FALLBACK();
	(void)data;
}

