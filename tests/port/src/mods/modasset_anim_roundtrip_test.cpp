// The fixture ROM's character animations exported as glTF the way the
// character animation archives hold them, compiled back into clips by the
// mod asset compiler. A clip is itself in the console's animation format,
// so the exporter's own frame decoder reads it again: each clip gives the
// console animation's translations within one thousandth, its rotations
// (compared as matrices) within 1e-5, its scales, its flags, repeat ranges
// and cut-skip frames. The python struct decoder reads the same blocks.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "lib/anim.h"
#include "modasset_compiler.h"
#include "modasset_mesh.h"
#include "rom_fixture.h"
#include "romimport/romextract_qvanimchr.h"
#include "romimport_test_util.h"

using nlohmann::json;

namespace {

/* The channels of an exported document: (node, path) -> per-frame values. */
struct Decoded {
	std::map<std::pair<int, std::string>, std::vector<std::vector<double>>> channels;
	json extras;
	int frames = 0;
};

Decoded decode(const std::string &text)
{
	Decoded d;
	const json doc = json::parse(text);
	d.extras = doc["extras"];
	if (!doc.contains("buffers")) {
		return d;
	}
	const std::string uri = doc["buffers"][0]["uri"];
	size_t size = 0;
	u8 *bin = decodeGltfDataUri(uri.c_str(), &size);
	const json &anim = doc["animations"][0];
	for (size_t k = 0; k < anim["channels"].size(); k++) {
		const json &ch = anim["channels"][k];
		const json &acc = doc["accessors"][anim["samplers"][(int)ch["sampler"]]["output"].get<int>()];
		const json &view = doc["bufferViews"][acc["bufferView"].get<int>()];
		const int comps = acc["type"] == "VEC4" ? 4 : 3;
		std::vector<std::vector<double>> rows;
		for (int i = 0; i < acc["count"].get<int>(); i++) {
			std::vector<double> row;
			for (int c = 0; c < comps; c++) {
				float v;
				memcpy(&v, bin + view["byteOffset"].get<size_t>() + (size_t)(i * comps + c) * 4, 4);
				row.push_back(v);
			}
			rows.push_back(row);
		}
		d.frames = acc["count"];
		d.channels[{ ch["target"]["node"].get<int>(), ch["target"]["path"].get<std::string>() }] = rows;
	}
	free(bin);
	return d;
}

/* The rotation matrix of a quaternion (x, y, z, w). */
std::vector<double> matrix(const std::vector<double> &q)
{
	const double x = q[0], y = q[1], z = q[2], w = q[3];
	return { 1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), 2 * (x * y + z * w), 1 - 2 * (x * x + z * z),
		2 * (y * z - x * w), 2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y) };
}

