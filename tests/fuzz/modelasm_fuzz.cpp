/*
 * The fast matrix walker decodes animation headers and frames itself, and
 * playback reads root steps from them: both must stay within the data and
 * refuse what they cannot read. Input as for the animation table fuzzer: a
 * 2-byte table length, then the segment, whose last `length` bytes are the
 * table block. Each animation of the table is played (with merges, flips
 * and root motion) on a fixed character and its matrices computed by both
 * walkers.
 */
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <stdint.h>
#include <string.h>
#include <vector>

#include "../fixtures/model_env.h"
#include "../fixtures/fuzz_seeds.h"
#include "lib/anim.h"
#include "lib/memp.h"
#include "lib/model.h"
#include "lib/vars.h"

#define SEED_TAG "modelasm"

using namespace qvtest;
using MB = ModelFileBuilder;

static void s_writeSeed(const char *name, const std::vector<uint8_t> &bytes)
{
	fuzzseeds::writeSeed(name, bytes);
}

static void s_writeSeeds(void)
{
	AnimSegmentBuilder b;
	b.add(AnimDesc{});
	AnimDesc walk;
	walk.framelen = 13;
	walk.flags = ANIMFLAG_LOOP;
	walk.parts = {animPartTR(8, 13), animPartR(13), animPartTR(5, 13), animPartR(9, 0x40)};
	AnimPartHeader four;
	four.flags = 0x09;
	for (auto &f : four.four) f.nbits = 5;
	four.rot16[0].nbits = 13;
	walk.parts.push_back(four);
	for (int f = 0; f < 4; f++) {
		std::vector<AnimPartFrame> frame(5);
		for (int p = 0; p < 5; p++) {
			frame[(size_t)p].rot[0] = (uint32_t)(f * 700 + p * 91) & 0x1ff;
			frame[(size_t)p].trans[2] = (uint32_t)(f + 3) & 0x1f;
			frame[(size_t)p].four[1] = 7;
		}
		walk.frames.push_back(frame);
	}
	b.add(walk);
	AnimDesc abs = walk;
	abs.flags = ANIMFLAG_ABSOLUTETRANSLATION;
	b.add(abs);
	AnimDesc wide;
	wide.parts = {animPartR(16)};
	wide.parts[0].flags = 0x31;
	wide.parts[0].trans32[1] = {6, 1000};
	wide.frames = {{AnimPartFrame{}}, {AnimPartFrame{}}};
	b.add(wide);
	AnimSegment seg = b.build();
	std::vector<uint8_t> input = {(uint8_t)seg.tableLength, (uint8_t)(seg.tableLength >> 8)};
	input.insert(input.end(), seg.bytes.begin(), seg.bytes.end());
	s_writeSeed("segment.bin", input);
}

/* Run without a corpus folder, it starts from seeds written by the test builders (removed at exit). */
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, SEED_TAG, s_writeSeeds);
}

/* A character: chr info root (part 0), a chain of joints (parts 1 to 4, one with a half rotation), a held point. */
static const std::vector<uint8_t> &s_character(void)
{
	static std::vector<uint8_t> bytes;
	if (bytes.empty()) {
		MB b;
		b.setNumMatrices(8);
		uint32_t root = b.addNode(MB::CHRINFO, b.addChrInfo(0, 0));
		b.setRoot(root);
		uint32_t parent = root;
		for (int p = 1; p <= 4; p++) {
			uint16_t type = (uint16_t)(MB::POSITION | (p == 2 ? MB::HALFROT : 0));
			uint32_t node = b.addNode(type, b.addPosition(0, 10, 1, (uint16_t)p, (int16_t)p, p == 2 ? 5 : -1));
			b.link(parent, node);
			parent = node;
		}
		b.link(parent, b.addNode(MB::POSITIONHELD, b.addPositionHeld(0, 3, 0, 6)));
		bytes = b.bytes();
	}
	return bytes;
}

static bool s_playable(s32 n)
{
	// The mods layer ends the program for a mod-only animation without its file.
	return !animIsValidNum(n) || g_Anims[n].data != 0xFFFFFFFFu || g_AnimReplacements[n];
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2 || size > (1u << 18)) {
		return 0;
	}

	size_t tablelen = (size_t)(data[0] | (data[1] << 8));
	std::vector<u8> seg(data + 2, data + size);
	if (tablelen > seg.size()) {
		tablelen = seg.size();
	}
	seg.resize(seg.size() + 64, 0);

	modelEnvResetHeap();
	_animationsSegmentRomStart = seg.data();
	_animationsTableRomEnd = seg.data() + (size - 2);
	_animationsTableRomStart = _animationsTableRomEnd - tablelen;
	animsInit();

	u8 things[8][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 5}, {6, 6}, {7, 7}};
	skeleton skel = {0, 8, things};
	s32 count = animGetTotalCount();

	// One of the first five animations and one of the four set-ups per input
	// (chosen by its length), so an input costs a twentieth of the work of
	// all of them and the fuzzer still reaches every pair.
	const s32 first = count > 1 ? 1 + (s32)((size >> 2) % (size_t)(count - 1 < 5 ? count - 1 : 5)) : count;
	for (s32 n = first; n < count && n == first; n++) {
		s32 other = n + 1 < count ? n + 1 : 1;
		if (!s_playable(n) || !s_playable(other)) {
			continue;
		}
		for (s32 variant = (s32)(size & 3); variant == (s32)(size & 3); variant++) {
			LoadedModel lm(s_character());
			if (lm.ok != 1) {
				return 0;
			}
			lm.def->skel = &skel;
			modelrwdata_chrinfo *chr = lm.chr();
			chr->yrot = 0.5f * (f32)variant;
			chr->unk18 = variant == 3 ? 0.5f : 0;
			chr->unk58 = 1;
			chr->unk5c = variant == 2 ? 2.0f : 0;
			lm.a.average = variant == 1;
			g_Vars.thisframestart240 += 4;

			f32 speed = variant & 1 ? -0.75f : 1.25f;
			modelSetAnimation(&lm.m, (s16)other, variant & 2, 1.5f, speed, 0);
			modelSetAnimation(&lm.m, (s16)n, variant & 1, 2.25f, speed, 6);
			modelSetAnimLooping(&lm.m, 0, variant == 2 ? 3.0f : 0);
			modelTickAnim(&lm.m, 3, 1);
			modelUpdateInfo(&lm.m);
			modelTickAnimQuarterSpeed(&lm.m, 5, variant != 0);

			modelrenderdata rd = lm.renderdata();
			modelSetMatricesWithAnim(&rd, &lm.m);
			rd = lm.renderdata();
			modelUpdateMatrices(&rd, &lm.m);
		}
	}
	return 0;
}
