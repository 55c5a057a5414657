/*
 * The font catalog (see fontcatalog.h for the payload).
 *
 * Order: find the face's font entry; measure and load its two members
 * through the path layer (nested archive names); parse the PGM atlas
 * header; scan the metrics text in place for the 94 glyphs and the
 * kerning pairs, checking each value against the native record's limits
 * and each glyph's rectangle against the atlas; then pack the payload.
 * Every refusal logs one warning naming the catalog id and frees what was
 * loaded. Sizes come from outside data: the atlas size is computed in 64
 * bits and a member above FONTCATALOG_MEMBER_MAX is refused before it is
 * loaded; metrics integers are read as 32-bit values.
 *
 * Index:
 *   [SECTION] the atlas
 *   [SECTION] the metrics
 *   [SECTION] the payload
 *   [SECTION] the face
 */
#include "fontcatalog.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "assetcatalog.h"
#include "catalog_jsonscan.h"
#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "system.h"

using namespace jsonscan;

namespace {

constexpr s32 k_Chars = 94;
// The 13x13 kerning table takes 169 x 4 = 676 bytes; the records start at the next multiple of 8.
constexpr u32 k_RecordsAt = 680;
constexpr u32 k_RowsAt = k_RecordsAt + k_Chars * 16; /* 2184 */

typedef struct fontcat_glyph_t {
	s32 index, baseline, height, width, kerning_index, atlas_x, atlas_y, seen;
} fontcat_glyph_t;

struct Atlas {
	u32 width = 0, height = 0;
	// Borrowed from the PGM buffer, which must stay allocated until pack has read the pixels.
	const u8 *pixels = nullptr;
};

// [SECTION] the atlas

bool s_pgmNumber(const u8 *d, size_t len, size_t *at, u32 *out)
{
	size_t p = *at;
	// At least one blank or comment must precede the number, so "P5 640" yields 640 and "P5640" is
	// refused.
	bool sep = false;
	while (p < len) {
		if (d[p] == ' ' || d[p] == '\t' || d[p] == '\n' || d[p] == '\r' || d[p] == '\v' || d[p] == '\f') {
			p++;
			sep = true;
		} else if (d[p] == '#') {
			// Stops on the newline itself, which the next turn of the outer loop takes as
			// whitespace.
			while (p < len && d[p] != '\n') {
				p++;
			}
			sep = true;
		} else {
			break;
		}
	}
	if (!sep || p >= len || d[p] < '0' || d[p] > '9') {
		return false;
	}
	u32 v = 0;
	while (p < len && d[p] >= '0' && d[p] <= '9') {
		v = v * 10 + (u32)(d[p] - '0');
		// Tested after each digit, so the next multiplication cannot overflow: 16777215 x 10 + 9
		// still fits in 32 bits.
		if (v > 16777215) {
			return false;
		}
		p++;
	}
	*at = p;
	*out = v;
	return true;
}

bool s_parsePgm(const u8 *d, size_t len, Atlas *out)
{
	if (!d || len < 8 || d[0] != 'P' || d[1] != '5') {
		return false;
	}
	size_t p = 2;
	u32 w, h, maxv;
	// The three calls share p, so their order is the header's order: width, height, maximum value.
	// Afterwards p stands just past the last digit.
	if (!s_pgmNumber(d, len, &p, &w) || !s_pgmNumber(d, len, &p, &h) || !s_pgmNumber(d, len, &p, &maxv)) {
		return false;
	}
	if (w < 1 || w > 65535 || h < 1 || h > 65535 || maxv != 255) {
		return false;
	}
	if (p >= len || !(d[p] == ' ' || d[p] == '\t' || d[p] == '\n' || d[p] == '\r' || d[p] == '\v' || d[p] == '\f')) {
		return false;
	}
	// Exactly one whitespace byte is skipped, because the byte after it is already a pixel and may
	// have the value of a blank.
	p++;
	if ((u64)(len - p) < (u64)w * h) {
		return false;
	}
	out->width = w;
	out->height = h;
	out->pixels = d + p;
	return true;
}

// [SECTION] the metrics

bool s_int(const char *open, const char *close, const char *key, s32 *out)
{
	Span v;
	// A number written as a quoted string is refused.
	return findMember(open, close, key, &v) && v.p < v.e && *v.p != '"' && parseInt32(v, out);
}

/* The array member key of the object [open, close]: its '[' and ']'; 0 found, 1 missing, 2 malformed. */
s32 s_array(const char *open, const char *close, const char *key, const char **arr, const char **arrClose)
{
	Span v;
	// A member that is present but not an array also counts as missing.
	if (!findMember(open, close, key, &v) || *v.p != '[') {
		return 1;
	}
	*arr = v.p;
	*arrClose = matchClose(v.p, v.e);
	return *arrClose ? 0 : 2;
}

// Works in a fixed order: the caller fills atlas and provides a zeroed glyphs array, parseMetrics
// checks the metrics against the atlas, then pack writes the payload. It owns none of the memory
// its pointers refer to.
class Build {
public:
	const char *id;
	const char *face;
	Atlas atlas;
	fontcat_glyph_t *glyphs = nullptr;
	s32 kerning[169] = {};

