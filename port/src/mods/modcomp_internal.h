#ifndef QV_MODCOMP_INTERNAL_H
#define QV_MODCOMP_INTERNAL_H
/*
 * Component registration and the scans that feed it: one parsed component
 * descriptor becomes one catalog entry. Shared by the folder and archive
 * scans, the bot variants, their tests and fuzz targets.
 *
 * Descriptor values that name files come from mods, so a scan runs
 * modcompDropUnsafeSources on a record as soon as it is parsed, before any
 * value is joined to a folder or an archive path.
 */
#include "assetcatalog.h"
#include "modini.h"
#include "types.h"

/* Mods the manager loads (folders and archives) never register bundled entries. */
#define MODCOMP_UNBUNDLED 0x1

/* The type a first section name selects; ASSET_NONE for none. */
asset_type_e modcompTypeForSection(const char *section);
/* The type a "_components" category folder expects; ASSET_NONE for none. */
asset_type_e modcompTypeForCategory(const char *category);

/* 1 when key is one of the descriptor keys that name data files. */
s32 modcompIsSourceKey(const char *key);
/* Non-empty, no "::", no "/" or "\", no drive letter. */
s32 modcompIsBareFileName(const char *value);

/*
 * Empties every file-naming value that could leave its mod: after "\" is
 * read as "/", the value and each part of a "::" chain must pass the shared
 * outside-name check. Each one logs a warning naming the label; returns how
 * many were emptied.
 */
s32 modcompDropUnsafeSources(ini_section *rec, const char *label);

/* Registers one descriptor (the record is copied). 1 when an entry was registered. */
s32 registerComponent(const ini_section *rec, const char *componentPath, const char *categoryLabel);
s32 registerComponentEx(const ini_section *rec, const char *componentPath, const char *categoryLabel, u32 flags);

/* Named values of descriptor keys; fallback for a missing, empty or unknown value. */
enum ModcompNamedTable {
	MODCOMP_NAMED_PROP_TYPE,
	MODCOMP_NAMED_GAME_MODE,
	MODCOMP_NAMED_HUD_ELEMENT,
	MODCOMP_NAMED_EFFECT_TYPE,
	MODCOMP_NAMED_EFFECT_TARGET,
	MODCOMP_NAMED_BOT_TYPE,
	MODCOMP_NAMED_BOT_DIFFICULTY,
};
s32 modcompNamedValue(ModcompNamedTable table, const char *value, s32 fallback);
/* "mp" 1, "solo" 2, "coop" 4, split at "|". */
s32 modcompModeBits(const char *value);

/*
 * The stage number minted for key (-1 for none); the entry's runtime_index
 * becomes its stage table row, appended from the template stage's row when
 * the number has none yet.
 */
s32 modcompMintStage(asset_entry *e, const char *key);

/* The loader pool's body (head) record of slot registered with the catalog manager under id; 0 when the pool has none. */
s32 modcompRegisterSlotRecord(const char *id, s32 slot, s32 body);

/* A file through the file layer, capped at 16 MiB; null when missing, empty or larger. The caller frees it. */
char *modcompLoadCapped(const char *path, u32 *outSize);

/* An audio entry's name, category, length, key map, loop and envelope from its descriptor; sound_id becomes -1. */
void modcompAudioSampleFields(asset_entry *e, const ini_section *rec);

/* The folder of a typed archive path joined with its stem ("weapons/laser.qvweapon" gives "weapons/laser"). */
void modcompTypedComponentPath(const char *archivePath, char *out, u32 outCap);

/*
 * A component folder's descriptor: the first file (in byte order) whose name
 * ends in ".ini" in any case, parsed, with unsafe file values dropped. 0 when
 * there is none or it does not parse (later ".ini" files are not tried).
 */
s32 modcompFindDescriptor(const char *folder, ini_section *out);

/*
 * assetCatalogScanExternalLayoutFolder over listings the caller may already
 * hold (a scan that has just walked the folder); null lists afresh.
 */
class ModListings;
s32 modcompScanExternalLayout(const char *dir, const char *modId, ModListings *listings);

/* The slug of a bot variant name ("" when nothing usable remains). */
void botVariantSlug(const char *name, char *out, u32 outCap);

#endif
