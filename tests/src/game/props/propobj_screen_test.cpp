// Where a model lies on screen, on a 640x480 view with a 60-degree field of view: a model of two
// bounding boxes, each under its own position node and matrix, placed in camera space. The expected
// boxes come from the usual perspective (x / -z over tan(fov / 2) times the aspect), not from the
// view's own projection.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <vector>

#include "game/autoaim.h"
#include "game/camera.h"
#include "game/eyespy.h"
#include "game/objectivesvc.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "lib/vi.h"

namespace {

struct Box {
	f32 xmin, xmax, ymin, ymax, zmin, zmax;
};

/* Two position nodes (matrices 0 and 1), each holding one bounding box. */
struct TwoBoxModel {
	modelnode pos[2]{}, bbox[2]{};
	modelrodata posrd[2]{}, bboxrd[2]{};
	modeldef def{};
	Mtxf mtx[2];
	struct model m{};

	TwoBoxModel(Box a, Box b)
	{
		const Box boxes[2] = {a, b};
		for (s32 i = 0; i < 2; i++) {
			pos[i].type = MODELNODETYPE_POSITION;
			posrd[i].position.mtxindexes[0] = (s16)i;
			posrd[i].position.mtxindexes[1] = posrd[i].position.mtxindexes[2] = -1;
			pos[i].rodata = &posrd[i];
			pos[i].child = &bbox[i];
			bbox[i].type = MODELNODETYPE_BBOX;
			bbox[i].parent = &pos[i];
			bboxrd[i].bbox = {0, boxes[i].xmin, boxes[i].xmax, boxes[i].ymin, boxes[i].ymax, boxes[i].zmin,
				boxes[i].zmax};
			bbox[i].rodata = &bboxrd[i];
			mtx4LoadIdentity(&mtx[i]);
		}
		pos[0].next = &pos[1];
		pos[1].prev = &pos[0];
		def.rootnode = &pos[0];
		def.nummatrices = 2;
		def.scale = 1.0f;
		m.definition = &def;
		m.matrices = mtx;
	}

	void at(s32 i, f32 x, f32 y, f32 z)
	{
		mtx[i].m[3][0] = x, mtx[i].m[3][1] = y, mtx[i].m[3][2] = z;
	}
};

struct ScreenBox {
	f32 x1, y1, x2, y2;
};

/* The screen box of a camera-space box whose faces are axis-aligned, by the usual perspective. */
ScreenBox expected(f32 fovdeg, Box b)
{
	// Degrees to radians with the game's full turn of 6.282185.
	const f32 t = tanf(fovdeg * 0.5f * 6.282185f / 360.0f), aspect = 640.0f / 480.0f;
	const f32 depth = -(b.zmin + b.zmax) * 0.5f;
	auto sx = [&](f32 x) { return 320.0f + 320.0f * x / (depth * t * aspect); };
	auto sy = [&](f32 y) { return 240.0f - 240.0f * y / (depth * t); };
	return {sx(b.xmin), sy(b.ymax), sx(b.xmax), sy(b.ymin)};
}

class ObjScreen : public ::testing::Test {
protected:
	player pl{};
	eyespy spy{};
	f32 fovy = 0, aspect = 0;

	void SetUp() override
	{
		fovy = viGetFovY();
		aspect = viGetAspect();
		memset((void *)&pl, 0, sizeof(pl));
		g_Vars.currentplayer = &pl;
		camSetScreenSize(640, 480);
		camSetScreenPosition(0, 0);
		viSetFovY(60);
		viSetAspect(640.0f / 480.0f);
	}

