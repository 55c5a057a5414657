/*
 * Least forms of what the catalog's queries and load lifecycle call of
 * subsystems not built yet (declared in assetcatalog_svc.h). They are weak:
 * a test program that links its own definitions drives them, and each goes
 * when its owner brings the real one. The tables are the project's own
 * placeholders (copied from nothing): empty multiplayer selections, no
 * stages, no solo stages.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

// [SECTION] session catalog (nothing is shared before a session exists)

QV_WEAK const asset_entry *sessionCatalogLocalResolve(u16 wireId)
{
	STANDIN();
	(void)wireId;
	return nullptr;
}

QV_WEAK const session_catalog_entry_t *sessionCatalogLookupEntry(u16 wireId)
{
	STANDIN();
	(void)wireId;
	return nullptr;
}

QV_WEAK u16 sessionCatalogLookupWireId(const char *catalogId)
{
	STANDIN();
	(void)catalogId;
	return 0;
}

// [SECTION] front end

/* Feature 0 is always unlocked; the unlock table does not exist yet. */
QV_WEAK s32 challengeIsFeatureUnlocked(s32 feature)
{
	STANDIN();
	return feature == 0 ? 1 : 0;
}

/* The solo stage rows (stage number, list names, title name, catalog id): rows 0-16 the campaign in order, 17-20
 * the special assignments. */
QV_WEAK solostage g_SoloStages[NUM_SOLOSTAGES] = {
	{ 0x30, 22149, 22150, 21619, "base:defection" },
	{ 0x33, 22151, 22152, 21667, "base:investigation" },
	{ 0x22, 22153, 22154, 21620, "base:extraction" },
	{ 0x2c, 22155, 22156, 22155, "base:villa" },
	{ 0x1d, 22157, 22158, 22157, "base:chicago" },
	{ 0x1e, 22159, 22160, 22159, "base:g5building" },
	{ 0x2f, 22161, 22162, 21621, "base:infiltration" },
	{ 0x35, 22163, 22164, 21622, "base:rescue" },
	{ 0x19, 22165, 22166, 21623, "base:escape" },
	{ 0x27, 22167, 22168, 22167, "base:airbase" },
	{ 0x31, 22169, 22170, 22169, "base:airforceone" },
	{ 0x1c, 22171, 22172, 22171, "base:crashsite" },
	{ 0x21, 22173, 22174, 22173, "base:pelagic" },
	{ 0x38, 22175, 22176, 22175, "base:deepsea" },
	{ 0x2d, 22177, 22178, 22177, "base:defense" },
	{ 0x34, 22179, 22180, 22179, "base:attackship" },
	{ 0x2a, 22181, 22182, 22181, "base:zozevoruins" },
	{ 0x37, 22183, 22019, 22183, "base:mbr" },
	{ 0x09, 22184, 22019, 22184, "base:orransos" },
	{ 0x16, 22186, 22019, 22186, "base:war" },
	{ 0x4f, 22187, 22019, 22187, "base:duel" },
};

// [SECTION] multiplayer tables (placeholders: nothing selectable until the base rows exist)

QV_WEAK mpbody g_MpBodies[NUM_MPBODIES];
QV_WEAK mphead g_MpHeads[NUM_MPHEADS];

// [SECTION] stage lifecycle

QV_WEAK stagetableentry *g_Stages = nullptr;
QV_WEAK s32 g_NumStages = 0;

QV_WEAK struct modeldef *modeldefLoadToNewFromHandle(asset_data_handle_t h, s32 filenum)
{
	STANDIN();
	(void)h;
	(void)filenum;
	return nullptr;
}

// [SECTION] catalog model accessors over the managers

QV_WEAK struct modeldef *catalogGetBodyModeldef(s32 bodynum)
{
	STANDIN();
	body_data_t *b = catalogManagerGetBodyByIndex(bodynum);
	return b ? b->modeldef : nullptr;
}

QV_WEAK struct modeldef *catalogGetHeadModeldef(s32 headnum)
{
	STANDIN();
	head_data_t *h = catalogManagerGetHeadByIndex(headnum);
	return h ? h->modeldef : nullptr;
}

QV_WEAK void catalogResetBodyModeldef(s32 bodynum)
{
	STANDIN();
	if (body_data_t *b = catalogManagerGetBodyByIndex(bodynum)) {
		b->modeldef = nullptr;
	}
}

QV_WEAK void catalogResetHeadModeldef(s32 headnum)
{
	STANDIN();
	if (head_data_t *h = catalogManagerGetHeadByIndex(headnum)) {
		h->modeldef = nullptr;
	}
}

QV_WEAK void catalogResetAllModeldefs(void)
{
	STANDIN();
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
	STANDIN();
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
	STANDIN();
	(void)entry;
	(void)sourcePath;
	if (out) {
		*out = nullptr;
	}
	return -1;
}

QV_WEAK void modAssetCompilerFreeModeldef(struct modeldef *def)
{
	STANDIN();
	(void)def;
}

QV_WEAK s32 modAssetCompilerBuildColmesh(const char *sourcePath, struct colmesh *out)
{
	STANDIN();
	(void)sourcePath;
	(void)out;
	return 0;
}

QV_WEAK s32 modAssetCompilerBuildAnimationClip(const asset_entry *entry, const char *sourcePath,
		struct animtableentry *outRow, void **outData, u32 *outSize)
{
	STANDIN();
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
	STANDIN();
	(void)data;
}

QV_WEAK const char *modSequenceVirtualTrackId(s32 track)
{
	STANDIN();
	(void)track;
	return nullptr;
}

