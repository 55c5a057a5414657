// Feeds arbitrary input to the stage package builder's own readers. The
// first byte picks the target:
//   0  "stage.json": an accepted identity has a safe id, a stage number of
//      1 to 255 and a known kind, and its level graph names every kind
//   1  "scene.materials.json": accepted colours are 0 to 255 per channel; an
//      accepted pattern has its sizes in range, and a small one's image is
//      width * height opaque texels
//   2  "scene.obj" with two fixed colours and a fixed small pattern: an
//      accepted scene is a GLB whose header, chunk lengths and total agree
//      with its size
// The tables themselves go through the game's readers, which have targets
// of their own.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "stagepack.h"

namespace {

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

std::vector<uint8_t> seed(uint8_t which, const std::string &text)
{
	std::vector<uint8_t> out(1, which);
	out.insert(out.end(), text.begin(), text.end());
	return out;
}

void writeSeeds(void)
{
	fuzzseeds::writeSeed("stage", seed(0, R"({"id": "qv:default_stage", "stage": "0x26", "kind": "any", "name": "n"})"));
	fuzzseeds::writeSeed("stage_number", seed(0, R"({"id": "mod:a.b", "stage": 38, "kind": "co-op", "name": ""})"));
	fuzzseeds::writeSeed("colours", seed(1, R"({"materials": {"floor": [1, 2, 3], "wall": [4, 5, 6, 7]}})"));
	fuzzseeds::writeSeed("pattern", seed(1, R"({"materials": {"floor": [1, 2, 3], "wall": {"pattern": "brick",
		"colour": [156, 74, 52], "joint_colour": [196, 188, 172], "size": [16, 16], "cells": [2, 4], "joint": 1,
		"shades": 4, "spread": 0.5, "grain": 0.1, "repeat": [120, 80]}}})"));
	fuzzseeds::writeSeed("tiles", seed(1, R"({"materials": {"t": {"pattern": "floor_tiles", "colour": [1, 2, 3],
		"colour2": [4, 5, 6], "size": [8, 8], "cells": [2, 2], "joint": 0}}})"));
	fuzzseeds::writeSeed("scene", seed(2, "g room_1\nusemtl floor\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\nf 1/1 3/1 2/1\n"
										  "g room_2\nusemtl wall\nv 0 1 0\nf 1 2 4\n"));
	fuzzseeds::writeSeed("scene_pattern", seed(2, "g room_1\nusemtl plate\nv 0 0 0\nv 1 0 0\nv 0 0 1\nvt 0 0\n"
												  "vt 1 0\nf 1/1 3/2 2/1\nf 1 2 3\nusemtl floor\nf 1 3 2\n"));
}

u32 le32(const std::vector<u8> &b, size_t at)
{
	return (u32)b[at] | (u32)b[at + 1] << 8 | (u32)b[at + 2] << 16 | (u32)b[at + 3] << 24;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "stagepack", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1) {
		return 0;
	}
	const char *text = (const char *)data + 1;
	const size_t len = size - 1;
	std::string err;
	switch (data[0] % 3) {
	case 0: {
		stagepack_stage st;
		if (stagepackParseStage(text, len, &st, &err)) {
			check(!st.id.empty() && st.id.size() <= 63 && st.id.find_first_of("\"\\/ ") == std::string::npos);
			check(st.stagenum >= 1 && st.stagenum <= 255);
			const std::string graph = stagepackLevelGraph(st, 2);
			check(graph.find("\"scenario\": \"" + st.id + "\"") != std::string::npos);
		} else {
			check(!err.empty() && st.id.empty() && st.stagenum == 0);
		}
		break;
	}
	case 1: {
		std::vector<stagepack_colour> colours;
		if (!stagepackParseMaterials(text, len, &colours, &err)) {
			check(!err.empty() && colours.empty());
			break;
		}
		for (const stagepack_colour &c : colours) {
			if (!c.patterned) {
				continue;
			}
			const stagepack_pattern &p = c.pattern;
			check(p.width >= 8 && p.width <= 1024 && p.height >= 8 && p.height <= 1024);
			check(p.columns >= 1 && p.rows >= 1 && p.width / p.columns > p.joint && p.height / p.rows > p.joint);
			check(p.shades >= 1 && p.shades <= 64 && p.repeat[0] > 0 && p.repeat[1] > 0);
			if (p.width * p.height <= 64 * 64) {
				std::vector<u8> rgba;
				stagepackPatternImage(p, &rgba);
				check(rgba.size() == (size_t)p.width * p.height * 4);
				for (size_t i = 3; i < rgba.size(); i += 4) {
					check(rgba[i] == 255);
				}
			}
		}
		break;
	}
	default: {
		static const char k_Plate[] = R"({"materials": {"plate": {"pattern": "metal_plate", "colour": [112, 124, 136],
			"size": [16, 16], "repeat": [100, 75]}}})";
		std::vector<stagepack_colour> colours = { { "floor", { 1, 2, 3, 255 } }, { "wall", { 4, 5, 6, 7 } } };
		std::vector<stagepack_colour> plate;
		check(stagepackParseMaterials(k_Plate, sizeof(k_Plate) - 1, &plate, &err) == 1 && plate.size() == 1);
		colours.push_back(plate[0]);
		std::vector<u8> glb;
		if (stagepackBuildSceneGlb(text, len, colours, &glb, &err)) {
			check(glb.size() >= 28 && le32(glb, 0) == 0x46546C67 && le32(glb, 8) == glb.size());
			const u32 jsonLen = le32(glb, 12);
			check(20ull + jsonLen + 8 <= glb.size() && 28ull + jsonLen + le32(glb, 20 + jsonLen) == glb.size());
		} else {
			check(!err.empty() && glb.empty());
		}
		break;
	}
	}
	return 0;
}
