/*
 * Mod music sequences: compiled bytes of the event kinds, the loop and tick
 * rules, the division line, sibling paths, the reference compiler's bytes
 * and the 32 private track numbers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "asset_source_debug.h"
#include "assetcatalog.h"
#include "assetcatalog_load.h"
#include "log_fixture.h"
#include "modsequence.h"
#include "system.h"
#include "../romimport/romimport_test_util.h"

namespace {

using Bytes = std::vector<u8>;

/* The compiled sequence of a JSON text with division 96, or empty on failure. */
Bytes compile(const std::string &json, u32 division = 96)
{
	u32 size = 0;
	// The division is passed beside the JSON because the events do not hold it. On success the
	// caller owns the returned buffer.
	u8 *seq = modSequenceCompileFromText(json.data(), (u32)json.size(), division, &size, nullptr);
	if (!seq) {
		// An empty vector can stand for a refusal because a compiled sequence starts with a
		// 68-byte header and so has bytes of its own.
		return {};
	}
	// The bytes are copied before the buffer is freed, so the tests can return or abort early
	// without leaking it.
	Bytes out(seq, seq + size);
	sysMemFree(seq);
	return out;
}

/* Only track 0's data (the sequence must put it first). */
Bytes track0(const Bytes &seq)
{
	// 68 is 16 track offsets of 4 bytes plus the 4-byte division. Everything after it is returned,
	// so the result is track 0 alone only when the source has no events on other tracks.
	return seq.size() > 68 ? Bytes(seq.begin() + 68, seq.end()) : Bytes{};
}

// Wraps comma-separated event objects in the top-level object the compiler reads. The body goes in
// as it stands, so it can also carry broken entries, and an empty body gives an empty array.
std::string events(const std::string &body)
{
	return "{\"events\": [" + body + "]}";
}

// One source and the exact bytes its track 0 must have, with the header left out.
struct ByteCase {
	const char *name;
	const char *events;
	Bytes track;
};

TEST(ModSequenceCompile, EventKindsWriteTheirBytes)
{
	// Deltas and durations are written 7 bits a byte, high part first, with bit 7 set on all but
	// the last: 200 = 1 * 128 + 72 gives 81 48. Tempo is three bytes, high first: 500000 is 07 a1
	// 20. The loop end's last four bytes hold 14, the 5 bytes of the loop start plus the 9 of the
	// loop end itself.
	const ByteCase cases[] = {
		{ "delta 0 and end", R"({"tick":0,"track":0,"type":"track_end"})", { 0x00, 0xff, 0x2f } },
		{ "delta 128 is two bytes", R"({"tick":128,"track":0,"type":"track_end"})", { 0x81, 0x00, 0xff, 0x2f } },
		{ "delta 2^21 is four bytes", R"({"tick":2097152,"track":0,"type":"track_end"})",
				{ 0x81, 0x80, 0x80, 0x00, 0xff, 0x2f } },
		{ "program change has one data byte",
				R"({"tick":0,"track":0,"type":"midi","status":195,"byte1":5,"byte2":9},{"tick":0,"track":0,"type":"track_end"})",
				{ 0x00, 0xc3, 0x05, 0x00, 0xff, 0x2f } },
		{ "note-on writes its duration",
				R"({"tick":0,"track":0,"type":"midi","status":147,"byte1":60,"byte2":100,"duration":200},{"tick":0,"track":0,"type":"track_end"})",
				{ 0x00, 0x93, 0x3c, 0x64, 0x81, 0x48, 0x00, 0xff, 0x2f } },
		{ "status keeps its low 8 bits",
				R"({"tick":0,"track":0,"type":"midi","status":384,"byte1":1,"byte2":2},{"tick":0,"track":0,"type":"track_end"})",
				{ 0x00, 0x80, 0x01, 0x02, 0x00, 0xff, 0x2f } },
		{ "tempo has no length byte",
				R"({"tick":0,"track":0,"type":"tempo","tempo_us":500000},{"tick":0,"track":0,"type":"track_end"})",
				{ 0x00, 0xff, 0x51, 0x07, 0xa1, 0x20, 0x00, 0xff, 0x2f } },
		{ "loop start and end",
				R"({"tick":0,"track":0,"type":"loop_start","loop_count":255},{"tick":0,"track":0,"type":"loop_end"},{"tick":0,"track":0,"type":"track_end"})",
				{ 0x00, 0xff, 0x2e, 0x00, 0xff, 0x00, 0xff, 0x2d, 0xff, 0xff, 0x00, 0x00, 0x00, 0x0e, 0x00, 0xff, 0x2f } },
		{ "track_end closes an open loop with 255",
				R"({"tick":0,"track":0,"type":"loop_start","loop_count":2},{"tick":0,"track":0,"type":"track_end"})",
				{ 0x00, 0xff, 0x2e, 0x00, 0x02, 0x00, 0xff, 0x2d, 0xff, 0xff, 0x00, 0x00, 0x00, 0x0e, 0xff, 0x2f } },
		{ "a track left open is closed",
				R"({"tick":10,"track":0,"type":"tempo","tempo_us":1})", { 0x0a, 0xff, 0x51, 0x00, 0x00, 0x01, 0x00, 0xff, 0x2f } },
	};
	for (const ByteCase &c : cases) {
		Bytes seq = compile(events(c.events));
		// A refused source stops the test here with the case's name, instead of showing up as a
		// puzzling byte difference.
		ASSERT_FALSE(seq.empty()) << c.name;
		EXPECT_EQ(c.track, track0(seq)) << c.name;
	}
}

