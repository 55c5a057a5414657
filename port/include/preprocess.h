#ifndef QV_PREPROCESS_H
#define QV_PREPROCESS_H
/*
 * Converters of console data to the native layout: the file converters
 * indexed by load type (they convert in the caller's buffer, which holds
 * romdataFileGetEstimatedSize bytes) and the segment converters of the
 * segment table. Every converter reads and writes only inside the sizes it
 * is given; input it cannot convert is refused with a log line and an
 * out-size of 0, never a fatal error (mods and loose folders reach here).
 */
#include "romdata.h"

#ifdef __cplusplus
extern "C" {
#endif

// [SECTION] file converters (load types 2 to 7)

u8 *preprocessTilesFile(u8 *data, u32 size, u32 *outSize);
u8 *preprocessLangFile(u8 *data, u32 size, u32 *outSize);
u8 *preprocessSetupFile(u8 *data, u32 size, u32 *outSize);
u8 *preprocessPadsFile(u8 *data, u32 size, u32 *outSize);
u8 *preprocessModelFile(u8 *data, u32 size, u32 *outSize);
u8 *preprocessGunFile(u8 *data, u32 size, u32 *outSize);

/*
 * Model file conversion into dst (dstCap bytes, zeroed first): the
 * converted size, or 0 when the file is refused (a "MODELDEF:" line says
 * why). Not locked: one conversion at a time.
 */
u32 convertModel(u8 *dst, u32 dstCap, const u8 *src, u32 srcLen);
/* Content markers of the last conversion (tests). */
s32 preprocessModelMarkerCount(void);
/*
 * Checks a converted, not yet promoted model block (segment-5 addresses):
 * header, node tree and records inside the block, every display list of
 * its nodes (known opcodes, allowed segments, vertex loads inside the
 * vertex cache and the node's vertices, colour indices inside the colour
 * table, sub-list calls inside the block and without cycles, an end inside
 * the block). 1 when it passes; else 0 after one "MODELDEF:" warning naming
 * the check and fileNum.
 */
s32 modelValidateConverted(const u8 *block, u32 size, s32 fileNum);
/* The same check: null when it passes, else the check's name (*where: the offset). */
const char *modelValidateConvertedWhy(const u8 *block, u32 size, u32 *where);
/* The file number converters name in their log lines (per thread; -1 when unknown). */
void preprocessSetFileNum(s32 fileNum);
s32 preprocessGetFileNum(void);

/* Text bank conversion into dst (dstCap bytes); the converted size, or 0 when refused. */
u32 convertLangFile(u8 *dst, u32 dstCap, const u8 *src, u32 srcSize);

// [SECTION] segment converters

u8 *preprocessFont(u8 *data, u32 size, u32 *outSize);
u8 *preprocessJpnFont(u8 *data, u32 size, u32 *outSize);
u8 *preprocessAnimations(u8 *data, u32 size, u32 *outSize);
u8 *preprocessMpConfigs(u8 *data, u32 size, u32 *outSize);
u8 *preprocessTexturesList(u8 *data, u32 size, u32 *outSize);
u8 *preprocessALBankFile(u8 *data, u32 size, u32 *outSize);
u8 *preprocessSequences(u8 *data, u32 size, u32 *outSize);
/* Also called by the audio code on every compressed-MIDI sequence it loads. */
u8 *preprocessALCMidiHdr(u8 *data, u32 size, u32 *outSize);

#define FONT_CONSOLE_HEADER_SIZE 1804
#define FONT_NATIVE_HEADER_SIZE 2184
#define MPCONFIG_NATIVE_SIZE 4596

#ifdef __cplusplus
}
#endif

#endif