	void TearDown() override
	{
		g_Vars.currentplayer = nullptr;
		viSetFovY(fovy);
		viSetAspect(aspect);
	}
};

TEST_F(ObjScreen, TheBoxUnitesTheNodesInFrontOfTheCameraAndSkipsThoseBehind)
{
	struct Case {
		const char *what;
		coord at0, at1;
		s32 onscreen;
		std::vector<Box> seen; /* camera-space boxes expected to make up the screen box */
	};
	// Box 0: 40 wide, 40 high, 20 deep around its node; box 1: 20 x 20 x 20.
	const Box local0 = {-20, 20, 0, 40, -10, 10}, local1 = {-10, 10, -10, 10, -10, 10};
	const Case cases[] = {
		{"both ahead", {{{0, 0, -200}}}, {{{60, -30, -100}}}, 1,
			{{-20, 20, 0, 40, -210, -190}, {50, 70, -40, -20, -110, -90}}},
		{"the second behind the camera", {{{0, 0, -200}}}, {{{0, 0, 50}}}, 1, {{-20, 20, 0, 40, -210, -190}}},
		{"the first behind the camera", {{{0, 0, 10}}}, {{{-40, 10, -300}}}, 1, {{-50, -30, 0, 20, -310, -290}}},
		{"both behind", {{{0, 0, 10}}}, {{{0, 0, 400}}}, 0, {}},
	};
	for (const Case &c : cases) {
		TwoBoxModel m(local0, local1);
		m.at(0, c.at0.x, c.at0.y, c.at0.z);
		m.at(1, c.at1.x, c.at1.y, c.at1.z);
		f32 x1 = -1, y1 = -1, x2 = -2, y2 = -2;
		EXPECT_EQ(c.onscreen, modelGetScreenCoords(&m.m, &x2, &x1, &y2, &y1)) << c.what;
		if (!c.onscreen) {
			EXPECT_EQ(x1, -1.0f) << c.what << ": the box is left as it was";
			EXPECT_EQ(x2, -2.0f) << c.what;
			continue;
		}
		ScreenBox want = expected(60, c.seen[0]);
		for (const Box &b : c.seen) {
			const ScreenBox e = expected(60, b);
			want = {fminf(want.x1, e.x1), fminf(want.y1, e.y1), fmaxf(want.x2, e.x2), fmaxf(want.y2, e.y2)};
		}
		EXPECT_NEAR(x1, want.x1, 0.01f) << c.what;
		EXPECT_NEAR(y1, want.y1, 0.01f) << c.what;
		EXPECT_NEAR(x2, want.x2, 0.01f) << c.what;
		EXPECT_NEAR(y2, want.y2, 0.01f) << c.what;
		EXPECT_LT(x1, x2) << c.what;
		EXPECT_LT(y1, y2) << c.what;
	}
}

TEST_F(ObjScreen, ATurnedNodeIsProjectedByItsCameraSpaceExtent)
{
	// Turned a quarter about y: the box's z extent (-10..10) becomes its x extent.
	TwoBoxModel m({-30, 30, 0, 40, -10, 10}, {-1, 1, -1, 1, -1, 1});
	mtx4LoadYRotation(1.5707963f, &m.mtx[0]);
	m.at(0, 0, 0, -200);
	m.at(1, 0, 0, 500);
	f32 x1, y1, x2, y2;
	ASSERT_EQ(1, modelGetScreenCoords(&m.m, &x2, &x1, &y2, &y1));
	const ScreenBox want = expected(60, {-10, 10, 0, 40, -230, -170});
	EXPECT_NEAR(x1, want.x1, 0.05f);
	EXPECT_NEAR(x2, want.x2, 0.05f);
	EXPECT_NEAR(y1, want.y1, 0.05f);
	EXPECT_NEAR(y2, want.y2, 0.05f);
}

TEST_F(ObjScreen, TheEyespyViewProjectsWithItsWideFieldOfView)
{
	TwoBoxModel m({-20, 20, 0, 40, -10, 10}, {-1, 1, -1, 1, -1, 1});
	m.at(0, 0, 0, -200);
	m.at(1, 0, 0, 500);
	struct Case {
		const char *what;
		u32 active, inhibit;
		bool haseyespy;
		f32 fov;
	};
	const Case cases[] = {
		{"no device", 0, 0, true, 60},
		{"looking through the eyespy", 0x4, 0, true, 120},
		{"the eyespy inhibited", 0x4, 0x4, true, 60},
		{"the device bit without an eyespy", 0x4, 0, false, 60},
	};
	for (const Case &c : cases) {
		pl.devicesactive = c.active;
		pl.devicesinhibit = c.inhibit;
		pl.eyespy = c.haseyespy ? &spy : nullptr;
		f32 x1, y1, x2, y2;
		ASSERT_EQ(1, modelGetScreenCoords(&m.m, &x2, &x1, &y2, &y1)) << c.what;
		const ScreenBox want = expected(c.fov, {-20, 20, 0, 40, -210, -190});
		EXPECT_NEAR(x1, want.x1, 0.01f) << c.what;
		EXPECT_NEAR(y1, want.y1, 0.01f) << c.what;
		EXPECT_NEAR(x2, want.x2, 0.01f) << c.what;
		EXPECT_NEAR(y2, want.y2, 0.01f) << c.what;
	}
}

TEST_F(ObjScreen, NoDefinitionOrNoViewMeansNoBox)
{
	TwoBoxModel m({-20, 20, 0, 40, -10, 10}, {-1, 1, -1, 1, -1, 1});
	m.at(0, 0, 0, -200);
	f32 x1 = 7, y1 = 7, x2 = 7, y2 = 7;
	m.m.definition = nullptr;
	EXPECT_EQ(0, modelGetScreenCoords(&m.m, &x2, &x1, &y2, &y1));
	m.m.definition = &m.def;
	g_Vars.currentplayer = nullptr;
	EXPECT_EQ(0, modelGetScreenCoords(&m.m, &x2, &x1, &y2, &y1));
	EXPECT_EQ(7.0f, x1);
}

/* An object prop drawn this frame: auto-aim's ranges (lower bound first) and the holograph's box. */
TEST_F(ObjScreen, AnObjectsAimRangesAndScreenExtentComeFromItsBoxes)
{
	TwoBoxModel m({-20, 20, 0, 40, -10, 10}, {-10, 10, -10, 10, -10, 10});
	m.at(0, 0, 0, -200);
	m.at(1, 60, -30, -200);
	defaultobj obj{};
	obj.model = &m.m;
	prop p{};
	p.type = PROPTYPE_OBJ;
	p.obj = &obj;
	p.flags = PROPFLAG_ONSCREEN;
	p.z = 195;

	coord aim;
	f32 xr[2] = {0, 0}, yr[2] = {0, 0};
	ASSERT_EQ(1, func0f0899dc(&p, &aim, xr, yr));
	EXPECT_EQ(aim.z, -200.0f);
	EXPECT_EQ(xr[0], -20.0f) << "the lower x bound comes first";
	EXPECT_EQ(xr[1], 70.0f);
	EXPECT_EQ(yr[0], -40.0f);
	EXPECT_EQ(yr[1], 40.0f);

	f32 z = -1, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	ASSERT_EQ(1, propGetScreenExtent(&p, &z, &x1, &y1, &x2, &y2));
	EXPECT_EQ(z, 195.0f);
	const ScreenBox want = expected(60, {-20, 70, -40, 40, -210, -190});
	EXPECT_NEAR(x1, want.x1, 0.01f);
	EXPECT_NEAR(y1, want.y1, 0.01f);
	EXPECT_NEAR(x2, want.x2, 0.01f);
	EXPECT_NEAR(y2, want.y2, 0.01f);

	// Not drawn this frame, or its root behind the camera: no box, but its depth is still given.
	p.flags = 0;
	z = -1;
	EXPECT_EQ(0, propGetScreenExtent(&p, &z, &x1, &y1, &x2, &y2));
	EXPECT_EQ(z, 195.0f);
	p.flags = PROPFLAG_ONSCREEN;
	m.at(0, 0, 0, 20);
	EXPECT_EQ(0, propGetScreenExtent(&p, &z, &x1, &y1, &x2, &y2));
}

} // namespace
