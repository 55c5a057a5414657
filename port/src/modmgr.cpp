/* The mod manager (not built yet: no mods are registered or loaded). */
#include "modmgr.h"
#include "standin.h"

s32 modmgrGetCount(void)
{
	STANDIN();
	return 0;
}

modinfo *modmgrGetMod(s32 index)
{
	STANDIN();
	(void)index;
	return nullptr;
}

const char *modmgrResolvePath(const char *relPath)
{
	STANDIN();
	(void)relPath;
	return nullptr;
}

const char *modmgrGetModsDir(void)
{
	STANDIN();
	return nullptr;
}

void modmgrInit(void)
{
	STANDIN();
}

void modmgrShutdown(void)
{
	STANDIN();
}

void modmgrLoadComponentState(void)
{
	STANDIN();
}

void modmgrCatalogChanged(void)
{
	STANDIN();
}
