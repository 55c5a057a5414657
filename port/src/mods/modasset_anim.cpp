/*
 * The glTF animation reader of the mod asset compiler and its channel
 * sampling.
 *
 * Two depths of read share the document rules of the mesh reader (the
 * JSON scanner, buffer views, accessors, data URIs, GLB chunks):
 *   - the summary counts animations, channels and samplers of the whole
 *     document and the longest sampler input; the readable cache prints it;
 *   - the clip reads the channels of the first animation only, with their
 *     key data, plus the game's extras ("qv_anim_flags", "qv_repeat_ranges",
 *     "qv_cut_skip_frames"); the clip payload builder turns it into the
 *     game's animation.
 * Sources are outside data: every accessor, stride and count is checked
 * against the binary data before a key is read, and the channel and sampler
 * tables are capped (512 nodes x 3 paths, 4,096 samplers) before anything
 * is allocated. Nothing is logged here; the first error is kept in the
 * record and the caller reports it.
 *
 * Sampling: each channel is resampled over its own key range, frame f of n
 * at t0 + (t1 - t0) * f / (n - 1); the key pair around a time is the first
 * index whose next key is not earlier; floats blend linearly, rotations
 * blend component-wise over the shorter arc and are not normalised.
 *
 * [SECTION] errors and key access
 * [SECTION] summary
 * [SECTION] extras
 * [SECTION] clip
 * [SECTION] text glTF and GLB
 * [SECTION] sampling
 */
#include "modasset_gltf.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "modasset_anim_internal.h"
#include "modasset_mesh.h"

// [SECTION] errors and key access

void gltfAnimationSetError(gltf_animation_info *info, const char *reason)
{
	// The first reason wins. Callers further out may report again, as s_clipFail does after
	// s_documentRules, without hiding the real cause.
	if (!info || info->error[0]) {
		return;
	}
	// An empty error field means "no error so far", so a null or empty reason needs a stand-by
	// text.
	const char *text = reason && reason[0] ? reason : "parse_failed";
	size_t n = strlen(text);
	if (n > sizeof(info->error) - 1) {
		n = sizeof(info->error) - 1;
	}
	memcpy(info->error, text, n);
	info->error[n] = '\0';
}

