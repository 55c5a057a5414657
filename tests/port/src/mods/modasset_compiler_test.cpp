// The readable compile and the collision-mesh builder on real files: modes
// by kind, cache folders and names, descriptor and normalised files byte
// for byte, cache hits, recompiles, the "$B" fallback, the 64 MiB cap, and
// a scenario entry of the catalog taking its authored collision mesh.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "fs.h"
#include "lib/mesh.h"
#include "log_fixture.h"
#include "modasset_compiler.h"
#include "modasset_fixture.h"
#include "modasset_mesh.h"
#include "../romimport/romimport_test_util.h"
#include "sha256.h"

using modassettest::readFile;
using modassettest::writeFile;

namespace {

// Every test in this fixture works on real files in its own save and base folders, both named from
// the running test. Paths starting with "$S" resolve into the save folder and "$B" into the base
// folder, so a test can plant or damage a file on disk and then watch the compiler find it by its
// virtual path.
class ModAssetCompiler : public ::testing::Test {
protected:
	std::string base, save;
	void SetUp() override
	{
		const std::string tag = std::string("modasset_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		save = romtest::cwd() + "/" + tag + "_save";
		// A cache left by an earlier run would turn a first compile into a hit. The tests that
		// expect a "format=..." validation and real counts would then see "cache_hit" and zeros.
		romtest::sh("rm -rf '" + save + "' && mkdir -p '" + save + "'");
		base = romtest::startBase(tag, { "--savedir", save });
		assetCatalogInit();
	}
	// The catalog is shared by the whole process, so it is initialised again on the way out as
	// well as on the way in.
	void TearDown() override { assetCatalogInit(); }
	// Builds a zeroed entry that is never registered in the catalog. The category field carries
	// the mod id, which becomes both "mod_id" in the descriptor and the first folder under
	// mod-cache. The type stays ASSET_PROP whatever kind a test compiles, because the kind is
	// passed as a separate string.
	asset_entry entry(const char *id, const char *mod)
	{
		asset_entry e;
		memset(&e, 0, sizeof(e));
		snprintf(e.id, sizeof(e.id), "%s", id);
		snprintf(e.category, sizeof(e.category), "%s", mod);
		e.type = ASSET_PROP;
		return e;
	}
	std::string sha(const std::string &bytes)
	{
		u8 d[32];
		char hex[65];
		sha256Hash(bytes.data(), bytes.size(), d);
		sha256ToHex(d, hex);
		return hex;
	}
	/* The disk path of a "$S/..." or "$B/..." path. */
	std::string disk(const std::string &p)
	{
		char full[4096];
		// The returned std::string is built before the local buffer goes out of scope, so callers
		// may keep it.
		return fsFullPath(p.c_str(), full, sizeof(full));
	}
};

// One triangle where only the first corner names a texture coordinate. OBJ indices start at 1 and
// the written ones at 0, so "1/1 2 3" comes out as triangle [0, 1, 2] with texcoords [0, -1, -1],
// where -1 means none.
const std::string kObj = "g room_2\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25\nf 1/1 2 3\n";

TEST_F(ModAssetCompiler, DescriptorAndMeshFilesByteForByte)
{
	// The two extra vertices are used by no face yet still count, giving 5 vertices and 1
	// triangle. They exercise the number text: 1e-45 becomes the smallest denormal 1.40129846e-45,
	// nan becomes null because JSON has no NaN, -0 keeps its sign, and 123456789 becomes
	// 123456792, the nearest float.
	ASSERT_TRUE(writeFile(base + "/src/Model.OBJ", kObj + "v 1e-45 nan 0.1\nv 3e9 -0 123456789\n"));
	// The quote and the "!" and space show the two treatments of odd characters: inside the JSON
	// the text is kept and only escaped, while in folder names each such character becomes an
	// underscore, giving my_mod_/car_one.
	asset_entry e = entry("car\"one", "my mod!");
	modasset_compiled_result r;
	LogMark mark;
	ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "vehicle", "src/Model.OBJ", &r));
	const std::string hex = sha(readFile(base + "/src/Model.OBJ"));
	const std::string dir = "$S/mod-cache/my_mod_/car_one/";
	// File names carry the kind, a format version and the first 32 of the 64 hash digits, so an
	// edited source gets new names instead of matching old cache files.
	EXPECT_EQ(dir + "vehicle-v7-" + hex.substr(0, 32) + ".qvmc", r.descriptor_path);
	EXPECT_EQ(dir + "vehicle-v7-" + hex.substr(0, 32) + ".qvmesh.json", r.normalized_path);
	EXPECT_EQ(1, r.ready);
	EXPECT_EQ(hex, r.source_sha256);
	EXPECT_EQ(5, r.vertex_count);
	EXPECT_EQ(1, r.triangle_count);
	EXPECT_STREQ("format=obj vertices=5 triangles=1", r.validation);
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: cached external vehicle 'car\"one' source=src/Model.OBJ cache=$S/mod-cache"));
	// The 35 bytes are the two lines appended to kObj above, 16 and 19 bytes with their newlines.
	// Editing those lines means changing this number too.
	const std::string size = std::to_string(kObj.size() + 35);
	EXPECT_EQ("{\n"
			  "  \"schema\": \"qv2.modasset.cache.v1\",\n"
			  "  \"compiler_version\": 7,\n"
			  "  \"asset_id\": \"car\\\"one\",\n"
			  "  \"mod_id\": \"my mod!\",\n"
			  "  \"kind\": \"vehicle\",\n"
			  "  \"source\": \"src/Model.OBJ\",\n"
			  "  \"source_size\": " + size + ",\n"
			  "  \"source_sha256\": \"" + hex + "\",\n"
			  "  \"validation\": \"format=obj vertices=5 triangles=1\",\n"
			  "  \"normalized\": \"" + std::string(r.normalized_path) + "\",\n"
			  "  \"vertex_count\": 5,\n"
			  "  \"triangle_count\": 1,\n"
			  "  \"runtime_payload\": \"readable-generated-cache\",\n"
			  "  \"note\": \"External source verified; generated cache is readable, rebuildable, and never authored archive content.\"\n"
			  "}\n",
		readFile(disk(r.descriptor_path)));
	EXPECT_EQ("{\n"
			  "  \"schema\": \"qv2.modasset.mesh.v1\",\n"
			  "  \"compiler_version\": 7,\n"
			  "  \"asset_id\": \"car\\\"one\",\n"
			  "  \"kind\": \"vehicle\",\n"
			  "  \"source\": \"src/Model.OBJ\",\n"
			  "  \"source_sha256\": \"" + hex + "\",\n"
			  "  \"vertex_count\": 5,\n"
			  "  \"texcoord_count\": 1,\n"
			  "  \"triangle_count\": 1,\n"
			  "  \"vertices\": [\n"
			  "    [0, 0, 0],\n"
			  "    [1, 0, 0],\n"
			  "    [0, 1, 0],\n"
			  "    [1.40129846e-45, null, 0.100000001],\n"
			  "    [3e+09, -0, 123456792]\n"
			  "  ],\n"
			  "  \"texcoords\": [\n"
			  "    [0.5, 0.25]\n"
			  "  ],\n"
			  "  \"triangles\": [\n"
			  "    [0, 1, 2]\n"
			  "  ],\n"
			  "  \"triangle_texcoords\": [\n"
			  "    [0, -1, -1]\n"
			  "  ]\n"
			  "}\n",
		readFile(disk(r.normalized_path)));
	// python3 reads both as JSON, and hashlib gives the digest key of the names
	const std::string check = "python3 -c \"import json,hashlib,sys; d=json.load(open(sys.argv[1])); "
							  "json.load(open(sys.argv[2])); "
							  "assert d['source_sha256']==hashlib.sha256(open(sys.argv[3],'rb').read()).hexdigest(); "
							  "assert d['source_sha256'][:32] in sys.argv[1]\" '" +
		disk(r.descriptor_path) + "' '" + disk(r.normalized_path) + "' '" + base + "/src/Model.OBJ'";
	// An independent parser and hash check the result, so a mistake shared by the compiler and the
	// expected text would still show. It needs python3 on the path; a failed assert or parse gives
	// a non-zero exit status.
	EXPECT_EQ(0, romtest::sh(check));
}

