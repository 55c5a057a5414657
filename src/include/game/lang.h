#ifndef QV_GAME_LANG_H
#define QV_GAME_LANG_H
/*
 * Text banks: 68 banks (1..68) of up to 512 strings, named by text ids
 * (bank * 512 + index). The language manifest loads each bank from the
 * catalog and installs its table in g_LangBanks; this module maps stage
 * numbers to their bank, loads the banks every stage needs, resolves text
 * ids, and keeps the Japanese glyph cache of the console font.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NUM_LANGBANKS 69
#define LANGBANK_MP1 49
#define JPN_CACHE_ITEMS 124
#define JPN_CELL_BYTES 96

/* A table of 64-bit string offsets from the bank's first byte (0: absent), then the strings; null: not loaded. */
extern u8 *g_LangBanks[NUM_LANGBANKS];
extern u16 g_LangFiles[NUM_LANGBANKS];
extern s32 g_Jpn;

/* ttl in bits 0-1, codepoint in bits 2-15. */
typedef u16 jpncacheitem;
extern jpncacheitem *g_JpnCacheCacheItems;
extern u8 *g_JpnCharCachePixels;
/* The single-width (96 bytes a glyph) and double-width (128 bytes) font segments. */
extern const u8 *g_JpnFontSingle;
extern u32 g_JpnFontSingleLen;
extern const u8 *g_JpnFontDouble;
extern u32 g_JpnFontDoubleLen;

u32 langGetLangBankIndexFromStagenum(s32 stagenum);
s32 langGetFileNumOffset(void);
s32 langGetFileId(s32 bank);
void langLoad(s32 bank);
void langLoadToAddr(s32 bank, u8 *dst, s32 size);
void langClearBank(s32 bank);
s32 langIsBankLoaded(s32 bank);
char *langGet(s32 textid);
void langReset(s32 stagenum);
void langInit(void);
void langTick(void);
u8 *langGetJpnCharPixels(s32 codepoint);

#ifdef __cplusplus
}
#endif

#endif