TEST(ModSequenceCompile, RefusedSources)
{
	// 17 loop starts on one track with none closed, one more than the nesting limit. The comma is
	// left out before the first so that the JSON stays valid.
	std::string loops;
	for (int i = 0; i < 17; i++) {
		loops += std::string(i ? "," : "") + R"({"tick":0,"track":0,"type":"loop_start","loop_count":1})";
	}
	// The same source at exactly the limit. It must compile, which shows that the 17th loop is
	// refused for its depth and not because the loops are left open.
	std::string sixteen;
	for (int i = 0; i < 16; i++) {
		sixteen += std::string(i ? "," : "") + R"({"tick":0,"track":0,"type":"loop_start","loop_count":1})";
	}
	const struct {
		const char *name;
		std::string json;
	} cases[] = {
		{ "ticks out of order on track 2",
				events(R"({"tick":0,"track":2,"type":"track_end"},{"tick":96,"track":2,"type":"track_end"},{"tick":48,"track":2,"type":"track_end"})") },
		{ "17th nested loop", events(loops + R"(,{"tick":0,"track":0,"type":"track_end"})") },
		{ "loop_end count 300",
				events(R"({"tick":0,"track":0,"type":"loop_start"},{"tick":0,"track":0,"type":"loop_end","loop_count":300},{"tick":0,"track":0,"type":"track_end"})") },
		{ "loop_end with no loop open", events(R"({"tick":0,"track":0,"type":"loop_end"})") },
		{ "loop_start count 65536",
				events(R"({"tick":0,"track":0,"type":"loop_start","loop_count":65536},{"tick":0,"track":0,"type":"track_end"})") },
		{ "loop left open without track_end", events(R"({"tick":0,"track":0,"type":"loop_start"})") },
		{ "tempo 2^24", events(R"({"tick":0,"track":0,"type":"tempo","tempo_us":16777216})") },
		{ "status without bit 7", events(R"({"tick":0,"track":0,"type":"midi","status":64})") },
		{ "unknown type", events(R"({"tick":0,"track":0,"type":"noise"})") },
		{ "type too long", events(R"({"tick":0,"track":0,"type":"sequence_end_long"})") },
		{ "track 16", events(R"({"tick":0,"track":16,"type":"track_end"})") },
		{ "missing tick", events(R"({"track":0,"type":"track_end"})") },
		{ "tick 1.5", events(R"({"tick":1.5,"track":0,"type":"track_end"})") },
		{ "tick as a string", events(R"({"tick":"1","track":0,"type":"track_end"})") },
		{ "no events", events("") },
		{ "no events member", R"({"evts": []})" },
		{ "events not an array", R"({"events": {}})" },
		{ "key only inside a nested object", R"({"x": {"events": [{"tick":0,"track":0,"type":"track_end"}]}})" },
	};
	// Only the refusal is seen, not its reason, so a new case should break a single rule and be
	// valid otherwise.
	for (const auto &c : cases) {
		EXPECT_TRUE(compile(c.json).empty()) << c.name;
	}
	// The track_end closes all 16 open loops, so this source needs no loop_end.
	EXPECT_FALSE(compile(events(sixteen + R"(,{"tick":0,"track":0,"type":"track_end"})")).empty()) << "16 loops fit";
	EXPECT_TRUE(compile(events(R"({"tick":0,"track":0,"type":"track_end"})"), 0).empty()) << "division 0";
	// 32767 is the largest division that fits in 15 bits; 0 and 32768 are the first values outside
	// the range on either side.
	EXPECT_TRUE(compile(events(R"({"tick":0,"track":0,"type":"track_end"})"), 32768).empty()) << "division 32768";
}

