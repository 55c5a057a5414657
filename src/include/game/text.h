#ifndef QV_GAME_TEXT_H
#define QV_GAME_TEXT_H
/*
 * The text module: the six bitmap font faces and their process-wide cache,
 * the layout rules every text routine shares (kerning, spaces, line height,
 * measuring, wrapping), the 2D overlay state and box primitives, the three
 * glyph renderers, the overlay projection with the menus' planes, and the
 * per-letter colour effects.
 *
 * A face is one block: the font record (kerning table) followed by its 94
 * glyph records and the glyph pixels (4-bit texels, 8 bytes a row). Every
 * routine takes a face as (chars, font); a null face measures 0 and draws
 * nothing.
 */
#include "types.h"
#include "gbi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FONT_NUM_CHARS     94
#define FONT_CHARS_OFFSET  680
#define FONT_HEADER_SIZE   2184 /* kerning, padding and the 94 glyph records */
#define FONT_CACHE_ROWS    12
#define FONT_SPACE_ADVANCE 5

struct fontchar {
	u8 index;
	s8 baseline;
	u8 height;
	u8 width;
	s32 kerningindex;
	u8 *pixeldata; /* in a payload: the byte offset from its start */
};

struct font {
	s32 kerning[169];
	u32 pad;
	struct fontchar chars[FONT_NUM_CHARS];
};

struct fontcache {
	u8 *romstart;
	struct font *font;
	struct fontchar *chars;
};

struct blendsettings {
	u8 types;
	u32 colour04;
	u32 colour08;
	s32 diagrefx;
	s32 diagrefy;
	f32 diagtimer;
	u8 diagmode;
	s32 backupdiagrefx;
	s32 backupdiagrefy;
	f32 backupdiagtimer;
	u8 backupdiagmode;
	u8 backupdiagtypes;
	u8 backuptypes;
	s32 vertrefy1;
	s32 vertrefy2;
	s32 vert34;
	s32 horizrefx1;
	s32 horizrefx2;
	s32 horiz40;
	u32 colour44;
	u32 colour48;
	s32 wave4c;
	s32 wave50;
	s32 wave54;
	u32 wavecolour1;
	u32 wavecolour2;
	u32 menuweight;
};

#define BLENDTYPE_DIAGONAL 0x01
#define BLENDTYPE_VERTICAL 0x02
#define BLENDTYPE_WAVE     0x04
#define BLENDTYPE_MENU     0x08
#define BLENDTYPE_HORIZ    0x10

extern struct blendsettings g_Blend;

extern struct fontchar *g_CharsHandelGothicXs;
extern struct font *g_FontHandelGothicXs;
extern struct fontchar *g_CharsHandelGothicSm;
extern struct font *g_FontHandelGothicSm;
extern struct fontchar *g_CharsHandelGothicMd;
extern struct font *g_FontHandelGothicMd;
extern struct fontchar *g_CharsHandelGothicLg;
extern struct font *g_FontHandelGothicLg;
extern struct fontchar *g_CharsNumeric;
extern struct font *g_FontNumeric;
extern struct fontchar *g_FontTahoma1;
extern struct font *g_FontTahoma2;

extern struct fontcache s_FontPCCache[FONT_CACHE_ROWS];
extern s32 s_FontPCCacheCount;
extern u8 *s_FontSmBase;
extern u32 s_FontSmLen;
extern u32 s_FontSmChecksum;

extern s32 var8007fad0; /* text scale, 1 in this system */
extern s32 g_TextRotated90;
extern s32 var8007fbd8; /* glow pass under menu text */
extern u32 var800a463c; /* glow pass colour */

// [SECTION] fonts and layout

void textInit(void);
void textReset(void);
void textLoadFont(u8 *romstart, u8 *romend, struct font **fontptr, struct fontchar **charsptr);
u32 fontMemChecksum(const u8 *data, u32 len);
void textVerifyFontIntegrity(const char *caller);
void text0f1531dc(s32 hires);
/* 1 when the payload of len bytes may be used as a face: header present,
 * every glyph's rows (pixeldata + 8 x height + 16) inside, kerning classes
 * 0..12. why (may be null) receives the reason of a refusal. */
s32 textPayloadValid(const u8 *payload, u32 len, const char **why);
void textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *chars, struct font *font,
	s32 lineheight);
/* Never writes more than dstsize bytes (always terminated when dstsize > 0). */
void textWrap(s32 wrapwidth, const char *src, char *dst, u32 dstsize, struct fontchar *chars, struct font *font);

