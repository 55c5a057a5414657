/*
 * Text banks.
 *
 * A text id names a string as bank (id >> 9) and index (id & 0x1ff). Banks
 * come from the language manifest, which reads each one from its public
 * ".qvlang" source in the catalog and owns the table; there is no fall-back
 * to the ROM's own text files, so a bank without a source ends the process.
 * At every stage change the bank pointers are cleared, the manifest forgets
 * its banks, and the banks every stage uses are loaded: 38, 40 to 44, and 39
 * for stage 0x5c; the stage's own bank comes later from stage setup.
 *
 * Look-ups are bounded: the index is below the 512 slots, and in a table
 * the manifest built the offset must lie past the slots (the manifest
 * writes each text inside its table).
 *
 * The Japanese glyph cache holds 124 cells of 96 bytes; a glyph used within
 * the last two stage ticks is never evicted. Glyph bitmaps are copied only
 * from inside the font segments.
 */
#include "game/lang.h"

#include <string.h>

#include "langmanifest.h"
#include "lib/memp.h"
#include "system.h"
#include "video.h"

u8 *g_LangBanks[NUM_LANGBANKS];
s32 g_Jpn;
jpncacheitem *g_JpnCacheCacheItems;
u8 *g_JpnCharCachePixels;
const u8 *g_JpnFontSingle;
u32 g_JpnFontSingleLen;
const u8 *g_JpnFontDouble;
u32 g_JpnFontDoubleLen;

/* The English text file of each bank (banks 1-68 use files 0x570 to 0x745). */
u16 g_LangFiles[NUM_LANGBANKS] = {
	0,
	1392, 1399, 1413, 1420, 1434, 1441, 1448, 1406, 1455, 1462, 1469, 1476,
	1483, 1490, 1497, 1504, 1518, 1525, 1539, 1546, 1553, 1560, 1728, 1749,
	1756, 1770, 1777, 1784, 1798, 1791, 1805, 1812, 1819, 1826, 1833, 1847,
	1861, 1511, 1840, 1714, 1763, 1721, 1742, 1567, 1854, 1735, 1427, 1532,
	1644, 1658, 1665, 1672, 1679, 1686, 1693, 1700, 1707, 1574, 1581, 1588,
	1595, 1602, 1609, 1616, 1623, 1630, 1637, 1651,
};

namespace {

struct stagebank {
	u8 bank;
	u8 stages[4];
};

// Stage numbers of each bank; 0 ends a row early.
const stagebank s_StageBanks[] = {
	{ 1, { 0x30 } }, { 2, { 0x18 } }, { 3, { 0x22, 0x51 } }, { 4, { 0x2e } }, { 5, { 0x1c } }, { 7, { 0x27 } },
	{ 8, { 0x05, 0x17, 0x54, 0x58 } }, { 9, { 0x0a, 0x29, 0x57 } }, { 10, { 0x07, 0x20 } }, { 11, { 0x21, 0x28 } },
	{ 12, { 0x1e } }, { 13, { 0x1a } }, { 14, { 0x26 } }, { 15, { 0x33 } }, { 16, { 0x2c } }, { 17, { 0x2d } },
	{ 18, { 0x08, 0x25 } }, { 19, { 0x34, 0x52 } }, { 20, { 0x36 } }, { 21, { 0x35 } }, { 22, { 0x2f } },
	{ 23, { 0x0b, 0x32 } }, { 24, { 0x38 } }, { 25, { 0x1d } }, { 26, { 0x06, 0x1f, 0x53, 0x56 } }, { 27, { 0x31 } },
	{ 28, { 0x23 } }, { 29, { 0x1b } }, { 30, { 0x09 } }, { 31, { 0x24 } }, { 32, { 0x2b } }, { 33, { 0x2a } },
	{ 34, { 0x14 } }, { 35, { 0x16, 0x5e } }, { 36, { 0x19 } }, { 37, { 0x37 } }, { 45, { 0x4d } }, { 46, { 0x4e } },
	{ 47, { 0x4f } }, { 48, { 0x50 } }, { 49, { 0x39 } }, { 50, { 0x0c, 0x3a } }, { 51, { 0x0d, 0x3b } },
	{ 52, { 0x0e, 0x3c } }, { 53, { 0x0f, 0x3d } }, { 54, { 0x10, 0x3e } }, { 55, { 0x3f } }, { 56, { 0x40 } },
	{ 57, { 0x11, 0x41 } }, { 58, { 0x12, 0x42 } }, { 59, { 0x13, 0x43, 0x55 } }, { 60, { 0x15, 0x44 } },
	{ 61, { 0x45, 0x59, 0x5f } }, { 62, { 0x46 } }, { 63, { 0x47 } }, { 64, { 0x48 } }, { 65, { 0x49 } },
	{ 66, { 0x4a } }, { 67, { 0x4b } }, { 68, { 0x4c } },
};

constexpr u16 JPN_EMPTY = 0xfffc; // codepoint all ones, ttl 0
constexpr u32 JPN_SINGLE_BYTES = 96;
constexpr u32 JPN_DOUBLE_BYTES = 128;

u16 s_ttl(jpncacheitem item)
{
	return item & 3;
}

u16 s_codepoint(jpncacheitem item)
{
	return item >> 2;
}

jpncacheitem s_item(u16 codepoint, u16 ttl)
{
	return (jpncacheitem)((codepoint << 2) | (ttl & 3));
}

/* Copies a glyph's bytes when they lie inside the segment; zeros otherwise. */
void s_copyGlyph(u8 *cell, const u8 *font, u32 fontlen, u64 at, u32 bytes)
{
	if (font && at + bytes <= fontlen) {
		memcpy(cell, font + at, bytes);
	} else {
		memset(cell, 0, bytes);
	}
}

} // namespace

