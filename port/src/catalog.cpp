/* The model catalog and the catalog load layer (not built yet: nothing resolves or loads). */
#include "assetcatalog.h"
#include "standin.h"

void catalogInit(void)
{
	STANDIN();
}

void catalogManagerHeadInit(void)
{
	STANDIN();
}

void catalogManagerBodyInit(void)
{
	STANDIN();
}

void catalogManagerArenaInit(void)
{
	STANDIN();
}

s32 catalogCacheVerifyRom(const char *romPath, char *outHexDigest)
{
	STANDIN();
	(void)romPath;
	(void)outHexDigest;
	return -1;
}

void catalogBuildRuntimeCaches(void)
{
	STANDIN();
}

void catalogLoadInit(void)
{
	STANDIN();
}

void catalogLoadLogStats(void)
{
	STANDIN();
}

s32 catalogLoadTypedAsset(s32 type, const char *id)
{
	STANDIN();
	(void)type;
	(void)id;
	return 0;
}

void catalogReleaseTypedAsset(s32 type, const char *id)
{
	STANDIN();
	(void)type;
	(void)id;
}

s32 catalogResolveAudio(const char *id, catalog_audio_result_t *out)
{
	STANDIN();
	(void)id;
	if (out) {
		*out = {};
	}
	return 0;
}

const char *catalogGetAnimOverride(s32 animnum)
{
	STANDIN();
	(void)animnum;
	return nullptr;
}

struct modeldef *catalogGetLoadedModeldef(const char *id)
{
	STANDIN();
	(void)id;
	return nullptr;
}

struct colmesh *catalogGetLoadedColmesh(const char *id)
{
	STANDIN();
	(void)id;
	return nullptr;
}

const asset_entry *catalogGetLoadedAnimationClip(const char *id, struct animtableentry *outRow, u32 *outBytes)
{
	STANDIN();
	(void)id;
	(void)outRow;
	if (outBytes) {
		*outBytes = 0;
	}
	return nullptr;
}
