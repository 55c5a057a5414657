#ifndef QV_MODMGR_H
#define QV_MODMGR_H
/*
 * The mod manager: the installed mods, their selection, and the path
 * layer's question whether an enabled mod folder provides a file, the
 * merged multiplayer tables, archive installation and the component state.
 * Mod folders and archives are outside data: a broken mod keeps its record
 * with valid 0 and its reason and is never loaded.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct mod_archive_t;

#define MODMGR_MAX_DEPENDENCIES 16
#define MODMGR_MAX_TAGS 8
#define MODMGR_BOT_PROFILES 18
#define MODMGR_MANIFEST_MAX_BYTES (8u * 1024 * 1024) /* "mod.json" wherever it is read */

/* One installed mod. */
typedef struct modinfo {
	char id[64];
	char name[128];
	char version[32];
	char author[64];
	char description[256];
	char base_fallback[64];
	char dependencies[MODMGR_MAX_DEPENDENCIES][64];
	s32 num_dependencies;
	char dirpath[1025]; /* the mod's folder; empty for an archive mod */
	u32 contenthash;    /* CRC-32 of "id:version" */
	u8 sha256[32];      /* of the manifest */
	u32 size_bytes;
	s32 enabled;
	s32 loaded;
	s32 bundled;
	s32 has_modjson;
	s32 has_audioini;
	s32 valid;
	char validation_error[256];
	s32 num_bodies, num_heads, num_arenas;
	s32 is_template;
	s32 num_tags;
	char tags[MODMGR_MAX_TAGS][32];
	s32 is_archive;
	char archive_path[1025];
	struct mod_archive_t *archive_handle;
	s32 requires_restart;
	s32 pending_restart;
} modinfo;
typedef modinfo modinfo_t;

#define MODMGR_MAX_MODS 32
#define MODMGR_CACHE_ROWS 256

/* Rows of the merged multiplayer tables (bodies and heads: assetcatalog_svc.h). */
typedef struct mparena {
	s16 stagenum;
	u8 requirefeature;
	s16 name;
} mparena;
struct mpbody;
struct mphead;

// [SECTION] lifecycle and discovery (modmgr.cpp)

void modmgrConfigInit(void);
void modmgrInit(void);
void modmgrShutdown(void);
void modmgrScanDirectory(void);
void modmgrRescanDirectory(void);
void modmgrReload(void);

// [SECTION] queries

s32 modmgrGetCount(void);
modinfo *modmgrGetMod(s32 index);
modinfo *modmgrFindMod(const char *id);
const char *modmgrGetModsDir(void);
const char *modmgrGetModDir(s32 index);
const char *modmgrGetModId(s32 index);
const char *modmgrGetModName(s32 index);
const char *modmgrGetModVersion(s32 index);
const char *modmgrGetModAuthor(s32 index);
const char *modmgrGetModDescription(s32 index);
const char *modmgrGetModBaseFallback(s32 index);
const char *modmgrGetModValidationError(s32 index);
s32 modmgrGetModEnabled(s32 index);
s32 modmgrGetModValid(s32 index);
u32 modmgrGetModSizeBytes(s32 index);
s32 modmgrGetModNumDeps(s32 index);
const char *modmgrGetModDep(s32 index, s32 depIndex);
s32 modmgrGetModIsTemplate(s32 index);
s32 modmgrGetModNumTags(s32 index);
const char *modmgrGetModTag(s32 index, s32 tagIndex);
s32 modmgrModHasTag(s32 index, const char *tag);
s32 modmgrGetModIsArchive(s32 index);
const char *modmgrGetModArchivePath(s32 index);
s32 modmgrGetModRequiresRestart(s32 index);
s32 modmgrGetModPendingRestart(s32 index);
s32 modmgrGetPendingRestartCount(void);

// [SECTION] selection and order

void modmgrSetEnabled(s32 index, s32 enabled);
s32 modmgrIsDirty(void);
void modmgrSwapOrder(s32 indexA, s32 indexB);
s32 modmgrCheckDependencies(s32 index, char *missing, s32 misslen);
void modmgrApplyChanges(void);
void modmgrLoadConfig(void);
void modmgrSaveConfig(void);
/* Reads a "mods-enabled.json" text: -1 when it is not an array, else the ids given to cb. */
s32 modmgrParseEnabledList(const char *src, u32 size, void (*cb)(const char *id, void *user), void *user);

// [SECTION] catalog and merged tables

void modmgrRebuildCatalogFromCurrentSelection(void);
void modmgrSyncCatalogToRegistry(void);
void modmgrCatalogChanged(void);
s32 modmgrGetTotalBodies(void);
struct mpbody *modmgrGetBody(s32 index);
s32 modmgrGetTotalHeads(void);
struct mphead *modmgrGetHead(s32 index);
s32 modmgrGetTotalArenas(void);
mparena *modmgrGetArena(s32 index);

