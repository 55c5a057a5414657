/*
 * Character animation archives on small segments made by the animation
 * builder: the glTF documents (read back by a python reader that decodes
 * the buffer and compares every channel with values worked out from the
 * builder's inputs), the build failures, base64, and one animation's
 * archive with its probe, skips and failure lines.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "asset_archive_policy.h"
#include "catalog_readable_ids.h"
#include "fs.h"
#include "loader_enum_reverse.h"
#include "log_fixture.h"
#include "romdata.h"
#include "romextract.h"
#include "romimport/romextract_qv_internal.h"
#include "romimport/romextract_qvanimchr.h"
#include "romimport_test_util.h"

using nlohmann::json;
using namespace qvtest;

namespace {

// Radians for 65536 raw angle units, so 0x4000 comes to 1.57054625. The expected rotations depend
// on this exact value.
const double k_Turn = 6.282185;

// Gives the full path of a name inside the data folder of the base that is currently started.
std::string dataPath(const std::string &rel)
{
	char dataDir[512], full[1024];
	fsDataDir(dataDir, sizeof(dataDir));
	const std::string r = std::string(dataDir) + "/" + rel;
	fsFullPath(r.c_str(), full, sizeof(full));
	return full;
}

// Quotes a string for the shell. A single quote inside closes the quoting, adds an escaped quote
// and opens it again, so a'b becomes 'a'\''b'. The JSON expectations are passed as arguments this
// way.
std::string quoted(const std::string &s)
{
	std::string out = "'";
	for (char c : s) {
		out += c == '\'' ? std::string("'\\''") : std::string(1, c);
	}
	return out + "'";
}

/* The python reader's verdict on a glTF text or an archive, with an optional expectation. */
std::string gltfCheck(const std::string &file, const json *expect)
{
	std::string out;
	// Error output is merged into the result, so a python failure shows up in the comparison with
	// "ok\n" instead of being lost.
	romtest::sh(romtest::python3() + " '" QV_GLTF_CHECK "' " + quoted(file) + (expect ? " " + quoted(expect->dump()) : "") +
					" 2>&1",
			&out);
	return out;
}

// Writes the text byte for byte into the working folder, replacing a file of the same name, and
// returns its path for gltfCheck.
std::string writeText(const std::string &name, const std::string &text)
{
	const std::string path = romtest::cwd() + "/" + name;
	FILE *f = fopen(path.c_str(), "wb");
	fwrite(text.data(), 1, text.size(), f);
	fclose(f);
	return path;
}

// A part header with only its flags set; the other fields keep the builder's defaults.
AnimPartHeader part(uint8_t flags)
{
	AnimPartHeader p;
	p.flags = flags;
	return p;
}

// Works out an expected packed angle apart from the extractor: add the base, wrap to 16 bits,
// shift left by 16 - framelen, wrap again, then scale. Raw 0x80 with base 0x0F80 sums to 0x1000.
// With framelen 16 that is 1/16 of a turn; with framelen 12 the shift gives 0x10000, which wraps
// to 0.
double angle(uint32_t raw, uint16_t base, uint8_t framelen)
{
	const uint32_t sum = (raw + base) & 0xFFFF;
	return (double)((sum << (16 - framelen)) & 0xFFFF) * k_Turn / 65536.0;
}

// One animation for the builder together with what the python reader must find in the resulting
// glTF.
struct GltfCase {
	const char *name;
	AnimDesc desc;
	json expect; // the python reader's expectation
	// A tail reason goes with a build that still succeeds; it does not mark a failure.
	const char *reasonAfter; // the recorded tail reason, or nullptr
};