TEST(ModSequenceCompile, LayoutOffsetsTracksAndWalkStopsAtNonObject)
{
	// Track 3 comes before track 1 in the source, yet the data is laid out by track number. The
	// bare 7 ends the walk, so the valid track 0 event after it is lost without failing the
	// compile.
	Bytes seq = compile(events(R"({"tick":0,"track":3,"type":"track_end"},{"tick":5,"track":1,"type":"track_end"}, 7,
			{"tick":0,"track":0,"type":"track_end"})"),
			480);
	// Two tracks of 3 bytes each. This has to abort on a mismatch, because be32 below indexes the
	// vector without a bounds check.
	ASSERT_EQ(68u + 3 + 3, seq.size());
	auto be32 = [&](size_t at) { return (u32)seq[at] << 24 | (u32)seq[at + 1] << 16 | (u32)seq[at + 2] << 8 | seq[at + 3]; };
	EXPECT_EQ(0u, be32(0)) << "track 0 came after the non-object and was not read";
	EXPECT_EQ(68u, be32(4));
	// Track n's offset is at byte 4 * n, and 0 marks a track with no data. Track 2 has no events,
	// while track 3 starts at 68 + 3 = 71.
	EXPECT_EQ(0u, be32(8));
	EXPECT_EQ(71u, be32(12));
	EXPECT_EQ(480u, be32(64));
	EXPECT_EQ((Bytes{ 0x05, 0xff, 0x2f, 0x00, 0xff, 0x2f }), Bytes(seq.begin() + 68, seq.end()));
}

TEST(ModSequenceCompile, DivisionLines)
{
	// The first division line decides: a bad one is not rescued by a good one after it, and a good
	// one is not spoiled by a bad one. Comment lines are skipped, the key ignores case and leading
	// blanks, hex is read, and text after the number is ignored.
	const struct {
		const char *text;
		s32 ok;
		u32 division;
	} cases[] = {
		{ "division = 0x60\n", 1, 96 },
		{ "[song]\r\n# division = 5\n; x\nname = a\n  Division=480 beats\n", 1, 480 },
		{ "division = 40000\n", 0, 0 },
		{ "division = 0\ndivision = 96\n", 0, 0 },
		{ "division = 96\ndivision = 0\n", 1, 96 },
		{ "divisions = 96\n", 0, 0 },
		{ "title = x\n", 0, 0 },
		{ "division = abc\n", 0, 0 },
	};
	for (const auto &c : cases) {
		u32 d = 0;
		EXPECT_EQ(c.ok, modSequenceParseDivision(c.text, (u32)strlen(c.text), &d)) << c.text;
		// The output is compared on success only; what a refusal leaves in it is not part of this
		// test.
		if (c.ok) {
			EXPECT_EQ(c.division, d) << c.text;
		}
	}
}

