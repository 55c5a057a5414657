#ifndef QV_GAME_SETUP_MODELDEF_H
#define QV_GAME_SETUP_MODELDEF_H
/*
 * Model definitions of setup objects, loaded once per stage into the model
 * table with the source-only check and a validation of their read-only
 * node data.
 */
#include "types.h"
#include "assetcatalog.h"

#ifdef __cplusplus
extern "C" {
#endif

struct modeldef;

/* 1 when it loaded the definition now; 0 when it was loaded before, is unknown or could not be loaded. */
s32 setupLoadModeldef(s32 modelnum);
s32 setupModelHandlePassesSourceOnlyCheck(s32 modelnum, const char *id, asset_data_handle_t handle);
/* Logs "MODEL.RODATA.LOAD: PARTIAL ..." when nodes of types 8, 9, 10 or 18 lack their read-only data. */
void setupValidateModeldefRodata(s32 modelnum, struct modeldef *def, s32 fileid, const char *id);
/* The match manifest makes sure the asset of this kind and id is loaded. */
s32 manifestEnsureLoaded(s32 kind, const char *id);

#ifdef __cplusplus
}
#endif

#endif
