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

/* The summary of a source's animations (the animation reader fills it). */
typedef struct gltf_animation_info {
	char name[64];
	s32 animation_count;
	s32 channel_count;
	s32 sampler_count;
	s32 frame_count;
	char error[128];
} gltf_animation_info;

s32 parseGltfLikeAnimationInfo(const char *path, const void *bytes, size_t size, gltf_animation_info *info);

#ifdef __cplusplus
}
#endif

#endif
