#ifndef QV_LOADERWALKER_H
#define QV_LOADERWALKER_H
/*
 * Typed archive walkers: one folder per kind under the data directory,
 * each archive's manifest read back, its envelope (`qv_kind`, `id`)
 * checked and handed to the kind's registration function.
 */
#include "assetcatalog.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef s32 (*loader_walker_register_fn)(const char *manifest, u32 length, const char *qvKind, const char *id,
		const char *archivePath);

/* Work on one archive that needs no catalog state (file look-ups), done by
 * the loading threads in parallel; its text reaches the registration
 * function through loaderWalkerPrepared. */
typedef void (*loader_walker_prepare_fn)(const char *manifest, u32 length, const char *archivePath, char *out,
		u32 outN);

typedef struct loader_walker_kind_desc_t {
	const char *kind_str;
	const char *subdir;
	const char *extension;
	s32 always_invoke; /* 0: an id the catalog already resolves counts as registered untouched */
	loader_walker_prepare_fn prepare; /* may be null */
} loader_walker_kind_desc_t;

/* Inside a registration function: what the kind's prepare step wrote for
 * this archive, or null when the kind has none. */
const char *loaderWalkerPrepared(void);

s32 loaderWalkerIsActive(void);
s32 loaderWalkerScanKind(const char *tierDir, const loader_walker_kind_desc_t *desc, loader_walker_register_fn fn,
		loader_walker_kind_result_t *out);

s32 loaderWalkerScanMeshes(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanAnimations(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanWeapons(const char *tierDir, loader_walker_kind_result_t *out);
/* After the weapon walk and after every change of the enabled mods: copies of mods that no longer hold their
 * custom weapon slot are dropped, and each mod weapon in a custom slot without a record takes a copy of its
 * template's (the "template" of its weapon.ini's [references]); returns how many copies were made. */
s32 loaderWalkerSyncModWeapons(void);
s32 loaderWalkerScanHeads(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanBodies(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanScenarios(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanArenas(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanSfx(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanVoices(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanSongs(const char *tierDir, loader_walker_kind_result_t *out);
typedef loader_walker_kind_result_t loader_walker_metadata_result_t; /* sums over the 14 families */
s32 loaderWalkerScanMetadataFamilies(const char *tierDir, loader_walker_metadata_result_t *out);
s32 loaderWalkerScanFonts(const char *tierDir, loader_walker_kind_result_t *out);
s32 loaderWalkerScanLangs(const char *tierDir, loader_walker_kind_result_t *out);

/* Envelope scanning without a full parse: the first `"key"` anywhere in the text. */
s32 loaderWalkerEnvelopeStr(const char *text, u32 length, const char *key, const char **outValue, u32 *outLen);
s32 loaderWalkerEnvelopeStrCopy(const char *text, u32 length, const char *key, char *out, u32 outN);
s32 loaderWalkerEnvelopeInt(const char *text, u32 length, const char *key, s64 *outValue);
/* "archive::member", or the archive itself for no member; 1 when out is non-empty. */
s32 loaderWalkerArchiveMemberPath(const char *archivePath, const char *member, char *out, u32 outN);
void loaderWalkerMarkBaseArchiveEntry(asset_entry *e);

#ifdef __cplusplus
}
#endif

#endif
