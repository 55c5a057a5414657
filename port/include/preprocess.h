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
