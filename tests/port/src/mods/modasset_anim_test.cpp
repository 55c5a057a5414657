// The glTF animation reader, channel sampling and the clip builder: the
// summary and clip reads on sources from the shared writer (text and GLB,
// strides, LINEAR and STEP, extras, malformed tables), the sampling rules
// against a numpy reference bit for bit, the clip blocks against the python
// encoder byte for byte, the caps on outside sizes, and the builder and the
// readable compile on files.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "fs.h"
#include "lib/anim.h"
#include "log_fixture.h"
#include "modasset_compiler.h"
#include "modasset_fixture.h"
#include "modasset_gltf.h"
#include "../romimport/romimport_test_util.h"

using modassettest::gltfBytes;
using modassettest::gltfBytesMany;
using modassettest::readFile;
using modassettest::writeFile;
using nlohmann::json;

namespace {

/* A clip record that releases itself. */
struct Clip {
	gltf_animation_clip c;
	// Zeroing first lets the destructor run on a clip that was never parsed, for example when an
	// ASSERT ends the test early.
	Clip() { memset(&c, 0, sizeof(c)); }
	~Clip() { gltfAnimationClipFree(&c); }
};

/* One animation of one sampler per channel: {"node", "path", "times", "values"(, "interpolation")}. */
std::string anim(const std::vector<json> &channels, const json &extra = json::object())
{
	// Channel i uses sampler i, so a case can be written as a flat list. Keys and interpolation go
	// to the sampler, node and path to the channel.
	json samplers = json::array(), chans = json::array();
	for (size_t i = 0; i < channels.size(); i++) {
		json s = { { "times", channels[i]["times"] }, { "values", channels[i]["values"] } };
		// Optional settings are copied when the case names them; otherwise the key stays out and
		// the writer's default applies.
		for (const char *k : { "interpolation", "input_stride", "output_stride" }) {
			if (channels[i].contains(k)) {
				s[k] = channels[i][k];
			}
		}
		samplers.push_back(s);
		chans.push_back({ { "sampler", i }, { "node", channels[i]["node"] }, { "path", channels[i]["path"] } });
	}
	json d = { { "animations", { { { "name", "walk" }, { "samplers", samplers }, { "channels", chans } } } } };
	// Merges at the top level: extra can add "nodes", "extras" or "patch", but an "animations" key
	// in it would replace the one built here.
	d.update(extra);
	return d.dump();
}

// Values are quaternions in glTF order x, y, z, w. The counts of times and values aren't compared,
// which lets a case give three times and two values on purpose.
json rot(int node, std::vector<float> times, std::vector<std::vector<float>> values)
{
	return { { "node", node }, { "path", "rotation" }, { "times", times }, { "values", values } };
}

// The path is free text, so the same helper also makes channels the reader must refuse, such as
// "weights" or "matrix".
json vec(int node, const char *path, std::vector<float> times, std::vector<std::vector<float>> values)
{
	return { { "node", node }, { "path", path }, { "times", times }, { "values", values } };
}

// Sets the container in a finished description, so one case can be written both as GLB and as glTF
// text.
std::string fmt(const char *format, const std::string &desc)
{
	json d = json::parse(desc);
	d["format"] = format;
	return d.dump();
}

// Lowercase digits, high half of the byte first: 0x2e gives "2e". The python side is compared with
// this text directly, so the spelling has to agree.
std::string hex(const void *data, size_t n)
{
	static const char *digits = "0123456789abcdef";
	std::string out;
	for (size_t i = 0; i < n; i++) {
		const unsigned char b = ((const unsigned char *)data)[i];
		out += digits[b >> 4];
		out += digits[b & 15];
	}
	return out;
}

// Spells the bits of a float with the highest byte first, so 1.0f is "3f800000". Comparing these
// strings tells 0 from -0 and lets no rounding difference through, unlike a comparison of the
// float values.
std::string hexFloat(float v)
{
	unsigned char b[4];
	uint32_t u;
	memcpy(&u, &v, 4);
	b[0] = (unsigned char)(u >> 24), b[1] = (unsigned char)(u >> 16), b[2] = (unsigned char)(u >> 8), b[3] = (unsigned char)u;
	return hex(b, 4);
}

/* The python reference's answer for a source file. */
json pyRef(const std::string &cmd, const std::string &file, int frames)
{
	std::string out;
	romtest::sh(romtest::python3() + " " QV_FIXTURES_DIR "/animclip_ref.py " + cmd + " '" + file + "' " + std::to_string(frames), &out);
	// Bad output from python becomes a discarded value instead of an exception; callers check
	// is_array or is_object before they index it.
	return json::parse(out, nullptr, false);
}

std::string tempFile(const std::string &name, const std::string &bytes)
{
	// The process id keeps test programs that run at the same time in one folder apart. Within one
	// process the caller's name has to differ.
	const std::string path = romtest::cwd() + "/modasset_anim_" + std::to_string(getpid()) + "_" + name;
	writeFile(path, bytes);
	return path;
}

// [The summary and the clip on the edge list]

TEST(GltfAnimationReader, EdgeCasesOfTheFirstClip)
{
	struct Case {
		const char *name;
		std::string desc;
		int ok;
		const char *error;
		int parts, frames, channels; // of the clip when ok
	};
	// Two keys shared by most cases. As rotations they are no turn and a half turn about z, both
	// of unit length.
	const std::vector<float> t2 = { 0, 1 };
	const std::vector<std::vector<float>> q2 = { { 0, 0, 0, 1 }, { 0, 0, 1, 0 } }, v2 = { { 0, 0, 0 }, { 1, 1, 1 } };
	json cubic = rot(0, t2, q2);
	cubic["interpolation"] = "CUBICSPLINE";
	json vec4t = { { "node", 0 }, { "path", "translation" }, { "times", t2 }, { "values", q2 } };
	// Parts are the highest target node plus one, and frames the longest key table: "rot+trans" on
	// node 3 with two and three keys gives 4 parts and 3 frames. Node 511 is the last one allowed
	// and gives 512 parts. The duplicate rule looks at node and path together, so rotation and
	// translation on one node pass. In the patched cases accessor 0 holds the times and accessor 1
	// the values, which is why pointing the input at accessor 1 makes it a VEC4.
	std::vector<Case> cases = {
		{ "cubic", anim({ cubic }), 0, "gltf_animation_interpolation_not_supported", 0, 0, 0 },
		{ "node512", anim({ rot(512, t2, q2) }), 0, "gltf_channel_node_out_of_range", 0, 0, 0 },
		{ "node511", anim({ rot(511, t2, q2) }), 1, "", 512, 2, 1 },
		{ "dup", anim({ rot(3, t2, q2), rot(3, t2, q2) }), 0, "gltf_duplicate_animation_channel", 0, 0, 0 },
		{ "rot+trans", anim({ rot(3, t2, q2), vec(3, "translation", { 0, 1, 2 }, { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } }) }),
			1, "", 4, 3, 2 },
		{ "vec4 translation", anim({ vec4t }), 0, "gltf_animation_output_type_mismatch", 0, 0, 0 },
		{ "weights", anim({ vec(0, "weights", t2, v2) }), 0, "gltf_animation_weights_not_supported", 0, 0, 0 },
		{ "matrix path", anim({ vec(0, "matrix", t2, v2) }), 0, "gltf_animation_channel_path_not_supported", 0, 0, 0 },
		{ "empty channels", R"({"animations": [{"samplers": [], "channels": []}]})", 1, "", 1, 1, 0 },
		{ "no animations", R"({"animations": []})", 0, "gltf_no_animation_clips", 0, 0, 0 },
		{ "bad sampler", anim({ rot(0, t2, q2) }, { { "patch", { { { "animations", 0, "channels", 0, "sampler" }, 4 } } } }), 0,
			"gltf_channel_bad_sampler", 0, 0, 0 },
		{ "no target node", anim({ rot(0, t2, q2) }, { { "patch", { { { "animations", 0, "channels", 0, "target", "node" }, nullptr } } } }),
			0, "gltf_channel_bad_target", 0, 0, 0 },
		{ "path past 31 characters", anim({ vec(0, "translation_translation_translation", t2, v2) }), 0, "gltf_channel_bad_target", 0,
			0, 0 },
		{ "no input", anim({ rot(0, t2, q2) }, { { "patch", { { { "animations", 0, "samplers", 0, "input" }, nullptr } } } }), 0,
			"gltf_sampler_missing_input_or_output", 0, 0, 0 },
		{ "input out of range", anim({ rot(0, t2, q2) }, { { "patch", { { { "animations", 0, "samplers", 0, "input" }, 9 } } } }),
			0, "gltf_sampler_accessor_out_of_range", 0, 0, 0 },
		{ "input is vec4", anim({ rot(0, t2, q2) }, { { "patch", { { { "animations", 0, "samplers", 0, "input" }, 1 } } } }), 0,
			"gltf_animation_input_must_be_float_scalar", 0, 0, 0 },
		{ "output shorter", anim({ rot(0, { 0, 1, 2 }, q2) }), 0, "gltf_animation_output_shorter_than_input", 0, 0, 0 },
		{ "view past the data", anim({ rot(0, t2, q2) }, { { "patch", { { { "bufferViews", 1, "byteOffset" }, 4000 } } } }), 0,
			"gltf_animation_accessor_out_of_bounds", 0, 0, 0 },
		{ "stride too small", anim({ rot(0, t2, q2) }, { { "patch", { { { "bufferViews", 1, "byteStride" }, 8 } } } }), 0,
			"gltf_animation_accessor_out_of_bounds", 0, 0, 0 },
		{ "no samplers", anim({ rot(0, t2, q2) }, { { "patch", { { { "animations", 0, "samplers" }, json::array() } } } }), 0,
			"gltf_animation_missing_samplers", 0, 0, 0 },
		{ "accessor without view", anim({ rot(0, t2, q2) }, { { "patch", { { { "accessors", 0, "bufferView" }, nullptr } } } }),
			0, "gltf_animation_missing_buffers_or_accessors", 0, 0, 0 },
		{ "no asset", anim({ rot(0, t2, q2) }, { { "patch", { { { "asset" }, nullptr } } } }), 0, "gltf_missing_asset", 0, 0, 0 },
		{ "strided keys", anim({ [&] {
			// Times are 4 bytes in steps of 8, vectors 12 bytes in steps of 16. A reader that
			// assumed packed keys would read the padding as values.
			json c = vec(2, "scale", { 0, 1, 2 }, { { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } });
			c["input_stride"] = 8;
			c["output_stride"] = 16;
			return c;
		}() }), 1, "", 3, 3, 1 },
	};
	std::vector<std::string> descs;
	// Two sources per case, GLB at even and text at odd positions; the loop below finds its case
	// with i / 2 and its container with i % 2.
	for (const Case &c : cases) {
		descs.push_back(fmt("glb", c.desc));
		descs.push_back(fmt("gltf", c.desc));
	}
	const std::vector<std::string> bytes = gltfBytesMany(descs);
	for (size_t i = 0; i < descs.size(); i++) {
		const Case &c = cases[i / 2];
		// The upper-case ending shows that the reader doesn't depend on the case of the file name.
		const char *path = i % 2 ? "a.GLTF" : "a.glb";
		ASSERT_FALSE(bytes[i].empty()) << c.name;
		// A new clip in each round, so neither an error text nor channels carry over from the case
		// before.
		Clip clip;
		EXPECT_EQ(c.ok, parseGltfLikeAnimationClip(path, bytes[i].data(), bytes[i].size(), &clip.c)) << c.name << " " << path;
		EXPECT_STREQ(c.error, clip.c.info.error) << c.name << " " << path;
		if (c.ok) {
			EXPECT_EQ(c.parts, clip.c.part_count) << c.name;
			EXPECT_EQ(c.frames, clip.c.frame_count) << c.name;
			EXPECT_EQ(c.frames, clip.c.info.frame_count) << c.name;
			EXPECT_EQ(c.channels, clip.c.channel_count) << c.name;
			if (c.channels > 0) {
				// A GLB clip owns no copy of its binary data, so the source bytes must stay alive
				// as long as the clip is sampled. Glb sources here live in the bytes vector, which
				// outlasts the clip.
				EXPECT_EQ((i % 2) != 0, clip.c.owned_bin != nullptr) << c.name; // text keys live in the clip
			}
		} else {
			// A refused source leaves no partly filled channel table, even when the fault is found
			// in a later step such as the key bounds.
			EXPECT_EQ(nullptr, clip.c.channels) << c.name;
			EXPECT_EQ(0, clip.c.channel_count) << c.name;
		}
	}
}

