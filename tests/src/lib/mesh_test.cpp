// Triangle lists, the world mesh and its grid, ray casts (against a numpy
// reference) and the floor query.
#include "mesh_testutil.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <random>
#include <sstream>

#include "modasset_compiler.h"
#include "objmesh.h"

namespace {

meshtri tri(coord a, coord b, coord c)
{
	meshtri t = {};
	t.v0 = a;
	t.v1 = b;
	t.v2 = c;
	meshComputeNormal(&a, &b, &c, &t.normal);
	t.flags = classifyTriFlags(&t.normal);
	return t;
}

} // namespace

// [SECTION] Triangle lists

TEST_F(MeshTest, AddTriangleRefusesDegenerateAndClassifiesByNormal)
{
	struct Case {
		const char *what;
		coord a, b, c;
		s32 added;
		u16 flags;
	} cases[] = {
		{"floor (counter-clockwise seen from above)", C(0, 0, 0), C(0, 0, 10), C(10, 0, 0), 1, MESH_TRIFLAG_FLOOR},
		{"ceiling (the other winding)", C(0, 0, 0), C(10, 0, 0), C(0, 0, 10), 1, MESH_TRIFLAG_CEILING},
		{"wall", C(0, 0, 0), C(10, 0, 0), C(0, 10, 0), 1, MESH_TRIFLAG_WALL},
		{"slope of normal.y 0.707 is a floor", C(0, 0, 0), C(0, 0, 10), C(10, 10, 0), 1, MESH_TRIFLAG_FLOOR},
		{"slope of normal.y 0.6 is a wall", C(0, 0, 0), C(0, 0, 10), C(6, 8, 0), 1, MESH_TRIFLAG_WALL},
		{"collinear", C(0, 0, 0), C(5, 5, 5), C(10, 10, 10), 0, 0},
		{"a repeated vertex", C(1, 2, 3), C(1, 2, 3), C(4, 5, 6), 0, 0},
	};

	for (const Case &k : cases) {
		colmesh mesh;
		meshInit(&mesh);
		EXPECT_EQ(meshAddTriangle(&mesh, &k.a, &k.b, &k.c), k.added) << k.what;
		EXPECT_EQ(mesh.numtris, k.added) << k.what;

		if (k.added) {
			EXPECT_EQ(mesh.tris[0].flags, k.flags) << k.what;
			EXPECT_EQ(mesh.tris[0].roomnum, 0) << k.what;
			EXPECT_NEAR(vec3Dot(&mesh.tris[0].normal, &mesh.tris[0].normal), 1.0f, 1e-6f) << k.what;
		}

		meshFree(&mesh);
	}

	colmesh mesh;
	meshInit(&mesh);
	coord a = C(0, 0, 0);
	EXPECT_EQ(meshAddTriangle(NULL, &a, &a, &a), 0);
	EXPECT_EQ(meshAddTriangle(&mesh, &a, NULL, &a), 0);
	EXPECT_EQ(mesh.numtris, 0);

	// A sliver whose cross product is tiny but not zero keeps it unnormalised.
	coord s0 = C(0, 0, 0), s1 = C(0.001f, 0, 0), s2 = C(0, 0.001f, 0);
	ASSERT_EQ(meshAddTriangle(&mesh, &s0, &s1, &s2), 1);
	EXPECT_FLOAT_EQ(mesh.tris[0].normal.z, 0.001f * 0.001f);
	meshFree(&mesh);
}

TEST_F(MeshTest, ListGrowsByDoublingAndKeepsItsBoundingBoxWhenFreed)
{
	colmesh mesh;
	meshInit(&mesh);

	EXPECT_EQ(addTriToMesh(&mesh, 5, 6, 7, -1, 2, 3, 4, 9, -8, 0x20), 1);
	EXPECT_EQ(mesh.capacity, 64) << "at least 64";
	EXPECT_EQ(mesh.tris[0].flags, 0x20) << "flags as given";
	EXPECT_NEAR3(mesh.bboxmin, -1, 2, -8, 0);
	EXPECT_NEAR3(mesh.bboxmax, 5, 9, 7, 0);

	for (s32 i = 1; i < 65; i++) {
		addTriToMesh(&mesh, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1);
	}
	EXPECT_EQ(mesh.numtris, 65);
	EXPECT_EQ(mesh.capacity, 128) << "doubled";

	EXPECT_EQ(meshGrow(&mesh, 1000), 1);
	EXPECT_EQ(mesh.capacity, 1065) << "exactly enough when doubling is not";

	LogSince log;
	EXPECT_EQ(meshGrow(&mesh, 0x7fffff00), 0) << "more than can be addressed";
	EXPECT_EQ(log.matching("MESHCOL: meshGrow realloc failed (", LOG_WARNING).size(), 1u);
	EXPECT_EQ(mesh.numtris, 65) << "unchanged";
	EXPECT_EQ(mesh.capacity, 1065);

	meshFree(&mesh);
	EXPECT_EQ(mesh.tris, nullptr);
	EXPECT_EQ(mesh.numtris, 0);
	EXPECT_EQ(mesh.capacity, 0);
	EXPECT_NEAR3(mesh.bboxmax, 5, 9, 7, 0) << "the box stays";
}

