/*
 * Least forms of what the ROM import calls of subsystems not built yet
 * (declared in romimport_svc.h); each goes when its subsystem brings the real one.
 */
#include <stdio.h>

#include <atomic>

#include "fs.h"

#include "romimport_svc.h"
#include "standin.h"

// [SECTION] asset catalog (ROM-number interception, fallback telemetry)

CatalogResolveResult catalogResolveFile(s32 fileNum)
{
	STANDIN();
	(void)fileNum;
	CatalogResolveResult r = { nullptr, -1, 0, 0 };
	return r;
}

const char *catalogEntryIdAt(s32 poolIndex)
{
	STANDIN();
	(void)poolIndex;
	return nullptr;
}

static std::atomic<s32> s_FallbackCount{0};

void assetFallbackRecord(s32 family, s32 number, const char *reason)
{
	STANDIN();
	(void)family;
	(void)number;
	(void)reason;
	s_FallbackCount++;
}

// [SECTION] front end

s32 g_NotLoadMod = 0;

// [SECTION] GUI toasts

s32 qvguiToastEnqueue(const void *friendHandle, u32 category, const char *title, const char *body)
{
	STANDIN();
	(void)friendHandle;
	(void)category;
	return title && title[0] && body ? 1 : 0;
}

// [SECTION] mods

/* A descriptor file replaces the animation; its fields are not read yet. */
s32 modAnimationLoadDescriptor(s32 animnum, struct animtableentry *entry)
{
	STANDIN();
	(void)entry;
	char name[32];
	snprintf(name, sizeof(name), "animations/%04x.txt", (unsigned)animnum & 0xFFFF);
	return fsFileSize(name) > 0 ? 1 : 0;
}