TEST(GltfAnimationReader, SummaryCountsEveryAnimationTheClipOnlyTheFirst)
{
	// The second animation has two samplers and longer keys.
	json d = json::parse(anim({ rot(0, { 0, 1 }, { { 0, 0, 0, 1 }, { 0, 0, 0, 1 } }) }));
	// Taken out of a document of its own. Its sampler numbers 0 and 1 count within the animation,
	// so it can be appended without renumbering.
	json second = json::parse(anim({ rot(1, { 0, 1, 2, 3, 4 }, std::vector<std::vector<float>>(5, { 0, 0, 0, 1 })),
		vec(1, "scale", { 0, 1, 2 }, { { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 } }) }))["animations"][0];
	// With the second name gone, "walk" in the results can come from the first animation alone.
	second.erase("name");
	d["animations"].push_back(second);
	const std::vector<std::string> src = gltfBytesMany({ fmt("glb", d.dump()), fmt("gltf", d.dump()) });
	for (int i = 0; i < 2; i++) {
		const char *path = i ? "x.gltf" : "x.GLB";
		gltf_animation_info info;
		ASSERT_EQ(1, parseGltfLikeAnimationInfo(path, src[i].data(), src[i].size(), &info)) << info.error;
		EXPECT_EQ(2, info.animation_count);
		// One channel of the first animation plus two of the second. The frame count is the
		// longest table of both, 5 keys against 2, and not a sum.
		EXPECT_EQ(3, info.channel_count);
		EXPECT_EQ(3, info.sampler_count);
		EXPECT_EQ(5, info.frame_count);
		EXPECT_STREQ("walk", info.name);
		Clip clip;
		ASSERT_EQ(1, parseGltfLikeAnimationClip(path, src[i].data(), src[i].size(), &clip.c)) << clip.c.info.error;
		// The clip's info still holds the totals of the document while its own counts below
		// describe the first animation: 1 channel and 2 frames.
		EXPECT_EQ(2, clip.c.info.animation_count);
		EXPECT_EQ(3, clip.c.info.sampler_count);
		EXPECT_EQ(1, clip.c.channel_count);
		EXPECT_EQ(2, clip.c.frame_count);
		EXPECT_STREQ("walk", clip.c.info.name);
	}
	// Without names: "clip_0"; an unknown ending clears and fails.
	d["animations"][0].erase("name");
	const std::string unnamed = gltfBytes(fmt("glb", d.dump()));
	gltf_animation_info info;
	ASSERT_EQ(1, parseGltfLikeAnimationInfo("x.glb", unnamed.data(), unnamed.size(), &info));
	EXPECT_STREQ("clip_0", info.name);
	// These bytes parsed a moment ago as x.glb, so the ending alone causes the refusal. The info
	// record is reused and its error must be the new one.
	EXPECT_EQ(0, parseGltfLikeAnimationInfo("x.fbx", unnamed.data(), unnamed.size(), &info));
	EXPECT_STREQ("unsupported_animation_source", info.error);
	Clip clip;
	EXPECT_EQ(0, parseGltfLikeAnimationClip("x.obj", unnamed.data(), unnamed.size(), &clip.c));
	EXPECT_STREQ("unsupported_animation_source", clip.c.info.error);
}

