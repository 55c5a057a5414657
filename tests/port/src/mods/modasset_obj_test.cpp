// The parsed mesh record and the OBJ reader: the edge cases of faces, rooms,
// groups, materials and texcoords as a table, the growth rules, the first
// error kept, validation summaries, and the same triangles as the test OBJ
// reader and assimp.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "lib/mesh.h"
#include "modasset_mesh.h"
#include "objmesh.h"

namespace {

// The text is a std::string handed over with its size, so a row can hold a zero byte. The error
// text is compared in passing rows too, which expect an empty string; the two counts are compared
// only when ok is set.
struct ObjCase {
	const char *name;
	std::string text;
	int ok;
	const char *error; /* expected error text when !ok */
	int vertices, triangles;
};

std::string s_fan(int corners)
{
	std::string t;
	for (int i = 0; i < corners; i++) {
		t += "v " + std::to_string(cos(i * 0.01)) + " 0 " + std::to_string(sin(i * 0.01)) + "\n";
	}
	t += "f";
	for (int i = 1; i <= corners; i++) {
		t += " " + std::to_string(i);
	}
	return t + "\n";
}

const std::string kTri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

TEST(ModAssetObj, EdgeCasesOfTheReader)
{
	const std::vector<ObjCase> cases = {
		{ "empty", "", 0, "line=0 no_vertices", 0, 0 },
		{ "no faces", kTri, 0, "line=0 no_triangles", 0, 0 },
		{ "quad fan", kTri + "v 1 1 0\nf 1 2 3 4\n", 1, "", 4, 2 },
		{ "negative", kTri + "f -3 -2 -1\n", 1, "", 3, 1 },
		{ "texcoord before any", kTri + "f 1/1 2/2 3/3\n", 0, "line=4 invalid_face_index", 0, 0 },
		{ "normals unread", kTri + "f 1//5 2//6 3//7\n", 1, "", 3, 1 },
		{ "v/vt/vn", kTri + "vt 0 0\nvt 1 0\nvn 0 0 1\nf 1/1/1 2/2/1 3/-1/1\n", 1, "", 3, 1 },
		{ "128 corners", s_fan(128), 1, "", 128, 126 },
		{ "129 corners", s_fan(129), 0, "line=130 face_has_too_many_vertices", 0, 0 },
		{ "vt one number", kTri + "vt 0.5\n", 0, "line=4 invalid_texcoord", 0, 0 },
		{ "vt three numbers", kTri + "vt 0.5 0.25 0\nf 1 2 3\n", 1, "", 3, 1 },
		{ "v two numbers", "v 1 2\n", 0, "line=1 invalid_vertex", 0, 0 },
		{ "v with w and colour", "v 1 2 3 1 0.5 0.5 0.5\nv 0 0 0\nv 1 1 1e3\nf 1 2 3\n", 1, "", 3, 1 },
		{ "zero index", kTri + "f 0 1 2\n", 0, "line=4 invalid_face_index", 0, 0 },
		{ "forward reference", kTri + "f 1 2 4\nv 1 1 1\n", 0, "line=4 invalid_face_index", 0, 0 },
		{ "two corners", kTri + "f 1 2\n", 0, "line=4 face_needs_three_vertices", 0, 0 },
		{ "comment ends face", kTri + "f 1 2 3 #4 5\n", 1, "", 3, 1 },
		{ "CR and CRLF lines", "v 0 0 0\rv 1 0 0\r\nv 0 1 0\n\nf 1 x\n", 0, "line=5 invalid_face_index", 0, 0 },
		{ "first error kept", "v 1\nvt 1\n", 0, "line=1 invalid_vertex", 0, 0 },
		{ "zero byte ends text", kTri + "f 1 2 3\n" + std::string(1, '\0') + "f 9 9 9\n", 1, "", 3, 1 },
		{ "room too large", "g room_32768\n" + kTri, 0, "line=1 invalid_room", 0, 0 },
		{ "room at cap", "g room_32767\n" + kTri + "f 1 2 3\n", 1, "", 3, 1 },
		{ "unknown lines", "# c\nmtllib a.mtl\ns 1\nl 1 2\np 1\nvp 0.5\n" + kTri + "f 1 2 3\n", 1, "", 3, 1 },
		{ "plus sign and exponent", "v +1 -2.5e1 .5\nv 0 0 0\nv 1 1 1\nf +1 2 3\n", 1, "", 3, 1 },
	};
	for (const ObjCase &c : cases) {
		// The record has no initialiser here, so the checks below depend on parseObjSource setting
		// every field they read, also when the text is rejected.
		obj_mesh m;
		EXPECT_EQ(c.ok, parseObjSource(c.text.data(), c.text.size(), &m)) << c.name;
		EXPECT_STREQ(c.error, m.error) << c.name;
		if (c.ok) {
			EXPECT_EQ(c.vertices, m.vertex_count) << c.name;
			EXPECT_EQ(c.triangles, m.triangle_count) << c.name;
		}
		// Freeing is valid after a failed parse as well, and it resets the record: null vertex
		// pointer, zero count and empty error text.
		objMeshFree(&m);
		EXPECT_EQ(nullptr, m.vertices);
		EXPECT_EQ(0, m.vertex_count);
		EXPECT_EQ('\0', m.error[0]);
	}
}

TEST(ModAssetObj, FacesFanWithTexcoordsAndNegativeIndices)
{
	// The second face counts back from the latest entries: with four vertices -4 is index 0, and
	// with three texcoords -3 is index 0. It must therefore equal the first triangle of the quad,
	// but with texcoords.
	const std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
							 "f 1 2 3 4\nf -4/-3 -3/-2 -2/-1\n";
	obj_mesh m;
	ASSERT_EQ(1, parseObjSource(text.data(), text.size(), &m));
	ASSERT_EQ(3, m.triangle_count);
	// Columns are a, b, c, ta, tb, tc, counted from zero. The quad fans around its first corner
	// into 0,1,2 and 0,2,3, and a corner written without a texcoord stores -1.
	const int expect[3][6] = { { 0, 1, 2, -1, -1, -1 }, { 0, 2, 3, -1, -1, -1 }, { 0, 1, 2, 0, 1, 2 } };
	for (int i = 0; i < 3; i++) {
		const obj_triangle &t = m.triangles[i];
		const int got[6] = { t.a, t.b, t.c, t.ta, t.tb, t.tc };
		for (int k = 0; k < 6; k++) {
			EXPECT_EQ(expect[i][k], got[k]) << i << "," << k;
		}
		// With no "usemtl" or "g" line the triangles still point at material 0 and group 0, while
		// the matrix index stays at -1 for none.
		EXPECT_EQ(-1, t.matrix_index);
		EXPECT_EQ(0, t.material_index);
		EXPECT_EQ(0, t.group_index);
	}
	// Index 2 is the last of three texcoords. Index 3 is one past the end and must give null, not
	// a pointer behind the array.
	EXPECT_FLOAT_EQ(1.0f, objMeshTexcoord(&m, 2)->v);
	EXPECT_EQ(nullptr, objMeshTexcoord(&m, 3));
	objMeshFree(&m);
}

TEST(ModAssetObj, RoomsGroupsAndMaterials)
{
	// The second face mixes vertices of room 7 with one of room 0. A bare "usemtl" returns to the
	// default material, "#" cuts "stone#c" to "stone", a group name stops at the first blank, and
	// "g" with only a tab after it selects "default".
	const std::string text = "g room_007\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
							 "usemtl brick\ng walls\nf 1 2 3\nv 2 0 0\nf 1 2 4\n"
							 "o room_x\nusemtl brick\nusemtl\nf 1 2 3\n"
							 "g room_0005 extra\nv 5 5 5\nv 6 5 5\nv 5 6 5\nf -1 -2 -3\n"
							 "g\t\nusemtl   stone#c\nf 5 6 7\n";
	obj_mesh m;
	ASSERT_EQ(1, parseObjSource(text.data(), text.size(), &m)) << m.error;
	EXPECT_EQ(7, m.vertices[0].roomnum);
	EXPECT_EQ(0, m.vertices[3].roomnum); // written after "g walls"
	EXPECT_EQ(5, m.vertices[4].roomnum);
	ASSERT_EQ(5, m.triangle_count);
	// room of the vertices after "g walls", none for mixed rooms, the current room otherwise
	const int rooms[5] = { 7, 0, 7, 5, 5 };
	const char *mats[5] = { "brick", "brick", "qv_default", "qv_default", "stone" };
	const char *groups[5] = { "walls", "walls", "room_x", "room_0005", "default" };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(rooms[i], m.triangles[i].roomnum) << i;
		EXPECT_STREQ(mats[i], objMeshTriangleMaterial(&m, &m.triangles[i])->name) << i;
		EXPECT_STREQ(groups[i], m.groups[m.triangles[i].group_index].name) << i;
	}
	EXPECT_EQ(3, m.material_count); // "usemtl brick" twice makes one material
	// "room_007" counts as a group although no triangle lies in it: the four names the triangles
	// use plus that one make five.
	EXPECT_EQ(5, m.group_count);
	EXPECT_EQ(-1, m.materials[1].texture_num);
	EXPECT_EQ(-1, m.materials[1].subcmd);
	EXPECT_FALSE(objMaterialHasTexture(&m.materials[1]));
	EXPECT_EQ(nullptr, objMeshFindMaterial(&m, "marble"));
	// The lookup ignores blanks around the name and returns a pointer into the mesh's own material
	// array, so the address itself can be compared.
	EXPECT_EQ(&m.materials[2], objMeshFindMaterial(&m, "  stone "));
	objMeshFree(&m);
}