TEST(ModAnimationRoundTrip, FixtureCharacterAnimationsCompileBackIntoTheirConsoleFrames)
{
	const std::string base = romtest::startBase("modanim_roundtrip");
	assetCatalogInit();
	qvtest::Bytes data;
	std::vector<qvtest::AnimTableRow> rows;
	qvtest::buildSampleAnimations(&data, &rows);
	// The segment as the ROM holds it: frames first, the table at its end.
	const u32 segLen = (u32)((data.size() + 15) & ~(size_t)15) + QVANIM_CHR_TABLE_LEN;
	const qvtest::Bytes seg = qvtest::buildAnimationsSegment(data, rows, segLen);
	const std::string outDir = base + "/animations";
	romtest::sh("mkdir -p '" + outDir + "'");
	int compared = 0, withChannels = 0;
	for (size_t r = 1; r < rows.size(); r++) {
		const qvtest::AnimTableRow &row = rows[r];
		animtableentry console;
		console.numframes = row.numframes;
		console.bytesperframe = row.bytesperframe;
		console.data = row.data;
		console.headerlen = row.headerlen;
		console.framelen = row.framelen;
		console.flags = row.flags;
		std::string before, after;
		romtest::sh("ls -1 '" + outDir + "'", &before);
		if (romExtractQvanimChrEmitOne((s32)r, &console, seg.data(), (u32)seg.size(), outDir.c_str(), 1) != 1) {
			continue; // replaced by a mod, past the frame region or without part descriptors: no archive
		}
		romtest::sh("ls -1 '" + outDir + "'", &after);
		std::string name; // the archive this row added
		for (size_t at = 0, nl; (nl = after.find('\n', at)) != std::string::npos; at = nl + 1) {
			const std::string line = after.substr(at, nl - at);
			const bool archive = line.size() > 7 && line.compare(line.size() - 7, 7, ".qvanim") == 0;
			if (archive && ("\n" + before).find("\n" + line + "\n") == std::string::npos) {
				name = line;
			}
		}
		ASSERT_NE(std::string::npos, name.find(".qvanim")) << r;
		const std::string archive = outDir + "/" + name;
		std::string check;
		romtest::sh(romtest::python3() + " " QV_FIXTURES_DIR "/qvanim_gltf_check.py '" + archive + "'", &check);
		EXPECT_EQ("ok\n", check) << r;
		const std::string source = "animations/" + name + "::animation.gltf";
		u32 textSize = 0;
		char *text = (char *)modAssetCompilerLoadSource(source.c_str(), &textSize);
		ASSERT_TRUE(text) << source;
		const std::string exported(text, textSize);
		free(text);
		const std::string file = source;
		const std::string id = "base:animation_" + std::to_string(r);
		char reason[256];

		asset_entry e;
		memset(&e, 0, sizeof(e));
		snprintf(e.id, sizeof(e.id), "%s", id.c_str());
		e.type = ASSET_ANIMATION;
		e.ext.anim.anim_id = -1;
		animtableentry clip;
		void *block = nullptr;
		u32 size = 0;
		ASSERT_EQ(1, modAssetCompilerBuildAnimationClip(&e, file.c_str(), &clip, &block, &size)) << r;
		const Decoded want = decode(exported);
		EXPECT_EQ(want.extras["qv_anim_flags"].get<int>(), clip.flags) << r;
		EXPECT_EQ(0xFFFFFFFFu, clip.data);
		if (!want.channels.empty()) {
			EXPECT_EQ(want.frames, clip.numframes) << r;
		}

		// The exporter's decoder reads the clip as it reads the console's animation.
		std::string again;
		ASSERT_EQ(0, romExtractQvanimChrBuildGltf((const u8 *)block, clip.headerlen, clip.numframes, clip.bytesperframe,
						 clip.framelen, clip.flags, id.c_str(), again, nullptr, reason, sizeof(reason)))
			<< r << " " << reason;
		const Decoded got = decode(again);
		EXPECT_EQ(want.extras["qv_repeat_ranges"], got.extras["qv_repeat_ranges"]) << r;
		EXPECT_EQ(want.extras["qv_cut_skip_frames"], got.extras["qv_cut_skip_frames"]) << r;
		ASSERT_EQ(want.channels.size(), got.channels.size()) << r;
		for (const auto &[key, values] : want.channels) {
			ASSERT_TRUE(got.channels.count(key)) << r << " node " << key.first << " " << key.second;
			const auto &other = got.channels.at(key);
			ASSERT_EQ(values.size(), other.size());
			for (size_t fr = 0; fr < values.size(); fr++) {
				if (key.second == "rotation") {
					const std::vector<double> a = matrix(values[fr]), b = matrix(other[fr]);
					for (int i = 0; i < 9; i++) {
						EXPECT_NEAR(a[i], b[i], 1e-5) << r << " node " << key.first << " frame " << fr;
					}
				} else {
					for (int c = 0; c < 3; c++) {
						EXPECT_NEAR(values[fr][c], other[fr][c], key.second == "translation" ? 1e-3 : 1e-6)
							<< r << " " << key.second << " node " << key.first << " frame " << fr;
					}
				}
			}
		}
		withChannels += !want.channels.empty();

		// The python decoder reads the same frames back.
		const std::string blockFile = base + "/anim_" + std::to_string(r) + ".clip";
		FILE *f = fopen(blockFile.c_str(), "wb");
		fwrite(block, 1, size, f);
		fclose(f);
		std::string out;
		romtest::sh(romtest::python3() + " " QV_FIXTURES_DIR "/animclip_ref.py decode '" + blockFile + "' " +
				std::to_string(clip.headerlen) + " " + std::to_string(clip.bytesperframe) + " " +
				std::to_string(clip.numframes) + " " + std::to_string(clip.flags),
			&out);
		const json py = json::parse(out, nullptr, false);
		ASSERT_TRUE(py.is_object()) << out;
		json ranges = json::array();
		for (const json &rr : want.extras["qv_repeat_ranges"]) {
			ranges.push_back({ rr["repeat_to_frame"], rr["repeat_from_frame"] });
		}
		EXPECT_EQ(ranges, py["ranges"]) << r;
		EXPECT_EQ(want.extras["qv_cut_skip_frames"], py["skips"]) << r;
		for (const auto &[key, values] : want.channels) {
			if (key.second != "translation") {
				continue;
			}
			const json &t = py["parts"][key.first]["t"];
			ASSERT_EQ(values.size(), t.size()) << r;
			for (size_t fr = 0; fr < values.size(); fr++) {
				for (int c = 0; c < 3; c++) {
					EXPECT_NEAR(values[fr][c], t[fr][c].get<double>(), 1e-3) << r;
				}
			}
		}
		modAssetCompilerFreeAnimationClip(block);
		compared++;
	}
	// The rows the program writes archives for (its own check lists them): 1 to 6, 41 and 43; 6 has no frames.
	EXPECT_EQ(8, compared);
	EXPECT_EQ(7, withChannels);
}

} // namespace
