/*
 * Object drawing: which pass draws an object and with what colour, depth
 * and render mode (the model renderer's input is recorded), and the shade
 * colour from the floor colour and room light.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/bgsvc.h"
#include "game/camera.h"
#include "game/propobj.h"
#include "game/roomlight.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "log_fixture.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

// A stage with one crate that has been ticked on screen, so each test can change the object and
// draw at once. The member order matters: `o` and `pl` are initialised through `st`, which
// therefore has to be declared first.
struct DrawStage {
	ObjStage st;
	ObjModel crate{{-20, 20, 0, 40, -20, 20}};
	defaultobj *o = st.record(OBJTYPE_BASIC);
	prop *p = nullptr;
	player *pl = st.addPlayer({{{0, 0, 0}}});

	DrawStage()
	{
		st.setOnscreen(1);
		p = st.make(o, crate, {{{500, 0, 500}}});
		p->flags |= PROPFLAG_NEEDSFRAMETICK;
		objTickPlayer(p); // on screen, with matrices
	}

	/* The render data of each pass (null when that pass drew nothing). */
	std::array<const modelrenderdata *, 2> draw()
	{
		// The pointers handed back address `m_Opaque` and `m_Xlu`, so the next draw() on the same
		// stage replaces what an earlier result points to. Read one result before asking for
		// another.
		std::array<const modelrenderdata *, 2> out{nullptr, nullptr};
		Gfx buf[64];
		objWraps().draws.clear();
		objRender(p, buf, 0);
		// The record is copied out because the list is cleared again before the second pass. An
		// empty list means the pass drew nothing; with several draws the last one counts.
		m_Opaque = objWraps().draws.empty() ? std::nullopt : std::optional(objWraps().draws.back());
		objWraps().draws.clear();
		objRender(p, buf, 1);
		m_Xlu = objWraps().draws.empty() ? std::nullopt : std::optional(objWraps().draws.back());
		out[0] = m_Opaque ? &*m_Opaque : nullptr;
		out[1] = m_Xlu ? &*m_Xlu : nullptr;
		return out;
	}

	// Channel 0 is the top byte of the packed colour and channel 3 the lowest: i = 0 shifts by 24,
	// i = 3 by 0.
	static u8 chan(const modelrenderdata *rd, s32 i) { return (u8)(rd->fogcolour >> (24 - 8 * i)); }

private:
	std::optional<modelrenderdata> m_Opaque, m_Xlu;
};

} // namespace

TEST(ObjRender, PassDepthAndModeByAlphaAndFlags)
{
	struct Case {
		const char *name;
		u32 flags2;
		s16 timetoregen;
		bool opaque;
		u32 xluflags;
		s32 zbuffer;
		s32 mode;
		u32 envcolour;
	};
	// A solid object draws in both passes. Without depth, or while part transparent, the opaque
	// pass is skipped and the translucent one takes the whole model, with flags 3 in place of 2.
	// At timetoregen 30 the alpha is 127, about half of 255.
	const Case cases[] = {
		{"solid", 0, 0, true, 2, 1, 9, 0},
		{"nodepth", OBJFLAG2_NODEPTH, 0, false, 3, 0, 9, 0},
		{"regen30", 0, 30, false, 3, 1, 5, 127},
	};
	for (const Case &c : cases) {
		// A new stage per case keeps one row's flags and timer out of the next.
		DrawStage d;
		d.o->flags2 |= c.flags2;
		d.p->timetoregen = c.timetoregen;
		memset(d.o->shadecol, 0x80, 4);
		auto r = d.draw();
		EXPECT_EQ(r[0] != nullptr, c.opaque) << c.name;
		ASSERT_NE(r[1], nullptr) << c.name;
		if (r[0]) {
			EXPECT_EQ(r[0]->flags, 1u) << c.name;
		}
		EXPECT_EQ(r[1]->flags, c.xluflags) << c.name;
		EXPECT_EQ(r[1]->zbufferenabled, c.zbuffer) << c.name;
		EXPECT_EQ(r[1]->unk30, c.mode) << c.name;
		EXPECT_EQ(r[1]->envcolour & 0xff, c.envcolour) << c.name;
	}
}

