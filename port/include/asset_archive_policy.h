#ifndef QV_ASSET_ARCHIVE_POLICY_H
#define QV_ASSET_ARCHIVE_POLICY_H
/*
 * Typed asset archives: one ZIP per asset, of one kind named by its file
 * extension (".qvmesh", ".qvweapon", ".qvtheme" ...). An archive holds a root
 * descriptor (the component INI file named by its kind), machine metadata
 * under "_meta/", the payload, and the whole archives of the assets it needs
 * under "dependencies/assets/".
 *
 * This header fixes the container: the family rules (kinds, extensions,
 * descriptors), the member-name rules, and the validation that enforces
 * them. Validation reports the first problem only, as a message in a caller
 * buffer, and returns -1. Everything here is stateless and may run on any
 * thread; an opened archive handle is used by one thread at a time.
 *
 * The mod utility contract (which modding-hub tool and operations serve each
 * kind) lives here too, in its own section.
 */
#include "assetcatalog.h"
#include "modarchive.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] family rules

typedef struct asset_archive_family_rule {
	const char *extension;         /* with the leading dot */
	const char *descriptor;        /* root descriptor file name */
	const char *legacy_descriptor; /* accepted in migration mode, or null */
	asset_type_e type;
} asset_archive_family_rule;

typedef enum asset_archive_validation_mode {
	/* Legacy descriptors accepted; root metadata files and ".tsv" members tolerated. */
	ASSET_ARCHIVE_VALIDATE_MIGRATION = 0,
	/* The full contract, before a mod is accepted or packed. */
	ASSET_ARCHIVE_VALIDATE_RELEASE = 1
} asset_archive_validation_mode;

#define ASSET_ARCHIVE_FAMILY_COUNT 27
#define ASSET_ARCHIVE_DEPENDENCY_ROOT "dependencies/assets"
#define ASSET_ARCHIVE_MANIFEST_PATH "_meta/manifest.json"
#define ASSET_ARCHIVE_MAX_NESTING 8                   /* typed archives nested below the validated one */
#define ASSET_ARCHIVE_TEXT_SCAN_MAX (4u * 1024 * 1024) /* larger text members are not scanned */
#define ASSET_ARCHIVE_DEPENDENCY_FIELD_COUNT 9

/* The nine field names a dependency object carries, in order. */
extern const char *const g_AssetArchiveDependencyFields[ASSET_ARCHIVE_DEPENDENCY_FIELD_COUNT];

/* The family rule whose extension ends the path (any case), or null. */
const asset_archive_family_rule *assetArchiveFamilyRuleForPath(const char *path);
s32 assetArchivePathIsTyped(const char *path);
s32 assetArchivePathIsDeprecated(const char *path); /* ".qvwpn", any case */
asset_type_e assetArchiveTypeForPath(const char *path);
const char *assetArchiveDescriptorForPath(const char *path);
const char *assetArchiveLegacyDescriptorForPath(const char *path);

/* The dependency type name of a type ("model", "texture-pack" ...); "asset" for any other value. */
const char *assetArchiveDependencyTypeName(asset_type_e type);
/*
 * The catalog id of a nested archive from its member path: the file stem,
 * "base_x" read as "base:x" and "mod_x" as "mod:x". 0 when out is too small.
 */
s32 assetArchiveDependencyIdForPath(const char *memberPath, char *out, u32 outCap);

// [SECTION] member names

/* "_meta/<leaf>", or the leaf when it already begins "_meta/"; "" for none. */
void assetArchiveMetaPath(const char *leaf, char *out, u32 outCap);
/* "_meta/<leaf>", else the leaf at the root; -1 when neither exists. */
s32 assetArchiveFindMetadataEntry(const mod_archive_t *arc, const char *leaf);
/* The descriptor (in migration mode also the legacy one); -1 when absent. */
s32 assetArchiveFindDescriptorEntry(const mod_archive_t *arc, const char *archivePath,
	asset_archive_validation_mode mode, const char **outEntryName);
/* The same search in an archive held in memory; the descriptor's bytes (caller frees) or null. */
void *assetArchiveExtractDescriptorMemAlloc(const void *bytes, u32 size, const char *archiveName,
	asset_archive_validation_mode mode, u32 *outSize, const char **outEntryName);
s32 assetArchiveEntryIsForbiddenBinPayload(const char *name);
s32 assetArchiveEntryIsForbiddenTsvPayload(const char *name);
s32 assetArchiveEntryIsRootMachineMetadata(const char *name);

// [SECTION] validation

s32 assetArchiveValidateOpened(mod_archive_t *arc, const char *archivePath,
	asset_archive_validation_mode mode, char *err, u32 errCap);
s32 assetArchiveValidateFile(const char *archivePath, asset_archive_validation_mode mode, char *err, u32 errCap);
s32 assetArchiveValidateBytes(const void *bytes, u32 size, const char *archiveName,
	asset_archive_validation_mode mode, char *err, u32 errCap);

/*
 * Validation reads nested archives of untrusted mods whole: each one may be
 * at most this large (uncompressed), and all nested archives read during one
 * validation together at most four times as much. Past it validation fails
 * with "%s nested typed archive exceeds validation size cap: %s".
 */
#define ASSET_ARCHIVE_NESTED_CAP_DEFAULT (256ull * 1024 * 1024)
u64 assetArchiveGetNestedCapBytes(void);
void assetArchiveSetNestedCapBytes(u64 bytes); /* 0 restores the default */

/*
 * The text members scanned for references during one validation (nested
 * archives included) may together inflate to at most this much. Past it
 * validation fails with "%s text members exceed validation size budget: %s".
 */
#define ASSET_ARCHIVE_TEXT_BUDGET_DEFAULT (256ull * 1024 * 1024)
u64 assetArchiveGetTextBudgetBytes(void);
void assetArchiveSetTextBudgetBytes(u64 bytes); /* 0 restores the default */

// [SECTION] mod utility contract

typedef enum asset_mod_utility_op {
	ASSET_MOD_UTIL_CREATE = 1,
	ASSET_MOD_UTIL_IMPORT = 2,
	ASSET_MOD_UTIL_CLONE = 4,
	ASSET_MOD_UTIL_EDIT = 8,
	ASSET_MOD_UTIL_VALIDATE = 16,
	ASSET_MOD_UTIL_PACKAGE = 32,
	ASSET_MOD_UTIL_PREVIEW = 64,
	ASSET_MOD_UTIL_HOT_ENABLE = 128,
	ASSET_MOD_UTIL_EMBED_DEPS = 256,
	ASSET_MOD_UTIL_TEMPLATE = 512,
	ASSET_MOD_UTIL_SECURE_TOOL = 1024
} asset_mod_utility_op;

typedef struct asset_mod_utility_contract {
	asset_type_e type;
	const char *family;
	const char *extension;  /* with the leading dot */
	const char *descriptor;
	const char *hub_tool;   /* the modding hub's tool */
	const char *cli_noun;   /* the kind's noun in tool commands */
	u32 ops;                /* asset_mod_utility_op bits */
} asset_mod_utility_contract;

u32 assetModUtilityContractCount(void);
const asset_mod_utility_contract *assetModUtilityContractAt(u32 index);
const asset_mod_utility_contract *assetModUtilityContractForType(asset_type_e type);
const asset_mod_utility_contract *assetModUtilityContractForExtension(const char *extension);
s32 assetModUtilitySupports(const asset_mod_utility_contract *contract, u32 ops);
const char *assetModUtilityOperationName(u32 op);

#ifdef __cplusplus
}
#endif

#endif
