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
/* The catalog's handle for a source file number (model, body, head, weapon,
 * prop, vehicle in that order); 1 when one was found. */
s32 menuResolveModelHandleByFilenum(s32 source_filenum, asset_data_handle_t *handle);
/* The asset-source debug check (fatal in its debug mode); 0 when the handle
 * must come from a public file. */
s32 menuModelHandlePassesSourceOnlyCheck(s32 type, const char *context, const char *asset_id,
	asset_data_handle_t handle);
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

// [SECTION] neighbours' services (weak least forms in menurender_standins.cpp)

struct modeldef;
struct model;
struct skeleton;
struct modelrodata_bbox;

/* The challenge loader's hold on the per-player model memory. */
void challengeUnsetCurrent(void);
/* The weapon code's gun memory: hand it to owner (1: the menus); its size. */
s32 bgunChangeGunMem(s32 owner);
u32 bgunCalculateGunMemCapacity(void);
/* The multiplayer body and head lists; heads at or above mpGetNumHeads2
 * are captured heads. */
s32 mpGetBodyId(s32 index);
s32 mpGetHeadId(s32 index);
s32 mpGetNumHeads2(void);
s32 mpGetKelnHeadId(s32 index);
/* Characters: a head placed on a body of another type; the model built. */
void bodyCalculateHeadOffset(struct modeldef *headmodeldef, s32 headnum, s32 bodynum);
struct model *body0f02ce8c(s32 bodynum, s32 headnum, struct modeldef *bodymodeldef, struct modeldef *headmodeldef,
	s32 sunglasses, struct model *model, s32 isplayer, s32 varyheight);
/* The first bounding box of a definition, or null. */
struct modelrodata_bbox *modelFindBboxRodata(struct model *model);
/* The standard character skeleton and the HUD piece's. */
extern struct skeleton *g_SkelChr;
extern struct skeleton *g_SkelHudPiece;

#ifdef __cplusplus
}
#endif

#endif