TEST(GltfAnimationReader, RefusesSourcesWithoutTheirOwnBinaryData)
{
	const std::string desc = anim({ rot(0, { 0, 1 }, { { 0, 0, 0, 1 }, { 0, 0, 0, 1 } }) });
	json external = json::parse(fmt("gltf", desc));
	external["uri"] = "keys.bin";
	json noUri = json::parse(fmt("gltf", desc));
	noUri["patch"] = { { { "buffers", 0, "uri" }, nullptr } };
	json glbNoBin = json::parse(fmt("glb", desc));
	// Leaves the BIN chunk out while the JSON still describes the buffer, which separates the
	// needs of the summary from those of the clip.
	glbNoBin["omit_bin"] = true;
	const std::vector<std::string> src = gltfBytesMany({ external.dump(), glbNoBin.dump() });
	// the writer sets the URI after patching; drop it from the text instead
	std::string without = gltfBytes(fmt("gltf", desc));
	const size_t at = without.find("\"uri\"");
	ASSERT_NE(std::string::npos, at);
	// The replacement has the same length and keeps the JSON valid; the reader just no longer
	// finds a "uri" key.
	without.replace(at, 5, "\"url\"");

	gltf_animation_info info;
	Clip clip;
	EXPECT_EQ(0, parseGltfLikeAnimationInfo("a.gltf", src[0].data(), src[0].size(), &info));
	EXPECT_STREQ("gltf_external_binary_buffers_are_not_allowed", info.error);
	EXPECT_EQ(0, parseGltfLikeAnimationClip("a.gltf", src[0].data(), src[0].size(), &clip.c));
	EXPECT_STREQ("gltf_external_binary_buffers_are_not_allowed", clip.c.info.error);
	EXPECT_EQ(0, clip.c.info.animation_count); // refused before any animation is read
	EXPECT_EQ(0, parseGltfLikeAnimationInfo("a.gltf", without.data(), without.size(), &info));
	EXPECT_STREQ("gltf_text_buffer_missing_data_uri", info.error);
	// GLB: the summary needs only the JSON chunk; the clip's channels need a BIN chunk.
	EXPECT_EQ(1, parseGltfLikeAnimationInfo("a.glb", src[1].data(), src[1].size(), &info)) << info.error;
	Clip noBin;
	EXPECT_EQ(0, parseGltfLikeAnimationClip("a.glb", src[1].data(), src[1].size(), &noBin.c));
	EXPECT_STREQ("gltf_animation_buffer_missing", noBin.c.info.error);
	// GLB framing.
	std::string cut = src[1].substr(0, 16);
	// A GLB starts with a 12-byte header and an 8-byte chunk header. Sixteen bytes end in the
	// middle of the latter.
	EXPECT_EQ(0, parseGltfLikeAnimationInfo("a.glb", cut.data(), cut.size(), &info));
	EXPECT_STREQ("glb_invalid_header", info.error);
	std::string longer = src[1];
	// Byte 8 is the low byte of the little-endian total length, so the file now claims 4 bytes
	// more than it has.
	longer[8] = (char)(longer[8] + 4);
	EXPECT_EQ(0, parseGltfLikeAnimationInfo("a.glb", longer.data(), longer.size(), &info));
	EXPECT_STREQ("glb_declared_size_exceeds_source", info.error);
	std::string chunk = src[1];
	// Byte 12 is the low byte of the first chunk's length. Raising it makes the JSON chunk run
	// past the end of the file while the total length stays right.
	chunk[12] = (char)0xF0;
	EXPECT_EQ(0, parseGltfLikeAnimationInfo("a.glb", chunk.data(), chunk.size(), &info));
	EXPECT_STREQ("glb_chunk_out_of_bounds", info.error);
}

TEST(GltfAnimationReader, ExtrasAnywhereInTheDocument)
{
	json ranges = json::array();
	// More ranges than the 512 a clip keeps. The from-frames start at 70000, beyond 16 bits, so
	// the test also sees how a value is cut down: 70000 - 65536 = 4464.
	for (int i = 0; i < 600; i++) {
		ranges.push_back({ { "repeat_to_frame", i }, { "repeat_from_frame", 70000 + i } });
	}
	ranges[1].erase("repeat_from_frame"); // skipped
	// 65537 keeps its low 16 bits and becomes 1. The text ends the list, so 11 isn't reached and
	// three frames remain.
	json skips = { 3, 65537, 9, "x", 11 };
	const std::string desc = anim({}, { { "extras", { { "qv_anim_flags", 0x1F3 }, { "qv_repeat_ranges", ranges },
										{ "qv_cut_skip_frames", skips } } } });
	const std::string src = gltfBytes(fmt("glb", desc));
	Clip clip;
	ASSERT_EQ(1, parseGltfLikeAnimationClip("a.glb", src.data(), src.size(), &clip.c)) << clip.c.info.error;
	// 0x1F3 is cut to its low eight bits.
	EXPECT_EQ(0xF3, clip.c.native_flags);
	// One of the 600 entries is unusable and 599 remain; the reader stops at its cap and still
	// succeeds.
	ASSERT_EQ(512, clip.c.repeat_range_count);
	EXPECT_EQ(0, clip.c.repeat_ranges[0].repeattoframe);
	EXPECT_EQ((s16)70000, clip.c.repeat_ranges[0].repeatfromframe);
	// The incomplete entry 1 takes no place in the result, so position 1 holds source entry 2.
	EXPECT_EQ(2, clip.c.repeat_ranges[1].repeattoframe);
	ASSERT_EQ(3, clip.c.cut_skip_count); // stops at the first non-integer
	EXPECT_EQ(3, clip.c.cut_skip_frames[0]);
	EXPECT_EQ(1, clip.c.cut_skip_frames[1]);
	EXPECT_EQ(9, clip.c.cut_skip_frames[2]);
	// Without channels a clip still has one frame and one part, so later size calculations don't
	// start from zero.
	EXPECT_EQ(1, clip.c.frame_count);
	EXPECT_EQ(1, clip.c.part_count);
}

