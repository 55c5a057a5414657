/*
 * Animation segments reach the table from the console data and from mods:
 * the table build, header and frame loads and every decoder must stay within
 * the data. Input: a 2-byte table length, then the segment, whose last
 * `length` bytes are the table block.
 */
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <stdint.h>
#include <string.h>
#include <vector>

#include "../fixtures/anim_fixture.h"
#include "../fixtures/fuzz_seeds.h"
#include "lib/anim.h"
#include "lib/memp.h"
#include "lib/vars.h"

#define SEED_TAG "anim"

static void s_writeSeed(const char *name, const std::vector<uint8_t> &bytes);

static void s_writeSeeds(void)
{
	using namespace qvtest;
	AnimSegmentBuilder b;
	b.add(AnimDesc{});
	AnimDesc s;
	s.framelen = 12;
	s.parts = {animPartTR(6, 12), animPartR(10)};
	AnimPartHeader wide;
	wide.flags = 0xF0;
	wide.trans32[0] = {8, 100};
	wide.cam = {5, 1000};
	s.parts.push_back(wide);
	AnimPartFrame f[3];
	f[0].trans[0] = 5;
	f[0].rot[1] = 100;
	f[1].rot[2] = 7;
	f[2].trans[0] = 3;
	f[2].cam = 9;
	s.frames = {{f[0], f[1], f[2]}, {f[0], f[1], f[2]}, {f[0], f[1], f[2]}};
	s.cutRanges = {{1, 2}};
	s.skippedFrames = {4};
	b.add(s);
	AnimDesc plain;
	plain.parts = {animPartR(16)};
	plain.frames = {{AnimPartFrame{}}};
	b.add(plain);
	AnimSegment seg = b.build();
	std::vector<uint8_t> input = {(uint8_t)seg.tableLength, (uint8_t)(seg.tableLength >> 8)};
	input.insert(input.end(), seg.bytes.begin(), seg.bytes.end());
	s_writeSeed("segment.bin", input);
}

static void s_writeSeed(const char *name, const std::vector<uint8_t> &bytes)
{
	fuzzseeds::writeSeed(name, bytes);
}

/* Run without a corpus folder, it starts from seeds written by the test builders (removed at exit). */
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, SEED_TAG, s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static std::vector<u8> heap(64u << 20);
	static bool carved = false;
	if (!carved) {
		mempSetHeap(heap.data(), (u32)heap.size());
		carved = true;
	}
	if (size < 2 || size > (1u << 18)) {
		return 0;
	}

	size_t tablelen = (size_t)(data[0] | (data[1] << 8));
	std::vector<u8> seg(data + 2, data + size);
	if (tablelen > seg.size()) {
		tablelen = seg.size();
	}
	seg.resize(seg.size() + 64, 0); // the segment is followed by padding, as the ROM import leaves it

	mempResetPool(MEMPOOL_PERMANENT);
	_animationsSegmentRomStart = seg.data();
	_animationsTableRomEnd = seg.data() + (size - 2);
	_animationsTableRomStart = _animationsTableRomEnd - tablelen;
	animsInit();

	u8 things[8][2] = {{1, 7}, {0, 6}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {6, 1}, {7, 0}};
	skeleton skel = {0, 8, things};
	s32 count = animGetTotalCount();
	// Mod rows get a replacement block: the input's tail from an offset the
	// row picks, in storage of exactly its length, so a read past the length
	// the block comes with is caught.
	std::vector<std::vector<u8>> blocks((size_t)count);
	for (s32 n = 0; n < count && n < 12; n++) {
		if (g_Anims[n].data == 0xFFFFFFFFu) {
			const size_t off = size > 2 ? ((size_t)n * 131) % (size - 2) : 0;
			blocks[(size_t)n].assign(data + 2 + off, data + size);
			g_AnimReplacements[n] = blocks[(size_t)n].data();
			g_AnimReplacementLens[n] = (u32)blocks[(size_t)n].size();
		}
	}
	for (s32 n = -1; n < count && n < 12; n++) {
		if (animIsValidNum(n) && g_Anims[n].data == 0xFFFFFFFFu && !g_AnimReplacements[n]) {
			continue; // the mods layer ends the program for a missing mod file
		}
		g_Vars.thisframestart240 += 4;
		animLoadHeader((s16)n);
		for (s32 f = -1; f < 3; f++) {
			u8 slot = animLoadFrame((s16)n, f);
			for (s32 part = 0; part < 6; part++) {
				coord rot, t, s;
				animGetRotTranslateScale(part, part & 1, &skel, (s16)n, slot, &rot, &t, &s);
				animGetCameraValue(part, (s16)n, slot);
			}
			s32 stored;
			animGetRemappedFrame((s16)n, f);
			animRemapFrameForLoad((s16)n, f, &stored);
			animIsFrameCutSkipped((s16)n, f);
		}
		s16 it[3];
		animGetPosAngleAsInt(1, 1, &skel, (s16)n, 0, it, 0);
		animForgetFrameBirths();
	}
	return 0;
}
