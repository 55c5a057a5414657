#ifndef QV_QVGUI_CHROME_H
#define QV_QVGUI_CHROME_H
/*
 * Chrome styles: the frame textures drawn as a nine-slice around the
 * dialog body. The built-in "Classic (base-game)" frame is generated; mods
 * add styles with a "mod.json" manifest. Main thread only.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QVGUI_CHROME_BASE_ID "base:ui_chrome_frame"
#define QVGUI_CHROME_MAX_STYLES 32
#define QVGUI_CHROME_MANIFEST_MAX (64 * 1024)
#define QVGUI_CHROME_FRAME_SIZE 64

typedef struct QvguiChromeNineSlice {
	char id[64];
	s32 src_top, src_bottom, src_left, src_right;
	s32 dst_top, dst_bottom, dst_left, dst_right;
	s32 has_split;
	s32 has_per_edge_mode;
	s32 top_tile, bottom_tile, left_tile, right_tile; /* 1 tile, 0 stretch */
	s32 center_tile;
} QvguiChromeNineSlice;

typedef struct QvguiChromeManifest {
	char name[96];
	char texId[64];
	char texFile[256];
	s32 hasChromeTag;
	s32 hasNineSlice;
	QvguiChromeNineSlice nineslice;
} QvguiChromeManifest;

/* Parses a manifest of len bytes (no terminator needed); 1 when it is a
 * valid chrome style. Never reads past len; a string cut by the end of the
 * text, a trailing backslash or a stray character refuses it. */
s32 qvguiChromeParseManifest(const char *text, size_t len, QvguiChromeManifest *out);

/* The built-in frame: 64 x 64 pixels, blue, green, red, alpha bytes. */
void qvguiChromeGenerateFrameBgra(u8 *out /* 64*64*4 */);
/* The built-in frame's nine-slice. */
void qvguiChromeBaseNineSlice(QvguiChromeNineSlice *out);

s32 qvguiThemeGetChromeStyleCount(void);
const char *qvguiThemeGetChromeStyleId(s32 index);
const char *qvguiThemeGetChromeStyleName(s32 index);
/* Adds a style unless the id is empty or present or the list is full. */
void qvguiThemeAddChromeStyle(const char *id, const char *name);

/* A folder's chrome style: 1 when its manifest is valid and the style was registered. */
s32 qvguiThemeRegisterChromeFolder(const char *mod_dir, const char *fallback_name, s32 allow_existing);
s32 qvguiThemeRegisterChromeModDir(const char *mod_dir, s32 activate_now);
void qvguiThemeScanChromeMods(void);
void qvguiThemeRescanChromeStyles(void);
void qvguiChromeInitializeBaseMod(void);

/* What chrome registration asks of the UI texture module (stand-ins until it exists). */
s32 qvguiUiTextureExists(const char *id);
s32 qvguiUiTextureRegisterFile(const char *id, const char *path);
void qvguiUiTextureRelease(const char *id);
s32 qvguiUiTextureLoadBaseChrome(u32 *outW, u32 *outH, char *archivePath, size_t pathSize);

#ifdef __cplusplus
}
#endif

#endif