TEST(GltfAnimationReader, CapsChannelAndSamplerTablesBeforeAllocating)
{
	// Hand-written documents: the caps act before any key is looked at.
	auto doc = [](int channels, int samplers) {
		// One accessor of two floats serves as input and output of all samplers, which keeps a
		// document with thousands of them small. Its eight bytes are the bin array below.
		std::string s = R"({"asset":{"version":"2.0"},"bufferViews":[{"byteLength":8}],)"
						R"("accessors":[{"bufferView":0,"componentType":5126,"count":2,"type":"SCALAR"}],)"
						R"("animations":[{"samplers":[)";
		for (int i = 0; i < samplers; i++) {
			s += std::string(i ? "," : "") + R"({"input":0,"output":0})";
		}
		s += R"(],"channels":[)";
		for (int i = 0; i < channels; i++) {
			s += std::string(i ? "," : "") + R"({"sampler":0,"target":{"node":0,"path":"rotation"}})";
		}
		return s + "]}]}";
	};
	const u8 bin[8] = {};
	// 1536 is 512 nodes times the three paths rotation, translation and scale. One above either
	// cap is refused by count. Exactly at both, reading goes on to the first channel, whose SCALAR
	// output doesn't fit a rotation, and that later error shows that the caps let the table
	// through.
	struct Case {
		int channels, samplers;
		const char *error;
	} cases[] = {
		{ 1537, 1, "gltf_animation_too_many_channels" },
		{ 1, 4097, "gltf_animation_too_many_samplers" },
		{ 1536, 4096, "gltf_animation_output_type_mismatch" }, // at the caps the tables are made and read
	};
	for (const Case &c : cases) {
		const std::string j = doc(c.channels, c.samplers);
		Clip clip;
		EXPECT_EQ(0, parseGltfAnimationClipFromJson(j.data(), j.size(), bin, sizeof(bin), 0, &clip.c));
		EXPECT_STREQ(c.error, clip.c.info.error);
		// The channel count is filled in before the refusal, so the info can still tell how large
		// the table was.
		EXPECT_EQ(c.channels, clip.c.info.channel_count);
	}
}

TEST(GltfAnimationReader, ValidWriterSourcesPassTheKhronosValidator)
{
	json step = vec(2, "scale", { 0, 1, 2 }, { { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } });
	step["interpolation"] = "STEP";
	const std::string desc = anim({ rot(0, { 0, 0.5f, 2 }, { { 0, 0, 0, 1 }, { 0, 0.6f, 0, 0.8f }, { 0, 0, 0, 1 } }),
									  vec(1, "translation", { 0, 2 }, { { 0.5f, 1, 2 }, { -0.25f, 1, 3 } }), step },
		{ { "nodes", 3 }, { "extras", { { "qv_anim_flags", 1 }, { "qv_cut_skip_frames", { 1 } } } } });
	const std::vector<std::string> src = gltfBytesMany({ fmt("glb", desc), fmt("gltf", desc) });
	std::string files;
	std::vector<std::string> paths;
	// Our own reader has to accept both containers first; the external validator then judges the
	// same bytes from files.
	for (int i = 0; i < 2; i++) {
		Clip clip;
		ASSERT_EQ(1, parseGltfLikeAnimationClip(i ? "v.gltf" : "v.glb", src[i].data(), src[i].size(), &clip.c)) << clip.c.info.error;
		paths.push_back(tempFile(i ? "valid.gltf" : "valid.glb", src[i]));
		files += " '" + paths.back() + "'";
	}
	const int rc = system(("node " QV_FIXTURES_DIR "/gltf_validate.js" + files).c_str());
	// Removed before the status is looked at, because GTEST_SKIP returns from the test and would
	// leave the files behind.
	for (const std::string &p : paths) {
		remove(p.c_str());
	}
	// system returns a wait status and not the plain exit code, so it has to be unpacked. The
	// script's exit code 3 means that the validator isn't installed and is no verdict on the
	// files.
	if (WIFEXITED(rc) && WEXITSTATUS(rc) == 3) {
		GTEST_SKIP() << "gltf-validator is not installed (scripts/setup.sh installs it)";
	}
	EXPECT_EQ(0, rc) << files;
}

// [Sampling]