// Normalised files print every float as printf's "%.9g": the compiler's own
// formatter must give the same text for every value, rounding ties and the
// switch between fixed and exponent forms included.
TEST(ModAssetFloatText, MatchesPrintfNineSignificantDigits)
{
	// Returns true when the text matches printf and fits the length limit. A mismatch also reports
	// the bit pattern, which identifies the value exactly where decimal text might not.
	auto check = [](f32 v) {
		char ours[32];
		// The formatter returns the position after its last character and adds no terminator, so
		// the caller has to write one before using the text as a string.
		char *end = modAssetFormatFloat(ours, v);
		*end = '\0';
		char theirs[64];
		snprintf(theirs, sizeof(theirs), "%.9g", (double)v);
		// The one intended difference from printf: NaN and both infinities are written as null,
		// since JSON has no number for them.
		if (isnan(v) || isinf(v)) {
			strcpy(theirs, "null");
		}
		if (strcmp(ours, theirs) != 0) {
			ADD_FAILURE() << "value bits " << std::hex << [&] { u32 b; memcpy(&b, &v, 4); return b; }() << ": "
						  << ours << " != " << theirs;
			return false;
		}
		// Fifteen characters is the longest text "%.9g" gives for a finite float: a sign, ten
		// characters of mantissa and a four-character exponent, as in -1.40129846e-45.
		return end - ours <= 15;
	};
	// Many of these sit on the edge where "%.9g" changes form, which is a decimal exponent below
	// -4 or of 9 and above. For example 1e-4f is slightly under 0.0001 and prints as
	// 9.99999975e-05, and 999999999.0f rounds to 1e9 and prints as 1e+09, while 123456789.0f stays
	// in fixed form.
	const f32 table[] = { 0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.5f, 1.0f / 3.0f, 2.5f, 1e-4f, 9.99999975e-05f, 1e-5f,
		0.00012345678f, 123456789.0f, 999999999.0f, 1e9f, 1.5e9f, 4294967296.0f, 16777217.0f, 3.40282347e38f,
		-3.40282347e38f, 1.17549435e-38f, 1e-45f, 1.4e-44f, 1e-19f, 1.0e-20f, 9.8765e-19f, 123.456f, -0.001f,
		65504.0f, 1e8f + 4.0f, 99999999.5f, 0.999999999f, 9.99999999f, 1e-30f, NAN, INFINITY, -INFINITY };
	for (f32 v : table) {
		EXPECT_TRUE(check(v));
	}
	// Random bit patterns over every exponent, and a dense run near 1.
	u32 state = 0x9e3779b9u;
	// Both loops stop after five bad values, so a broken formatter does not flood the output with
	// hundreds of thousands of failures.
	int bad = 0;
	for (int i = 0; i < 300000 && bad < 5; i++) {
		// The u32 arithmetic wraps on purpose, and the fixed seed gives the same sequence on every
		// run, so a failure can be repeated.
		state = state * 1664525u + 1013904223u;
		f32 v;
		memcpy(&v, &state, sizeof(v));
		bad += check(v) ? 0 : 1;
	}
	// 0x3f800000 is the bit pattern of 1.0f, and neighbouring patterns are neighbouring floats.
	// The run covers roughly 0.997 to 1.006, where steps are so small that the ninth digit and its
	// rounding matter.
	for (u32 b = 0x3f800000u - 50000; b < 0x3f800000u + 50000 && bad < 5; b++) {
		f32 v;
		memcpy(&v, &b, sizeof(v));
		bad += check(v) ? 0 : 1;
	}
	EXPECT_EQ(bad, 0);
}

