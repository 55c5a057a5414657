#ifndef QV_QVGUI_WEAPONSAVE_H
#define QV_QVGUI_WEAPONSAVE_H
/*
 * The weapon creator's save: the "Save Weapon Mod" modal and the one step
 * that turns the weapon being created into an installed, enabled mod. It
 * writes "mods/Weapons/<slug>/<slug>.qvweapon" (a typed weapon archive with
 * the imported files, the template's members, the catalog payloads,
 * "weapon.ini", the manifest, the behaviour graph and the nested payload
 * list) and "mod.json" beside it, then has the mod manager rescan, enable
 * the mod and apply the change. Every stage that can fail has a code that
 * is logged as "WEAPONMOD.SAVE.<code>" and a message shown in the creator's
 * and the modal's status lines.
 *
 * Main thread only; the save blocks the frame while it writes.
 */
#include <stddef.h>

#include "types.h"

#define WEAPON_SAVE_CREATOR_SIZE 64
#define WEAPON_SAVE_DISPLAY_NAME_SIZE 96
#define WEAPON_SAVE_STATUS_SIZE 192
#define WEAPON_SAVE_MEMBER_MAX 127 /* characters of an import member's leaf */

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] modal

/* The creator view's "Save Weapon Mod": refuses without an active template
 * ("Create a template before saving"), else fills the creator (active
 * profile, "Agent") and display name ("Custom Weapon" when empty), clears
 * the status and the completion flag and opens the modal. */
void weaponOpenSaveModal(void);
/* Draws the modal; called every frame of the creator view, right after it. */
void weaponRenderSaveModal(float scale);
/* What a template start does to the modal: closed, not completed, empty
 * success status, with these names. */
void weaponSaveResetModal(const char *displayName, const char *creator);
void weaponSaveCloseModal(void);

bool weaponSaveModalIsOpen(void);
bool weaponSaveIsComplete(void);
const char *weaponSaveStatusText(void);
bool weaponSaveStatusOk(void);
void weaponSaveSetCreator(const char *creator);
const char *weaponSaveCreator(void);
void weaponSaveSetDisplayName(const char *name);
const char *weaponSaveDisplayName(void);
/* The creator's status mirrored into the modal while it is open (every
 * creator status set then is shown there too). */
void weaponSaveNoteStatus(bool ok, const char *text);

// [SECTION] save

/* Performs the save with the modal's creator and display name (the modal
 * need not be open): true when the mod is written, enabled and applied. */
bool weaponToolSaveCustom(void);
/* Logs "WEAPONMOD.SAVE.<stage> ..." at warning level, sets the failure
 * status (creator and modal); always false. */
bool weaponSaveFail(const char *stage, const char *message);
/* The stage code of the last save: "OK" after success, "" before any. */
const char *weaponSaveLastStage(void);

// [SECTION] names

/* The names a save builds from a display name's slug S. */
typedef struct weapon_save_names {
	char slug[64];
	char catalog_id[64];  /* "mod:" S */
	char mod_id[72];      /* "mod." S */
	char mod_folder[96];  /* "mods/Weapons/" S */
	char archive[176];    /* the folder, "/" S ".qvweapon" */
	char mod_json[112];   /* the folder "/mod.json" */
} weapon_save_names;
/* false (names emptied) when the display name has no slug. */
bool weaponSaveNamesForDisplayName(const char *displayName, weapon_save_names *out);

/* The archive member of an imported file: folder "/" the leaf of path with
 * "\", "/" and ":" turned into "_", only ASCII letters, digits, "-", "." and
 * "_" kept, at most 127 characters. false (out emptied) when the leaf gives
 * nothing. */
bool weaponSaveImportMemberName(const char *folder, const char *path, char *out, size_t outSize);

/* The payload source of a catalog reference (asset type, catalog id):
 * "<archive>::<member>" or a plain file path; false when there is none. */
bool weaponResolveCatalogPayloadSource(s32 assetType, const char *catalogId, char *out, size_t outSize);

#ifdef __cplusplus
}
#endif

#endif