TEST_F(MeshTest, TransformPlacesPointsAsRowVectors)
{
	// A quarter turn about y (x -> -z, z -> x) then a move by (10, 20, 30).
	Mtxf m = {};
	m.m[0][2] = -1;
	m.m[1][1] = 1;
	m.m[2][0] = 1;
	m.m[3][0] = 10;
	m.m[3][1] = 20;
	m.m[3][2] = 30;
	m.m[3][3] = 1;

	coord p = C(1, 2, 3);
	meshTransformPoint(&m, &p, &p);
	EXPECT_NEAR3(p, 13, 22, 29, 0);
}

// [SECTION] Ray casts

TEST_F(MeshTest, RayVersusTriangleEdgeCases)
{
	// A floor triangle at y 0 with legs of 100 along x and z.
	const meshtri t = tri(C(0, 0, 0), C(0, 0, 100), C(100, 0, 0));

	struct Case {
		const char *what;
		coord from, to;
		s32 hit;
		f32 frac;
	} cases[] = {
		{"straight down through the middle", C(20, 10, 20), C(20, -10, 20), 1, 0.5f},
		{"from below (either face)", C(20, -30, 20), C(20, 10, 20), 1, 0.75f},
		{"grazing outside an edge within the 0.001 slack", C(-0.05f, 10, 50), C(-0.05f, -10, 50), 1, 0.5f},
		{"outside the slack", C(-0.2f, 10, 50), C(-0.2f, -10, 50), 0, 0},
		{"beyond the hypotenuse", C(60, 10, 60), C(60, -10, 60), 0, 0},
		{"stops short of the plane", C(20, 10, 20), C(20, 1, 20), 0, 0},
		{"ends on the plane", C(20, 10, 20), C(20, 0, 20), 1, 1.0f},
		{"starts on the plane", C(20, 0, 20), C(20, -10, 20), 1, 0.0f},
		{"parallel in the plane", C(-10, 0, 20), C(50, 0, 20), 0, 0},
		{"parallel above", C(-10, 5, 20), C(50, 5, 20), 0, 0},
	};

	for (const Case &k : cases) {
		f32 frac = -1;
		coord n = C(9, 9, 9);
		EXPECT_EQ(meshRayVsTriangle(&k.from, &k.to, &t, &frac, &n), k.hit) << k.what;

		if (k.hit) {
			EXPECT_NEAR(frac, k.frac, 1e-6f) << k.what;
			EXPECT_NEAR3(n, 0, 1, 0, 0) << k.what << ": the stored normal, not turned";
		}
	}

	coord a = C(20, 10, 20), b = C(20, -10, 20);
	EXPECT_EQ(meshRayVsTriangle(&a, &b, &t, NULL, NULL), 1) << "outputs may be null";
}