TEST(ModAssetObj, RecordGrowthAndTriangleRules)
{
	// No parser sets this record up, so it has to start zeroed before the first add. The negative
	// room of the first vertex is stored as 0.
	obj_mesh m = {};
	ASSERT_TRUE(objMeshAddVertex(&m, 0, 0, 0, -4));
	EXPECT_EQ(64, m.vertex_capacity);
	EXPECT_EQ(0, m.vertices[0].roomnum);
	// The call reserves room without adding vertices, so the count is still 1. Here 1 + 100 = 101
	// is below 2 * 64 = 128; in the next call 1 + 300 = 301 is above 2 * 128 = 256.
	ASSERT_TRUE(objMeshGrowVertices(&m, 100));
	EXPECT_EQ(128, m.vertex_capacity); // twice the old capacity wins over count + needed
	ASSERT_TRUE(objMeshGrowVertices(&m, 300));
	EXPECT_EQ(301, m.vertex_capacity); // count + needed wins
	EXPECT_EQ(0, objMeshEnsureGroup(&m, "a"));
	EXPECT_EQ(8, m.group_capacity);
	EXPECT_EQ(0, objMeshEnsureGroup(&m, "a"));
	EXPECT_EQ('\0', m.groups[7].name[0]); // new slots zeroed
	objMeshAddVertex(&m, 1, 0, 0, 3);
	objMeshAddVertex(&m, 0, 1, 0, 3);
	objMeshAddVertex(&m, 0, 0, 1, 3);
	// Negative room, material and group arguments are not stored as given. The room becomes 3,
	// which vertices 1 to 3 share, and the two indices become -1. An explicit room wins over the
	// vertices, as the next triangle shows with 9.
	ASSERT_TRUE(objMeshAddTriangleWithTexcoords(&m, 1, 2, 3, 0, 0, 0, -2, -5, -7));
	const obj_triangle &t = m.triangles[0];
	EXPECT_EQ(3, t.roomnum);
	EXPECT_EQ(-1, t.material_index);
	EXPECT_EQ(-1, t.group_index);
	ASSERT_TRUE(objMeshAddTriangle(&m, 0, 2, 3, 9));
	EXPECT_EQ(9, m.triangles[1].roomnum);
	EXPECT_EQ(-1, m.triangles[1].ta);
	EXPECT_EQ(nullptr, objMeshTriangleMaterial(&m, &m.triangles[1]));

	// A null message turns into "invalid_obj", and the second call leaves the text alone because
	// an error is already set.
	objMeshSetError(&m, 4, nullptr);
	objMeshSetError(&m, 9, "later");
	EXPECT_STREQ("line=4 invalid_obj", m.error);
	objMeshFree(&m);
	// The free above cleared the old error, so a new one can be set. The 127 characters include
	// the "line=1 " prefix; the long message is cut to fit.
	objMeshSetError(&m, 1, std::string(300, 'x').c_str());
	EXPECT_EQ(127u, strlen(m.error));
	EXPECT_TRUE(modAssetFloatIsFinite(1.0f));
	EXPECT_FALSE(modAssetFloatIsFinite(NAN));
	EXPECT_FALSE(modAssetFloatIsFinite(INFINITY));
}

