/*
 * The ROM file table and file loading.
 *
 * The console game names its data files by number (1 to 2047). The
 * inflated data segment carries the file table at 0x28080: big-endian u32
 * ROM offsets indexed by file number (entry 0 unused), ending at the first
 * zero; file i runs from entry i to entry i+1, and the last non-zero entry
 * is the name table (u32 offsets from its own start, indexed by file
 * number, each to a NUL-terminated name).
 *
 * One slot per number answers the game's file layer with the stored
 * (usually compressed) bytes from the best source, resolved once per slot
 * until it is freed or reset:
 *   1. a catalog entry's override file (mods),
 *   2. a loose file "files/<name>" (ignored for solo missions but for 2015
 *      and 2017),
 *   3. the copy first-start extraction wrote,
 *   4. the ROM image itself (a warning; fatal once the image is released).
 * romdataFilePreprocess then patches and converts the inflated bytes in
 * the caller's buffer.
 *
 * The file table is outside data: offsets, sizes and names are checked
 * against the image and the data segment before use, and a file that does
 * not lie inside the image has no ROM data.
 *
 * Threads: slots are not locked. During boot, extraction and verification
 * hand each file number to exactly one worker.
 *
 * Index:
 *   [SECTION] the table
 *   [SECTION] loading
 *   [SECTION] patches and conversion
 *   [SECTION] freeing and resetting
 */
#include <stdlib.h>
#include <string.h>

#include "fs.h"
#include "preprocess.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport_svc.h"
#include "system.h"

romfile fileSlots[ROM_NUM_FILESLOTS];

static const u8 s_Patch315Src[] = { 0x6C };
static const u8 s_Patch315Dst[] = { 0x99 };
static const romfilepatch filePatches[] = {
	{ 0x92A2, 1, s_Patch315Src, s_Patch315Dst },
	{ 0x92B0, 1, s_Patch315Src, s_Patch315Dst },
};
#define FILE_USETUPLUE 315

static const preprocessfunc filePreprocFuncs[8] = {
	nullptr,             // 0: none
	nullptr,             // 1: stage background (the stage loader converts its sections)
	preprocessTilesFile, // 2
	preprocessLangFile,  // 3
	preprocessSetupFile, // 4
	preprocessPadsFile,  // 5
	preprocessModelFile, // 6
	preprocessGunFile,   // 7
};

/* Files the ROM's table does not provide: only file sources satisfy them. */
static const struct {
	s32 num;
	const char *name;
} s_ExtraFiles[] = {
	{ 2014, "Chalvard2Z" },
	{ 2015, "Czozevo2Z" },
	{ 2016, "Ghand_zudedoZ" },
	{ 2017, "Ghand_zozevoZ" },
};

static s32 s_isExtraFile(s32 num)
{
	return num >= 2014 && num <= 2017;
}

// [SECTION] the table

