/*
 * Mod model sources come from outside: the OBJ reader, the glTF text and
 * GLB readers, the base64 and data-URI decoders and the collision build
 * must stay within their input. Input: one selector byte, then the source.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../fixtures/fuzz_seeds.h"
#include "lib/mesh.h"
#include "modasset_compiler.h"
#include "modasset_mesh.h"

// Sends the bytes after the selector to one of six targets: OBJ, glTF text, GLB, bare base64, a
// data URI, or the collision build from OBJ text. The seed writer makes one seed for each selector
// value, using the same one-byte header that the test entry removes, so the two numberings must
// stay in step.
static void s_seed(const char *name, uint8_t selector, const std::string &text)
{
	std::vector<uint8_t> bytes(1, selector);
	bytes.insert(bytes.end(), text.begin(), text.end());
	fuzzseeds::writeSeed(name, bytes);
}

static void s_writeSeeds(void)
{
	// Negative face indices count back from the latest vertex: with three vertices read, -3 -2 -1
	// names 1 2 3.
	const std::string obj = "g room_3\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nusemtl a\nf 1/1 2 3\nf -3 -2 -1\n";
	s_seed("obj", 0, obj);
	// Appended after the relative face, so that face still means the first three vertices; the new
	// fourth one puts a NaN into a triangle.
	s_seed("colmesh", 5, obj + "v nan 0 0\nf 4 1 2\n");
	// The buffer is 39 bytes: three positions of 12 bytes, then three one-byte indices from offset
	// 36.
	const std::string json = R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},)"
							 R"("indices":1}]}],"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
							 R"({"bufferView":1,"componentType":5121,"count":3,"type":"SCALAR"}],"bufferViews":[)"
							 R"({"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":3}],)";
	const std::string b64 = "AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAAEC";
	s_seed("gltf", 1, json + R"("buffers":[{"uri":"data:;base64,)" + b64 + R"(","byteLength":39}]})");
	std::string bin(36, '\0');
	bin[14] = (char)0x80, bin[15] = 0x3f, bin[28] = (char)0x80, bin[29] = 0x3f;
	// The explicit length is needed because the literal begins with a NUL. It adds indices 0, 1, 2
	// and one pad byte, bringing the chunk to 40 bytes while the JSON declares 39.
	bin += std::string("\0\1\2\0", 4);
	std::string text = json + R"("buffers":[{"byteLength":39}]})";
	while (text.size() % 4) {
		text += ' ';
	}
	auto le32 = [](std::string &s, uint32_t v) {
		for (int i = 0; i < 4; i++) {
			s += (char)(v >> (8 * i));
		}
	};
	std::string glb = "glTF";
	le32(glb, 2);
	le32(glb, (uint32_t)(12 + 8 + text.size() + 8 + bin.size()));
	le32(glb, (uint32_t)text.size());
	le32(glb, 0x4E4F534A);
	glb += text;
	le32(glb, (uint32_t)bin.size());
	le32(glb, 0x004E4942);
	glb += bin;
	s_seed("glb", 2, glb);
	s_seed("base64", 3, b64);
	s_seed("uri", 4, "data:application/octet-stream;base64," + b64);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "modasset", s_writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const uint8_t selector = data[0] % 6;
	const uint8_t *src = data + 1;
	const size_t n = size - 1;
	obj_mesh mesh;
	switch (selector) {
	case 0:
		parseObjSource(src, n, &mesh);
		objMeshFree(&mesh);
		break;
	case 1:
	case 2:
		parseGltfLikeMeshSource(selector == 1 ? "f.gltf" : "f.glb", src, n, &mesh);
		objMeshFree(&mesh);
		break;
	case 3: {
		size_t out = 0;
		free(base64DecodeAlloc((const char *)src, n, &out));
		break;
	}
	case 4: {
		// The decoder takes a C string, so the copy supplies the terminator the raw input lacks;
		// an input with a NUL inside ends there.
		std::string uri((const char *)src, n);
		size_t out = 0;
		free(decodeGltfDataUri(uri.c_str(), &out));
		break;
	}
	default: {
		colmesh cm;
		// meshFree runs whatever the build returned, so the mesh must hold defined values
		// beforehand.
		memset(&cm, 0, sizeof(cm));
		modAssetCompilerBuildColmeshFromBytes("f.obj", src, n, &cm);
		meshFree(&cm);
		break;
	}
	}
	return 0;
}