// [SECTION] path layer

/* The first enabled, loaded folder mod holding relPath; per-thread buffer, or null. */
const char *modmgrResolvePath(const char *relPath);

// [SECTION] archives, installation, component state (modmgr_install.cpp)

s32 modmgrHasQvmodExtension(const char *name);
s32 modmgrHasArchiveExtension(const char *name);
s32 modmgrArchiveEntryIsTypedQvAssetArchive(const char *name);
s32 modmgrIsReservedTopLevel(const char *name);
s32 modmgrValidateArchiveFile(const char *archive_path, char *out_error, s32 error_len);
s32 modmgrInstallArchiveFile(const char *archive_path, s32 enable_now, char *out_error, s32 error_len);
s32 modmgrArchiveFindForbiddenPublicPayload(struct mod_archive_t *arc, char *out_name, s32 out_name_cap,
	char *out_kind, s32 out_kind_cap);
s32 modmgrArchivePathIsTrusted(const char *archivePath, const char *modsRoot);
void modmgrSanitizeInstallFilename(const char *src, char *out, u32 outsize);
s32 modmgrCopyFileAtomic(const char *src, const char *dst);
const char *modmgrPathLeaf(const char *path);
s32 modmgrPathEqualsNoCase(const char *a, const char *b);
void modmgrSetError(char *out_error, s32 error_len, const char *format, ...) __attribute__((format(printf, 3, 4)));
void modmgrSaveComponentState(void);
void modmgrLoadComponentState(void);
/* The lines of a ".modstate" text that name components; each id given to cb. */
s32 modmgrParseComponentState(const char *data, u32 size, void (*cb)(const char *id));
s32 modmgrGetSizeThresholdMB(void);
void modmgrSetSizeThresholdMB(s32 mb);
s32 modmgrExceedsThreshold(s32 index);

// [SECTION] services of other subsystems the manager calls

/* The catalog's registration of what a loaded mod holds (port/src/mods/modscan.cpp). */
s32 assetCatalogScanComponentsFromArchive(struct mod_archive_t *arc, const char *modId);
s32 assetCatalogScanExternalLayoutFolder(const char *dir, const char *modId);
/* The stage table back to its base rows. */
void stageTableReset(void);
/* The theme layer's mod themes, chrome styles and UI texture overrides; the main menu's arena grid. */
void qvguiThemeRescanMods(void);
void qvguiThemeRescanChromeStyles(void);
void qvguiThemeApplyEnabledModUiTextures(void);
void qvguiGridArenasInvalidate(void);

// [SECTION] manifests (modmanifest.cpp)

/* 1 when src (zero-terminated, size bytes) is a JSON object; the record may still be invalid. */
s32 modmgrParseModJsonBuf(modinfo_t *mod, const char *src, u32 size, const char *manifest_label);
/* "<dirpath>/mod.json"; 0 when missing, empty, above 8 MiB or unreadable. */
s32 modmgrParseModJson(modinfo_t *mod);
void modmgrRegisterModJsonContentBuf(modinfo_t *mod, const char *src, u32 size);
void modmgrRegisterModJsonContent(modinfo_t *mod);
void modmgrParseBotNamesBuf(modinfo_t *mod, const char *src, u32 size);
void modmgrParseBotNames(modinfo_t *mod);
void modmgrClearBotNames(void);
const char *modmgrGetBotProfileName(s32 profileIndex);
s32 modmgrHasBotNameOverride(void);

/* The legacy "audio.ini" of a folder without "mod.json". */
typedef struct modmgr_audio_ini_t {
	char name[128];
	s32 category; /* 0 sound effect, 1 music, 2 voice */
	s32 duration_ms;
	char file_path[1024];
} modmgr_audio_ini_t;
/* Reads the [audio] section of the text; 1 when it names the sound. */
s32 modmgrReadAudioIniBuf(const char *src, u32 size, modmgr_audio_ini_t *out);
s32 modmgrParseAudioIni(modinfo_t *mod);
void modmgrLoadAudioIni(modinfo_t *mod);
s32 modmgrParseAudioCategoryValue(const char *value, s32 defaultCategory);

// [SECTION] identity (modmanifest.cpp)

u32 modmgrHashString(const char *text);
/* contenthash from id and version; sha256 of the manifest bytes, or of "id:version" when there are none. */
void modmgrSetIdentity(modinfo_t *mod, const void *manifest, u32 manifestLen);
/* Lower-case hex of the first n bytes (1..32); a per-thread buffer the next call overwrites. */
const char *modmgrShortSha256(const u8 *digest, s32 n);
u32 modmgrGetManifestHash(void);
s32 modmgrWriteManifest(u8 *buf, s32 maxlen);
s32 modmgrReadManifest(const u8 *buf, s32 len, char *missing, s32 misslen);

#ifdef __cplusplus
}
#endif

#endif
