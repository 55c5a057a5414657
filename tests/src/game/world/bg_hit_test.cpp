/*
 * Line hits on model display lists: one- and four-triangle commands, the
 * nearest and the earliest hit, segments stopping short, slot-0 triangles,
 * loads outside the vertex array, and character parts placed by matrices;
 * the room line test against the stage's collision world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/bg.h"
#include "gbi.h"
#include "lib/mesh.h"
#include "lib/model.h"
#include "stage_world_env.h"

namespace {

coord C(f32 x, f32 y, f32 z)
{
	return {{x, y, z}};
}

Gfx G(uintptr_t w0, uintptr_t w1)
{
	Gfx g = {};
	g.words.w0 = w0;
	g.words.w1 = w1;
	return g;
}

Gfx vtxLoad(s32 first, s32 count, uintptr_t addr)
{
	return G(((uintptr_t)GBI_VTX << 24) | ((uintptr_t)(count - 1) << 20) | ((uintptr_t)first << 16) | (count * 12), addr);
}

Gfx tri1(s32 a, s32 b, s32 c)
{
	return G((uintptr_t)GBI_TRI1 << 24, ((uintptr_t)a * 10 << 16) | ((uintptr_t)b * 10 << 8) | (uintptr_t)c * 10);
}

/* Four triangles (x, y, z slots each). */
Gfx tri4(const s32 t[4][3])
{
	uintptr_t w0 = (uintptr_t)GBI_TRI4 << 24, w1 = 0;

	for (s32 k = 0; k < 4; k++) {
		w1 |= (uintptr_t)t[k][0] << (8 * k) | (uintptr_t)t[k][1] << (8 * k + 4);
		w0 |= (uintptr_t)t[k][2] << (4 * k);
	}

	return G(w0, w1);
}

Gfx endDl()
{
	return G((uintptr_t)GBI_ENDDL << 24, 0);
}

Vtx V(s16 x, s16 y, s16 z)
{
	Vtx v = {};
	v.x = x;
	v.y = y;
	v.z = z;
	return v;
}

// A square at z = 0 (x, y 0..100) as vertices 0-3, and a slanted triangle (z = x - 50) as 4-6.
const std::vector<Vtx> kVerts = {V(0, 0, 0), V(100, 0, 0), V(100, 100, 0), V(0, 100, 0),
		V(0, 0, -50), V(100, 0, 50), V(0, 100, -50)};

uintptr_t offsetOf(s32 index)
{
	return (uintptr_t)(index * sizeof(Vtx)) | 1;
}

