#ifndef QV_QVGUI_WEAPONTOOL_H
#define QV_QVGUI_WEAPONTOOL_H
/*
 * The modding hub's Weapons tool: the list of catalog weapons with the
 * previews of the selected weapon's archive ("weapon.ini",
 * "behavior.graph.json", "nested_payloads.json"), the template start that
 * opens the weapon creator, the discovery of the template's asset
 * references, and the creator state that the creator view and the save
 * share. The display name, catalog id, graph text and status line belong to
 * the behaviour-graph builder (qvgui_weapongraph_builder.h); the save
 * modal's state to qvgui_weaponsave.h.
 *
 * Everything lives for the process and is used on the main thread only,
 * while the GUI frame draws the hub. The list view (renderWeaponTool) and
 * weaponToolRefresh are declared with the hub's tools
 * (qvgui_moddinghub_tools.h).
 */
#include <stddef.h>

#include "assetcatalog.h"
#include "types.h"

#define WEAPON_ID_SIZE 64
#define WEAPON_PATH_SIZE 1024
#define WEAPON_DISPLAY_NAME_SIZE 96
#define WEAPON_STATUS_SIZE 192
#define WEAPON_INI_PREVIEW_SIZE 4096
#define WEAPON_GRAPH_PREVIEW_SIZE 8192
#define WEAPON_NESTED_SIZE 4096
#define WEAPON_DESCRIPTOR_ENTRY_COUNT 24
#define WEAPON_BINDINGS_READ_MAX 4095

