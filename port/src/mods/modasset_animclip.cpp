/*
 * The animation clip builder of the mod asset compiler: a glTF or GLB
 * animation becomes one animation table row and one byte block in the
 * console's big-endian layout, which the catalog keeps as the entry's clip
 * payload.
 *
 * Block layout:
 *   part headers   one per part: a flag byte (0x20 translation, 0x10
 *                  rotation, 0x80 scale); a translated part adds, per axis,
 *                  a 32-bit field width and its BE32 base (16 bytes in all)
 *   cut-skip block 0xFFFF then the frame numbers (BE16), when there are any
 *   repeat block   0xFFFF then (to, from) pairs (BE16), when there are any
 *   frames         F frames; per part its channels in the order translation
 *                  (three BE32 thousandths minus the axis base), rotation
 *                  (three BE floats, Euler radians), scale (three BE floats)
 * A clip without channels is the single byte 0 and the optional blocks.
 *
 * The source is outside data: the block size is computed in 64 bits and
 * capped before the block is allocated (65,535 frames of 1,536 channels
 * would ask 1.2 GB); a translation minus its base is computed in 64 bits
 * and clamped to s32. The row's data is 0xFFFFFFFF: the frames are not in
 * the ROM.
 *
 * [SECTION] conversions
 * [SECTION] payload
 * [SECTION] builder
 */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "assetcatalog_svc.h"
#include "lib/anim.h"
#include "modasset_anim_internal.h"
#include "modasset_compiler.h"
#include "modasset_gltf.h"
#include "modasset_mesh.h"
#include "system.h"

// [SECTION] conversions

s32 floatToMilliS32(f32 v)
{
	const f32 p = v * 1000.0f;
	if (p >= 2147483008.0f) {
		return 2147483000;
	}
	if (p <= -2147483008.0f) {
		return -2147483000;
	}
	if (p != p) {
		return 0; // NaN has no thousandths
	}
	return (s32)roundf(p);
}

void quatToEuler(f32 x, f32 y, f32 z, f32 w, f32 *outX, f32 *outY, f32 *outZ)
{
	double qx = x, qy = y, qz = z, qw = w;
	const double sum = qx * qx + qy * qy + qz * qz + qw * qw;
	if (sum > 1e-6) {
		const double len = sqrt(sum);
		qx /= len;
		qy /= len;
		qz /= len;
		qw /= len;
	} else {
		qx = qy = qz = 0.0;
		qw = 1.0;
	}
	double sy = 2.0 * (qy * qw - qx * qz);
	if (sy > 1.0) {
		sy = 1.0;
	} else if (sy < -1.0) {
		sy = -1.0;
	}
	const double ex = atan2(2.0 * (qx * qw + qy * qz), 1.0 - 2.0 * (qx * qx + qy * qy));
	const double ey = asin(sy);
	const double ez = atan2(2.0 * (qw * qz + qx * qy), 1.0 - 2.0 * (qy * qy + qz * qz));
	if (outX) {
		*outX = (f32)ex;
	}
	if (outY) {
		*outY = (f32)ey;
	}
	if (outZ) {
		*outZ = (f32)ez;
	}
}

namespace {

u8 *s_be16(u8 *p, u16 v)
{
	p[0] = (u8)(v >> 8);
	p[1] = (u8)v;
	return p + 2;
}

u8 *s_be32(u8 *p, u32 v)
{
	p[0] = (u8)(v >> 24);
	p[1] = (u8)(v >> 16);
	p[2] = (u8)(v >> 8);
	p[3] = (u8)v;
	return p + 4;
}

u8 *s_beFloat(u8 *p, f32 v)
{
	u32 bits;
	memcpy(&bits, &v, 4);
	return s_be32(p, bits);
}

} // namespace

// [SECTION] payload

namespace {

enum : u8 { FLAG_TRANSLATION = 0x20, FLAG_ROTATION = 0x10, FLAG_SCALE = 0x80 };

struct Slots {
	gltf_anim_channel *c[3]; /* translation, rotation, scale */
};

/* Where a channel's key search stands, so frames in order never rescan earlier keys. */
struct Cursor { /* zeroed: not started */
	s32 index;
	f32 time;
	bool started;
};

void s_locate(const gltf_anim_channel *ch, s32 frame, s32 frames, Cursor &cur, s32 *index, f32 *blend)
{
	const f32 time = gltfChannelFrameTime(ch, frame, frames);
	if (!cur.started || !(time >= cur.time)) {
		cur.index = 0;
	}
	gltfAnimFindFrom(ch, time, cur.index, index, blend);
	cur.index = *index;
	cur.time = time;
	cur.started = true;
}

/* The optional blocks after the part headers. */
u8 *s_tailBlocks(u8 *p, const gltf_animation_clip *clip, bool skips, bool repeats)
{
	if (skips) {
		p = s_be16(p, 0xFFFF);
		for (s32 i = 0; i < clip->cut_skip_count; i++) {
			p = s_be16(p, (u16)clip->cut_skip_frames[i]);
		}
	}
	if (repeats) {
		p = s_be16(p, 0xFFFF);
		for (s32 i = 0; i < clip->repeat_range_count; i++) {
			p = s_be16(p, (u16)clip->repeat_ranges[i].repeattoframe);
			p = s_be16(p, (u16)clip->repeat_ranges[i].repeatfromframe);
		}
	}
	return p;
}

} // namespace

