/*
 * Texture archives: every bundled texture entry of the catalog as a typed
 * asset archive "<data>/textures/<slug>.qvtexture" holding "texture.ini",
 * "_meta/manifest.json" and level 0 as "texture.png" (8-bit RGBA). A
 * texture whose ROM slot holds no data exports one transparent pixel.
 *
 * Runs on the boot job's thread (or the main thread during a stage reset),
 * one texture per item of the boot pool's range: each texture is decoded
 * with the decompressor's per-thread buffers, outside the LOD size cache
 * that belongs to the main thread's texture loads, and written to its own
 * archive, so the items share nothing but their counters. An archive is
 * replaced only through the ZIP writer's temporary file, so a failed
 * texture keeps its old archive; the fast-cache stamp is written only when
 * no texture failed. After every run each handled texture's bound
 * source archive is checked ("TEXTURE.BIND:"), one texture per item of the
 * pool's range as well; the check only reports.
 *
 * Index:
 *   [SECTION] one texture
 *   [SECTION] bindings
 *   [SECTION] the run
 */
#include "romextract_qvtexture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "assetcatalog.h"
#include "bootpool.h"
#include "bootprogress.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "modarchive.h"
#include "platform.h"
#include "romextract.h"
#include "romextract_qv_internal.h"
#include "system.h"

#define QVTEXTURE_TAG "LOUDFAIL.EXTRACT.QVTEXTURE"
#define QVTEXTURE_TEXT_MAX 1023 /* descriptor and manifest */

namespace {

bool s_handled(const asset_entry *e)
{
	return e && e->occupied && e->bundled && e->type == ASSET_TEXTURE;
}

/* The handled entries in catalog index order. */
std::vector<const asset_entry *> s_textures(void)
{
	std::vector<const asset_entry *> out;
	const s32 size = assetCatalogGetPoolSize();
	for (s32 i = 0; i < size; i++) {
		const asset_entry *e = assetCatalogGetByIndex(i);
		if (s_handled(e)) {
			out.push_back(e);
		}
	}
	return out;
}

/* Up to date: the archive exists with a size above 0 and holds both entries. */
bool s_archiveComplete(const char *full)
{
	if (platFileSize(full) <= 0) {
		return false;
	}
	mod_archive_t *arc = modArchiveOpen(full);
	if (!arc) {
		return false;
	}
	const bool ok = modArchiveFindEntry(arc, "texture.ini") >= 0 && modArchiveFindEntry(arc, "texture.png") >= 0;
	modArchiveClose(arc);
	return ok;
}

} // namespace

// [SECTION] one texture