TEST(ModAssetObj, ValidationSummariesPerFormat)
{
	struct Case {
		const char *path;
		std::string bytes;
		int ok;
		const char *summary;
	};
	// The explicit length keeps the zero bytes, which would otherwise end the string. Offset 8
	// holds the declared size in little-endian order: 0x10 matches the 16 bytes, and 0x11 claims
	// 17.
	std::string glb("glTF\x02\0\0\0\x10\0\0\0\0\0\0\0", 16);
	std::string glbBig = glb;
	glbBig[8] = 0x11;
	const std::vector<Case> cases = {
		{ "m.OBJ", kTri + "vt 0 0\nf 1 2 3\n", 1, "format=obj vertices=3 texcoords=1 triangles=1" },
		{ "m.obj", kTri, 0, "format=obj invalid line=0 no_triangles" },
		{ "m.gltf", R"({"asset":{"version":"2.0"},"meshes":[]})", 1, "format=gltf asset=1 version=1 payload=1" },
		{ "m.gltf", R"({"asset":{"version":"2.0"}, "mesh":1})", 0, "format=gltf asset=1 version=1 payload=0" },
		{ "m.glb", glb, 1, "format=glb version=2 declared_size=16" },
		{ "m.glb", glbBig, 0, "format=glb version=2 declared_size=17" },
		{ "m.glb", "glTF\x02", 0, "format=glb invalid_header" },
		{ "m.glb", std::string("GLTF\x02\0\0\0\x10\0\0\0", 12), 0, "format=glb bad_magic" },
		{ "m.fbx", "x", 0, "format=unknown" },
	};
	for (const Case &c : cases) {
		char summary[128];
		EXPECT_EQ(c.ok, validateExternalSource(c.path, c.bytes.data(), c.bytes.size(), summary, sizeof(summary)))
			<< c.summary;
		EXPECT_STREQ(c.summary, summary);
	}
	EXPECT_STREQ("gltf", sourceKindForPath("a/B.GlTf"));
	// For an archive member the extension after "::" decides, not that of the archive.
	EXPECT_STREQ("glb", sourceKindForPath("x.zip::m.glb"));
	EXPECT_STREQ("obj", sourceKindForPath("Model.OBJ"));
	EXPECT_STREQ("", sourceKindForPath("model.fbx"));
	EXPECT_STREQ("", sourceKindForPath(nullptr));
}