extern "C" {

u32 langGetLangBankIndexFromStagenum(s32 stagenum)
{
	for (const stagebank &row : s_StageBanks) {
		for (u8 s : row.stages) {
			if (s != 0 && s == stagenum) {
				return row.bank;
			}
		}
	}
	sysLogPrintf(LOG_ERROR, "LOAD: langGetLangBankIndexFromStagenum UNKNOWN stagenum=0x%02x! Falling back to LANGBANK_MP1",
			stagenum);
	return LANGBANK_MP1;
}

s32 langGetFileNumOffset(void)
{
	return g_Jpn ? 1 : 0;
}

s32 langGetFileId(s32 bank)
{
	if (bank < 0 || bank >= NUM_LANGBANKS) {
		return 0;
	}
	return g_LangFiles[bank] + langGetFileNumOffset();
}

void langLoad(s32 bank)
{
	if (bank < 1 || bank > 68) {
		sysLogPrintf(LOG_WARNING, "LANG: invalid bank=%d", bank);
		return;
	}
	if (!langManifestLoadBankFromCatalog(bank)) {
		sysFatalError("ASSET.CHAIN: language bank %d has no public .qvlang FileProvider source; refusing ROM fallback.",
				bank);
	}
}

void langLoadToAddr(s32 bank, u8 *dst, s32 size)
{
	(void)dst;
	(void)size;
	langLoad(bank);
}

void langClearBank(s32 bank)
{
	if (bank >= 0 && bank < NUM_LANGBANKS) {
		g_LangBanks[bank] = nullptr;
	}
}

s32 langIsBankLoaded(s32 bank)
{
	return bank >= 0 && bank < NUM_LANGBANKS && g_LangBanks[bank] ? 1 : 0;
}

char *langGet(s32 textid)
{
	const s32 bank = textid >> 9;
	const s32 index = textid & 0x1ff;
	if (bank < 0 || bank >= NUM_LANGBANKS || !g_LangBanks[bank]) {
		return nullptr;
	}
	const u8 *table = g_LangBanks[bank];
	u64 offset;
	memcpy(&offset, table + index * 8, sizeof(offset));
	if (offset == 0) {
		return nullptr;
	}
	// A table the manifest built: the offset must name a text past the slots
	// and inside the table (its texts are terminated within it).
	if (table == langManifestBankTable(bank)
			&& (offset < LANG_BANK_TABLE_BYTES || offset >= langManifestBankSize(bank))) {
		return nullptr;
	}
	return (char *)table + offset;
}

void langReset(s32 stagenum)
{
	for (u8 *&b : g_LangBanks) {
		b = nullptr;
	}
	langManifestReset();
	const s32 banks[] = { 38, 40, 41, 42, 43, 44 };
	for (s32 bank : banks) {
		langLoad(bank);
		langManifestRecordBank(bank);
	}
	if (stagenum == 0x5c) {
		langLoad(39);
		langManifestRecordBank(39);
	}
}

void langInit(void)
{
	if (!g_Jpn) {
		return;
	}
	g_JpnCacheCacheItems = (jpncacheitem *)mempAlloc(sizeof(jpncacheitem) * JPN_CACHE_ITEMS, MEMPOOL_PERMANENT);
	g_JpnCharCachePixels = (u8 *)mempAlloc(JPN_CELL_BYTES * JPN_CACHE_ITEMS, MEMPOOL_PERMANENT);
	if (!g_JpnCacheCacheItems || !g_JpnCharCachePixels) {
		sysLogPrintf(LOG_ERROR, "LANG: no memory for the Japanese glyph cache");
		g_JpnCacheCacheItems = nullptr;
		g_JpnCharCachePixels = nullptr;
		return;
	}
	for (s32 i = 0; i < JPN_CACHE_ITEMS; i++) {
		g_JpnCacheCacheItems[i] = JPN_EMPTY;
	}
}

void langTick(void)
{
	if (!g_Jpn || !g_JpnCacheCacheItems) {
		return;
	}
	for (s32 i = 0; i < JPN_CACHE_ITEMS; i++) {
		if (s_ttl(g_JpnCacheCacheItems[i]) != 0) {
			g_JpnCacheCacheItems[i]--;
		}
	}
}

u8 *langGetJpnCharPixels(s32 codepoint)
{
	jpncacheitem *items = g_JpnCacheCacheItems;
	u8 *cells = g_JpnCharCachePixels;
	if (!items || !cells) {
		return nullptr;
	}
	const bool dbl = (codepoint & 0x2000) != 0;
	const u16 glyph = (u16)(((u32)codepoint >> 1) & 0x3fff);

	s32 single = -1, pair = -1;
	for (s32 i = 0; i < JPN_CACHE_ITEMS; i++) {
		if (!dbl) {
			if (s_codepoint(items[i]) == glyph) {
				items[i] = s_item(glyph, 2);
				return cells + i * JPN_CELL_BYTES;
			}
			if (s_ttl(items[i]) == 0) {
				single = i;
			}
		} else if (i < JPN_CACHE_ITEMS - 1) {
			if (s_codepoint(items[i]) == glyph && s_codepoint(items[i + 1]) == glyph) {
				items[i] = s_item(glyph, 2);
				items[i + 1] = s_item(glyph, 2);
				return cells + i * JPN_CELL_BYTES;
			}
			if (s_ttl(items[i]) == 0 && s_ttl(items[i + 1]) == 0) {
				pair = i;
			}
		}
	}

	if (!dbl) {
		if (single < 0) {
			return cells;
		}
		u8 *cell = cells + single * JPN_CELL_BYTES;
		items[single] = s_item(glyph, 2);
		s_copyGlyph(cell, g_JpnFontSingle, g_JpnFontSingleLen, (u64)glyph * JPN_SINGLE_BYTES, JPN_SINGLE_BYTES);
		videoFreeCachedTexture(cell);
		return cell;
	}
	if (pair < 0) {
		return cells;
	}
	u8 *cell = cells + pair * JPN_CELL_BYTES;
	items[pair] = s_item(glyph, 2);
	items[pair + 1] = s_item(glyph, 2);
	s_copyGlyph(cell, g_JpnFontDouble, g_JpnFontDoubleLen, (u64)(glyph & 0xfff) * JPN_DOUBLE_BYTES, JPN_DOUBLE_BYTES);
	videoFreeCachedTexture(cell);
	return cell;
}

} // extern "C"