// The model's lists address its matrices in the fixed-point form: the float matrices of the tick stay through the
// opaque pass and are converted in place after the translucent one, the object's last.
TEST(ObjRender, MatricesTurnFixedPointAfterTheTranslucentPass)
{
	DrawStage d;
	model *m = d.o->model;
	ASSERT_NE(m, nullptr);
	ASSERT_NE(m->matrices, nullptr);
	const s32 n = m->definition->nummatrices;
	ASSERT_GT(n, 0);
	m->matrices[0].m[3][0] = 12.5f; // a translation whose fixed form differs from its float bits
	// Both copies are taken after the translation is set and before either pass, so the expected
	// values don't depend on what objRender does to the model's own array.
	std::vector<Mtxf> floats(m->matrices, m->matrices + n), fixed(n);
	for (s32 i = 0; i < n; i++) {
		mtxF2L(&floats[i], (Mtx *)&fixed[i]);
	}
	Gfx buf[64];
	objRender(d.p, buf, 0);
	// Compared as bytes, since after conversion the same storage no longer holds meaningful
	// floats.
	EXPECT_EQ(0, memcmp(m->matrices, floats.data(), sizeof(Mtxf) * n)) << "the opaque pass leaves them";
	objRender(d.p, buf, 1);
	EXPECT_EQ(0, memcmp(m->matrices, fixed.data(), sizeof(Mtxf) * n)) << "converted after the translucent pass";
}

// An orthogonal object is drawn between a load of the orthogonal projection and one of the perspective projection.
TEST(ObjRender, OrthogonalObjectsSwitchTheProjectionAroundTheModel)
{
	for (bool ortho : {false, true}) {
		DrawStage d;
		Mtx orthoMtx{}, perspMtx{};
		Mtx *oldOrtho = camGetOrthogonalMtxL(), *oldPersp = camGetPerspectiveMtxL();
		camSetOrthogonalMtxL(&orthoMtx);
		camSetPerspectiveMtxL(&perspMtx);
		if (ortho) {
			d.o->flags |= OBJFLAG_ORTHOGONAL;
		}
		Gfx buf[64];
		Gfx *end = objRender(d.p, buf, 1);
		std::vector<uintptr_t> loads;
		// Only the commands up to the returned end were written; the rest of `buf` is
		// uninitialised. Loads are gathered in list order, so the comparison below checks their
		// order as well as their number.
		for (Gfx *g = buf; g < end; g++) {
			if (g->words.w0 == 0x01030040) {
				loads.push_back(g->words.w1);
			}
		}
		if (ortho) {
			EXPECT_EQ(loads, (std::vector<uintptr_t>{(uintptr_t)&orthoMtx, (uintptr_t)&perspMtx}));
		} else {
			EXPECT_TRUE(loads.empty());
		}
		// The matrix pointers outlive this scope while the two matrices are locals. Only EXPECTs
		// stand between setting and restoring, so a failed check still reaches this.
		camSetOrthogonalMtxL(oldOrtho);
		camSetPerspectiveMtxL(oldPersp);
	}
}

TEST(ObjRender, ShotsDimToBlackAndRaiseAlpha)
{
	DrawStage d;
	d.o->shadecol[0] = 200, d.o->shadecol[1] = 100, d.o->shadecol[2] = 50, d.o->shadecol[3] = 40;
	// Each shot takes 21 off the brightness and adds 15 to the alpha. 13 shots would take 273,
	// more than the full 255, so the colour stops at 0 and doesn't wrap.
	objWraps().shots = 13;
	auto r = d.draw();
	ASSERT_NE(r[1], nullptr);
	EXPECT_EQ(DrawStage::chan(r[1], 0), 0);
	EXPECT_EQ(DrawStage::chan(r[1], 1), 0);
	EXPECT_EQ(DrawStage::chan(r[1], 2), 0);
	EXPECT_EQ(DrawStage::chan(r[1], 3), 40 + 195);

	objWraps().shots = 2; // (255 - 42) / 256 of each channel
	r = d.draw();
	// In whole numbers 200 * 213 / 256 is 166; the alpha is 40 + 2 * 15.
	EXPECT_EQ(DrawStage::chan(r[1], 0), 200 * 213 / 256);
	EXPECT_EQ(DrawStage::chan(r[1], 3), 70);
}

