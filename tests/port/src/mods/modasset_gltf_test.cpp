// The glTF and GLB mesh reader: valid and malformed sources from the shared
// writer as a table (chunks, views, accessors, strides, room tags of each
// component type, data URIs, merged meshes), the JSON scanner's rules and
// the base64 decoder.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include "modasset_fixture.h"
#include "modasset_gltf.h"
#include "modasset_mesh.h"

using modassettest::gltfBytes;
using modassettest::triPrimitive;

namespace {

// One row of the table. ok is the parser's expected return value and error is compared as a whole
// string, so accepted rows need "" rather than null. Refusing rows stop after error, and aggregate
// initialization then leaves the counts at 0 and rooms empty.
struct GltfCase {
	const char *name;
	std::string desc; /* writer description */
	int ok;
	const char *error;
	int vertices, triangles;
	std::vector<int> rooms; /* rooms of the triangles when ok */
};

// Puts the primitives into a single mesh. prim may hold several objects separated by commas, while
// extra lands at the top level of the description and so has to begin with its own comma.
std::string s_one(const std::string &prim, const std::string &extra = "")
{
	return R"({"meshes": [{"primitives": [)" + prim + "]}]" + extra + "}";
}

TEST(ModAssetGltf, SourcesFromTheWriter)
{
	// The object is left open so that a row can add attributes. Each use must supply the closing
	// brace itself, or the description is not valid JSON.
	const std::string quad = R"({"positions": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]], "indices": [0,1,2,0,2,3])";
	// A triangle takes a room only when its corners agree. In the first row the rooms 2,2,2,5 give
	// triangle 0,1,2 room 2, while triangle 0,2,3 sees 2,2,5 and falls back to 0. Float rooms
	// round to the nearest number, so 2.5 becomes 3 and 2.49 becomes 2, but -0.1 is refused.
	// Merged counts add up: a triangle and a quad make 3 + 4 = 7 vertices and 1 + 2 = 3 triangles.
	// Three packed positions take 36 bytes, so a count of 4 would need 48 and leaves the view.
	const std::vector<GltfCase> cases = {
		{ "indexed u16 rooms u8", s_one(quad + R"(, "rooms": [2,2,2,5]})"), 1, "", 4, 2, { 2, 0 } },
		{ "indices u8, rooms u16", s_one(quad + R"(, "index_type": 5121, "rooms": [5,5,5,5], "room_type": 5123})"), 1,
			"", 4, 2, { 5, 5 } },
		{ "indices u32, rooms u32", s_one(quad + R"(, "index_type": 5125, "rooms": [7,7,7,7], "room_type": 5125})"), 1,
			"", 4, 2, { 7, 7 } },
		{ "float rooms round", s_one(triPrimitive(R"(, "rooms": [2.5,2.5,2.5], "room_type": 5126)")), 1, "", 3, 1,
			{ 3 } },
		{ "float rooms 2.49", s_one(triPrimitive(R"(, "rooms": [2.49,2.49,2.49], "room_type": 5126)")), 1, "", 3, 1,
			{ 2 } },
		{ "float room -0.1", s_one(triPrimitive(R"(, "rooms": [-0.1,0,0], "room_type": 5126)")), 0,
			"line=0 gltf_room_value_out_of_range" },
		{ "u32 room 32768", s_one(triPrimitive(R"(, "rooms": [32768,0,0], "room_type": 5125)")), 0,
			"line=0 gltf_room_value_out_of_range" },
		{ "room count mismatch", s_one(triPrimitive(R"(, "rooms": [1,1])")), 0,
			"line=0 gltf_room_accessor_count_mismatch" },
		{ "room accessor i8", s_one(triPrimitive(R"(, "rooms": [1,1,1], "room_type": 5120)")), 0,
			"line=0 gltf_room_accessor_must_be_scalar" },
		{ "room accessor out of range", s_one(triPrimitive(), R"(, "patch": [[["meshes",0,"primitives",0,"attributes","_QV_ROOM"], 9]])"), 0,
			"line=0 gltf_room_accessor_out_of_range" },
		{ "two unindexed primitives",
			s_one(triPrimitive() + R"(, {"positions": [[0,0,1],[1,0,1],[0,1,1],[0,0,2],[1,0,2],[0,1,2]]})"), 1, "", 9,
			3, { 0, 0, 0 } },
		{ "several meshes merged",
			R"({"meshes": [{"primitives": [)" + triPrimitive(R"(, "rooms": [4,4,4])") + "]}, {}, {\"primitives\": [" +
				quad + "}]}]}",
			1, "", 7, 3, { 4, 0, 0 } },
		{ "mode 1 among triangles", s_one(triPrimitive() + ", " + triPrimitive(R"(, "mode": 1)")), 0,
			"line=0 gltf_only_triangle_primitives_supported" },
		{ "nested mode found first", s_one(triPrimitive(R"(, "extras": {"mode": 1})")), 0,
			"line=0 gltf_only_triangle_primitives_supported" },
		{ "nested mode 4 wins over mode 1", s_one(triPrimitive(R"(, "extras": {"mode": 4}, "mode": 1)")), 1, "", 3, 1,
			{ 0 } },
		{ "view of buffer 1", s_one(triPrimitive(), R"(, "patch": [[["bufferViews",0,"buffer"], 1]])"), 0,
			"line=0 gltf_position_accessor_out_of_bounds" },
		{ "stride below element", s_one(triPrimitive(), R"(, "patch": [[["bufferViews",0,"byteStride"], 8]])"), 0,
			"line=0 gltf_position_accessor_out_of_bounds" },
		{ "stride 16", s_one(triPrimitive(R"(, "position_stride": 16)")), 1, "", 3, 1, { 0 } },
		{ "stride 0 is packed", s_one(triPrimitive(), R"(, "patch": [[["bufferViews",0,"byteStride"], 0]])"), 1, "", 3,
			1, { 0 } },
		{ "accessor past its view", s_one(triPrimitive(), R"(, "patch": [[["accessors",0,"count"], 4]])"), 0,
			"line=0 gltf_position_accessor_out_of_bounds" },
		{ "accessor offset past view", s_one(triPrimitive(), R"(, "patch": [[["accessors",0,"byteOffset"], 4]])"), 0,
			"line=0 gltf_position_accessor_out_of_bounds" },
		{ "view past the data", s_one(triPrimitive(), R"(, "patch": [[["bufferViews",0,"byteLength"], 4000]])"), 0,
			"line=0 gltf_position_accessor_out_of_bounds" },
		{ "accessor without view", s_one(triPrimitive(), R"(, "patch": [[["accessors",0,"bufferView"], null]])"), 0,
			"line=0 gltf_missing_mesh_buffers_or_accessors" },
		{ "view without length", s_one(triPrimitive(), R"(, "patch": [[["bufferViews",0,"byteLength"], null]])"), 0,
			"line=0 gltf_missing_mesh_buffers_or_accessors" },
		{ "positions not float", s_one(triPrimitive(), R"(, "patch": [[["accessors",0,"componentType"], 5125]])"), 0,
			"line=0 gltf_position_accessor_must_be_float_vec3" },
		{ "no position", s_one(triPrimitive(), R"(, "patch": [[["meshes",0,"primitives",0,"attributes","POSITION"], null]])"),
			0, "line=0 gltf_primitive_missing_position" },
		{ "index out of range", s_one(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,3]})"), 0,
			"line=0 gltf_index_out_of_range" },
		{ "indices not threes", s_one(R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0,1,2,0]})"), 0,
			"line=0 gltf_triangle_indices_not_multiple_of_three" },
		{ "indices float", s_one(quad + "}", R"(, "patch": [[["accessors",1,"componentType"], 5126]])"), 0,
			"line=0 gltf_indices_must_be_unsigned_scalar" },
		{ "indices accessor missing", s_one(quad + "}", R"(, "patch": [[["meshes",0,"primitives",0,"indices"], 7]])"), 0,
			"line=0 gltf_indices_accessor_out_of_range" },
		{ "unindexed not threes", s_one(R"({"positions": [[0,0,0],[1,0,0],[0,1,0],[1,1,1]]})"), 0,
			"line=0 gltf_unindexed_triangles_not_multiple_of_three" },
		{ "no primitives", s_one(triPrimitive(), R"(, "patch": [[["meshes",0,"primitives"], null]])"), 0,
			"line=0 gltf_no_triangle_primitives" },
		{ "no bin chunk", s_one(triPrimitive(), R"(, "omit_bin": true)"), 0,
			"line=0 glb_missing_json_or_binary_chunk" },
		{ "chunk out of bounds", s_one(triPrimitive(), R"(, "bin_length_extra": 4)"), 0,
			"line=0 glb_chunk_out_of_bounds" },
		{ "declared beyond source", s_one(triPrimitive(), R"(, "declared_extra": 4)"), 0,
			"line=0 glb_declared_size_exceeds_source" },
		{ "text with data uri", s_one(triPrimitive(), R"(, "format": "gltf")"), 1, "", 3, 1, { 0 } },
		{ "text data uri with spaces", s_one(triPrimitive(), R"(, "format": "gltf", "uri": "data:;base64,AAAAAAAAAAAAAAAA AACAPwAAAAAAAAAA  AAAAAAAAgD8AAAAA")"),
			1, "", 3, 1, { 0 } },
		{ "text uri without base64", s_one(triPrimitive(), R"(, "format": "gltf", "uri": "data:application/octet-stream,AAAA")"),
			0, "line=0 gltf_external_binary_buffers_are_not_allowed" },
		{ "text external file", s_one(triPrimitive(), R"(, "format": "gltf", "uri": "mesh.bin")"), 0,
			"line=0 gltf_external_binary_buffers_are_not_allowed" },
		{ "text bad base64", s_one(triPrimitive(), R"(, "format": "gltf", "uri": "data:;base64,AA*A")"), 0,
			"line=0 gltf_external_binary_buffers_are_not_allowed" },
		{ "text without uri", s_one(triPrimitive(), R"(, "format": "gltf", "patch": [[["buffers",0,"byteLength"], 1]], "json_text": "{\"buffers\": [{\"byteLength\": 4}]}")"),
			0, "line=0 gltf_missing_embedded_buffer_uri" },
	};
	// read by us but outside glTF 2.0 (an unsigned-int attribute, a mesh without primitives, a line-mode
	// primitive, a zero stride, spaces in a URI)
	const std::set<std::string> nonConforming = { "indices u32, rooms u32", "several meshes merged",
		"nested mode 4 wins over mode 1", "stride 0 is packed", "text data uri with spaces" };
	// Collects the file names, each with a leading space, so that one node run at the end can
	// check them together.
	std::string validate;
	int index = 0;
	std::vector<std::string> descs;
	for (const GltfCase &c : cases) {
		descs.push_back(c.desc);
	}
	// The results come back in the order of the descriptions, which is why the same k indexes both
	// lists below. When the writer fails the entries are empty, and the assertion on each row
	// reports that by name.
	const std::vector<std::string> sources = modassettest::gltfBytesMany(descs);
	for (size_t k = 0; k < cases.size(); k++) {
		const GltfCase &c = cases[k];
		const std::string &bytes = sources[k];
		ASSERT_FALSE(bytes.empty()) << c.name;
		// The format is recognised by this exact spelling, with one space after the colon. A row
		// written differently would be parsed under the GLB name.
		const bool text = c.desc.find("\"format\": \"gltf\"") != std::string::npos;
		// Only accepted sources go to the validator. A new row that the reader accepts but glTF
		// 2.0 does not allow must be listed in nonConforming under its exact name, otherwise the
		// check at the end fails.
		if (c.ok && !nonConforming.count(c.name)) {
			const std::string file = "modasset_valid_" + std::to_string(index++) + (text ? ".gltf" : ".glb");
			ASSERT_TRUE(modassettest::writeFile(file, bytes));
			validate += " " + file;
		}
		// Declared without a value: the parser has to fill it in on failure too, since error,
		// vertices and triangle_count are read afterwards.
		obj_mesh m;
		// The mixed-case endings check that the file name is matched without regard to case.
		EXPECT_EQ(c.ok, parseGltfLikeMeshSource(text ? "m.GLTF" : "m.Glb", bytes.data(), bytes.size(), &m))
			<< c.name << ": " << m.error;
		EXPECT_STREQ(c.error, m.error) << c.name;
		if (c.ok) {
			EXPECT_EQ(c.vertices, m.vertex_count) << c.name;
			// This must stop the test rather than only record a failure, because the loop below
			// indexes the triangles by the expected number of rooms.
			ASSERT_EQ(c.triangles, m.triangle_count) << c.name;
			for (size_t i = 0; i < c.rooms.size(); i++) {
				EXPECT_EQ(c.rooms[i], m.triangles[i].roomnum) << c.name << " tri " << i;
				EXPECT_EQ(-1, m.triangles[i].ta);
				EXPECT_EQ(-1, m.triangles[i].material_index);
			}
		} else {
			EXPECT_EQ(nullptr, m.vertices) << c.name; // released on failure, error kept
			EXPECT_EQ(0, m.triangle_count);
		}
		// Runs for refused sources as well, so freeing has to cope with a mesh whose vertices are
		// already null.
		objMeshFree(&m);
	}
	// the valid sources pass the Khronos validator (installed by scripts/setup.sh)
	const int rc = system(("node " QV_FIXTURES_DIR "/gltf_validate.js" + validate).c_str());
	// system() returns a wait status, so the exit code has to be unpacked first. Code 3 is the
	// script's sign that the validator is absent. The skip comes after the whole table has run,
	// and failures recorded by then still fail the test.
	if (WIFEXITED(rc) && WEXITSTATUS(rc) == 3) {
		GTEST_SKIP() << "gltf-validator is not installed (scripts/setup.sh installs it)";
	}
	EXPECT_EQ(0, rc) << validate;
}