TEST_F(MeshTest, MeshRayCastKeepsTheNearestAndTheLowerIndexOnTies)
{
	colmesh mesh;
	meshInit(&mesh);
	meshFloorQuad(&mesh, 0, 0, 100, 100, -50); // 0, 1: farther
	meshFloorQuad(&mesh, 0, 0, 100, 100, 0);   // 2, 3: nearer
	meshFloorQuad(&mesh, 0, 0, 100, 100, 0);   // 4, 5: as near, later
	mesh.tris[3].normal.x = 0.25f;             // tells 3 from 5

	coord from = C(70, 100, 30), to = C(70, -100, 30);
	coord n = {};
	f32 best = 1.0f;
	EXPECT_EQ(meshRayCastMesh(&from, &to, &mesh, NULL, &best, &n), 1);
	EXPECT_FLOAT_EQ(best, 0.5f);
	EXPECT_FLOAT_EQ(n.x, 0.25f) << "triangle 3, not the equal 5";

	best = 0.5f;
	n = C(7, 7, 7);
	EXPECT_EQ(meshRayCastMesh(&from, &to, &mesh, NULL, &best, &n), 0) << "only strictly nearer counts";
	EXPECT_NEAR3(n, 7, 7, 7, 0);

	// Placed by a transform lifting it by 50: the ray meets the lower floor,
	// now at y 50, first.
	Mtxf lift = {};
	lift.m[0][0] = lift.m[1][1] = lift.m[2][2] = lift.m[3][3] = 1;
	lift.m[3][1] = 50;
	best = 1.0f;
	EXPECT_EQ(meshRayCastMesh(&from, &to, &mesh, &lift, &best, &n), 1);
	EXPECT_FLOAT_EQ(best, 0.25f);
	EXPECT_NEAR(n.y, 1, 1e-6f) << "normal recomputed from the placed vertices";

	best = 1.0f;
	EXPECT_EQ(meshRayCastMesh(NULL, &to, &mesh, NULL, &best, &n), 0);
	EXPECT_EQ(meshRayCastMesh(&from, &to, &mesh, NULL, NULL, &n), 0);
	meshFree(&mesh);
	EXPECT_EQ(meshRayCastMesh(&from, &to, &mesh, NULL, &best, &n), 0) << "empty mesh";
}

TEST_F(MeshTest, RayCastsAgreeWithANumpyReference)
{
	std::mt19937 rng(20261218);
	std::uniform_real_distribution<f32> pos(-400, 400), size(-150, 150), unit(0, 1);

	// Random triangles, some stacked coplanar copies (ties), some tilted.
	std::vector<meshtri> tris;
	colmesh mesh;
	meshInit(&mesh);
	while (mesh.numtris < 240) {
		coord a = C(pos(rng), pos(rng) * 0.25f, pos(rng));
		coord b = C(a.x + size(rng), a.y + size(rng) * 0.3f, a.z + size(rng));
		coord c = C(a.x + size(rng), a.y + size(rng) * 0.3f, a.z + size(rng));
		if (meshAddTriangle(&mesh, &a, &b, &c) && unit(rng) < 0.1f) {
			meshAddTriangle(&mesh, &a, &b, &c);
		}
	}

	// Random segments; a third aimed at a triangle's vertex or edge point.
	std::vector<coord> rays;
	for (s32 i = 0; i < 600; i++) {
		coord from = C(pos(rng), pos(rng), pos(rng));
		coord to;
		if (i % 3 == 0) {
			const meshtri &t = mesh.tris[rng() % mesh.numtris];
			f32 w = unit(rng);
			to = C(t.v0.x + (t.v1.x - t.v0.x) * w, t.v0.y + (t.v1.y - t.v0.y) * w, t.v0.z + (t.v1.z - t.v0.z) * w);
			to = C(from.x + (to.x - from.x) * 1.5f, from.y + (to.y - from.y) * 1.5f, from.z + (to.z - from.z) * 1.5f);
		} else {
			to = C(pos(rng), pos(rng), pos(rng));
		}
		rays.push_back(from);
		rays.push_back(to);
	}

	const char *in = "mesh_ref_in.bin";
	{
		std::ofstream f(in, std::ios::binary);
		u32 counts[2] = {(u32)mesh.numtris, (u32)rays.size() / 2};
		f.write((const char *)counts, sizeof(counts));
		for (s32 i = 0; i < mesh.numtris; i++) {
			const coord *v[3] = {&mesh.tris[i].v0, &mesh.tris[i].v1, &mesh.tris[i].v2};
			for (const coord *c : v) {
				f.write((const char *)c->f, 12);
			}
		}
		for (const coord &c : rays) {
			f.write((const char *)c.f, 12);
		}
	}

	const char *src = getenv("QV_SOURCE_DIR");
	std::string cmd = std::string(QV_PYTHON3) + " " + (src ? src : ".") + "/tests/src/lib/mesh_ref.py " + in;
	FILE *p = popen(cmd.c_str(), "r");
	ASSERT_NE(p, nullptr);
	std::vector<std::string> lines;
	char buf[16384];
	while (fgets(buf, sizeof(buf), p)) {
		lines.emplace_back(buf);
	}
	pclose(p);
	ASSERT_EQ(lines.size(), rays.size() / 2) << "python3 with numpy (Debian python3-numpy) is needed";

	// The world holds the same triangles.
	meshWorldAddMesh(&mesh, NULL);
	meshWorldFinalize();

	s32 hits = 0, misses = 0;
	for (size_t r = 0; r < lines.size(); r++) {
		std::istringstream line(lines[r]);
		s32 best;
		std::string bits;
		line >> best >> bits;
		std::vector<s32> crossed;
		s32 i;
		while (line >> i) {
			crossed.push_back(i);
		}

		const coord &from = rays[2 * r], &to = rays[2 * r + 1];

		// Every single test agrees.
		std::vector<s32> ours;
		for (s32 t = 0; t < mesh.numtris; t++) {
			if (meshRayVsTriangle(&from, &to, &mesh.tris[t], NULL, NULL)) {
				ours.push_back(t);
			}
		}
		ASSERT_EQ(ours, crossed) << "ray " << r;

		// And the nearest, through the world cast.
		coord n = C(0, 0, 0);
		f32 frac = meshRayCastWorld(&from, &to, NULL, &n);
		u32 fbits;
		memcpy(&fbits, &frac, 4);
		EXPECT_EQ(fbits, (u32)strtoul(bits.c_str(), NULL, 16)) << "ray " << r;
		if (best >= 0) {
			EXPECT_EQ(memcmp(&n, &mesh.tris[best].normal, sizeof(n)), 0) << "ray " << r;
			hits++;
		} else {
			misses++;
		}
	}

	EXPECT_GT(hits, 100);
	EXPECT_GT(misses, 100);
	meshFree(&mesh);
}

