/*
 * Fonts: the six faces, their loading (catalog face first, else the ROM
 * segment), the process-wide cache that keeps persistent faces across
 * stages, the small face's integrity record, and the layout rules shared by
 * every text routine (kerning, spaces, line height, measuring, wrapping).
 *
 * Payloads come from the catalog and from mods, so a face is checked as a
 * whole before any of it is used: a short header, a glyph whose rows leave
 * the payload or a kerning class outside 0..12 refuses it.
 */
#include <stdlib.h>
#include <string.h>

#include "game/text.h"
#include "fontcatalog.h"
#include "asset_source_debug.h"
#include "game/menu.h"
#include "lib/dma.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"

extern "C" {

/* The console font segments (the ROM loader lives above this library). */
extern u8 *_fonttahomaSegmentRomStart __attribute__((weak));
extern u8 *_fonttahomaSegmentRomEnd __attribute__((weak));
extern u8 *_fontnumericSegmentRomStart __attribute__((weak));
extern u8 *_fontnumericSegmentRomEnd __attribute__((weak));
extern u8 *_fonthandelgothicxsSegmentRomStart __attribute__((weak));
extern u8 *_fonthandelgothicxsSegmentRomEnd __attribute__((weak));
extern u8 *_fonthandelgothicsmSegmentRomStart __attribute__((weak));
extern u8 *_fonthandelgothicsmSegmentRomEnd __attribute__((weak));
extern u8 *_fonthandelgothicmdSegmentRomStart __attribute__((weak));
extern u8 *_fonthandelgothicmdSegmentRomEnd __attribute__((weak));
extern u8 *_fonthandelgothiclgSegmentRomStart __attribute__((weak));
extern u8 *_fonthandelgothiclgSegmentRomEnd __attribute__((weak));

struct fontchar *g_CharsHandelGothicXs;
struct font *g_FontHandelGothicXs;
struct fontchar *g_CharsHandelGothicSm;
struct font *g_FontHandelGothicSm;
struct fontchar *g_CharsHandelGothicMd;
struct font *g_FontHandelGothicMd;
struct fontchar *g_CharsHandelGothicLg;
struct font *g_FontHandelGothicLg;
struct fontchar *g_CharsNumeric;
struct font *g_FontNumeric;
struct fontchar *g_FontTahoma1;
struct font *g_FontTahoma2;

// Rows are keyed by segment start and appended by textLoadFont. They hold persistent blocks alone,
// so their pointers stay good across stages.
struct fontcache s_FontPCCache[FONT_CACHE_ROWS];
s32 s_FontPCCacheCount;
// Base, length and checksum are set together when the small face is built; textVerifyFontIntegrity
// does nothing while base or length is zero.
u8 *s_FontSmBase;
u32 s_FontSmLen;
u32 s_FontSmChecksum;
// Either 1 or 2, set by text0f1531dc; textMeasure reads it when g_ScaleX is 1.
s32 var8007fad0 = 1;

}

#define FONT_ASSET_TYPE 29