// A mesh long enough to be formatted in slices on several threads gives the
// same rows, in order, as printing each one with printf.
TEST_F(ModAssetCompiler, LongMeshRowsMatchPrintfInOrder)
{
	std::string obj;
	std::string vertices, triangles, corners;
	const int n = 20000;
	char line[160];
	for (int i = 0; i < n; i++) {
		const float x = i * 0.37f - 1234.5f, y = (float)(i % 97) / 7.0f, z = 1e-3f * (float)i + 3e6f;
		// Nine significant digits are enough to read a float back exactly. The compiler therefore
		// parses the very same value, and the expected row can be printed from x, y and z without
		// going through the parser.
		snprintf(line, sizeof(line), "v %.9g %.9g %.9g\n", x, y, z);
		obj += line;
		snprintf(line, sizeof(line), "    [%.9g, %.9g, %.9g]%s\n", x, y, z, i + 1 < n ? "," : "");
		vertices += line;
	}
	// Overlapping triples of n vertices give n - 2 triangles. The face line counts from 1 and the
	// expected row from 0; the last pass has i + 3 == n, so its row gets no comma.
	for (int i = 0; i + 2 < n; i++) {
		snprintf(line, sizeof(line), "f %d %d %d\n", i + 1, i + 2, i + 3);
		obj += line;
		snprintf(line, sizeof(line), "    [%d, %d, %d]%s\n", i, i + 1, i + 2, i + 3 < n ? "," : "");
		triangles += line;
		// The faces name no texture coordinates, so every corner is -1, and there is still one row
		// per triangle.
		corners += std::string("    [-1, -1, -1]") + (i + 3 < n ? "," : "") + "\n";
	}
	ASSERT_TRUE(writeFile(base + "/long.obj", obj));
	asset_entry e = entry("long", "mod1");
	modasset_compiled_result r;
	ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "vehicle", "long.obj", &r));
	const std::string text = readFile(disk(r.normalized_path));
	const std::string expected = "  \"vertices\": [\n" + vertices + "  ],\n  \"texcoords\": [\n  ],\n  \"triangles\": [\n"
		+ triangles + "  ],\n  \"triangle_texcoords\": [\n" + corners + "  ]\n}\n";
	// The comparison starts at the vertex list, since the header before it holds the hash and
	// counts, which are checked in the byte for byte test.
	const size_t at = text.find("  \"vertices\": [\n");
	ASSERT_NE(std::string::npos, at);
	// Compared as a plain truth value, because a failed EXPECT_EQ on the strings would print tens
	// of thousands of rows.
	EXPECT_TRUE(text.compare(at, std::string::npos, expected) == 0) << "the rows differ from printf's";
	EXPECT_EQ(text.size() - at, expected.size());
}