// Each primitive numbers its vertices from 0, so the reader has to add the number of vertices
// merged before it. The first primitive brings 3, which turns the second one's 2,1,0 into 5,4,3
// and its 5,4,3 into 8,7,6. Vertex 8 is then that primitive's last position, with z = 2.
TEST(ModAssetGltf, MergedPrimitivesKeepTheirVertexBase)
{
	const std::string bytes = gltfBytes(s_one(triPrimitive() +
		R"(, {"positions": [[0,0,1],[1,0,1],[0,1,1],[0,0,2],[1,0,2],[0,1,2]], "indices": [2,1,0,5,4,3]})"));
	obj_mesh m;
	ASSERT_EQ(1, parseGlbMesh(bytes.data(), bytes.size(), &m)) << m.error;
	ASSERT_EQ(3, m.triangle_count);
	EXPECT_EQ(5, m.triangles[1].a);
	EXPECT_EQ(3, m.triangles[1].c);
	EXPECT_EQ(8, m.triangles[2].a);
	EXPECT_EQ(2.0f, m.vertices[8].z);
	// The same bytes that parsed above are refused under another ending, so the name is checked
	// and not just the content.
	EXPECT_EQ(0, parseGltfLikeMeshSource("m.obj", bytes.data(), bytes.size(), &m));
	objMeshFree(&m);
}