namespace {

// Holds the addresses of the segment variables rather than their values, because a weak variable
// without a definition must not be read.
struct facedef {
	u8 **romstart;
	u8 **romend;
	const char *name;
	const char *tag;
};

enum { FACE_XS, FACE_SM, FACE_MD, FACE_LG, FACE_NUMERIC, FACE_TAHOMA, FACE_COUNT };

// Turns the null address of an undefined weak variable into a null segment, which textLoadFont
// then reports as unusable.
u8 *segOf(u8 **ref)
{
	return ref ? *ref : nullptr;
}

/* The six faces; the weak segment references are null without a ROM loader. */
facedef s_face(s32 i)
{
	switch (i) {
	case FACE_XS:
		return {&_fonthandelgothicxsSegmentRomStart, &_fonthandelgothicxsSegmentRomEnd, "handelgothicxs", "FontHandelGothicXs"};
	case FACE_SM:
		return {&_fonthandelgothicsmSegmentRomStart, &_fonthandelgothicsmSegmentRomEnd, "handelgothicsm", "FontHandelGothicSm"};
	case FACE_MD:
		return {&_fonthandelgothicmdSegmentRomStart, &_fonthandelgothicmdSegmentRomEnd, "handelgothicmd", "FontHandelGothicMd"};
	case FACE_LG:
		return {&_fonthandelgothiclgSegmentRomStart, &_fonthandelgothiclgSegmentRomEnd, "handelgothiclg", "FontHandelGothicLg"};
	case FACE_NUMERIC:
		return {&_fontnumericSegmentRomStart, &_fontnumericSegmentRomEnd, "numeric", "FontNumeric"};
	default:
		return {&_fonttahomaSegmentRomStart, &_fonttahomaSegmentRomEnd, "tahoma", "FontTahoma"};
	}
}

// Builds the value byte by byte, lowest first, so payload records may sit at any alignment.
u32 rd32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

u64 rd64(const u8 *p)
{
	return (u64)rd32(p) | (u64)rd32(p + 4) << 32;
}

void loadFace(s32 face, struct font **fontptr, struct fontchar **charsptr)
{
	facedef d = s_face(face);
	textLoadFont(segOf(d.romstart), segOf(d.romend), fontptr, charsptr);
}

} // namespace

