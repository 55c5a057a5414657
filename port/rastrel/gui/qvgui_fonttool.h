#ifndef QV_QVGUI_FONTTOOL_H
#define QV_QVGUI_FONTTOOL_H
/*
 * The modding hub's "Font Mod" tool (tool 8): copies a TrueType or OpenType
 * file into "mods/Fonts/<slug>/" with a "font.json" and a "mod.json". The
 * hub sees only renderFontTool and fontToolReset (qvgui_moddinghub_tools.h);
 * this header is the tool's inside, for its own tests and fuzz target.
 */
#include <stddef.h>

#include "types.h"

/* The form and the status line, cleared by fontToolReset. */
extern char s_FontImgPath[512];
extern char s_FontModName[96];
extern char s_FontStatus[256];
extern bool s_FontStatusOk;

/*
 * The slug of a display name: a space becomes "-", A-Z lower case, a-z,
 * 0-9, "-" and "_" stay, everything else is dropped; at most dstSize - 1
 * characters. The tool passes FONTTOOL_SLUG_BYTES, so "user.<slug>.font"
 * fits the mod manager's 63-character ids.
 */
#define FONTTOOL_SLUG_BYTES 54
void fontToolSlug(const char *src, char *dst, size_t dstSize);

/* A JSON string body: quote and backslash escaped, control characters as
 * "\b" "\t" "\n" "\f" "\r" or "\u00xx"; stops before a character once fewer
 * than 8 bytes are left; always terminated. */
void fontToolJsonEscape(const char *src, char *dst, size_t dstSize);

/* True when the bytes are a font face the GUI can load: at most
 * FONTMOD_FILE_MAX bytes, a table directory inside the data, and a face
 * FreeType opens. */
bool fontToolIsFontFace(const u8 *data, size_t size);

/* The "Save as Font Mod" button: true on success; the status says why not. */
bool fontToolSave(void);

#endif