// Other tests pick entries by position: 0 is the float rotation and 5 the skipped fields. Add new
// cases at the end, or those tests will use the wrong animation.
std::vector<GltfCase> gltfCases()
{
	std::vector<GltfCase> cases;
	{
		// One part with only a float rotation.
		AnimDesc d;
		// Flag 0x10 gives three 32-bit floats, so the part takes 96 bits in each frame.
		d.parts = { part(0x10) };
		AnimPartFrame a, b;
		a.rotf[0] = 0.5f, a.rotf[1] = -0.25f, a.rotf[2] = 1.0f;
		b.rotf[2] = 3.0f;
		d.frames = { { a }, { b } };
		cases.push_back({ "float_rotation", d, { { "parts", { { { "euler", { { 0.5, -0.25, 1.0 }, { 0, 0, 3.0 } } } } } } },
				nullptr });
	}
	// The same raw values are built with both frame lengths, so only the shift differs between the
	// two cases.
	for (uint8_t fl : { 16, 12 }) {
		// Packed rotation: shifted left by 16 - framelen.
		AnimDesc d;
		d.framelen = fl;
		d.parts = { animPartR(8, 0x0F80) };
		AnimPartFrame a, b;
		a.rot[0] = 0x10, a.rot[1] = 0xFF, a.rot[2] = 0;
		b.rot[0] = 0x80, b.rot[1] = 0x01, b.rot[2] = 0x7F;
		d.frames = { { a }, { b } };
		json e = json::array();
		for (const AnimPartFrame &f : { a, b }) {
			e.push_back({ angle(f.rot[0], 0x0F80, fl), angle(f.rot[1], 0x0F80, fl), angle(f.rot[2], 0x0F80, fl) });
		}
		cases.push_back({ fl == 16 ? "packed_rotation_16" : "packed_rotation_12", d, { { "parts", { { { "euler", e } } } } },
				nullptr });
	}
	{
		// 32-bit translation in thousandths, one base negative; no rotation.
		AnimDesc d;
		AnimPartHeader p = part(0x20);
		// Here the bit count comes first and the base second, the reverse of trans16 below. Raw 7
		// on base -5000 is -4993, or -4.993 after the division by 1000.
		p.trans32[0] = { 8, (uint32_t)-5000 };
		p.trans32[1] = { 4, 0 };
		// No bits are stored for this axis, so its value is the base alone: -1 becomes -0.001.
		p.trans32[2] = { 0, (uint32_t)-1 };
		d.parts = { p };
		AnimPartFrame a;
		a.trans[0] = 7, a.trans[1] = 3;
		d.frames = { { a } };
		cases.push_back({ "negative_translation32", d, { { "parts", { { { "t", { { -4.993, 0.003, -0.001 } } } } } } },
				nullptr });
	}
	{
		// 16-bit translation with signed deltas (4, 3 and 16 bits) and a scale.
		AnimDesc d;
		AnimPartHeader p = part(0x82);
		p.trans16[0] = { 100, 4 };
		p.trans16[1] = { 0xFFFE, 3 };
		p.trans16[2] = { 10, 16 };
		d.parts = { p };
		AnimPartFrame a;
		// The deltas are sign-extended from their own widths. 0xF in 4 bits is -1, so 100 becomes
		// 99; 1 on base 0xFFFE (-2) gives -1; 0xFFF6 is -10 and brings 10 to 0.
		a.trans[0] = 0xF, a.trans[1] = 1, a.trans[2] = 0xFFF6;
		a.scale[0] = 2.0f, a.scale[1] = 0.5f, a.scale[2] = -1.0f;
		d.frames = { { a } };
		cases.push_back({ "translation16_and_scale", d,
				{ { "parts", { { { "t", { { 99, -1, 0 } } }, { "s", { { 2.0, 0.5, -1.0 } } } } } } }, nullptr });
	}
	{
		// Skipped fields: a position angle (no translation), a camera value, a part with no fields.
		AnimDesc d;
		// Flag 0x08 brings the four position angle fields and 0x01 the packed rotation that
		// follows them. Only the rotation is expected in the glTF.
		AnimPartHeader p0 = part(0x09);
		for (int i = 0; i < 4; i++) p0.four[i] = { 0x1234, 5 };
		for (int i = 0; i < 3; i++) p0.rot16[i] = { 0, 8 };
		AnimPartHeader p1 = part(0x41);
		for (int i = 0; i < 3; i++) p1.rot16[i] = { 0, 6 };
		// The camera value takes 11 bits of the frame. It gives no channel but must still be
		// stepped over, or the fields of the last part would be read from the wrong bits.
		p1.cam = { 11, 0xDEADBEEF };
		AnimPartHeader p3 = animPartTR(5, 7, 3, 0);
		d.parts = { p0, p1, part(0x00), p3 };
		// One entry for each part of a single frame. Entry 2 belongs to the part with no fields
		// and stays at its defaults.
		std::vector<AnimPartFrame> f(4);
		for (int i = 0; i < 4; i++) f[0].four[i] = 31;
		f[0].rot[0] = 0x40, f[0].rot[1] = 0x80, f[0].rot[2] = 0xC0;
		f[1].rot[0] = 63, f[1].rot[2] = 1;
		f[1].cam = 0x7FF;
		// In 5 signed bits 0x1F is -1, 0x0F is 15 and 0x10 is -16. With base 3 the translation is
		// 2, 18, -13.
		f[3].trans[0] = 0x1F, f[3].trans[1] = 0x0F, f[3].trans[2] = 0x10;
		f[3].rot[0] = 0x7F, f[3].rot[1] = 1;
		d.frames = { f };
		// A missing key means that the part must have no such channel, so the first part lists no
		// translation and the third is an empty object.
		const json parts = {
			{ { "euler", { { angle(0x40, 0, 16), angle(0x80, 0, 16), angle(0xC0, 0, 16) } } } },
			{ { "euler", { { angle(63, 0, 16), 0, angle(1, 0, 16) } } } },
			json::object(),
			{ { "t", { { 3 - 1, 3 + 15, 3 - 16 } } }, { "euler", { { angle(0x7F, 0, 16), angle(1, 0, 16), 0 } } } },
		};
		cases.push_back({ "skipped_fields", d, { { "parts", parts } }, nullptr });
	}
	{
		// Both tails: repeat ranges and cut-skip frames, in header order.
		AnimDesc d;
		d.flags = 0x08;
		d.parts = { part(0x10) };
		d.frames = { { AnimPartFrame() }, { AnimPartFrame() } };
		d.numframes = 2; // the stored frames; the row counts no cut frames here
		d.cutRanges = { { 2, 3 }, { 5, 6 } };
		d.skippedFrames = { 9, 7 };
		// Header order is the reverse of the order given to the builder: the range 5 to 6 comes
		// first and is read as 6, 5, and the skips 9, 7 are read as 7, 9.
		json e = { { "parts", { { { "euler", { { 0, 0, 0 }, { 0, 0, 0 } } } } } }, { "ranges", { { 6, 5 }, { 3, 2 } } },
			{ "skips", { 7, 9 } } };
		cases.push_back({ "both_tails", d, e, nullptr });
	}
	{
		// A repeat tail that runs off a one-byte header: the header is all descriptors.
		AnimDesc d;
		// The flag asks for a repeat tail, but the header's single byte is already the part's own
		// descriptor. The build is expected to go on without ranges and keep the reason.
		d.flags = 0x04;
		d.parts = { part(0x80) };
		d.frames = { { AnimPartFrame() } };
		// The scale is expected to be 1 on each axis because the frame was left at the builder's
		// defaults.
		cases.push_back({ "tail_underflow", d, { { "parts", { { { "s", { { 1, 1, 1 } } } } } } }, "repeat-frame tail underflow" });
	}
	{
		// A cut-skip tail without a terminator over a header of descriptors.
		AnimDesc d;
		// The flag announces a cut-skip tail, but no negative end marker is found, so the whole
		// header is read as descriptors and the rotation still decodes.
		d.flags = 0x08;
		d.parts = { animPartR(8) };
		AnimPartFrame a;
		a.rot[1] = 0x20;
		d.frames = { { a } };
		cases.push_back({ "tail_unterminated", d, { { "parts", { { { "euler", { { 0, angle(0x20, 0, 16), 0 } } } } } } },
				"cut-skip tail missing negative terminator" });
	}
	{
		// A header with no frames: the placeholder.
		AnimDesc d;
		d.parts = { part(0x10), animPartR(4) };
		// With no stored frames there is nothing to sample, so both parts stay without channels
		// and the document is marked as a placeholder.
		d.numframes = 0;
		cases.push_back({ "zero_frames", d, { { "parts", { json::object(), json::object() } }, { "placeholder", true } },
				nullptr });
	}
	return cases;
}