s32 gltfBuildAnimationClipPayload(gltf_animation_clip *clip, s32 requestedFrames, animtableentry *outEntry,
	void **outData, u32 *outSize)
{
	if (!clip || !outEntry || !outData || !outSize) {
		return 0;
	}
	*outData = nullptr;
	*outSize = 0;
	memset(outEntry, 0, sizeof(*outEntry));
	s32 frames = requestedFrames > 0 ? requestedFrames : clip->frame_count;
	if (frames <= 0) {
		frames = 1;
	}
	if (frames > 65535) {
		frames = 65535;
	}
	const s32 skipCount = clip->cut_skip_count;
	const s32 rangeCount = clip->repeat_range_count;
	if (skipCount < 0 || skipCount > GLTF_ANIM_MAX_CUT_SKIPS || rangeCount < 0 || rangeCount > GLTF_ANIM_MAX_RANGES) {
		return 0;
	}
	const bool repeats = (clip->native_flags & 4) || rangeCount > 0;
	const bool skips = (clip->native_flags & 8) || skipCount > 0;
	const u64 tails = (skips ? 2 + 2 * (u64)skipCount : 0) + (repeats ? 2 + 4 * (u64)rangeCount : 0);
	const u8 flags = (u8)((clip->native_flags & 0xFF) | (repeats ? 4 : 0) | (skips ? 8 : 0));

	if (clip->channel_count <= 0 || !clip->channels) {
		u8 *block = (u8 *)calloc(1, (size_t)(1 + tails));
		if (!block) {
			return 0;
		}
		s_tailBlocks(block + 1, clip, skips, repeats);
		outEntry->numframes = (u16)frames;
		outEntry->bytesperframe = 0;
		outEntry->data = 0xFFFFFFFFu;
		outEntry->headerlen = (u16)(1 + tails);
		outEntry->framelen = 16;
		outEntry->flags = flags;
		*outData = block;
		*outSize = (u32)(1 + tails);
		return 1;
	}

	const s32 parts = clip->part_count;
	if (parts < 1 || parts > GLTF_ANIM_MAX_NODES) {
		return 0;
	}
	Slots *slots = (Slots *)calloc((size_t)parts, sizeof(Slots));
	if (!slots) {
		return 0;
	}
	for (s32 i = 0; i < clip->channel_count; i++) {
		gltf_anim_channel *ch = &clip->channels[i];
		if (ch->target_node < 0 || ch->target_node >= parts) {
			free(slots);
			return 0;
		}
		if (ch->path == GLTF_ANIM_PATH_TRANSLATION || ch->path == GLTF_ANIM_PATH_ROTATION ||
			ch->path == GLTF_ANIM_PATH_SCALE) {
			slots[ch->target_node].c[ch->path] = ch;
		}
	}
	u64 header = 0, perFrame = 0;
	s32 used = 0;
	for (s32 p = 0; p < parts; p++) {
		header += slots[p].c[0] ? 16 : 1;
		for (gltf_anim_channel *ch : slots[p].c) {
			if (ch) {
				perFrame += 12;
				used++;
			}
		}
	}
	header += tails;
	const u64 total = header + (u64)frames * perFrame;
	if (header == 0 || perFrame == 0 || header > 0xFFFF || perFrame > 0xFFFF || total > MODASSET_ANIM_CLIP_MAX) {
		free(slots);
		return 0;
	}
	u8 *block = (u8 *)calloc(1, (size_t)total);
	Cursor *cursors = (Cursor *)calloc((size_t)used, sizeof(Cursor));
	s32 *bases = (s32 *)malloc(sizeof(s32) * 3 * (size_t)parts);
	if (!block || !cursors || !bases) {
		free(block);
		free(cursors);
		free(bases);
		free(slots);
		return 0;
	}
	for (s32 i = 0; i < 3 * parts; i++) {
		bases[i] = 2147483647;
	}

	// Frames first, translations as plain thousandths: their bases are the per-axis minimum over all frames.
	u8 *p = block + header;
	for (s32 f = 0; f < frames; f++) {
		s32 c = 0;
		for (s32 part = 0; part < parts; part++) {
			const Slots &s = slots[part];
			s32 index;
			f32 blend;
			if (const gltf_anim_channel *ch = s.c[0]) {
				s_locate(ch, f, frames, cursors[c++], &index, &blend);
				for (s32 a = 0; a < 3; a++) {
					const s32 milli = floatToMilliS32(gltfAnimBlendFloat(ch, index, blend, a));
					if (milli < bases[3 * part + a]) {
						bases[3 * part + a] = milli;
					}
					memcpy(p, &milli, 4);
					p += 4;
				}
			}
			if (const gltf_anim_channel *ch = s.c[1]) {
				s_locate(ch, f, frames, cursors[c++], &index, &blend);
				f32 q[4], e[3];
				gltfAnimBlendQuat(ch, index, blend, q);
				quatToEuler(q[0], q[1], q[2], q[3], &e[0], &e[1], &e[2]);
				for (f32 v : e) {
					p = s_beFloat(p, v);
				}
			}
			if (const gltf_anim_channel *ch = s.c[2]) {
				s_locate(ch, f, frames, cursors[c++], &index, &blend);
				for (s32 a = 0; a < 3; a++) {
					p = s_beFloat(p, gltfAnimBlendFloat(ch, index, blend, a));
				}
			}
		}
	}
	// The headers, then the translations re-stored relative to their bases.
	u8 *h = block;
	for (s32 part = 0; part < parts; part++) {
		const Slots &s = slots[part];
		*h++ = (u8)((s.c[0] ? FLAG_TRANSLATION : 0) | (s.c[1] ? FLAG_ROTATION : 0) | (s.c[2] ? FLAG_SCALE : 0));
		if (s.c[0]) {
			for (s32 a = 0; a < 3; a++) {
				s.c[0]->translation_base[a] = bases[3 * part + a];
				*h++ = 32;
				h = s_be32(h, (u32)bases[3 * part + a]);
			}
		}
	}
	s_tailBlocks(h, clip, skips, repeats);
	p = block + header;
	for (s32 f = 0; f < frames; f++) {
		for (s32 part = 0; part < parts; part++) {
			const Slots &s = slots[part];
			if (s.c[0]) {
				for (s32 a = 0; a < 3; a++) {
					s32 milli;
					memcpy(&milli, p, 4);
					s64 rel = (s64)milli - bases[3 * part + a];
					if (rel > 2147483647) {
						rel = 2147483647;
					}
					p = s_be32(p, (u32)(s32)rel);
				}
			}
			p += (s.c[1] ? 12 : 0) + (s.c[2] ? 12 : 0);
		}
	}
	free(cursors);
	free(bases);
	free(slots);
	outEntry->numframes = (u16)frames;
	outEntry->bytesperframe = (u16)perFrame;
	outEntry->data = 0xFFFFFFFFu;
	outEntry->headerlen = (u16)header;
	outEntry->framelen = 16;
	outEntry->flags = flags;
	*outData = block;
	*outSize = (u32)total;
	return 1;
}

