/*
 * Surface locomotion on the headless tick loop's arena: the enable rule and
 * its overrides, the floor ray and the floor query, the wall ahead against
 * the arena's wall along z 3000 (2 units of motion, the 0.3 rule, the note
 * once per blend), the 0.99 snap, falling off a surface, the render-up blend
 * and the tilt matrix against numpy's Rodrigues rotation.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "chrtick.h"
#include "game/chr.h"
#include "game/chr_surfaceloco.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/vars.h"
#include "log_fixture.h"

using namespace qvtest;

namespace {

constexpr s32 HUMAN_BODY = 10;
constexpr s32 ZOZEVO_BODY = 92;

coord v3(f32 x, f32 y, f32 z)
{
	coord c;
	c.x = x;
	c.y = y;
	c.z = z;
	return c;
}

void setUp(chrdata *chr, const coord &up)
{
	chr->surface_up[0] = up.x;
	chr->surface_up[1] = up.y;
	chr->surface_up[2] = up.z;
}

/* A character standing still at (x, z) of the arena's floor, 10 above it (inside the room). */
void standAt(chrdata *chr, f32 x, f32 z)
{
	chr->prop->pos = v3(x, 10, z);
	chr->prevpos = chr->prop->pos;
}

} // namespace

TEST(ChrSurfaceLoco, EnabledForZozevosAndForcedOnWithForcedOffWinning)
{
	struct Case {
		const char *name;
		u8 race;
		void (*override)(chrdata *);
		s32 enabled;
	} cases[] = {
		{"human", RACE_HUMAN, nullptr, 0},
		{"zozevo", RACE_ZOZEVO, nullptr, 1},
		{"human forced on", RACE_HUMAN, chrSurfaceLocoForceEnabled, 1},
		{"zozevo forced off", RACE_ZOZEVO, chrSurfaceLocoForceDisabled, 0},
		{"zozevo override cleared", RACE_ZOZEVO, chrSurfaceLocoClearOverride, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		chrdata chr;
		memset(&chr, 0, sizeof(chr));
		chr.race = c.race;
		chrSurfaceLocoInit(&chr);
		if (c.override) {
			chrSurfaceLocoForceDisabled(&chr); // an earlier override the call must replace
			c.override(&chr);
		}
		EXPECT_EQ(chrSurfaceLocoIsEnabled(&chr), c.enabled);
	}
	// Both bits at once (a sync from a peer may carry any byte): forced off wins.
	chrdata chr;
	memset(&chr, 0, sizeof(chr));
	chr.race = RACE_ZOZEVO;
	chr.surface_loco_flags = 0x03;
	EXPECT_EQ(chrSurfaceLocoIsEnabled(&chr), 0);
	EXPECT_EQ(chrSurfaceLocoIsEnabled(nullptr), 0);
}

TEST(ChrSurfaceLoco, AHumanIsNeverTiltedAndItsFloorComesFromTheFloorQuery)
{
	ChrTickWorld w;
	chrdata *g = w.create(1, 3, HUMAN_BODY);
	ASSERT_NE(g, nullptr);
	w.frame();
	// Running at the wall and standing on a tilted up: the tick changes nothing of a human.
	standAt(g, 1000, 2950);
	g->prevpos = v3(1000, 10, 2900);
	setUp(g, v3(0, 0.8f, 0.6f));
	chrSurfaceLocoTick(g);
	EXPECT_FLOAT_EQ(g->surface_up[1], 0.8f);
	EXPECT_EQ(g->surface_blend_frames, 0);
	EXPECT_EQ(g->surface_loco_flags, 0);
	coord n;
	EXPECT_EQ(chrSurfaceLocoSampleWallAhead(g, nullptr, &n), 0);
	// The floor query finds the arena's floor whatever the stored up (the ray along it would miss).
	setUp(g, v3(0, 0, 1));
	EXPECT_EQ(chrSurfaceLocoSampleFloorNormal(g, &n), 1);
	EXPECT_NEAR(n.y, 1, 1e-5);
	// Over the pit there is no floor: 0 and level.
	standAt(g, 3750, 340);
	EXPECT_EQ(chrSurfaceLocoSampleFloorNormal(g, &n), 0);
	EXPECT_FLOAT_EQ(n.y, 1);
}

TEST(ChrSurfaceLoco, AWallIsTakenOnlyAfterTwoUnitsOfMotionAlongTheFloor)
{
	ChrTickWorld w;
	chrdata *z = w.create(1, 3, ZOZEVO_BODY);
	ASSERT_NE(z, nullptr);
	w.frame();
	standAt(z, 1000, 2960);
	struct Case {
		const char *name;
		coord hint;
		s32 found;
	} cases[] = {
		{"1.9 units towards the wall", v3(0, 0, 1.9f), 0},
		{"2.1 units towards the wall", v3(0, 0, 2.1f), 1},
		{"a long fall with 1.9 units across", v3(0, -50, 1.9f), 0},
		{"a jump with 3 units across", v3(0, 40, 3), 1},
		{"3 units away from the wall", v3(0, 0, -3), 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		coord n = v3(5, 5, 5);
		EXPECT_EQ(chrSurfaceLocoSampleWallAhead(z, &c.hint, &n), c.found);
		if (c.found) {
			// The wall's normal, facing the character.
			EXPECT_NEAR(n.x, 0, 1e-5);
			EXPECT_NEAR(n.y, 0, 1e-5);
			EXPECT_NEAR(n.z, -1, 1e-5);
		} else {
			EXPECT_FLOAT_EQ(n.y, 1);
		}
	}
	// Without a hint the last frame's move counts.
	z->prevpos = v3(1000, 10, 2958.5f);
	coord n;
	EXPECT_EQ(chrSurfaceLocoSampleWallAhead(z, nullptr, &n), 0);
	z->prevpos = v3(1000, 10, 2957.5f);
	EXPECT_EQ(chrSurfaceLocoSampleWallAhead(z, nullptr, &n), 1);
}

TEST(ChrSurfaceLoco, ASurfaceCloserToTheUpThanDotPointThreeIsNoWall)
{
	ChrTickWorld w;
	chrdata *z = w.create(1, 3, ZOZEVO_BODY);
	ASSERT_NE(z, nullptr);
	w.frame();
	standAt(z, 1000, 2960);
	// The wall's normal is (0, 0, -1); an up leaning towards it by a has dot a with it.
	for (f32 a : {0.29f, 0.31f}) {
		SCOPED_TRACE(a);
		setUp(z, v3(0, sqrtf(1 - a * a), -a));
		const coord hint = v3(0, 0, 5);
		coord n;
		EXPECT_EQ(chrSurfaceLocoSampleWallAhead(z, &hint, &n), a < 0.3f ? 1 : 0);
	}
}

TEST(ChrSurfaceLoco, TheWallBlendStartsOnceWithItsNote)
{
	ChrTickWorld w;
	chrdata *z = w.create(1, 3, ZOZEVO_BODY);
	ASSERT_NE(z, nullptr);
	w.frame();
	standAt(z, 1000, 2960);
	z->prevpos = v3(1000, 10, 2950);
	z->surface_loco_flags |= 0x08;
	LogMark mark;
	chrSurfaceLocoTick(z);
	EXPECT_NEAR(z->surface_up[2], -1, 1e-5);
	EXPECT_FLOAT_EQ(z->surface_up_prev[1], 1);
	EXPECT_EQ(z->surface_blend_frames, 8);
	EXPECT_EQ(z->surface_loco_flags, 0x04);
	// Still moving at the wall: the up already is the wall's, so no second blend and no second note.
	z->surface_blend_frames = 7;
	chrSurfaceLocoTick(z);
	EXPECT_EQ(z->surface_blend_frames, 7);
	const std::vector<std::string> notes = mark.matching("SURFACE_LOCO.WALL_BLEND");
	ASSERT_EQ(notes.size(), 1u);
	char want[128];
	snprintf(want, sizeof(want), "SURFACE_LOCO.WALL_BLEND: chrnum=%d wall_normal=(0.000,0.000,-1.000)", z->chrnum);
	EXPECT_NE(notes[0].find(want), std::string::npos) << notes[0];
}

TEST(ChrSurfaceLoco, AFloorNearTheUpSnapsAndAFartherOneBlends)
{
	struct Case {
		const char *name;
		f32 lean;           /* the stored up leans by this angle (radians) from the level floor */
		s16 framesbefore;
		u8 flagsbefore;
		s16 frames;
		u8 flags;
	} cases[] = {
		{"dot 0.995: snap, settled", acosf(0.995f), 0, 0x0c, 0, 0x00},
		{"dot 0.995 mid-blend: snap, the blend runs on", acosf(0.995f), 3, 0x04, 3, 0x04},
		{"dot 0.98: an 8-frame blend", acosf(0.98f), 0, 0x08, 8, 0x04},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ChrTickWorld w;
		chrdata *z = w.create(1, 5, ZOZEVO_BODY);
		ASSERT_NE(z, nullptr);
		w.frame();
		standAt(z, 2000, 2000);
		const coord before = v3(sinf(c.lean), cosf(c.lean), 0);
		setUp(z, before);
		z->surface_blend_frames = c.framesbefore;
		z->surface_loco_flags = c.flagsbefore;
		chrSurfaceLocoTick(z);
		EXPECT_NEAR(z->surface_up[0], 0, 1e-5);
		EXPECT_NEAR(z->surface_up[1], 1, 1e-5);
		EXPECT_EQ(z->surface_blend_frames, c.frames);
		EXPECT_EQ(z->surface_loco_flags, c.flags);
		if (c.frames == 8) {
			EXPECT_FLOAT_EQ(z->surface_up_prev[0], before.x);
		}
	}
}

TEST(ChrSurfaceLoco, FallingOffASurfaceBlendsBackToLevelOverEightFrames)
{
	ChrTickWorld w;
	chrdata *z = w.create(1, 5, ZOZEVO_BODY);
	ASSERT_NE(z, nullptr);
	w.frame();
	// High over the open floor: the 200-unit ray along the wall's down direction meets nothing.
	z->prop->pos = v3(2000, 300, 2000);
	z->prevpos = z->prop->pos;
	const coord wall = v3(0, 0.5f, 0.866f);
	setUp(z, wall);
	chrSurfaceLocoTick(z);
	EXPECT_EQ(z->surface_loco_flags, 0x0c);
	EXPECT_EQ(z->surface_blend_frames, 8);
	EXPECT_FLOAT_EQ(z->surface_up[1], 1);
	EXPECT_FLOAT_EQ(z->surface_up_prev[2], 0.866f);
	// The drawn up, frame by frame as the tick counts down: the previous direction first, then t = 1 - frames / 8.
	for (s16 frames = 8; frames >= 0; frames--) {
		SCOPED_TRACE(frames);
		z->surface_blend_frames = frames;
		coord r;
		chrSurfaceLocoGetRenderUp(z, &r);
		const f32 t = 1 - frames * 0.125f;
		coord v = v3(0, (1 - t) * 0.5f + t, (1 - t) * 0.866f);
		const f32 len = sqrtf(v.y * v.y + v.z * v.z);
		EXPECT_NEAR(r.y, v.y / len, 1e-5);
		EXPECT_NEAR(r.z, v.z / len, 1e-5);
	}
	// Still falling and level: the flags keep "no floor" alone once the blend is over.
	z->surface_blend_frames = 0;
	chrSurfaceLocoTick(z);
	EXPECT_EQ(z->surface_loco_flags, 0x08);
	EXPECT_EQ(z->surface_blend_frames, 0);
	// Landing clears it.
	standAt(z, 2000, 2000);
	chrSurfaceLocoTick(z);
	EXPECT_EQ(z->surface_loco_flags, 0x00);
}

TEST(ChrSurfaceLoco, TheRenderUpFallsBackToLevelForDegenerateBlends)
{
	chrdata chr;
	memset(&chr, 0, sizeof(chr));
	chrSurfaceLocoInit(&chr);
	coord r = v3(9, 9, 9);
	chrSurfaceLocoGetRenderUp(nullptr, &r);
	EXPECT_FLOAT_EQ(r.y, 1);
	chrSurfaceLocoGetRenderUp(&chr, nullptr); // tolerated
	// Opposite directions halfway: the mean is zero, the result level.
	chr.surface_up_prev[1] = -1;
	chr.surface_up[1] = 1;
	chr.surface_blend_frames = 4;
	chr.surface_loco_flags = 0x04;
	r = v3(9, 9, 9);
	chrSurfaceLocoGetRenderUp(&chr, &r);
	EXPECT_FLOAT_EQ(r.x, 0);
	EXPECT_FLOAT_EQ(r.y, 1);
	// Frames left but the flag clear: no blend.
	chr.surface_loco_flags = 0;
	chr.surface_up[0] = 0.6f;
	chr.surface_up[1] = 0.8f;
	chrSurfaceLocoGetRenderUp(&chr, &r);
	EXPECT_FLOAT_EQ(r.x, 0.6f);
}

TEST(ChrSurfaceLoco, TheTiltMatrixIsRodriguesTakingUpToTheSurface)
{
	Mtxf m;
	const coord cases[] = {v3(0, -1, 0), v3(0.01f, -0.9999f, 0), v3(0, 1, 0), v3(0, 0, 0), v3(0.02f, 0.9998f, 0)};
	for (const coord &n : cases) {
		chrSurfaceLocoBuildTiltMtx(&n, &m);
		const f32 *e = &m.m[0][0];
		const f32 diag = n.y < -0.99961925f ? -1.0f : 1.0f;
		const f32 len = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
		const bool identityish = len < 1e-3f || fabsf(n.y / len) > 0.99961925f;
		if (identityish) {
			for (s32 i = 0; i < 16; i++) {
				const f32 want = i == 0 || i == 15 ? 1 : (i == 5 || i == 10) ? diag : 0;
				EXPECT_FLOAT_EQ(e[i], want) << "element " << i << " for y " << n.y;
			}
		}
	}
	chrSurfaceLocoBuildTiltMtx(nullptr, &m);
	EXPECT_FLOAT_EQ(m.m[1][1], 1);

	// numpy: Rodrigues about (n.z, 0, -n.x) / s for 40 random unit n (seed 9), as row-major 3x3.
	const char *script =
		"import numpy as np\n"
		"rng = np.random.default_rng(9)\n"
		"for _ in range(40):\n"
		"    n = rng.normal(size=3); n /= np.linalg.norm(n)\n"
		"    s = np.hypot(n[0], n[2]); k = np.array([n[2], 0, -n[0]]) / s\n"
		"    K = np.array([[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]])\n"
		"    R = np.eye(3) + s * K + (1 - n[1]) * K @ K\n"
		"    assert np.allclose(R @ [0, 1, 0], n)\n"
		"    print(' '.join('%.9f' % v for v in list(n) + list(R.flatten())))\n";
	FILE *f = popen((std::string(QV_PYTHON3) + " -c \"" + script + "\"").c_str(), "r");
	ASSERT_NE(f, nullptr);
	s32 rows = 0;
	double v[12];
	while (fscanf(f, "%lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
			&v[6], &v[7], &v[8], &v[9], &v[10], &v[11]) == 12) {
		const coord n = v3((f32)v[0], (f32)v[1], (f32)v[2]);
		// Stored unnormalised: the matrix normalises first.
		const coord scaled = v3(n.x * 3, n.y * 3, n.z * 3);
		chrSurfaceLocoBuildTiltMtx(&scaled, &m);
		for (s32 row = 0; row < 3; row++) {
			for (s32 col = 0; col < 3; col++) {
				EXPECT_NEAR(m.m[col][row], v[3 + row * 3 + col], 2e-5) << "row " << row << " col " << col;
			}
		}
		// Column 1 is where (0, 1, 0) goes.
		EXPECT_NEAR(m.m[1][0], n.x, 2e-5);
		EXPECT_NEAR(m.m[1][1], n.y, 2e-5);
		EXPECT_NEAR(m.m[1][2], n.z, 2e-5);
		rows++;
	}
	EXPECT_EQ(pclose(f), 0);
	EXPECT_EQ(rows, 40);
}

TEST(ChrSurfaceLoco, AContactPlacesGroundsAndFacesTheCharacter)
{
	ChrTickWorld w;
	chrdata *z = w.create(1, 5, ZOZEVO_BODY);
	ASSERT_NE(z, nullptr);
	w.frame();
	const coord spot = v3(2100, 0, 1900);
	RoomNum rooms[] = {1, -1};
	EXPECT_EQ(chrSurfaceLocoApplyContactPos(z, &spot, nullptr, 90), 0);
	EXPECT_EQ(chrSurfaceLocoApplyContactPos(nullptr, &spot, rooms, 90), 0);
	z->fallspeed.y = -7;
	z->chrflags &= ~CHRC_SNAPGROUND;
	ASSERT_EQ(chrSurfaceLocoApplyContactPos(z, &spot, rooms, 90), 1);
	EXPECT_FLOAT_EQ(z->prop->pos.x, 2100);
	EXPECT_FLOAT_EQ(z->prop->pos.z, 1900);
	EXPECT_FLOAT_EQ(z->ground, 0);
	EXPECT_FLOAT_EQ(z->manground, 0);
	EXPECT_EQ(z->floorroom, 1);
	EXPECT_FLOAT_EQ(z->fallspeed.y, 0);
	EXPECT_EQ(z->prop->rooms[0], 1);
	EXPECT_TRUE(z->chrflags & CHRC_SNAPGROUND);
	EXPECT_NEAR(modelGetChrRotY(z->model), (360 - 90) * 0.017450513f, 1e-4);
}
