#ifndef QV_GAME_MENUMODEL_H
#define QV_GAME_MENUMODEL_H
/*
 * Menu model previews (the `menumodel` record of game/menu.h): requests,
 * configuration, reset and the menu scissor box.
 *
 * Request encoding of newparams/curparams: 0 none; bit 31 set: a character
 * by body (bits 10-19) and head (bits 0-9); low 16 bits 0xffff: a
 * multiplayer character (body index bits 24-31, head index bits 16-23);
 * anything else: a model file by its source file number (low 16 bits).
 * A handle-based request is stored as 0xfffe so that it never reads as a
 * multiplayer character.
 */
#include "types.h"
#include "assetprovider.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef union Gfx Gfx;
struct menumodel;

/* The menu scissor box in menu coordinates, and the last one applied in pixels. */
extern s32 g_MenuScissorX1, g_MenuScissorX2, g_MenuScissorY1, g_MenuScissorY2;
extern s32 g_ScissorX1, g_ScissorX2, g_ScissorY1, g_ScissorY2;

asset_data_handle_t menuNullModelHandle(void);
void menuClearPendingModelHandle(struct menumodel *menumodel);
void menuClearCurrentModelHandles(struct menumodel *menumodel);
void menuConfigureModel(struct menumodel *menumodel, f32 x, f32 y, f32 z, f32 rotx, f32 roty, f32 rotz, f32 scale,
	u8 flags);
void menuSetModelFileHandle(struct menumodel *menumodel, s32 source_filenum, asset_data_handle_t handle);
void menuUnsetModel(struct menumodel *menumodel);
void menuResetModel(struct menumodel *menumodel, u32 allocationlen, s32 allocate);
/* A pipe sync and the scissor of the menu scissor box, clamped to the buffer. */
Gfx *menuApplyScissor(Gfx *gdl);
/* Draws the preview (type 0 in the scissor box, 1 freely placed, 4 in the caller's view). */
Gfx *menuRenderModel(Gfx *gdl, struct menumodel *menumodel, s32 modeltype);

/* The challenge loader's hold on the per-player model memory. */
void challengeUnsetCurrent(void);

#ifdef __cplusplus
}
#endif

#endif