TEST(ObjRender, FogBlendAndWhollyFogged)
{
	DrawStage d;
	d.o->shadecol[0] = 100, d.o->shadecol[1] = 0, d.o->shadecol[2] = 200, d.o->shadecol[3] = 55;
	objWraps().shademode = 1;
	objWraps().fog[0] = 1.0f, objWraps().fog[1] = 0.5f, objWraps().fog[2] = 0.0f, objWraps().fog[3] = 0.5f;
	auto r = d.draw();
	ASSERT_NE(r[1], nullptr);
	// No shots still scales by 255/256 before the blend.
	EXPECT_EQ(DrawStage::chan(r[1], 0), (u8)((255 - 99) * 0.5f + 99));
	EXPECT_EQ(DrawStage::chan(r[1], 1), (u8)(127.5f * 0.5f));
	// 200 scales to 199, and half way to a fog channel of 0 gives 99.5, cut to 99. The alpha below
	// starts from the unscaled 55 and ends at 155.
	EXPECT_EQ(DrawStage::chan(r[1], 2), 99);
	EXPECT_EQ(DrawStage::chan(r[1], 3), (u8)((255 - 55) * 0.5f + 55));

	// With this mode neither pass may draw anything.
	objWraps().shademode = 0;
	r = d.draw();
	EXPECT_EQ(r[0], nullptr);
	EXPECT_EQ(r[1], nullptr);
}

TEST(ObjRender, EraserViewFadesOverTheLastUnits)
{
	struct Case {
		f32 dist;
		bool drawn;
		u32 alpha;
	};
	// The last row lies just past the limit of 1000 set below, where the object vanishes; at 900
	// the alpha is down to two thirds of 128.
	const Case cases[] = {{500, true, 128}, {900, true, 85}, {1001, false, 0}};
	for (const Case &c : cases) {
		DrawStage d;
		d.pl->visionmode = 1;
		d.pl->eraserpropdist = 1000;
		// Offset along x alone, so the distance to the crate at x = 500 is exactly `dist`.
		d.pl->eraserpos = {{{500 - c.dist, 0, 500}}};
		d.pl->epcol_0 = 0, d.pl->epcol_1 = 1, d.pl->epcol_2 = 2;
		auto r = d.draw();
		EXPECT_EQ(r[0], nullptr) << c.dist;
		EXPECT_EQ(r[1] != nullptr, c.drawn) << c.dist;
		if (r[1]) {
			EXPECT_EQ(r[1]->envcolour, c.alpha) << c.dist;
			// The cast comes before the scaling: at 900, 229.5 becomes 229, then 229 * 255 / 256
			// gives 228.
			EXPECT_EQ(DrawStage::chan(r[1], 0), (u8)(c.dist / 1000 * 255) * 255 / 256) << c.dist;
			EXPECT_EQ(DrawStage::chan(r[1], 3), 255) << c.dist;
		}
	}
}

TEST(ObjRender, DistanceFadeHalvesAlphaAtDepth1500)
{
	DrawStage d;
	objWraps().hasfade = true;
	objWraps().fade = {1000, 2000, 500};
	// Set after the constructor's tick, so the draw uses this depth. It is midway between 1000 and
	// 2000: 255 * 0.5 is 127.5, cut to 127.
	d.p->z = 1500;
	modelSetScale(d.o->model, 100.0f);
	ASSERT_EQ(modelGetEffectiveScale(d.o->model), 100.0f);
	auto r = d.draw();
	EXPECT_EQ(r[0], nullptr);
	ASSERT_NE(r[1], nullptr);
	EXPECT_EQ(r[1]->envcolour, 127u);
}

