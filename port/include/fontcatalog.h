#ifndef QV_FONTCATALOG_H
#define QV_FONTCATALOG_H
/*
 * The font catalog: rebuilds the game's native font record of a face
 * ("tahoma", "numeric", "handelgothicxs" ...) from the font archive the
 * catalog holds for it ("base:font_<face>", ASSET_FONT): the PGM glyph atlas
 * and the metrics JSON, every value checked against the native record's
 * limits, pixels packed back to 4 bits.
 *
 * Payload (one heap block, little-endian): 169 s32 kerning values, 4 zero
 * bytes, 94 character records of 16 bytes (index u8, baseline s8, height
 * u8, width u8, kerning index s32, pixel offset u64 from the payload's
 * start), the pixel rows (8 bytes = 16 pixels a row, even x in the high
 * nibble; height rows per glyph, slot after slot), then 16 zero bytes.
 * Nothing is cached; a refusal logs one "FONT.CATALOG:" warning.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FONTCATALOG_MEMBER_MAX (64u * 1024u * 1024u) /* a glyphs or metrics member above this is refused */

/* 1 with a new heap payload (the caller frees it) and its length; 0 on any refusal (outs null and 0). */
s32 fontCatalogBuildFace(const char *face, u8 **outPayload, u32 *outLen);

/*
 * The same from the two members already loaded (the catalog id and the face
 * name the font in messages): the parsing, the checks and the packing, for
 * tests and fuzzing. The metrics text need not be terminated.
 */
s32 fontCatalogBuildFromMembers(const char *catalogId, const char *face, const u8 *pgm, size_t pgmLen, const char *metrics, size_t metricsLen,
		u8 **outPayload, u32 *outLen);

#ifdef __cplusplus
}
#endif

#endif