TEST(GltfAnimationSampling, FrameTimesKeySearchAndBlends)
{
	const std::string src = gltfBytes(fmt("glb", anim({ vec(0, "translation", { 0, 1, 3 }, { { 0, 0, 0 }, { 10, 0, 0 }, { 30, 0, 0 } }),
		rot(1, { 0, 1 }, { { 0, 0, 0, 1 }, { 0, 0, 0, -1 } }),
		[] {
			json c = vec(2, "scale", { 0, 1, 2 }, { { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 } });
			c["interpolation"] = "STEP";
			return c;
		}() })));
	Clip clip;
	ASSERT_EQ(1, parseGltfLikeAnimationClip("a.glb", src.data(), src.size(), &clip.c)) << clip.c.info.error;
	// The order follows the list above: translation, rotation, STEP scale. The pointers go into
	// the clip's own table and are good as long as the clip is.
	const gltf_anim_channel *t = &clip.c.channels[0], *r = &clip.c.channels[1], *s = &clip.c.channels[2];
	// Frames are spread evenly from the first key's time to the last: four frames over 0 to 3 fall
	// on 0, 1, 2 and 3, although no key lies at 2.
	for (int f = 0; f < 4; f++) {
		EXPECT_EQ((float)f, gltfChannelFrameTime(t, f, 4));
	}
	s32 index;
	f32 blend;
	// Time 2 lies halfway between the keys at 1 and 3, so the result is key 1 with blend 0.5. The
	// sampled x is then 10 + 0.5 * (30 - 10) = 20.
	gltfChannelFindSampleForTime(t, 2.0f, &index, &blend);
	EXPECT_EQ(1, index);
	EXPECT_EQ(0.5f, blend);
	EXPECT_EQ(20.0f, gltfChannelSampleFloat(t, 2, 4, 0));
	// Times before the first key stay on key 0 and, below, times after the last stay on key 2. The
	// blend is 0 in both cases, so nothing is extrapolated and no key past the table is needed.
	gltfChannelFindSampleForTime(t, -1.0f, &index, &blend);
	EXPECT_EQ(0, index);
	EXPECT_EQ(0.0f, blend);
	gltfChannelFindSampleForTime(t, 9.0f, &index, &blend);
	EXPECT_EQ(2, index);
	EXPECT_EQ(0.0f, blend);
	EXPECT_EQ(0.0f, gltfChannelSampleFloat(t, 2, 4, 3)); // a translation has three components
	// The second key is negated: (0,0,0,1) at every blend.
	for (int f = 0; f < 5; f++) {
		f32 q[4];
		gltfChannelSampleQuat(r, f, 5, q);
		// Both keys are the same rotation with opposite signs. A plain blend would pass through a
		// zero quaternion at frame 2 of 5; the sampler has to bring the second key to the first
		// one's side before it blends.
		EXPECT_EQ(0.0f, q[0] + q[1] + q[2]);
		EXPECT_EQ(1.0f, q[3]) << f;
	}
	// STEP holds each key until the next key's time is passed.
	const float held[] = { 1, 1, 1, 2, 2 }; // frames at 0, 0.5, 1, 1.5, 2; the last key is not passed
	for (int f = 0; f < 5; f++) {
		EXPECT_EQ(held[f], gltfChannelSampleFloat(s, f, 5, 1)) << f;
	}
	// One frame, or no keys.
	EXPECT_EQ(0.0f, gltfChannelFrameTime(t, 3, 1));
	// A zeroed channel has no keys to read. A rotation then gives the identity, other paths give
	// 0, and the frame time is 0 as well.
	gltf_anim_channel none;
	memset(&none, 0, sizeof(none));
	none.path = GLTF_ANIM_PATH_ROTATION;
	f32 q[4];
	gltfChannelSampleQuat(&none, 0, 1, q);
	EXPECT_EQ(1.0f, q[3]);
	EXPECT_EQ(0.0f, gltfChannelSampleFloat(&none, 0, 1, 0));
	EXPECT_EQ(0.0f, gltfChannelFrameTime(&none, 0, 1));
	gltf_anim_path path;
	EXPECT_EQ(1, gltfAnimPathFromString("scale", &path));
	EXPECT_EQ(GLTF_ANIM_PATH_SCALE, path);
	// Path names are matched with their case, unlike the file endings.
	EXPECT_EQ(0, gltfAnimPathFromString("Rotation", &path));
}

TEST(GltfAnimationSampling, EqualsTheNumpyReferenceBitForBit)
{
	// Uneven keys, a key range that does not start at 0, strides, STEP, and rotations that cross hemispheres.
	json stepRot = rot(1, { 0.1f, 0.2f, 0.7f, 1.3f }, { { 0, 0, 0, 1 }, { 0.3f, 0.1f, 0, 0.9f }, { -0.5f, 0.5f, 0.5f, -0.5f }, { 0, 1, 0, 0 } });
	stepRot["interpolation"] = "STEP";
	json strided = vec(0, "scale", { 0.25f, 0.5f, 3.0f }, { { 1, 2, 3 }, { -1, 0.5f, 7 }, { 0.125f, 9, -3 } });
	// Steps of 12 and 20 bytes for 4-byte times and 12-byte vectors, so both tables have gaps
	// between the keys.
	strided["input_stride"] = 12;
	strided["output_stride"] = 20;
	// The second rotation key has a negative dot product with the first, about -0.71, so it
	// reaches the sign change in the blend. The translation keys are spaced unevenly and start at
	// 0.5, which tests the mapping from frame to time.
	const std::string desc = anim({ vec(0, "translation", { 0.5f, 0.75f, 2.0f, 2.1f, 4.0f },
								  { { 0.1f, -3, 5 }, { 0.2f, 7, -1 }, { 1e-3f, 0, 2 }, { -0.3f, 1, 1 }, { 2, 2, 2 } }),
		rot(0, { 0, 0.4f, 1.9f, 2.5f }, { { 0, 0, 0, 1 }, { 0.7071068f, 0, 0, -0.7071068f }, { 0, 0.6f, 0.8f, 0 }, { 0.1f, 0.2f, 0.3f, 0.927362f } }),
		stepRot, strided });
	const std::vector<std::string> src = gltfBytesMany({ fmt("glb", desc), fmt("gltf", desc) });
	for (int i = 0; i < 2; i++) {
		const std::string path = tempFile(i ? "ref.gltf" : "ref.glb", src[i]);
		Clip clip;
		ASSERT_EQ(1, parseGltfLikeAnimationClip(path.c_str(), src[i].data(), src[i].size(), &clip.c)) << clip.c.info.error;
		// One frame takes the path without a division by frames - 1. Seven and 23 put most frames
		// between keys, where rounding differs if the steps of the calculation are done in another
		// order or precision.
		for (int frames : { 1, 7, 23 }) {
			const json ref = pyRef("sample", path, frames);
			ASSERT_TRUE(ref.is_array()) << path;
			ASSERT_EQ((size_t)clip.c.channel_count, ref.size());
			for (int c = 0; c < clip.c.channel_count; c++) {
				const gltf_anim_channel *ch = &clip.c.channels[c];
				for (int f = 0; f < frames; f++) {
					std::vector<std::string> got;
					// Four strings for a rotation and three for the other paths, in the layout the
					// reference uses for ref[channel][frame].
					if (ch->path == GLTF_ANIM_PATH_ROTATION) {
						f32 q[4];
						gltfChannelSampleQuat(ch, f, frames, q);
						for (f32 v : q) {
							got.push_back(hexFloat(v));
						}
					} else {
						for (int a = 0; a < 3; a++) {
							got.push_back(hexFloat(gltfChannelSampleFloat(ch, f, frames, a)));
						}
					}
					EXPECT_EQ(ref[c][f].get<std::vector<std::string>>(), got) << path << " channel " << c << " frame " << f;
				}
			}
		}
		remove(path.c_str());
	}
}

// [Clip payloads]