#ifdef __cplusplus
extern "C" {
#endif

/* The import rows of the creator view, in screen order. */
typedef enum WeaponImportTarget {
	WEAPON_IMPORT_NONE = 0,
	WEAPON_IMPORT_MODEL = 1,
	WEAPON_IMPORT_TEXTURE = 2,
	WEAPON_IMPORT_ANIMATION = 3,
	WEAPON_IMPORT_AUDIO = 4,
	WEAPON_IMPORT_PROJECTILE = 5,
	WEAPON_IMPORT_ENTITY = 6,
	WEAPON_IMPORT_GRAPH = 7,
} WeaponImportTarget;
#define WEAPON_IMPORT_ROW_COUNT 7

/* One import row: its label, file browser filter and the archive folder its
 * file is saved under (null for the graph row: loaded into the graph at once). */
typedef struct WeaponImportRow {
	WeaponImportTarget target;
	const char *label;
	const char *filter;
	const char *folder;
} WeaponImportRow;
/* The seven rows, MODEL..GRAPH in order (WEAPON_IMPORT_ROW_COUNT entries). */
const WeaponImportRow *weaponImportRows(void);
/* The row of a target, null for NONE and values outside 1..7. */
const WeaponImportRow *weaponImportRowFor(s32 target);

/* One row of the weapon list: the catalog entry and its shown name. */
typedef struct modhub_weapon_list_entry {
	const asset_entry *entry;
	char name[64];
} modhub_weapon_list_entry;

// [SECTION] list and preview state

extern char s_WeaponSelectedId[WEAPON_ID_SIZE];
extern char s_WeaponLoadedId[WEAPON_ID_SIZE];
extern char s_WeaponArchivePath[WEAPON_PATH_SIZE];
extern char s_WeaponIniPreview[WEAPON_INI_PREVIEW_SIZE];
extern char s_WeaponGraphPreview[WEAPON_GRAPH_PREVIEW_SIZE];
extern char s_WeaponNestedPreview[WEAPON_NESTED_SIZE];

// [SECTION] creator state
/* s_WeaponTemplateMenuOpen and s_WeaponMeshPickerOpen are the hub's
 * (qvgui_moddinghub_tools.h); the display name, catalog id and graph text
 * are the builder's (weaponEditDisplayName, weaponEditCatalogId,
 * weaponGraphBuilderText). */

extern bool s_WeaponEditActive;
extern bool s_WeaponMeshPickerShowNonWeapon;
extern char s_WeaponMeshPickerSelected[WEAPON_ID_SIZE];
extern bool s_WeaponEditDualWieldable;
extern char s_WeaponEditTemplateId[WEAPON_ID_SIZE];
extern char s_WeaponEditTemplateArchive[WEAPON_PATH_SIZE];
extern char s_WeaponEditSlug[WEAPON_ID_SIZE];
extern char s_WeaponEditTemplateModelFile[WEAPON_PATH_SIZE];
extern char s_WeaponEditTemplateAnimationFile[WEAPON_PATH_SIZE];
extern char s_WeaponEditModelRef[WEAPON_ID_SIZE];
extern char s_WeaponEditTextureRef[WEAPON_ID_SIZE];
extern char s_WeaponEditAnimationRef[WEAPON_ID_SIZE];
extern char s_WeaponEditAudioRef[WEAPON_ID_SIZE];
extern char s_WeaponEditProjectileRef[WEAPON_ID_SIZE];
extern char s_WeaponEditEntityRef[WEAPON_ID_SIZE];
extern char s_WeaponImportModelPath[WEAPON_PATH_SIZE];
extern char s_WeaponImportTexturePath[WEAPON_PATH_SIZE];
extern char s_WeaponImportAnimationPath[WEAPON_PATH_SIZE];
extern char s_WeaponImportAudioPath[WEAPON_PATH_SIZE];
extern char s_WeaponImportProjectilePath[WEAPON_PATH_SIZE];
extern char s_WeaponImportEntityPath[WEAPON_PATH_SIZE];
extern char s_WeaponImportGraphPath[WEAPON_PATH_SIZE];
extern WeaponImportTarget s_WeaponImportTarget;
/* Nested payload JSON, saved unchanged. */
extern char s_WeaponEditNested[WEAPON_NESTED_SIZE];

/* The 24 descriptor names tried, in order, for a nested archive's catalog id. */
extern const char *const kDescriptorEntries[WEAPON_DESCRIPTOR_ENTRY_COUNT];

// [SECTION] operations

/* Loads the previews of the selected weapon (status: "Loaded weapon archive
 * preview" or why not). */
void weaponToolLoadSelected(void);
/* "Use as Template": starts the creator from a catalog weapon (null: refused). */
void weaponToolStartTemplate(const asset_entry *entry);
/* Reads the asset references from the template's "weapon.ini" preview and archive. */
void weaponToolPopulateTemplateRefs(const asset_entry *entry);
/* The archive file of a catalog weapon, "" when it has none. */
void weaponArchivePathForEntry(const asset_entry *entry, char *out, size_t outSize);

// [SECTION] small utilities

/* The id with every ":" turned into "_". */
void weaponIdToFilename(const char *id, char *out, size_t outSize);
bool weaponCharIsSpace(char ch);
/* Copies ref only when it is not empty and contains ":"; true when copied. */
bool weaponCopyCatalogRef(char *dst, size_t dstSize, const char *ref);
/* Copies any non-empty ref; true when copied. */
bool weaponCopyCatalogOrArchiveRef(char *dst, size_t dstSize, const char *ref);
/* The text after the last "/" or "\" (the whole path when it has neither). */
const char *weaponPathLeaf(const char *path);
/* The extension (last "." on) of the member after "::", else of the path's
 * leaf; "" when none. */
void weaponExtFromRef(const char *ref, char *out, size_t outSize);
/* ".qvanim", ".qvmesh", ".qvprojectile", ".qventity" for their types, else "". */
const char *weaponExtForCatalogType(s32 type);
/* The catalog weapon of s_WeaponSelectedId, or null. */
const asset_entry *weaponSelectedEntry(void);
/* The active identity profile's name, "Agent" when empty. */
const char *weaponActiveAgentName(void);
bool weaponArchiveHasEntry(const char *archivePath, const char *entryName);
/* One archive member as text, cut to the buffer; false when it cannot be read. */
bool weaponArchiveReadEntryText(const char *archivePath, const char *entryName, char *out, size_t outSize);
/* The first bytes of a file as text (buffer emptied first); false when the
 * file cannot be opened or a read fails. */
bool weaponReadTextFilePreview(const char *path, char *out, size_t outSize);
/* Copies text into a preview; text that does not fit is cut to the size
 * minus 8 and ends in a line feed and "...". */
void weaponCopyPreview(char *dst, size_t dstSize, const char *src);
/* Shown name, then catalog id, both ignoring ASCII case (qsort order). */
int modhubWeaponListCompare(const void *a, const void *b);

// [SECTION] string readers

/* The value of key in INI text (any section, first line decides, trimmed,
 * one pair of quotes removed); false when missing or empty. */
bool weaponIniGetValue(const char *text, const char *key, char *out, size_t outSize);
/* The first non-empty string value of "key" in JSON text. */
bool weaponJsonFindFirstStringField(const char *json, const char *key, char *out, size_t outSize);
/* The string of outKey in the object whose matchKey string equals matchValue. */
bool weaponJsonFindFieldForMatchedObject(const char *json, const char *matchKey, const char *matchValue,
	const char *outKey, char *out, size_t outSize);
/* The "catalog_id" (with ":") of the descriptors of a nested archive member. */
bool weaponArchiveReadNestedCatalogId(const char *archivePath, const char *member, char *out, size_t outSize);

#ifdef __cplusplus
}
#endif

#endif