TEST_F(MeshTest, SegmentInAFarTrianglesPlaneTouchesNothing)
{
	// Segments lying in a tilted triangle's plane, hundreds of units from
	// it: the bare test's determinant and numerators are rounding noise
	// there, and their quotients pass it for some of these segments. Such a
	// "hit" is no contact: neither the single test, the mesh cast nor the
	// world cast reports one.
	auto plane = [](f32 x, f32 z) { return C(x, 0.3f * x + 0.7f * z, z); };
	colmesh mesh;
	meshInit(&mesh);
	coord a = plane(0, 0), b = plane(37, 11), c = plane(5, 41);
	ASSERT_TRUE(meshAddTriangle(&mesh, &a, &b, &c));
	meshWorldAddMesh(&mesh, NULL);
	meshWorldFinalize();
	const meshtri &tri = mesh.tris[0];

	// The test's arithmetic without the check of where the hit lies.
	auto bare = [&](const coord &from, const coord &to) {
		coord d, e1, e2, p, sv, q;
		vec3Sub(&to, &from, &d);
		vec3Sub(&tri.v1, &tri.v0, &e1);
		vec3Sub(&tri.v2, &tri.v0, &e2);
		vec3Cross(&d, &e2, &p);
		const f32 det = vec3Dot(&e1, &p);
		if (fabsf(det) < 1e-4f) return false;
		vec3Sub(&from, &tri.v0, &sv);
		const f32 u = vec3Dot(&sv, &p) / det;
		if (u < -0.001f || u > 1.001f) return false;
		vec3Cross(&sv, &e1, &q);
		const f32 v = vec3Dot(&d, &q) / det;
		if (v < -0.001f || u + v > 1.001f) return false;
		const f32 t = vec3Dot(&e2, &q) / det;
		return !(t < 0.0f || t > 1.0f);
	};

	std::mt19937 rng(5);
	std::uniform_real_distribution<f32> pos(300, 900), sign(-1, 1);
	s32 noise = 0;
	for (s32 r = 0; r < 20000; r++) {
		const f32 sx = sign(rng) < 0 ? -1.0f : 1.0f, sz = sign(rng) < 0 ? -1.0f : 1.0f;
		coord from = plane(sx * pos(rng), sz * pos(rng)), to = plane(sx * pos(rng), sz * pos(rng));
		noise += bare(from, to);
		f32 frac = 1.0f;
		coord n;
		ASSERT_EQ(meshRayVsTriangle(&from, &to, &tri, &frac, &n), 0) << "segment " << r;
		ASSERT_EQ(meshRayCastMesh(&from, &to, &mesh, NULL, &frac, &n), 0) << "segment " << r;
		ASSERT_EQ(meshRayCastWorld(&from, &to, NULL, &n), 1.0f) << "segment " << r;
	}
	EXPECT_GT(noise, 0) << "rounding noise passes the bare test for some segments";
	meshFree(&mesh);
}