TEST(BgHit, ObjectPartsNearestEarliestAndRejections)
{
	const coord start = C(30, 20, -100), end = C(30, 20, 100), dir = C(0, 0, 200);
	const s32 fourth[4][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 2}};
	const s32 quad4[4][3] = {{4, 4, 4}, {4, 4, 4}, {4, 4, 4}, {0, 1, 2}};
	const s32 zerofirst[4][3] = {{0, 0, 0}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}};

	struct Case {
		const char *name;
		std::vector<Gfx> list;
		coord start, end;
		s32 hit;
		s32 cmdindex; // of the reported triangle command
		s16 trinum;
	} cases[] = {
		{"one triangle", {vtxLoad(0, 4, offsetOf(0)), tri1(0, 1, 2), endDl()}, start, end, 1, 1, 0},
		{"the second triangle of the square", {vtxLoad(0, 4, offsetOf(0)), tri1(0, 2, 3), endDl()}, C(20, 60, -100),
				C(20, 60, 100), 1, 1, 0},
		{"equal distances keep the earlier", {vtxLoad(0, 4, offsetOf(0)), tri1(0, 1, 2), tri1(0, 1, 2), endDl()}, start,
				end, 1, 1, 0},
		{"nearer wins", {vtxLoad(0, 4, offsetOf(0)), tri1(0, 1, 2), vtxLoad(4, 3, offsetOf(4)), tri1(4, 5, 6), endDl()},
				C(30, 20, -100), C(30, 20, 100), 1, 3, 0},
		{"a direct pointer into the array", {vtxLoad(0, 4, (uintptr_t)kVerts.data()), tri1(0, 1, 2), endDl()}, start,
				end, 1, 1, 0},
		{"fourth of four reports 1", {vtxLoad(0, 4, offsetOf(0)), tri4(quad4), endDl()}, start, end, 1, 1, 1},
		{"slot-0 triangle ends the command", {vtxLoad(0, 4, offsetOf(0)), tri4(zerofirst), endDl()}, start, end, 0, 0, 0},
		{"all slot 0", {vtxLoad(0, 4, offsetOf(0)), tri4(fourth), endDl()}, start, end, 0, 0, 0},
		{"the end stops short", {vtxLoad(4, 3, offsetOf(4)), tri1(4, 5, 6), endDl()}, C(50, 20, -100), C(50, 20, -20), 0,
				0, 0},
		{"both ends beyond the bounds", {vtxLoad(0, 4, offsetOf(0)), tri1(0, 1, 2), endDl()}, C(30, 20, 10),
				C(30, 20, 100), 0, 0, 0},
		{"a triangle before any load", {tri1(0, 1, 2), endDl()}, start, end, 0, 0, 0},
		{"a load past the array", {vtxLoad(0, 4, offsetOf(5)), tri1(0, 1, 2), endDl()}, start, end, 0, 0, 0},
		{"a direct pointer outside the array", {vtxLoad(0, 4, (uintptr_t)&kVerts - 64), tri1(0, 1, 2), endDl()}, start,
				end, 0, 0, 0},
		{"slots beyond 15 in a one-triangle command", {vtxLoad(0, 4, offsetOf(0)), tri1(0, 1, 25), endDl()}, start,
				end, 0, 0, 0},
		{"a branch ends the list", {vtxLoad(0, 4, offsetOf(0)), G((uintptr_t)GBI_DL << 24 | 0x10000, 0), tri1(0, 1, 2),
				endDl()}, start, end, 0, 0, 0},
	};

	for (const Case &c : cases) {
		hitthing h = {};
		h.unk2c = 77;
		const coord d = C(c.end.x - c.start.x, c.end.y - c.start.y, c.end.z - c.start.z);
		const s32 got = bgTestHitOnObj(&c.start, &c.end, &d, c.list.data(), nullptr, kVerts.data(), (s32)kVerts.size(), &h);
		EXPECT_EQ(got, c.hit) << c.name;

		if (c.hit && got) {
			EXPECT_EQ(h.tricmd, &c.list[c.cmdindex]) << c.name;
			EXPECT_EQ(h.unk28, c.trinum) << c.name;
			EXPECT_EQ(h.texturenum, -1) << c.name << ": no set-image command";
			EXPECT_EQ(h.unk2c, 77) << c.name << ": not written";
		}
	}

	// The hit point, normal and corner records of the square.
	std::vector<Gfx> list = {G((uintptr_t)GBI_SETTIMG << 24, 0x1001), vtxLoad(0, 4, offsetOf(0)), tri1(0, 1, 2), endDl()};
	hitthing h = {};
	ASSERT_EQ(bgTestHitOnObj(&start, &end, &dir, list.data(), nullptr, kVerts.data(), (s32)kVerts.size(), &h), 1);
	EXPECT_NEAR(h.pos.x, 30.0f, 1e-3f);
	EXPECT_NEAR(h.pos.y, 20.0f, 1e-3f);
	EXPECT_NEAR(h.pos.z, 0.0f, 1e-3f);
	EXPECT_EQ(h.unk0c.x, 0.0f);
	EXPECT_NE(h.unk0c.z, 0.0f);
	EXPECT_EQ(h.unk18, &kVerts[0]);
	EXPECT_EQ(h.unk1c, &kVerts[1]);
	EXPECT_EQ(h.unk20, &kVerts[2]);
	EXPECT_EQ(h.texturenum, -1) << "an offset image address";

	// gdl2 is walked after gdl.
	std::vector<Gfx> empty = {endDl()};
	EXPECT_EQ(bgTestHitOnObj(&start, &end, &dir, empty.data(), list.data(), kVerts.data(), (s32)kVerts.size(), &h), 1);
}