TEST(QvanimChrGltf, ChannelsDecodeToTheBuilderInputs)
{
	for (const GltfCase &c : gltfCases()) {
		// Names the case in each failure message, since all the cases share the same assertions.
		SCOPED_TRACE(c.name);
		AnimRow row{};
		const std::vector<uint8_t> data = animBuildData(c.desc, &row);
		std::string text;
		qvanim_build_stats_t st;
		char reason[QVANIM_CHR_REASON_LEN];
		ASSERT_EQ(romExtractQvanimChrBuildGltf(data.data(), row.headerlen, row.numframes,
						  row.bytesperframe, row.framelen, row.flags, "base:animation_x", text, &st, reason, sizeof(reason)),
				0)
				<< reason;
		// After a success with no tail reason the buffer still holds its starting text. Success is
		// therefore told by the return value and not by an empty reason.
		EXPECT_STREQ(reason, c.reasonAfter ? c.reasonAfter : "unknown GLTF build failure");
		EXPECT_EQ(gltfCheck(writeText(std::string(c.name) + ".gltf", text), &c.expect), "ok\n");
		const json doc = json::parse(text, nullptr, false);
		ASSERT_FALSE(doc.is_discarded()) << text;
		EXPECT_EQ(doc["animations"][0]["name"], "base:animation_x");
		EXPECT_EQ(doc["extras"]["qv_part_count"], c.desc.parts.size());
		EXPECT_EQ(doc["extras"]["qv_anim_flags"], row.flags);
		EXPECT_EQ(st.part_count, c.desc.parts.size());
		// The buffer fields are compared only for documents that are not placeholders.
		if (!doc["extras"].contains("qv_zero_frame_placeholder")) {
			EXPECT_EQ(st.bin_len, doc["buffers"][0]["byteLength"]);
			// Base64 writes four characters for each started group of three bytes, so 40 bytes
			// give 56 characters.
			EXPECT_EQ(st.b64_len, (st.bin_len + 2) / 3 * 4);
		}
	}
}

