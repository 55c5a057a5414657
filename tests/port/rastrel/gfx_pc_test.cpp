#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "gbi_builder.h"
#include "gfx_pc_internal.h"
#include "gfx_recording_api.h"
#include "log_fixture.h"

using namespace gbi;

namespace {

class GfxPc : public testing::Test {
protected:
	void SetUp() override
	{
		gfxTestResetRenderer();
	}

	void run(DisplayList &dl)
	{
		gfx_run_dl(dl.data());
		gfx_flush();
	}
};

RGBA rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
	return {r, g, b, a};
}

bool same(const RGBA &x, const RGBA &y)
{
	return memcmp(&x, &y, sizeof(RGBA)) == 0;
}

// [SECTION] addresses

TEST_F(GfxPc, SegmentedAddressesResolveOnlyWithTagAndBase)
{
	static uint8_t base[0x100];
	segmentPointers[5] = (uintptr_t)base;
	struct {
		uintptr_t in;
		uintptr_t out;
	} cases[] = {
		{0x05000011, (uintptr_t)base + 0x10},     // tag bit, segment 5, offset without the tag
		{0x05000010, 0x05000010},                 // no tag: a host pointer
		{0x00000011, 0},                          // segment 0 is never resolved: odd names nothing
		{0x06000011, 0},                          // segment without a base names nothing
		{0x06000010, 0x06000010},                 // even: a host pointer, whatever its bits
		{0x15000021, (uintptr_t)base + 0x20},     // bits above 27 do not choose the segment
	};
	for (const auto &c : cases) {
		EXPECT_EQ((uintptr_t)seg_addr(c.in), c.out) << std::hex << c.in;
	}
}

/* Runs a probe in a child process that must end within a second and
 * report success: a crash, a hang or a failed check fails the test. */
void probe(const std::function<bool()> &body)
{
	EXPECT_EXIT(
		{
			alarm(1);
			_exit(body() ? 0 : 3);
		},
		testing::ExitedWithCode(0), "");
}

