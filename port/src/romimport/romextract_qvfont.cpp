/*
 * Font archives: the six bitmap fonts as typed asset archives.
 *
 * At boot (the font phase) each face's extracted segment - the native font
 * record: 169 kerning values, 94 character records, 4-bit pixel rows - is
 * written as "<data>/fonts/base_font_<face>.qvfont" with "font.ini",
 * "_meta/manifest.json", "glyphs.pgm" and "font.metrics.json". The font
 * catalog rebuilds the native record from the atlas and the metrics, so
 * the atlas keeps every pixel exactly (4-bit value x 17 as grey).
 *
 * Atlas geometry: 16 cells a row, six rows (94 slots); a cell is the widest
 * glyph + 2 by the tallest + 2 (at least 3 x 3); slot s sits at
 * ((s mod 16) * cell width + 1, (s div 16) * cell height + 1). Only the
 * first 16 columns of a glyph exist in a native row, so a wider glyph keeps
 * its width in the metrics and blank columns past 16 in the atlas.
 *
 * The faces run in parallel on the boot pool; a face touches only its own
 * archive. The archive is replaced only through the ZIP writer's temporary
 * file, so a failed face keeps its old archive; the fast-cache stamp is
 * written only when no face failed.
 *
 * Index:
 *   [SECTION] building the atlas and the metrics
 *   [SECTION] one face
 *   [SECTION] the run
 */
#include "romextract_qvfont.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <string>

#include "bootpool.h"
#include "bootprogress.h"
#include "fs.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

const qvfont_face_t k_FontFaces[6] = {
	{"tahoma", "fonttahoma"},
	{"numeric", "fontnumeric"},
	{"handelgothicxs", "fonthandelgothicxs"},
	{"handelgothicsm", "fonthandelgothicsm"},
	{"handelgothicmd", "fonthandelgothicmd"},
	{"handelgothiclg", "fonthandelgothiclg"},
};

// [SECTION] building the atlas and the metrics

namespace {

constexpr u32 k_CharsAt = QVFONT_NATIVE_HEADER - QVFONT_NUM_CHARS * 16; /* 680 */

u32 s_le32(const u8 *d)
{
	return (u32)d[0] | (u32)d[1] << 8 | (u32)d[2] << 16 | (u32)d[3] << 24;
}

/* The display text of a character code, before JSON escaping. */
std::string s_charText(u8 index)
{
	if (index == 92) {
		return "\\\\";
	}
	if (index >= 33 && index <= 126) {
		return std::string(1, (char)index);
	}
	char buf[8];
	snprintf(buf, sizeof(buf), "\\x%02x", index);
	return buf;
}

} // namespace