TEST_F(MeshTest, WorldCastGivesExactlyThePlainLoopsAnswer)
{
	// The world cast runs four triangles at a time; it must answer exactly as
	// meshRayCastMesh over the same triangles, tie-break included, also on
	// degenerate input: rays lying in tilted planes (rounding noise decides
	// those), ties, slivers, huge and non-finite coordinates.
	std::mt19937 rng(77);
	std::uniform_real_distribution<f32> pos(-300, 300), unit(0, 1);
	colmesh mesh;
	meshInit(&mesh);

	// A tilted fan: many triangles in the plane y = 0.3 x + 0.7 z.
	auto plane = [](f32 x, f32 z) { return C(x, 0.3f * x + 0.7f * z, z); };
	for (s32 i = 0; i < 40; i++) {
		f32 x = pos(rng), z = pos(rng);
		coord a = plane(x, z), b = plane(x + 37, z + 11), c = plane(x + 5, z + 41);
		meshAddTriangle(&mesh, &a, &b, &c);
	}
	// Random ones, some repeated exactly (ties), some slivers.
	for (s32 i = 0; i < 200; i++) {
		coord a = C(pos(rng), pos(rng), pos(rng));
		coord b = C(a.x + pos(rng) * 0.3f, a.y + pos(rng) * 0.3f, a.z + pos(rng) * 0.3f);
		coord c = i % 7 == 0 ? C(b.x + 1e-3f, b.y, b.z) : C(a.x + pos(rng) * 0.3f, a.y + pos(rng) * 0.3f, a.z);
		meshAddTriangle(&mesh, &a, &b, &c);
		if (i % 5 == 0) {
			meshAddTriangle(&mesh, &a, &b, &c);
		}
	}
	// Non-finite and huge ones.
	addTriToMesh(&mesh, NAN, 0, 0, 10, 0, 0, 0, 0, 10, 1);
	addTriToMesh(&mesh, 0, 0, 0, INFINITY, 0, 0, 0, 0, 10, 1);
	addTriToMesh(&mesh, -1e30f, 5, -1e30f, 1e30f, 5, -1e30f, 0, 5, 1e30f, 1);
	addTriToMesh(&mesh, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1); // a point
	if (mesh.numtris % 4 == 0) {
		addTriToMesh(&mesh, 0, 0, 0, 0, 0, 10, 10, 0, 0, 1); // a tail for the one-at-a-time path
	}

	meshWorldAddMesh(&mesh, NULL);
	meshWorldFinalize();

	colmesh plain;
	meshInit(&plain);
	plain.tris = g_WorldMesh.tris;
	plain.numtris = g_WorldMesh.numtris;

	s32 hits = 0, inplane = 0;
	for (s32 r = 0; r < 20000; r++) {
		coord from, to;
		switch (r % 4) {
		case 0: // in the tilted plane
			from = plane(pos(rng), pos(rng));
			to = plane(pos(rng), pos(rng));
			break;
		case 1: { // at a vertex or edge point of some triangle
			const meshtri &t = mesh.tris[rng() % (mesh.numtris - 4)];
			f32 w = unit(rng) < 0.3f ? 0 : unit(rng);
			from = C(pos(rng), pos(rng), pos(rng));
			to = C(t.v0.x + (t.v1.x - t.v0.x) * w, t.v0.y + (t.v1.y - t.v0.y) * w, t.v0.z + (t.v1.z - t.v0.z) * w);
			to = C(from.x + (to.x - from.x) * 1.2f, from.y + (to.y - from.y) * 1.2f, from.z + (to.z - from.z) * 1.2f);
			break;
		}
		case 2: // almost parallel to the tilted plane
			from = plane(pos(rng), pos(rng));
			to = plane(pos(rng), pos(rng));
			to.y += unit(rng) * 1e-3f;
			break;
		default:
			from = C(pos(rng), pos(rng), pos(rng));
			to = C(pos(rng), pos(rng), pos(rng));
			break;
		}

		coord n1 = C(9, 9, 9), n2 = C(9, 9, 9);
		f32 fast = meshRayCastWorld(&from, &to, NULL, &n1);
		f32 slow = 1.0f;
		meshRayCastMesh(&from, &to, &plain, NULL, &slow, &n2);

		ASSERT_EQ(memcmp(&fast, &slow, sizeof(f32)), 0) << "ray " << r << ": " << fast << " vs " << slow;
		ASSERT_EQ(memcmp(&n1, &n2, sizeof(coord)), 0) << "ray " << r;
		hits += fast < 1.0f;
		inplane += fast < 1.0f && r % 4 == 0;
	}

	EXPECT_GT(hits, 5000);
	EXPECT_GT(inplane, 0) << "some in-plane rays are decided by rounding";
	meshFree(&mesh);

	// Added to after finalising, the world is cast one triangle at a time.
	meshInit(&mesh);
	meshFloorQuad(&mesh, -10, -10, 10, 10, 1000);
	meshWorldAddMesh(&mesh, NULL);
	meshFree(&mesh);
	coord from = C(0, 5000, 0), to = C(0, -5000, 0), n;
	EXPECT_FLOAT_EQ(meshRayCastWorld(&from, &to, NULL, &n), 0.4f);
}