TEST_F(ModAssetCompiler, ModesKindsAndPaths)
{
	ASSERT_TRUE(writeFile(base + "/m.obj", kObj));
	// The file holds valid OBJ text under another extension, so the 0 expected for it shows that
	// the name, not the content, decides whether a source is accepted.
	ASSERT_TRUE(writeFile(base + "/model.fbx", kObj));
	const std::string glb = modassettest::gltfBytes(R"({"meshes": [{"primitives": [)" + modassettest::triPrimitive() + "]}]}");
	ASSERT_TRUE(writeFile(base + "/m.glb", glb));
	// One compile and its expected outcome: 1 for compiled, 0 for a source type the compiler does
	// not take, -1 for a failure. The "@" in pathTail stands for the first 32 hash digits and is
	// filled in by the loop.
	struct Case {
		const char *source, *kind;
		int result;
		const char *pathTail; /* of the normalised file */
		const char *validation;
	};
	// The kind picks the output form. Here prop and head give a v9 .qvmodel.json, the others a v7
	// .qvmesh.json, and an empty kind is named "asset". An OBJ compiled as "animation" is still
	// treated as a mesh, while a GLB is searched for animations and fails without any.
	const Case cases[] = {
		{ "m.obj", "vehicle", 1, "/vehicle-v7-@.qvmesh.json", "format=obj vertices=3 triangles=1" },
		{ "m.obj", "prop", 1, "/prop-v9-@.qvmodel.json", "format=obj vertices=3 triangles=1" },
		{ "m.obj", "", 1, "/asset-v7-@.qvmesh.json", "format=obj vertices=3 triangles=1" },
		{ "m.obj", "animation", 1, "/animation-v7-@.qvmesh.json", "format=obj vertices=3 triangles=1" },
		{ "m.glb", "head", 1, "/head-v9-@.qvmodel.json", "format=glb modeldef vertices=3 triangles=1" },
		{ "m.glb", "scenario", 1, "/scenario-v7-@.qvmesh.json", "format=glb vertices=3 triangles=1" },
		{ "m.glb", "animation", -1, "", "" }, // a mesh source has no animations
		{ "model.fbx", "prop", 0, "", "" },
		{ "missing.obj", "prop", -1, "", "" },
	};
	for (const Case &c : cases) {
		asset_entry e = entry("thing", "");
		modasset_compiled_result r;
		// Filled with junk so the checks below prove that the call itself writes the result,
		// including an empty validation, ready 0 and an empty path when nothing was compiled.
		memset(&r, 0x5a, sizeof(r));
		EXPECT_EQ(c.result, modAssetCompilerCompileReadable(&e, c.kind, c.source, &r)) << c.source << " " << c.kind;
		EXPECT_STREQ(c.validation, r.validation) << c.kind;
		if (c.result > 0) {
			std::string tail = c.pathTail;
			const std::string hex = sha(readFile(base + "/" + c.source));
			tail.replace(tail.find('@'), 1, hex.substr(0, 32));
			// The entry has an empty mod id, and the cache then uses "mod" as the folder name.
			EXPECT_EQ("$S/mod-cache/mod/thing" + tail, r.normalized_path);
			EXPECT_GE(fsFileSize(r.normalized_path), 1);
		} else {
			EXPECT_EQ(0, r.ready);
			EXPECT_EQ('\0', r.descriptor_path[0]);
		}
	}
	EXPECT_EQ(1, modAssetCompilerIsExternalSource("Model.OBJ"));
	EXPECT_EQ(0, modAssetCompilerIsExternalSource("model.fbx"));
	EXPECT_EQ(0, modAssetCompilerIsExternalSource(nullptr));
	EXPECT_EQ(1, modAssetCompilerIsAnimationSource("a.GLB"));
	EXPECT_EQ(0, modAssetCompilerIsAnimationSource("a.obj"));
	asset_entry e = entry("", "m");
	// An entry without an id is refused even though the source is good.
	EXPECT_EQ(-1, modAssetCompilerCompileReadable(&e, "prop", "m.obj", nullptr));
	EXPECT_EQ(-1, modAssetCompilerCompileReadable(nullptr, "prop", "m.obj", nullptr));
}

