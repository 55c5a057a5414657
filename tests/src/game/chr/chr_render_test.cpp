/*
 * Character drawing: which pass draws a character and with what alpha,
 * colour and render mode (the model renderer's input is recorded), the
 * eraser and IR views, the drone's own view, the ground shadow, and the
 * part switches.
 */
#include <gtest/gtest.h>

#include <math.h>

#include <optional>
#include <vector>

#include "chr/chr_render_local.h"
#include "game/bot.h"
#include "game/camera.h"
#include "game/chr.h"
#include "game/chrmgr.h"
#include "game/eyespy.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "obj_fixture.h"

using namespace qvtest;

namespace {

struct Shadow {
	f32 y, radius;
	u32 colour;
};

struct Answers {
	s32 cloak = 255;
	eyespy *spy = nullptr;
	std::vector<Shadow> shadows;
	std::vector<s32> shields;
};

Answers &answers()
{
	static Answers a;
	return a;
}

} // namespace

extern "C" {

s32 __wrap_chrGetCloakAlpha(struct chrdata *chr)
{
	(void)chr;
	return answers().cloak;
}

eyespy *chrToEyespy(chrdata *chr)
{
	(void)chr;
	return answers().spy;
}

Gfx *gfxRenderRadialShadow(Gfx *gdl, f32 x, f32 y, f32 z, f32 angle, f32 radius, u32 colour)
{
	(void)x, (void)z, (void)angle;
	answers().shadows.push_back({y, radius, colour});
	return gdl;
}

Gfx *__wrap_chrRenderShield(Gfx *gdl, struct chrdata *chr, s32 alpha)
{
	(void)chr;
	answers().shields.push_back(alpha);
	return gdl;
}

} // extern "C"

namespace {

/* A character prop 400 ahead of player 0 in room 1, on the ground, full alpha, its model with matrices. */
struct ChrDraw {
	ObjStage st;
	ObjModel body{{-25, 25, 0, 170, -10, 10}};
	player *pl = st.addPlayer({{{500, 100, 100}}});
	chrdata chr{};
	model m{};
	std::vector<Mtxf> mtx = std::vector<Mtxf>(4);
	std::vector<u32> rw = std::vector<u32>(64, 0);
	prop *p = nullptr;

	explicit ChrDraw(ObjModel *def = nullptr)
	{
		answers() = Answers();
		st.setOnscreen(1);
		m.definition = (def ? *def : body).def();
		m.matrices = mtx.data();
		m.rwdatas = rw.data();
		m.scale = 1;
		m.chr = &chr;
		for (Mtxf &x : mtx) {
			mtx4LoadIdentity(&x);
		}
		p = propAllocate();
		p->type = PROPTYPE_CHR;
		p->chr = &chr;
		p->pos = {{{500, 100, 500}}};
		p->rooms[0] = 1;
		p->rooms[1] = -1;
		p->flags |= PROPFLAG_ONSCREEN;
		chr.prop = p;
		chr.model = &m;
		chr.fadealpha = 255;
		chr.ground = 0;
		chr.bodynum = 86;
		chr.actiontype = ACT_STAND;
		for (s32 i = 0; i < 3; i++) {
			chr.shadecol[i] = 200;
		}
		chr.shadecol[3] = 0;
	}

	/* The render data of each pass (none when that pass drew nothing). */
	std::array<std::optional<modelrenderdata>, 2> draw()
	{
		std::array<std::optional<modelrenderdata>, 2> out;
		for (s32 xlu = 0; xlu < 2; xlu++) {
			Gfx buf[64];
			objWraps().draws.clear();
			chrRender(p, buf, xlu);
			if (!objWraps().draws.empty()) {
				out[(size_t)xlu] = objWraps().draws.front();
			}
		}
		return out;
	}