// [SECTION] World and grid

TEST_F(MeshTest, EmptyWorldFinalisesReadyAndFindsNothing)
{
	coord from = C(0, 10, 0), to = C(0, -10, 0);
	coord n = C(3, 3, 3);
	f32 ny = 0;
	f32 y = 5;

	// Not finalised: nothing, even with triangles in it.
	colmesh mesh;
	meshInit(&mesh);
	meshFloorQuad(&mesh, -10, -10, 10, 10, 0);
	meshWorldAddMesh(&mesh, NULL);
	meshFree(&mesh);
	EXPECT_EQ(meshRayCastWorld(&from, &to, NULL, &n), 1.0f);
	EXPECT_EQ(meshFindFloorAt(&from, 5, &y, &ny), 0);
	EXPECT_EQ(y, MESH_NOFLOOR);
	EXPECT_EQ(ny, 1.0f);

	meshWorldShutdown();
	meshWorldInit();
	LogSince log;
	meshWorldFinalize();
	EXPECT_EQ(g_WorldMesh.ready, 1);
	EXPECT_EQ(g_WorldMesh.cells, nullptr);
	EXPECT_TRUE(log.matching("MESHCOL: world mesh finalized").empty());

	EXPECT_EQ(meshRayCastWorld(&from, &to, NULL, &n), 1.0f);
	EXPECT_NEAR3(n, 3, 3, 3, 0) << "untouched";
	EXPECT_EQ(meshFindFloor(&from, 5, &ny), MESH_NOFLOOR);
	EXPECT_EQ(ny, 1.0f);
}

TEST_F(MeshTest, GridCoversTheWorldInCellsOf256UpTo128)
{
	struct Case {
		f32 width, depth;
		s32 cellsx, cellsz;
	} cases[] = {
		{1000, 300, 4, 2},
		{255, 255, 1, 1},
		{256, 512, 2, 3},
		{40000, 1000, 128, 4},
	};

	for (const Case &k : cases) {
		meshWorldShutdown();
		meshWorldInit();
		colmesh mesh;
		meshInit(&mesh);
		meshFloorQuad(&mesh, -500, 1000, -500 + k.width, 1000 + k.depth, 7);
		meshWorldAddMesh(&mesh, NULL);
		meshFree(&mesh);

		LogSince log;
		meshWorldFinalize();
		EXPECT_EQ(g_WorldMesh.cellsx, k.cellsx) << k.width;
		EXPECT_EQ(g_WorldMesh.cellsz, k.cellsz) << k.depth;
		EXPECT_EQ(g_WorldMesh.originx, -500);
		EXPECT_EQ(g_WorldMesh.originz, 1000);
		EXPECT_EQ(g_WorldMesh.miny, 7);
		EXPECT_EQ(g_WorldMesh.maxy, 7);

		char line[128];
		snprintf(line, sizeof(line), "MESHCOL: world mesh finalized: 2 tris, %dx%d grid (%d cells)", k.cellsx,
				k.cellsz, k.cellsx * k.cellsz);
		EXPECT_EQ(log.matching(line, LOG_NOTE).size(), 1u) << line;
	}

	// 40,000 wide: a small triangle beginning beyond column 127 is in no
	// cell, one reaching into column 127 is in its last column only.
	meshWorldShutdown();
	meshWorldInit();
	colmesh mesh;
	meshInit(&mesh);
	meshFloorQuad(&mesh, 0, 0, 40000, 100, 0);                  // 0, 1
	meshFloorQuad(&mesh, 128 * 256 + 10, 0, 128 * 256 + 50, 50, 8); // 2, 3: beyond
	meshFloorQuad(&mesh, 127 * 256 + 10, 0, 129 * 256, 50, 6);  // 4, 5: reaching in
	meshWorldFromMesh(&mesh);

	ASSERT_EQ(g_WorldMesh.cellsx, 128);
	std::vector<s32> inlast, anywhere;
	for (s32 c = 0; c < g_WorldMesh.cellsx * g_WorldMesh.cellsz; c++) {
		for (s32 i = 0; i < g_WorldMesh.cells[c].count; i++) {
			anywhere.push_back(g_WorldMesh.cells[c].triindices[i]);
			if (c == 127) {
				inlast.push_back(g_WorldMesh.cells[c].triindices[i]);
			}
		}
	}
	EXPECT_EQ(std::count(anywhere.begin(), anywhere.end(), 2), 0);
	EXPECT_EQ(std::count(anywhere.begin(), anywhere.end(), 3), 0);
	EXPECT_EQ(inlast, (std::vector<s32>{0, 1, 4, 5})) << "index order within a cell";
	EXPECT_EQ(std::count(anywhere.begin(), anywhere.end(), 4), 1);

	// Rays do not use the grid: the unlisted triangles are hit all the same.
	coord from = C(128 * 256 + 20, 50, 20), to = C(128 * 256 + 20, -50, 20);
	coord n;
	EXPECT_FLOAT_EQ(meshRayCastWorld(&from, &to, NULL, &n), 0.42f);
}