/* The byte's glyph: bytes without one (controls, 0x7F) read as "?"; null for a null face. */
struct fontchar *textGlyphFor(struct fontchar *chars, u8 byte);
/* The face's default line height ("|" baseline + height), 0 for a null face. */
s32 textDefaultLineHeight(struct fontchar *chars);
/* 1 - kerning(prev, cur): the pen step before cur is placed. */
s32 textKernStep(struct font *font, const struct fontchar *prev, const struct fontchar *cur);
/* A kerning table value, held to +-1024. */
s32 textKernValue(struct font *font, u32 index);

// [SECTION] 2D primitives

Gfx *text0f153628(Gfx *gdl);
Gfx *text0f153780(Gfx *gdl);
Gfx *textSetPrimColour(Gfx *gdl, u32 colour);
Gfx *text0f153838(Gfx *gdl);
Gfx *text0f153858(Gfx *gdl, s32 *x1, s32 *y1, s32 *x2, s32 *y2);
Gfx *text0f1538e4(Gfx *gdl, s32 *x1, s32 *y1, s32 *x2, s32 *y2);
Gfx *text0f153990(Gfx *gdl, s32 left, s32 top, s32 width, s32 height);
Gfx *text0f153a34(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour);
void func0f0b2150(Gfx **gdlptr, f32 *pos, f32 *size, s32 twidth, s32 theight, s32 flip, s32 mirrors, s32 mirrort,
	s32 centred, s32 tile, s32 snap);
void func0f0b2740(Gfx **gdlptr, f32 *pos, f32 *size, s32 twidth, s32 theight, s32 flip, s32 mirrors, s32 mirrort,
	s32 centred);
void func0f0b278c(Gfx **gdlptr, f32 *pos, f32 *size, s32 twidth, s32 theight, s32 flip, s32 mirrors, s32 mirrort,
	u32 r, u32 g, u32 b, u32 alpha, s32 lerp, s32 single);
Gfx *func0f153134(Gfx *gdl);
u32 func0f152fa0(f32 value);

// [SECTION] text drawing

Gfx *textRender(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 textcolour, u32 edgecolour, s32 width, s32 height, s32 yoffset, s32 lineheight);
Gfx *textRenderProjected(Gfx *gdl, s32 *x, s32 *y, const char *text, struct fontchar *chars, struct font *font,
	u32 colour, s32 width, s32 height, s32 yoffset, s32 lineheight);
Gfx *text0f1552d4(Gfx *gdl, f32 x, f32 y, f32 widthscale, f32 heightscale, const char *text,
	struct fontchar *chars, struct font *font, u32 colour, s32 hdir, s32 vdir);
void textSetRotation90(s32 rotated);
void text0f156024(s32 enable);
void text0f156030(u32 colour);

// [SECTION] overlay projection and planes

extern Vp *var80070f10;
extern s32 var8009de90;
extern s32 var8009de94;
extern s32 g_MenuProjectFromX;
extern s32 g_MenuProjectFromY;

void func0f0d4690(f32 mtx[4][4]);
void func0f0d475c(f32 mtx[4][4]);
Gfx *func0f0d479c(Gfx *gdl);
Gfx *func0f0d49c8(Gfx *gdl);
Gfx *func0f0d4c80(Gfx *gdl);
Gfx *func0f0d4a3c(Gfx *gdl, s32 type);
Gfx *menugfxDrawPlane(Gfx *gdl, s32 x1, s32 y1, s32 x2, s32 y2, u32 colour1, u32 colour2, s32 type);
void func0f0d5a7c(void);

// [SECTION] colour effects

void textSetDiagonalBlend(s32 x, s32 y, f32 timer, u8 mode);
void textBackupDiagonalBlendSettings(void);
void textRestoreDiagonalBlendSettings(void);
void textSetHorizontalBlend(s32 x1, s32 x2, s32 width);
void textSetWaveBlend(s32 x, s32 y, s32 wavelength);
void textSetWaveColours(u32 colour1, u32 colour2);
void textSetMenuBlend(f32 frac);
void textResetBlends(void);
void textBackupAndResetBlends(void);
void textRestoreBlends(void);
s32 textHasDiagonalBlend(void);
u32 text0f1543ac(s32 x, s32 y, u32 colour);
u32 textApplyProjectionColour(s32 x, s32 y, u32 colour);
Gfx *text0f154ecc(Gfx *gdl, s32 x, s32 y);
Gfx *text0f1566cc(Gfx *gdl, s32 x, s32 y);
Gfx *text0f153ab0(Gfx *gdl);
void text0f153b40(void);
s32 text0f153b6c(s32 y);
/* The plane list being captured (start, write position, end; null when off). */
extern Gfx *var800a4630;
extern Gfx *var800a4634;
extern Gfx *var800a4638;
extern s32 var8007fb9c;

#ifdef __cplusplus
}
#endif

#endif
