#ifndef QV_TESTS_QVSCENE_TEST_UTIL_H
#define QV_TESTS_QVSCENE_TEST_UTIL_H
/*
 * What the stage scene tests share: a scene freed at the end of its scope,
 * a GLB file split into its JSON document and binary chunk (read here
 * without the program's code), the floats of an accessor, and the two
 * independent readers - the python3 checker of tests/fixtures and, when it
 * is installed, assimp.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "romimport/romextract_qvscene.h"
#include "romimport_test_util.h"

namespace qvscenetest {

struct Scene {
	qvscenario_bgscene_t scene = {};
	Scene() = default;
	Scene(const Scene &) = delete;
	~Scene() { s_bgSceneFree(&scene); }
};

struct Glb {
	bool ok = false;
	std::string error;
	std::string jsonText;
	uint32_t jsonChunk = 0;
	nlohmann::json doc;
	std::vector<uint8_t> bin;
};

inline uint32_t glbU32(const uint8_t *p)
{
	return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline Glb parseGlb(const uint8_t *data, uint32_t size)
{
	Glb g;
	if (!data || size < 28 || memcmp(data, "glTF", 4) != 0 || glbU32(data + 4) != 2 || glbU32(data + 8) != size) {
		g.error = "bad header";
		return g;
	}
	g.jsonChunk = glbU32(data + 12);
	if (glbU32(data + 16) != 0x4E4F534A || 20ull + g.jsonChunk + 8 > size) {
		g.error = "bad JSON chunk";
		return g;
	}
	g.jsonText.assign((const char *)data + 20, g.jsonChunk);
	while (!g.jsonText.empty() && g.jsonText.back() == ' ') {
		g.jsonText.pop_back();
	}
	const uint8_t *b = data + 20 + g.jsonChunk;
	const uint32_t binLen = glbU32(b);
	if (glbU32(b + 4) != 0x004E4942 || 28ull + g.jsonChunk + binLen != size) {
		g.error = "bad BIN chunk";
		return g;
	}
	g.bin.assign(b + 8, b + 8 + binLen);
	g.doc = nlohmann::json::parse(g.jsonText, nullptr, false);
	g.ok = !g.doc.is_discarded();
	if (!g.ok) {
		g.error = "JSON does not parse";
	}
	return g;
}

/* Every float of a float accessor, in order. */
inline std::vector<float> floatsOf(const Glb &g, size_t accessor)
{
	const nlohmann::json &a = g.doc["accessors"][accessor];
	const nlohmann::json &v = g.doc["bufferViews"][a["bufferView"].get<size_t>()];
	const std::string type = a["type"];
	const size_t n = type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 1;
	const size_t off = v["byteOffset"];
	std::vector<float> out(a["count"].get<size_t>() * n);
	memcpy(out.data(), g.bin.data() + off, out.size() * 4);
	return out;
}

inline std::string writeGlb(const uint8_t *data, uint32_t size, const std::string &tag)
{
	const std::string path = romtest::cwd() + "/" + tag + ".glb";
	FILE *f = fopen(path.c_str(), "wb");
	if (f) {
		fwrite(data, 1, size, f);
		fclose(f);
	}
	return path;
}

/* The python3 reader's summary of the file, or null after a failure naming its complaint. */
inline nlohmann::json runGlbCheck(const uint8_t *data, uint32_t size, const std::string &tag)
{
	const std::string path = writeGlb(data, size, tag);
	std::string out;
	const int rc = romtest::sh("'" + romtest::python3() + "' '" + romtest::sourceDir() + "/tests/fixtures/glb_check.py' '"
			+ path + "'", &out);
	if (rc != 0) {
		ADD_FAILURE() << "glb_check.py: " << out;
		return nullptr;
	}
	nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
	if (j.is_discarded()) {
		ADD_FAILURE() << "glb_check.py printed " << out;
		return nullptr;
	}
	return j;
}

/* assimp's "info" on the file (when assimp is installed): it imports and counts the faces. */
inline void expectAssimpFaces(const uint8_t *data, uint32_t size, const std::string &tag, int faces)
{
	if (romtest::sh("command -v assimp") != 0) {
		printf("assimp not installed: the assimp check is skipped\n");
		return;
	}
	const std::string path = writeGlb(data, size, tag + "_assimp");
	std::string out;
	const int rc = romtest::sh("assimp info '" + path + "'", &out);
	EXPECT_EQ(0, rc) << out;
	int got = -1;
	const size_t at = out.find("Faces:");
	if (at != std::string::npos) {
		got = atoi(out.c_str() + at + 6);
	}
	EXPECT_EQ(faces, got) << out;
}

} // namespace qvscenetest

#endif
