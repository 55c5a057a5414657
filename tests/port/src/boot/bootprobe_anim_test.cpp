// The animation probe's sampling of the first two frames: parts that differ
// from the identity and parts that move between the frames, on animations
// built by the test's own segment builder.
#include <gtest/gtest.h>

#include <vector>

#include "anim_fixture.h"
#include "args_fixture.h"
#include "boot.h"
#include "boot/bootprobe_internal.h"
#include "lib/anim.h"
#include "lib/memp.h"
#include "lib/vars.h"

using namespace qvtest;

namespace {

// Part 0 moves in x between the frames; part 1 stands still away from the
// origin; part 2 is stored but stays at the identity.
AnimDesc twoFrames(bool second)
{
	AnimDesc s;
	for (s32 p = 0; p < 3; p++) {
		AnimPartHeader h;
		h.flags = 0x02;
		h.trans16[0] = { (u16)(p == 1 ? 40 : 0), 8 };
		h.trans16[1] = { 0, 0 };
		h.trans16[2] = { 0, 0 };
		s.parts.push_back(h);
	}
	AnimPartFrame still;
	AnimPartFrame moved;
	moved.trans[0] = 5;
	s.frames.push_back({ still, still, still });
	if (second) {
		s.frames.push_back({ moved, still, still });
	}
	return s;
}

class BootProbeAnim : public ::testing::Test {
protected:
	void SetUp() override
	{
		static std::vector<u8> heap(64u << 20);
		mempSetHeap(heap.data(), (u32)heap.size());
		mempResetPool(MEMPOOL_PERMANENT);
		g_Vars.thisframestart240 = 0;
		AnimSegmentBuilder b;
		b.add(twoFrames(true));
		b.add(twoFrames(false));
		m_seg = b.build();
		m_bytes = m_seg.bytes;
		m_bytes.resize(m_bytes.size() + 64, 0);
		_animationsSegmentRomStart = m_bytes.data();
		_animationsTableRomStart = m_bytes.data() + m_seg.tableOffset;
		_animationsTableRomEnd = m_bytes.data() + m_seg.tableOffset + m_seg.tableLength;
	}
	AnimSegment m_seg;
	std::vector<u8> m_bytes;
};

// The engine registers its operations when the program starts.
const boot_anim_probe_ops *engineOps()
{
	return bootDebugGetAnimationProbeForTests();
}

TEST_F(BootProbeAnim, CountsPartsAwayFromIdentityAndPartsThatMove)
{
	const boot_anim_probe_ops *ops = engineOps();
	ASSERT_NE(nullptr, ops);
	g_Anims = nullptr;
	EXPECT_EQ(0, ops->table_loaded());
	animsInit();
	EXPECT_EQ(1, ops->table_loaded());
	EXPECT_EQ(2 + ANIM_NUM_CUSTOM, ops->total_count());

	boot_anim_sample_t s = {};
	ops->sample(0, &s);
	EXPECT_EQ(2, s.frames);
	EXPECT_EQ(g_Anims[0].bytesperframe, s.bytes_per_frame);
	EXPECT_EQ(g_Anims[0].headerlen, s.header_len);
	EXPECT_EQ(g_Anims[0].data, s.data);
	EXPECT_NE(s.frame0_slot, s.frame1_slot);
	EXPECT_EQ(128, s.sampled_parts);
	EXPECT_EQ(2, s.non_default_parts);
	EXPECT_EQ(1, s.changed_parts);

	// One frame: the same frame twice, so nothing moves.
	ops->sample(1, &s);
	EXPECT_EQ(1, s.frames);
	EXPECT_EQ(s.frame0_slot, s.frame1_slot);
	EXPECT_EQ(1, s.non_default_parts);
	EXPECT_EQ(0, s.changed_parts);
}

TEST_F(BootProbeAnim, AnimationProbesRunOnceTheTableExists)
{
	Args args({ "--debug-probe-animation-source", "mymod:run" });
	bootDebugResetProbesForTests();
	g_Anims = nullptr;
	bootArmDebugLoadCatalogAssets();
	EXPECT_EQ(1, bootDebugCatalogProbesNeedAnimationTable());
	EXPECT_EQ(0, bootApplyDeferredDebugLoadCatalogAssets());
	animsInit();
	EXPECT_EQ(0, bootDebugCatalogProbesNeedAnimationTable());
	EXPECT_EQ(1, bootApplyDeferredDebugLoadCatalogAssets());
	bootDebugResetProbesForTests();
}

} // namespace