TEST(AnimationClipPayload, ConversionsAtTheirEdges)
{
	f32 x, y, z;
	// A quaternion of length zero can't be normalised; it has to give zero angles and no NaN.
	quatToEuler(0, 0, 0, 0, &x, &y, &z);
	EXPECT_EQ(0.0f, x);
	EXPECT_EQ(0.0f, y);
	EXPECT_EQ(0.0f, z);
	// Half of a quarter turn has sine and cosine 0.7071068, so this is 90 degrees about z.
	quatToEuler(0, 0, 0.7071068f, 0.7071068f, &x, &y, &z);
	EXPECT_EQ(0.0f, x);
	EXPECT_EQ(0.0f, y);
	EXPECT_FLOAT_EQ((f32)M_PI_2, z);
	quatToEuler(0, 2, 0, 2, &x, &y, &z); // normalised first; the asin argument is clamped
	// After normalising, both parts are about 0.7071 and the asin argument is about 1. The curve
	// is very steep there, so a tiny rounding error moves the angle much more, hence the wider
	// tolerance.
	EXPECT_NEAR(M_PI_2, y, 1e-3);
	// Halves round away from zero: 0.0005 becomes 1 and -0.0005 becomes -1. 2147482.8f is stored
	// as 2147482.75, and its product, rounded to a float in steps of 128, is 2147482752. From
	// 2147483 on the result is held at 2147483000 in either direction, which keeps the conversion
	// inside 32 bits; NaN gives 0.
	struct Milli {
		f32 v;
		s32 want;
	} cases[] = {
		{ 0.0005f, 1 }, { -0.0005f, -1 }, { 0.0004f, 0 }, { 1.5f, 1500 }, { -0.25f, -250 }, { 2147483.0f, 2147483000 },
		{ 2147482.8f, 2147482752 }, { -2147483.0f, -2147483000 }, { 1e30f, 2147483000 }, { -INFINITY, -2147483000 },
		{ NAN, 0 },
	};
	for (const Milli &c : cases) {
		EXPECT_EQ(c.want, floatToMilliS32(c.v)) << c.v;
	}
}

TEST(AnimationClipPayload, BlocksEqualThePythonEncoder)
{
	struct Case {
		const char *name;
		std::string desc;
		int frames;        // requested
		int size;          // expected block size, -1 to take the encoder's only
		int headerlen, bytesperframe, numframes, flags;
	};
	std::vector<std::vector<float>> tenQ;
	std::vector<float> ten;
	for (int i = 0; i < 10; i++) {
		ten.push_back((float)i);
		// A turn about y that grows by 0.2 radians per frame, since a quaternion holds half the
		// angle.
		tenQ.push_back({ 0, sinf(i * 0.1f), 0, cosf(i * 0.1f) });
	}
	const std::vector<float> t2 = { 0, 1 };
	// A part costs 16 header bytes with a translation and 1 without, also when nothing targets it.
	// A frame holds 12 bytes per channel. So "rotation only" is 1 + 10 * 12 = 121. In "gaps and
	// tails" parts 0 to 3 take 4 bytes and part 4 takes 16; one range and two skip frames add 6
	// each, which makes 32, and flags 0x41 become 0x4D. "flags alone" has 1 + 2 + 2 bytes because
	// both lists are present but empty. A request for 70000 frames is cut to 65535.
	const std::vector<Case> cases = {
		{ "empty", anim({}), 0, 1, 1, 0, 1, 0 },
		{ "rotation only", anim({ rot(0, ten, tenQ) }), 0, 121, 1, 12, 10, 0 },
		{ "trs part", anim({ vec(0, "translation", t2, { { 0.5f, 1, 2 }, { -0.25f, 1, 3 } }), rot(0, t2, { { 0, 0, 0, 1 }, { 0, 0, 1, 0 } }),
						 vec(0, "scale", t2, { { 1, 1, 1 }, { 2, 2, 2 } }) }),
			5, 16 + 5 * 36, 16, 36, 5, 0 },
		{ "gaps and tails", anim({ rot(2, t2, { { 0, 0, 0, 1 }, { 1, 0, 0, 0 } }), vec(4, "translation", { 0, 2, 3 }, { { 1, 2, 3 }, { -4, 5, 6 }, { 7, 8, -9 } }) },
								{ { "extras", { { "qv_anim_flags", 0x41 }, { "qv_repeat_ranges", { { { "repeat_to_frame", 1 }, { "repeat_from_frame", 3 } } } },
												  { "qv_cut_skip_frames", { 2, 5 } } } } }),
			0, -1, 1 + 1 + 1 + 1 + 16 + 6 + 6, 24, 3, 0x4D },
		{ "flags alone", anim({}, { { "extras", { { "qv_anim_flags", 12 } } } }), 3, 5, 5, 0, 3, 12 },
		{ "step keys", anim({ [&] {
			// Nine requested frames against three keys, so the block size of 2 + 9 * 12 follows
			// the request. Part 0 has no channel and still takes a header byte.
			json c = vec(1, "scale", { 0, 0.3f, 2 }, { { 1, 1, 1 }, { 2, 3, 4 }, { 5, 6, 7 } });
			c["interpolation"] = "STEP";
			return c;
		}() }), 9, 2 + 9 * 12, 2, 12, 9, 0 },
		{ "70000 frames", anim({ rot(0, t2, { { 0, 0, 0, 1 }, { 0, 0, 1, 0 } }) }), 70000, 1 + 65535 * 12, 1, 12, 65535, 0 },
	};
	std::vector<std::string> descs;
	for (const Case &c : cases) {
		// The address difference is the case's index. Case 3 goes through glTF text, and the file
		// ending chosen below must follow the same rule, because reader and reference pick the
		// container by it.
		descs.push_back(fmt(&c - &cases[0] == 3 ? "gltf" : "glb", c.desc));
	}
	const std::vector<std::string> src = gltfBytesMany(descs);
	for (size_t i = 0; i < cases.size(); i++) {
		const Case &c = cases[i];
		const std::string path = tempFile(std::to_string(i) + (i == 3 ? ".gltf" : ".glb"), src[i]);
		Clip clip;
		ASSERT_EQ(1, parseGltfLikeAnimationClip(path.c_str(), src[i].data(), src[i].size(), &clip.c)) << c.name;
		animtableentry row;
		void *data = nullptr;
		u32 size = 0;
		ASSERT_EQ(1, gltfBuildAnimationClipPayload(&clip.c, c.frames, &row, &data, &size)) << c.name;
		// Where the table gives -1, the size is still held by the header and frame sum below and
		// by the comparison with the encoder.
		if (c.size >= 0) {
			EXPECT_EQ((u32)c.size, size) << c.name;
		}
		EXPECT_EQ(c.headerlen, row.headerlen) << c.name;
		EXPECT_EQ(c.bytesperframe, row.bytesperframe) << c.name;
		EXPECT_EQ(c.numframes, row.numframes) << c.name;
		EXPECT_EQ(c.flags, row.flags) << c.name;
		EXPECT_EQ(16, row.framelen);
		EXPECT_EQ(0xFFFFFFFFu, row.data);
		// The block is the header followed directly by the frames, with no padding in between or
		// at the end.
		EXPECT_EQ((u32)row.headerlen + (u32)row.numframes * row.bytesperframe, size) << c.name;
		if (i == 1) {
			EXPECT_EQ(0x10, ((u8 *)data)[0]);
		}
		if (i == 2) {
			EXPECT_EQ(0xB0, ((u8 *)data)[0]);
			// Translations are stored in thousandths as distances from the smallest value on the
			// axis. The lowest x is -0.25, so the base is -250, and the first frame's 0.5 is
			// stored as 500 + 250 = 750, which is 0x2ee.
			EXPECT_EQ(-250, clip.c.channels[0].translation_base[0]);
			// x from 0.5 to -0.25: stored 750 down to 0
			const u8 *f0 = (u8 *)data + 16, *f4 = (u8 *)data + 16 + 4 * 36;
			// The stored words have their highest byte first, whatever the order of the machine
			// that builds them.
			EXPECT_EQ("000002ee", hex(f0, 4));
			EXPECT_EQ("00000000", hex(f4, 4));
		}
		// The reference gets the same requested count, 0 included, so it has to apply the same
		// rules for default and cap.
		const json ref = pyRef("encode", path, c.frames);
		ASSERT_TRUE(ref.is_object()) << c.name;
		EXPECT_EQ(ref["row"]["headerlen"].get<int>(), row.headerlen) << c.name;
		EXPECT_EQ(ref["row"]["bytesperframe"].get<int>(), row.bytesperframe) << c.name;
		EXPECT_EQ(ref["row"]["flags"].get<int>(), row.flags) << c.name;
		const std::string want = ref["hex"].get<std::string>();
		const std::string got = hex(data, size);
		EXPECT_EQ(want.size(), got.size()) << c.name;
		// Compared as a condition so that a failure prints one position. The 65535-frame block is
		// over 1.5 million digits long, and EXPECT_EQ would print both texts.
		EXPECT_TRUE(want == got) << c.name << ": first difference at byte "
								 << std::mismatch(want.begin(), want.end(), got.begin()).first - want.begin();
		modAssetCompilerFreeAnimationClip(data);
		remove(path.c_str());
	}
}