TEST_F(MeshTest, WorldTakesMeshesWholeOrPlacedAndRefusesWhatCannotFit)
{
	colmesh mesh;
	meshInit(&mesh);
	meshFloorQuad(&mesh, 0, 0, 10, 10, 0);
	mesh.tris[0].roomnum = 12;
	mesh.tris[1].flags = 0x40;

	meshWorldAddMesh(&mesh, NULL);
	ASSERT_EQ(g_WorldMesh.numtris, 2);
	EXPECT_EQ(g_WorldMesh.tricapacity, 1024);
	EXPECT_EQ(g_WorldMesh.tris[0].roomnum, 12) << "copied whole";
	EXPECT_EQ(g_WorldMesh.tris[1].flags, 0x40);

	// Turned on its side (y -> -x), the floor becomes a wall, classified anew.
	Mtxf m = {};
	m.m[0][1] = 1;
	m.m[1][0] = -1;
	m.m[2][2] = 1;
	m.m[3][3] = 1;
	meshWorldAddMesh(&mesh, &m);
	ASSERT_EQ(g_WorldMesh.numtris, 4);
	EXPECT_EQ(g_WorldMesh.tris[2].flags, MESH_TRIFLAG_WALL);
	EXPECT_EQ(g_WorldMesh.tris[3].flags, MESH_TRIFLAG_WALL);
	EXPECT_NEAR(g_WorldMesh.tris[2].normal.x, -1, 1e-6f);
	EXPECT_EQ(g_WorldMesh.tris[2].roomnum, 12);

	// A mesh claiming more triangles than the world can address adds none.
	colmesh huge = mesh;
	huge.numtris = 0x7ffffff0;
	LogSince log;
	meshWorldAddMesh(&huge, NULL);
	EXPECT_EQ(g_WorldMesh.numtris, 4);
	EXPECT_EQ(log.matching("MESHCOL: world mesh realloc failed (", LOG_WARNING).size(), 1u);

	meshWorldAddMesh(NULL, NULL);
	colmesh empty;
	meshInit(&empty);
	meshWorldAddMesh(&empty, NULL);
	EXPECT_EQ(g_WorldMesh.numtris, 4);
	meshFree(&mesh);

	meshWorldShutdown();
	EXPECT_EQ(g_WorldMesh.tris, nullptr);
	EXPECT_EQ(g_WorldMesh.numtris, 0);
}

TEST_F(MeshTest, WorldBuiltFromATestWrittenObjFile)
{
	// Two floors and a wall as the stage package's collision OBJ.
	qvtest::ObjScene scene;
	for (f32 y : {0.0f, 300.0f}) {
		int a = scene.vertex(0, y, 0), b = scene.vertex(0, y, 1000), c = scene.vertex(1000, y, 1000),
			d = scene.vertex(1000, y, 0);
		scene.face({a, b, c, d});
	}
	int w0 = scene.vertex(500, 0, 0), w1 = scene.vertex(500, 300, 0), w2 = scene.vertex(500, 300, 400);
	scene.face({w0, w1, w2});

	const char *path = "mesh_world_scene.obj";
	{
		std::ofstream f(path, std::ios::binary);
		f << scene.text();
	}
	std::ifstream f(path, std::ios::binary);
	std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

	// read by the mod asset compiler's collision build, as a stage package's collision OBJ is
	colmesh mesh;
	meshInit(&mesh);
	ASSERT_EQ(modAssetCompilerBuildColmeshFromBytes(path, text.data(), text.size(), &mesh), 1);
	ASSERT_EQ(mesh.numtris, 5);

	LogSince log;
	meshWorldInit();
	meshWorldAddMesh(&mesh, NULL);
	meshFree(&mesh);
	meshWorldFinalize();
	EXPECT_EQ(log.matching("MESHCOL: world mesh finalized: 5 tris, 4x4 grid (16 cells)", LOG_NOTE).size(), 1u);

	coord pos = C(100, 200, 900);
	f32 ny;
	EXPECT_EQ(meshFindFloor(&pos, 10, &ny), 0.0f) << "the lower floor under a point between them";
	pos.y = 350;
	EXPECT_EQ(meshFindFloor(&pos, 10, &ny), 300.0f);
	EXPECT_EQ(ny, 1.0f);

	coord from = C(400, 100, 100), to = C(600, 100, 100);
	coord n;
	EXPECT_FLOAT_EQ(meshRayCastWorld(&from, &to, NULL, &n), 0.5f) << "the wall";
	EXPECT_NEAR(fabsf(n.x), 1, 1e-6f);
}

