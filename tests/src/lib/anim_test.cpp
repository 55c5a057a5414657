#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "lib/anim.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"

using namespace qvtest;

namespace {

bool logHas(const char *needle, s32 since)
{
	for (s32 i = since; i < sysLogRingGetCount(); i++) {
		const char *line = sysLogRingGetLine(i);
		if (line && strstr(line, needle)) {
			return true;
		}
	}
	return false;
}

/* Runs body in this (child) process with a one-second alarm and exits 0
 * when it holds: a crash, a hang or a failed check fails the test. */
[[noreturn]] void probe(const std::function<bool()> &body)
{
	alarm(1);
	_exit(body() ? 0 : 3);
}

std::vector<u8> &heap()
{
	static std::vector<u8> h(64u << 20);
	return h;
}

/* Installs a built segment as the animation segment and builds the tables from it. */
class Anims : public ::testing::Test {
protected:
	void SetUp() override
	{
		static bool carved = false;
		if (!carved) {
			mempSetHeap(heap().data(), (u32)heap().size());
			carved = true;
		}
		mempResetPool(MEMPOOL_PERMANENT);
		g_Vars.thisframestart240 = 0;
	}

	void install(AnimSegmentBuilder &builder)
	{
		m_seg = builder.build();
		// The console segment is followed by padding; copies round up to 16 bytes.
		m_bytes = m_seg.bytes;
		m_bytes.resize(m_bytes.size() + 64, 0);
		_animationsSegmentRomStart = m_bytes.data();
		_animationsTableRomStart = m_bytes.data() + m_seg.tableOffset;
		_animationsTableRomEnd = m_bytes.data() + m_seg.tableOffset + m_seg.tableLength;
		animsInit();
		for (size_t i = 0; i < m_seg.external.size(); i++) {
			if (!m_seg.external[i].empty()) {
				g_AnimReplacements[i] = m_seg.external[i].data();
				g_AnimReplacementLens[i] = (u32)m_seg.external[i].size();
			}
		}
	}

	void installExternalDecodeAnim();

