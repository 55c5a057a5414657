#ifndef QV_MODASSET_GLTF_H
#define QV_MODASSET_GLTF_H
/*
 * The mod asset compiler's small JSON scanner and the glTF buffer rules
 * shared by every glTF read (meshes here, animations and sidecars later).
 * The scanner works on spans of one text and never reads outside the span
 * it is given; positions are character offsets, -1 meaning none.
 */
#include <stddef.h>

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct json_span {
	s32 start;
	s32 end; /* exclusive */
} json_span;

s32 jsonSkipWs(const char *json, json_span span, s32 pos);
s32 jsonSkipString(const char *json, json_span span, s32 pos);
s32 jsonFindMatching(const char *json, json_span span, s32 pos);
s32 jsonValueEnd(const char *json, json_span span, s32 pos);
/* The position after the colon of the first "key": in text order at any depth, or -1. */
s32 jsonFindKeyInSpan(const char *json, json_span span, const char *key);
s32 jsonReadObjectValue(const char *json, json_span span, s32 pos, json_span *out);
s32 jsonReadArrayValue(const char *json, json_span span, s32 pos, json_span *out);
s32 jsonObjectObject(const char *json, json_span span, const char *key, json_span *out);
s32 jsonObjectArray(const char *json, json_span span, const char *key, json_span *out);
s32 jsonObjectString(const char *json, json_span span, const char *key, char *out, size_t outSize);
/* A heap copy (free()) of the string value, escapes kept undecoded; null when absent. */
char *jsonObjectStringAlloc(const char *json, json_span span, const char *key);
s32 jsonObjectInt(const char *json, json_span span, const char *key, s32 *out);
s32 jsonObjectFloat(const char *json, json_span span, const char *key, f32 *out);
s32 jsonObjectBool(const char *json, json_span span, const char *key, s32 *out);
s32 jsonArrayNextObject(const char *json, json_span array, s32 *cursor, json_span *out);
s32 jsonArrayObjectCount(const char *json, json_span array);
s32 jsonArrayNextInt(const char *json, json_span array, s32 *cursor, s32 *out);

typedef struct gltf_buffer_view {
	s32 buffer;
	u32 byte_offset;
	u32 byte_length;
	u32 byte_stride; /* 0 packed */
} gltf_buffer_view;

typedef struct gltf_accessor {
	s32 buffer_view;
	u32 byte_offset;
	s32 component_type;
	s32 count;
	char type[12];
} gltf_accessor;

s32 gltfComponentSize(s32 componentType);    /* 0 unsupported */
s32 gltfTypeComponentCount(const char *type); /* 0 unsupported */
/* The first element's address, the stride and the element size; 0 when the bounds rules fail. */
s32 gltfAccessorData(const gltf_accessor *accessor, const gltf_buffer_view *views, s32 viewCount, const u8 *bin,
	size_t binSize, const u8 **outData, u32 *outStride, u32 *outElementSize);

/* The buffer-view and accessor lists of a document (heap arrays, free()); 0 and none on any bad element. */
s32 parseGltfBufferViews(const char *json, json_span doc, gltf_buffer_view **outViews, s32 *outCount);
s32 parseGltfAccessors(const char *json, json_span doc, gltf_accessor **outAccessors, s32 *outCount);

/*
 * Animations. A summary counts a document's animations, channels and
 * samplers; a clip holds the channels of its first animation with their
 * key data (pointers into the caller's GLB bytes or into the clip's own
 * decoded buffer) and the game's extras. Channels are sampled per game
 * frame over their own key range.
 */
typedef enum gltf_anim_path {
	GLTF_ANIM_PATH_TRANSLATION = 0,
	GLTF_ANIM_PATH_ROTATION = 1,
	GLTF_ANIM_PATH_SCALE = 2,
} gltf_anim_path;

#define GLTF_ANIM_MAX_NODES 512
#define GLTF_ANIM_MAX_CHANNELS (GLTF_ANIM_MAX_NODES * 3)
#define GLTF_ANIM_MAX_SAMPLERS 4096
#define GLTF_ANIM_MAX_RANGES 512
#define GLTF_ANIM_MAX_CUT_SKIPS 512

typedef struct gltf_animation_info {
	s32 animation_count;
	s32 channel_count;
	s32 sampler_count;
	s32 frame_count;
	char name[64];
	char error[128];
} gltf_animation_info;

typedef struct gltf_anim_sampler {
	s32 input;
	s32 output;
	char interpolation[16];
} gltf_anim_sampler;

typedef struct gltf_anim_channel {
	s32 target_node; /* 0 to 511, the model part */
	gltf_anim_path path;
	s32 step_interpolation;
	const u8 *input_data;  /* first key time (f32) */
	const u8 *output_data; /* first key value (3 or 4 f32) */
	u32 input_stride;
	u32 output_stride;
	s32 sample_count;
	s32 translation_base[3]; /* filled by the payload builder */
} gltf_anim_channel;

typedef struct gltf_anim_repeat_range {
	s16 repeattoframe;
	s16 repeatfromframe;
} gltf_anim_repeat_range;

typedef struct gltf_animation_clip {
	gltf_animation_info info;
	gltf_anim_channel *channels;
	u8 *owned_bin; /* a text source's decoded buffer */
	s32 channel_count;
	s32 part_count;
	s32 frame_count;
	s32 native_flags;
	gltf_anim_repeat_range repeat_ranges[GLTF_ANIM_MAX_RANGES];
	s32 repeat_range_count;
	s16 cut_skip_frames[GLTF_ANIM_MAX_CUT_SKIPS];
	s32 cut_skip_count;
} gltf_animation_clip;

s32 parseGltfLikeAnimationInfo(const char *path, const void *bytes, size_t size, gltf_animation_info *info);
s32 parseGltfTextAnimationInfo(const void *bytes, size_t size, gltf_animation_info *info);
s32 parseGlbAnimationInfo(const void *bytes, size_t size, gltf_animation_info *info);
s32 parseGltfAnimationInfoFromJson(const char *json, size_t jsonLen, s32 textSource, gltf_animation_info *info);

/* The caller passes a zeroed clip and releases it with gltfAnimationClipFree, also after a failure. */
s32 parseGltfLikeAnimationClip(const char *path, const void *bytes, size_t size, gltf_animation_clip *clip);
s32 parseGltfTextAnimationClip(const void *bytes, size_t size, gltf_animation_clip *clip);
s32 parseGlbAnimationClip(const void *bytes, size_t size, gltf_animation_clip *clip);
s32 parseGltfAnimationClipFromJson(const char *json, size_t jsonLen, const u8 *bin, size_t binSize, s32 textSource,
	gltf_animation_clip *clip);
void parseGltfAnimationNativeExtras(const char *json, json_span doc, gltf_animation_clip *clip);
void gltfAnimationClipFree(gltf_animation_clip *clip);
/* Keeps only the first error; "parse_failed" for none, cut at 127 characters. */
void gltfAnimationSetError(gltf_animation_info *info, const char *reason);

f32 gltfChannelFrameTime(const gltf_anim_channel *channel, s32 frame, s32 frameCount);
void gltfChannelFindSampleForTime(const gltf_anim_channel *channel, f32 time, s32 *outIndex, f32 *outBlend);
f32 gltfChannelSampleFloat(const gltf_anim_channel *channel, s32 frame, s32 frameCount, s32 component);
void gltfChannelSampleQuat(const gltf_anim_channel *channel, s32 frame, s32 frameCount, f32 out[4]);
s32 gltfAnimPathFromString(const char *text, gltf_anim_path *out);

#ifdef __cplusplus
}
#endif

#endif
