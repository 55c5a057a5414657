#ifndef QV_MODMGR_H
#define QV_MODMGR_H
/*
 * The mod manager: the installed mods, their selection, and the path
 * layer's question whether an enabled mod folder provides a file. Only what
 * the path layer reads and start-up calls exists so far.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct modinfo {
	char id[64];
	char dirpath[1025]; /* the mod's folder */
	s32 enabled;
	s32 loaded;
	s32 is_archive;
} modinfo;

s32 modmgrGetCount(void);
modinfo *modmgrGetMod(s32 index);
/* The first enabled, loaded folder mod holding relPath; per-thread buffer, or null. */
const char *modmgrResolvePath(const char *relPath);
const char *modmgrGetModsDir(void);
void modmgrInit(void);
void modmgrShutdown(void);
void modmgrLoadComponentState(void);
void modmgrCatalogChanged(void);

#ifdef __cplusplus
}
#endif

#endif