TEST(QvanimChrGltf, OneFloatRotationIsOneViewOneSamplerOneChannel)
{
	const GltfCase c = gltfCases()[0];
	AnimRow row{};
	const std::vector<uint8_t> data = animBuildData(c.desc, &row);
	std::string text;
	char reason[QVANIM_CHR_REASON_LEN];
	// The statistics pointer may be null; this call does without them.
	ASSERT_EQ(romExtractQvanimChrBuildGltf(data.data(), row.headerlen, row.numframes, row.bytesperframe, row.framelen,
					  row.flags, "base:animation_x", text, nullptr, reason, sizeof(reason)),
			0);
	const json doc = json::parse(text);
	// The keyframe times and the rotations take one view each. The rotation accessor is VEC4
	// because glTF stores quaternions, although the source holds three angles.
	EXPECT_EQ(doc["bufferViews"].size(), 2u);
	EXPECT_EQ(doc["accessors"][1]["type"], "VEC4");
	EXPECT_EQ(doc["animations"][0]["samplers"].size(), 1u);
	EXPECT_EQ(doc["animations"][0]["channels"], json::parse(R"([{"sampler":0,"target":{"node":0,"path":"rotation"}}])"));
	// The documented text form.
	EXPECT_EQ(text.rfind("{\n  \"asset\": { \"version\": \"2.0\", \"generator\": \"Qorvane Vell 2 qvanim_chr semantic "
						 "extractor v4\" },\n  \"nodes\": [\n    { \"name\": \"part_000\" }\n  ],\n",
					  0),
			0u);
	EXPECT_NE(text.find("    ] } ],\n  \"extras\": { \"qv_kind\": \"animation\", \"qv_category\": \"character_animation\", "
						"\"qv_part_count\": 1, \"qv_channel_count\": 1, \"qv_anim_flags\": 0, \"qv_repeat_ranges\": [], "
						"\"qv_cut_skip_frames\": [] }\n}\n"),
			std::string::npos);
}