	AnimSegment m_seg;
	std::vector<u8> m_bytes;
};

AnimDesc emptyAnim()
{
	return AnimDesc{};
}

/* One part: 16-bit translation (x 3 bits at base 0x10, y 8 bits, z 16 bits) and rotation (framelen 12). */
AnimDesc decodeAnim()
{
	AnimDesc s;
	s.framelen = 12;
	AnimPartHeader p;
	p.flags = 0x03;
	p.trans16[0] = {0x0010, 3};
	p.trans16[1] = {0x0000, 8};
	p.trans16[2] = {0x1000, 16};
	p.rot16[0] = {0x0100, 4};
	p.rot16[1] = {0x0200, 8};
	p.rot16[2] = {0x0000, 0};
	s.parts.push_back(p);
	AnimPartFrame f;
	f.trans[0] = 0b111;       // -1 after sign extension: 0x10 - 1 = 15
	f.trans[1] = 0x80;        // -128
	f.trans[2] = 0x0234;      // 16 bits: no sign extension, 0x1234
	f.rot[0] = 0b1010;        // (0x100 + 10) << 4 = 0x10A0
	f.rot[1] = 0x10;          // (0x200 + 16) << 4 = 0x2100
	s.frames.push_back({f});
	return s;
}

TEST_F(Anims, CacheSizesFromTheLargestRows)
{
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	AnimDesc big = decodeAnim();
	big.headerLenOverride = 50;
	big.bytesPerFrameOverride = 30;
	big.frames.clear();
	b.add(big);
	s32 since = sysLogRingGetCount();
	install(b);
	EXPECT_EQ(g_AnimMaxHeaderLength, 96);
	EXPECT_EQ(g_AnimMaxBytesPerFrame, 64);
	EXPECT_EQ(animGetNumAnimations(), 2);
	EXPECT_EQ(animGetTotalCount(), 34);
	EXPECT_TRUE(logHas("ANIM.CUSTOM: ROM anim count 2 != ANIM_END 1207; custom slots may collide", since));
	// The custom rows are empty.
	EXPECT_EQ(g_Anims[2].numframes, 0);
	EXPECT_EQ(g_Anims[33].data, 0u);
}

TEST_F(Anims, DecodesFieldsOfOneFrame)
{
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(decodeAnim());
	install(b);

	animLoadHeader(1);
	u8 slot = animLoadFrame(1, 0);
	coord rot, t, s;
	animGetRotTranslateScale(0, 0, NULL, 1, slot, &rot, &t, &s);
	EXPECT_EQ(t.x, 15);
	EXPECT_EQ(t.y, -128);
	EXPECT_EQ(t.z, 0x1234);
	EXPECT_FLOAT_EQ(rot.x, 0x10A0 * 6.282185f / 65536);
	EXPECT_FLOAT_EQ(rot.y, 0x2100 * 6.282185f / 65536);
	EXPECT_EQ(rot.z, 0);
	EXPECT_EQ(s.x, 1);
	EXPECT_EQ(s.z, 1);

	// A part beyond the header: no rotation or translation, unit scale.
	animGetRotTranslateScale(3, 0, NULL, 1, slot, &rot, &t, &s);
	EXPECT_EQ(rot.x, 0);
	EXPECT_EQ(t.z, 0);
	EXPECT_EQ(s.y, 1);
}

TEST_F(Anims, DecodesWideAndFloatFieldsAndCameraValues)
{
	AnimDesc s;
	AnimPartHeader p0;
	p0.flags = 0x20 | 0x10 | 0x80 | 0x40;
	p0.trans32[0] = {10, 1000};
	p0.trans32[1] = {0, (uint32_t)-2500};
	p0.trans32[2] = {4, 0};
	p0.cam = {7, 60000};
	AnimPartHeader p1;
	p1.flags = 0x08 | 0x01; // four-field translation, skipped
	for (auto &f : p1.four) f = {0, 5};
	for (auto &f : p1.rot16) f = {0, 16};
	s.parts = {p0, p1};
	AnimPartFrame f0;
	f0.trans[0] = 500;
	f0.trans[2] = 9;
	f0.rotf[0] = 0.5f;
	f0.rotf[1] = 1.0f;
	f0.rotf[2] = 0;
	f0.cam = 100;
	f0.scale[0] = 2;
	f0.scale[1] = 3;
	f0.scale[2] = 4;
	AnimPartFrame f1;
	f1.four[0] = 31;
	f1.rot[0] = 0x4000;
	f1.rot[1] = 0x0100;
	f1.rot[2] = 0;
	s.frames.push_back({f0, f1});

	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(s);
	install(b);
	animLoadHeader(1);
	u8 slot = animLoadFrame(1, 0);

	coord rot, t, sc;
	animGetRotTranslateScale(0, 0, NULL, 1, slot, &rot, &t, &sc);
	EXPECT_FLOAT_EQ(t.x, 1.5f);
	EXPECT_FLOAT_EQ(t.y, -2.5f);
	EXPECT_FLOAT_EQ(t.z, 0.009f);
	EXPECT_EQ(rot.x, 0.5f);
	EXPECT_EQ(rot.y, 1.0f);
	EXPECT_EQ(sc.x, 2);
	EXPECT_EQ(sc.y, 3);
	EXPECT_EQ(sc.z, 4);
	EXPECT_FLOAT_EQ(animGetCameraValue(0, 1, slot), 60.1f);
	EXPECT_EQ(animGetCameraValue(1, 1, slot), 0);

	animGetRotTranslateScale(1, 0, NULL, 1, slot, &rot, &t, &sc);
	EXPECT_EQ(t.x, 0);
	EXPECT_FLOAT_EQ(rot.x, 0x4000 * 6.282185f / 65536);
	EXPECT_FLOAT_EQ(rot.y, 0x0100 * 6.282185f / 65536);

	// Flipped: the mirrored part, y and z angles turned the other way (0 stays 0).
	u8 things[2][2] = {{0, 1}, {1, 0}};
	skeleton skel = {0, 2, things};
	animGetRotTranslateScale(0, 1, &skel, 1, slot, &rot, &t, &sc);
	EXPECT_FLOAT_EQ(rot.x, 0x4000 * 6.282185f / 65536);
	EXPECT_FLOAT_EQ(rot.y, (0x10000 - 0x0100) * 6.282185f / 65536);
	EXPECT_EQ(rot.z, 0);
	animGetRotTranslateScale(1, 1, &skel, 1, slot, &rot, &t, &sc);
	EXPECT_FLOAT_EQ(rot.y, 6.282185f - 1.0f);
	EXPECT_EQ(rot.z, 0);
}

TEST_F(Anims, SameFrameTwiceIsOneCopy)
{
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(decodeAnim());
	install(b);
	animLoadHeader(1);
	u8 a = animLoadFrame(1, 0);
	u8 before = g_AnimFrameBytes[a][0];
	m_bytes[m_seg.rows[1].data + m_seg.rows[1].headerlen] ^= 0xff;
	u8 again = animLoadFrame(1, 0);
	EXPECT_EQ(a, again);
	EXPECT_EQ(g_AnimFrameBytes[again][0], before);
}

TEST_F(Anims, LeastRecentlyUsedHeaderIsEvicted)
{
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	for (int i = 0; i < 41; i++) {
		b.add(decodeAnim());
	}
	install(b);

	for (s16 n = 1; n <= 40; n++) {
		g_Vars.thisframestart240 = n * 4;
		animLoadHeader(n);
	}
	g_Vars.thisframestart240 = 400;
	animLoadHeader(1); // animation 1 is used again; 2 is now the oldest
	u8 slotOf2 = g_AnimToHeaderSlot[2];
	g_Vars.thisframestart240 = 404;
	animLoadHeader(41);
	EXPECT_EQ(g_AnimToHeaderSlot[2], 0xff);
	EXPECT_EQ(g_AnimToHeaderSlot[41], slotOf2);
	EXPECT_NE(g_AnimToHeaderSlot[1], 0xff);
	EXPECT_NE(g_AnimToHeaderSlot[3], 0xff);
}

TEST_F(Anims, FullFrameCacheReusesTheOldestSlot)
{
	AnimDesc s = decodeAnim();
	s.frames.assign(40, s.frames[0]);
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(s);
	install(b);
	animLoadHeader(1);
	for (s32 f = 0; f < 32; f++) {
		EXPECT_EQ(animLoadFrame(1, f), f);
	}
	// Every slot is born: the next load still ends, in the oldest slot.
	EXPECT_EQ(animLoadFrame(1, 32), 0);
	animForgetFrameBirths();
	EXPECT_EQ(animLoadFrame(1, 33), 1);
}

TEST_F(Anims, CutFramesRemapAndSkip)
{
	AnimDesc s = decodeAnim();
	s.frames.assign(10, s.frames[0]);
	for (int i = 0; i < 10; i++) s.frames[i][0].rot[1] = (uint32_t)i;
	s.cutRanges = {{5, 7}, {12, 12}};
	s.skippedFrames = {2, 9};
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(s);
	install(b);
	ASSERT_EQ(g_Anims[1].numframes, 14);
	ASSERT_TRUE(g_Anims[1].flags & ANIMFLAG_HASCUTS);
	animLoadHeader(1);

	struct { s32 apparent, remapped, loadResult, loadFrame; } cases[] = {
		{0, 0, 1, 0}, {4, 4, 1, 4}, {5, -1, 0, 5}, {7, -1, 0, 5}, {8, 5, 1, 5}, {11, 8, 1, 8},
		{12, -1, 0, 9}, {13, 9, 1, 9},
	};
	for (auto &c : cases) {
		SCOPED_TRACE(c.apparent);
		EXPECT_EQ(animGetRemappedFrame(1, c.apparent), c.remapped);
		s32 frame = -99;
		EXPECT_EQ(animRemapFrameForLoad(1, c.apparent, &frame), c.loadResult);
		EXPECT_EQ(frame, c.loadFrame);
	}

	EXPECT_EQ(animIsFrameCutSkipped(1, 2), 1);
	EXPECT_EQ(animIsFrameCutSkipped(1, 9), 1);
	EXPECT_EQ(animIsFrameCutSkipped(1, 5), 0);

	// Loading apparent frame 8 reads stored frame 5.
	u8 slot = animLoadFrame(1, 8);
	coord rot, t, sc;
	animGetRotTranslateScale(0, 0, NULL, 1, slot, &rot, &t, &sc);
	EXPECT_FLOAT_EQ(rot.y, ((0x200 + 5) << 4) * 6.282185f / 65536);
}

TEST_F(Anims, SkippedListWithoutRanges)
{
	AnimDesc s = decodeAnim();
	s.skippedFrames = {3};
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(s);
	install(b);
	animLoadHeader(1);
	EXPECT_EQ(animIsFrameCutSkipped(1, 3), 1);
	EXPECT_EQ(animIsFrameCutSkipped(1, 0), 0);
	EXPECT_EQ(animGetRemappedFrame(1, 3), 3);
}

TEST_F(Anims, PositionAndAngleAsIntegers)
{
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(decodeAnim());
	install(b);

	s16 t[3] = {9, 9, 9};
	var8005f014[1] = 77;
	EXPECT_EQ(animGetPosAngleAsInt(0, 0, NULL, 1, 0, t, 1), 0);
	EXPECT_EQ(t[0], 0);
	EXPECT_EQ(t[1], 0);
	EXPECT_EQ(t[2], 77);
	EXPECT_EQ(g_AnimToHeaderSlot[1], 0xff); // the caches are not touched

	// The first rotation field as a signed value plus its base, without the precision shift.
	EXPECT_EQ(animGetPosAngleAsInt(0, 0, NULL, 1, 0, t, 0), (u16)(0x100 - 6));
	EXPECT_EQ(t[0], 15);
	EXPECT_EQ(t[1], -128);
	EXPECT_EQ(t[2], 0x1234);

	u8 things[1][2] = {{0, 0}};
	skeleton skel = {0, 1, things};
	EXPECT_EQ(animGetPosAngleAsInt(0, 1, &skel, 1, 0, t, 0), (u16)(0x10000 - (0x100 - 6)));
	EXPECT_EQ(t[0], -15);

	coord ft;
	f32 angle = animGetTranslateAngle(0, 0, NULL, 1, 0, &ft, 0);
	EXPECT_FLOAT_EQ(angle, (0x100 - 6) * 6.282185f / 65536);
	EXPECT_EQ(ft.y, -128);
}

/* Part 0's translation in a frame of an animation, header and frame loaded. */
coord translationAt(s16 animnum, s32 framenum)
{
	animLoadHeader(animnum);
	u8 slot = animLoadFrame(animnum, framenum);
	coord rot, t, sc;
	animGetRotTranslateScale(0, 0, NULL, animnum, slot, &rot, &t, &sc);
	return t;
}

/* Animation 1 decodes from a replacement block, as a mod's does. */
void Anims::installExternalDecodeAnim()
{
	AnimDesc s = decodeAnim();
	s.external = true;
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(s);
	install(b);
}

TEST_F(Anims, ReplacementDataAndCustomRows)
{
	installExternalDecodeAnim();
	ASSERT_EQ(g_Anims[1].data, 0xFFFFFFFFu);

	animLoadHeader(1);
	u8 slot = animLoadFrame(1, 0);
	coord rot, t, sc;
	animGetRotTranslateScale(0, 0, NULL, 1, slot, &rot, &t, &sc);
	EXPECT_EQ(t.z, 0x1234);
	EXPECT_EQ(g_AnimFrameBytes[slot], m_seg.external[1].data() + g_Anims[1].headerlen);

	// A custom row after the counted ones, filled the way the catalog does.
	s16 custom = (s16)(animGetNumAnimations() + 3);
	g_Anims[custom] = g_Anims[1];
	g_AnimReplacements[custom] = m_seg.external[1].data();
	g_AnimReplacementLens[custom] = (u32)m_seg.external[1].size();
	EXPECT_EQ(animHasFrames(custom), 1);
	EXPECT_EQ(translationAt(custom, 0).x, 15);
}

TEST(AnimBits, ReadsEveryWidthAtEveryOffsetMostSignificantBitFirst)
{
	// Against a bit-by-bit reading of the same bytes; the storage ends right
	// after the last bit read, so a read of a byte too many is caught.
	std::vector<u8> bytes(16);
	for (size_t i = 0; i < bytes.size(); i++) {
		bytes[i] = (u8)(i * 0x9d + 0x3b);
	}
	for (u32 count = 0; count <= 40; count++) {
		for (u32 offset = 0; offset + (count < 32 ? count : 32) <= 96; offset++) {
			const u32 n = count < 32 ? count : 32;
			std::vector<u8> exact(bytes.begin(), bytes.begin() + (offset + n + 7) / 8);
			u32 want = 0;
			for (u32 i = 0; i < n; i++) {
				const u32 bit = offset + i;
				want = (want << 1) | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1);
			}
			ASSERT_EQ((u32)animReadBits(exact.data(), (u8)count, offset), want) << count << " bits at " << offset;
		}
	}
}