namespace {

/* What a run keeps of one texture: its empty-slot note, and its archive's full path once the archive is there. */
struct TextureItemOut {
	std::string note;
	std::string archive;
};

/*
 * One texture's archive. With out given, the line about an empty slot goes
 * there instead of to the log, which the run writes in one piece. listed,
 * when given, is the folder's names as the run found them: an archive or
 * sidecar not among them is not looked for, since a name looked up in a
 * folder that other workers are writing into waits for each of them (on a
 * first start that wait was most of the export's time). listedDir is the
 * folder's full path: an archive that resolves elsewhere is looked for.
 */
s32 s_emitTexture(const asset_entry *e, const char *folder, s32 forceRewrite, TextureItemOut *out,
		const std::unordered_set<std::string> *listed, const char *listedDir)
{
	if (!e || !folder) {
		return -1;
	}
	char slug[ASSET_ID_MAX];
	if (!catalogIdToFilenameSlug(e->id, slug, sizeof(slug))) {
		return -1;
	}
	char rel[FS_PATH_MAX + ASSET_ID_MAX + 16], full[FS_PATH_MAX + ASSET_ID_MAX + 16];
	snprintf(rel, sizeof(rel), "%s/%s%s", folder, slug, ".qvtexture");
	if (!fsFullPath(rel, full, sizeof(full)) || !full[0]) {
		sysLogPrintf(LOG_WARNING, QVTEXTURE_TAG ": fsFullPath failed for \"%s\"", rel);
		return -1;
	}
	const std::string name = std::string(slug) + ".qvtexture";
	if (listed && (!listedDir || std::string(listedDir) + "/" + name != full)) {
		listed = nullptr;
	}
	const bool absent = listed && !listed->count(name);
	if (!forceRewrite && !absent && s_archiveComplete(full)) {
		if (out) {
			out->archive = full;
		}
		return 0;
	}
	const s32 texnum = e->ext.texture.texture_id;
	u8 *tga = nullptr, *png = nullptr;
	u32 tgaSize = 0, pngSize = 0;
	s32 width = 0, height = 0, alpha = 0;
	const bool inRange = texnum >= 0 && texnum <= 0xffff;
	const s32 decoded = inRange ? romExtractDecodeTextureImages((u16)texnum, &tga, &tgaSize, &png, &pngSize, &width,
											   &height, &alpha)
								: -1;
	free(tga); // the archive keeps the PNG alone
	const char *state = "decoded_rom_texture";
	const u8 *image = png;
	u32 imageSize = pngSize;
	if (decoded != 0 || !png || pngSize == 0) {
		free(png);
		png = nullptr;
		if (!inRange || !romExtractTextureSlotIsEmpty((u16)texnum)) {
			sysLogPrintf(LOG_WARNING, "romextract qvtexture: failed to decode %s (texture_id=%d)", e->id, texnum);
			return -1;
		}
		if (out) {
			out->note = std::string("romextract qvtexture: emitted transparent source for empty ROM slot ") + e->id;
		} else {
			sysLogPrintf(LOG_NOTE, "romextract qvtexture: emitted transparent source for empty ROM slot %s", e->id);
		}
		state = "empty_rom_slot";
		image = g_QvTextureEmptyPng;
		imageSize = QVTEXTURE_EMPTY_PNG_LEN;
		width = height = 1;
	}

	const std::string iniId = romExtractQvIniText(e->id), jsonId = romExtractQvJsonText(e->id);
	char ini[QVTEXTURE_TEXT_MAX + 1], manifest[QVTEXTURE_TEXT_MAX + 1];
	const int in = snprintf(ini, sizeof(ini),
			"[texture]\ncatalog_id = %s\nname = %s\nwidth = %u\nheight = %u\ntexture_file = texture.png\n", iniId.c_str(),
			iniId.c_str(), (unsigned)width, (unsigned)height);
	const int mn = snprintf(manifest, sizeof(manifest),
			"{\n  \"qv_kind\": \"texture\",\n  \"qv_schema_version\": 1,\n  \"id\": \"%s\",\n  \"texture_file\": "
			"\"texture.png\",\n  \"source_state\": \"%s\",\n  \"size\": { \"width\": %u, \"height\": %u }\n}\n",
			jsonId.c_str(), state, (unsigned)width, (unsigned)height);
	s32 result = -1;
	if (in > 0 && in < (int)sizeof(ini) && mn > 0 && mn < (int)sizeof(manifest)) {
		const QvArchiveMember member = {"texture.png", image, imageSize, "texture"};
		char who[ASSET_ID_MAX + 16];
		snprintf(who, sizeof(who), "id=\"%s\"", e->id);
		result = romExtractQvWriteArchive(QVTEXTURE_TAG, full, "texture", e->id, "romextract_qvtexture",
				"textureslist/texturesdata", texnum, e->id, "texture.ini", ini, (u32)in, manifest, (u32)mn, &member, 1, who,
				absent);
		if (result > 0) {
			if (out) {
				out->archive = full;
			}
			// Sealed by the worker that wrote it: the run's closing seal then finds every sidecar current.
			if (listed && !listed->count(name + ".sha256")) {
				romExtractArchiveSealNew(full, QVTEXTURE_CACHE_KIND);
			} else {
				romExtractArchiveSeal(full, QVTEXTURE_CACHE_KIND);
			}
		}
	}
	free(png);
	return result;
}

} // namespace

s32 romExtractQvtextureEmit(const asset_entry *e, const char *folder, s32 forceRewrite)
{
	return s_emitTexture(e, folder, forceRewrite, nullptr, nullptr, nullptr);
}

// [SECTION] bindings

namespace {

struct BindCheck {
	const std::vector<const asset_entry *> *textures;
	const std::unordered_set<std::string> *present = nullptr; // archives the fast cache's scan just found with bytes
	std::atomic<s32> missing{0};
};

void s_bindItem(s32 i, void *arg)
{
	BindCheck *check = (BindCheck *)arg;
	const asset_entry *e = (*check->textures)[(size_t)i];
	const char *bound = fileProviderPath(e->source.primary);
	if (!bound || !bound[0]) {
		sysLogPrintf(LOG_WARNING, "TEXTURE.BIND: %s has no FileProvider primary bound", e->id);
		check->missing.fetch_add(1);
		return;
	}
	// A nested path names its archive first, then "::" and the entry.
	std::string archive(bound);
	const size_t sep = archive.find("::");
	if (sep != std::string::npos) {
		archive.resize(sep);
	}
	// Bound paths are relative to the data folder, as the loader reads them, not to the working directory.
	char full[4096];
	const char *path = fsFullPath(archive.c_str(), full, sizeof(full));
	if (path && check->present && check->present->count(path)) {
		return;
	}
	if (platFileSize(path) <= 0) {
		sysLogPrintf(LOG_WARNING, "TEXTURE.BIND: %s missing archive \"%s\" (bound primary \"%s\")", e->id,
				archive.c_str(), bound);
		check->missing.fetch_add(1);
	}
}

s32 s_verifyBinds(const std::vector<const asset_entry *> &textures, const std::unordered_set<std::string> *present)
{
	// One look at the disk per texture not just seen by the fast cache's scan: on the boot pool.
	BindCheck check;
	check.textures = &textures;
	check.present = present;
	bootPoolForRangeBlocking(0, (s32)textures.size(), s_bindItem, &check);
	const s32 missing = check.missing.load();
	const s32 total = (s32)textures.size();
	if (missing == 0) {
		sysLogPrintf(LOG_NOTE, "TEXTURE.BIND: 0 missing of %d", total);
	} else {
		sysLogPrintf(LOG_WARNING,
				"TEXTURE.BIND: %d missing of %d -- first texLoad of any missing texture is fatal (mod_texture_source)",
				missing, total);
	}
	return missing;
}

} // namespace

