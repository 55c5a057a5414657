/*
 * Screen manifests and the title guard.
 *
 * A screen is identified by the address of its dialog definition. Its
 * manifest lists up to 32 catalog ids with a type code each. When a screen
 * becomes active its ids are loaded through the asset catalog; when it is
 * no longer active they are released, so menu assets are held only while
 * used. A screen that stays active loads nothing more.
 *
 * Each screen remembers what its loads actually took: a failed load holds
 * no reference, and a manifest replaced while its screen is active must not
 * release ids that were never loaded, so leaving releases exactly the
 * successful loads of the entry, never the current list.
 */
#include "screenmanifest.h"
#include "screenmanifest_internal.h"

#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "repeatrun.h"
#include "system.h"

typedef struct ScreenEntry {
	const void *dialogdef;
	char ids[SCREEN_MANIFEST_MAX_IDS][64];
	u8 types[SCREEN_MANIFEST_MAX_IDS];
	s32 count;
	// What the last enter loaded successfully, released on leave.
	char loaded_ids[SCREEN_MANIFEST_MAX_IDS][64];
	u8 loaded_types[SCREEN_MANIFEST_MAX_IDS];
	s32 loaded_count;
	s32 entered;
} ScreenEntry;

static ScreenEntry s_Screens[SCREEN_MANIFEST_MAX_SCREENS];
static s32 s_ScreenCount;
static const void *s_LastActive[SCREEN_MANIFEST_MAX_ACTIVE];
static s32 s_LastActiveCount;

static screen_manifest_load_fn s_LoadFn = catalogLoadTypedAsset;
static screen_manifest_release_fn s_ReleaseFn = catalogReleaseTypedAsset;

s64 g_TitleModeStartUs = 0;

void screenManifestSetCatalogFnsForTests(screen_manifest_load_fn load, screen_manifest_release_fn release)
{
	s_LoadFn = load ? load : catalogLoadTypedAsset;
	s_ReleaseFn = release ? release : catalogReleaseTypedAsset;
}

s32 screenManifestCatalogAssetType(u8 code)
{
	static const s32 s_Types[] = {
		ASSET_BODY, ASSET_HEAD, ASSET_MAP, ASSET_WEAPON, ASSET_NONE, ASSET_MODEL,
		ASSET_ANIMATION, ASSET_TEXTURE, ASSET_LANG, ASSET_AUDIO, ASSET_PROJECTILE, ASSET_ENTITY,
	};
	return code < sizeof(s_Types) / sizeof(s_Types[0]) ? s_Types[code] : ASSET_NONE;
}

static ScreenEntry *s_find(const void *screen)
{
	for (s32 i = 0; i < s_ScreenCount; i++) {
		if (s_Screens[i].dialogdef == screen) {
			return &s_Screens[i];
		}
	}
	return NULL;
}

void screenManifestRegister(const void *screen, const char *const *ids, const u8 *types, s32 count)
{
	if (!screen || !ids || !types || count <= 0) {
		return;
	}
	ScreenEntry *e = s_find(screen);
	if (!e) {
		if (s_ScreenCount >= SCREEN_MANIFEST_MAX_SCREENS) {
			sysLogPrintf(LOG_WARNING, "SMFST: registry full (%d screens)", SCREEN_MANIFEST_MAX_SCREENS);
			return;
		}
		e = &s_Screens[s_ScreenCount++];
		memset(e, 0, sizeof(*e));
		e->dialogdef = screen;
	}
	s32 n = count < SCREEN_MANIFEST_MAX_IDS ? count : SCREEN_MANIFEST_MAX_IDS;
	for (s32 i = 0; i < n; i++) {
		snprintf(e->ids[i], sizeof(e->ids[i]), "%.63s", ids[i] ? ids[i] : "");
		e->types[i] = types[i];
	}
	e->count = n;
	sysLogPrintf(LOG_NOTE, "SMFST: registered %p with %d asset(s)", screen, n);
}

static s32 s_contains(const void *const *list, s32 count, const void *screen)
{
	for (s32 i = 0; i < count; i++) {
		if (list[i] == screen) {
			return 1;
		}
	}
	return 0;
}

static void s_enter(ScreenEntry *e)
{
	if (e->entered) {
		return; /* listed twice in one tick */
	}
	sysLogPrintf(LOG_NOTE, "SMFST: enter %p — loading %d asset(s)", e->dialogdef, e->count);
	e->entered = 1;
	e->loaded_count = 0;
	for (s32 i = 0; i < e->count; i++) {
		if (!e->ids[i][0]) {
			continue;
		}
		if (s_LoadFn(screenManifestCatalogAssetType(e->types[i]), e->ids[i])) {
			memcpy(e->loaded_ids[e->loaded_count], e->ids[i], sizeof(e->ids[i]));
			e->loaded_types[e->loaded_count] = e->types[i];
			e->loaded_count++;
		}
	}
}

static void s_leave(ScreenEntry *e)
{
	if (!e->entered) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "SMFST: leave %p — unloading %d asset(s)", e->dialogdef, e->count);
	for (s32 i = 0; i < e->loaded_count; i++) {
		s_ReleaseFn(screenManifestCatalogAssetType(e->loaded_types[i]), e->loaded_ids[i]);
	}
	e->loaded_count = 0;
	e->entered = 0;
}

void screenManifestTick(const void *const *active, s32 count)
{
	if (!active || count < 0) {
		count = 0;
	}
	if (count > SCREEN_MANIFEST_MAX_ACTIVE) {
		count = SCREEN_MANIFEST_MAX_ACTIVE;
	}
	for (s32 i = 0; i < count; i++) {
		const void *screen = active[i];
		if (screen && !s_contains(s_LastActive, s_LastActiveCount, screen)) {
			if (ScreenEntry *e = s_find(screen)) {
				s_enter(e);
			}
		}
	}
	for (s32 i = 0; i < s_LastActiveCount; i++) {
		const void *screen = s_LastActive[i];
		if (screen && !s_contains(active, count, screen)) {
			if (ScreenEntry *e = s_find(screen)) {
				s_leave(e);
			}
		}
	}
	for (s32 i = 0; i < count; i++) {
		s_LastActive[i] = active[i];
	}
	s_LastActiveCount = count;
}

void screenManifestShutdown(void)
{
	for (s32 i = 0; i < s_ScreenCount; i++) {
		s_leave(&s_Screens[i]);
	}
	s_ScreenCount = 0;
	s_LastActiveCount = 0;
}

// [SECTION] title guard

/* The title's own time: a fixed-step run's skip guard counts frames, not the wall clock. */
static s64 s_titleGuardNowUs(void)
{
	return repeatRunIsFixedStep() ? (s64)repeatRunMicroseconds() : (s64)sysGetMicroseconds();
}

void titleGuardReset(void)
{
	g_TitleModeStartUs = s_titleGuardNowUs();
}

s32 titleGuardCanSkip(s32 minMs)
{
	s64 elapsedUs = s_titleGuardNowUs() - g_TitleModeStartUs;
	return elapsedUs >= (s64)minMs * 1000 ? 1 : 0;
}