// [SECTION] Floor

TEST_F(MeshTest, FloorIsTheHighestUpwardTriangleAtOrBelowThePosition)
{
	colmesh mesh;
	meshInit(&mesh);
	meshFloorQuad(&mesh, 0, 0, 200, 200, 0);
	meshFloorQuad(&mesh, 0, 0, 200, 200, 50);
	meshFloorQuad(&mesh, 0, 0, 200, 200, 101);
	// A ceiling above and a slope of normal.y 0.45 (rising 2 per 1 along x).
	meshQuad(&mesh, C(0, 80, 0), C(200, 80, 0), C(200, 80, 200), C(0, 80, 200));
	meshQuad(&mesh, C(300, 0, 0), C(300, 0, 200), C(400, 200, 200), C(400, 200, 0));
	meshWorldFromMesh(&mesh);

	struct Case {
		const char *what;
		coord pos;
		f32 radius;
		s32 found;
		f32 y;
	} cases[] = {
		{"exactly at a floor's height", C(100, 50, 100), 10, 1, 50},
		{"the floor 1 above is ignored", C(100, 100, 100), 10, 1, 50},
		{"between the floors, not the ceiling", C(100, 90, 100), 10, 1, 50},
		{"above all", C(100, 500, 100), 10, 1, 101},
		{"below all", C(100, -1, 100), 10, 0, MESH_NOFLOOR},
		{"a slope of normal.y 0.45 is never a floor", C(350, 500, 100), 10, 0, MESH_NOFLOOR},
		{"beside the floor within the radius slack", C(210, 10, 100), 20, 1, 0},
		{"beside it beyond the slack", C(230, 10, 100), 20, 0, MESH_NOFLOOR},
		{"far outside the grid", C(1e9f, 10, 100), 10, 0, MESH_NOFLOOR},
		{"not a number", C(NAN, 10, 100), 10, 0, MESH_NOFLOOR},
	};

	for (const Case &k : cases) {
		f32 y = 7, ny = 7;
		EXPECT_EQ(meshFindFloorAt(&k.pos, k.radius, &y, &ny), k.found) << k.what;
		EXPECT_EQ(y, k.y) << k.what;
		EXPECT_EQ(ny, 1.0f) << k.what;
		EXPECT_EQ(meshFindFloor(&k.pos, k.radius, NULL), k.y) << k.what;
	}

	// Only the 3 x 3 cells around the position are visited, however wide the
	// radius's slack: the floor in column 0 is seen from column 1, not 2.
	meshWorldShutdown();
	meshWorldInit();
	meshInit(&mesh);
	meshFloorQuad(&mesh, 0, 0, 200, 200, 0);
	meshFloorQuad(&mesh, 1000, 2000, 1100, 2100, 0); // widens the grid
	meshWorldFromMesh(&mesh);
	coord near1 = C(300, 50, 100), near2 = C(540, 50, 100);
	EXPECT_EQ(meshFindFloor(&near1, 1000, NULL), 0.0f);
	EXPECT_EQ(meshFindFloor(&near2, 1000, NULL), MESH_NOFLOOR);

	// A tilted floor: the plane's height under the point, with its normal.y.
	meshWorldShutdown();
	meshWorldInit();
	meshInit(&mesh);
	meshQuad(&mesh, C(0, 0, 0), C(0, 0, 100), C(100, 50, 100), C(100, 50, 0));
	meshWorldFromMesh(&mesh);
	coord pos = C(40, 100, 50);
	f32 ny;
	EXPECT_NEAR(meshFindFloor(&pos, 5, &ny), 20, 1e-4f);
	EXPECT_NEAR(ny, 2 / sqrtf(5), 1e-6f);
}
