#ifndef QV_GAME_MODELDEF_H
#define QV_GAME_MODELDEF_H
/*
 * Model definition loading: a model file comes from the asset catalog (a
 * typed mesh archive or a mod's external mesh), is promoted in place (node
 * offsets to pointers, the skeleton id to a skeleton, display lists
 * rewritten with their texture loads and packed), trimmed and validated.
 *
 * Model files are outside data: every node, display-list reference,
 * command, texture configuration and vertex offset is checked against the
 * loaded size before it is used, and a model failing any check is refused
 * with a "MODELDEF:" line instead of reaching the renderer.
 */
#include "types.h"
#include "assetprovider.h"
#include "lib/anim.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;
struct modelstate;
struct texpool;
struct asset_entry;

#define MODELDEF_NUM_SKELETONS 80
#define MODELDEF_TEXNUM_LIMIT 3567 /* configuration words below name a texture */

/* The built-in skeletons searched by modelPromoteTypeToPointer. */
extern skeleton *g_Skeletons;
extern s32 g_NumSkeletons;
/* The character skeleton: the installed table's record 9, unless one was set on its own. */
extern skeleton *g_SkelChr;
/* The menu's HUD piece skeleton: the installed table's record 42, unless one was set on its own. */
extern skeleton *g_SkelHudPiece;
/* The robot skeleton: the installed table's record 52, unless one was set on its own. */
extern skeleton *g_SkelRobot;
/* Installs a skeleton table (the caller keeps it alive); null restores the built-in one. */
void modeldefSetSkeletons(skeleton *skeletons, s32 count);

/* The model table g_ModelStates (473 rows by model number): copies the first
 * count rows (at most 473) and fills the rest with the built-in placeholder
 * row (no definition, no file, scale MODELDEF_PLACEHOLDER_SCALE); null
 * restores the built-in table. */
#define MODELDEF_PLACEHOLDER_SCALE 4096
void modeldefSetModelStates(const struct modelstate *rows, s32 count);

struct modeldef *modeldefLoad(u32 fileid, u8 *dst, s32 size, struct texpool *pool);
struct modeldef *modeldefLoadToNew(u32 fileid);
struct modeldef *modeldefLoadToAddr(u32 fileid, u8 *dst, s32 size);
struct modeldef *modeldefLoadFromHandle(asset_data_handle_t *handle, s32 source_filenum, void *dst, s32 size,
	struct texpool *pool);
struct modeldef *modeldefLoadToNewFromHandle(asset_data_handle_t handle, s32 source_filenum);

struct modeldef *modeldefFinalizeLoaded(struct modeldef *def, s32 source_filenum, const void *dst, struct texpool *pool);
struct modeldef *modeldefFinalizeLoadedWithSizes(struct modeldef *def, s32 source_filenum, s32 allocsize,
	s32 loadedsize, const void *dst, struct texpool *pool, s32 update_fileinfo);
/* The display-list rewrite; 1 when done (or nothing to do), 0 when the model was refused. */
s32 modeldefPromoteDisplayListsWithSizes(struct modeldef *def, s32 filenum, s32 allocsize, s32 loadedsize, u32 vma,
	uintptr_t base, struct texpool *pool, s32 reallocate, s32 update_fileinfo);
s32 modeldef0f1a7560(struct modeldef *def, s32 filenum, u32 vma, uintptr_t base, struct texpool *pool, s32 reallocate);
s32 modeldefPromoteDisplayListsUsingSizes(struct modeldef *def, s32 filenum, s32 allocsize, s32 loadedsize, u32 vma,
	uintptr_t base, struct texpool *pool, s32 reallocate);
void modelPromoteTypeToPointer(struct modeldef *def);
struct modeldef *modeldefValidateLoaded(struct modeldef *def, s32 source_filenum);

void modeldefCatalogModelSourceHandle(asset_data_handle_t *out, s32 source_filenum);
const char *modeldefCatalogSourcePath(asset_data_handle_t handle);
s32 modeldefResolveExternalSourcePath(const char *source_path, char *out, s32 out_cap);
void modeldefExternalCatalogSourceHandle(asset_data_handle_t *out, s32 source_filenum);
const struct asset_entry *modeldefFindVisualSourceEntry(asset_data_handle_t handle, u32 *type_out);
struct modeldef *modeldefLoadExternalCatalogSource(asset_data_handle_t handle, s32 source_filenum);
s32 modeldefRefuseRomSource(asset_data_handle_t handle, s32 source_filenum);
s32 modeldefTypeUsesLoadedModelPayload(u32 type);
s32 modeldefPathEndsWithNoCase(const char *path, const char *suffix);

#ifdef __cplusplus
}
#endif

#endif
