/*
 * Shield hits on a character's prop tree (tests/fixtures/shieldtree.h: a
 * body of four matrices, a gun hanging from the last, a hat from the
 * second): slots and reuse, the ripple across the tree and the attached
 * props one generation per tick, the shared "changed" flag, removal and the
 * props' flags, the colour ramp against numpy, and the display lists of the
 * hit modes, the shimmer and the cloak's fade.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/cloak.h"
#include "game/shieldhit.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "alloc_count.h"
#include "shieldtree.h"

using namespace qvtest;

namespace {

void clock(s32 frame, s32 lvupdate60 = 1)
{
	g_Vars.lvframe60 = frame;
	g_Vars.lvupdate60 = lvupdate60;
	g_Vars.lvupdate60f = (f32)lvupdate60;
	g_Vars.lvupdate240 = lvupdate60 * 4;
	g_Vars.thisframestart240 = frame * 4;
}

std::vector<Gfx> &gdlBuffer()
{
	static std::vector<Gfx> b(20000);
	return b;
}

/* The commands one draw writes. */
std::vector<ShieldCmd> drawShield(ShieldTree &t, s32 alpha = 255)
{
	Gfx *start = gdlBuffer().data();
	Gfx *end = chrRenderShield(start, &t.chr, alpha);
	return shieldCommands(start, end);
}

/* Vertex commands by their vertex count. */
std::map<s32, s32> vtxCounts(const std::vector<ShieldCmd> &cmds)
{
	std::map<s32, s32> n;
	for (const ShieldCmd &c : cmds) {
		if (c.op == GBI_VTX) {
			n[shieldVtxCount(c)]++;
		}
	}
	return n;
}

} // namespace

TEST(ShieldHit, TheTwentyFirstHitOfAFrameIsDroppedElseTheOldestIsReused)
{
	auto t = ShieldTree::standard();
	s16 pos[3] = {1, 2, 3};
	// Frames 5, 3, 9, 3, ...: the first of the oldest (record 1) is the one reused.
	for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
		clock(i == 1 || i == 3 ? 3 : 5 + i);
		shieldhitCreate(&t->chrprop, 2, &t->chrprop, nullptr, nullptr, 0, pos);
	}
	ASSERT_EQ(t->used(), NUM_SHIELDHITS);
	clock(100);
	shieldhitCreate(&t->gunprop, 6, &t->gunprop, t->gun.boxes[0], &t->gun.m, 2, nullptr);
	EXPECT_EQ(t->records[1].prop, &t->gunprop);
	EXPECT_EQ(t->records[1].lvframe60, 100);
	EXPECT_EQ(t->records[1].unk012, 0x7fff);
	EXPECT_EQ(t->records[3].prop, &t->chrprop);
	EXPECT_TRUE(t->gunobj.flags3 & OBJFLAG3_SHIELDHIT);

	// Every record made in frame 200: the 21st of that frame is not recorded, but the table stays active.
	for (s32 i = 0; i < NUM_SHIELDHITS; i++) {
		clock(200);
		shieldhitCreate(&t->chrprop, 2, &t->chrprop, nullptr, nullptr, 0, nullptr);
	}
	g_ShieldHitActive = 0;
	shieldhitCreate(&t->hatprop, 2, &t->hatprop, t->hat.boxes[0], &t->hat.m, 0, nullptr);
	for (const shieldhit &h : t->records) {
		EXPECT_EQ(h.prop, &t->chrprop);
		EXPECT_EQ(h.lvframe60, 200);
	}
	EXPECT_EQ(g_ShieldHitActive, 1);
	EXPECT_FALSE(t->hatobj.flags3 & OBJFLAG3_SHIELDHIT);
}