TEST(AnimationClipPayload, RefusesTargetsOutsideItsPartsAndOversizedBlocks)
{
	// Three channels on node 1 give the clip two parts, so 0 and 1 are the valid targets.
	const std::string src = gltfBytes(fmt("glb", anim({ rot(1, { 0, 1 }, { { 0, 0, 0, 1 }, { 0, 0, 1, 0 } }),
		vec(1, "translation", { 0, 1 }, { { 0, 0, 0 }, { 1, 1, 1 } }), vec(1, "scale", { 0, 1 }, { { 0, 0, 0 }, { 1, 1, 1 } }) })));
	Clip clip;
	ASSERT_EQ(1, parseGltfLikeAnimationClip("a.glb", src.data(), src.size(), &clip.c));
	animtableentry row;
	// Start values that are neither null nor zero, so the checks below see that a refusal clears
	// both outputs.
	void *data = (void *)1;
	u32 size = 7;
	// The first index past the last part. The reader can't produce it, so the builder's own check
	// is reached by changing the parsed clip.
	clip.c.channels[0].target_node = clip.c.part_count;
	EXPECT_EQ(0, gltfBuildAnimationClipPayload(&clip.c, 0, &row, &data, &size));
	EXPECT_EQ(nullptr, data);
	EXPECT_EQ(0u, size);
	clip.c.channels[0].target_node = -1;
	EXPECT_EQ(0, gltfBuildAnimationClipPayload(&clip.c, 0, &row, &data, &size));
	// Put back before the channel is copied into the large table below.
	clip.c.channels[0].target_node = 1;
	// 512 parts of translation, rotation and scale at 65,535 frames ask 1.2 GB: refused before allocating.
	std::vector<gltf_anim_channel> many(1536, clip.c.channels[0]);
	// Every three entries share a node: 0 to 2 go to node 0, 1533 to 1535 to node 511, with the
	// three paths in turn.
	for (int i = 0; i < 1536; i++) {
		many[i] = clip.c.channels[i % 3];
		many[i].target_node = i / 3;
	}
	// The clip's destructor releases what channels points to. The parsed table is kept here and
	// put back at the end, since the vector frees its own memory.
	gltf_anim_channel *own = clip.c.channels;
	clip.c.channels = many.data();
	clip.c.channel_count = 1536;
	clip.c.part_count = 512;
	EXPECT_EQ(0, gltfBuildAnimationClipPayload(&clip.c, 65535, &row, &data, &size));
	// The same table with two frames needs 8192 + 2 * 18432 = 45056 bytes and is built, so the
	// refusal before it came from the size and not from the number of channels.
	ASSERT_EQ(1, gltfBuildAnimationClipPayload(&clip.c, 2, &row, &data, &size));
	EXPECT_EQ(512 * 36, row.bytesperframe);
	EXPECT_EQ(512 * 16, row.headerlen);
	modAssetCompilerFreeAnimationClip(data);
	clip.c.channels = own;
	clip.c.channel_count = 3;
	clip.c.part_count = 2;
}

// [The builder and the readable compile on files]