/* The same triangles as the test OBJ reader, and the counts assimp reports. */
TEST(ModAssetObj, AgreesWithTheTestReaderAndAssimp)
{
	// Five separate pentagons at different heights give 25 distinct positions and, at three
	// triangles each, 15 triangles. The face appended below reuses the last three vertices and
	// makes it 16.
	qvtest::ObjScene scene;
	for (int i = 0; i < 5; i++) {
		const f32 y = (f32)i * 100.0f;
		const int a = scene.vertex(0, y, 0), b = scene.vertex(0, y, 500), c = scene.vertex(500, y, 500),
				  d = scene.vertex(500, y, 0), e = scene.vertex(250, y, -100);
		scene.face({ a, b, c, d, e });
	}
	std::string text = scene.text();
	text += "f -1 -2 -3\n";
	obj_mesh m;
	ASSERT_EQ(1, parseObjSource(text.data(), text.size(), &m));
	colmesh ref;
	meshInit(&ref);
	// This must hold before the loop, which indexes the reference triangles by the parser's count.
	ASSERT_EQ(m.triangle_count, qvtest::objReadIntoMesh(text.data(), text.size(), &ref));
	for (int i = 0; i < m.triangle_count; i++) {
		const obj_triangle &t = m.triangles[i];
		const int idx[3] = { t.a, t.b, t.c };
		const coord *rv[3] = { &ref.tris[i].v0, &ref.tris[i].v1, &ref.tris[i].v2 };
		// Corners are compared in order and without tolerance, so a changed winding or a different
		// rounding of the numbers fails.
		for (int k = 0; k < 3; k++) {
			EXPECT_EQ(m.vertices[idx[k]].x, rv[k]->x);
			EXPECT_EQ(m.vertices[idx[k]].y, rv[k]->y);
			EXPECT_EQ(m.vertices[idx[k]].z, rv[k]->z);
		}
	}
	meshFree(&ref);

	// The same name is spelled out in the command below, so the two must change together. The file
	// is closed before the command starts, which puts the buffered text on disk for assimp to
	// read.
	const char *path = "modasset_assimp.obj";
	FILE *f = fopen(path, "wb");
	ASSERT_NE(nullptr, f);
	fwrite(text.data(), 1, text.size(), f);
	fclose(f);
	FILE *p = popen("assimp info modasset_assimp.obj 2>/dev/null", "r");
	ASSERT_NE(nullptr, p);
	std::string out;
	char buf[512];
	while (fgets(buf, sizeof(buf), p)) {
		out += buf;
	}
	const int rc = pclose(p);
	// Error output is discarded, so a missing program shows as a failing status with no text. A
	// failure that did print something goes on to the comparisons.
	if (rc != 0 && out.empty()) {
		GTEST_SKIP() << "assimp (assimp-utils) is not installed";
	}
	// Both stay at -1 when assimp prints no such line, which then fails the comparison. A line
	// that doesn't match leaves the values found so far unchanged.
	int verts = -1, faces = -1;
	for (const char *line = out.c_str(); line && *line; line = strchr(line, '\n') ? strchr(line, '\n') + 1 : nullptr) {
		sscanf(line, "Vertices: %d", &verts);
		sscanf(line, "Faces: %d", &faces);
	}
	// assimp triangulates the fans into as many triangles and joins corners back into the positions
	EXPECT_EQ(m.triangle_count, faces) << out;
	EXPECT_EQ(m.vertex_count, verts) << out;
	objMeshFree(&m);
}

} // namespace