TEST_F(ModAssetCompiler, CacheHitsRecompilesAndFailures)
{
	ASSERT_TRUE(writeFile(base + "/m.obj", kObj));
	asset_entry e = entry("crate", "mod1");
	char desc[1024];
	ASSERT_EQ(1, modAssetCompilerEnsureCache(&e, "prop", "m.obj", desc, sizeof(desc)));
	modasset_compiled_result first;
	ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "prop", "m.obj", &first));
	EXPECT_STREQ(desc, first.descriptor_path);
	// A hit does not parse the source again, so validation says "cache_hit" and the counts stay 0.
	// Callers cannot take the counts as the size of the mesh.
	EXPECT_STREQ("cache_hit", first.validation);
	EXPECT_EQ(0, first.vertex_count);
	struct stat before[2], after[2];
	ASSERT_EQ(0, stat(disk(first.descriptor_path).c_str(), &before[0]));
	ASSERT_EQ(0, stat(disk(first.normalized_path).c_str(), &before[1]));
	const std::string descText = readFile(disk(first.descriptor_path));
	{
		LogMark mark;
		modasset_compiled_result r;
		ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "prop", "m.obj", &r));
		EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: cache hit for external prop 'crate' source=m.obj cache=$S/"));
		EXPECT_EQ(0, r.triangle_count);
		ASSERT_EQ(0, stat(disk(first.descriptor_path).c_str(), &after[0]));
		ASSERT_EQ(0, stat(disk(first.normalized_path).c_str(), &after[1]));
		for (int i = 0; i < 2; i++) {
			// Replacing a file by renaming a new one over it would change the inode, and writing
			// it in place would change the time, so both are compared.
			EXPECT_EQ(before[i].st_ino, after[i].st_ino); // never rewritten
			EXPECT_EQ(before[i].st_mtim.tv_nsec, after[i].st_mtim.tv_nsec);
		}
	}
	// a deleted normalised file compiles again and both files come back
	ASSERT_EQ(0, remove(disk(first.normalized_path).c_str()));
	modasset_compiled_result again;
	ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "prop", "m.obj", &again));
	EXPECT_STREQ("format=obj vertices=3 triangles=1", again.validation);
	EXPECT_EQ(descText, readFile(disk(again.descriptor_path)));
	EXPECT_GT(fsFileSize(again.normalized_path), 0);

	// Cache files are not synced: what a crash can leave of one (empty, cut
	// short) is no hit, and the next compile writes it whole again.
	const std::string meshText = readFile(disk(again.normalized_path));
	// Each case damages one file while the other stays whole. The recompile must restore both to
	// their earlier bytes, which also sets up a clean start for the next case.
	const struct {
		const char *what;
		std::string path, text;
	} torn[] = {
		{ "empty normalised file", disk(again.normalized_path), "" },
		{ "normalised file cut short", disk(again.normalized_path), meshText.substr(0, meshText.size() / 2) },
		{ "normalised file cut before its last line", disk(again.normalized_path), meshText.substr(0, meshText.size() - 2) },
		{ "empty descriptor", disk(again.descriptor_path), "" },
		{ "descriptor cut short", disk(again.descriptor_path), descText.substr(0, 40) },
	};
	for (const auto &t : torn) {
		SCOPED_TRACE(t.what);
		ASSERT_TRUE(writeFile(t.path, t.text));
		modasset_compiled_result r;
		ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "prop", "m.obj", &r));
		EXPECT_STREQ("format=obj vertices=3 triangles=1", r.validation);
		EXPECT_EQ(meshText, readFile(disk(r.normalized_path)));
		EXPECT_EQ(descText, readFile(disk(r.descriptor_path)));
	}

	// failures: an empty source, a broken one, one above the cap (refused before it is read)
	ASSERT_TRUE(writeFile(base + "/empty.obj", ""));
	ASSERT_TRUE(writeFile(base + "/bad.obj", "v 0 0 0\nf 1 2 3\n"));
	FILE *big = fopen((base + "/big.obj").c_str(), "wb");
	ASSERT_NE(nullptr, big);
	// Sets the size to one byte over the cap without writing 64 MiB of data.
	ASSERT_EQ(0, ftruncate(fileno(big), (off_t)MODASSET_SOURCE_MAX + 1));
	fclose(big);
	LogMark mark;
	// Starts non-empty so the check below shows that a failed call clears the caller's buffer.
	char out[8] = "x";
	EXPECT_EQ(-1, modAssetCompilerEnsureCache(&e, "prop", "empty.obj", out, sizeof(out)));
	EXPECT_EQ('\0', out[0]);
	EXPECT_EQ(-1, modAssetCompilerCompileReadable(&e, "prop", "bad.obj", nullptr));
	EXPECT_EQ(-1, modAssetCompilerCompileReadable(&e, "prop", "big.obj", nullptr));
	// An empty source is reported with the same "source missing" message as an absent one. The
	// oversized file gets that message too, after its own source_too_large line.
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: source missing for 'crate': empty.obj"));
	EXPECT_EQ(1u, mark.count(
		"MODASSET.COMPILER: invalid external source for 'crate': bad.obj (format=obj invalid line=2 invalid_face_index)"));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: source_too_large"));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: source missing for 'crate': big.obj"));
}