extern "C" {

void textInit(void)
{
}

void text0f1531dc(s32 hires)
{
	var8007fad0 = hires ? 2 : 1;
}

// This is 32-bit FNV-1a: xor first, then multiply. It notices accidental changes; null data or
// zero length returns the starting value.
u32 fontMemChecksum(const u8 *data, u32 len)
{
	u32 h = 0x811C9DC5u;
	for (u32 i = 0; data && i < len; i++) {
		h ^= data[i];
		h *= 16777619u;
	}
	return h;
}

s32 textPayloadValid(const u8 *payload, u32 len, const char **why)
{
	const char *dummy;
	// Callers may pass no reason pointer. The reason is written on refusal and otherwise left
	// alone.
	const char **w = why ? why : &dummy;
	if (!payload || len < FONT_HEADER_SIZE) {
		*w = "shorter than the header";
		return 0;
	}
	for (u32 i = 0; i < FONT_NUM_CHARS; i++) {
		const u8 *rec = payload + FONT_CHARS_OFFSET + i * 16;
		s32 kerningindex = (s32)rd32(rec + 4);
		// Thirteen classes index a 13 by 13 kerning table, so a larger class would point outside
		// its 169 entries.
		if (kerningindex < 0 || kerningindex > 12) {
			*w = "kerning class outside 0..12";
			return 0;
		}
		u64 off = rd64(rec + 8);
		// A glyph takes eight bytes a row plus 16 more: 12 rows need 112 bytes.
		u64 need = (u64)rec[2] * 8 + 16;
		// The offset is compared first so that len - off cannot wrap. With 1000 bytes and an
		// offset of 950, 50 remain and a glyph needing 112 is refused.
		if (off > len || need > len - off) {
			*w = "glyph pixels past the end";
			return 0;
		}
	}
	return 1;
}

void textLoadFont(u8 *romstart, u8 *romend, struct font **fontptr, struct fontchar **charsptr)
{
	if (!fontptr || !charsptr) {
		return;
	}
	// A hit must return before the loading below, since the cached glyph pointers are already
	// absolute. A null segment start matches no row.
	for (s32 i = 0; i < s_FontPCCacheCount; i++) {
		if (s_FontPCCache[i].romstart == romstart && romstart) {
			*fontptr = s_FontPCCache[i].font;
			*charsptr = s_FontPCCache[i].chars;
			sysLogPrintf(LOG_NOTE, "MEMPC: font cache hit for rom=%p -> %p (stage reload skipped)", (void *)romstart,
				(void *)s_FontPCCache[i].font);
			return;
		}
	}
	*fontptr = nullptr;
	*charsptr = nullptr;

	u32 seglen = romstart && romend > romstart ? (u32)(romend - romstart) : 0;
	s32 face = -1;
	// The segment address identifies the face. With a null start the face stays unknown, the
	// catalog is not asked, and the load ends at the segment check with both outputs null.
	for (s32 i = 0; i < FACE_COUNT && romstart; i++) {
		facedef d = s_face(i);
		if (segOf(d.romstart) == romstart) {
			face = i;
		}
	}
	const char *name = face >= 0 ? s_face(face).name : "unknown";
	const char *tag = face >= 0 ? s_face(face).tag : "FontUnknown";

	u8 *payload = nullptr;
	u32 catlen = 0;
	if (face >= 0) {
		// The built payload belongs to this function, and each way out from here frees it.
		if (fontCatalogBuildFace(name, &payload, &catlen) && payload && catlen) {
			const char *why = nullptr;
			if (textPayloadValid(payload, catlen, &why)) {
				sysLogPrintf(LOG_NOTE, "FONT: face %s source=catalog (%u bytes, segment %u bytes)", name, catlen, seglen);
			} else {
				sysLogPrintf(LOG_WARNING, "FONT: face %s catalog payload refused (%s, %u bytes)", name, why, catlen);
				free(payload);
				payload = nullptr;
				catlen = 0;
			}
		} else {
			// Also covers a build that returned a buffer with no length; freeing null is harmless.
			free(payload);
			payload = nullptr;
			catlen = 0;
		}
		if (!payload) {
			sysLogPrintf(LOG_WARNING, "FONT: face %s public source unavailable -> ROM segment", name);
			assetFallbackRecord(FONT_ASSET_TYPE, face, "font source -> ROM segment");
		}
	}

	if (!payload) {
		const char *why = nullptr;
		// The segment passes the same test as a catalog face, but only when it is about to be
		// used. A missing one has length 0 and fails as too short.
		if (!textPayloadValid(romstart, seglen, &why)) {
			sysLogPrintf(LOG_ERROR, "FONT: face %s has no usable ROM segment (%s, %u bytes)", name, why, seglen);
			return;
		}
	}

	// The block covers the longer of the two sources, so the small face's segment-length checksum
	// stays inside it. A 900-byte catalog face with a 1000-byte segment gets 1000 bytes, the last
	// 100 zeroed.
	u32 size = payload ? (catlen > seglen ? catlen : seglen) : seglen;
	bool persistent = true;
	u8 *block = (u8 *)mempPCAlloc(size, tag);
	if (!block) {
		sysLogPrintf(LOG_WARNING, "MEMPC: persistent alloc failed for '%s' (%u bytes), falling back to MEMPOOL_STAGE",
			tag, size);
		block = (u8 *)mempAlloc(size, MEMPOOL_STAGE);
		persistent = false;
	}
	if (!block) {
		sysLogPrintf(LOG_ERROR, "FONT: face %s could not be allocated (%u bytes)", name, size);
		free(payload);
		return;
	}
	if (payload) {
		memcpy(block, payload, catlen);
		memset(block + catlen, 0, size - catlen);
		free(payload);
	} else {
		dmaExec(block, (uintptr_t)romstart, seglen);
	}

	struct font *fnt = (struct font *)block;
	// Glyph records arrive with offsets from the start of the payload and become pointers into the
	// block here. This must happen once per block, after the bounds check and the copy.
	for (s32 i = 0; i < FONT_NUM_CHARS; i++) {
		fnt->chars[i].pixeldata = block + (uintptr_t)fnt->chars[i].pixeldata;
	}
	*fontptr = fnt;
	*charsptr = fnt->chars;

	// Stage memory does not outlast its stage, so caching such a face would leave dangling
	// pointers for the next one.
	if (persistent) {
		// The face is still returned when the table is full; it just has no row, so the next
		// request loads it afresh.
		if (s_FontPCCacheCount >= FONT_CACHE_ROWS) {
			sysLogPrintf(LOG_WARNING, "MEMPC: font cache full -- '%s' won't be cached", tag);
		} else {
			s_FontPCCache[s_FontPCCacheCount].romstart = romstart;
			s_FontPCCache[s_FontPCCacheCount].font = fnt;
			s_FontPCCache[s_FontPCCacheCount].chars = fnt->chars;
			s_FontPCCacheCount++;
		}
	} else {
		sysLogPrintf(LOG_WARNING, "MEMPC: '%s' on stage pool -- not cached (will reload each stage)", tag);
	}

	// Taken after the offsets became pointers, because that changes the bytes. A cache hit returns
	// earlier and keeps the record of the first load.
	if (face == FACE_SM) {
		/* The checked length is the segment's, within the block's size. */
		s_FontSmBase = block;
		s_FontSmLen = seglen < size ? seglen : size;
		s_FontSmChecksum = fontMemChecksum(block, s_FontSmLen);
		sysLogPrintf(LOG_NOTE, "FONT_INTEGRITY: HandelGothicSm loaded at %p len=%u checksum=0x%08x", (void *)block,
			s_FontSmLen, s_FontSmChecksum);
	}
}

// Recomputes and logs; it repairs nothing and returns no verdict, so the caller cannot act on the
// outcome.
void textVerifyFontIntegrity(const char *caller)
{
	if (!s_FontSmBase || !s_FontSmLen) {
		return;
	}
	const char *who = caller ? caller : "";
	u32 sum = fontMemChecksum(s_FontSmBase, s_FontSmLen);
	if (sum == s_FontSmChecksum) {
		sysLogPrintf(LOG_NOTE, "FONT_INTEGRITY [%s]: HandelGothicSm OK (base=%p checksum=0x%08x)", who,
			(void *)s_FontSmBase, sum);
	} else {
		sysLogPrintf(LOG_WARNING, "FONT_INTEGRITY [%s]: HandelGothicSm CORRUPTED! base=%p len=%u expected=0x%08x got=0x%08x",
			who, (void *)s_FontSmBase, s_FontSmLen, s_FontSmChecksum, sum);
	}
}

void textReset(void)
{
	// Cleared first because the stages load different sets: a face not chosen below stays null
	// instead of keeping the previous stage's pointer.
	g_CharsHandelGothicXs = nullptr;
	g_FontHandelGothicXs = nullptr;
	g_CharsHandelGothicSm = nullptr;
	g_FontHandelGothicSm = nullptr;
	g_CharsHandelGothicMd = nullptr;
	g_FontHandelGothicMd = nullptr;
	g_CharsHandelGothicLg = nullptr;
	g_FontHandelGothicLg = nullptr;
	g_CharsNumeric = nullptr;
	g_FontNumeric = nullptr;
	g_FontTahoma1 = nullptr;
	g_FontTahoma2 = nullptr;
	g_TextRotated90 = 0;

	s32 stage = g_Vars.stagenum;
	if (stage == 0x5A) {
		loadFace(FACE_SM, &g_FontHandelGothicSm, &g_CharsHandelGothicSm);
		loadFace(FACE_MD, &g_FontHandelGothicMd, &g_CharsHandelGothicMd);
		loadFace(FACE_LG, &g_FontHandelGothicLg, &g_CharsHandelGothicLg);
	} else if (stage == 0x5C) {
		loadFace(FACE_XS, &g_FontHandelGothicXs, &g_CharsHandelGothicXs);
		loadFace(FACE_SM, &g_FontHandelGothicSm, &g_CharsHandelGothicSm);
		loadFace(FACE_MD, &g_FontHandelGothicMd, &g_CharsHandelGothicMd);
		loadFace(FACE_LG, &g_FontHandelGothicLg, &g_CharsHandelGothicLg);
	} else {
		// For this face g_FontTahoma2 receives the font and g_FontTahoma1 its glyphs.
		loadFace(FACE_TAHOMA, &g_FontTahoma2, &g_FontTahoma1);
		loadFace(FACE_NUMERIC, &g_FontNumeric, &g_CharsNumeric);
		loadFace(FACE_XS, &g_FontHandelGothicXs, &g_CharsHandelGothicXs);
		loadFace(FACE_SM, &g_FontHandelGothicSm, &g_CharsHandelGothicSm);
		loadFace(FACE_MD, &g_FontHandelGothicMd, &g_CharsHandelGothicMd);
		if (stage == 0x4E) {
			loadFace(FACE_LG, &g_FontHandelGothicLg, &g_CharsHandelGothicLg);
		}
	}
}

// [SECTION] layout

struct fontchar *textGlyphFor(struct fontchar *chars, u8 byte)
{
	if (!chars) {
		return nullptr;
	}
	// The table starts at '!', so 'A' (0x41) is entry 32. Spaces, controls and bytes above '~'
	// show as '?'; callers handle space, newline and two-byte characters before coming here.
	if (byte < 0x21 || byte > 0x7E) {
		byte = '?';
	}
	return &chars[byte - 0x21];
}

s32 textDefaultLineHeight(struct fontchar *chars)
{
	if (!chars) {
		return 0;
	}
	// The vertical bar's lower end sets the line height, so the result depends on the face's own
	// glyph data.
	const struct fontchar *bar = &chars['|' - 0x21];
	return bar->baseline + bar->height;
}

s32 textKernStep(struct font *font, const struct fontchar *prev, const struct fontchar *cur)
{
	/* Classes are checked at load; the clamp keeps hand-made faces in the table. */
	u32 a = (u32)prev->kerningindex <= 12 ? (u32)prev->kerningindex : 0;
	// The unsigned cast makes a negative class large, so it falls to 0 too. The previous glyph
	// picks the row: classes 2 and 5 read entry 31, and a table value of 3 gives a step of -2.
	u32 b = (u32)cur->kerningindex <= 12 ? (u32)cur->kerningindex : 0;
	return 1 - textKernValue(font, a * 13 + b);
}

s32 textKernValue(struct font *font, u32 index)
{
	/* Payloads come from outside: values past any sensible kerning are held
	 * to +-1024 so pens and widths never overflow. */
	s32 k = font->kerning[index < 169 ? index : 0];
	return k > 1024 ? 1024 : k < -1024 ? -1024 : k;
}

void textMeasure(s32 *textheight, s32 *textwidth, const char *text, struct fontchar *chars, struct font *font,
	s32 lineheight)
{
	/* Wide sums, clamped on the way out: texts and line heights come from outside. */
	s64 height = 0;
	s64 width = 0;
	s64 longest = 0;
	if (text && chars && font) {
		// A line height of 0 asks for the face's own.
		s32 lh = lineheight ? lineheight : textDefaultLineHeight(chars);
		// The first glyph, and one after a space, is kerned as if it followed an 'H'.
		const struct fontchar *prev = textGlyphFor(chars, 'H');
		const u8 *p = (const u8 *)text;
		while (*p) {
			u8 c = *p;
			if (c == ' ') {
				// A space right before a newline adds no width, while one at the end of the text
				// does. Reading p[1] is fine, as it is at worst the terminator.
				if (p[1] != '\n') {
					width += FONT_SPACE_ADVANCE;
				}
				prev = textGlyphFor(chars, 'H');
				p++;
			} else if (c == '\n') {
				longest = width > longest ? width : longest;
				width = 0;
				// Height grows at newlines, not at the end of the text: "a\nb" measures one line
				// height and a text without a newline measures 0.
				height += lh;
				p++;
			} else if (c >= 0x80) {
				if (!p[1]) {
					break; /* a lead byte without its second byte ends the text */
				}
				// Two-byte characters have a fixed advance, 12 for lead bytes below 0xC0 and 16
				// from there on, less kerning entry 0. They leave prev alone, so the next glyph
				// kerns against the last single-byte one.
				width += (c < 0xC0 ? 12 : 16) - textKernValue(font, 0);
				p += 2;
			} else {
				const struct fontchar *cur = textGlyphFor(chars, c);
				width += cur->width + textKernStep(font, prev, cur);
				prev = cur;
				p++;
			}
		}
		if (g_ScaleX == 1) {
			width *= var8007fad0;
		}
	}
	auto clamp32 = [](s64 v) { return (s32)(v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : v); };
	if (textheight) {
		*textheight = clamp32(height);
	}
	// The last line has no newline to record it, so it is compared with the longest here.
	if (textwidth) {
		*textwidth = clamp32(width > longest ? width : longest);
	}
}

}
