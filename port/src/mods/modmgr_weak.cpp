/*
 * Weak null forms of the mod manager for programs that link the core
 * library without the mods library (the core's tests and tools): the path
 * layer and start-up find no mods there. The game links qv_mods and gets
 * the real manager.
 */
#include "modmgr.h"
#include "modpack.h"

__attribute__((weak)) s32 modmgrGetCount(void)
{
	return 0;
}

__attribute__((weak)) modinfo *modmgrGetMod(s32 index)
{
	(void)index;
	return nullptr;
}

__attribute__((weak)) modinfo *modmgrFindMod(const char *id)
{
	(void)id;
	return nullptr;
}

__attribute__((weak)) const char *modmgrResolvePath(const char *relPath)
{
	(void)relPath;
	return nullptr;
}

__attribute__((weak)) const char *modmgrGetModsDir(void)
{
	return nullptr;
}

__attribute__((weak)) void modmgrInit(void)
{
}

__attribute__((weak)) void modmgrShutdown(void)
{
}

__attribute__((weak)) void modmgrLoadComponentState(void)
{
}

__attribute__((weak)) void modmgrCatalogChanged(void)
{
}

__attribute__((weak)) void modmgrRescanDirectory(void)
{
}

/* Without the mods library no component folder can be packed. */
__attribute__((weak)) u8 *modpackBuildComponentArchive(const char *folder, const char *tag, u32 fileCap,
	u32 archiveCap, u32 *outSize, u32 *outFiles, u64 *outWanted)
{
	(void)folder;
	(void)tag;
	(void)fileCap;
	(void)archiveCap;
	if (outSize) {
		*outSize = 0;
	}
	if (outFiles) {
		*outFiles = 0;
	}
	if (outWanted) {
		*outWanted = 0;
	}
	return nullptr;
}