TEST(ModSequenceCompile, SiblingPaths)
{
	// With "::" the whole path inside the archive is replaced, folders included, so the sibling is
	// at the archive's root. Otherwise only the part after the last slash or backslash changes.
	const struct {
		const char *path;
		const char *sibling;
	} cases[] = {
		{ "pack.qvmod::music/theme/track.json", "pack.qvmod::sequence.json" },
		{ "mods/a/music/track.bin", "mods/a/music/sequence.json" },
		{ "mods\\a\\track.bin", "mods\\a\\sequence.json" },
		{ "track.bin", "sequence.json" },
	};
	char out[1100];
	for (const auto &c : cases) {
		ASSERT_EQ(1, modSequenceSiblingPath(c.path, "sequence.json", out, sizeof(out))) << c.path;
		EXPECT_STREQ(c.sibling, out);
	}
	// The folder part is 1021 characters and "sequence.json" adds 13, 1034 in all. That would fit
	// in the 1100 bytes of out, so the refusal comes from the function's own limit and not from
	// the buffer size.
	std::string longPath(1020, 'a');
	longPath += "/x";
	EXPECT_EQ(0, modSequenceSiblingPath(longPath.c_str(), "sequence.json", out, sizeof(out))) << "1025 characters or more";
}

/* The reference compiler in python gives the same bytes for a mixed source. */
TEST(ModSequenceCompile, BytesEqualTheReferenceCompiler)
{
	std::string body;
	// A fixed seed and wrapping 32-bit arithmetic give the same kind of mixed source on every run,
	// so a difference can be reproduced.
	u32 seed = 12345;
	auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
	for (int track = 0; track < 16; track += 3) {
		u32 tick = 0;
		// Each track opens a loop at tick 0 that stays open through its 40 events, so the loop
		// end's distance spans long and varied data.
		body += std::string(body.empty() ? "" : ",") + "{\"tick\":0,\"track\":" + std::to_string(track)
				+ ",\"type\":\"loop_start\",\"loop_count\":" + std::to_string(next() % 300) + "}";
		for (int i = 0; i < 40; i++) {
			// The tick can stay or grow but not fall, which keeps the order rule within the track.
			tick += next() % 300;
			u32 kind = next() % 4;
			body += ",{\"tick\":" + std::to_string(tick) + ",\"track\":" + std::to_string(track);
			if (kind == 0) {
				// At most 65535 * 97 = 6356895, below the 2^24 at which a tempo is refused.
				body += ",\"type\":\"tempo\",\"tempo_us\":" + std::to_string(next() * 97);
			} else {
				const u32 statuses[] = { 0x90, 0xc0, 0xd0, 0xb0 };
				// The track goes into the low four bits, as in 0xc0 | 3 = 0xc3. The order in which
				// the next() calls of this expression run does not matter, since both compilers
				// read the same finished text.
				body += ",\"type\":\"midi\",\"status\":" + std::to_string(statuses[kind] | (track & 15))
						+ ",\"byte1\":" + std::to_string(next() % 128) + ",\"byte2\":" + std::to_string(next() % 128)
						+ ",\"duration\":" + std::to_string(next() * 3);
			}
			body += "}";
		}
		// Even tracks end with the loop still open, so track_end has to close it. Odd tracks close
		// the loop but have no track_end, so the compiler has to add the end. Both automatic
		// endings are compared this way.
		if (track % 2 == 0) {
			body += ",{\"tick\":" + std::to_string(tick + 1) + ",\"track\":" + std::to_string(track) + ",\"type\":\"track_end\"}";
		} else {
			body += ",{\"tick\":" + std::to_string(tick) + ",\"track\":" + std::to_string(track) + ",\"type\":\"loop_end\"}";
		}
	}
	std::string json = events(body);
	Bytes ours = compile(json, 192);
	// Without this, two failed compiles could pass as equal empty results.
	ASSERT_FALSE(ours.empty());

	// mkdtemp writes the chosen name over the X characters, so this must be a writable array and
	// not a pointer to a literal.
	char dir[] = "/tmp/qv_seqref_XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	std::string in = std::string(dir) + "/sequence.json";
	std::string outPath = std::string(dir) + "/ref.bin";
	// The temporary stream is closed at the end of this statement, so the text is on disk before
	// the script reads it.
	std::ofstream(in) << json;
	// The 192 here must match the division given to compile above, since it is written into the
	// header.
	std::string cmd = "python3 " QV_FIXTURES_DIR "/seqcompile.py " + in + " 192 " + outPath;
	ASSERT_EQ(0, system(cmd.c_str()));
	std::ifstream f(outPath, std::ios::binary);
	// The extra parentheses keep this from being parsed as a function declaration.
	Bytes ref((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	EXPECT_EQ(ref, ours);
	// The files go first because rmdir removes only an empty directory.
	std::remove(in.c_str());
	std::remove(outPath.c_str());
	rmdir(dir);
}

// The catalog and the slot table are shared by the whole process, so both are reset before a test
// and the slots again after it.
class ModSequenceVirtual : public ::testing::Test {
protected:
	void SetUp() override
	{
		assetCatalogClear();
		assetCatalogInit();
		modSequenceResetForTest();
	}
	void TearDown() override { modSequenceResetForTest(); }
};

TEST_F(ModSequenceVirtual, SlotsFillOnceAndTheThirtyThirdGetsNone)
{
	char id[32];
	// All 33 songs are registered first, so the last one is refused for want of a slot and not for
	// being unknown.
	for (s32 i = 0; i < 33; i++) {
		snprintf(id, sizeof(id), "mod:song%d", i);
		assetCatalogRegisterAudio(id, 0, id, 1, 0, "");
	}
	LogMark mark;
	for (s32 i = 0; i < 32; i++) {
		snprintf(id, sizeof(id), "mod:song%d", i);
		// Slots are given in the order of asking, and the track number is 0x4000 plus the slot.
		ASSERT_EQ(0x4000 + i, modSequenceVirtualTrackForCatalogId(id));
	}
	EXPECT_EQ(0x4005, modSequenceVirtualTrackForCatalogId("mod:song5")) << "an id keeps its slot";
	// Still one message after two lookups: the second finds the existing slot and assigns nothing.
	EXPECT_EQ(1u, mark.count("CATALOG: music 'mod:song5' assigned private sequence slot 5"));
	EXPECT_EQ(-1, modSequenceVirtualTrackForCatalogId("mod:song32"));
	EXPECT_EQ(1u, mark.count("CATALOG: music 'mod:song32' could not get a private sequence slot"));
	// The last valid number is 0x4000 + 31 = 0x401f; the numbers just outside the range on both
	// sides must give no id.
	EXPECT_STREQ("mod:song31", modSequenceVirtualTrackId(0x401f));
	EXPECT_EQ(nullptr, modSequenceVirtualTrackId(0x4020));
	EXPECT_EQ(nullptr, modSequenceVirtualTrackId(0x3fff));
	EXPECT_TRUE(modSequenceIsVirtualTrack(0x4000));
	EXPECT_EQ(31, modSequenceVirtualIndex(0x401f));
	EXPECT_EQ(-1, modSequenceVirtualIndex(0x4020));
}

TEST_F(ModSequenceVirtual, OnlyMusicWithoutAFileGetsASlot)
{
	// Each entry misses one condition: this one is music but names a file, the next has no file
	// but is not music.
	assetCatalogRegisterAudio("mod:file", 0, "file", 1, 0, "music/a.ogg");
	assetCatalogRegisterAudio("mod:sfx", 0, "sfx", 0, 0, "");
	EXPECT_EQ(-1, modSequenceVirtualTrackForCatalogId("mod:file"));
	EXPECT_EQ(-1, modSequenceVirtualTrackForCatalogId("mod:sfx"));
	EXPECT_EQ(-1, modSequenceVirtualTrackForCatalogId("mod:absent"));
	EXPECT_EQ(-1, modSequenceVirtualTrackForCatalogId(""));
	EXPECT_EQ(-1, modSequenceVirtualTrackForCatalogId(nullptr));
	// Slot 0 would be the first one handed out, so an empty slot 0 shows that the refused lookups
	// used nothing up.
	EXPECT_EQ(nullptr, modSequenceVirtualTrackId(0x4000)) << "no slot was taken";
}

// Runs the loader against real files in a base directory named after the running test, so files
// from one test cannot satisfy another.
class ModSequenceLoad : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		assetSourceDebugSetOnlyType(0);
		base = romtest::startBase(std::string("modseq_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
		modSequenceResetForTest();
	}
	void TearDown() override
	{
		assetCatalogInit();
		modSequenceResetForTest();
	}
	void write(const std::string &rel, const std::string &text)
	{
		// The parent folders are made first, because ofstream does not create them and would fail
		// without a message.
		romtest::sh("mkdir -p \"$(dirname '" + base + "/" + rel + "')\"");
		std::ofstream(base + "/" + rel, std::ios::binary) << text;
	}
};

TEST_F(ModSequenceLoad, PublicSourceCompilesFromTheSiblings)
{
	const std::string json = events(R"({"tick":0,"track":1,"type":"tempo","tempo_us":500000},{"tick":4,"track":1,"type":"track_end"})");
	write("mods/m/music/song/sequence.json", json);
	write("mods/m/music/song/sequence.mid", "MThd");
	write("mods/m/music/song/music.ini", "[song]\ndivision = 0x60\n");
	// track.json itself is not written; its path only tells the loader which folder to search for
	// the siblings.
	assetCatalogRegisterAudio("mod:song", 12, "song", 1, 0, "mods/m/music/song/track.json");
	catalogLoadInit();
	LogMark mark;
	u32 size = 0;
	u8 *seq = (u8 *)modSequenceLoad(12, &size);
	ASSERT_NE(nullptr, seq);
	EXPECT_EQ(compile(json, 96), Bytes(seq, seq + size));
	sysMemFree(seq);
	// 77 bytes are the 68-byte header, 6 for the tempo event with its delta, and 3 for the track
	// end.
	EXPECT_EQ(1u, mark.count("CATALOG: music sequence 12 -> public sequence source mid=\"mods/m/music/song/sequence.mid\" "
							 "events=\"mods/m/music/song/sequence.json\" (2 events, 77 bytes)"));
}

/* A song archive in the exported layout, its siblings at the archive's root as the program reads them: the sequence the
 * track's start gets is byte for byte the python reference compiler's for the same events and division. */
TEST_F(ModSequenceLoad, ArchiveSourceGivesTheReferenceCompilersBytes)
{
	// Track 5 starts at tick 10 after track 0 has reached 200, which is allowed because the order
	// is checked within a track. It ends with sequence_end instead of track_end.
	const std::string json = R"({"events": [{"tick":0,"track":0,"type":"tempo","tempo_us":500000},)"
							 R"({"tick":0,"track":0,"type":"midi","status":144,"byte1":60,"byte2":100,"duration":96},)"
							 R"({"tick":96,"track":0,"type":"loop_start","loop_count":3},)"
							 R"({"tick":192,"track":0,"type":"loop_end"},{"tick":200,"track":0,"type":"track_end"},)"
							 R"({"tick":10,"track":5,"type":"midi","status":195,"byte1":7},)"
							 R"({"tick":300,"track":5,"type":"sequence_end"}]})";
	write("src/sequence.json", json);
	write("src/sequence.mid", "MThd");
	write("src/music.ini", "[music]\ncatalog_id = mod:song\ncategory = music\nfile_path = sequence.mid\ndivision = 96\n");
	romtest::sh("mkdir -p '" + base + "/mods/m/audio/music' && cd '" + base + "/src' && python3 -c \"import zipfile; "
		"z = zipfile.ZipFile('../mods/m/audio/music/theme.qvsong', 'w'); "
		"[z.write(n, n) for n in ('music.ini', 'sequence.mid', 'sequence.json')]\"");
	// The 96 must equal the division in music.ini, which is where the loader takes its value from.
	ASSERT_EQ(0, system(("python3 " QV_FIXTURES_DIR "/seqcompile.py '" + base + "/src/sequence.json' 96 '" + base
		+ "/ref.bin'").c_str()));
	std::ifstream f(base + "/ref.bin", std::ios::binary);
	const Bytes ref((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	// More than a bare header is required, so that an empty or cut reference file cannot serve as
	// the expected result.
	ASSERT_GT(ref.size(), 68u);
	assetCatalogRegisterAudio("mod:song", 12, "song", 1, 0, "mods/m/audio/music/theme.qvsong::sequence.mid");
	catalogLoadInit();
	LogMark mark;
	u32 size = 0;
	u8 *seq = (u8 *)modSequenceLoad(12, &size);
	ASSERT_NE(nullptr, seq);
	EXPECT_EQ(ref, Bytes(seq, seq + size));
	sysMemFree(seq);
	const std::string line = "CATALOG: music sequence 12 -> public sequence source "
							 "mid=\"mods/m/audio/music/theme.qvsong::sequence.mid\" "
							 "events=\"mods/m/audio/music/theme.qvsong::sequence.json\" (7 events, "
		+ std::to_string(ref.size()) + " bytes)";
	EXPECT_EQ(1u, mark.count(line.c_str()));
}

TEST_F(ModSequenceLoad, BrokenSourceFallsBackToTheLegacyFile)
{
	// The siblings and the division are all good; only the empty event list makes the compile
	// fail, which leads to the fallback.
	write("mods/m/music/song/sequence.json", events(""));
	write("mods/m/music/song/sequence.mid", "MThd");
	write("mods/m/music/song/music.ini", "division = 96\n");
	// The legacy file is named by the sequence number in four hex digits: 12 is 000c.
	write("sequences/000c.bin", "LEGACY");
	assetCatalogRegisterAudio("mod:song", 12, "song", 1, 0, "mods/m/music/song/track.json");
	catalogLoadInit();
	LogMark mark;
	// The counter may already hold fallbacks from earlier tests, so only its growth is checked.
	const s32 before = assetFallbackCountFor(ASSET_MUSIC);
	u32 size = 0;
	char *seq = (char *)modSequenceLoad(12, &size);
	ASSERT_NE(nullptr, seq);
	EXPECT_EQ("LEGACY", std::string(seq, size));
	sysMemFree(seq);
	EXPECT_EQ(1u, mark.count("LOUDFAIL.FALLBACK: music sequence 12 public source compile failed -> legacy sequence"));
	EXPECT_EQ(1u, mark.count("mod: loaded external sequence 000c"));
	EXPECT_EQ(before + 1, assetFallbackCountFor(ASSET_MUSIC));
	// size still holds 6 from the load above, so the check after this one shows that a failed load
	// sets it to 0.
	EXPECT_EQ(nullptr, modSequenceLoad(13, &size)) << "no file for 000d";
	EXPECT_EQ(0u, size);
}

TEST_F(ModSequenceLoad, NoSequenceSourceWithoutTheMidiSiblingOrForAudioFiles)
{
	write("mods/m/a/sequence.json", events(R"({"tick":0,"track":0,"type":"track_end"})"));
	write("mods/m/a/music.ini", "division = 96\n");
	assetCatalogRegisterAudio("mod:a", 20, "a", 1, 0, "mods/m/a/x.json");
	catalogLoadInit();
	CatalogResolveResult res = catalogResolveMusicSequence(20);
	u32 size = 0;
	EXPECT_EQ(nullptr, modSequenceCompilePublicSource(&res, 20, &size)) << "sequence.mid missing";
	// The same resolve result now compiles, so the sibling files are looked up at each call and
	// not remembered from the catalog lookup.
	write("mods/m/a/sequence.mid", "M");
	EXPECT_NE(nullptr, res.path);
	u8 *seq = modSequenceCompilePublicSource(&res, 20, &size);
	EXPECT_NE(nullptr, seq);
	sysMemFree(seq);
	CatalogResolveResult audio = res;
	// All the siblings still exist in this folder, so the ending alone causes the refusal, and the
	// capitals show that its case is ignored.
	audio.path = "mods/m/a/x.OGG";
	EXPECT_EQ(nullptr, modSequenceCompilePublicSource(&audio, 20, &size)) << "an audio ending is not a sequence source";
}

} // namespace