	static u8 chan(const modelrenderdata &rd, s32 i) { return (u8)(rd.fogcolour >> (24 - 8 * i)); }
};

TEST(ChrRender, PassModeAndAlphaByFadeHiddenBitAndSimulantFadeIn)
{
	struct Case {
		const char *name;
		u8 fadealpha;
		u32 hidden;
		u8 fadein;
		bool opaque;
		u32 xluflags;
		s32 mode;
		u32 alphabyte;
	};
	const Case cases[] = {
		{"solid", 255, 0, 0, true, 2, 7, 0},
		{"faded", 200, 0, 0, false, 3, 8, 200},
		{"forced full", 0, 0x00800000, 0, true, 2, 7, 0},
		{"simulant half faded in", 255, 0, 60, false, 3, 8, 127},
	};
	for (const Case &c : cases) {
		ChrDraw d;
		aibot bot{};
		bot.fadeintimer60 = c.fadein;
		d.chr.aibot = c.fadein ? &bot : nullptr;
		d.chr.fadealpha = c.fadealpha;
		d.chr.hidden = c.hidden;
		const auto rd = d.draw();
		EXPECT_EQ(rd[0].has_value(), c.opaque) << c.name;
		ASSERT_TRUE(rd[1].has_value()) << c.name;
		if (c.opaque) {
			EXPECT_EQ(rd[0]->flags, 1u) << c.name;
		}
		EXPECT_EQ(rd[1]->flags, c.xluflags) << c.name;
		EXPECT_EQ(rd[1]->unk30, c.mode) << c.name;
		EXPECT_EQ(rd[1]->envcolour & 0xff, c.alphabyte) << c.name;
		// The environment colour carries the blood colour, the default red without the bodies' table.
		EXPECT_EQ(rd[1]->envcolour & 0xffffff00u, 0x400a0a00u) << c.name;
		EXPECT_EQ(rd[1]->zbufferenabled, 1) << c.name;
	}
}

TEST(ChrRender, TheEraserViewFadesOverItsLast150UnitsAndDrawsNothingBeyond)
{
	struct Case {
		f32 d;
		bool drawn;
		u32 alpha;
	};
	// Range 1000: full eraser alpha 128 up to 850, then down to 0 at the range itself, which draws nothing.
	const Case cases[] = {{600, true, 128}, {850, true, 128}, {880, true, 102}, {925, true, 64}, {997, true, 2},
		{1000, false, 0}, {1001, false, 0}};
	for (const Case &c : cases) {
		ChrDraw d;
		d.pl->visionmode = 1;
		d.pl->eraserpropdist = 1000;
		d.pl->eraserpos = {{{d.p->pos.x, d.p->pos.y, d.p->pos.z - c.d}}};
		d.pl->epcol_0 = 0;
		d.pl->epcol_1 = 1;
		d.pl->epcol_2 = 2;
		const auto rd = d.draw();
		EXPECT_FALSE(rd[0].has_value()) << c.d;
		ASSERT_EQ(rd[1].has_value(), c.drawn) << c.d;
		EXPECT_TRUE(answers().shadows.empty()) << "no shadow in the eraser view";
		if (!c.drawn) {
			continue;
		}
		EXPECT_EQ(rd[1]->envcolour & 0xff, c.alpha) << c.d;
		const f32 frac = c.d / 1000;
		EXPECT_EQ(ChrDraw::chan(*rd[1], 0), (u8)(s32)(frac * 255)) << c.d;
		EXPECT_EQ(ChrDraw::chan(*rd[1], 1), (u8)(s32)((1 - frac) * 255)) << c.d;
		EXPECT_EQ(ChrDraw::chan(*rd[1], 2), 0) << c.d;
		EXPECT_EQ(ChrDraw::chan(*rd[1], 3), 255) << c.d;
	}
}

TEST(ChrRender, TheIrScannerShowsACloakedCharacterRedAtFullStrength)
{
	struct Case {
		const char *name;
		s32 cloak;
		bool ir;
		bool opaque;
		s32 shield;
	};
	const Case cases[] = {
		{"fully cloaked, no scanner", 0, false, false, -1},
		{"partly cloaked", 100, false, false, 100},
		{"fully cloaked, scanner on", 0, true, true, 128},
		{"partly cloaked, scanner on", 100, true, true, 128},
		{"uncloaked, scanner on", 255, true, true, 128},
	};
	for (const Case &c : cases) {
		ChrDraw d;
		answers().cloak = c.cloak;
		d.pl->devicesactive = c.ir ? 0x08 : 0;
		const auto rd = d.draw();
		EXPECT_EQ(rd[0].has_value(), c.opaque) << c.name;
		if (c.shield < 0) {
			EXPECT_FALSE(rd[1].has_value()) << c.name;
			EXPECT_TRUE(answers().shields.empty()) << c.name;
			continue;
		}
		ASSERT_TRUE(rd[1].has_value()) << c.name;
		ASSERT_EQ(answers().shields.size(), 1u) << c.name;
		EXPECT_EQ(answers().shields[0], c.shield) << c.name;
		if (c.ir) {
			EXPECT_EQ(rd[1]->fogcolour & 0xffffff00u, 0xff000000u) << c.name;
		}
	}
	// An inhibited scanner counts as off.
	ChrDraw d;
	answers().cloak = 0;
	d.pl->devicesactive = 0x08;
	d.pl->devicesinhibit = 0x08;
	EXPECT_FALSE(d.draw()[1].has_value());
}

TEST(ChrRender, ADroneIsHiddenUndeployedAndFromItsOwnSteeringPlayerOnly)
{
	struct Case {
		const char *name;
		u8 deployed;
		s8 active;
		bool own;
		bool drawn;
	};
	const Case cases[] = {
		{"undeployed", 0, 0, false, false},
		{"own, steered", 1, 1, true, false},
		{"own, parked", 1, 0, true, true},
		{"another player's, steered", 1, 1, false, true},
	};
	for (const Case &c : cases) {
		ChrDraw d;
		eyespy spy{};
		spy.deployed = c.deployed;
		spy.active = c.active;
		answers().spy = &spy;
		d.pl->eyespy = c.own ? &spy : nullptr;
		d.chr.race = RACE_EYESPY;
		EXPECT_EQ(d.draw()[0].has_value(), c.drawn) << c.name;
	}
}

TEST(ChrRender, TheShadowFadesFrom150To400AboveTheGroundAndIsLeftOffOnLaddersAndLeaps)
{
	struct Case {
		const char *name;
		f32 gap;
		u32 onladder;
		s8 action;
		u32 hidden;
		s16 body;
		s32 alpha; /* -1: no shadow */
		f32 radius;
	};
	// Alpha 255 gives (255 * 100) >> 8 = 99 at full strength.
	const Case cases[] = {
		{"standing", 0, 0, ACT_STAND, 0, 86, 99, 35},
		{"at 120", 120, 0, ACT_STAND, 0, 86, 99, 35},
		{"at 150", 150, 0, ACT_STAND, 0, 86, 99, 35},
		{"at 275", 275, 0, ACT_STAND, 0, 86, 49, 35},
		{"at 400", 400, 0, ACT_STAND, 0, 86, 0, 35},
		{"at 401", 401, 0, ACT_STAND, 0, 86, -1, 0},
		{"on a ladder", 0, 1, ACT_STAND, 0, 86, -1, 0},
		{"leaping", 0, 0, 35, 0, 86, -1, 0},
		{"shadow hidden", 0, 0, ACT_STAND, 0x00002000, 86, 0, 35},
		{"big body", 0, 0, ACT_STAND, 0, 92, 99, 80},
		{"drone body", 0, 0, ACT_STAND, 0, 108, 99, 12},
	};
	for (const Case &c : cases) {
		ChrDraw d;
		d.chr.ground = d.p->pos.y - c.gap;
		d.chr.onladder = c.onladder;
		d.chr.actiontype = c.action;
		d.chr.hidden = c.hidden;
		d.chr.bodynum = c.body;
		d.draw();
		if (c.alpha < 0) {
			EXPECT_TRUE(answers().shadows.empty()) << c.name;
			continue;
		}
		ASSERT_EQ(answers().shadows.size(), 1u) << "the translucent pass only: " << c.name;
		EXPECT_EQ(answers().shadows[0].colour, 0xffffff00u | (u32)c.alpha) << c.name;
		EXPECT_FLOAT_EQ(answers().shadows[0].radius, c.radius) << c.name;
		EXPECT_FLOAT_EQ(answers().shadows[0].y, d.chr.ground) << c.name;
	}
}

TEST(ChrRender, DrZudedosScreensShowOneImageEachAndAToggleNeverWritesADisplayList)
{
	ObjModel def{{-25, 25, 0, 170, -10, 10}};
	for (s16 part = 0; part < 12; part++) {
		def.rwPart(part, MODELNODETYPE_TOGGLE);
	}
	def.dlPart(20, {Vtx{}, Vtx{}, Vtx{}}, {0xffffffffu});
	def.footprint(21, {{0, 0, 0}});
	ChrDraw d(&def);
	d.chr.race = RACE_DRZUDEDO;
	d.chr.drzudedoimage_left = 2;
	d.chr.drzudedoimage_right = 4;
	d.draw();
	for (s32 part = 0; part < 12; part++) {
		const u32 *sw = chrPartSwitch(&d.m, d.m.definition, part);
		ASSERT_NE(sw, nullptr) << part;
		EXPECT_EQ(*sw, part == 2 || part == 10 ? 1u : 0u) << part;
	}
	// Images outside 0..5 change nothing.
	chrSetDrZudedoImages(&d.chr, 6, 0);
	EXPECT_EQ(*chrPartSwitch(&d.m, d.m.definition, 2), 1u);

	chrToggleModelPart(&d.chr, 3);
	EXPECT_EQ(*chrPartSwitch(&d.m, d.m.definition, 3), 1u);
	// A display list's data are its vertex and list pointers, not a switch, and a node without data of its own
	// would be handed the model's first words (part 0's switch here): toggling either leaves every word alone.
	const std::vector<u32> before = d.rw;
	for (s32 part : {20, 21}) {
		EXPECT_EQ(chrPartSwitch(&d.m, d.m.definition, part), nullptr) << part;
		chrToggleModelPart(&d.chr, part);
		EXPECT_EQ(d.rw, before) << part;
	}
}

TEST(ChrRender, ClosedDoorsBetweenACharacterAndTheCameraAreListedUpToFifteen)
{
	ChrDraw d;
	std::vector<u8> block(CHRMGR_SCRATCH_BYTES);
	var80062960 = block.data();
	chr0f02472c();
	// The depth test takes the character's root position, which this bare model keeps at the world's origin: doors
	// 10 thick across z 50 stand between it and the camera (z 100) when closed; an open one does not, nor does a
	// closed one through the root's own depth (z 0).
	ObjModel slab{{-100, 100, 0, 200, -5, 5}};
	auto door = [&](coord pos, f32 frac) {
		doorobj *o = (doorobj *)d.st.record(OBJTYPE_DOOR);
		prop *dp = d.st.make(&o->base, slab, pos);
		dp->type = PROPTYPE_DOOR;
		dp->flags |= PROPFLAG_ONSCREEN;
		o->maxfrac = 1;
		o->frac = frac;
		return dp;
	};
	door({{{0, 0, 50}}}, 1);
	door({{{0, 0, 0}}}, 0);
	EXPECT_EQ(chr0f024738(&d.chr), 0) << "an open door and one at the character's depth";
	EXPECT_EQ(var80062964, 1) << "only the closed one is listed";
	for (s32 i = 0; i < 15; i++) {
		door({{{0, 0, 50}}}, 0);
	}
	EXPECT_EQ(chr0f024738(&d.chr), 1);
	EXPECT_EQ(var80062964, 15) << "the sixteenth closed door finds the list full";
	s32 between = 0;
	for (s32 i = 0; i < var80062964; i++) {
		between += ((chrrenderdoor *)var80062960)[i].unk004;
	}
	EXPECT_EQ(between, 14);
	// The drawing turns the door-frame filter on for its model render only.
	d.draw();
	EXPECT_EQ(var8005efc4, nullptr);
	chr0f02472c();
	EXPECT_EQ(var80062964, 0);
	var80062960 = nullptr;
}

/*
 * The door-frame filter's test of a body part: the character stands at the world's origin, a closed door 200
 * wide and 10 thick across z 50 (its frame line the xmax edge, or for door type 4 the bottom edge), the camera at
 * z 200 looking along -z. A part's box is placed in camera space; it is hidden when all its corners lie on the
 * door's side of the frame line on screen and one pokes through the door's face towards the camera.
 */
TEST(ChrRender, ABodyPartPokingThroughAClosedDoorIsHiddenInsideItsFrameOnly)
{
	struct Case {
		const char *what;
		u8 doortype;
		bool marked;
		modelrodata_bbox part;
		s32 hidden;
	};
	// Camera space: the door's faces at z -155 and -145, its xmax edge at x 100, its bottom at y 0.
	const Case cases[] = {
		{"an arm through the door", 0, true, {0, -40, 40, 20, 80, -170, -140}, 1},
		{"a part wholly behind the door", 0, true, {0, -40, 40, 20, 80, -190, -160}, 0},
		{"a part through the door and past its frame edge", 0, true, {0, 60, 160, 20, 80, -170, -140}, 0},
		{"a part through a door not between them", 0, false, {0, -40, 40, 20, 80, -170, -140}, 0},
		{"past the side edge of a door framed by its bottom", 4, true, {0, 60, 160, 20, 80, -170, -140}, 1},
		{"below the bottom edge of a door framed by it", 4, true, {0, -40, 40, -60, -10, -170, -140}, 0},
	};
	for (const Case &c : cases) {
		ChrDraw d;
		d.pl->cam_pos = {{{0, 0, 200}}};
		Mtxf view, inv;
		mtx4LoadIdentity(&view);
		mtx4LoadIdentity(&inv);
		view.m[3][2] = -200;
		inv.m[3][2] = 200;
		camSetWorldToScreenMtxf(&view);
		camSetProjectionMtxF(&inv);
		camSetScreenSize(640, 480);
		camSetScreenPosition(0, 0);
		d.pl->c_recipscalex = d.pl->c_recipscaley = 200;
		std::vector<u8> block(CHRMGR_SCRATCH_BYTES);
		var80062960 = block.data();
		chr0f02472c();
		ObjModel slab{{-100, 100, 0, 200, -5, 5}};
		doorobj *o = (doorobj *)d.st.record(OBJTYPE_DOOR);
		prop *dp = d.st.make(&o->base, slab, {{{0, 0, 50}}});
		dp->type = PROPTYPE_DOOR;
		dp->flags |= PROPFLAG_ONSCREEN;
		o->maxfrac = 1;
		o->frac = 0;
		o->doortype = c.doortype;
		ASSERT_EQ(chr0f024738(&d.chr), 1) << c.what;
		if (!c.marked) {
			((chrrenderdoor *)var80062960)[0].unk004 = 0;
		}
		Mtxf place;
		mtx4LoadIdentity(&place);
		modelrodata_bbox part = c.part;
		EXPECT_EQ(doorsOccludeBox(&part, &place), c.hidden) << c.what;
		// The same box given by a matrix: its translation moves it as a whole.
		modelrodata_bbox local = {0, part.xmin - 5, part.xmax - 5, part.ymin, part.ymax, part.zmin + 30, part.zmax + 30};
		place.m[3][0] = 5, place.m[3][2] = -30;
		EXPECT_EQ(doorsOccludeBox(&local, &place), c.hidden) << c.what << " (placed by its matrix)";
		var80062960 = nullptr;
	}
}

} // namespace
