/*
 * The stage scene loader over the GLB fixtures of scene_glb.py: what each
 * well-formed file reads into (vertices, groups, materials, images, alpha
 * counts), a large scene expanded in slices, that those files pass the
 * Khronos validator and assimp, and a table of malformed files, each refused
 * with the scene left empty.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenario_scene_internal.h"

namespace {

using qvscene::Scene;

const std::string kDir = "scene_glb";

class SceneCpuTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// QV_SOURCE_DIR must be set in the environment, since its value is appended to a string.
		// The output directory is relative, so the generator and the tests must share a working
		// directory.
		const std::string cmd = std::string(QV_PYTHON3) + " " + getenv("QV_SOURCE_DIR") +
			"/tests/fixtures/scene_glb.py " + kDir;
		ASSERT_EQ(system(cmd.c_str()), 0);
	}
	static std::string path(const char *name) { return kDir + "/" + name + ".glb"; }
};

TEST_F(SceneCpuTest, WellFormedFilesReadAsWritten)
{
	// Vertices are counted after index expansion, so a quad of two triangles gives 6 rather than
	// 4. The alphaTextures value is checked against both the texture and the material count.
	struct Row {
		const char *name;
		size_t vertices, groups, materials, images, alphaTextures, secondaries;
	};
	const Row rows[] = {
		{"quad_tex", 6, 1, 1, 1, 0, 0}, {"secondary", 6, 1, 1, 2, 0, 1}, {"colours", 6, 1, 0, 0, 0, 0},
		{"corrupt", 6, 1, 1, 1, 0, 0}, {"alpha", 12, 2, 2, 2, 2, 0}, {"strided", 6, 1, 1, 1, 0, 0},
		{"u32", 6, 1, 1, 1, 0, 0}, {"two_mesh", 12, 2, 2, 2, 0, 0},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		Scene s;
		ASSERT_TRUE(qvscene::buildCpuScene("sid", path(r.name).c_str(), s));
		EXPECT_EQ(s.scenario_id, "sid");
		EXPECT_EQ(s.vertices.size(), r.vertices);
		EXPECT_EQ(s.groups.size(), r.groups);
		EXPECT_EQ(s.materials.size(), r.materials);
		EXPECT_EQ(s.images.size(), r.images);
		EXPECT_EQ(s.alpha_texture_count, r.alphaTextures);
		EXPECT_EQ(s.alpha_material_count, r.alphaTextures);
		EXPECT_EQ(s.secondary_material_count, r.secondaries);
		// Groups must follow one another in the vertex array without gaps or overlaps: if the
		// first starts at 0 and holds 6 vertices, the second must start at 6.
		uint32_t next = 0;
		for (const qvscene::DrawGroup &g : s.groups) {
			EXPECT_EQ(g.first, next);
			EXPECT_EQ(g.count % 3, 0u);
			next += g.count;
		}
		qvscene::releaseImagePixels(s);
	}

	// Indices expanded in order: the quad's triangles (0,1,2) and (0,2,3).
	Scene s;
	// A null id is accepted and reads back as an empty string.
	ASSERT_TRUE(qvscene::buildCpuScene(nullptr, path("strided").c_str(), s));
	EXPECT_EQ(s.scenario_id, "");
	// Each row is x, y, u, v. Rows 0 and 3 are equal because both triangles start at corner 0, and
	// rows 2 and 4 repeat corner 2 the same way.
	const float want[6][4] = {{-1, -1, 0, 1}, {0, -1, 1, 1}, {0, 0, 1, 0}, {-1, -1, 0, 1}, {0, 0, 1, 0}, {-1, 0, 0, 0}};
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(s.vertices[i].x, want[i][0]) << i;
		EXPECT_EQ(s.vertices[i].y, want[i][1]) << i;
		EXPECT_EQ(s.vertices[i].u0, want[i][2]) << i;
		EXPECT_EQ(s.vertices[i].v0, want[i][3]) << i;
		EXPECT_EQ(s.vertices[i].u1, want[i][2]) << "set 1 copies set 0";
		EXPECT_EQ(s.vertices[i].a, 1.0f) << "white without colours";
	}
	EXPECT_EQ(s.images[0].width, 4);
	EXPECT_EQ(s.images[0].rgba[0], 255);
	EXPECT_EQ(s.images[0].rgba[1], 0);
	EXPECT_EQ(s.images[0].bytes, nullptr);
	qvscene::releaseImagePixels(s);

	Scene c;
	ASSERT_TRUE(qvscene::buildCpuScene("c", path("colours").c_str(), c));
	EXPECT_EQ(c.vertices[0].g, 1.0f);
	EXPECT_EQ(c.vertices[0].r, 0.0f);
	// Material -1 marks a group without a material; this file has none, as its row in the table
	// shows.
	EXPECT_EQ(c.groups[0].material, -1);

	Scene m;
	ASSERT_TRUE(qvscene::buildCpuScene("m", path("u32").c_str(), m));
	// Three different values show that the s and t wrap modes, and the secondary texture's own
	// mode, are read separately.
	EXPECT_EQ(m.materials[0].wrap_s, 33648);
	EXPECT_EQ(m.materials[0].wrap_t, 33071);
	EXPECT_EQ(m.materials[0].secondary_wrap_s, 10497);
	qvscene::releaseImagePixels(m);

	Scene sec;
	ASSERT_TRUE(qvscene::buildCpuScene("s", path("secondary").c_str(), sec));
	EXPECT_EQ(sec.materials[0].primary_texcoord, 1) << "the extension moves the primary to set 1";
	EXPECT_EQ(sec.materials[0].secondary_image, 1);
	EXPECT_TRUE(sec.materials[0].has_secondary);
	qvscene::releaseImagePixels(sec);

	Scene bad;
	ASSERT_TRUE(qvscene::buildCpuScene("b", path("corrupt").c_str(), bad));
	// An image that cannot be decoded does not fail the load. It keeps its slot in the list, so
	// the material's image index 0 still points at the right entry.
	EXPECT_EQ(bad.images[0].rgba, nullptr) << "kept without pixels";
	EXPECT_EQ(bad.materials[0].image, 0);
}

/* A scene large enough to be expanded in slices by helper threads (with its
 * images decoded beside them): every vertex equals the element its index
 * names, read here straight from the file; a bad index in the last slice
 * refuses the whole file. */