TEST_F(ModAssetCompiler, UnwritableSaveFolderFallsBackToBase)
{
	ASSERT_TRUE(writeFile(base + "/m.obj", kObj));
	// A plain file with the folder's name stops the cache folder from being created under the save
	// folder, which forces the fallback.
	ASSERT_TRUE(writeFile(save + "/mod-cache", "a file where the folder would go"));
	asset_entry e = entry("crate", "m");
	modasset_compiled_result r;
	ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "prop", "m.obj", &r));
	// 29 is the length of the prefix, up to where the hash digits begin. The descriptor is named
	// v7 here even for a prop, whose normalised file is v9.
	EXPECT_EQ(0, strncmp(r.descriptor_path, "$B/mod-cache/m/crate/prop-v7-", 29)) << r.descriptor_path;
	EXPECT_TRUE(romtest::exists(base + "/mod-cache/m/crate"));
}

TEST_F(ModAssetCompiler, CollisionMeshesKeepRoomsAndSkipDegenerates)
{
	// Five faces, three kept. Face 7 2 3 has a NaN corner and 1 8 3 is a sliver only 1e-5 wide, so
	// both are skipped. The last face comes after them and still belongs to room_5, the latest
	// group line.
	ASSERT_TRUE(writeFile(base + "/rooms.obj", "g room_2\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 3 2\n"
											   "g room_5\nv 5 0 5\nv 6 0 5\nv 5 0 6\nf 4 5 6\n"
											   "v nan 0 0\nf 7 2 3\nv 1e-5 0 0\nf 1 8 3\nf 4 6 5\n"));
	// The first face has its three points on one line and the second repeats a vertex, so both
	// have no area. A source whose faces are all skipped counts as a failed build, although the
	// log line is still written with tris=0.
	ASSERT_TRUE(writeFile(base + "/flat.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\nf 1 1 2\n"));
	ASSERT_TRUE(writeFile(base + "/broken.obj", "v 0 0 0\nf 1 2 3\n"));
	const std::string glb = modassettest::gltfBytes(R"({"meshes": [{"primitives": [)" +
		modassettest::triPrimitive(R"(, "rooms": [9,9,9])") + "]}]}");
	ASSERT_TRUE(writeFile(base + "/m.glb", glb));
	LogMark mark;
	colmesh mesh;
	memset(&mesh, 0, sizeof(mesh));
	ASSERT_EQ(1, modAssetCompilerBuildColmesh("rooms.obj", &mesh));
	ASSERT_EQ(3, mesh.numtris);
	EXPECT_EQ(2, mesh.tris[0].roomnum);
	EXPECT_EQ(5, mesh.tris[1].roomnum);
	EXPECT_EQ(5, mesh.tris[2].roomnum); // added after the NaN and the sliver were skipped
	// The winding 1 3 2 gives a normal of (0, 1, 0), pointing up, and that makes it a floor. The
	// order 1 2 3 would point down.
	EXPECT_EQ(MESH_TRIFLAG_FLOOR, mesh.tris[0].flags & MESH_TRIFLAG_FLOOR);
	EXPECT_EQ(1u, mark.count(
		"MODASSET.COMPILER: built colmesh source=rooms.obj format=obj vertices=8 tris=3 skipped_degenerate=2"));
	meshFree(&mesh);

	EXPECT_EQ(-1, modAssetCompilerBuildColmesh("flat.obj", &mesh));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: built colmesh source=flat.obj format=obj vertices=3 tris=0 skipped_degenerate=2"));
	meshFree(&mesh);
	EXPECT_EQ(-1, modAssetCompilerBuildObjColmesh("broken.obj", &mesh));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: colmesh parse failed for broken.obj (line=2 invalid_face_index)"));
	EXPECT_EQ(-1, modAssetCompilerBuildColmesh("missing.obj", &mesh));
	// No m.fbx exists in the folder, yet the answer is 0 and not -1: the extension is judged
	// before the file is looked for.
	EXPECT_EQ(0, modAssetCompilerBuildColmesh("m.fbx", &mesh));
	EXPECT_EQ(-1, modAssetCompilerBuildColmesh("m.obj", nullptr));
	ASSERT_EQ(1, modAssetCompilerBuildColmesh("m.glb", &mesh));
	EXPECT_EQ(9, mesh.tris[0].roomnum);
	meshFree(&mesh);
}