/* Chunks are walked at their 4-byte rounded lengths: a 5-byte JSON chunk's successor starts 8 bytes on. */
TEST(ModAssetGltf, GlbChunksAtRoundedOffsets)
{
	// Appends the lowest byte first, as GLB stores its numbers, whatever the byte order of the
	// machine: 5 becomes 05 00 00 00.
	auto le32 = [](std::string &s, unsigned v) {
		for (int i = 0; i < 4; i++) {
			s += (char)((v >> (8 * i)) & 0xff);
		}
	};
	std::string body;
	le32(body, 5);
	le32(body, 0x4E4F534A);
	// Five declared bytes, then three of padding that the length does not count. The data starts
	// at 12 + 8 = 20, so the next chunk is at 28; a reader that skipped the rounding would look at
	// 25, inside the padding.
	body += std::string("{}   ", 5) + std::string(3, '\0');
	le32(body, 4);
	le32(body, 0x004E4942);
	body += "abcd";
	std::string glb = "glTF";
	le32(glb, 2);
	// The declared size covers the 12-byte file header too: 12 + 28 = 40.
	le32(glb, (unsigned)(12 + body.size()));
	glb += body;
	obj_mesh m;
	EXPECT_EQ(0, parseGlbMesh(glb.data(), glb.size(), &m));
	// both chunks found: the JSON lacks the arrays, not the chunks
	EXPECT_STREQ("line=0 gltf_missing_mesh_buffers_or_accessors", m.error);
	objMeshFree(&m);

	// The lengths are given explicitly because the strings contain zero bytes. The last header has
	// version 2 and its true size of 20, so only the letter case of the magic is wrong.
	const std::vector<std::string> headers = { "", std::string("glTF\x01\0\0\0", 8) + std::string(12, '\0'),
		std::string("glTF\x02\0\0", 7), std::string("gltF\x02\0\0\0\x14\0\0\0", 12) + std::string(8, '\0') };
	for (const std::string &h : headers) {
		EXPECT_EQ(0, parseGlbMesh(h.data(), h.size(), &m));
		EXPECT_STREQ("line=0 glb_invalid_header", m.error);
		objMeshFree(&m);
	}
}