	bool parseMetrics(const char *text, size_t len);
	u8 *pack(u32 *outLen);

private:
	// Returns false so that a failed check can log and leave in one statement. The format
	// positions are 2 and 3 because the hidden object pointer counts as 1.
	bool refuse(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
	{
		char msg[512];
		va_list ap;
		va_start(ap, fmt);
		vsnprintf(msg, sizeof(msg), fmt, ap);
		va_end(ap);
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: %s", msg);
		return false;
	}
	bool glyph(const char *open, const char *close, s32 *stored);
	bool pair(const char *open, const char *close);
};

bool Build::glyph(const char *o, const char *c, s32 *stored)
{
	s32 slot, g[7];
	static const char *const k_Keys[7] = {"index", "baseline", "height", "width", "kerning_index", "atlas_x", "atlas_y"};
	bool ok = s_int(o, c, "slot", &slot);
	for (s32 i = 0; i < 7 && ok; i++) {
		ok = s_int(o, c, k_Keys[i], &g[i]);
	}
	if (!ok) {
		return refuse("\"%s\" metrics glyph entry missing a required integer field", id);
	}
	const s32 index = g[0], baseline = g[1], height = g[2], width = g[3], ax = g[5], ay = g[6];
	if (slot < 0 || slot > k_Chars - 1) {
		return refuse("\"%s\" glyph slot %d out of range (expected 0..%d)", id, slot, k_Chars - 1);
	}
	if (glyphs[slot].seen) {
		return refuse("\"%s\" duplicate glyph slot %d", id, slot);
	}
	if (width < 0 || width > 255) {
		return refuse("\"%s\" glyph slot %d width %d out of range for the native fontchar record", id, slot, width);
	}
	// These limits match the bytes written by pack: baseline is a signed byte, the others
	// unsigned.
	if (height < 0 || height > 255 || baseline < -128 || baseline > 127 || index < 0 || index > 255) {
		return refuse("\"%s\" glyph slot %d field out of range for the native fontchar record", id, slot);
	}
	// Negative positions are tested first because the unsigned sum would wrap: -1 plus a width of
	// 1 would come out as 0 and pass.
	if (ax < 0 || ay < 0 || (u64)ax + (u64)width > atlas.width || (u64)ay + (u64)height > atlas.height) {
		return refuse("\"%s\" glyph slot %d rect %d,%d %dx%d exceeds atlas %ux%u", id, slot, ax, ay, width, height,
				atlas.width, atlas.height);
	}
	// A payload row holds 16 pixels. A wider glyph is accepted only if its columns from 16 on are
	// blank, so that pack can cut them without losing anything.
	for (s32 y = 0; width > 16 && y < height; y++) {
		for (s32 x = 16; x < width; x++) {
			if (atlas.pixels[(size_t)(ay + y) * atlas.width + (size_t)(ax + x)] != 0) {
				return refuse("\"%s\" glyph slot %d width %d carries pixel data past the %d px CI4 row stride ceiling", id,
						slot, width, 16);
			}
		}
	}
	glyphs[slot] = {index, baseline, height, width, g[4], ax, ay, 1};
	(*stored)++;
	return true;
}

bool Build::pair(const char *o, const char *c)
{
	s32 prev, cur, adjust;
	if (!s_int(o, c, "previous", &prev) || !s_int(o, c, "current", &cur) || !s_int(o, c, "adjust", &adjust)) {
		return refuse("\"%s\" kerning entry missing a required integer field", id);
	}
	if (prev < 0 || prev > 12 || cur < 0 || cur > 12) {
		return refuse("\"%s\" kerning pair %d,%d out of the 13x13 table", id, prev, cur);
	}
	// Previous 2 and current 5 land at 2 x 13 + 5 = 31. A repeated pair overwrites the earlier
	// value, and pairs not listed stay 0.
	kerning[prev * 13 + cur] = adjust;
	return true;
}

bool Build::parseMetrics(const char *text, size_t len)
{
	const char *end = text + len;
	const char *top = skipBomWs(text, end);
	const char *topClose = top < end && *top == '{' ? matchClose(top, end) : nullptr;
	if (!topClose) {
		return refuse("\"%s\" font.metrics.json is malformed", id);
	}
	const char *arr = nullptr, *arrClose = nullptr;
	s32 r = s_array(top, topClose, "glyphs", &arr, &arrClose);
	if (r == 1) {
		return refuse("\"%s\" metrics missing glyphs array", id);
	}
	if (r == 2) {
		return refuse("\"%s\" metrics glyphs array malformed", id);
	}
	s32 stored = 0;
	for (const char *q = arr + 1; q < arrClose; q++) {
		if (*q != '{') {
			continue;
		}
		const char *oc = matchClose(q, arrClose);
		if (!oc) {
			return refuse("\"%s\" metrics glyph object malformed", id);
		}
		if (!glyph(q, oc, &stored)) {
			return false;
		}
		// Jumps to the closing brace, so objects nested inside a glyph are not taken for glyphs
		// themselves.
		q = oc;
	}
	// Slots are limited to 0..93 and duplicates are refused, so a count of 94 proves that each
	// slot is filled.
	if (stored != k_Chars) {
		return refuse("\"%s\" metrics carries %d glyphs, build expects %d for face %s", id, stored, k_Chars, face);
	}
	r = s_array(top, topClose, "kerning", &arr, &arrClose);
	if (r == 1) {
		return refuse("\"%s\" metrics missing kerning array", id);
	}
	if (r == 2) {
		return refuse("\"%s\" metrics kerning array malformed", id);
	}
	// Unlike the glyphs, no number of pairs is required; an empty array leaves the table at zero.
	for (const char *q = arr + 1; q < arrClose; q++) {
		if (*q != '{') {
			continue;
		}
		const char *oc = matchClose(q, arrClose);
		if (!oc) {
			return refuse("\"%s\" kerning object malformed", id);
		}
		if (!pair(q, oc)) {
			return false;
		}
		q = oc;
	}
	return true;
}

// [SECTION] the payload

u8 *Build::pack(u32 *outLen)
{
	u64 rows = 0;
	for (s32 s = 0; s < k_Chars; s++) {
		// Each row takes 8 bytes whatever the glyph's width: 16 pixels at 4 bits.
		rows += (u64)glyphs[s].height * 8;
	}
	const u64 size = k_RowsAt + rows + 16; /* at most 2,184 + 94 x 255 x 8 + 16 */
	// The zeroed buffer is needed: pixels are merged in with OR, and the gap before the records,
	// unused columns and the last 16 bytes are never written.
	u8 *out = (u8 *)calloc(1, (size_t)size);
	if (!out) {
		refuse("OOM building payload for \"%s\" (%u bytes)", id, (u32)size);
		return nullptr;
	}
	memcpy(out, kerning, sizeof(kerning));
	u64 at = k_RowsAt;
	for (s32 s = 0; s < k_Chars; s++) {
		const fontcat_glyph_t &g = glyphs[s];
		u8 *rec = out + k_RecordsAt + s * 16;
		rec[0] = (u8)(g.index & 0xFF);
		rec[1] = (u8)(s8)g.baseline;
		rec[2] = (u8)g.height;
		rec[3] = (u8)g.width;
		memcpy(rec + 4, &g.kerning_index, 4);
		// An offset from the start of the payload, not an address. The first glyph gets 2184; a
		// glyph of height 0 shares its offset with the next one.
		memcpy(rec + 8, &at, 8);
		const s32 cols = g.width < 16 ? g.width : 16;
		for (s32 y = 0; y < g.height; y++) {
			u8 *row = out + at + (u64)y * 8;
			const u8 *src = atlas.pixels + (size_t)(g.atlas_y + y) * atlas.width + (size_t)g.atlas_x;
			for (s32 x = 0; x < cols; x++) {
				// Rounds 0..255 to the nearest of 16 levels: 8 gives 0, 9 gives 1, 128 gives 8 and
				// 255 gives 15.
				const u8 v = (u8)((src[x] + 8) / 17);
				// The left pixel of each pair goes in the high four bits, the right one in the low
				// four.
				row[x / 2] |= (x & 1) ? v : (u8)(v << 4);
			}
		}
		at += (u64)g.height * 8;
	}
	*outLen = (u32)size;
	return out;
}

// [SECTION] the face

/* A member's size without loading it (a loose file or one archive member); -1 when unknown. */
s64 s_memberSize(const char *path)
{
	const char *sep = fsNestedArchiveSeparator(path);
	char full[FS_PATH_MAX];
	if (!sep) {
		fsFullPath(path, full, sizeof(full));
		return platFileSize(full);
	}
	const std::string archive(path, (size_t)(sep - path));
	// The separator is two characters long.
	const char *member = sep + 2;
	if (fsNestedArchiveSeparator(member)) {
		return -1; // deeper chains are measured by the path layer when loading
	}
	fsFullPath(archive.c_str(), full, sizeof(full));
	mod_archive_t *arc = modArchiveOpen(full);
	if (!arc) {
		return -1;
	}
	const s32 idx = modArchiveFindEntry(arc, member);
	const s64 size = idx >= 0 ? (s64)modArchiveGetEntrySize(arc, idx) : -1;
	modArchiveClose(arc);
	return size;
}

u8 *s_loadMember(const char *path, u32 *outSize)
{
	*outSize = 0;
	// An unknown size of -1 passes this test, which is why the loaded size is checked again below.
	if (s_memberSize(path) > (s64)FONTCATALOG_MEMBER_MAX) {
		return nullptr;
	}
	u8 *data = (u8 *)fsFileLoad(path, outSize);
	// An empty member is treated as a failed load, so callers have only null to test for.
	if (data && (*outSize == 0 || *outSize > FONTCATALOG_MEMBER_MAX)) {
		free(data);
		data = nullptr;
		*outSize = 0;
	}
	return data;
}

} // namespace

// On success the caller owns the payload and releases it with free. On failure the outputs are
// null and 0. The two input buffers remain the caller's in both cases.
s32 fontCatalogBuildFromMembers(const char *catalogId, const char *face, const u8 *pgm, size_t pgmLen, const char *metrics,
		size_t metricsLen, u8 **outPayload, u32 *outLen)
{
	*outPayload = nullptr;
	*outLen = 0;
	Build b;
	b.id = catalogId;
	b.face = face;
	if (!s_parsePgm(pgm, pgmLen, &b.atlas)) {
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: \"%s\" glyphs.pgm parse failed (need binary P5, maxval 255)", catalogId);
		return 0;
	}
	b.glyphs = (fontcat_glyph_t *)calloc(k_Chars, sizeof(fontcat_glyph_t));
	if (!b.glyphs) {
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: OOM parsing metrics for \"%s\"", catalogId);
		return 0;
	}
	// Packing must finish before the glyph array is freed on the next line.
	u8 *payload = metrics && b.parseMetrics(metrics, metricsLen) ? b.pack(outLen) : nullptr;
	free(b.glyphs);
	if (!payload) {
		*outLen = 0;
		return 0;
	}
	*outPayload = payload;
	sysLogPrintf(LOG_NOTE, "FONT.CATALOG: compiled face %s from \"%s\" (chars=%d, atlas=%ux%u, %u bytes)", face, catalogId,
			k_Chars, b.atlas.width, b.atlas.height, *outLen);
	return 1;
}

