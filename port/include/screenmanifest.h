#ifndef QV_SCREENMANIFEST_H
#define QV_SCREENMANIFEST_H
/*
 * Screen manifests: a GUI screen declares the catalog assets it needs; they
 * are loaded while the screen is active and released when it is left. The
 * title guard measures how long the current title mode has been shown, so
 * a key press cannot skip a logo too early. Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SCREEN_MANIFEST_MAX_SCREENS 64
#define SCREEN_MANIFEST_MAX_IDS 32
#define SCREEN_MANIFEST_MAX_ACTIVE 16

/* Manifest type codes (the catalog type each loads as). */
#define SMFST_BODY       0
#define SMFST_HEAD       1
#define SMFST_MAP        2
#define SMFST_WEAPON     3
#define SMFST_NONE       4
#define SMFST_MODEL      5
#define SMFST_ANIMATION  6
#define SMFST_TEXTURE    7
#define SMFST_LANG       8
#define SMFST_AUDIO      9
#define SMFST_PROJECTILE 10
#define SMFST_ENTITY     11

extern s64 g_TitleModeStartUs;

s32 screenManifestCatalogAssetType(u8 code);
void screenManifestRegister(const void *screen, const char *const *ids, const u8 *types, s32 count);
/* Once per GUI frame with the screens active now (the first 16 count). */
void screenManifestTick(const void *const *active, s32 count);
void screenManifestShutdown(void);

void titleGuardReset(void);
s32 titleGuardCanSkip(s32 minMs);

#ifdef __cplusplus
}
#endif

#endif
