#ifndef QV_QVGUI_FONTMGR_H
#define QV_QVGUI_FONTMGR_H
/*
 * Fonts of the GUI. The font manager keeps up to 16 slots (slot 0 the
 * embedded default face, the others font files loaded by themes and
 * catalog assets into the GUI's atlas) and the text shadow and glow themes
 * set. The font-mod scanner lists user fonts found in the local mods
 * folders and keeps the player's choice in "Video.FontId". Colours are RGBA
 * words (red in the high byte, alpha in the low byte). Main thread only.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct font_shadow_def {
	f32 offset_x, offset_y;
	u32 color;
} font_shadow_def;

typedef struct font_glow_def {
	f32 radius;
	f32 intensity;
	u32 color;
	s32 passes;
} font_glow_def;

#define FONTMGR_MAX_FONTS 16
#define FONTMOD_MAX 32
/* Font files above this size are not read. */
#define FONTMOD_FILE_MAX (16u * 1024u * 1024u)

// [SECTION] font manager

void qvguiFontMgrInit(void);
void qvguiFontMgrShutdown(void);
/* Loads a font file into the next slot: the slot number, or 0 on any failure. */
s32 qvguiFontMgrLoadFont(const char *name, const char *ttf_path, f32 size_px);
s32 qvguiFontMgrGetCount(void);
/* After the GUI cleared its font atlas (and before it builds it again): every loaded slot's face is added to
 * the atlas anew; a slot whose file no longer loads falls back to the default face. */
void qvguiFontMgrAddSlotsToAtlas(void);
/* The atlas was cleared without a rebuild of the slots: they fall back to the default face. */
void qvguiFontMgrForgetAtlasFonts(void);
const char *qvguiFontMgrGetName(s32 slot);
const char *qvguiFontMgrGetCatalogId(s32 slot);
void qvguiFontMgrSetActive(s32 slot);
s32 qvguiFontMgrGetActive(void);
void qvguiFontMgrPushFont(s32 slot);
void qvguiFontMgrPopFont(void);
void qvguiFontMgrDrawText(f32 x, f32 y, u32 color, const char *text);
void qvguiFontMgrDrawTextCentered(f32 x, f32 y, f32 w, f32 h, u32 color, const char *text);
/* 1 when the bytes are a TrueType or OpenType file whose table directory and tables lie inside them. */
s32 qvguiFontMgrSfntValid(const u8 *data, size_t size);

/* Copy the whole record; a null pointer changes nothing. */
void qvguiFontMgrSetShadow(const font_shadow_def *def);
void qvguiFontMgrSetGlow(const font_glow_def *def);
const font_shadow_def *qvguiFontMgrGetShadow(void);
const font_glow_def *qvguiFontMgrGetGlow(void);

// [SECTION] font mods

void qvguiFontModInit(void);
void qvguiFontModRescan(void);
s32 qvguiFontModGetCount(void);
const char *qvguiFontModGetId(s32 index);
const char *qvguiFontModGetName(s32 index);
const char *qvguiFontModGetPath(s32 index);
const char *qvguiFontModGetActiveId(void);
void qvguiFontModSetActiveId(const char *catalog_id);
const char *qvguiFontModGetActivePath(void);
/* The "name" string of a font.json text of len bytes into out (empty when absent); no escapes are decoded. */
void qvguiFontModScanName(const char *text, size_t len, char *out, size_t out_size);
/* A folder name as a font slug ("" when nothing is left). */
void qvguiFontModSlug(const char *folder, char *out, size_t out_size);

#ifdef __cplusplus
}
#endif

#endif