// [SECTION] builder

s32 modAssetCompilerBuildAnimationClip(const asset_entry *entry, const char *sourcePath, animtableentry *outRow,
	void **outData, u32 *outSize)
{
	if (!outRow || !outData || !outSize) {
		return -1;
	}
	memset(outRow, 0, sizeof(*outRow));
	*outData = nullptr;
	*outSize = 0;
	if (!sourcePath || !sourcePath[0] || !modAssetCompilerIsAnimationSource(sourcePath)) {
		return 0;
	}
	const char *id = entry && entry->id[0] ? entry->id : "(unknown)";
	u32 size = 0;
	void *bytes = modAssetCompilerLoadSource(sourcePath, &size);
	if (!bytes) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: animation source missing for '%s': %s", id, sourcePath);
		return -1;
	}
	gltf_animation_clip *clip = (gltf_animation_clip *)calloc(1, sizeof(gltf_animation_clip));
	if (!clip) {
		free(bytes);
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: animation clip allocation failed for '%s'", id);
		return -1;
	}
	if (!parseGltfLikeAnimationClip(sourcePath, bytes, size, clip)) {
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: animation source invalid for '%s': %s (%s)", id, sourcePath,
			clip->info.error[0] ? clip->info.error : "parse_failed");
		gltfAnimationClipFree(clip);
		free(clip);
		free(bytes);
		return -1;
	}
	s32 frames = entry && entry->type == ASSET_ANIMATION && entry->ext.anim.frame_count > 0
		? entry->ext.anim.frame_count
		: clip->frame_count;
	if (frames <= 0) {
		frames = 1;
	}
	if (frames > 65535) {
		frames = 65535;
	}
	const s32 ok = gltfBuildAnimationClipPayload(clip, frames, outRow, outData, outSize);
	if (ok) {
		sysLogPrintf(LOG_NOTE,
			"MODASSET.COMPILER: built animation clip '%s' source=%s clips=%d channels=%d frames=%d "
			"boundary=animtableentry",
			id, sourcePath, clip->info.animation_count, clip->channel_count, frames);
	} else {
		memset(outRow, 0, sizeof(*outRow));
		sysLogPrintf(LOG_WARNING, "MODASSET.COMPILER: animation clip allocation failed for '%s'", id);
	}
	gltfAnimationClipFree(clip);
	free(clip);
	free(bytes); // a GLB clip's keys pointed into it
	return ok ? 1 : -1;
}

void modAssetCompilerFreeAnimationClip(void *data)
{
	free(data);
}