s32 romExtractQvfontBuildExports(const char *face, const u8 *font, u32 size, u8 **outAtlas, u32 *outAtlasSize,
		char **outMetrics, u32 *outMetricsSize, s32 *outCount)
{
	*outAtlas = nullptr;
	*outMetrics = nullptr;
	*outAtlasSize = *outMetricsSize = 0;
	*outCount = 0;
	(void)face;
	if (!font || size < QVFONT_NATIVE_HEADER) {
		return -1;
	}
	u32 maxW = 0, maxH = 0;
	for (u32 s = 0; s < QVFONT_NUM_CHARS; s++) {
		const u8 *c = font + k_CharsAt + s * 16;
		maxW = c[3] > maxW ? c[3] : maxW;
		maxH = c[2] > maxH ? c[2] : maxH;
	}
	const u32 cellW = maxW + 2 < 3 ? 3 : maxW + 2;
	const u32 cellH = maxH + 2 < 3 ? 3 : maxH + 2;
	const u32 atlasW = 16 * cellW, atlasH = cellH * 6;
	char header[64];
	const int hl = snprintf(header, sizeof(header), "P5\n%u %u\n255\n", atlasW, atlasH);
	if (hl < 1 || hl > 63) {
		return -1;
	}
	const u32 atlasSize = (u32)hl + atlasW * atlasH;
	u8 *atlas = (u8 *)calloc(1, atlasSize);
	const size_t metricsCap = QVFONT_NUM_CHARS * 192 + 13192;
	char *metrics = (char *)malloc(metricsCap);
	if (!atlas || !metrics) {
		free(atlas);
		free(metrics);
		return -1;
	}
	memcpy(atlas, header, (size_t)hl);
	u8 *pixels = atlas + hl;

	size_t n = 0;
	bool fits = true;
	auto append = [&](const char *fmt, auto... args) {
		if (!fits) {
			return;
		}
		const int w = snprintf(metrics + n, metricsCap - n, fmt, args...);
		if (w < 0 || (size_t)w >= metricsCap - n) {
			fits = false;
			return;
		}
		n += (size_t)w;
	};
	append("{\n  \"qv_kind\": \"font_metrics\",\n  \"qv_schema_version\": %d,\n  \"glyphs_file\": \"glyphs.pgm\",\n"
		   "  \"atlas\": {\n    \"format\": \"pgm_p5_grayscale\",\n    \"columns\": %u,\n    \"cell_width\": %u,\n"
		   "    \"cell_height\": %u,\n    \"width\": %u,\n    \"height\": %u\n  },\n  \"glyphs\": [\n",
			QVFONT_SCHEMA, 16u, cellW, cellH, atlasW, atlasH);
	for (u32 s = 0; s < QVFONT_NUM_CHARS; s++) {
		const u8 *c = font + k_CharsAt + s * 16;
		const u8 index = c[0], height = c[2], width = c[3];
		const s8 baseline = (s8)c[1];
		const u32 kern = s_le32(c + 4), pix = s_le32(c + 8);
		const u32 gx = (s % 16) * cellW + 1, gy = (s / 16) * cellH + 1;
		if (pix != 0 && (u64)pix + (u64)height * 8 <= size) {
			const u32 cols = width < 16 ? width : 16;
			for (u32 y = 0; y < height; y++) {
				const u8 *row = font + pix + y * 8;
				for (u32 x = 0; x < cols; x++) {
					const u8 v = (x & 1) ? (row[x / 2] & 15) : (row[x / 2] >> 4);
					pixels[(gy + y) * atlasW + gx + x] = (u8)(v * 17);
				}
			}
		}
		const std::string text = romExtractQvJsonText(s_charText(index).c_str());
		append("    { \"slot\": %d, \"index\": %u, \"index_hex\": \"0x%02x\", \"char\": \"%s\", \"baseline\": %d, "
			   "\"height\": %u, \"width\": %u, \"kerning_index\": %u, \"atlas_x\": %u, \"atlas_y\": %u }%s\n",
				(int)s, index, index, text.c_str(), baseline, height, width, kern, gx, gy,
				s + 1 < QVFONT_NUM_CHARS ? "," : "");
	}
	append("  ],\n  \"kerning\": [\n");
	for (u32 p = 0; p < 13; p++) {
		for (u32 q = 0; q < 13; q++) {
			const s32 adjust = (s32)s_le32(font + (p * 13 + q) * 4);
			append("    { \"previous\": %u, \"current\": %u, \"adjust\": %d }%s\n", p, q, adjust,
					p * 13 + q + 1 < QVFONT_KERNING ? "," : "");
		}
	}
	append("  ]\n}\n");
	if (!fits) {
		free(atlas);
		free(metrics);
		return -1;
	}
	*outAtlas = atlas;
	*outAtlasSize = atlasSize;
	*outMetrics = metrics;
	*outMetricsSize = (u32)n;
	*outCount = QVFONT_NUM_CHARS;
	return 0;
}

// [SECTION] one face

namespace {

struct qvfont_fanout_ctx_t {
	char fonts_dir[FS_PATH_MAX];
	s32 force_rewrite;
	QvFanoutCounters n;
};

const char *const k_FontMembers[] = {"font.ini", "_meta/manifest.json", "glyphs.pgm", "font.metrics.json", nullptr};

s32 s_emitOneFont(const char *face, const char *segment, const char *fontsDir, s32 forceRewrite)
{
	if (!face || !face[0] || !segment || !segment[0]) {
		return 0;
	}
	char segRel[FS_PATH_MAX], segFull[FS_PATH_MAX];
	if (romExtractSegmentRelPath(segment, segRel, sizeof(segRel)) <= 0 || !fsFullPath(segRel, segFull, sizeof(segFull)) ||
			platFileSize(segFull) <= 0) {
		return 0;
	}
	char catalogId[128], slug[160], rel[FS_PATH_MAX + 200], full[FS_PATH_MAX + 200];
	snprintf(catalogId, sizeof(catalogId), "base:font_%s", face);
	if (!fsIdToFileName(catalogId, slug, sizeof(slug))) {
		return -1;
	}
	snprintf(rel, sizeof(rel), "%s/%s.qvfont", fontsDir, slug);
	fsFullPath(rel, full, sizeof(full));
	if (!forceRewrite && full[0] &&
			romExtractQvArchiveIsCurrent(full, k_FontMembers, "_meta/manifest.json", "\"qv_schema_version\": 2")) {
		return 0;
	}
	u32 segSize = 0;
	u8 *font = (u8 *)fsFileLoad(segRel, &segSize);
	if (!font || segSize == 0) {
		free(font);
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVFONT: source load failed for face=\"%s\"", face);
		return -1;
	}
	u8 *atlas = nullptr;
	char *metrics = nullptr;
	u32 atlasSize = 0, metricsSize = 0;
	s32 chars = 0;
	const s32 built = romExtractQvfontBuildExports(face, font, segSize, &atlas, &atlasSize, &metrics, &metricsSize, &chars);
	free(font);
	if (built != 0) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVFONT: could not build bitmap exports for face=\"%s\"", face);
		return -1;
	}
	const std::string jId = romExtractQvJsonText(catalogId), jFace = romExtractQvJsonText(face),
					  jSeg = romExtractQvJsonText(segment);
	char manifest[768], ini[768];
	int mn = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"font\",\n  \"qv_schema_version\": %d,\n  \"id\": \"%s\",\n  \"face\": \"%s\",\n"
			"  \"format\": \"bitmap_ci4_atlas\",\n  \"glyphs\": \"glyphs.pgm\",\n  \"metrics\": \"font.metrics.json\",\n"
			"  \"source_data_size\": %u,\n  \"character_count\": %d,\n  \"source_segment\": \"%s\"\n}\n",
			QVFONT_SCHEMA, jId.c_str(), jFace.c_str(), segSize, chars, jSeg.c_str());
	const std::string iId = romExtractQvIniText(catalogId), iFace = romExtractQvIniText(face),
					  iSeg = romExtractQvIniText(segment);
	int in = snprintf(ini, sizeof(ini),
			"[font]\ncatalog_id = %s\nface = %s\nqv_schema_version = %d\nfont_format = bitmap_ci4_atlas\n"
			"font_file = glyphs.pgm\nmetrics_file = font.metrics.json\nsource_data_size = %u\ncharacter_count = %d\n"
			"source_segment = %s\n",
			iId.c_str(), iFace.c_str(), QVFONT_SCHEMA, segSize, chars, iSeg.c_str());
	s32 result = -1;
	if (mn < 0 || mn >= (int)sizeof(manifest)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVFONT: manifest.json snprintf truncated for face=\"%s\"", face);
	} else if (in < 0 || in >= (int)sizeof(ini)) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVFONT: font.ini snprintf truncated for face=\"%s\"", face);
	} else if (!full[0]) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.EXTRACT.QVFONT: fsFullPath empty for \"%s\"", rel);
	} else {
		char who[96];
		snprintf(who, sizeof(who), "face=\"%s\"", face);
		const QvArchiveMember members[2] = {
			{"glyphs.pgm", atlas, atlasSize, "glyphs"},
			{"font.metrics.json", metrics, metricsSize, "metrics"},
		};
		result = romExtractQvWriteArchive("LOUDFAIL.EXTRACT.QVFONT", full, "font", catalogId, "romextract_qvfont", segRel,
				-1, segment, "font.ini", ini, (u32)in, manifest, (u32)mn, members, 2, who);
	}
	free(atlas);
	free(metrics);
	return result;
}