TEST_F(ModAssetCompiler, ScenarioEntryTakesItsAuthoredCollisionMesh)
{
	const std::string glb = modassettest::gltfBytes(R"({"meshes": [{"primitives": [)" + modassettest::triPrimitive() + "]}]}");
	ASSERT_TRUE(writeFile(base + "/pkg/scene.glb", glb));
	// The four-corner face is split into two triangles in room 2. Negative indices count back from
	// the latest vertex, so with seven vertices -3 -2 -1 means 5 6 7, one triangle in room 5. That
	// makes the three triangles expected below.
	ASSERT_TRUE(writeFile(base + "/pkg/collision.obj",
		"g room_2\nv 0 0 0\nv 0 0 10\nv 10 0 10\nv 10 0 0\nf 1 2 3 4\ng room_5\nv 0 0 0\nv 0 5 0\nv 0 5 5\nf -3 -2 -1\n"));
	ASSERT_TRUE(writeFile(base + "/pkg/broken.obj", "v 0 0 0\nf 1 2 3\n"));
	asset_entry *s = assetCatalogRegister("mod:scn", ASSET_SCENARIO);
	ASSERT_NE(nullptr, s);
	catalogSetPrimaryFile(s, "pkg/scene.glb");
	char(*files)[1024] = &s->ext.scenario.scene_file;
	for (s32 i = 0; i < 17; i++) {
		strcpy(files[i], "part.json");
	}
	strcpy(s->ext.scenario.collision_file, "pkg/collision.obj");
	LogMark mark;
	ASSERT_EQ(1, catalogLoadTypedAsset(ASSET_SCENARIO, "mod:scn"));
	EXPECT_EQ(1u, mark.count("CATALOG.LIFECYCLE.ACTIVATE: activated scenario authored colmesh 'mod:scn' "
							 "source=pkg/collision.obj tris=3 cache=$S/mod-cache/mod/mod_scn/scenario-v7-"));
	const colmesh *mesh = catalogGetLoadedColmesh("mod:scn");
	ASSERT_NE(nullptr, mesh);
	ASSERT_EQ(3, mesh->numtris);
	EXPECT_EQ(2, mesh->tris[0].roomnum);
	EXPECT_EQ(2, mesh->tris[1].roomnum);
	EXPECT_EQ(5, mesh->tris[2].roomnum);
	// Released before the collision file is changed, so the null check at the end speaks of the
	// failed load and not of this mesh.
	catalogReleaseTypedAsset(ASSET_SCENARIO, "mod:scn");

	strcpy(s->ext.scenario.collision_file, "pkg/broken.obj");
	// The scene file is still valid, but a broken authored collision mesh fails the whole load; no
	// mesh from the scene takes its place.
	EXPECT_EQ(0, catalogLoadTypedAsset(ASSET_SCENARIO, "mod:scn"));
	EXPECT_EQ(1u, mark.count("'mod:scn' authored colmesh build failed"));
	EXPECT_EQ(nullptr, catalogGetLoadedColmesh("mod:scn"));
}

} // namespace
