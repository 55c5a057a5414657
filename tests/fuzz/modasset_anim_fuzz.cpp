/*
 * Mod animation sources and material sidecars come from outside: the glTF
 * text and GLB animation readers (summary and first clip), the clip payload
 * built from every clip that reads, its sampling, and the "model.mtl"
 * applier over a parsed OBJ must stay within their input. Input: one
 * selector byte, one frame-count byte, then the source.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../fixtures/fuzz_seeds.h"
#include "lib/anim.h"
#include "modasset_compiler.h"
#include "modasset_gltf.h"
#include "modasset_mesh.h"

// Drives the animation readers with inputs picked by the first byte modulo 5: 0 and 1 turn glTF
// text or GLB into a clip, build its payload and sample its channels, 2 and 3 read only the
// summary, and 4 applies the bytes as material text to a fixed OBJ. The initializer passes the
// seed writer to the shared seed helper. Each seed carries the two header bytes that the test
// entry strips again, so a change to the selector numbers must be made in both places.
static void s_seed(const char *name, uint8_t selector, uint8_t frames, const std::string &text)
{
	std::vector<uint8_t> bytes = { selector, frames };
	bytes.insert(bytes.end(), text.begin(), text.end());
	fuzzseeds::writeSeed(name, bytes);
}

// The JSON is left open before its "buffers" member so that each seed can close it differently:
// with a data URI for the text form, or with a bare byteLength for GLB, where the bytes sit in the
// binary chunk.
static void s_writeSeeds(void)
{
	// times 0, 1; rotations (0,0,0,1), (0,0,1,0); translations (0,0,0), (1,2,3)
	const std::string json = R"({"asset":{"version":"2.0"},"accessors":[)"
							 R"({"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"},)"
							 R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC4"},)"
							 R"({"bufferView":2,"componentType":5126,"count":2,"type":"VEC3"}],)"
							 R"("bufferViews":[{"buffer":0,"byteLength":8},{"buffer":0,"byteOffset":8,"byteLength":32},)"
							 R"({"buffer":0,"byteOffset":40,"byteLength":24,"byteStride":12}],)"
							 R"("animations":[{"name":"walk","samplers":[{"input":0,"output":1},)"
							 R"({"input":0,"output":2,"interpolation":"STEP"}],"channels":[)"
							 R"({"sampler":0,"target":{"node":1,"path":"rotation"}},)"
							 R"({"sampler":1,"target":{"node":1,"path":"translation"}}]}],)"
							 R"("extras":{"qv_anim_flags":9,"qv_repeat_ranges":[{"repeat_to_frame":0,"repeat_from_frame":1}],)"
							 R"("qv_cut_skip_frames":[1]},)";
	// 64 bytes follow the three buffer views: 8 for two times, 32 for two quaternions from offset
	// 8, 24 for two translations from offset 40. Zero bytes already read as 0.0, so only the
	// non-zero floats are stored; 8 + 16 + 8 = 32 is z of the second quaternion.
	std::string bin(64, '\0');
	auto putFloat = [&](size_t at, float v) { memcpy(&bin[at], &v, 4); };
	putFloat(4, 1.0f);
	putFloat(8 + 12, 1.0f);
	putFloat(8 + 16 + 8, 1.0f);
	putFloat(40 + 12, 1.0f), putFloat(40 + 16, 2.0f), putFloat(40 + 20, 3.0f);
	static const char *k_B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	std::string b64;
	for (size_t i = 0; i < bin.size(); i += 3) {
		// The uint8_t casts stop a negative char, such as the 0x80 inside 1.0f, from
		// sign-extending over the other bytes. 64 bytes make 21 full groups and one left over, so
		// the text is 88 characters ending in two '='.
		const uint32_t v = (uint8_t)bin[i] << 16 | (i + 1 < bin.size() ? (uint8_t)bin[i + 1] << 8 : 0) |
			(i + 2 < bin.size() ? (uint8_t)bin[i + 2] : 0);
		b64 += k_B64[v >> 18];
		b64 += k_B64[(v >> 12) & 63];
		b64 += i + 1 < bin.size() ? k_B64[(v >> 6) & 63] : '=';
		b64 += i + 2 < bin.size() ? k_B64[v & 63] : '=';
	}
	s_seed("text_clip", 0, 5, json + R"("buffers":[{"uri":"data:;base64,)" + b64 + R"(","byteLength":64}]})");
	std::string text = json + R"("buffers":[{"byteLength":64}]})";
	// GLB chunks must be a multiple of four bytes long, and JSON is padded with spaces so that it
	// still parses. The 64 binary bytes need no padding.
	while (text.size() % 4) {
		text += ' ';
	}
	auto le32 = [](std::string &s, uint32_t v) {
		for (int i = 0; i < 4; i++) {
			s += (char)(v >> (8 * i));
		}
	};
	std::string glb = "glTF";
	le32(glb, 2);
	// The total counts the 12-byte header and an 8-byte length and type before each of the two
	// chunks.
	le32(glb, (uint32_t)(12 + 8 + text.size() + 8 + bin.size()));
	le32(glb, (uint32_t)text.size());
	le32(glb, 0x4E4F534A);
	glb += text;
	le32(glb, (uint32_t)bin.size());
	le32(glb, 0x004E4942);
	glb += bin;
	s_seed("glb_clip", 1, 3, glb);
	s_seed("text_info", 2, 0, json + R"("buffers":[{"uri":"data:;base64,)" + b64 + R"("}]})");
	s_seed("glb_info", 3, 0, glb);
	// The material names a and b match the usemtl names of the fixed OBJ in the test entry, so
	// both records have something to apply to.
	s_seed("mtl", 4, 0, "newmtl a\nKd 1 0 0\nmap_Kd textures/a.png\nnewmtl b\nmap_Kd b.qvtexture\n");
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "modasset_anim", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2) {
		return 0;
	}
	const uint8_t selector = data[0] % 5;
	// A byte of 45 asks for 5 frames, while 40 gives 0 and so falls back to the clip's own count,
	// held to 64.
	const int frames = data[1] % 40; // 0: the clip's own count; kept small so runs stay quick
	const uint8_t *src = data + 2;
	const size_t n = size - 2;
	switch (selector) {
	case 0:
	case 1: {
		// The clip is freed even when the parse fails, so it starts zeroed.
		gltf_animation_clip *clip = (gltf_animation_clip *)calloc(1, sizeof(gltf_animation_clip));
		if (parseGltfLikeAnimationClip(selector == 0 ? "f.gltf" : "f.glb", src, n, clip)) {
			animtableentry row;
			void *block = nullptr;
			u32 blockSize = 0;
			// the clip's own frame count may be large; the fuzzer's stays small
			const int want = frames ? frames : (clip->frame_count < 64 ? clip->frame_count : 64);
			if (gltfBuildAnimationClipPayload(clip, want, &row, &block, &blockSize)) {
				// Reading the whole block checks that blockSize bytes really exist; volatile keeps
				// the compiler from dropping the loop.
				volatile u8 sink = 0;
				for (u32 i = 0; i < blockSize; i++) {
					sink ^= ((const u8 *)block)[i];
				}
				modAssetCompilerFreeAnimationClip(block);
			}
			// Sampling does not depend on the payload having been built, and each channel goes
			// through both samplers whatever its target, so a translation channel is also read as
			// a quaternion.
			for (s32 c = 0; c < clip->channel_count; c++) {
				f32 q[4];
				gltfChannelSampleQuat(&clip->channels[c], 1, 3, q);
				gltfChannelSampleFloat(&clip->channels[c], 2, 3, 3);
			}
		}
		gltfAnimationClipFree(clip);
		free(clip);
		break;
	}
	case 2:
	case 3: {
		gltf_animation_info info;
		parseGltfLikeAnimationInfo(selector == 2 ? "f.gltf" : "f.glb", src, n, &info);
		break;
	}
	default: {
		obj_mesh mesh;
		static const char k_Obj[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nmtllib model.mtl\nusemtl a\nf 1/1 2 3\n"
									"usemtl b\nf 3 2 1\n";
		// The length leaves out the literal's closing NUL, so the parser gets only the text.
		if (parseObjSource(k_Obj, sizeof(k_Obj) - 1, &mesh)) {
			objMeshApplyMaterialSidecar(&mesh, "f.obj", (const char *)src, n);
		}
		objMeshFree(&mesh);
		break;
	}
	}
	return 0;
}
