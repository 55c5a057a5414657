#ifndef QV_QVGUI_INTERFACE_H
#define QV_QVGUI_INTERFACE_H
/*
 * The settings view's Interface tab and the deletion of a custom theme's or
 * a mod's folder (also used by the mod manager). Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

void qvguiInterfaceRequestThemeDelete(s32 index);
void qvguiInterfaceRequestModDelete(s32 index, const char *name, const char *folder);
void qvguiInterfaceRenderDeleteConfirm(void);
/* Carries out the pending request as the popup's "Delete" does; 1 when it was removed. */
s32 qvguiInterfaceConfirmDelete(void);
/* The pending request's kind (0 none, 1 theme, 2 mod), and the status of the last attempt. */
s32 qvguiInterfaceGetDeleteKind(void);
const char *qvguiInterfaceGetDeleteStatus(s32 *outSuccess);
/* 1 when folder is itself (not through a link) of wantType (PLAT_PATH_DIR or _FILE) and its real path is a
 * direct child of a mods root, and no root. */
s32 interfaceDeleteModDirCheck(const char *folder, s32 wantType);
/* Removes the known files of a checked mod folder, then the folder: 1 when the folder is gone. */
s32 interfaceDeleteModDir(const char *folder);

#ifdef __cplusplus
}
#endif

#endif