TEST(QvanimChrGltf, BuildFailuresGiveTheirReasons)
{
	// Header bytes and table values that must be refused, with the exact reason. A lone 0x10
	// descriptor needs 96 bits a frame, while 8 bytes offer 64. In the second case part 0 is only
	// its flag byte, so part 1 starts at offset 1. In the fourth, the cut-skip tail uses up the
	// whole header.
	struct Fail {
		std::vector<uint8_t> header;
		uint16_t frames, bpf;
		uint8_t flags;
		const char *reason;
	} const fails[] = {
		{ { 0x02, 0, 0 }, 1, 4, 0, "part header overflow at part=0 flags=0x02 offset=0 header_len=3" },
		{ { 0x10, 0x01, 0 }, 1, 30, 0, "part header overflow at part=1 flags=0x01 offset=1 header_len=3" },
		{ {}, 1, 4, 0, "no animation part descriptors" },
		{ { 0xFF, 0xFF }, 1, 4, 0x08, "no animation part descriptors" },
		{ { 0x10 }, 1, 8, 0, "decoded frame bits exceed table bytes: bits=96 table_bits=64" },
		{ { 0x10 }, 0, 0, 0, "decoded frame bits exceed table bytes: bits=96 table_bits=0" },
	};
	for (const Fail &f : fails) {
		std::vector<uint8_t> anim = f.header;
		// Adds zeroed frame bytes of the stated size after the header, so that the buffer is as
		// long as the arguments claim.
		anim.resize(f.header.size() + (size_t)f.frames * f.bpf, 0);
		// The old content shows that a failed build clears the text instead of leaving it for the
		// caller to write out.
		std::string text = "stale";
		char reason[QVANIM_CHR_REASON_LEN];
		EXPECT_EQ(romExtractQvanimChrBuildGltf(anim.data(), (u32)f.header.size(), f.frames, f.bpf, 16, f.flags, "base:x", text,
						  nullptr, reason, sizeof(reason)),
				-1);
		EXPECT_STREQ(reason, f.reason);
		EXPECT_TRUE(text.empty());
	}
}

