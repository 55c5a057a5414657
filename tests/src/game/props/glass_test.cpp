/*
 * Tinted glass opacity and its portal, the beam pass over the active props
 * and the radial shadow's words.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "game/bg.h"
#include "game/chr.h"
#include "game/machines.h"
#include "game/tex.h"
#include "lib/vars.h"
#include "log_fixture.h"
#include "machines_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

// With the viewer at the origin and each point on the x axis, the case's d is the distance itself.
// The wanted values are cut off, not rounded: 0.25 * 255 is 63.75 and gives 63.
TEST(Glass, OpacityByDistance)
{
	ObjStage st;
	st.addPlayer({{{0, 0, 0}}});
	struct Case {
		f32 d, xlu, opa, least;
		s32 want;
	};
	const Case cases[] = {
		{50, 100, 500, 0.25f, 63},   // closer than xludist: the least opacity
		{300, 100, 500, 0.25f, 159}, // halfway: (0.5 * 0.75 + 0.25) * 255
		{500, 100, 500, 0, 255},     // at opadist
		{501, 100, 500, 0, 255},     // beyond: opaque
		{300, 300, 300, 0.5f, 255},  // equal distances: a step at opadist, no division
		{299, 300, 300, 0.5f, 127},
		{250, 400, 200, 0.5f, 255},  // crossed distances: beyond opadist is opaque
	};
	for (const Case &c : cases) {
		coord pos = {{{c.d, 0, 0}}};
		EXPECT_EQ(glassCalculateOpacity(&pos, c.xlu, c.opa, c.least), c.want) << c.d << " " << c.xlu << " " << c.opa;
	}
}

// The pane stands at x 1000 and the camera moves along x at the same z, so camx 100 is 900 away,
// past opadist 400, and camx 950 is 50 away, inside xludist 100.
TEST(Glass, OpaqueGlassClosesItsPortalWithOnePlayerOnly)
{
	ObjStage st;
	player *pl = st.addPlayer({{{0, 100, 0}}});
	ObjModel pane({-50, 50, 0, 100, -2, 2});
	tintedglassobj *glass = (tintedglassobj *)st.record(OBJTYPE_TINTEDGLASS);
	glass->xludist = 100;
	glass->opadist = 400;
	glass->portalnum = 0;
	prop *p = st.make(&glass->base, pane, {{{1000, 0, 1000}}});
	// The stage's two rooms joined by one portal at x 4000.
	PortalBuilder portals;
	portals.setRooms({{{0, 0, 0}, {0, 0, 0}}, {{0, -500, 0}, {4000, 1000, 4000}}, {{4000, -500, 0}, {8000, 1000, 4000}}});
	portals.portal(1, 2, {{4000, 0, 0}, {4000, 1000, 0}, {4000, 1000, 4000}, {4000, 0, 4000}});
	portals.install();
	// The size is 68 bytes, of which the portal's four corners take 4 * 12.
	bgAdoptPortalTableSized(g_BgPortals, 8 * 2 + 4 + 4 * 12, 1); // the table as a stage load adopts it
	ASSERT_GE(bgGetNumPortals(), 1);
	struct Case {
		f32 camx;
		s32 players;
		s32 wantopen; // -1: left alone
	};
	const Case cases[] = {{100, 1, 0}, {950, 1, 1}, {100, 2, -1}};
	for (const Case &c : cases) {
		pl->cam_pos = {{{c.camx, 0, 1000}}};
		// Each case starts from an open portal, so a closed one afterwards is the update's own
		// doing. The flags are read after this reset to give the two-player case its baseline.
		bgSetPortalOpenState(0, 1);
		const u8 before = g_BgPortals[0].flags;
		// Starts at 1 so that the 0 expected below shows the call cleared it, also when the portal
		// is left alone.
		s32 checkfade = 1;
		glassUpdatePortal(p, c.players, &checkfade);
		EXPECT_EQ(checkfade, 0);
		if (c.wantopen < 0) {
			EXPECT_EQ(g_BgPortals[0].flags, before) << c.camx;
		} else {
			EXPECT_EQ((g_BgPortals[0].flags & PORTALFLAG_CLOSED) == 0, c.wantopen == 1) << c.camx;
		}
	}
	// The last case's camera was 900 away, so the glass ends the loop opaque even though two
	// players kept the portal untouched.
	EXPECT_EQ(glass->opacity, 255);
	g_TintedGlassEnabled = 1;
	// Only 10 from the pane, well inside xludist: distance alone would give the least opacity, so
	// 255 has to come from the flag.
	pl->cam_pos = {{{990, 0, 1000}}};
	s32 checkfade = 1;
	glassUpdatePortal(p, 1, &checkfade);
	EXPECT_EQ(glass->opacity, 255) << "forced opaque";
	g_TintedGlassEnabled = 0;

	// A portal outside the table counts as none, with one warning.
	glass->portalnum = 500;
	LogMark mark;
	glassUpdatePortal(p, 1, &checkfade);
	glassUpdatePortal(p, 1, &checkfade);
	EXPECT_LE(mark.matching("outside the portal table").size(), 1u);
	// Leaves no adopted table behind for the tests that follow.
	bgAdoptPortalTableSized(nullptr, 0, 0);
}

namespace {

// One beam per slot, so the address of a drawn beam tells which slot it came from.
beam s_slotbeams[20];
std::vector<beam *> s_drawn;

} // namespace

extern "C" {

beam *bgunGetFireslotBeam(s32 slot)
{
	return slot >= 0 && slot < 20 ? &s_slotbeams[slot] : nullptr;
}

// Takes the place of beamRender when the linker wraps that symbol. It notes the beam and returns
// gdl unmoved, so the pass adds no commands here for a beam.
Gfx *__wrap_beamRender(Gfx *gdl, beam *b, s32 texarg, u8 texindex)
{
	(void)texarg, (void)texindex;
	s_drawn.push_back(b);
	return gdl;
}

} // extern "C"

TEST(Beams, PassDrawsEveryHeldTracerButTheViewersOwn)
{
	ObjStage st;
	player *me = st.addPlayer({{{0, 100, 0}}});
	player *other = st.addPlayer({{{0, 100, 0}}});
	chrdata guard{}, mybody{}, otherbody{};
	// Both slots are set on every body, because the zero left by initialisation would itself be a
	// valid slot; -1 holds no beam.
	guard.fireslots[0] = 3;
	guard.fireslots[1] = -1;
	mybody.fireslots[0] = 5;
	mybody.fireslots[1] = 6;
	otherbody.fireslots[0] = -1;
	otherbody.fireslots[1] = 8;
	// Links prop and chr both ways, and the player to its prop when there is one, before the prop
	// joins the active ones that the pass walks.
	auto body = [](s32 type, chrdata *chr, player *pl) {
		prop *p = propAllocate();
		p->type = (u8)type;
		p->chr = chr;
		chr->prop = p;
		if (pl) {
			pl->prop = p;
		}
		propActivate(p);
		return p;
	};
	body(PROPTYPE_CHR, &guard, nullptr);
	body(PROPTYPE_PLAYER, &mybody, me);
	body(PROPTYPE_PLAYER, &otherbody, other);
	ObjModel gunmodel({-10, 10, 0, 20, -10, 10});
	autogunobj *gun = (autogunobj *)st.record(OBJTYPE_AUTOGUN);
	beam tracer{};
	// The gun points at its beam directly, without a fire slot.
	gun->beam = &tracer;
	st.make(&gun->base, gunmodel, {{{500, 50, 500}}});

	s_drawn.clear();
	Gfx gdl[4];
	propsRenderBeams(gdl);
	std::vector<beam *> want = {&s_slotbeams[3], &s_slotbeams[8], &tracer};
	// Both lists are sorted by address, so the test fixes which beams are drawn and how often, but
	// not their order.
	std::sort(want.begin(), want.end());
	std::sort(s_drawn.begin(), s_drawn.end());
	EXPECT_EQ(s_drawn, want) << "player 0's own slots 5 and 6 are left to his gun";

	// Seen by the second player the exclusion swaps: slot 5 is now drawn once and slot 8 is left
	// out.
	g_Vars.currentplayernum = 1;
	s_drawn.clear();
	propsRenderBeams(gdl);
	EXPECT_EQ(std::count(s_drawn.begin(), s_drawn.end(), &s_slotbeams[5]), 1);
	EXPECT_EQ(std::count(s_drawn.begin(), s_drawn.end(), &s_slotbeams[8]), 0);
	g_Vars.currentplayernum = 0;
}

TEST(RadialShadow, SquareTwoUnitsAboveWithItsCommandWords)
{
	ObjStage st;
	st.addPlayer({{{0, 100, 0}}});
	machineArenaReset();
	textureconfig shadow{};
	shadow.width = 16;
	shadow.height = 8;
	textureconfig *saved = g_TexShadowConfigs;
	g_TexShadowConfigs = &shadow;
	Gfx gdl[32] = {};
	Gfx *end = gfxRenderRadialShadow(gdl, 100, 20, 300, 0.5f, 40.7f, 0x11223344);
	// The global must not keep pointing at shadow, which is a local of this test.
	g_TexShadowConfigs = saved;
	// The checks below index backwards from the end, so fewer than five commands would read before
	// the list.
	ASSERT_GE(end - gdl, 5);
	const u32 tail[5] = {0xb7000000u, 0x01020040u, 0x07000004u, 0x04300030u, 0xb1000002u};
	for (s32 i = 0; i < 5; i++) {
		EXPECT_EQ((u32)end[i - 5].words.w0, tail[i]) << i;
	}
	EXPECT_EQ((u32)end[-5].words.w1, 0x2000u);
	EXPECT_EQ((u32)end[-1].words.w1, 0x3210u);
	// The renderer reads the colour's bytes in order: red, green, blue, alpha.
	const u8 *rgba = (const u8 *)end[-3].words.w1;
	// Comparing single bytes catches a colour stored as one 32-bit word, which a little-endian
	// machine would lay out as 0x44 first.
	EXPECT_EQ(std::vector<u8>(rgba, rgba + 4), (std::vector<u8>{0x11, 0x22, 0x33, 0x44}));
	const Vtx *v = (const Vtx *)end[-2].words.w1;
	// Columns are x, z, s and t. The radius 40.7 is cut to 40, and the texture coordinates count
	// 32 to a texel, less one: 16 * 32 - 1 = 511 across and 8 * 32 - 1 = 255 down.
	const s16 want[4][4] = {{-40, -40, 0, 0}, {-40, 40, 511, 0}, {40, 40, 511, 255}, {40, -40, 0, 255}};
	for (s32 i = 0; i < 4; i++) {
		EXPECT_EQ(v[i].x, want[i][0]) << i;
		EXPECT_EQ(v[i].y, 0) << i;
		EXPECT_EQ(v[i].z, want[i][1]) << i;
		EXPECT_EQ(v[i].s, want[i][2]) << i;
		EXPECT_EQ(v[i].t, want[i][3]) << i;
		EXPECT_EQ(v[i].colour, 0) << i;
	}
}