TEST(ShieldHit, TheMatrixNeighboursCrossIntoTheAttachedProps)
{
	auto t = ShieldTree::standard();
	prop *p = &t->chrprop;
	struct Case {
		s32 index, parent, child, sibling;
	} cases[] = {
		{0, -1, 1, -1}, {1, 0, 5, 2}, {2, 0, 3, -1}, {3, 2, 4, -1}, {4, 3, -1, -1}, {5, 1, -1, -1},
		{6, -1, -1, -1}, {-1, -1, -1, -1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		EXPECT_EQ(chr0f02932c(p, c.index), c.parent);
		EXPECT_EQ(chr0f0293ec(p, c.index), c.child);
		EXPECT_EQ(chr0f0294cc(p, c.index), c.sibling);
	}
}

TEST(ShieldHit, TheRippleSpreadsOneGenerationPerTickAcrossTheTree)
{
	auto t = ShieldTree::standard();
	clock(10);
	// Struck on the gun (index 4): 3, then 2, 0, 1 and the hat (5) follow, one step a tick.
	shieldhitCreate(&t->chrprop, 3, &t->gunprop, t->gun.boxes[0], &t->gun.m, 1, nullptr);
	shieldhit &h = t->records[0];
	ASSERT_EQ(h.unk018[4], 0);
	const s32 gens[6] = {3, 4, 2, 1, 0, 5};
	for (s32 tick = 1; tick <= 6; tick++) {
		SCOPED_TRACE(tick);
		clock(10 + tick);
		shieldhitsTick();
		for (s32 i = 0; i < 6; i++) {
			if (gens[i] <= tick) {
				EXPECT_GE(h.unk018[i], 0) << "index " << i;
				EXPECT_EQ(h.unk038[i], gens[i]) << "index " << i;
				EXPECT_EQ(h.unk018[i], tick - gens[i]) << "index " << i;
			} else {
				EXPECT_EQ(h.unk018[i], -1) << "index " << i;
			}
		}
		for (s32 i = 6; i < SHIELDHIT_NUMCMS; i++) {
			EXPECT_EQ(h.unk018[i], -1);
		}
	}
	// A second hit while the ripple runs starts none of its own.
	shieldhitCreate(&t->chrprop, 3, &t->chrprop, t->body.boxes[1], &t->body.m, 0, nullptr);
	for (s32 i = 0; i < SHIELDHIT_NUMCMS; i++) {
		EXPECT_EQ(t->records[1].unk018[i], -1);
	}
	// Timers end at -2 past 29 frames.
	for (s32 f = 17; f < 60; f++) {
		clock(f);
		shieldhitsTick();
	}
	for (s32 i = 0; i < 6; i++) {
		EXPECT_EQ(h.unk018[i], -2) << "index " << i;
	}
}

TEST(ShieldHit, ARecordIsFreedOnlyWhenNothingBeforeItChangedThisTick)
{
	auto t = ShieldTree::standard();
	t->chr.cshield = 4;
	clock(100);
	shieldhitCreate(&t->chrprop, 1, &t->chrprop, nullptr, nullptr, 0, nullptr);  // record 0
	clock(150);
	shieldhitCreate(&t->hatprop, 1, &t->hatprop, nullptr, nullptr, 0, nullptr);  // record 1
	ASSERT_TRUE(t->chr.hidden2 & CHRH2_SHIELDHIT);
	// The shield eases toward the prop's for 80 frames.
	clock(101);
	shieldhitsTick();
	EXPECT_NEAR(t->records[0].shield, 1 + 3 * 0.0125f, 1e-5);
	// Frame 181: record 0 is past its 80 frames and unchanged, so it goes; record 1 still eases.
	clock(181);
	shieldhitsTick();
	EXPECT_EQ(t->records[0].prop, nullptr);
	EXPECT_FALSE(t->chr.hidden2 & CHRH2_SHIELDHIT);
	EXPECT_EQ(t->records[1].prop, &t->hatprop);
	// Swapped: an old record after a changing one stays (the flag is shared), and goes the tick after the other.
	auto u = ShieldTree::standard();
	clock(150);
	shieldhitCreate(&u->hatprop, 1, &u->hatprop, nullptr, nullptr, 0, nullptr);  // record 0, changing
	clock(100);
	shieldhitCreate(&u->chrprop, 1, &u->chrprop, nullptr, nullptr, 0, nullptr);  // record 1, old
	clock(200);
	shieldhitsTick();
	EXPECT_EQ(u->records[1].prop, &u->chrprop);
	clock(231);
	shieldhitsTick();
	EXPECT_EQ(u->used(), 0);
	EXPECT_EQ(g_ShieldHitActive, 0);
}

TEST(ShieldHit, RemovalByPropFreesItsRecordsAndClearsItsFlag)
{
	auto t = ShieldTree::standard();
	clock(5);
	shieldhitCreate(&t->chrprop, 2, &t->chrprop, nullptr, nullptr, 0, nullptr);
	shieldhitCreate(&t->gunprop, 2, &t->gunprop, nullptr, nullptr, 0, nullptr);
	shieldhitCreate(&t->chrprop, 2, &t->chrprop, t->body.boxes[0], &t->body.m, 0, nullptr);
	shieldhitRemove(&t->records[0]);
	EXPECT_TRUE(t->chr.hidden2 & CHRH2_SHIELDHIT) << "another record holds the character";
	shieldhitsRemoveByProp(&t->chrprop);
	EXPECT_FALSE(t->chr.hidden2 & CHRH2_SHIELDHIT);
	EXPECT_EQ(g_ShieldHitActive, 1);
	shieldhitsRemoveByProp(&t->gunprop);
	EXPECT_FALSE(t->gunobj.flags3 & OBJFLAG3_SHIELDHIT);
	EXPECT_EQ(g_ShieldHitActive, 0);
	shieldhitsRemoveByProp(nullptr);
}

TEST(ShieldHit, TheColourRampMatchesNumpy)
{
	// float32 throughout, as the game computes it; 200 shields from -1 to 9 and the bounds themselves.
	const char *script =
		"import numpy as np\n"
		"f = np.float32\n"
		"ss = list(np.linspace(-1, 9, 200, dtype=np.float32)) + [f(1.5), f(3), f(4.5), f(6), f(0)]\n"
		"for s in ss:\n"
		"    s = f(s)\n"
		"    if s < f(1.5): r, g = 57 - int(np.trunc((f(1.5) - s) * f(28))), 75 - int(np.trunc((f(1.5) - s) * f(20)))\n"
		"    elif s < f(3): r, g = 102 - int(np.trunc((f(3) - s) * f(30))), 90 - int(np.trunc((f(3) - s) * f(10)))\n"
		"    elif s < f(4.5): r, g = 174 - int(np.trunc((f(4.5) - s) * f(48))), 129 - int(np.trunc((f(4.5) - s) * f(26)))\n"
		"    elif s < f(6): r, g = 162 + int(np.trunc((f(6) - s) * f(8))), 54 + int(np.trunc((f(6) - s) * f(50)))\n"
		"    else: r, g = 162, 54\n"
		"    print('%.9g %d %d' % (s, r, g))\n";
	FILE *p = popen((std::string(QV_PYTHON3) + " -c \"" + script + "\"").c_str(), "r");
	ASSERT_NE(p, nullptr);
	float s;
	int r, g, rows = 0;
	while (fscanf(p, "%g %d %d", &s, &r, &g) == 3) {
		s32 cr = -1, cg = -1, cb = -1;
		chr0f0295f8(s, &cr, &cg, &cb);
		EXPECT_EQ(cr, r) << "shield " << s;
		EXPECT_EQ(cg, g) << "shield " << s;
		EXPECT_EQ(cb, 0);
		rows++;
	}
	EXPECT_EQ(pclose(p), 0);
	EXPECT_EQ(rows, 205);
}

TEST(ShieldHit, AHitWithoutANodeLightsEveryBoxUntilANodeHitOfThePartIsNewer)
{
	auto t = ShieldTree::standard();
	t->chr.cshield = 8;
	t->chr.cmcount = 100; // past the shimmer
	clock(10);
	shieldhitCreate(&t->chrprop, 8, &t->chrprop, nullptr, nullptr, 0, nullptr);
	// Four body boxes, the gun's and the hat's: six whole boxes of 12 vertices.
	std::vector<ShieldCmd> cmds = drawShield(*t);
	EXPECT_EQ(vtxCounts(cmds), (std::map<s32, s32>{{12, 6}}));
	// The box colour is the ramp's at the prop's shield, at full flash alpha.
	s32 r, g, b;
	chr0f0295f8(8, &r, &g, &b);
	for (const ShieldCmd &c : cmds) {
		if (c.op == GBI_COL) {
			EXPECT_EQ(shieldColour(c, 0), (u32)r << 24 | (u32)g << 16 | 255u);
		}
	}
	// A node hit on box 2: that part flashes its struck face (a fan and five panels of five vertices), the
	// rest keep the whole box.
	clock(11);
	s16 pos[3] = {30, 150, 5};
	shieldhitCreate(&t->chrprop, 8, &t->chrprop, t->body.boxes[2], &t->body.m, 3, pos);
	cmds = drawShield(*t);
	EXPECT_EQ(vtxCounts(cmds), (std::map<s32, s32>{{12, 5}, {5, 6}}));
	// 80 frames later the flash is gone.
	clock(92);
	cmds = drawShield(*t);
	for (const ShieldCmd &c : cmds) {
		if (c.op == GBI_COL) {
			EXPECT_EQ(shieldColour(c, 0) & 0xff, 0u);
		}
	}
}

TEST(ShieldHit, TheStruckFaceFlashesBrightestAtTheHitPoint)
{
	auto t = ShieldTree::standard();
	t->chr.cshield = 3;
	t->chr.cmcount = 100;
	clock(40);
	s16 pos[3] = {33, 151, -4};
	shieldhitCreate(&t->chrprop, 3, &t->chrprop, t->body.boxes[2], &t->body.m, 1, pos);
	std::vector<ShieldCmd> cmds = drawShield(*t);
	// The first colour table after the matrix of box 2 holds five colours: c, mid, mid, c + 100, mid + 70.
	s32 r, g, b;
	chr0f0295f8(3, &r, &g, &b);
	const ShieldCmd *col = nullptr;
	const ShieldCmd *fan = nullptr;
	for (size_t i = 0; i < cmds.size(); i++) {
		if (cmds[i].op == GBI_COL && (cmds[i].w0 & 0xffff) == 20) {
			col = &cmds[i];
			fan = i + 1 < cmds.size() && cmds[i + 1].op == GBI_VTX ? &cmds[i + 1] : nullptr;
			break;
		}
	}
	ASSERT_NE(col, nullptr);
	EXPECT_EQ(shieldColour(*col, 0), (u32)r << 24 | (u32)g << 16 | 255u);
	EXPECT_EQ(shieldColour(*col, 3), (u32)(r + 100 > 255 ? 255 : r + 100) << 24 | (u32)(g + 100) << 16 | 100u << 8 | 255u);
	EXPECT_EQ(shieldColour(*col, 1), (u32)(r - 20) << 24 | (u32)(g - 20) << 16 | 255u);
	ASSERT_NE(fan, nullptr);
	const Vtx *v = (const Vtx *)fan->w1;
	// Face 1 (maximum x, grown by the gap of 10): corners 7, 5, 4, 6; the centre at the hit point, colour 3.
	for (s32 k = 0; k < 4; k++) {
		EXPECT_EQ(v[k].x, 30 + 10 + 10);
		EXPECT_EQ(v[k].colour, 0);
	}
	EXPECT_EQ(v[0].y, 140 + 10 + 10);
	EXPECT_EQ(v[0].z, 10 + 10);
	EXPECT_EQ(v[4].x, 33);
	EXPECT_EQ(v[4].y, 151);
	EXPECT_EQ(v[4].z, -4);
	EXPECT_EQ(v[4].colour, 3 * 4);
}

TEST(ShieldHit, AnUnshieldedCharacterWithoutHitsDrawsNothingUnlessItsCloakFades)
{
	auto t = ShieldTree::standard();
	clock(10);
	EXPECT_TRUE(drawShield(*t).empty());
	t->chr.cloakfadefrac = 40;
	t->chr.cloakfadefinished = 1;
	EXPECT_TRUE(drawShield(*t).empty()) << "a finished fade shows no shell";
	t->chr.cloakfadefinished = 0;
	std::vector<ShieldCmd> cmds = drawShield(*t);
	ASSERT_FALSE(cmds.empty());
	EXPECT_EQ(cmds.front().op, (u32)GBI_SETGEOMETRYMODE);
	EXPECT_EQ(cmds.front().w1, (uintptr_t)GBI_G_CULL_BACK);
	EXPECT_EQ(cmds.back().op, (u32)GBI_SETGEOMETRYMODE);
}

TEST(ShieldHit, TheShimmerShowsInFramesZeroToNineOfEvery301)
{
	auto t = ShieldTree::standard();
	t->chr.cshield = 2;
	t->chr.cmcount = 0;
	std::vector<s32> drawnat;
	for (s32 f = 0; f < 602; f++) {
		clock(1000 + f);
		const u16 before = t->chr.cmcount;
		if (!drawShield(*t).empty()) {
			drawnat.push_back(before);
		}
	}
	// The counter is advanced before the test: counts 0..9 draw, reached from 300 -> 0 and 0..8 -> 1..9.
	ASSERT_EQ(drawnat.size(), 20u);
	for (s32 c : drawnat) {
		EXPECT_TRUE(c <= 8 || c == 300) << c;
	}
	// The shimmer's parts are real indices of the tree, each next to the one before.
	EXPECT_GE(t->chr.cmnum, 0);
	EXPECT_LE(t->chr.cmnum, 5);
}

TEST(ShieldHit, TheShimmerDrawsNothingFromTheGameGenerator)
{
	auto t = ShieldTree::standard();
	t->chr.cshield = 2;
	clock(77);
	rngSetSeed(1234);
	const u32 first = rngRandom();
	rngSetSeed(1234);
	for (s32 i = 0; i < 5; i++) {
		t->chr.cmcount = 0;
		drawShield(*t);
	}
	EXPECT_EQ(rngRandom(), first);
}

/*
 * A cloaked character's shield takes the alpha the character drawing hands it, 128 under the IR scanner (the
 * ChrRender tests check that hand-over), else the cloak's faint alpha; the shield applies no cloak alpha of its
 * own. The shimmer's four parts scale it by 150, 80, 60 and 40 / 255; while the cloak fades every part gets the
 * refraction shell at its own alpha, whatever the alpha handed in.
 */
TEST(ShieldHit, ACloakedCharacterUnderTheIrScannerShimmersAtAlpha128)
{
	enum { FULLY_CLOAKED, FADING_IN };
	struct Case {
		const char *name;
		s32 state;
		bool ir;
	} cases[] = {
		{"cloaked under IR", FULLY_CLOAKED, true},
		{"cloaked, no scanner", FULLY_CLOAKED, false},
		{"fading in under IR", FADING_IN, true},
	};
	for (s32 i = 0; i < CLOAK_NUM_CAPTURES; i++) {
		var8009ccc0[i] = 100 + i;
	}
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		auto t = ShieldTree::standard();
		t->chr.cshield = 5;
		t->chr.hidden |= CHRH_CLOAKED;
		t->chr.cloakfadefrac = 40;
		t->chr.cloakfadefinished = c.state == FULLY_CLOAKED;
		// No time passes: the shimmer stays on parts 2, 0, 1, 3 in its first frame.
		clock(700, 0);
		t->chr.cmcount = 0;
		t->chr.cmnum = 2;
		t->chr.cmnum2 = 0;
		t->chr.cmnum3 = 1;
		t->chr.cmnum4 = 3;
		const s32 alpha = c.ir ? 128 : 255 * chrGetCloakAlpha(&t->chr) / 255;
		if (c.state == FULLY_CLOAKED) {
			ASSERT_LE(chrGetCloakAlpha(&t->chr), 20) << "the cloak leaves a faint alpha only";
		}

		// The first colour drawn under each part's matrix.
		std::map<uintptr_t, u32> colour;
		uintptr_t mtx = 0;
		for (const ShieldCmd &cmd : drawShield(*t, alpha)) {
			if (cmd.op == GBI_MTX) {
				mtx = cmd.w1;
			} else if (cmd.op == GBI_COL && mtx && !colour.count(mtx)) {
				colour[mtx] = shieldColour(cmd, 0);
			}
		}
		s32 r, g, b;
		chr0f0295f8(5, &r, &g, &b);
		const auto shade = [&](s32 sub, f32 scale) {
			return (u32)(r - sub) << 24 | (u32)(g - sub) << 16 | (u32)(s32)((f32)alpha * scale / 255.0f);
		};
		std::map<uintptr_t, u32> want;
		if (c.state == FULLY_CLOAKED) {
			want[(uintptr_t)&t->body.matrices[2]] = shade(20, 150);
			want[(uintptr_t)&t->body.matrices[0]] = shade(60, 80);
			want[(uintptr_t)&t->body.matrices[1]] = shade(60, 60);
			want[(uintptr_t)&t->body.matrices[3]] = shade(60, 40);
		} else {
			// Fraction 40: (int)(40 * 255 * 3 / 255) = 120 on every part, the gun and the hat too.
			for (s32 i = 0; i < 4; i++) {
				want[(uintptr_t)&t->body.matrices[(size_t)i]] = 0xffffff00u | 120u;
			}
			want[(uintptr_t)&t->gun.matrices[0]] = 0xffffff00u | 120u;
			want[(uintptr_t)&t->hat.matrices[0]] = 0xffffff00u | 120u;
		}
		EXPECT_EQ(colour, want);
	}
	for (s32 &fb : var8009ccc0) {
		fb = 0;
	}
}