s32 romExtractQvtextureVerifyBinds(void)
{
	return s_verifyBinds(s_textures(), nullptr);
}

// [SECTION] the run

namespace {

struct TextureRun {
	const std::vector<const asset_entry *> *textures;
	const char *folder;
	const char *folderFull;
	s32 forceRewrite;
	QvFanoutCounters n;
	std::mutex progressMutex;
	s32 shown = 0;
	std::vector<TextureItemOut> items; // per texture: the notes logged together after the run, the archives there
	std::unordered_set<std::string> listed; // the folder's names before the run
	bool haveListing = false;
};

s32 s_listName(const char *name, s32 type, void *user)
{
	(void)type;
	((std::unordered_set<std::string> *)user)->emplace(name);
	return 0;
}

void s_textureItem(s32 i, void *arg)
{
	TextureRun *run = (TextureRun *)arg;
	const s32 done = run->n.record(
			s_emitTexture((*run->textures)[(size_t)i], run->folder, run->forceRewrite, &run->items[(size_t)i],
					run->haveListing ? &run->listed : nullptr, run->folderFull));
	if (done % 32 == 0) {
		// Items end in any order: the bar only moves forward.
		std::lock_guard<std::mutex> lock(run->progressMutex);
		if (done > run->shown) {
			run->shown = done;
			bootProgressUpdate(done, run->n.count);
		}
	}
}

} // namespace

s32 romExtractAllQvtexture(s32 forceRewrite)
{
	char rel[FS_PATH_MAX], full[FS_PATH_MAX];
	if (!romExtractQvOutputDir(QVTEXTURE_TAG, "textures", rel, sizeof(rel), full, sizeof(full))) {
		return -1;
	}
	const std::vector<const asset_entry *> textures = s_textures();
	const s32 total = (s32)textures.size();
	std::vector<std::string> listed;
	if (romExtractQvFastCacheCanSkipListed(QVTEXTURE_CACHE_KIND, full, ".qvtexture", forceRewrite, &listed)) {
		bootProgressUpdate(total, total);
		sysLogPrintf(LOG_NOTE, "romextract qvtexture: written=0 skipped=%d failed=0 total=%d (out=%s, fast-cache)", total,
				total, rel);
		// The scan looked at every archive of the folder a moment ago: the bind check needs no second look at those.
		std::unordered_set<std::string> present;
		present.reserve(listed.size());
		for (std::string &path : listed) {
			present.insert(std::move(path));
		}
		// The catalog's textures were listed a moment ago too.
		s_verifyBinds(textures, &present);
		return 0;
	}
	bootProgressUpdate(0, total);
	TextureRun run;
	run.textures = &textures;
	run.folder = rel;
	run.folderFull = full;
	run.forceRewrite = forceRewrite;
	run.n.count = total;
	run.items.resize(textures.size());
	// Listed after the fast cache's check, which may have set archives aside; one listing instead of a look for
	// every archive and sidecar. A folder that cannot be listed leaves every name to be looked for.
	run.haveListing = platDirList(full, s_listName, &run.listed) >= 0;
	bootPoolForRangeBlocking(0, total, s_textureItem, &run);
	// The notes in catalog order, under one lock and one write.
	std::string notes;
	for (const TextureItemOut &item : run.items) {
		if (!item.note.empty()) {
			notes.append(item.note).append(1, '\n');
		}
	}
	sysLogLines(LOG_NOTE, notes.c_str());
	const s32 written = run.n.written.load(), skipped = run.n.skipped.load(), failed = run.n.failed.load();
	bootProgressUpdate(total, total);
	sysLogPrintf(LOG_NOTE, "romextract qvtexture: written=%d skipped=%d failed=%d total=%d (out=%s)", written, skipped,
			failed, total, rel);
	s32 result = -1;
	if (failed == 0) {
		romExtractQvFastCacheWriteAfter(QVTEXTURE_CACHE_KIND, full, ".qvtexture", skipped == 0 ? 1 : 0);
		result = written;
	} else {
		romExtractQvFastCacheSeal(QVTEXTURE_CACHE_KIND, full, ".qvtexture");
	}
	// The archives the items wrote or found complete a moment ago are there: the bind check looks at the others.
	std::unordered_set<std::string> present;
	present.reserve(run.items.size());
	for (TextureItemOut &item : run.items) {
		if (!item.archive.empty()) {
			present.insert(std::move(item.archive));
		}
	}
	s_verifyBinds(textures, &present);
	return result;
}
