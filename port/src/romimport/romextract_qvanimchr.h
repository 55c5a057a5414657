#ifndef QV_ROMEXTRACT_QVANIMCHR_H
#define QV_ROMEXTRACT_QVANIMCHR_H
/* Character animation archives (the run entry point is in romextract.h). */
#include <stddef.h>

#include <string>

#include "lib/anim.h"
#include "types.h"

/* The animation table ends the segment: a count word and 12-byte rows. */
#define QVANIM_CHR_TABLE_LEN 0x38A0
#define QVANIM_CHR_MAX_ANIMS 1207
/* Header tails longer than this are not trusted. */
#define QVANIM_CHR_MAX_TAIL 512
/* A build failure's reason, terminator included. */
#define QVANIM_CHR_REASON_LEN 192

/* What a glTF build found; logged with a failure. */
typedef struct qvanim_build_stats_t {
	u32 part_count;
	u32 channel_count;
	u32 descriptor_header_len;
	u32 bits_per_frame;
	u32 anim_flags;
	u32 repeat_range_count;
	u32 cut_skip_count;
	u32 fields_pos_angle;
	u32 fields_s16_translate;
	u32 fields_s32_translate;
	u32 fields_s16_rotate;
	u32 fields_f32_rotate;
	u32 fields_camera;
	u32 fields_scale;
	u32 bin_len;
	u32 b64_len;
} qvanim_build_stats_t;

/* Standard base64 with '=' padding. */
std::string romExtractQvBase64(const u8 *data, size_t len);

/*
 * The glTF document of one animation (anim: header then frame records).
 * 0 with the text, or -1 with the reason (reasonSize bytes, at most
 * QVANIM_CHR_REASON_LEN - 1 characters). stats is filled either way.
 */
s32 romExtractQvanimChrBuildGltf(const u8 *anim, u32 headerLen, u32 numFrames, u32 bytesPerFrame, u8 framelen,
		u8 animFlags, const char *id, std::string &out, qvanim_build_stats_t *stats, char *reason, size_t reasonSize);

/*
 * One table row of a segment (rows in native order): 1 written, 0 skipped,
 * -1 failed. outDir is the folder's full path.
 */
s32 romExtractQvanimChrEmitOne(s32 index, const animtableentry *entry, const u8 *seg, u32 segSize, const char *outDir,
		s32 forceRewrite);

#endif