TEST(QvanimChrGltf, Base64MatchesTheStandardVectors)
{
	// Lengths 0 to 6 cover each padding form twice, besides the empty input.
	const char *const vectors[][2] = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" },
		{ "foob", "Zm9vYg==" }, { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" } };
	for (const auto &v : vectors) {
		EXPECT_EQ(romExtractQvBase64((const u8 *)v[0], strlen(v[0])), v[1]);
	}
	// Bytes above 0x7F must not be sign-extended. These three split into the 6-bit values 63, 63,
	// 59, 59, which are "//77".
	const u8 high[] = { 0xFF, 0xFE, 0xFB };
	EXPECT_EQ(romExtractQvBase64(high, 3), "//77");
}

// One animation's archive.

class QvanimChrArchive : public ::testing::Test {
protected:
	// Builds a five-row segment in which only row 1 can be written; the tests refer to the rows by
	// the indices noted below.
	void SetUp() override
	{
		romtest::startBase(std::string("qvanimchr_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		ASSERT_TRUE(fsDataDirEnsure());
		m_dir = dataPath("animations");
		romtest::sh("mkdir -p '" + m_dir + "'");
		AnimSegmentBuilder b;
		b.add(AnimDesc());            // 0: nothing
		b.add(gltfCases()[5].desc);   // 1: four parts, three with channels
		AnimDesc ext = gltfCases()[0].desc;
		ext.external = true;
		b.add(ext);                   // 2: mod-replaced
		AnimDesc far = gltfCases()[0].desc;
		// Puts the data offset far beyond this small segment, so the range check must refuse the
		// row before its bytes are read.
		far.dataOverride = 0x100000;
		b.add(far);                   // 3: past the frame region
		AnimDesc bad;
		bad.parts = { part(0x10) };
		bad.frames = { { AnimPartFrame() } };
		// Four bytes are 32 bits, while the float rotation needs 96.
		bad.bytesPerFrameOverride = 4;
		b.add(bad);                   // 4: fewer frame bytes than its parts need
		const AnimSegment s = b.build();
		m_rows = s.rows;
		// Keeps the frame data up to the builder's table and then adds a zeroed tail of the full
		// table length. The extractor takes that length off the segment size to find the end of
		// the frame region.
		m_seg.assign(s.bytes.begin(), s.bytes.begin() + (long)s.tableOffset);
		m_seg.resize(m_seg.size() + QVANIM_CHR_TABLE_LEN, 0);
	}
	// Hands the extractor the row straight from m_rows, so the zeroed table in the segment does
	// not matter here. The result is 1 for written, 0 for skipped and -1 for failed.
	s32 emit(s32 index, s32 force = 0)
	{
		const AnimRow &r = m_rows[(size_t)index];
		animtableentry e = { r.numframes, r.bytesperframe, r.data, r.headerlen, r.framelen, r.flags };
		return romExtractQvanimChrEmitOne(index, &e, m_seg.data(), (u32)m_seg.size(), m_dir.c_str(), force);
	}
	// Derives the file name through the catalog id, so the tests follow the id naming and do not
	// repeat it.
	std::string archive(s32 index)
	{
		char id[160], file[160];
		catalogReadableAnimationId(index, "character", id, sizeof(id));
		fsIdToFileName(id, file, sizeof(file));
		return m_dir + "/" + file + ".qvanim";
	}
	std::string m_dir;
	std::vector<AnimRow> m_rows;
	std::vector<uint8_t> m_seg;
};

TEST_F(QvanimChrArchive, MembersManifestDescriptorAndProbe)
{
	ASSERT_EQ(emit(1), 1);
	const std::string path = archive(1);
	char err[256] = "";
	EXPECT_EQ(assetArchiveValidateFile(path.c_str(), ASSET_ARCHIVE_VALIDATE_RELEASE, err, sizeof(err)), 0) << err;
	std::string out;
	EXPECT_EQ(romtest::sh(romtest::python3() + " '" + romtest::sourceDir() + "/tests/fixtures/typed_archive_check.py' '" +
						  path + "' 2>&1",
						  &out),
			0)
			<< out;
	EXPECT_EQ(romtest::sh("unzip -tq '" + path + "'"), 0);
	// The reader takes the archive itself here and compares it with the same expectation as the
	// plain glTF text of case 5.
	EXPECT_EQ(gltfCheck(path, &gltfCases()[5].expect), "ok\n");

	// The manifest is returned as undecoded text because its exact layout is compared below, not
	// just its values.
	romtest::sh(romtest::python3() + " -c \"import json,sys,zipfile\n"
								   "z=zipfile.ZipFile(sys.argv[1])\n"
								   "print(json.dumps({'members':sorted(z.namelist()),'ini':z.read('animation.ini').decode(),"
								   "'manifest':z.read('_meta/manifest.json').decode(),'size':len(z.read('animation.gltf'))}))\" '" +
					path + "'",
			&out);
	const json j = json::parse(out, nullptr, false);
	ASSERT_FALSE(j.is_discarded()) << out;
	for (const char *m : { "animation.ini", "_meta/manifest.json", "animation.gltf" }) {
		EXPECT_NE(std::find(j["members"].begin(), j["members"].end(), m), j["members"].end()) << m;
	}
	char id[160];
	catalogReadableAnimationId(1, "character", id, sizeof(id));
	const char *sym = loaderEnumNameForAnimEnum(1);
	// The lookup may give null, and a std::string must not be built from a null pointer.
	const std::string symbol = sym ? sym : "";
	const AnimRow &r = m_rows[1];
	const unsigned size = j["size"];
	char want[1200];
	// The size comes from the archive member and the other numbers from the builder's row, so the
	// text must agree with both.
	snprintf(want, sizeof(want),
			"{\n  \"qv_kind\": \"animation\",\n  \"qv_schema_version\": 4,\n  \"id\": \"%s\",\n"
			"  \"category\": \"character_animation\",\n  \"animation\": \"animation.gltf\",\n"
			"  \"runtime_source\": \"animation.gltf\",\n  \"frame_count\": %u,\n  \"bytes_per_frame\": %u,\n"
			"  \"header_len\": %u,\n  \"animation_size\": %u,\n  \"framelen\": 16,\n  \"flags\": 0,\n"
			"  \"source_index\": 1,\n  \"source_offset\": %u,\n  \"source_symbol\": \"%s\"\n}\n",
			id, r.numframes, r.bytesperframe, r.headerlen, size, r.data, symbol.c_str());
	EXPECT_EQ(j["manifest"], want);
	snprintf(want, sizeof(want),
			"[animation]\ncatalog_id = %s\ncategory = character_animation\nanimation_file = animation.gltf\n"
			"frame_count = %u\nbytes_per_frame = %u\nheader_len = %u\nanimation_size = %u\nframelen = 16\nflags = 0\n"
			"source_index = 1\nsource_offset = %u\nsource_symbol = %s\n",
			id, r.numframes, r.bytesperframe, r.headerlen, size, r.data, symbol.c_str());
	EXPECT_EQ(j["ini"], want);

	// Current: skipped; forced: written again.
	EXPECT_EQ(emit(1), 0);
	EXPECT_EQ(emit(1, 1), 1);
	// An earlier generator's archive is rewritten.
	const std::string man = "{ \"qv_schema_version\": 4, \"animation\": \"animation.gltf\" }\n";
	const std::string old = "{ \"asset\": { \"generator\": \"Qorvane Vell 2 qvanim_chr semantic extractor v3\" } }\n";
	// The manifest already has schema version 4, so only the generator name inside the glTF tells
	// that this archive is old. A probe that read the manifest alone would keep it.
	const QvArchiveMember m[] = { { "animation.gltf", old.data(), (u32)old.size(), "animation" } };
	ASSERT_EQ(romExtractQvWriteArchive("T", path.c_str(), "animation", id, "t", "t", 0, "", "animation.ini", "[a]\n", 4,
					  man.data(), (u32)man.size(), m, 1, "t"),
			1);
	// Written without force, so the probe must have turned the old archive down.
	EXPECT_EQ(emit(1), 1);
	// Without an expectation the reader's verdict rests on the file alone, which is enough to show
	// that the stub was replaced.
	EXPECT_EQ(gltfCheck(path, nullptr), "ok\n");
}

TEST_F(QvanimChrArchive, SkipsAndFailuresLogTheirLines)
{
	char id[160];
	catalogReadableAnimationId(4, "character", id, sizeof(id));
	const char *sym4 = loaderEnumNameForAnimEnum(4);
	// The figures follow from row 4: three floats are 96 bits per frame, and 4 bytes per frame are
	// 32 table bits. The build stops before any output, so the channel and buffer counts stay 0.
	const std::string badLine =
			"LOUDFAIL.EXTRACT.QVANIM_CHR: failed to build GLTF animation payload for anim_idx=4 sym=" +
			std::string(sym4 && sym4[0] ? sym4 : "(unnamed)") +
			" reason=\"decoded frame bits exceed table bytes: bits=96 table_bits=32\" frames=1 bytesperframe=4 headerlen=1 "
			"descriptor_header_len=1 framelen=16 anim_flags=0x00 repeat_ranges=0 cut_skips=0 part_count=1 channel_count=0 "
			"bits_per_frame=96 table_bits=32 fields={pos_angle:0,s16_t:0,s32_t:0,s16_r:0,f32_r:1,camera:0,scale:0} bin_len=0 "
			"b64_len=0";
	char farLine[300];
	const AnimRow &far = m_rows[3];
	// The length is the header plus two frames, and the frame region is the segment without its
	// table. Both are computed here because they depend on what the builder laid out.
	snprintf(farLine, sizeof(farLine),
			"LOUDFAIL.EXTRACT.QVANIM_CHR: anim_idx=3 byte range overflow: data=0x100000 + len=0x%x > frame_region=0x%x "
			"(numframes=2 bytesperframe=%u headerlen=1)",
			(unsigned)(far.headerlen + 2 * far.bytesperframe), (unsigned)(m_seg.size() - QVANIM_CHR_TABLE_LEN),
			far.bytesperframe);
	struct Case {
		s32 index, want;
		std::string line; // empty: nothing logged
	} const cases[] = {
		{ 0, 0, "" },
		{ 2, 0, "romextract qvanim_chr: anim_idx=2 marked mod-override (data=0xffffffff); skipping -- boot order regression?" },
		{ 3, -1, farLine },
		{ 4, -1, badLine },
	};
	for (const Case &c : cases) {
		// A new mark for each case keeps the lines of earlier cases out of the match.
		LogMark mark;
		EXPECT_EQ(emit(c.index), c.want) << c.index;
		const auto lines = mark.matching("anim_idx=");
		if (c.line.empty()) {
			EXPECT_TRUE(lines.empty()) << c.index;
		} else {
			ASSERT_EQ(lines.size(), 1u) << c.index;
			// The log ring keeps the start of a long line.
			EXPECT_TRUE(lines[0].size() >= 120 || lines[0] == c.line) << lines[0];
			// Compares only as many characters as the log kept, so a shortened line must still be
			// an exact start of the expected one.
			EXPECT_EQ(c.line.compare(0, lines[0].size(), lines[0]), 0) << lines[0];
		}
		// Neither a skip nor a failure may leave an archive behind, since a later start would
		// probe it.
		EXPECT_FALSE(romtest::exists(archive(c.index))) << c.index;
	}
}

TEST_F(QvanimChrArchive, RunCountsTheSegmentAndRefusesBadTables)
{
	romfile *seg = romdataGetSeg("animations");
	ASSERT_NE(seg, nullptr);
	// The segment record belongs to the program and is about to point into a local vector. It is
	// copied here and put back at the end, so that no dangling pointer stays behind.
	const romfile saved = *seg;
	// The table in native order, as the import leaves it.
	std::vector<u8> bytes = m_seg;
	const size_t table = bytes.size() - QVANIM_CHR_TABLE_LEN;
	const u32 count = (u32)m_rows.size();
	// The table starts with a 32-bit count, followed by 12-byte entries from offset 4.
	memcpy(&bytes[table], &count, 4);
	for (size_t i = 0; i < m_rows.size(); i++) {
		const AnimRow &r = m_rows[i];
		const animtableentry e = { r.numframes, r.bytesperframe, r.data, r.headerlen, r.framelen, r.flags };
		memcpy(&bytes[table + 4 + i * 12], &e, 12);
	}
	// Counts the named rows with the extractor's own lookup, so the expected total does not depend
	// on the contents of the enum table.
	int named = 0;
	for (u32 i = 0; i < count; i++) {
		const char *sym = loaderEnumNameForAnimEnum((s32)i);
		named += sym && sym[0] ? 1 : 0;
	}
	seg->data = bytes.data();
	seg->size = (u32)bytes.size();
	LogMark mark;
	// The result is the number of archives written, even though two rows fail in the same run.
	EXPECT_EQ(romExtractAllQvanimChr(0), 1);
	EXPECT_EQ(romExtractAllQvanimChr(0), 0);
	const auto runs = mark.matching("romextract qvanim_chr: written=");
	ASSERT_EQ(runs.size(), 2u);
	const std::string tail = " total=5 named=" + std::to_string(named) + " (anim_chr lump emitted to ";
	// Row 1 is written, the empty and the mod-replaced rows are skipped, and rows 3 and 4 fail. In
	// the second run row 1 moves to the skipped ones, while the failures are tried and counted
	// again.
	EXPECT_NE(runs[0].find("written=1 skipped=2 failed=2" + tail), std::string::npos) << runs[0];
	EXPECT_NE(runs[1].find("written=0 skipped=3 failed=2" + tail), std::string::npos) << runs[1];

	// One more than the table can hold: 1207 entries of 12 bytes and the count take 14488 of its
	// 14496 bytes, which leaves no room for another.
	const u32 tooMany = QVANIM_CHR_MAX_ANIMS + 1;
	memcpy(&bytes[table], &tooMany, 4);
	struct Bad {
		u8 *data;
		u32 size;
		// A bad table or size gives -1, but a segment that is not loaded gives 0, since that is a
		// normal state and not a failure.
		s32 want;
		const char *line;
	} const bads[] = {
		{ bytes.data(), (u32)bytes.size(), -1,
			"LOUDFAIL.EXTRACT.QVANIM_CHR: anim_count=1208 exceeds table capacity=1207 (table_tail=0x38a0 bytes)" },
		{ bytes.data() + 16, QVANIM_CHR_TABLE_LEN, -1,
			"LOUDFAIL.EXTRACT.QVANIM_CHR: animations segment too small (size=14496, expected > 0x38a0)" },
		{ nullptr, 0, 0,
			"romextract qvanim_chr: \"animations\" segment not loaded (server build or pre-romdata-init); skipping" },
	};
	// Each case replaces both the pointer and the size. The oversized count written above stays in
	// the buffer, so the first case must be refused for it.
	for (const Bad &b : bads) {
		LogMark m;
		seg->data = b.data;
		seg->size = b.size;
		EXPECT_EQ(romExtractAllQvanimChr(0), b.want);
		EXPECT_EQ(m.matching(b.line).size(), 1u) << b.line;
	}
	*seg = saved;
}

} // namespace