/* Entry i of the file table, when it lies inside the data segment. */
static bool s_tableEntry(u32 i, u32 *out)
{
	const u64 at = (u64)ROM_FILETABLE_OFFSET + 4ull * i;
	if (!romDataSeg || at + 4 > romDataSegSize) {
		return false;
	}
	const u8 *p = romDataSeg + at;
	*out = (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
	return true;
}

/*
 * The image's bytes of file i, as the table delimits them; null (size 0)
 * for a file without data, one the table does not reach, one lying outside
 * the image, and after the release.
 */
static u8 *s_romBytes(s32 i, u32 *outSize, bool warn)
{
	*outSize = 0;
	u32 start, end;
	if (i < 1 || i >= ROM_NUM_FILESLOTS || s_isExtraFile(i) || !s_tableEntry((u32)i, &start) || start == 0 ||
			!s_tableEntry((u32)i + 1, &end)) {
		return nullptr;
	}
	const u32 size = end - start;
	if (end == 0 || (s32)size <= 0) {
		// The name table's own entry (followed by the terminator) and empty files.
		return nullptr;
	}
	if (!g_RomFile || start >= g_RomFileSize || size > g_RomFileSize - start) {
		if (warn && g_RomFile) {
			sysLogPrintf(LOG_WARNING, "romdataInitFiles: file %d (offset 0x%x, size %u) lies outside the ROM image", i,
					start, size);
		}
		return nullptr;
	}
	*outSize = size;
	return g_RomFile + start;
}

u8 *romdataFileGetRomData(s32 fileNum, u32 *outSize)
{
	u32 size = 0;
	u8 *p = s_romBytes(fileNum, &size, false);
	if (p) {
		romdataRomEnsurePtr(p, size);
	}
	if (outSize) {
		*outSize = size;
	}
	return p;
}

u32 romdataFileGetRomSize(s32 fileNum)
{
	u32 size = 0;
	return s_romBytes(fileNum, &size, false) ? size : 0;
}

static void s_slotFromTable(s32 i, bool warn)
{
	romfile *slot = &fileSlots[i];
	u32 size = 0;
	slot->data = s_romBytes(i, &size, warn);
	slot->size = size;
	slot->source = SRC_UNLOADED;
	slot->preprocessed = 0;
}

/* The name at nameTable + offset, when it lies inside the image with its NUL. */
static const char *s_romName(u32 nameTable, u32 j)
{
	const u64 at = (u64)nameTable + 4ull * j;
	if (at + 4 > g_RomFileSize) {
		return nullptr;
	}
	romdataRomEnsure((u32)at, 4);
	const u8 *p = g_RomFile + at;
	const u32 off = (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
	if (off == 0) {
		return nullptr;
	}
	const u64 start = (u64)nameTable + off;
	if (start >= g_RomFileSize) {
		return "";
	}
	const char *name = romdataRomString((u32)start);
	return name ? name : "";
}

void romdataInitFiles(void)
{
	u32 last = 0;
	for (u32 i = 1;; i++) {
		u32 entry, next;
		if (!s_tableEntry(i, &entry) || entry == 0) {
			break;
		}
		last = entry;
		if (i < ROM_NUM_FILESLOTS && s_tableEntry(i + 1, &next)) {
			s_slotFromTable((s32)i, next != 0);
		}
	}

	if (last != 0 && g_RomFile) {
		for (u32 j = 1; j < ROM_NUM_FILESLOTS; j++) {
			u32 off;
			const u64 at = (u64)last + 4ull * j;
			if (at + 4 > g_RomFileSize) {
				sysLogPrintf(LOG_WARNING, "romdataInitFiles: name table at 0x%x runs past the image", last);
				break;
			}
			romdataRomEnsure((u32)at, 4);
			const u8 *p = g_RomFile + at;
			off = (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3];
			if (off == 0) {
				break;
			}
			fileSlots[j].name = s_romName(last, j);
			fileSlots[j].nameOwned = 0;
		}
	}

	for (const auto &x : s_ExtraFiles) {
		romfile *slot = &fileSlots[x.num];
		slot->name = x.name;
		slot->nameOwned = 0;
		slot->data = nullptr;
		slot->size = 0;
		slot->source = SRC_UNLOADED;
		slot->preprocessed = 0;
	}

	fileSlots[FILE_USETUPLUE].patches = filePatches;
	fileSlots[FILE_USETUPLUE].numpatches = sizeof(filePatches) / sizeof(filePatches[0]);
}

const char *romdataFileGetName(s32 fileNum)
{
	if (fileNum < 1 || fileNum >= ROM_NUM_FILESLOTS) {
		return nullptr;
	}
	return fileSlots[fileNum].name;
}

s32 romdataFileGetNumForName(const char *name)
{
	if (!name || !name[0]) {
		return -1;
	}
	for (s32 i = 0; i < ROM_NUM_FILESLOTS; i++) {
		if (fileSlots[i].name && strcmp(fileSlots[i].name, name) == 0) {
			return i;
		}
	}
	return -1;
}

// [SECTION] loading

static const char *s_nameOr(const char *name, const char *fallback)
{
	return name && name[0] ? name : fallback;
}

/* Loads a whole file from a source; null unless it has bytes. */
static u8 *s_loadSource(const char *path, u32 *outSize)
{
	*outSize = 0;
	if (fsFileSize(path) <= 0) {
		return nullptr;
	}
	u32 size = 0;
	u8 *buf = (u8 *)fsFileLoad(path, &size);
	if (buf && size == 0) {
		sysMemFree(buf);
		buf = nullptr;
	}
	*outSize = buf ? size : 0;
	return buf;
}

static void s_takeBuffer(romfile *slot, u8 *buf, u32 size)
{
	slot->data = buf;
	slot->size = size;
	slot->source = SRC_EXTERNAL;
}

/* required: a file without a source ends the process; otherwise the slot is marked missing and null returned. */
static u8 *s_fileLoad(s32 fileNum, u32 *outSize, bool required)
{
	if (fileNum < 1 || fileNum >= ROM_NUM_FILESLOTS) {
		sysLogPrintf(LOG_ERROR, "romdataFileLoad: invalid file num %d", fileNum);
		return nullptr;
	}
	romfile *slot = &fileSlots[fileNum];
	if (slot->source == SRC_MISSING) {
		if (required) {
			sysFatalError("LOAD.PASSC: file %d (%s) has no source -- g_RomFile released, no override, no per-romid "
						  "disk file.  Reinstall data/%s/files/.",
					fileNum, s_nameOr(slot->name, "?"), ROM_VERSION_DIR);
		}
		return nullptr;
	}
	if (slot->source != SRC_UNLOADED) {
		if (slot->data && outSize) {
			*outSize = slot->size;
		}
		return slot->data;
	}
	const char *name = slot->name;

	const CatalogResolveResult res = catalogResolveFile(fileNum);
	if (res.source_only_blocked) {
		const char *id = res.catalog_id >= 0 ? catalogEntryIdAt(res.catalog_id) : nullptr;
		sysFatalError("ASSET.SOURCE_ONLY: file %d (%s) maps to '%s' but has no public FileProvider source; refusing "
					  "ROM/static fallback.",
				fileNum, s_nameOr(name, "?"), s_nameOr(id, "?"));
	}
	if (res.is_mod_override && res.path) {
		u32 size = 0;
		u8 *buf = s_loadSource(res.path, &size);
		if (buf) {
			s_takeBuffer(slot, buf, size);
			slot->numpatches = 0; // patches fit the console data only
			sysLogPrintf(LOG_NOTE, "CATALOG: file %d → mod override \"%s\" (entry %d)", fileNum, res.path,
					res.catalog_id);
			if (outSize) {
				*outSize = size;
			}
			return buf;
		}
		sysLogPrintf(LOG_WARNING, "C-4: catalog override for file %d (%s) failed to load: %s", fileNum,
				s_nameOr(name, "?"), res.path);
		assetFallbackRecord(0 /* ASSET_NONE */, fileNum, "file catalog override failed -> legacy/ROM");
	} else if (res.catalog_id < 0) {
		sysLogPrintf(LOG_VERBOSE, "CATALOG: file %d → base (not cataloged)", fileNum);
	} else {
		sysLogPrintf(LOG_NOTE, "CATALOG: %s (%d) → base", s_nameOr(catalogEntryIdAt(res.catalog_id), "?"), fileNum);
	}

	// A loose file; its name comes from the ROM, so it must stay inside "files".
	if (name && name[0] && (g_NotLoadMod == 0 || fileNum == 2015 || fileNum == 2017)) {
		char path[FS_PATH_MAX];
		if (fsOutsideNameJoin("files", name, path, sizeof(path))) {
			u32 size = 0;
			u8 *buf = s_loadSource(path, &size);
			if (buf) {
				s_takeBuffer(slot, buf, size);
				slot->numpatches = 0;
				sysLogPrintf(LOG_NOTE, "file %d (%s) loaded externally", fileNum, name);
				if (outSize) {
					*outSize = size;
				}
				return buf;
			}
		}
	}

	char rel[FS_PATH_MAX];
	if (romExtractRelPathForFilenum(fileNum, rel, sizeof(rel)) > 0) {
		u32 size = 0;
		u8 *buf = s_loadSource(rel, &size);
		if (buf) {
			s_takeBuffer(slot, buf, size); // the patches stay in force
			sysLogPrintf(LOG_NOTE, "file %d (%s) loaded from per-romid disk \"%s\"", fileNum, s_nameOr(name, "?"), rel);
			if (outSize) {
				*outSize = size;
			}
			return buf;
		}
	}

	if (!g_RomFile) {
		if (!required) {
			slot->source = SRC_MISSING;
			sysLogPrintf(LOG_WARNING, "LOAD.PASSC: file %d (%s) has no source -- refused; reinstall data/%s/files/ "
						  "to have it.",
					fileNum, s_nameOr(name, "?"), ROM_VERSION_DIR);
			return nullptr;
		}
		sysFatalError("LOAD.PASSC: file %d (%s) has no source -- g_RomFile released, no override, no per-romid disk "
					  "file.  Reinstall data/%s/files/.",
				fileNum, s_nameOr(name, "?"), ROM_VERSION_DIR);
	}
	if (!romExtractIsBootstrapping()) {
		sysLogPrintf(LOG_WARNING, "LOUDFAIL.FALLBACK: file %d (%s) extracted cache missing -> raw ROM re-read", fileNum,
				s_nameOr(name, "?"));
		assetFallbackRecord(0 /* ASSET_NONE */, fileNum, "extracted cache missing -> raw ROM");
	}
	slot->source = SRC_ROM;
	if (slot->data) {
		romdataRomEnsurePtr(slot->data, slot->size);
	}
	if (slot->data && outSize) {
		*outSize = slot->size;
	}
	return slot->data;
}

u8 *romdataFileLoad(s32 fileNum, u32 *outSize)
{
	return s_fileLoad(fileNum, outSize, true);
}

u8 *romdataFileLoadIfPresent(s32 fileNum, u32 *outSize)
{
	if (outSize) {
		*outSize = 0;
	}
	return s_fileLoad(fileNum, outSize, false);
}

/* The sources s_fileLoad tries, in its order, looked at without reading a byte and without a warning. */
s32 romdataFileIsPresent(s32 fileNum)
{
	if (fileNum < 1 || fileNum >= ROM_NUM_FILESLOTS) {
		return 0;
	}
	const romfile *slot = &fileSlots[fileNum];
	if (slot->source == SRC_MISSING) {
		return 0;
	}
	if (slot->source != SRC_UNLOADED) {
		return slot->data && slot->size > 0;
	}
	const CatalogResolveResult res = catalogResolveFile(fileNum);
	if (res.source_only_blocked) {
		return 0;
	}
	if (res.is_mod_override && res.path && fsFileSize(res.path) > 0) {
		return 1;
	}
	const char *name = slot->name;
	char path[FS_PATH_MAX];
	if (name && name[0] && (g_NotLoadMod == 0 || fileNum == 2015 || fileNum == 2017)
			&& fsOutsideNameJoin("files", name, path, sizeof(path)) && fsFileSize(path) > 0) {
		return 1;
	}
	if (romExtractRelPathForFilenum(fileNum, path, sizeof(path)) > 0 && fsFileSize(path) > 0) {
		return 1;
	}
	u32 size = 0;
	return s_romBytes(fileNum, &size, false) != nullptr;
}

u8 *romdataFileGetData(s32 fileNum)
{
	return romdataFileLoad(fileNum, nullptr);
}

s32 romdataFileGetSize(s32 fileNum)
{
	if (fileNum < 1 || fileNum >= ROM_NUM_FILESLOTS) {
		sysLogPrintf(LOG_ERROR, "romdataFileGetSize: invalid file num %d", fileNum);
		return -1;
	}
	if (!romdataFileLoad(fileNum, nullptr)) {
		sysLogPrintf(LOG_ERROR, "romdataFileGetSize: could not load file num %d", fileNum);
		return -1;
	}
	return (s32)fileSlots[fileNum].size;
}

// [SECTION] patches and conversion

u32 romdataFileGetEstimatedSize(u32 size, u32 loadType)
{
	f32 scale;
	switch (loadType) {
	case LOADTYPE_BG:
	case LOADTYPE_TILES:
		scale = 1.1f;
		break;
	case LOADTYPE_LANG:
		scale = 1.3f;
		break;
	case LOADTYPE_SETUP:
		scale = 1.5f;
		break;
	case LOADTYPE_PADS:
	case LOADTYPE_MODEL:
	case LOADTYPE_GUN:
		scale = 1.7f;
		break;
	default:
		sysLogPrintf(LOG_WARNING, "romdataFileGetEstimatedSize: wrong loadtype %d", (s32)loadType);
		return size;
	}
	const f32 grown = (f32)size * scale;
	// A size near 4 GiB does not grow past what a u32 holds.
	return grown >= 4294967040.0f ? 0xFFFFFF00u : (u32)grown;
}

void romdataFilePreprocess(s32 fileNum, s32 loadType, u8 *data, u32 size, u32 *outSize)
{
	if (fileNum < 1 || fileNum >= ROM_NUM_FILESLOTS) {
		sysLogPrintf(LOG_ERROR, "romdataFilePreprocess: invalid file num %d", fileNum);
		return;
	}
	if (!data || size == 0 || loadType < 1 || loadType > 7 || !filePreprocFuncs[loadType]) {
		return;
	}
	const romfile *slot = &fileSlots[fileNum];
	for (u32 i = 0; i < slot->numpatches && slot->patches; i++) {
		const romfilepatch *p = &slot->patches[i];
		if (p->ofs > size || p->len > size - p->ofs) {
			continue;
		}
		if (memcmp(data + p->ofs, p->src, p->len) == 0) {
			memcpy(data + p->ofs, p->dst, p->len);
			sysLogPrintf(LOG_NOTE, "file %d (%s) patched at offset 0x%x", fileNum, s_nameOr(slot->name, "?"), p->ofs);
		}
	}
	// Converters name the file in their refusals.
	preprocessSetFileNum(fileNum);
	filePreprocFuncs[loadType](data, size, outSize);
	preprocessSetFileNum(-1);
}

// [SECTION] freeing and resetting

void romdataFileFree(s32 fileNum)
{
	if (fileNum < 1 || fileNum >= ROM_NUM_FILESLOTS) {
		sysLogPrintf(LOG_ERROR, "fsFileFree: invalid file num %d", fileNum);
		return;
	}
	romfile *slot = &fileSlots[fileNum];
	if (slot->source == SRC_EXTERNAL) {
		sysMemFree(slot->data);
		slot->data = nullptr;
	}
	slot->source = SRC_UNLOADED;
}

void romdataResetFile(s32 fileNum)
{
	u32 next;
	if (fileNum < 1 || fileNum >= ROM_NUM_FILESLOTS || !s_tableEntry((u32)fileNum + 1, &next)) {
		return;
	}
	// The slot's own buffer goes with it (the pointer was valid only until a reset).
	romfile *slot = &fileSlots[fileNum];
	if (slot->source == SRC_EXTERNAL) {
		sysMemFree(slot->data);
	}
	s_slotFromTable(fileNum, false);
}

void romdataFileFreeForSolo(void)
{
	static const s16 files[] = {
		9, 10, 11, 14, 20, 23, 24, 25, 27, 28, 29, 31, 32, 36,
		331, 332, 341, 342, 345, 346, 351, 352, 353, 354, 359, 360, 361, 362, 363, 364,
		367, 368, 373, 374, 377, 378, 379, 380, 383, 384, 393, 394,
	};
	for (s16 f : files) {
		romdataResetFile(f);
	}
}
