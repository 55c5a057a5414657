/*
 * Stage scene loading: a 200,000-triangle GLB (u32 indices, four 256 x 256
 * PNG images) read into the flat vertex array, beside the reference of
 * reading the same file and decoding its images with stb_image in the same
 * run. Goal: loading within 3 times the reference.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <string>
#include <vector>

#include "../port/rastrel/scenario_scene_internal.h"
#include "bench_pairs.h"
#include "bench_temp.h"
#include "fs.h"

namespace {

const std::string &scenePath()
{
	static const std::string path = [] {
		const std::string dir = benchtemp::dir("scene");
		const std::string cmd = "SCENE_GLB_TRIS=200000 /usr/bin/python3 " QV_SOURCE_DIR "/tests/fixtures/scene_glb.py " + dir;
		if (system(cmd.c_str()) != 0) {
			fprintf(stderr, "scene_glb.py failed\n");
			exit(1);
		}
		return dir + "/big.glb";
	}();
	return path;
}

void BM_LoadScene(benchmark::State &state)
{
	const std::string &path = scenePath();
	for (auto _ : state) {
		qvscene::Scene s;
		if (!qvscene::buildCpuScene("bench", path.c_str(), s)) {
			state.SkipWithError("scene refused");
			return;
		}
		benchmark::DoNotOptimize(s.vertices.data());
		qvscene::releaseImagePixels(s);
	}
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->UseRealTime();

/* Reference: the file read and its images decoded, nothing else. */
void BM_RefReadAndDecode(benchmark::State &state)
{
	const std::string &path = scenePath();
	// Where the images lie, found once outside the timing.
	std::vector<std::pair<uint32_t, uint32_t>> images;
	{
		u32 size = 0;
		uint8_t *data = (uint8_t *)fsFileLoad(path.c_str(), &size);
		uint32_t jlen;
		memcpy(&jlen, data + 12, 4);
		nlohmann::json j = nlohmann::json::parse(data + 20, data + 20 + jlen);
		for (const auto &img : j["images"]) {
			const auto &v = j["bufferViews"][img["bufferView"].get<size_t>()];
			images.push_back({28 + jlen + v["byteOffset"].get<uint32_t>(), v["byteLength"].get<uint32_t>()});
		}
		free(data);
	}
	for (auto _ : state) {
		u32 size = 0;
		uint8_t *data = (uint8_t *)fsFileLoad(path.c_str(), &size);
		for (const auto &im : images) {
			int w, h, c;
			uint8_t *px = stbi_load_from_memory(data + im.first, (int)im.second, &w, &h, &c, 4);
			benchmark::DoNotOptimize(px);
			stbi_image_free(px);
		}
		free(data);
	}
}
BENCHMARK(BM_RefReadAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	benchpairs::runWithPairs("Stage scene: a 200,000-triangle GLB", {
		{"load vs read + decode", "BM_LoadScene/real_time", "BM_RefReadAndDecode/real_time", 3.0},
	});
	benchmark::Shutdown();
	benchtemp::removeDir();
	return 0;
}
