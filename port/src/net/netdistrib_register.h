#ifndef QV_NETDISTRIB_REGISTER_H
#define QV_NETDISTRIB_REGISTER_H
/*
 * A component received from a server, unpacked into its folder, becomes a
 * registered, enabled catalog entry at once, from the first component INI
 * the folder holds; a "theme.json" in it registers a UI theme as well.
 * Main thread only.
 */
#include <stddef.h>

#include "assetcatalog.h"
#include "modini.h"
#include "types.h"

/*
 * Registers the component unpacked in folder under catalogId with the
 * category the server announced; temporary marks a session-only install.
 * 1 when a catalog entry or a theme was registered, 0 when nothing was
 * recognised (the component still counts as received).
 */
s32 distribRegisterReceivedComponent(const char *folder, const char *catalogId, const char *category, s32 temporary);

/* The asset type of a component INI name ("weapon.ini" ...), matched in any case; ASSET_NONE for others. */
asset_type_e iniFilenameToAssetType(const char *iniName);

/*
 * The per-type fields of an entry registered a moment ago, filled from the
 * parsed INI; folder is the component folder its file values are relative
 * to, preserved a copy of the weapon entry that had this id before (or null).
 */
void populateExtFromIni(asset_entry *e, asset_type_e type, const char *folder, const ini_section *ini,
		const asset_entry *preserved);

/* Each non-empty part of list (split at ',' and '|', trimmed) becomes a dependency of ownerId. */
void distribRegisterDependencyList(const char *ownerId, const char *list, s32 bundled);

/* "mp" 1 + "solo" 2 + "coop" 4 between '|', else a decimal number, else 0. */
s32 distribParseModeString(const char *text);
/* 0 sound, 1 music, 2 voice: a number 0-2 or a name in any case; def for anything else. */
s32 distribParseAudioCategoryValue(const char *text, s32 def);

/* A decimal number, or a name (any case, ' ' and '-' read as '_') looked up in names; def when absent. */
s32 distribParseNamedIntValue(const char *text, s32 def, const char *const *names, const s32 *values, s32 count);
s32 distribParsePropKeyValue(const char *text, s32 def);
s32 distribParseModeKeyValue(const char *text, s32 def);
s32 distribParseHudElementKeyValue(const char *text, s32 def);
s32 distribParseEffectTypeKeyValue(const char *text, s32 def);
s32 distribParseEffectTargetKeyValue(const char *text, s32 def);
s32 distribParseBotTypeKeyValue(const char *text, s32 def);
s32 distribParseBotDifficultyKeyValue(const char *text, s32 def);

/* The private body (head) slot of id, or -1 with a warning naming the declared number and folder. */
s32 distribResolveBodyRuntimeSlot(const char *id, s32 declared, const char *folder);
s32 distribResolveHeadRuntimeSlot(const char *id, s32 declared, const char *folder);

/* Loads the manifest beside a qualified mesh archive into the loader pool's slot; 1 when registered. */
s32 distribParseBodyManifestForPrivateSlot(const char *id, const char *meshArchive, s32 slot);
s32 distribParseHeadManifestForPrivateSlot(const char *id, const char *meshArchive, s32 slot);

/* The "_meta/manifest.json" that goes with a mesh archive path; 0 when the path has no folder part. */
s32 distribManifestPathFromMeshArchive(const char *meshArchive, char *out, size_t size);
/* The archive's first model member with a size ("model.obj", "model.gltf", "model.glb"), else "model.obj". */
s32 distribSourceModelPathFromMeshArchive(const char *meshArchive, char *out, size_t size);
/* The last "::" of path, or null. */
const char *distribFindLastArchiveSeparator(const char *path);

/* Loads the animation command source at folder/relPath into the loader pool. */
void distribRegisterAnimationCommandSource(const char *id, const char *folder, const char *relPath);

/*
 * folder + "/" + relPath into out. Values that would leave the folder
 * (absolute, drive letter, "..") are refused with a warning. 1 when out
 * holds a path; 0 (out emptied) for an empty, refused or overlong value.
 */
s32 distribQualifyFilePath(const char *folder, const char *relPath, char *out, size_t size);
/* The entry's primary file from a value relative to folder; nothing for an empty value. */
void distribSetPrimaryFromFile(asset_entry *e, const char *folder, const char *relPath);

/* Trims white space at both ends in place; returns the first kept character. */
char *distribTrimWhitespace(char *text);
/* text lower-cased, ' ' and '-' turned into '_', cut to size - 1 characters. */
void distribLowerKey(const char *text, char *out, size_t size);

#endif