TEST(ShieldHit, ModeTablesOfTheShellsAndTheRipple)
{
	auto t = ShieldTree::standard();
	t->chr.cshield = 5;
	t->chr.cmcount = 3;
	clock(500);
	shieldhit hit{};
	hit.prop = &t->chrprop;
	hit.unk011 = 4;
	hit.lvframe60 = 500;
	struct Case {
		const char *name;
		s32 mode, timer, generation, alpha;
		s32 vertsper, faces;
		s32 shade;  /* 0 full, 1 mid, 2 deep */
		s32 wantalpha;
	} cases[] = {
		{"current part", -3, -1, -1, 200, 4, 6, 1, (s32)(200 * 150 / 255.0f)},
		{"previous part", -4, -1, -1, 200, 4, 6, 2, (s32)(200 * 80 / 255.0f)},
		{"two back", -5, -1, -1, 200, 4, 6, 2, (s32)(200 * 60 / 255.0f)},
		{"three back", -6, -1, -1, 200, 4, 6, 2, (s32)(200 * 40 / 255.0f)},
		{"ripple start, generation 1 of 4", -2, 0, 1, 255, 5, 6, 2, (s32)(1.0f * (30 * 16.0f / 3 + 40) * 4 / 4)},
		{"ripple beyond its reach", -2, 0, 5, 255, 5, 6, 2, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Gfx *start = gdlBuffer().data();
		Gfx *end = chrRenderShieldComponent(start, &hit, &t->chrprop, &t->body.m, t->body.boxes[0], c.mode, c.timer,
			c.generation, c.alpha);
		std::vector<ShieldCmd> cmds = shieldCommands(start, end);
		ASSERT_FALSE(cmds.empty());
		EXPECT_EQ(cmds[0].op, (u32)GBI_MTX);
		EXPECT_EQ(cmds[0].w1, (uintptr_t)&t->body.matrices[0]);
		EXPECT_EQ(vtxCounts(cmds), (std::map<s32, s32>{{c.vertsper, c.faces}}));
		f32 s = 5;
		if (c.mode == -2) {
			s = c.generation > hit.unk011 ? 0 : s * (4 * 4 - c.generation + 1) / 16.0f;
		}
		s32 r, g, b;
		chr0f0295f8(s, &r, &g, &b);
		const s32 sub = c.shade == 0 ? 0 : c.shade == 1 ? 20 : 60;
		const u32 want = (u32)(r - sub < 0 ? 0 : r - sub) << 24 | (u32)(g - sub < 0 ? 0 : g - sub) << 16
			| (u32)(c.wantalpha > 255 ? 255 : c.wantalpha);
		bool seen = false;
		for (const ShieldCmd &cmd : cmds) {
			if (cmd.op == GBI_COL) {
				EXPECT_EQ(shieldColour(cmd, 0), want);
				seen = true;
			}
		}
		EXPECT_TRUE(seen);
	}
	// Past frame 9 of the cycle the shells are invisible.
	t->chr.cmcount = 10;
	Gfx *start = gdlBuffer().data();
	Gfx *end = chrRenderShieldComponent(start, nullptr, &t->chrprop, &t->body.m, t->body.boxes[0], -3, -1, -1, 255);
	for (const ShieldCmd &cmd : shieldCommands(start, end)) {
		if (cmd.op == GBI_COL) {
			EXPECT_EQ(shieldColour(cmd, 0) & 0xff, 0u);
		}
	}
}

TEST(ShieldHit, DrawingAndTickingAllocateNothing)
{
	if (!alloccount::available()) {
		GTEST_SKIP() << "allocation hooks need a sanitizer build";
	}
	auto t = ShieldTree::standard();
	t->chr.cshield = 4;
	t->chr.cloakfadefrac = 30;
	clock(10);
	shieldhitCreate(&t->chrprop, 4, &t->chrprop, t->body.boxes[3], &t->body.m, 2, nullptr);
	shieldhitCreate(&t->chrprop, 4, &t->chrprop, nullptr, nullptr, 0, nullptr);
	std::vector<Gfx> buf(4000);
	alloccount::start();
	for (s32 f = 11; f < 60; f++) {
		clock(f);
		shieldhitsTick();
		Gfx *g = chrRenderCloak(buf.data(), &t->chrprop, &t->chrprop);
		chrRenderShield(g, &t->chr, 200);
	}
	EXPECT_EQ(alloccount::stop(), 0);
}