TEST_F(SceneCpuTest, LargeSceneExpandedInSlicesMatchesItsIndices)
{
	// A directory of its own keeps this run from replacing the small fixtures the other tests
	// read.
	const std::string dir = "scene_glb_big";
	const std::string cmd = "SCENE_GLB_TRIS=100001 " + std::string(QV_PYTHON3) + " " + getenv("QV_SOURCE_DIR") +
		"/tests/fixtures/scene_glb.py " + dir + " > /dev/null";
	ASSERT_EQ(system(cmd.c_str()), 0);
	FILE *f = fopen((dir + "/big.glb").c_str(), "rb");
	ASSERT_NE(f, nullptr);
	std::vector<uint8_t> file;
	// The int keeps EOF distinct from a data byte of 0xff.
	for (int c; (c = fgetc(f)) != EOF;) {
		file.push_back((uint8_t)c);
	}
	fclose(f);
	uint32_t jlen;
	// A GLB file has a 12-byte header, then the JSON chunk's length at byte 12, its type at 16 and
	// its text at 20. The binary chunk's own 8-byte header follows the text, so its data starts at
	// 28 + jlen.
	memcpy(&jlen, file.data() + 12, 4);
	const nlohmann::json j = nlohmann::json::parse(file.begin() + 20, file.begin() + 20 + jlen);
	const uint8_t *bin = file.data() + 28 + jlen;
	// A null attr selects the index accessor. Only the view's byteOffset is applied, so the
	// generator must write that offset for each view used here, with the elements tightly packed
	// from its start. The returned pointers lead into file, which must not be resized afterwards.
	auto viewOf = [&](const char *attr) {
		const auto &prim = j["meshes"][0]["primitives"][0];
		const int acc = attr ? prim["attributes"][attr].get<int>() : prim["indices"].get<int>();
		const auto &v = j["bufferViews"][j["accessors"][acc]["bufferView"].get<int>()];
		return bin + v["byteOffset"].get<size_t>();
	};
	const uint8_t *idx = viewOf(nullptr), *pos = viewOf("POSITION"), *uv = viewOf("TEXCOORD_0");

	Scene s;
	ASSERT_TRUE(qvscene::buildCpuSceneFromBytes("big", "big.glb", file.data(), file.size(), s));
	// 100001 triangles of three corners each.
	ASSERT_EQ(s.vertices.size(), 300003u);
	ASSERT_EQ(s.groups.size(), 1u);
	// Differences are counted rather than expected one by one, so a broken loader gives one
	// failure instead of hundreds of thousands.
	size_t mismatches = 0;
	for (size_t k = 0; k < s.vertices.size(); k++) {
		uint32_t e;
		// Indices take 4 bytes, positions 12 and texture coordinates 8; an index of 2 reads its
		// position from byte 24 of the view. Copying avoids unaligned reads from the byte buffer.
		memcpy(&e, idx + 4 * k, 4);
		float p[3], t[2];
		memcpy(p, pos + 12 * e, 12);
		memcpy(t, uv + 8 * e, 8);
		const qvscene::Vertex &v = s.vertices[k];
		mismatches += v.x != p[0] || v.y != p[1] || v.z != p[2] || v.u0 != t[0] || v.v0 != t[1] || v.u1 != t[0] ||
			v.v1 != t[1] || v.r != 1.0f || v.a != 1.0f;
	}
	EXPECT_EQ(mismatches, 0u);
	ASSERT_EQ(s.images.size(), 4u);
	for (const qvscene::Image &img : s.images) {
		EXPECT_EQ(img.width, 256);
		EXPECT_NE(img.rgba, nullptr);
		EXPECT_FALSE(img.has_nonopaque_alpha);
	}
	qvscene::releaseImagePixels(s);

	const uint32_t bad = 0xffffffffu;
	// Subtracting file.data() turns the read-only pointer into an offset for writing. Index 300002
	// is the last of 300003, so the other indices stay valid.
	memcpy(file.data() + (idx - file.data()) + 4 * 300002, &bad, 4);
	Scene r;
	EXPECT_FALSE(qvscene::buildCpuSceneFromBytes("big", "big.glb", file.data(), file.size(), r));
	EXPECT_TRUE(r.vertices.empty());
	EXPECT_TRUE(r.images.empty());
}