TEST(ModAssetGltf, JsonScannerRules)
{
	// The text ends inside the value of "q", without a closing quote or brace. The other keys must
	// still be readable, since the scanner searches for a key and does not first check the whole
	// document.
	const char *doc = R"({"a": {"k": "x\"y", "n": -12.7}, "k": "top", "arr": [1, {"o":1}, "s", {"o":2}, [3], 4],)"
					  R"( "b": true, "f": 2.5e1, "s": "a\\nb", "q": "unterminated)";
	// Spans are offsets into the text with an exclusive end, so each call needs the same doc
	// pointer beside the span.
	const json_span span = { 0, (s32)strlen(doc) };
	char buf[16];
	EXPECT_TRUE(jsonObjectString(doc, span, "k", buf, sizeof(buf)));
	EXPECT_STREQ("x\"y", buf); // the nested key comes first; escapes are not decoded
	// The backslash of an escape is dropped and the character after it is kept: the five
	// characters a\\nb in the text come out as the four a\nb, with no line break.
	EXPECT_TRUE(jsonObjectString(doc, span, "s", buf, sizeof(buf)));
	EXPECT_STREQ("a\\nb", buf);
	// Room for two characters and the terminator. A value that is too long is cut and still
	// reported as found, so callers cannot detect the loss from the result.
	EXPECT_TRUE(jsonObjectString(doc, span, "k", buf, 3));
	EXPECT_STREQ("x\"", buf);
	EXPECT_FALSE(jsonObjectString(doc, span, "q", buf, sizeof(buf)));
	// This variant returns memory that the caller releases with free().
	char *alloc = jsonObjectStringAlloc(doc, span, "s");
	ASSERT_NE(nullptr, alloc);
	EXPECT_STREQ("a\\nb", alloc);
	free(alloc);
	s32 n = 0;
	// The fraction is cut towards zero, so -12.7 gives -12 and not -13. The key sits inside "a"
	// and is still found from the outer span.
	EXPECT_TRUE(jsonObjectInt(doc, span, "n", &n));
	EXPECT_EQ(-12, n);
	EXPECT_FALSE(jsonObjectInt(doc, span, "b", &n));
	f32 f = 0;
	EXPECT_TRUE(jsonObjectFloat(doc, span, "f", &f));
	EXPECT_EQ(25.0f, f);
	s32 b = 0;
	EXPECT_TRUE(jsonObjectBool(doc, span, "b", &b));
	EXPECT_EQ(1, b);
	json_span arr;
	ASSERT_TRUE(jsonObjectArray(doc, span, "arr", &arr));
	// Counts just the objects among the six elements; numbers, strings and the inner array are
	// passed over.
	EXPECT_EQ(2, jsonArrayObjectCount(doc, arr));
	// The walk keeps its place in cursor, which must start at the array's own start and be handed
	// back unchanged between calls.
	s32 cursor = arr.start, v = 0;
	EXPECT_TRUE(jsonArrayNextInt(doc, arr, &cursor, &v));
	EXPECT_EQ(1, v);
	EXPECT_FALSE(jsonArrayNextInt(doc, arr, &cursor, &v)); // an object ends the walk
	json_span inner;
	ASSERT_TRUE(jsonObjectObject(doc, span, "a", &inner));
	EXPECT_TRUE(jsonObjectString(doc, inner, "k", buf, sizeof(buf)));
	EXPECT_EQ(-1, jsonFindKeyInSpan(doc, inner, "arr")); // never outside the span
	const char *unbalanced = R"({"x": [1, 2)";
	const json_span us = { 0, (s32)strlen(unbalanced) };
	EXPECT_FALSE(jsonObjectArray(unbalanced, us, "x", &arr));
	// Offset 6 is the opening bracket. Without a closing one the scan stops at the span's end
	// instead of running past it.
	EXPECT_EQ(us.end, jsonValueEnd(unbalanced, us, 6));
}