namespace {

// Puts the value together byte by byte, which works at any alignment and on any host byte order.
// The bytes 00 00 80 3F become 0x3F800000, which is 1.0.
f32 s_leFloat(const u8 *p)
{
	const u32 bits = (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
	f32 f;
	memcpy(&f, &bits, 4);
	return f;
}

// The one test for a readable channel: a null channel, absent data or a count of zero or less all
// mean no keys. The key readers below take their upper bound from it.
s32 s_keyCount(const gltf_anim_channel *ch)
{
	return ch && ch->input_data && ch->output_data && ch->sample_count > 0 ? ch->sample_count : 0;
}

// Has to agree with the accessor types s_readChannel accepts, VEC4 for rotation and VEC3 for the
// others. A larger number here would let reads run past the key.
s32 s_componentCount(const gltf_anim_channel *ch)
{
	return ch->path == GLTF_ANIM_PATH_ROTATION ? 4 : 3;
}

} // namespace

// The stride is the distance between keys in bytes and may exceed 4 when data is interleaved. Key
// 2 at stride 12 starts at byte 24. Indices out of range give 0.
f32 gltfAnimKeyTime(const gltf_anim_channel *ch, s32 index)
{
	if (index < 0 || index >= s_keyCount(ch)) {
		return 0.0f;
	}
	return s_leFloat(ch->input_data + (size_t)index * ch->input_stride);
}

// With a stride of 16, component 2 of key 1 is at byte 16 + 8 = 24. Asking for a fourth component
// of a translation gives 0, not the bytes that follow it.
f32 gltfAnimKeyValue(const gltf_anim_channel *ch, s32 index, s32 component)
{
	if (index < 0 || index >= s_keyCount(ch) || component < 0 || component >= s_componentCount(ch)) {
		return 0.0f;
	}
	return s_leFloat(ch->output_data + (size_t)index * ch->output_stride + 4 * (size_t)component);
}

// [SECTION] summary

namespace {

// Spans hold 32-bit offsets; callers must have refused longer text with s_tooLong before the cast.
json_span s_doc(const char *json, size_t len)
{
	return { 0, (s32)len };
}

/* Steps shared by the summary and the clip: the asset object, the animations and, for text, data-URI buffers. */
bool s_documentRules(const char *json, json_span doc, s32 textSource, json_span *animations, gltf_animation_info *info)
{
	// The document must have an "asset" object. Its content is not examined here.
	json_span asset;
	if (!jsonObjectObject(json, doc, "asset", &asset)) {
		gltfAnimationSetError(info, "gltf_missing_asset");
		return false;
	}
	if (!jsonObjectArray(json, doc, "animations", animations)) {
		gltfAnimationSetError(info, "gltf_missing_animations");
		return false;
	}
	json_span buffers;
	// In text glTF the buffers must be embedded as data URIs. GLB callers pass 0, since their key
	// data comes from the binary chunk. A document without a "buffers" array passes this step.
	if (textSource && jsonObjectArray(json, doc, "buffers", &buffers)) {
		s32 cursor = buffers.start;
		json_span buffer;
		while (jsonArrayNextObject(json, buffers, &cursor, &buffer)) {
			char *uri = jsonObjectStringAlloc(json, buffer, "uri");
			if (!uri) {
				gltfAnimationSetError(info, "gltf_text_buffer_missing_data_uri");
				return false;
			}
			// The prefix is tested before the string is released, so that both outcomes share one
			// free().
			const bool data = strncmp(uri, "data:", 5) == 0;
			free(uri);
			if (!data) {
				gltfAnimationSetError(info, "gltf_external_binary_buffers_are_not_allowed");
				return false;
			}
		}
	}
	return true;
}

// Leaves the name empty when there is none, which the callers take as the sign to fall back to
// "clip_0".
void s_copyName(const char *json, json_span anim, char *name, size_t size)
{
	if (!jsonObjectString(json, anim, "name", name, size)) {
		name[0] = '\0';
	}
}

// Keeps the length, and the length plus one, within a signed 32-bit number.
bool s_tooLong(size_t len)
{
	return len > 0x7FFFFFFE;
}

} // namespace

// Returns 1 when the document has at least one animation. The record is cleared first and so can
// be reused. Key data is not touched, so a summary may succeed for a document whose clip is
// refused.
s32 parseGltfAnimationInfoFromJson(const char *json, size_t jsonLen, s32 textSource, gltf_animation_info *info)
{
	if (!info) {
		return 0;
	}
	memset(info, 0, sizeof(*info));
	if (!json || s_tooLong(jsonLen)) {
		gltfAnimationSetError(info, "gltf_missing_asset");
		return 0;
	}
	const json_span doc = s_doc(json, jsonLen);
	json_span animations;
	if (!s_documentRules(json, doc, textSource, &animations, info)) {
		return 0;
	}
	gltf_accessor *accessors = nullptr;
	s32 accessorCount = 0;
	parseGltfAccessors(json, doc, &accessors, &accessorCount); // a failed list counts as empty
	s32 cursor = animations.start;
	json_span anim;
	while (jsonArrayNextObject(json, animations, &cursor, &anim)) {
		info->animation_count++;
		// The first name that is not empty is taken, even from a later animation; the clip reader
		// looks only at the first one.
		if (!info->name[0]) {
			s_copyName(json, anim, info->name, sizeof(info->name));
		}
		json_span channels, samplers;
		if (jsonObjectArray(json, anim, "channels", &channels)) {
			info->channel_count += jsonArrayObjectCount(json, channels);
		}
		if (jsonObjectArray(json, anim, "samplers", &samplers)) {
			s32 sc = samplers.start;
			json_span sampler;
			while (jsonArrayNextObject(json, samplers, &sc, &sampler)) {
				info->sampler_count++;
				s32 input;
				// An input index outside the accessor list is passed over, not reported. Samplers
				// with 10 and 24 input keys give a frame count of 24.
				if (jsonObjectInt(json, sampler, "input", &input) && input >= 0 && input < accessorCount &&
					accessors[input].count > info->frame_count) {
					info->frame_count = accessors[input].count;
				}
			}
		}
	}
	free(accessors);
	if (info->animation_count == 0) {
		gltfAnimationSetError(info, "gltf_no_animation_clips");
		return 0;
	}
	if (info->frame_count < 1) {
		info->frame_count = 1;
	}
	if (!info->name[0]) {
		// Seven bytes: six characters and the terminator.
		memcpy(info->name, "clip_0", 7);
	}
	return 1;
}

// [SECTION] extras

void parseGltfAnimationNativeExtras(const char *json, json_span doc, gltf_animation_clip *clip)
{
	// Extras are optional. Without them the clip keeps the zeros its caller set, and the list
	// counters below must start at zero for the same reason.
	json_span extras;
	if (!clip || !json || !jsonObjectObject(json, doc, "extras", &extras)) {
		return;
	}
	s32 flags;
	if (jsonObjectInt(json, extras, "qv_anim_flags", &flags)) {
		// Only the low 8 bits are kept: 0x1FF becomes 0xFF.
		clip->native_flags = flags & 0xFF;
	}
	json_span ranges;
	if (jsonObjectArray(json, extras, "qv_repeat_ranges", &ranges)) {
		s32 cursor = ranges.start;
		json_span range;
		// The room left is tested before the next element is read, so ranges beyond the table are
		// dropped without an error.
		while (clip->repeat_range_count < GLTF_ANIM_MAX_RANGES && jsonArrayNextObject(json, ranges, &cursor, &range)) {
			s32 to, from;
			// A range needs both ends. One with only a single number takes no slot, and the next
			// valid range moves up.
			if (jsonObjectInt(json, range, "repeat_to_frame", &to) &&
				jsonObjectInt(json, range, "repeat_from_frame", &from)) {
				gltf_anim_repeat_range &r = clip->repeat_ranges[clip->repeat_range_count++];
				r.repeattoframe = (s16)to;
				r.repeatfromframe = (s16)from;
			}
		}
	}
	json_span skips;
	if (jsonObjectArray(json, extras, "qv_cut_skip_frames", &skips)) {
		s32 cursor = skips.start, v;
		while (clip->cut_skip_count < GLTF_ANIM_MAX_CUT_SKIPS && jsonArrayNextInt(json, skips, &cursor, &v)) {
			clip->cut_skip_frames[clip->cut_skip_count++] = (s16)v;
		}
	}
}

// [SECTION] clip

namespace {

// Holds the tables needed only while a clip is read, and frees them on whichever return is taken.
// The finished channels point into the binary data, not into these tables. Copying the struct
// would free the tables twice.
struct ClipRead {
	gltf_buffer_view *views = nullptr;
	s32 viewCount = 0;
	gltf_accessor *accessors = nullptr;
	s32 accessorCount = 0;
	gltf_anim_sampler *samplers = nullptr;
	~ClipRead()
	{
		free(views);
		free(accessors);
		free(samplers);
	}
};

// Common way out for a failed clip. The channel table goes, while the error and the summary read
// so far stay. It returns 0 so that callers can return its result directly.
s32 s_clipFail(gltf_animation_clip *clip, const char *reason)
{
	gltfAnimationSetError(&clip->info, reason);
	free(clip->channels);
	clip->channels = nullptr;
	clip->channel_count = 0;
	return 0;
}

// 5126 is the glTF component type for 32-bit floats. Normalised integer keys are thus refused,
// which s_leFloat relies on.
bool s_floatAccessor(const gltf_accessor &a, const char *type)
{
	return a.component_type == 5126 && strcmp(a.type, type) == 0;
}

/* One channel element into ch; null on success, else the reason. */
const char *s_readChannel(const char *json, json_span obj, const ClipRead &r, s32 samplerCount, const u8 *bin,
	size_t binSize, u8 (*seen)[3], gltf_anim_channel *ch)
{
	s32 samplerIndex;
	if (!jsonObjectInt(json, obj, "sampler", &samplerIndex) || samplerIndex < 0 || samplerIndex >= samplerCount) {
		return "gltf_channel_bad_sampler";
	}
	json_span target;
	s32 node;
	char path[32];
	char *fullPath = nullptr;
	// The tests run left to right and stop at the first failure, so `node` and `fullPath` are used
	// only when they were read. Paths of 32 characters or more are refused as a bad target.
	const bool targetOk = jsonObjectObject(json, obj, "target", &target) && jsonObjectInt(json, target, "node", &node) &&
		(fullPath = jsonObjectStringAlloc(json, target, "path")) != nullptr && strlen(fullPath) < sizeof(path);
	if (targetOk) {
		memcpy(path, fullPath, strlen(fullPath) + 1);
	}
	// The text now sits in the local array, so the heap copy can go before the many returns below.
	// Freeing null does nothing.
	free(fullPath);
	if (!targetOk) {
		return "gltf_channel_bad_target";
	}
	gltf_anim_path kind;
	// Morph weights get a reason of their own, so a user can tell an unsupported feature from a
	// misspelt path.
	if (strcmp(path, "weights") == 0) {
		return "gltf_animation_weights_not_supported";
	}
	if (!gltfAnimPathFromString(path, &kind)) {
		return "gltf_animation_channel_path_not_supported";
	}
	// Has to come before `seen` is indexed, as the node number is read straight from the document.
	if (node < 0 || node >= GLTF_ANIM_MAX_NODES) {
		return "gltf_channel_node_out_of_range";
	}
	// A node may have one channel for each path. Two rotation channels on node 4 are refused,
	// while a rotation and a scale are fine.
	if (seen[node][kind]) {
		return "gltf_duplicate_animation_channel";
	}
	seen[node][kind] = 1;
	const gltf_anim_sampler &s = r.samplers[samplerIndex];
	// The indices may be anything the document says, negative numbers included, so both ends are
	// tested before the accessor table is used.
	if (s.input < 0 || s.input >= r.accessorCount || s.output < 0 || s.output >= r.accessorCount) {
		return "gltf_sampler_accessor_out_of_range";
	}
	const gltf_accessor &in = r.accessors[s.input];
	const gltf_accessor &out = r.accessors[s.output];
	if (!s_floatAccessor(in, "SCALAR")) {
		return "gltf_animation_input_must_be_float_scalar";
	}
	if (!s_floatAccessor(out, kind == GLTF_ANIM_PATH_ROTATION ? "VEC4" : "VEC3")) {
		return "gltf_animation_output_type_mismatch";
	}
	// More output keys than input keys are allowed; the surplus is not read because the input
	// count becomes the key count.
	if (out.count < in.count) {
		return "gltf_animation_output_shorter_than_input";
	}
	const u8 *inData, *outData;
	u32 inStride, outStride, element;
	// Resolves both accessors to a start pointer and a stride, refusing those that don't fit the
	// binary data. The key readers depend on this and do not test against the data size again.
	if (!gltfAccessorData(&in, r.views, r.viewCount, bin, binSize, &inData, &inStride, &element) ||
		!gltfAccessorData(&out, r.views, r.viewCount, bin, binSize, &outData, &outStride, &element)) {
		return "gltf_animation_accessor_out_of_bounds";
	}
	// Filled in only after the last check, so a refused channel is not left half written.
	ch->target_node = node;
	ch->path = kind;
	ch->step_interpolation = strcmp(s.interpolation, "STEP") == 0;
	ch->input_data = inData;
	ch->output_data = outData;
	ch->input_stride = inStride;
	ch->output_stride = outStride;
	ch->sample_count = in.count;
	return nullptr;
}

} // namespace

s32 parseGltfAnimationClipFromJson(const char *json, size_t jsonLen, const u8 *bin, size_t binSize, s32 textSource,
	gltf_animation_clip *clip)
{
	// The clip must be zeroed or hold the result of an earlier read, because its old pointers are
	// freed next. `bin` must not be the clip's own old buffer, and it has to stay alive as long as
	// the channels are sampled.
	if (!clip) {
		return 0;
	}
	free(clip->channels);
	free(clip->owned_bin);
	memset(clip, 0, sizeof(*clip));
	if (!json || s_tooLong(jsonLen)) {
		return s_clipFail(clip, "gltf_missing_asset");
	}
	const json_span doc = s_doc(json, jsonLen);
	json_span animations;
	if (!s_documentRules(json, doc, textSource, &animations, &clip->info)) {
		// The reason is already recorded by s_documentRules; passing null only runs the cleanup.
		return s_clipFail(clip, nullptr);
	}
	parseGltfAnimationNativeExtras(json, doc, clip);

	gltf_animation_info &info = clip->info;
	json_span first = {};
	s32 cursor = animations.start;
	json_span anim;
	while (jsonArrayNextObject(json, animations, &cursor, &anim)) {
		// The totals cover every animation, but only the first one's span is remembered for the
		// key data. Counting goes on after it so that the summary can show how many there were.
		if (info.animation_count++ == 0) {
			first = anim;
		}
		json_span list;
		if (jsonObjectArray(json, anim, "channels", &list)) {
			info.channel_count += jsonArrayObjectCount(json, list);
		}
		if (jsonObjectArray(json, anim, "samplers", &list)) {
			info.sampler_count += jsonArrayObjectCount(json, list);
		}
	}
	if (info.animation_count == 0) {
		return s_clipFail(clip, "gltf_no_animation_clips");
	}
	s_copyName(json, first, info.name, sizeof(info.name));
	if (!info.name[0]) {
		memcpy(info.name, "clip_0", 7);
	}

	json_span channels;
	const s32 channelCount =
		jsonObjectArray(json, first, "channels", &channels) ? jsonArrayObjectCount(json, channels) : 0;
	// An animation without channels is valid: one frame, one part and an empty channel table. This
	// return comes before the buffer checks because no key data is needed.
	if (channelCount == 0) {
		clip->frame_count = clip->part_count = info.frame_count = 1;
		return 1;
	}
	ClipRead r;
	if (!bin || !binSize) {
		return s_clipFail(clip, "gltf_animation_buffer_missing");
	}
	if (!parseGltfBufferViews(json, doc, &r.views, &r.viewCount) ||
		!parseGltfAccessors(json, doc, &r.accessors, &r.accessorCount)) {
		return s_clipFail(clip, "gltf_animation_missing_buffers_or_accessors");
	}
	json_span samplers;
	const s32 samplerCount =
		jsonObjectArray(json, first, "samplers", &samplers) ? jsonArrayObjectCount(json, samplers) : 0;
	if (samplerCount == 0) {
		return s_clipFail(clip, "gltf_animation_missing_samplers");
	}
	// Outside data sizes the tables: capped before they are allocated.
	if (channelCount > GLTF_ANIM_MAX_CHANNELS) {
		return s_clipFail(clip, "gltf_animation_too_many_channels");
	}
	if (samplerCount > GLTF_ANIM_MAX_SAMPLERS) {
		return s_clipFail(clip, "gltf_animation_too_many_samplers");
	}
	// The sizes come from counts that passed the caps above. Zeroed memory matters for the
	// channels, since a failure part way must not leave stray pointers.
	r.samplers = (gltf_anim_sampler *)calloc((size_t)samplerCount, sizeof(gltf_anim_sampler));
	clip->channels = (gltf_anim_channel *)calloc((size_t)channelCount, sizeof(gltf_anim_channel));
	// One mark per node and path, 512 x 3 = 1,536 bytes. It is not part of ClipRead, so the
	// returns from here on have to free it themselves.
	u8(*seen)[3] = (u8(*)[3])calloc(GLTF_ANIM_MAX_NODES, 3);
	if (!r.samplers || !clip->channels || !seen) {
		free(seen);
		return s_clipFail(clip, "gltf_animation_alloc_failed");
	}

	cursor = samplers.start;
	json_span obj;
	for (s32 i = 0; i < samplerCount; i++) {
		gltf_anim_sampler &s = r.samplers[i];
		s.input = s.output = -1;
		if (!jsonArrayNextObject(json, samplers, &cursor, &obj)) {
			free(seen);
			return s_clipFail(clip, "gltf_sampler_parse_failed");
		}
		// The glTF default when no interpolation is given; 7 bytes include the terminator.
		if (!jsonObjectString(json, obj, "interpolation", s.interpolation, sizeof(s.interpolation))) {
			memcpy(s.interpolation, "LINEAR", 7);
		}
		if (!jsonObjectInt(json, obj, "input", &s.input) || !jsonObjectInt(json, obj, "output", &s.output)) {
			free(seen);
			return s_clipFail(clip, "gltf_sampler_missing_input_or_output");
		}
		// Only LINEAR and STEP pass. CUBICSPLINE stores tangents beside each value, so its output
		// would not match the one value per key read here.
		if (strcmp(s.interpolation, "LINEAR") != 0 && strcmp(s.interpolation, "STEP") != 0) {
			free(seen);
			return s_clipFail(clip, "gltf_animation_interpolation_not_supported");
		}
	}

	cursor = channels.start;
	for (s32 i = 0; i < channelCount; i++) {
		if (!jsonArrayNextObject(json, channels, &cursor, &obj)) {
			free(seen);
			return s_clipFail(clip, "gltf_channel_parse_failed");
		}
		gltf_anim_channel &ch = clip->channels[i];
		// The samplers had to be read first, because each channel names one by index.
		if (const char *e = s_readChannel(json, obj, r, samplerCount, bin, binSize, seen, &ch)) {
			free(seen);
			return s_clipFail(clip, e);
		}
		// The clip is as long as its longest channel. Shorter ones are stretched over it later by
		// gltfChannelFrameTime.
		if (ch.sample_count > clip->frame_count) {
			clip->frame_count = ch.sample_count;
		}
		// Parts are numbered by node, gaps included: channels on nodes 0 and 5 give 6 parts.
		if (ch.target_node + 1 > clip->part_count) {
			clip->part_count = ch.target_node + 1;
		}
	}
	free(seen);
	if (clip->frame_count < 1) {
		clip->frame_count = 1;
	}
	if (clip->part_count < 1) {
		clip->part_count = 1;
	}
	// Set only now that every channel has been read. In the summary it replaces the total over all
	// animations, while sampler_count stays a total.
	clip->channel_count = info.channel_count = channelCount;
	info.frame_count = clip->frame_count;
	return 1;
}

// Clearing the record also nulls its pointers, so a second call frees nothing and the clip can be
// filled again.
void gltfAnimationClipFree(gltf_animation_clip *clip)
{
	if (!clip) {
		return;
	}
	free(clip->channels);
	free(clip->owned_bin);
	memset(clip, 0, sizeof(*clip));
}

// [SECTION] text glTF and GLB

namespace {

/* The text up to its end or a zero byte, as a terminated copy would hold it. */
size_t s_textLength(const void *bytes, size_t size)
{
	const void *nul = memchr(bytes, 0, size);
	return nul ? (size_t)((const char *)nul - (const char *)bytes) : size;
}

u32 s_le32(const u8 *p)
{
	return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24;
}

// Both pointers lead into the caller's bytes; nothing here is owned or freed.
struct GlbChunks {
	const char *json = nullptr;
	size_t jsonLen = 0;
	const u8 *bin = nullptr;
	size_t binLen = 0;
};

/* The header, declared length and chunk walk; null on success, else the reason. */
const char *s_glbChunks(const void *bytes, size_t size, GlbChunks *out)
{
	const u8 *b = (const u8 *)bytes;
	// 20 bytes are the 12-byte file header and one 8-byte chunk header, the least that can hold a
	// chunk. The version field must be 2 or higher.
	if (!b || size < 20 || memcmp(b, "glTF", 4) != 0 || s_le32(b + 4) < 2) {
		return "glb_invalid_header";
	}
	// The declared length bounds the walk, not the buffer size: bytes after it are ignored, while
	// a declared length beyond the buffer is refused.
	const u64 declared = s_le32(b + 8);
	if (declared > size) {
		return "glb_declared_size_exceeds_source";
	}
	// Positions are 64-bit so that a chunk length near 4 GiB can't wrap around and slip past the
	// bounds check.
	for (u64 pos = 12; pos + 8 <= declared;) {
		const u64 len = s_le32(b + pos);
		const u32 type = s_le32(b + pos + 4);
		const u64 data = pos + 8;
		if (data + len > declared) {
			return "glb_chunk_out_of_bounds";
		}
		// Chunks of other types are stepped over. If a type appears twice, the later chunk
		// replaces the earlier.
		if (type == 0x4E4F534Au) {
			out->json = (const char *)b + data;
			out->jsonLen = (size_t)len;
		} else if (type == 0x004E4942u) {
			out->bin = b + data;
			out->binLen = (size_t)len;
		}
		// Chunks start on 4-byte boundaries: a length of 5 moves on by 8.
		pos = data + ((len + 3) & ~(u64)3);
	}
	// Only the JSON chunk is required. Without a binary chunk the summary still works, and a clip
	// with channels fails later for lack of a buffer.
	if (!out->json || !out->jsonLen) {
		return "glb_missing_json_chunk";
	}
	out->jsonLen = s_textLength(out->json, out->jsonLen);
	return nullptr;
}

} // namespace

s32 parseGltfTextAnimationInfo(const void *bytes, size_t size, gltf_animation_info *info)
{
	if (!info) {
		return 0;
	}
	if (!bytes || s_tooLong(size)) {
		// The JSON reader would normally clear the record; on this early return it has to happen
		// here, or an old error would block the new one.
		memset(info, 0, sizeof(*info));
		gltfAnimationSetError(info, "gltf_json_alloc_failed");
		return 0;
	}
	return parseGltfAnimationInfoFromJson((const char *)bytes, s_textLength(bytes, size), 1, info);
}

s32 parseGlbAnimationInfo(const void *bytes, size_t size, gltf_animation_info *info)
{
	if (!info) {
		return 0;
	}
	GlbChunks c;
	if (const char *e = s_glbChunks(bytes, size, &c)) {
		memset(info, 0, sizeof(*info));
		gltfAnimationSetError(info, e);
		return 0;
	}
	return parseGltfAnimationInfoFromJson(c.json, c.jsonLen, 0, info);
}

// The kind is chosen from the file name, not the content, so a GLB named ".gltf" is read as text
// and fails there.
s32 parseGltfLikeAnimationInfo(const char *path, const void *bytes, size_t size, gltf_animation_info *info)
{
	if (path && endsWithNoCase(path, ".gltf")) {
		return parseGltfTextAnimationInfo(bytes, size, info);
	}
	if (path && endsWithNoCase(path, ".glb")) {
		return parseGlbAnimationInfo(bytes, size, info);
	}
	if (info) {
		memset(info, 0, sizeof(*info));
		gltfAnimationSetError(info, "unsupported_animation_source");
	}
	return 0;
}

s32 parseGltfTextAnimationClip(const void *bytes, size_t size, gltf_animation_clip *clip)
{
	if (!clip) {
		return 0;
	}
	if (!bytes || s_tooLong(size)) {
		// Freed first, since that clears the whole record, the error field included.
		gltfAnimationClipFree(clip);
		gltfAnimationSetError(&clip->info, "gltf_json_alloc_failed");
		return 0;
	}
	const char *text = (const char *)bytes;
	const size_t len = s_textLength(bytes, size);
	const json_span doc = s_doc(text, len);
	json_span buffers, first;
	s32 cursor = 0;
	u8 *bin = nullptr;
	size_t binSize = 0;
	// Decodes the first buffer only, and before the document is checked, because the clip reader
	// needs the bytes. Without a buffer or a URI, `bin` stays null and the clip reader decides
	// whether that is an error.
	if (jsonObjectArray(text, doc, "buffers", &buffers) &&
		(cursor = buffers.start, jsonArrayNextObject(text, buffers, &cursor, &first))) {
		if (char *uri = jsonObjectStringAlloc(text, first, "uri")) {
			bin = decodeGltfDataUri(uri, &binSize);
			free(uri);
		}
	}
	const s32 ok = parseGltfAnimationClipFromJson(text, len, bin, binSize, 1, clip);
	if (ok) {
		clip->owned_bin = bin; // the channels point into it
	} else {
		// A failed read has already dropped its channels, so nothing points into the buffer any
		// more.
		free(bin);
	}
	return ok;
}

s32 parseGlbAnimationClip(const void *bytes, size_t size, gltf_animation_clip *clip)
{
	if (!clip) {
		return 0;
	}
	GlbChunks c;
	if (const char *e = s_glbChunks(bytes, size, &c)) {
		gltfAnimationClipFree(clip);
		gltfAnimationSetError(&clip->info, e);
		return 0;
	}
	// The channels point into the binary chunk of `bytes` and owned_bin stays null. The caller
	// therefore has to keep `bytes` until the clip is no longer sampled.
	return parseGltfAnimationClipFromJson(c.json, c.jsonLen, c.bin, c.binLen, 0, clip);
}

s32 parseGltfLikeAnimationClip(const char *path, const void *bytes, size_t size, gltf_animation_clip *clip)
{
	if (path && endsWithNoCase(path, ".gltf")) {
		return parseGltfTextAnimationClip(bytes, size, clip);
	}
	if (path && endsWithNoCase(path, ".glb")) {
		return parseGlbAnimationClip(bytes, size, clip);
	}
	if (clip) {
		gltfAnimationClipFree(clip);
		gltfAnimationSetError(&clip->info, "unsupported_animation_source");
	}
	return 0;
}

// [SECTION] sampling

s32 gltfAnimPathFromString(const char *text, gltf_anim_path *out)
{
	// The position in this list becomes the enum value and the column in the table of seen
	// channels, so its order must match gltf_anim_path.
	static const char *const names[] = { "translation", "rotation", "scale" };
	for (s32 i = 0; i < 3; i++) {
		if (text && strcmp(text, names[i]) == 0) {
			if (out) {
				*out = (gltf_anim_path)i;
			}
			return 1;
		}
	}
	return 0;
}

// Spreads frameCount frames evenly over the channel's own keys. With keys from 0.5 to 2.5 seconds,
// frame 1 of 5 is at 0.5 + 2.0 * 1 / 4 = 1.0.
f32 gltfChannelFrameTime(const gltf_anim_channel *ch, s32 frame, s32 frameCount)
{
	const s32 n = s_keyCount(ch);
	if (n == 0) {
		return 0.0f;
	}
	const f32 t0 = gltfAnimKeyTime(ch, 0);
	const f32 t1 = gltfAnimKeyTime(ch, n - 1);
	// One frame would divide by zero. The negated comparison also catches equal, reversed and NaN
	// key times.
	if (frameCount < 2 || !(t0 < t1)) {
		return t0;
	}
	return t0 + (t1 - t0) * (f32)frame / (f32)(frameCount - 1);
}

void gltfAnimFindFrom(const gltf_anim_channel *ch, f32 time, s32 start, s32 *outIndex, f32 *outBlend)
{
	*outIndex = 0;
	*outBlend = 0.0f;
	const s32 n = s_keyCount(ch);
	if (n < 2) {
		return;
	}
	// `start` lets a caller that moves forward in time resume at its last index. It must not lie
	// beyond the wanted pair, as earlier keys are not looked at. With keys at 0, 1 and 3, time 2
	// stops at index 1 with a blend of (2 - 1) / (3 - 1) = 0.5.
	for (s32 i = start > 0 ? start : 0; i + 1 < n; i++) {
		const f32 ti1 = gltfAnimKeyTime(ch, i + 1);
		if (time <= ti1) {
			*outIndex = i;
			const f32 ti = gltfAnimKeyTime(ch, i);
			// Without two distinct times there is nothing to divide by, and stepped channels hold
			// their key, so the blend stays 0.
			if (!ch->step_interpolation && ti < ti1) {
				f32 blend = (time - ti) / (ti1 - ti);
				if (!(blend > 0.0f)) {
					blend = 0.0f; // NaN too
				} else if (blend > 1.0f) {
					blend = 1.0f;
				}
				*outBlend = blend;
			}
			return;
		}
	}
	*outIndex = n - 1;
}

// Searches from the first key, for callers without a running index. Either output may be null.
void gltfChannelFindSampleForTime(const gltf_anim_channel *ch, f32 time, s32 *outIndex, f32 *outBlend)
{
	s32 index;
	f32 blend;
	gltfAnimFindFrom(ch, time, 0, &index, &blend);
	if (outIndex) {
		*outIndex = index;
	}
	if (outBlend) {
		*outBlend = blend;
	}
}

f32 gltfAnimBlendFloat(const gltf_anim_channel *ch, s32 index, f32 blend, s32 component)
{
	const f32 a = gltfAnimKeyValue(ch, index, component);
	// Also covers the last key, which has no next key to blend with.
	if (ch->step_interpolation || blend == 0.0f || index + 1 >= s_keyCount(ch)) {
		return a;
	}
	const f32 b = gltfAnimKeyValue(ch, index + 1, component);
	// Keys 2 and 6 at a blend of 0.25 give 3.
	return a + (b - a) * blend;
}

void gltfAnimBlendQuat(const gltf_anim_channel *ch, s32 index, f32 blend, f32 out[4])
{
	// The identity rotation, which is what a channel without keys yields.
	out[0] = out[1] = out[2] = 0.0f;
	out[3] = 1.0f;
	if (s_keyCount(ch) == 0) {
		return;
	}
	f32 a[4], b[4];
	for (s32 c = 0; c < 4; c++) {
		a[c] = gltfAnimKeyValue(ch, index, c);
	}
	if (ch->step_interpolation || blend == 0.0f || index + 1 >= s_keyCount(ch)) {
		memcpy(out, a, sizeof(a));
		return;
	}
	for (s32 c = 0; c < 4; c++) {
		b[c] = gltfAnimKeyValue(ch, index + 1, c);
	}
	const f32 dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
	// A quaternion and its negative are the same rotation. Flipping the second when the dot
	// product is negative takes the shorter way round: from (0, 0, 0, 1) to (0, 0, 0, -1), halfway
	// stays (0, 0, 0, 1) instead of collapsing to zero.
	if (dot < 0.0f) {
		for (f32 &v : b) {
			v = -v;
		}
	}
	for (s32 c = 0; c < 4; c++) {
		out[c] = a[c] + (b[c] - a[c]) * blend;
	}
}

// Turns the frame into a time, finds the key pair and blends one component. Since the time comes
// from the channel's own range, the last frame falls on its last key however long the other
// channels are.
f32 gltfChannelSampleFloat(const gltf_anim_channel *ch, s32 frame, s32 frameCount, s32 component)
{
	if (s_keyCount(ch) == 0) {
		return 0.0f;
	}
	s32 index;
	f32 blend;
	gltfAnimFindFrom(ch, gltfChannelFrameTime(ch, frame, frameCount), 0, &index, &blend);
	return gltfAnimBlendFloat(ch, index, blend, component);
}

void gltfChannelSampleQuat(const gltf_anim_channel *ch, s32 frame, s32 frameCount, f32 out[4])
{
	if (s_keyCount(ch) == 0) {
		// Passes through the blend function to get its identity result, so that the fallback is
		// defined in one place.
		gltfAnimBlendQuat(ch, 0, 0.0f, out);
		return;
	}
	s32 index;
	f32 blend;
	gltfAnimFindFrom(ch, gltfChannelFrameTime(ch, frame, frameCount), 0, &index, &blend);
	gltfAnimBlendQuat(ch, index, blend, out);
}