TEST_F(SceneCpuTest, WellFormedFilesPassTheValidatorAndAssimp)
{
	std::string files;
	// The corrupt fixture is left out of this list, although the loader accepts it.
	for (const char *n : {"quad_tex", "secondary", "colours", "alpha", "strided", "u32", "two_mesh"}) {
		files += " " + path(n);
	}
	const int rc = system(("node " + std::string(getenv("QV_SOURCE_DIR")) + "/tests/fixtures/gltf_validate.js" + files).c_str());
	// Exit status 3 from the script means the validator is missing, which skips the rest of the
	// test, the assimp check included.
	if (WEXITSTATUS(rc) == 3) {
		GTEST_SKIP() << "gltf-validator is not installed (scripts/setup.sh)";
	}
	EXPECT_EQ(WEXITSTATUS(rc), 0);
	// Four faces are the two quads at two triangles each.
	EXPECT_EQ(system(("assimp info " + path("two_mesh") + " > assimp.txt 2>&1 && grep -q 'Faces: *4' assimp.txt").c_str()), 0);
}

TEST_F(SceneCpuTest, MalformedFilesAreRefused)
{
	std::vector<std::string> names;
	DIR *d = opendir(kDir.c_str());
	ASSERT_NE(d, nullptr);
	while (dirent *e = readdir(d)) {
		const std::string n = e->d_name;
		// Searching backwards from position 0 can match only at the start, so this is a prefix
		// test.
		if (n.rfind("bad_", 0) == 0) {
			names.push_back(n);
		}
	}
	closedir(d);
	// Without a minimum count, a directory with no bad files would pass the loop unchecked.
	ASSERT_GE(names.size(), 30u);
	for (const std::string &n : names) {
		SCOPED_TRACE(n);
		Scene s;
		EXPECT_FALSE(qvscene::buildCpuScene("x", (kDir + "/" + n).c_str(), s));
		EXPECT_TRUE(s.vertices.empty());
		EXPECT_TRUE(s.images.empty());
		// The id passed in must not stay behind in a refused scene.
		EXPECT_EQ(s.scenario_id, "");
	}
	Scene s;
	// A missing file and a null path are refused with a plain false, like malformed content.
	EXPECT_FALSE(qvscene::buildCpuScene("x", "absent.glb", s));
	EXPECT_FALSE(qvscene::buildCpuScene("x", nullptr, s));
}

} // namespace