TEST_F(Anims, ShortReplacementBlockIsRefused)
{
	// A replacement block shorter than its row's header and frames: the row
	// reads nothing from it (one warning), in a child that must end within
	// a second; a block of the full length still plays.
	installExternalDecodeAnim();
	const std::vector<u8> full = m_seg.external[1];
	ASSERT_EQ(full.size(), g_Anims[1].headerlen + (size_t)g_Anims[1].numframes * g_Anims[1].bytesperframe);

	for (size_t cut : {full.size() - 1, (size_t)g_Anims[1].headerlen, (size_t)1}) {
		auto body = [&] {
			// Exactly the short bytes, so a read past them is caught.
			std::vector<u8> shortblock(full.begin(), full.begin() + (long)cut);
			g_AnimReplacements[1] = shortblock.data();
			g_AnimReplacementLens[1] = (u32)cut;
			s32 since = sysLogRingGetCount();
			return translationAt(1, g_Anims[1].numframes - 1).z == 0
				&& logHas("ANIM: replacement block shorter than its header and frames, refused (anim 1", since);
		};
		EXPECT_EXIT(probe(body), ::testing::ExitedWithCode(0), "")
			<< cut << " bytes";
	}

	g_AnimReplacements[1] = m_seg.external[1].data();
	g_AnimReplacementLens[1] = (u32)full.size();
	EXPECT_EQ(translationAt(1, 0).z, 0x1234);
}