TEST(ObjShade, FloorColourRoomLightAndDesaturation)
{
	ObjStage st;
	ObjModel crate({-20, 20, 0, 40, -20, 20});
	defaultobj *o = st.record(OBJTYPE_BASIC, OBJFLAG_SHADEFROMFLOOR);
	prop *p = st.make(o, crate, {{{500, 0, 500}}});
	u8 col[4];
	// 0x0f80 is (255, 136, 0) before room light; shaded from the floor alone it keeps that, halved.
	const f32 alpha = propCalculateShadeColour(p, col, 0x0f80);
	EXPECT_EQ(col[0], 127);
	EXPECT_EQ(col[1], 68);
	EXPECT_EQ(col[2], 0);
	EXPECT_EQ(col[3], 84);
	// The weighted brightness is 41361 >> 8 = 161, leaving 94, and 94 * 0.9 = 84.6. The return
	// value keeps the fraction that col[3] drops.
	EXPECT_NEAR(alpha, (255 - ((79 * 255 + 156 * 136) >> 8)) * 0.9f, 1e-3f);

	struct Case {
		s32 in[3], out[3];
	};
	// Channels scale by (max - min) / max and the lowest becomes 0: for (200, 100, 50) the factor
	// is 150 / 200, so 100 gives 75. Greys end at 0, and black must not divide by its zero
	// maximum.
	const Case cases[] = {
		{{200, 100, 50}, {150, 75, 0}},
		{{50, 100, 200}, {0, 75, 150}},
		{{100, 100, 100}, {0, 0, 0}},
		{{0, 0, 0}, {0, 0, 0}},
		{{10, 200, 10}, {9, 190, 0}}, // equal low channels: blue counts as the minimum
	};
	for (const Case &c : cases) {
		s32 rgb[3] = {c.in[0], c.in[1], c.in[2]};
		propShadeDesaturate(rgb);
		EXPECT_EQ(rgb[0], c.out[0]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
		EXPECT_EQ(rgb[1], c.out[1]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
		EXPECT_EQ(rgb[2], c.out[2]) << c.in[0] << "," << c.in[1] << "," << c.in[2];
	}
	// Halved once by the colour, once more by the shade info: (150, 75, 0) -> (75, 37, 0) -> (37, 18, 0).
	o->flags = OBJFLAG_FULLBRIGHT | OBJFLAG_SHADEFROMFLOOR;
	propCalculateShadeInfo(p, col, 0);
	EXPECT_EQ(col[0], 0) << "full bright is white, desaturated to nothing";

	u8 a[4] = {10, 200, 0, 255}, b[4] = {20, 100, 255, 0};
	// The average is written into the first colour and rounds down: (0 + 255) / 2 is 127.
	colourTween(a, b);
	EXPECT_EQ(a[0], 15);
	EXPECT_EQ(a[1], 150);
	EXPECT_EQ(a[2], 127);
	EXPECT_EQ(a[3], 127);
}

TEST(ObjShade, RoomBrightnessAveragesBoundedListsAndDrawsForNoRoom)
{
	ObjStage st;
	st.addPlayer({{{0, 0, 0}}});
	roomSetFlashBrightness(1, 300);
	struct Case {
		const char *name;
		std::vector<RoomNum> rooms;
		s32 settled, flash;
		const char *warning;
	};
	// Room 1's flash of 300 counts as 255, so with room 2 the average is 127. An invalid room is
	// left out of the divisor too, which keeps 255. In the unterminated list room 1 is the ninth
	// entry, past the bound, so its flash adds nothing. An empty list gives 0.
	const Case cases[] = {
		{"two", {1, 2, -1}, 255, 127, nullptr},
		{"badroom", {1, 99, -1}, 255, 255, "skipping invalid brightness room 99 at index 1"},
		{"unterminated", {2, 2, 2, 2, 2, 2, 2, 2, 1}, 255, 0, "missing terminator; bounded scan to 8"},
		{"empty", {-1}, 0, 0, nullptr},
	};
	for (const Case &c : cases) {
		std::vector<RoomNum> rooms = c.rooms;
		LogMark mark;
		EXPECT_EQ(objGetAverageBrightnessInRooms(rooms.data(), 0), c.settled) << c.name;
		EXPECT_EQ(objGetAverageBrightnessInRooms(rooms.data(), 1), c.flash) << c.name;
		if (c.warning) {
			// Two, because each of the two look-ups above logs its own warning.
			EXPECT_EQ(mark.matching(c.warning).size(), 2u) << c.name;
		}
	}

	// A prop in no room draws its brightness from the game's generator, once per look-up.
	prop p{};
	p.type = PROPTYPE_OBJ;
	p.rooms[0] = -1;
	rngSetSeed(7);
	const u32 a = rngRandom();
	rngRandom();
	// The generator's third value shows that exactly two draws were used: after reseeding, both
	// look-ups take one each, so the next draw must equal this.
	const u32 third = rngRandom();
	rngSetSeed(7);
	EXPECT_EQ(func0f068fc8(&p, 0), (s32)(a % 255));
	EXPECT_EQ(func0f068fc8(&p, 1), 0) << "no flash, but the draw still happens";
	EXPECT_EQ(rngRandom(), third);
	// The flash level is kept outside the stage, so it is put back to 0 for later tests.
	roomSetFlashBrightness(1, 0);
}