TEST(ModAssetGltf, Base64AndDataUris)
{
	struct Case {
		const char *in;
		const char *out; /* null: refused */
	};
	// Whitespace is skipped and padding is optional. The first = ends the input, so the * after it
	// does no harm, while a * before it refuses the whole string.
	const Case cases[] = {
		{ "aGVsbG8=", "hello" },
		{ "aGVs\n bG8", "hello" },
		{ "aGVsbG8=ignored*", "hello" },
		{ "aGVsbA", "hell" },
		{ "aG*s", nullptr },
		{ "", "" },
	};
	for (const Case &c : cases) {
		// Starts at a wrong length so that a decoder that failed to set it would be noticed in the
		// comparison.
		size_t n = 99;
		u8 *d = base64DecodeAlloc(c.in, strlen(c.in), &n);
		if (!c.out) {
			EXPECT_EQ(nullptr, d) << c.in;
			continue;
		}
		ASSERT_NE(nullptr, d) << c.in;
		// The length comes from n, as the decoded bytes are not assumed to end in a zero.
		EXPECT_EQ(std::string(c.out), std::string((char *)d, n)) << c.in;
		free(d);
	}
	// The first comma ends the header, and ;base64 must stand directly before it. In
	// "data:x,y;base64,aGk=" the header is therefore only "data:x", and the URI is refused.
	const Case uris[] = {
		{ "data:application/gltf-buffer;base64,aGk=", "hi" },
		{ "data:;base64,aGk=", "hi" },
		{ "data:text/plain,aGk=", nullptr },
		{ "data:x,y;base64,aGk=", nullptr },
		{ "file.bin", nullptr },
		{ "data:;base64", nullptr },
	};
	for (const Case &c : uris) {
		size_t n = 0;
		u8 *d = decodeGltfDataUri(c.in, &n);
		EXPECT_EQ(c.out == nullptr, d == nullptr) << c.in;
		if (d) {
			EXPECT_EQ(std::string(c.out), std::string((char *)d, n));
		}
		// free() accepts null, so refused rows need no branch of their own.
		free(d);
	}
}

} // namespace