TEST_F(Anims, OutsideNumbersAndDataAreRefused)
{
	AnimDesc bad = decodeAnim();
	bad.dataOverride = 0x00F00000; // far past the segment
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(decodeAnim());
	b.add(bad);
	install(b);

	s32 since = sysLogRingGetCount();
	for (s16 n : {(s16)-1, (s16)(animGetTotalCount()), (s16)30000}) {
		animLoadHeader(n);
		u8 slot = animLoadFrame(n, 0);
		coord rot, t, sc;
		animGetRotTranslateScale(0, 0, NULL, n, slot, &rot, &t, &sc);
		EXPECT_EQ(t.x, 0);
		EXPECT_EQ(sc.x, 1);
		EXPECT_EQ(animGetNumFrames(n), 0);
		EXPECT_EQ(animHasFrames(n), 0);
	}
	EXPECT_TRUE(logHas("ANIM: animation number outside the table", since));

	animLoadHeader(2);
	u8 slot = animLoadFrame(2, 0);
	coord rot, t, sc;
	animGetRotTranslateScale(0, 0, NULL, 2, slot, &rot, &t, &sc);
	EXPECT_EQ(t.x, 0);
	EXPECT_EQ(rot.x, 0);
	EXPECT_TRUE(logHas("outside the animation segment", since));

	// A frame number past the animation reads as an empty frame.
	animLoadHeader(1);
	slot = animLoadFrame(1, 500);
	animGetRotTranslateScale(0, 0, NULL, 1, slot, &rot, &t, &sc);
	EXPECT_EQ(t.z, 0x1000); // base only
}

