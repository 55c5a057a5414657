#ifndef QV_QVGUI_UITEX_H
#define QV_QVGUI_UITEX_H
/*
 * The GUI's own textures: the fifteen built-in UI textures, their ".qvui"
 * archives in the extracted-data folder ("ui/<slug>.qvui"), the TGA subset
 * written and read, the console texel decoders, the procedural stand-bys,
 * and the registry of GPU textures by catalog id (qvgui_theme.h has the
 * lookups). Main thread only, except the emitter, which never touches the
 * GPU and may run on a boot worker.
 */
#include <stddef.h>
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVUI_ENTRY_COUNT 15
/* Images above this size in either dimension are refused before anything is allocated. */
#define QVUI_IMAGE_MAX_DIM 4096

typedef struct QvuiEntry {
	const char *catalog_id;
	const char *file_slug;
	s32 tex_index; /* into the general menu texture table; -1 for a generated image */
	const char *proc_name;
	u32 proc_w, proc_h;
} QvuiEntry;

extern const QvuiEntry k_QvuiEntries[QVUI_ENTRY_COUNT];

// [SECTION] images

/* 18-byte header, top-left origin, BGRA rows from the top; malloc'ed, null on failure. */
u8 *qvguiUiTexTgaEncode(const u8 *rgba, u32 w, u32 h, u32 *out_size);

/* What the TGA reader found, for its messages. */
typedef struct QvuiTgaInfo {
	u32 type, cmap, bpp, w, h;
} QvuiTgaInfo;
#define QVUI_TGA_OK 1
#define QVUI_TGA_UNSUPPORTED 0
#define QVUI_TGA_OOM (-1)
#define QVUI_TGA_TOO_SMALL (-2)
/* Reads a TGA of type 2 (24 or 32 bits) into malloc'ed RGBA rows from the top. */
s32 qvguiUiTexTgaDecode(const u8 *data, size_t size, u8 **out_rgba, u32 *out_w, u32 *out_h, QvuiTgaInfo *info);

/* A console texture's texels (format 0/3, size code 0..3; 32-bit ones machine-order words, red on top) as w*h RGBA;
 * malloc'ed, null when refused. */
u8 *qvguiUiTexDecodeTexels(const u8 *data, u32 w, u32 h, s32 format, s32 size);

/* A procedural image of the table's generators (xorshift noise, haze, solid, grey) into w*h*4 bytes. */
void qvguiUiTexProcedural(const char *name, u32 w, u32 h, u8 *out);

/* Calls cb for every texture of the "ui" components of a mod.json text of len bytes; the count seen. */
typedef void (*qvui_override_cb)(const char *catalog_id, const char *path, void *user);
s32 qvguiUiTexScanModJson(const char *text, size_t len, qvui_override_cb cb, void *user);

// [SECTION] archives and registry

s32 qvguiThemeEmitQvuiZips(s32 force);
void qvguiThemeExtractRomTextures(void);
void qvguiThemeLateInit(void);
void qvguiThemeReloadQvuiSourceTextures(void);
void qvguiThemeCheckExtract(void);
void qvguiThemeApplyEnabledModUiTextures(void);
void qvguiThemeShutdown(void);
/* Loads an image file (".tga" by the TGA reader, else stb_image) under a catalog id; the GPU name or 0. */
u32 qvguiThemeLoadImageFile(const char *catalog_id, const char *path);
/* Registers RGBA pixels under a catalog id (replacing an earlier entry); the GPU name or 0. */
u32 qvguiThemeRegisterRgba(const char *catalog_id, const u8 *rgba, u32 w, u32 h);
/* Keeps a texture the caller made under a catalog id (deleted at shut-down or when the id is replaced). */
void qvguiThemeRegisterTexture(const char *catalog_id, u32 gl_name, u32 w, u32 h);
/* Whether the late init has run (lookups answer 0 before). */
s32 qvguiThemeUiTexturesReady(void);

/* 1 when path is a non-empty archive holding both members (an emitted UI or theme archive is whole). */
s32 qvguiUiArchiveHasMembers(const char *path, const char *member1, const char *member2);

#ifdef __cplusplus
}
#endif

#endif