s32 fontCatalogBuildFace(const char *face, u8 **outPayload, u32 *outLen)
{
	// Whichever output was given is cleared before the arguments are refused, so no stale value is
	// left behind.
	if (outPayload) {
		*outPayload = nullptr;
	}
	if (outLen) {
		*outLen = 0;
	}
	if (!face || !outPayload || !outLen) {
		return 0;
	}
	char id[64];
	snprintf(id, sizeof(id), "base:font_%s", face);
	const asset_entry *e = assetCatalogResolve(id);
	if (!e || e->type != ASSET_FONT || !e->enabled) {
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: no enabled ASSET_FONT row \"%s\" for face %s", id, face);
		return 0;
	}
	const char *glyphsPath = e->ext.font.font_file, *metricsPath = e->ext.font.metrics_file;
	if (!glyphsPath[0]) {
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: row \"%s\" has no bound glyphs member", id);
		return 0;
	}
	if (!metricsPath[0]) {
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: row \"%s\" has no bound metrics member", id);
		return 0;
	}
	const size_t gl = strlen(glyphsPath);
	// The length test keeps the suffix pointer from starting before the string. The comparison is
	// case-sensitive, so ".PGM" is refused.
	if (gl < 4 || strcmp(glyphsPath + gl - 4, ".pgm") != 0) {
		sysLogPrintf(LOG_WARNING,
				"FONT.CATALOG: row \"%s\" glyphs member \"%s\" is not a .pgm bitmap atlas (vector fonts unsupported)", id,
				glyphsPath);
		return 0;
	}
	u32 pgmLen = 0, metricsLen = 0;
	u8 *pgm = s_loadMember(glyphsPath, &pgmLen);
	if (!pgm) {
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: failed to load glyphs member \"%s\" for \"%s\"", glyphsPath, id);
		return 0;
	}
	char *metrics = (char *)s_loadMember(metricsPath, &metricsLen);
	if (!metrics) {
		free(pgm);
		sysLogPrintf(LOG_WARNING, "FONT.CATALOG: failed to load metrics member \"%s\" for \"%s\"", metricsPath, id);
		return 0;
	}
	const s32 ok = fontCatalogBuildFromMembers(id, face, pgm, pgmLen, metrics, metricsLen, outPayload, outLen);
	// Both members can go whatever the result, since the payload holds its own converted copy of
	// the pixels and metrics.
	free(pgm);
	free(metrics);
	return ok;
}