class AnimationClipFiles : public ::testing::Test {
protected:
	std::string base, save;
	void SetUp() override
	{
		// Folders are named after the running test, so the tests of this fixture don't see each
		// other's sources or cache.
		const std::string tag = std::string("modanim_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		save = romtest::cwd() + "/" + tag + "_save";
		// Emptied before the start, because a cache left by an earlier run would turn the first
		// readable compile into a hit.
		romtest::sh("rm -rf '" + save + "' && mkdir -p '" + save + "'");
		base = romtest::startBase(tag, { "--savedir", save });
		assetCatalogInit();
	}
	void TearDown() override { assetCatalogInit(); }
	// A frame count of 0 takes the count from the source, any larger one asks for that many. The
	// category mod_a becomes the folder below mod-cache.
	asset_entry entry(const char *id, s32 frames)
	{
		asset_entry e;
		memset(&e, 0, sizeof(e));
		snprintf(e.id, sizeof(e.id), "%s", id);
		snprintf(e.category, sizeof(e.category), "mod_a");
		e.type = ASSET_ANIMATION;
		e.ext.anim.frame_count = frames;
		e.ext.anim.anim_id = -1;
		return e;
	}
};

// The builder answers in three ways: 1 for a built clip, 0 for a path it doesn't handle (another
// ending or an empty path), and -1 for a source or call it refuses. Callers have to keep 0 and -1
// apart.
TEST_F(AnimationClipFiles, BuilderLogsAndRefusals)
{
	json cubic = rot(0, { 0, 1 }, { { 0, 0, 0, 1 }, { 0, 0, 1, 0 } });
	cubic["interpolation"] = "CUBICSPLINE";
	// Node 1 has no channel, which leaves a gap between the rotation on node 0 and the translation
	// on node 2. The longer table sets the 3 frames.
	const std::vector<std::string> src = gltfBytesMany({ fmt("glb", anim({ rot(0, { 0, 1, 2 }, { { 0, 0, 0, 1 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } }),
															vec(2, "translation", { 0, 1 }, { { 0, 0, 0 }, { 1, 1, 1 } }) })),
		fmt("glb", anim({ cubic })) });
	ASSERT_TRUE(writeFile(base + "/walk.glb", src[0]));
	ASSERT_TRUE(writeFile(base + "/cubic.glb", src[1]));
	ASSERT_TRUE(writeFile(base + "/empty.glb", ""));
	animtableentry row;
	void *data = nullptr;
	u32 size = 0;
	asset_entry e = entry("anim:walk", 0);
	// Log lines are counted from this point on. The counts add up over the whole test, so each
	// expected text has to be one that a later step doesn't log again.
	LogMark mark;
	ASSERT_EQ(1, modAssetCompilerBuildAnimationClip(&e, "walk.glb", &row, &data, &size));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: built animation clip 'anim:walk' source=walk.glb clips=1 channels=2 "
							 "frames=3 boundary=animtableentry"));
	EXPECT_EQ(3, row.numframes);
	// One byte each for the rotation and the gap, 16 for the translation's part, and three frames
	// of 12 + 12 bytes: 90 in all.
	EXPECT_EQ(1u + 1u + 16u + 3u * 24u, size);
	modAssetCompilerFreeAnimationClip(data);
	// The entry's frame count wins.
	e = entry("anim:walk", 8);
	ASSERT_EQ(1, modAssetCompilerBuildAnimationClip(&e, "walk.glb", &row, &data, &size));
	EXPECT_EQ(8, row.numframes);
	modAssetCompilerFreeAnimationClip(data);

	EXPECT_EQ(-1, modAssetCompilerBuildAnimationClip(&e, "cubic.glb", &row, &data, &size));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: animation source invalid for 'anim:walk': cubic.glb "
							 "(gltf_animation_interpolation_not_supported)"));
	// A refusal leaves a null block, so nothing has to be released after it.
	EXPECT_EQ(nullptr, data);
	// An entry of null is allowed and logged as '(unknown)'. A file of zero bytes counts as
	// missing and not as invalid.
	EXPECT_EQ(-1, modAssetCompilerBuildAnimationClip(nullptr, "empty.glb", &row, &data, &size));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: animation source missing for '(unknown)': empty.glb"));
	EXPECT_EQ(0, modAssetCompilerBuildAnimationClip(&e, "walk.obj", &row, &data, &size));
	EXPECT_EQ(0, modAssetCompilerBuildAnimationClip(&e, "", &row, &data, &size));
	// The source is fine here; the absent row to write to is what makes the call fail.
	EXPECT_EQ(-1, modAssetCompilerBuildAnimationClip(&e, "walk.glb", nullptr, &data, &size));
	// 65,535 frames of a wide clip are refused before the block is allocated.
	std::vector<json> wide;
	// 512 nodes with three paths are 1536 channels, exactly the reader's cap. The source is
	// therefore accepted, and the later refusal comes from the size of the block.
	for (int n = 0; n < 512; n++) {
		wide.push_back(rot(n, { 0, 1 }, { { 0, 0, 0, 1 }, { 0, 0, 1, 0 } }));
		wide.push_back(vec(n, "translation", { 0, 1 }, { { 0, 0, 0 }, { 1, 1, 1 } }));
		wide.push_back(vec(n, "scale", { 0, 1 }, { { 1, 1, 1 }, { 1, 1, 1 } }));
	}
	ASSERT_TRUE(writeFile(base + "/wide.glb", gltfBytes(fmt("glb", anim(wide)))));
	e = entry("anim:wide", 65535);
	EXPECT_EQ(-1, modAssetCompilerBuildAnimationClip(&e, "wide.glb", &row, &data, &size));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: animation clip allocation failed for 'anim:wide'"));
	e = entry("anim:wide", 3);
	// With three frames the same file needs 8192 + 3 * 18432 = 63488 bytes and is built.
	ASSERT_EQ(1, modAssetCompilerBuildAnimationClip(&e, "wide.glb", &row, &data, &size));
	EXPECT_EQ(1u, mark.count("channels=1536 frames=3"));
	modAssetCompilerFreeAnimationClip(data);
}

TEST_F(AnimationClipFiles, ReadableCompileWritesTheAnimationFileAndHitsItsCache)
{
	// Four rotation keys and two scale keys give the "frames=4 channels=2" of the validation text.
	const std::string glb = gltfBytes(fmt("glb", anim({ rot(0, { 0, 1, 2, 3 }, std::vector<std::vector<float>>(4, { 0, 0, 0, 1 })),
		vec(1, "scale", { 0, 1 }, { { 1, 1, 1 }, { 1, 1, 1 } }) })));
	ASSERT_TRUE(writeFile(base + "/walk.glb", glb));
	asset_entry e = entry("anim:walk", 0);
	modasset_compiled_result r;
	LogMark mark;
	ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "animation", "walk.glb", &r));
	EXPECT_STREQ("format=glb animtableentry clips=1 frames=4 channels=2", r.validation);
	EXPECT_EQ(0, r.vertex_count);
	// The cache file carries the first 16 digits of the source's hash, so a changed source gets a
	// new name and can't hit the old file.
	const std::string key16 = std::string(r.source_sha256).substr(0, 16);
	EXPECT_EQ("$S/mod-cache/mod_a/anim_walk/animation-v7-" + key16 + ".qvanimation.json", std::string(r.normalized_path));
	char full[4096];
	// The stored path begins with $S for the save folder and has to be expanded before it can be
	// opened.
	const json norm = json::parse(readFile(fsFullPath(r.normalized_path, full, sizeof(full))), nullptr, false);
	ASSERT_TRUE(norm.is_object());
	EXPECT_EQ("walk", norm["clip_name"]);
	EXPECT_EQ(4, norm["frame_count"]);
	EXPECT_EQ("gltf_skeletal_channel_pack", norm["transform_policy"]);
	const json desc = json::parse(readFile(fsFullPath(r.descriptor_path, full, sizeof(full))), nullptr, false);
	ASSERT_TRUE(desc.is_object());
	// An animation has no vertices: the result reports 0 and the descriptor leaves the key out.
	EXPECT_FALSE(desc.contains("vertex_count"));
	EXPECT_EQ("readable-generated-cache", desc["runtime_payload"]);
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: cached external animation 'anim:walk' source=walk.glb"));
	// The entry's frame count is the clip's.
	e = entry("anim:walk", 12);
	modasset_compiled_result again;
	ASSERT_EQ(1, modAssetCompilerCompileReadable(&e, "animation", "walk.glb", &again));
	// The entry now asks for 12 frames and still hits the cache, so the requested count takes no
	// part in the key. On a hit the validation text is this word and not the summary of the
	// source.
	EXPECT_STREQ("cache_hit", again.validation);
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: cache hit for external animation 'anim:walk' source=walk.glb"));
	// A source with a mesh only has no animations.
	ASSERT_TRUE(writeFile(base + "/mesh.glb",
		gltfBytes(R"({"meshes": [{"primitives": [)" + modassettest::triPrimitive() + "]}]}")));
	// The GLB itself is well formed. The compile refuses it because it was asked for an animation
	// and the document has none.
	EXPECT_EQ(-1, modAssetCompilerCompileReadable(&e, "animation", "mesh.glb", &r));
	EXPECT_EQ(1u, mark.count("MODASSET.COMPILER: invalid external animation source for 'anim:walk': mesh.glb "
							 "(format=glb invalid gltf_missing_animations)"));
}

} // namespace