TEST_F(GfxPc, UnsetSegmentNamesNoDataInEveryHandler)
{
	// Segment 9 never gets a base; each command naming it is skipped with a
	// warning and the triangles after it still draw from the state before.
	static const Vtx v[3] = {vtx(0, 0, 0, 0), vtx(64, 0, 0, 0), vtx(0, 64, 0, 0)};
	static Col colours[1] = {col(10, 20, 30, 255)};
	static uint16_t texels[16];
	static uint8_t zimg[4], cimg[4];
	const uintptr_t unset = segAddr(9, 0x40);
	struct Case {
		const char *name;
		std::function<void(DisplayList &)> add;
		std::function<bool()> check;
	};
	const Case cases[] = {
		{"matrix", [&](DisplayList &dl) { dl.mtxAt(unset, GBI_MTX_LOAD | GBI_MTX_PUSH); },
			[] { return rsp.modelview_matrix_stack_size == 1 && rsp.modelview_matrix_stack[0][0][0] == 1.0f; }},
		{"vertices", [&](DisplayList &dl) { dl.vtxAt(0, 3, unset); },
			[] { return rsp.loaded_vertices[1].x != 0.0f; }},
		{"call", [&](DisplayList &dl) { dl.callAt(unset); }, [] { return true; }},
		// A branch to nowhere ends the list, as one to null does.
		{"branch", [&](DisplayList &dl) { dl.branchAt(unset).setEnvColor(99, 0, 0, 0); },
			[] { return rdp.env_color.r != 99 && gfxRecorder().count(GfxRecord::DRAW) == 0; }},
		{"move memory", [&](DisplayList &dl) { dl.moveMemAt(GBI_MV_L0, unset); }, [] { return true; }},
		{"colours", [&](DisplayList &dl) { dl.colAt(1, unset); },
			[] { return (const void *)rsp.vertex_colors == (const void *)colours; }},
		{"texture image", [&](DisplayList &dl) { dl.setTImgAt(0, 2, 1, unset).loadBlock(7, 0, 0, 15, 0); },
			[] { return rdp.texture_to_load.addr == (const uint8_t *)texels; }},
		{"texture cache", [&](DisplayList &dl) { dl.invalTexCacheAt(unset); }, [] { return true; }},
		{"depth image", [&](DisplayList &dl) { dl.setZImgAt(unset); },
			[] { return rdp.z_buf_address == (void *)zimg; }},
		{"colour image", [&](DisplayList &dl) { dl.setCImgAt(0, 2, 320, unset); },
			[] { return rdp.color_image_address == (void *)cimg; }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		probe([&] {
			LogMark mark;
			DisplayList dl;
			dl.setZImg(zimg).setCImg(0, 2, 320, cimg).colors(1, colours).setTImg(0, 2, 1, texels)
				.combine1(ccShade()).vertices(0, 3, v);
			c.add(dl);
			dl.tri1(0, 1, 2).endDl();
			gfx_run_dl(dl.data());
			gfx_flush();
			const bool branch = strcmp(c.name, "branch") == 0;
			return c.check() && (branch || gfxRecorder().count(GfxRecord::DRAW) == 1)
				&& mark.matching("names segment 9, which has no base; skipped").size() == 1;
		});
	}
}

TEST_F(GfxPc, RunawayListsSpendTheBudgetAndEnd)
{
	struct Case {
		const char *name;
		std::function<void(DisplayList &)> build;
	};
	const Case cases[] = {
		// Branches back to its own start for ever.
		{"self-branch", [](DisplayList &dl) { dl.setEnvColor(1, 2, 3, 4).branchAt(0).endDl(); }},
		// Calls itself twice: about 2^32 calls within the depth limit.
		{"doubly recursive calls", [](DisplayList &dl) { dl.callAt(0).callAt(0).endDl(); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		probe([&] {
			LogMark mark;
			DisplayList dl;
			c.build(dl);
			for (Gfx &g : dl.cmds) {
				if (((g.words.w0 >> 24) & 0xff) == GBI_DL) {
					g.words.w1 = ptr(dl.data());
				}
			}
			DisplayList root;
			root.call(dl.data()).setPrimColor(9, 9, 9, 9).endDl();
			gfx_run_dl(root.data());
			const bool abandoned = rdp.prim_color.r != 9
				&& mark.matching("command budget of the frame spent").size() == 1;
			// The next frame has its own budget.
			DisplayList next;
			next.setPrimColor(7, 7, 7, 7).endDl();
			gfx_run_dl(next.data());
			return abandoned && rdp.prim_color.r == 7;
		});
	}
}

TEST_F(GfxPc, BudgetCountsEveryCommandOfTheRootList)
{
	DisplayList sub;
	sub.setEnvColor(1, 1, 1, 1).setEnvColor(2, 2, 2, 2).endDl();
	DisplayList root;
	root.call(sub.data()).setPrimColor(3, 3, 3, 3).endDl();
	// call (1 + 1 for the call), three in the sub-list, then the colour.
	const uint32_t saved = gfx_dl_command_budget;
	for (uint32_t budget : {5u, 6u}) {
		gfx_dl_command_budget = budget;
		rdp.prim_color = {};
		run(root);
		EXPECT_EQ(rdp.prim_color.r, budget == 6 ? 3 : 0) << budget;
	}
	gfx_dl_command_budget = saved;
}

TEST_F(GfxPc, MoveWordSetsSegmentsAndIgnoresNumbersAbove15)
{
	static uint8_t a[16], b[16];
	DisplayList dl;
	dl.moveWord(GBI_MW_SEGMENT, 15 * 4, ptr(a)).moveWord(GBI_MW_SEGMENT, 16 * 4, ptr(b))
		.moveWord(GBI_MW_SEGMENT, 0xff * 4, ptr(b)).moveWord(GBI_MW_SEGMENT, 0x3fc, ptr(b)).endDl();
	run(dl);
	EXPECT_EQ(segmentPointers[15], (uint64_t)(uintptr_t)a);
	for (int i = 0; i < 15; i++) {
		EXPECT_EQ(segmentPointers[i], 0u) << i;
	}
}

TEST_F(GfxPc, SegmentedListsCallBranchAndReturn)
{
	// The root calls segment 3 + 0x10 (a sub-list), which branches through
	// segment 4 to a third list; that one's end returns to the root.
	DisplayList target;
	target.setFogColor(3, 3, 3, 3).endDl();
	DisplayList sub;
	sub.setEnvColor(1, 1, 1, 1).branchAt(segAddr(4, 0)).setEnvColor(99, 99, 99, 99).endDl();
	DisplayList root;
	root.segment(3, (uint8_t *)sub.data() - 0x10).segment(4, target.data()).callAt(segAddr(3, 0x10))
		.setPrimColor(7, 7, 7, 7).endDl().setPrimColor(50, 50, 50, 50);
	run(root);
	EXPECT_TRUE(same(rdp.env_color, rgba(1, 1, 1, 1)));
	EXPECT_TRUE(same(rdp.fog_color, rgba(3, 3, 3, 3)));
	EXPECT_TRUE(same(rdp.prim_color, rgba(7, 7, 7, 7)));
}

TEST_F(GfxPc, EndInsideSubListReturnsAfterTheCall)
{
	DisplayList sub;
	sub.setEnvColor(2, 2, 2, 2).endDl().setEnvColor(99, 99, 99, 99);
	DisplayList root;
	root.call(sub.data()).setPrimColor(1, 1, 1, 1).endDl();
	run(root);
	EXPECT_TRUE(same(rdp.env_color, rgba(2, 2, 2, 2)));
	EXPECT_TRUE(same(rdp.prim_color, rgba(1, 1, 1, 1)));
}

TEST_F(GfxPc, NullCallIsSkippedAndNullBranchEndsTheList)
{
	DisplayList sub;
	sub.setEnvColor(4, 4, 4, 4).branchAt(0).setEnvColor(99, 99, 99, 99).endDl();
	DisplayList root;
	root.callAt(0).call(sub.data()).setPrimColor(5, 5, 5, 5).endDl();
	run(root);
	EXPECT_TRUE(same(rdp.env_color, rgba(4, 4, 4, 4)));
	EXPECT_TRUE(same(rdp.prim_color, rgba(5, 5, 5, 5)));
}

TEST_F(GfxPc, CallsNestOnlyToTheDepthLimit)
{
	// A chain of lists, each recording its depth in the primitive colour and
	// calling the next; the last one calls itself.
	const int n = GFX_DL_MAX_DEPTH + 8;
	std::vector<DisplayList> lists(n);
	for (int i = 0; i < n; i++) {
		lists[i].setPrimColor((uint8_t)i, 0, 0, 0).callAt(0).setEnvColor((uint8_t)i, 0, 0, 0).endDl();
	}
	for (int i = 0; i < n; i++) {
		lists[i].cmds[1].words.w1 = ptr(lists[i + 1 < n ? i + 1 : i].data());
	}
	run(lists[0]);
	// Lists 0..limit ran; the deepest one's call was skipped and it went on.
	EXPECT_EQ(rdp.prim_color.r, GFX_DL_MAX_DEPTH);
	EXPECT_EQ(rdp.env_color.r, 0);

	DisplayList self;
	self.callAt(0).endDl();
	self.cmds[0].words.w1 = ptr(self.data());
	run(self); // ends instead of overflowing the stack
}

TEST_F(GfxPc, MultiCommandOpcodesConsumeTheirExtraCommands)
{
	// Each continuation word has opcode byte 0 (a matrix pop if it were
	// interpreted): the stack must keep its three entries.
	Mtx id = mtxIdentity();
	DisplayList dl;
	dl.mtx(&id, GBI_MTX_LOAD | GBI_MTX_PUSH).mtx(&id, GBI_MTX_LOAD | GBI_MTX_PUSH)
		.texRectWide(8, 8, 64, 64, 0, 0, 0, 1 << 10, 1 << 10)
		.fillRectWide(0, 0, 64, 64)
		.imageRect(0, 8, 8, 0, 0, 0, 0, 8, 8, 8, 8)
		.setPrimColor(9, 9, 9, 9).endDl();
	run(dl);
	EXPECT_EQ(rsp.modelview_matrix_stack_size, 3);
	EXPECT_TRUE(same(rdp.prim_color, rgba(9, 9, 9, 9)));
}

TEST_F(GfxPc, IgnoredOpcodesChangeNothing)
{
	DisplayList dl;
	dl.raw(op(0xb2), 0x12345678).raw(op(0xb3), 1).raw(op(0xb4), 2).setTexNum(0x123).pipeSync().loadSync()
		.tileSync().raw(op(0xe9), 0).raw(op(0xee), 0x55).endDl();
	static RSP rspBefore;
	static RDP rdpBefore;
	rspBefore = rsp;
	rdpBefore = rdp;
	run(dl);
	EXPECT_EQ(memcmp(&rspBefore, &rsp, sizeof(rsp)), 0);
	EXPECT_EQ(memcmp(&rdpBefore, &rdp, sizeof(rdp)), 0);
	EXPECT_TRUE(gfxRecorder().events.empty());
}

TEST_F(GfxPc, UnknownOpcodeIsFatalOrReported)
{
	DisplayList dl;
	dl.raw(op(0x02) | 0x1234, 0xabcd).endDl();
	EXPECT_EXIT(run(dl), testing::ExitedWithCode(1), "FATAL: Unknown GBI opcode 0x02 at 0x[0-9a-f]+\\.\nw0 02001234\nw1 0000abcd");

	// Where bad commands are only reported (the fuzz build), the rest of the
	// frame's list is abandoned.
	DisplayList sub;
	sub.raw(op(0x02), 0).setEnvColor(9, 9, 9, 9).endDl();
	DisplayList root;
	root.call(sub.data()).setPrimColor(9, 9, 9, 9).endDl();
	gfx_bad_commands_fatal = false;
	const uint32_t before = gfx_unknown_opcodes;
	LogMark mark;
	run(root);
	gfx_bad_commands_fatal = true;
	EXPECT_EQ(gfx_unknown_opcodes, before + 1);
	EXPECT_EQ(rdp.env_color.r, 0);
	EXPECT_EQ(rdp.prim_color.r, 0);
	EXPECT_EQ(mark.matching("R3D: unknown GBI opcode 0x02").size(), 1u);
}

// [SECTION] state commands

TEST_F(GfxPc, OtherModeSetsChangeOnlyTheirBits)
{
	DisplayList dl;
	dl.rdpSetOtherMode(0x00ffffff, 0xffffffff)
		.setOtherModeH(14, 2, 0x8000)   // palette format: one of two bits
		.setOtherModeH(20, 2, 0x100000) // cycle type
		.setOtherModeL(0, 2, 1) // alpha compare
		.endDl();
	run(dl);
	EXPECT_EQ(rdp.other_mode_h, 0x00dfffffu & ~0x4000u);
	EXPECT_EQ(rdp.other_mode_l, 0xfffffffdu);
	EXPECT_EQ(rdp.palette_fmt, 0x8000u);
	EXPECT_TRUE(rdp.tex_lod);
	EXPECT_TRUE(rdp.tex_detail);

	// A whole-word set leaves the derived palette format as it was.
	DisplayList whole;
	whole.rdpSetOtherMode(0x0000c000, 0x12345678).endDl();
	run(whole);
	EXPECT_EQ(rdp.other_mode_h, 0x0000c000u);
	EXPECT_EQ(rdp.other_mode_l, 0x12345678u);
	EXPECT_EQ(rdp.palette_fmt, 0x8000u);
	EXPECT_TRUE(rdp.tex_lod);
}

TEST_F(GfxPc, MoveWordLightCountAndFog)
{
	DisplayList dl;
	dl.moveWord(GBI_MW_NUMLIGHT, 0, 0x80000040).fogFactor(-300, 1200).endDl();
	rsp.lights_changed = false;
	run(dl);
	EXPECT_EQ(rsp.current_num_lights, 2);
	EXPECT_TRUE(rsp.lights_changed);
	EXPECT_EQ(rsp.fog_mul, -300);
	EXPECT_EQ(rsp.fog_offset, 1200);

	gfx_sp_reset();
	EXPECT_EQ(rsp.current_num_lights, 2);
	EXPECT_EQ(rsp.modelview_matrix_stack_size, 1);
}

TEST_F(GfxPc, CombineCommandUnpacksEverySelector)
{
	const Cycle cases[][2] = {
		{ccShade(), ccShade()},
		{ccModulateTexel0(), {CC_COMBINED, CC_0, CC_SHADE, CC_D_0, AC_COMBINED, AC_0, AC_SHADE, AC_0}},
		{{15, 14, 31, 7, 7, 6, 5, 4}, {13, 12, 30, 6, 3, 2, 1, 0}},
		{{1, 2, 3, 4, 1, 2, 3, 4}, {5, 6, 7, 3, 5, 6, 7, 2}},
	};
	for (const auto &c : cases) {
		DisplayList dl;
		dl.combine(c[0], c[1]).endDl();
		run(dl);
		EXPECT_EQ(rdp.combine_mode, combineMode(c[0], c[1]));
	}
}

TEST_F(GfxPc, ColourCommands)
{
	DisplayList dl;
	dl.setFillColor(rgba5551(31, 0, 16, 1)).endDl();
	run(dl);
	EXPECT_TRUE(same(rdp.fill_color, rgba(255, 0, 131, 255)));

	DisplayList dl2;
	dl2.setPrimColor(10, 20, 30, 40, 3, 77).setEnvColor(1, 2, 3, 4).setFogColor(5, 6, 7, 8).setGrayscale(true)
		.setGrayscaleColor(9, 10, 11, 12).setSubpixelOffset(-2, 3).endDl();
	run(dl2);
	EXPECT_TRUE(same(rdp.prim_color, rgba(10, 20, 30, 40)));
	EXPECT_TRUE(same(rdp.fill_color, rgba(10, 20, 30, 40))); // the fill colour follows
	EXPECT_EQ(rdp.tex_min_lod, 3);
	EXPECT_EQ(rdp.prim_lod_fraction, 77);
	EXPECT_TRUE(same(rdp.env_color, rgba(1, 2, 3, 4)));
	EXPECT_TRUE(same(rdp.fog_color, rgba(5, 6, 7, 8)));
	EXPECT_TRUE(rdp.grayscale);
	EXPECT_TRUE(same(rdp.grayscale_color, rgba(9, 10, 11, 12)));
	EXPECT_EQ(rdp.subpixel_ofs_x, -2);
	EXPECT_EQ(rdp.subpixel_ofs_y, 3);
}

TEST_F(GfxPc, TextureCommandSetsScaleAndFirstTile)
{
	DisplayList dl;
	dl.texture(0x8000, 0x4000, 5, 0).endDl();
	run(dl);
	EXPECT_EQ(rsp.texture_scaling_factor.s, 0x8000);
	EXPECT_EQ(rsp.texture_scaling_factor.t, 0x4000);
	EXPECT_EQ(rdp.tex_max_lod, 5);
	EXPECT_FALSE(rdp.textures_changed[0]); // same first tile: nothing to import

	DisplayList dl2;
	dl2.texture(1, 1, 0, 2).endDl();
	run(dl2);
	EXPECT_EQ(rdp.first_tile_index, 2);
	EXPECT_TRUE(rdp.textures_changed[0]);
	EXPECT_TRUE(rdp.textures_changed[1]);
}

TEST_F(GfxPc, GeometryModesAndImages)
{
	static uint8_t zbuf[4], cimg[4];
	static Col colours[4];
	DisplayList dl;
	dl.setGeometryMode(GBI_G_LIGHTING | GBI_G_FOG | GBI_G_ZBUFFER).clearGeometryMode(GBI_G_FOG)
		.extraGeometryMode(0, 0xff000130).extraGeometryMode(0x100, 0)
		.setZImg(zbuf).setCImg(0, 2, 320, cimg).colors(4, colours).endDl();
	run(dl);
	EXPECT_EQ(rsp.geometry_mode, (uint32_t)(GBI_G_LIGHTING | GBI_G_ZBUFFER));
	// The extension's keep mask has 24 bits: a change drops the bits above.
	EXPECT_EQ(rsp.extra_geometry_mode, 0x30u);
	EXPECT_EQ(rsp.aspect_mode, 0x30u);
	EXPECT_EQ(rdp.z_buf_address, (void *)zbuf);
	EXPECT_EQ(rdp.color_image_address, (void *)cimg);
	EXPECT_EQ((const void *)rsp.vertex_colors, (const void *)colours);
}

TEST_F(GfxPc, FramebufferExtensionsReachTheBackEnd)
{
	DisplayList dl;
	dl.setFramebuffer(3).clearDepth().setFbTexture(4).copyFb(2, 5, -1, 7, true).setFramebuffer(0).endDl();
	rdp.textures_changed[0] = rdp.textures_changed[1] = true;
	gfx_run_dl(dl.data());
	const GfxRecorder &rec = gfxRecorder();
	auto starts = rec.of(GfxRecord::START_DRAW_FB);
	ASSERT_EQ(starts.size(), 2u);
	EXPECT_EQ(starts[0]->a[0], 3);
	EXPECT_FLOAT_EQ(starts[0]->f[0], 1.0f);
	EXPECT_EQ(starts[1]->a[0], 0); // back to the window
	auto clears = rec.of(GfxRecord::CLEAR_FB);
	ASSERT_EQ(clears.size(), 2u);
	EXPECT_EQ(clears[0]->a[0], 1); // the target is cleared when bound
	EXPECT_EQ(clears[0]->a[1], 1);
	EXPECT_EQ(clears[1]->a[0], 0); // the depth clear
	EXPECT_EQ(clears[1]->a[1], 1);
	auto fbtex = rec.of(GfxRecord::SELECT_TEXTURE_FB);
	ASSERT_EQ(fbtex.size(), 1u);
	EXPECT_EQ(fbtex[0]->a[0], 4);
	EXPECT_FALSE(rdp.textures_changed[0]);
	EXPECT_FALSE(rdp.textures_changed[1]);
	auto copies = rec.of(GfxRecord::COPY_FB);
	ASSERT_EQ(copies.size(), 1u);
	EXPECT_EQ(copies[0]->a[0], 2);
	EXPECT_EQ(copies[0]->a[1], 5);
	EXPECT_EQ(copies[0]->a[2], -1);
	EXPECT_EQ(copies[0]->a[3], 7);
	EXPECT_EQ(copies[0]->a[4], 0); // only a copy from the screen flips
	EXPECT_EQ(copies[0]->a[5], 1);
	EXPECT_FALSE(fbActive);
}

TEST_F(GfxPc, FramebufferTargetSwitchesOffAspectCorrection)
{
	gfxTestSetDimensions(640, 240, 320, 240); // 8:3 window, 4:3 game
	gfx_sp_extra_geometry_mode(0, 0x30);      // keep the 4:3 picture centred
	EXPECT_FLOAT_EQ(gfx_adjust_x_for_aspect_ratio(0.5f, 1.0f), 0.25f);
	DisplayList dl;
	dl.setFramebuffer(1).endDl();
	gfx_run_dl(dl.data());
	EXPECT_TRUE(fbActive);
	EXPECT_EQ(gfx_adjust_x_for_aspect_ratio(0.5f, 1.0f), 0.5f);
}

} // namespace