TEST_F(Anims, TruncatedHeaderStopsTheWalk)
{
	AnimDesc s = decodeAnim();
	s.parts.push_back(animPartTR(4, 4));
	s.frames[0].push_back(AnimPartFrame{});
	s.headerLenOverride = 22; // the second record (19 bytes) does not fit
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(s);
	install(b);
	animLoadHeader(1);
	u8 slot = animLoadFrame(1, 0);
	coord rot, t, sc;
	t.x = 5;
	animGetRotTranslateScale(1, 0, NULL, 1, slot, &rot, &t, &sc);
	EXPECT_EQ(t.x, 0);
	EXPECT_EQ(sc.x, 1);
}

TEST_F(Anims, StageResetRestoresTheStartupTable)
{
	AnimSegmentBuilder b;
	b.add(emptyAnim());
	b.add(decodeAnim());
	install(b);
	animtableentry *rom = g_Anims;
	static animtableentry other[40];
	g_Anims = other;
	g_NumAnimations = 5;
	g_AnimHostEnabled = 1;
	animsReset();
	EXPECT_EQ(g_Anims, rom);
	EXPECT_EQ(g_NumAnimations, 2);
	EXPECT_EQ(g_AnimHostEnabled, 0);
}

TEST(AnimBits, ReadsMostSignificantFirstAcrossBytes)
{
	u8 data[] = {0b10110011, 0b01011100, 0xff, 0x00};
	EXPECT_EQ(animReadBits(data, 4, 0), 0b1011);
	EXPECT_EQ(animReadBits(data, 6, 6), 0b110101);
	EXPECT_EQ(animReadBits(data, 16, 8), 0x5cff);
	EXPECT_EQ(animReadBits(data, 0, 3), 0);
	EXPECT_EQ(animReadSignedShort(data, 3, 0), -3);   // 0b101
	EXPECT_EQ(animReadSignedShort(data, 3, 1), 3);    // 0b011
	EXPECT_EQ(animReadSignedShort(data, 16, 8), (s16)0x5cff);
}

} // namespace