void s_fontItem(s32 index, void *arg)
{
	qvfont_fanout_ctx_t *ctx = (qvfont_fanout_ctx_t *)arg;
	const s32 r = s_emitOneFont(k_FontFaces[index].face, k_FontFaces[index].segment, ctx->fonts_dir, ctx->force_rewrite);
	if (ctx->n.record(r) == ctx->n.count) {
		bootProgressUpdate(ctx->n.count, ctx->n.count);
	}
}

} // namespace

// [SECTION] the run

s32 romExtractAllQvfont(s32 forceRewrite)
{
	qvfont_fanout_ctx_t ctx;
	ctx.force_rewrite = forceRewrite;
	ctx.n.count = 6;
	char fullDir[FS_PATH_MAX];
	if (!romExtractQvOutputDir("LOUDFAIL.EXTRACT.QVFONT", "fonts", ctx.fonts_dir, sizeof(ctx.fonts_dir), fullDir,
				sizeof(fullDir))) {
		return -1;
	}
	// Archives of the Japanese fonts an earlier layout wrote are no longer read.
	for (const char *stale : {"base_font_fontjpn", "base_font_fontjpnsingle", "base_font_fontjpnmulti"}) {
		char path[FS_PATH_MAX + 64];
		snprintf(path, sizeof(path), "%s/%s.qvfont", fullDir, stale);
		if (platFileSize(path) > 0) {
			if (platRemove(path) == 0) {
				sysLogPrintf(LOG_NOTE, "romextract qvfont: removed stale pre-v2 archive \"%s\"", path);
			} else {
				sysLogPrintf(LOG_WARNING, "romextract qvfont: could not remove stale archive \"%s\"", path);
			}
		}
	}
	if (romExtractQvFastCacheCanSkip(QVFONT_CACHE_KIND, fullDir, ".qvfont", forceRewrite)) {
		bootProgressUpdate(6, 6);
		sysLogPrintf(LOG_NOTE, "romextract qvfont: written=0 skipped=%zu failed=0 total=%zu (out=%s, fast-cache)", (size_t)6,
				(size_t)6, ctx.fonts_dir);
		return 0;
	}
	bootProgressUpdate(0, 6);
	bootPoolForRangeBlocking(0, 6, s_fontItem, &ctx);
	bootProgressUpdate(6, 6);
	const s32 written = ctx.n.written.load(), failed = ctx.n.failed.load();
	sysLogPrintf(LOG_NOTE, "romextract qvfont: written=%d skipped=%d failed=%d total=%zu (out=%s)", written,
			ctx.n.skipped.load(), failed, (size_t)6, ctx.fonts_dir);
	if (failed == 0) {
		romExtractQvFastCacheWrite(QVFONT_CACHE_KIND, fullDir, ".qvfont");
	}
	return written;
}