TEST(BgHit, CharacterPartsUseMatricesAndTheSharedDistance)
{
	// Matrix 0 moves the square 10 units along z, matrix 1 by 40.
	Mtxf mtx[2] = {};

	for (s32 m = 0; m < 2; m++) {
		for (s32 i = 0; i < 4; i++) {
			mtx[m].m[i][i] = 1.0f;
		}
	}

	mtx[0].m[3][2] = 10.0f;
	mtx[1].m[3][2] = 40.0f;
	modeldef def = {};
	def.nummatrices = 2;
	model mdl = {};
	mdl.definition = &def;
	mdl.matrices = mtx;

	const coord start = C(30, 20, -100), end = C(30, 20, 100), dir = C(0, 0, 200);
	std::vector<Gfx> near = {G((uintptr_t)GBI_MTX << 24, 0 << 6), vtxLoad(0, 4, 0), tri1(0, 1, 2), endDl()};
	std::vector<Gfx> far = {G((uintptr_t)GBI_MTX << 24, 1 << 6), vtxLoad(0, 4, 0), tri1(0, 1, 2), endDl()};
	std::vector<Gfx> nomatrix = {vtxLoad(0, 4, 0), tri1(0, 1, 2), endDl()};
	std::vector<Gfx> badmatrix = {G((uintptr_t)GBI_MTX << 24, 5 << 6), vtxLoad(0, 4, 0), tri1(0, 1, 2), endDl()};

	hitthing h = {};
	f32 sq = 3.4028235e38f;
	ASSERT_EQ(bgTestHitOnChr(&mdl, &start, &end, &dir, near.data(), nullptr, kVerts.data(), 4, &sq, &h), 1);
	EXPECT_NEAR(h.pos.z, 10.0f, 1e-3f);
	EXPECT_NEAR(sq, 110.0f * 110.0f, 0.5f);
	EXPECT_EQ(h.texturenum, -1);

	// A second part with the distance left by the first: only nearer hits count.
	EXPECT_EQ(bgTestHitOnChr(&mdl, &start, &end, &dir, far.data(), nullptr, kVerts.data(), 4, &sq, &h), 0);
	EXPECT_NEAR(h.pos.z, 10.0f, 1e-3f);
	f32 fresh = 3.4028235e38f;
	EXPECT_EQ(bgTestHitOnChr(&mdl, &start, &end, &dir, far.data(), nullptr, kVerts.data(), 4, &fresh, &h), 1);
	EXPECT_NEAR(h.pos.z, 40.0f, 1e-3f);

	// No matrix selected yet, or one beyond the model's: the load is skipped.
	fresh = 3.4028235e38f;
	EXPECT_EQ(bgTestHitOnChr(&mdl, &start, &end, &dir, nomatrix.data(), nullptr, kVerts.data(), 4, &fresh, &h), 0);
	EXPECT_EQ(bgTestHitOnChr(&mdl, &start, &end, &dir, badmatrix.data(), nullptr, kVerts.data(), 4, &fresh, &h), 0);
	EXPECT_EQ(fresh, 3.4028235e38f);
}

/* Rooms answer line tests from the collision world: the nearest triangle on the segment, for a room whose bounds
 * hold it, with the face turned back towards the start. The fixture's room 1 spans x 0..1000, z -500..500. */
TEST(BgHit, RoomLineTestsAnswerFromTheCollisionWorld)
{
	StageWorldEnv env;
	// (The fixture's triangles carry no normals; the world's builders give theirs.)
	for (meshtri &t : env.tris) {
		meshComputeNormal(&t.v0, &t.v1, &t.v2, &t.normal);
	}
	meshWorldShutdown();
	meshWorldInit();
	meshWorldAddMesh(&env.mesh, nullptr);
	meshWorldFinalize();

	const coord from = C(500, 100, 0), far = C(500, 100, 2000), shortof = C(500, 100, 400);
	hitthing h = {};
	h.texturenum = 7;
	ASSERT_EQ(bgTestHitInRoom(&from, &far, 1, &h), 1);
	EXPECT_NEAR(h.pos.x, 500.0f, 1e-3f);
	EXPECT_NEAR(h.pos.y, 100.0f, 1e-3f);
	EXPECT_NEAR(h.pos.z, 500.0f, 1e-2f);
	EXPECT_LT(h.unk0c.z, 0.0f) << "the wall's face looks back at the shooter";
	EXPECT_EQ(h.texturenum, -1);
	EXPECT_EQ(h.unk18, nullptr);

	// The way back meets the wall behind, facing the other way.
	const coord back = C(500, 100, -2000);
	ASSERT_EQ(bgTestHitInRoom(&from, &back, 1, &h), 1);
	EXPECT_NEAR(h.pos.z, -500.0f, 1e-2f);
	EXPECT_GT(h.unk0c.z, 0.0f);

	// A segment that starts on the floor and leaves it is not stopped by it: it meets the ceiling.
	const coord onfloor = C(500, 0, 0), up = C(500, 2000, 0);
	ASSERT_EQ(bgTestHitInRoom(&onfloor, &up, 1, &h), 1);
	EXPECT_NEAR(h.pos.y, 300.0f, 1e-2f);

	// Short of the wall, a room that does not hold the hit, rooms outside the table: no hit.
	EXPECT_EQ(bgTestHitInRoom(&from, &shortof, 1, &h), 0);
	EXPECT_EQ(bgTestHitInRoom(&from, &far, 2, &h), 0);
	EXPECT_EQ(bgTestHitInRoom(&from, &far, -1, &h), 0);
	EXPECT_EQ(bgTestHitInRoom(&from, &far, g_Vars.roomcount, &h), 0);

	// Before the world is built nothing is hit.
	meshWorldShutdown();
	EXPECT_EQ(bgTestHitInRoom(&from, &far, 1, &h), 0);
}

} // namespace
