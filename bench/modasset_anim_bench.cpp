/*
 * Animation clip payload speed: a 512-channel (256 parts with translation
 * and rotation), 1,000-frame clip read from a GLB and packed into its block,
 * beside a plain loop that takes the same keys by index and does the same
 * arithmetic into a block of the same size (thousandths with per-axis bases,
 * Euler angles through atan2 and asin, big-endian stores). Goal 2x. Each
 * iteration times both, so both see the same machine load.
 */
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_row.h"
#include "lib/anim.h"
#include "modasset_compiler.h"
#include "modasset_gltf.h"

namespace {

// Each part gets one translation and one rotation channel, so 256 parts make the 512 channels that
// the benchmark checks for. The check and the row texts spell out 512 and 1,000, so they must
// change together with these.
const int kParts = 256, kFrames = 1000;

double s_since(std::chrono::steady_clock::time_point t0)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Shifting writes the low byte first whatever the host's byte order: 0x4E4F534A comes out as 4A 53
// 4F 4E, which is the text "JSON" that names the first GLB chunk.
void s_le32(std::string &s, u32 v)
{
	for (int i = 0; i < 4; i++) {
		s += (char)(v >> (8 * i));
	}
}

// Both key arrays hold all frames of part 0, then all of part 1, so one channel is one contiguous
// run that s_glb can append whole. Part p, frame f starts at (p * kFrames + f) * 3 in trans and *
// 4 in quats.
struct Keys {
	std::vector<float> t;             // kFrames times
	std::vector<float> trans, quats;  // per part: kFrames x 3, kFrames x 4
};

Keys s_keys()
{
	Keys k;
	for (int f = 0; f < kFrames; f++) {
		k.t.push_back((float)f);
	}
	for (int p = 0; p < kParts; p++) {
		for (int f = 0; f < kFrames; f++) {
			for (int a = 0; a < 3; a++) {
				k.trans.push_back((float)sin(f * 0.01 + p + a) * 3.5f);
			}
			// h is half the turn angle. The axis (0.6, 0.8, 0) has length 1, as 0.36 + 0.64 = 1,
			// so each quaternion is a unit one. The order is x, y, z, w, as glTF stores rotations.
			const double h = 0.5 * (f * 0.02 + p * 0.1);
			k.quats.insert(k.quats.end(), { (float)(sin(h) * 0.6), (float)(sin(h) * 0.8), 0.0f, (float)cos(h) });
		}
	}
	return k;
}

std::string s_glb(const Keys &k)
{
	// The times go first, at offset 0, and every sampler names them as its input, so the file
	// carries them once.
	std::string bin((const char *)k.t.data(), k.t.size() * 4);
	std::string views = "{\"buffer\":0,\"byteLength\":" + std::to_string(kFrames * 4) + "}";
	std::string accessors = "{\"bufferView\":0,\"componentType\":5126,\"count\":" + std::to_string(kFrames) + ",\"type\":\"SCALAR\"}";
	std::string samplers, channels;
	for (int p = 0; p < kParts; p++) {
		for (int path = 0; path < 2; path++) {
			const size_t n = path ? 4 : 3;
			const float *src = path ? &k.quats[(size_t)p * kFrames * 4] : &k.trans[(size_t)p * kFrames * 3];
			const size_t off = bin.size();
			bin.append((const char *)src, n * kFrames * 4);
			// View and accessor share a number: 0 is the times, then two per part. Part 3's
			// rotation is 1 + 6 + 1 = 8, and its sampler is 7 because the times have no sampler.
			const int view = 1 + p * 2 + path;
			views += ",{\"buffer\":0,\"byteOffset\":" + std::to_string(off) + ",\"byteLength\":" + std::to_string(n * kFrames * 4) + "}";
			accessors += ",{\"bufferView\":" + std::to_string(view) + ",\"componentType\":5126,\"count\":" +
				std::to_string(kFrames) + ",\"type\":\"" + (path ? "VEC4" : "VEC3") + "\"}";
			samplers += std::string(view > 1 ? "," : "") + "{\"input\":0,\"output\":" + std::to_string(view) + "}";
			channels += std::string(view > 1 ? "," : "") + "{\"sampler\":" + std::to_string(view - 1) +
				",\"target\":{\"node\":" + std::to_string(p) + ",\"path\":\"" + (path ? "rotation" : "translation") + "\"}}";
		}
	}
	std::string text = "{\"asset\":{\"version\":\"2.0\"},\"bufferViews\":[" + views + "],\"accessors\":[" + accessors +
		"],\"animations\":[{\"samplers\":[" + samplers + "],\"channels\":[" + channels + "]}],\"buffers\":[{\"byteLength\":" +
		std::to_string(bin.size()) + "}]}";
	// GLB chunks must end on a 4-byte boundary, and JSON is padded with spaces. The binary part
	// holds nothing but 4-byte floats, so it needs no padding. This has to come before the lengths
	// below are taken.
	while (text.size() % 4) {
		text += ' ';
	}
	std::string glb = "glTF";
	s_le32(glb, 2);
	s_le32(glb, (u32)(12 + 8 + text.size() + 8 + bin.size()));
	s_le32(glb, (u32)text.size());
	s_le32(glb, 0x4E4F534A);
	glb += text;
	s_le32(glb, (u32)bin.size());
	s_le32(glb, 0x004E4942);
	glb += bin;
	return glb;
}

// Returns the position after the word, so that calls can be chained through p.
u8 *s_be32(u8 *p, u32 v)
{
	p[0] = (u8)(v >> 24), p[1] = (u8)(v >> 16), p[2] = (u8)(v >> 8), p[3] = (u8)v;
	return p + 4;
}

/* The reference: the same keys by index, the same arithmetic, into the block. */
void s_plainLoop(const Keys &k, std::vector<u8> &block, size_t header)
{
	// Starting at the largest s32 lets the first key of each axis replace it, whatever its value.
	std::vector<s32> bases(kParts * 3, 2147483647);
	u8 *p = block.data() + header;
	// A base is the smallest value over all frames, known only after the last one. This pass
	// therefore parks the translations in host byte order and writes the angles in final form; the
	// second pass finishes the translations.
	for (int f = 0; f < kFrames; f++) {
		for (int part = 0; part < kParts; part++) {
			const float *t = &k.trans[((size_t)part * kFrames + f) * 3];
			for (int a = 0; a < 3; a++) {
				const s32 m = floatToMilliS32(t[a]);
				bases[part * 3 + a] = m < bases[part * 3 + a] ? m : bases[part * 3 + a];
				memcpy(p, &m, 4);
				p += 4;
			}
			const float *q = &k.quats[((size_t)part * kFrames + f) * 4];
			f32 e[3];
			quatToEuler(q[0], q[1], q[2], q[3], &e[0], &e[1], &e[2]);
			for (f32 v : e) {
				u32 bits;
				memcpy(&bits, &v, 4);
				p = s_be32(p, bits);
			}
		}
	}
	p = block.data() + header;
	for (int f = 0; f < kFrames; f++) {
		for (int part = 0; part < kParts; part++) {
			for (int a = 0; a < 3; a++) {
				s32 m;
				memcpy(&m, p, 4);
				// The base is the minimum, so the difference is never negative: with base -3500, a
				// key of 1200 is stored as 4700.
				p = s_be32(p, (u32)(m - bases[part * 3 + a]));
			}
			// Steps over the three angle words, which the first pass already stored big-endian.
			p += 12;
		}
	}
}

void BM_AnimationClip512Channels1000Frames(benchmark::State &state)
{
	// Static, because the library may call this function several times while it settles on an
	// iteration count; the keys and the file are built once, outside the timed loop.
	static const Keys keys = s_keys();
	static const std::string glb = s_glb(keys);
	gltf_animation_clip *clip = (gltf_animation_clip *)calloc(1, sizeof(gltf_animation_clip));
	if (!parseGltfLikeAnimationClip("bench.glb", glb.data(), glb.size(), clip) || clip->channel_count != 512) {
		state.SkipWithError(clip->info.error);
		gltfAnimationClipFree(clip);
		free(clip);
		return;
	}
	// 16 bytes of header per part, then 24 bytes per part and frame (three translation and three
	// angle words): 4,096 + 6,144,000 = 6,148,096 bytes, which the payload's size must equal.
	std::vector<u8> reference(16 * kParts + (size_t)kFrames * 24 * kParts);
	double plain = 0, total = 0;
	u32 size = 0;
	for (auto _ : state) {
		auto t0 = std::chrono::steady_clock::now();
		s_plainLoop(keys, reference, 16 * kParts);
		benchmark::DoNotOptimize(reference.data());
		plain += s_since(t0);
		animtableentry row;
		void *block = nullptr;
		t0 = std::chrono::steady_clock::now();
		const s32 ok = gltfBuildAnimationClipPayload(clip, kFrames, &row, &block, &size);
		total += s_since(t0);
		benchmark::DoNotOptimize(block);
		// Besides the size, this compares the three angle words of part 0 in frame 0, which lie 12
		// bytes past the header, behind that part's translation.
		if (!ok || size != reference.size() || memcmp((u8 *)block + 16 * kParts + 12, reference.data() + 16 * kParts + 12, 12) != 0) {
			modAssetCompilerFreeAnimationClip(block);
			state.SkipWithError("payload failed or differs from the plain loop");
			break;
		}
		modAssetCompilerFreeAnimationClip(block);
	}
	gltfAnimationClipFree(clip);
	free(clip);
	const double n = (double)state.iterations();
	state.counters["bytes"] = size;
	state.counters["plain_ms"] = plain / n * 1e3;
	state.counters["payload_ms"] = total / n * 1e3;
	state.counters["ratio"] = total / plain;
	state.counters["goal_ratio_max"] = 2.0;
	benchrow::fromCounters(state, "clip 512 channels x 1000 frames", "animation clip payload, 512 channels, 1,000 frames",
		"payload_ms", "ms", "plain loop over the same keys", "plain_ms", 2.0);
}

} // namespace

BENCHMARK(BM_AnimationClip512Channels1000Frames)->Unit(benchmark::kMillisecond)->MinTime(1.0);
