// Readable catalog ids: worked examples, sound references, cuts, and the slug rules against an independent python3 reference.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assetcatalog_svc.h"
#include "catalog_readable_ids.h"

namespace {

// Checks the catalog's readable id functions by calling them on fixed inputs and comparing the
// text they write. The worked tables go through ID and call, which hand each function a
// junk-filled 128-byte buffer and return the result as a string. Mapping swaps the global sound
// table for one scope, so voice and effect references can be told apart without game data. The
// last test writes its inputs to a file, runs a python3 script over it and compares the answers
// line by line, so both sides must keep the same row order.
std::string call(s32 (*fn)(char *, s32))
{
	// A function that wrote its text without a terminator would show up as trailing X characters.
	char out[128];
	memset(out, 'X', sizeof(out));
	fn(out, sizeof(out));
	return out;
}

// The lambda captures nothing, so it converts to the plain function pointer that call takes. The
// expression must therefore return s32 and can use no local variable of the test, only out and
// size.
#define ID(expr) call([](char *out, s32 size) { return expr; })

/* Installs a sound mapping for one test. */
struct Mapping {
	std::vector<audiohaldomapping> rows;
	// Member initializers run before the constructor body, so the old table is saved before the
	// globals change.
	audiohaldomapping *savedRows = g_AudioHaldoMappings;
	s32 savedCount = g_NumAudioHaldoMappings;
	explicit Mapping(std::vector<audiohaldomapping> r) : rows(std::move(r))
	{
		g_AudioHaldoMappings = rows.data();
		g_NumAudioHaldoMappings = (s32)rows.size();
	}
	// The destructor body runs before rows is destroyed, so the globals stop pointing at the
	// vector before its memory goes.
	~Mapping()
	{
		g_AudioHaldoMappings = savedRows;
		g_NumAudioHaldoMappings = savedCount;
	}
};

// Ordinals count like spreadsheet columns: 25 is z, 26 is aa and 702 is aaa. For 1206, 1206 % 26 =
// 10 gives k, then 1206 / 26 - 1 = 45 gives t (45 % 26 = 19), then 45 / 26 - 1 = 0 gives a: "atk".
TEST(ReadableIds, WorkedExamples)
{
	// The ordinal suffix appears where a name has lost its number or has no words left.
	// SFX_80B9_THUNDER drops 80B9 and gains avsl, the letters for 32953, while ANIM_TWO_GUN_HOLD
	// keeps its words and gets no suffix. The 80 q case stops at 63 characters although the buffer
	// holds 128, so that limit belongs to the function.
	struct Case {
		std::string got, expected;
	} cases[] = {
		{ID(catalogReadableAlphaOrdinal(-1, out, size)), "unknown"},
		{ID(catalogReadableAlphaOrdinal(0, out, size)), "a"},
		{ID(catalogReadableAlphaOrdinal(25, out, size)), "z"},
		{ID(catalogReadableAlphaOrdinal(26, out, size)), "aa"},
		{ID(catalogReadableAlphaOrdinal(701, out, size)), "zz"},
		{ID(catalogReadableAlphaOrdinal(702, out, size)), "aaa"},
		{ID(catalogReadableAlphaOrdinal(1206, out, size)), "atk"},
		{ID(catalogReadableAlphaOrdinal(3502, out, size)), "eds"},
		{ID(catalogReadableSymbolSlug("ANIM_TWO_GUN_HOLD", "x", 1, out, size)), "two_gun_hold"},
		{ID(catalogReadableSymbolSlug("ANIM_0002", "unlabeled", 2, out, size)), "unlabeled_c"},
		{ID(catalogReadableSymbolSlug("SFX_80B9_THUNDER", "unlabeled", 32953, out, size)), "thunder_avsl"},
		{ID(catalogReadableSymbolSlug("FILE_CDD_GUARD", "unlabeled", 447, out, size)), "guard_qf"},
		{ID(catalogReadableSymbolSlug(nullptr, "stage", 400, out, size)), "stage_ok"},
		{ID(catalogReadableSymbolSlug(nullptr, "", 0, out, size)), "unlabeled_a"},
		{ID(catalogReadableAnimationId(1, "unlabeled", out, size)), "base:animation_two_gun_hold"},
		{ID(catalogReadableAnimationId(2, "", out, size)), "base:animation_animation_c"},
		{ID(catalogReadableTextureId(0, out, size)), "base:texture_unlabeled_a"},
		{ID(catalogReadableTextureId(3502, out, size)), "base:texture_unlabeled_eds"},
		{ID(catalogReadableSfxId(3, out, size)), "base:sfx_unlabeled_d"},
		{ID(catalogReadableSfxId(32953, out, size)), "base:sfx_thunder_avsl"},
		{ID(catalogReadableVoiceId(3, out, size)), "base:voice_line_d"},
		{ID(catalogReadableSongId(4, out, size)), "base:song_sequence_e"},
		{ID(catalogReadableModelIdForFile(666, "Hi", "weapon", out, size)), "base:model_aa51elv01m_hi"},
		{ID(catalogReadableModelIdForFile(666, "--", "weapon", out, size)), "base:model_aa51elv01m"},
		{ID(catalogReadableModelIdForFile(0, nullptr, nullptr, out, size)), "base:model_unlabeled_a"},
		{ID(catalogReadableModelIdForFile(916, "hand", "hand", out, size)), "base:model_hand_aig_hand"},
		{ID(catalogReadableModelIdForModelnum(99, 666, out, size)), "base:model_aa51elv01m"},
		{ID(catalogReadableStageSceneId("base:orransos", "bg", 5, out, size)), "base:model_orransos_bg"},
		{ID(catalogReadableStageSceneId("base:stage_ok", "", 5, out, size)), "base:model_ok_scene"},
		{ID(catalogReadableStageSceneId(nullptr, "pads", 400, out, size)), "base:model_stage_ok_pads"},
		{ID(catalogIdToFilenameSlug("base:a/b", out, size)), "base_a_b"},
		{ID(catalogIdToFilenameSlug("base:a\\b", out, size)), "base_a_b"},
		{ID(catalogIdToFilenameSlug(std::string(80, 'q').c_str(), out, size)), std::string(63, 'q')},
		{ID(catalogReadablePlainSlug("__Hello,  World!__", out, size)), "hello_world"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.expected, c.got);
	}
}

TEST(ReadableIds, SoundReferencesTellVoicesFromEffects)
{
	// Sound 5 and 0x805 (masked to 5) are voice lines; configuration 4 is not a voice.
	Mapping m({{5, 1}, {(s16)0x0805, 62}, {7, 4}, {9, 48}});
	// References of zero or below give an empty id. 0x8005 keeps its own name and is not masked
	// down to voice 5.
	struct Case {
		s32 ref;
		std::string expected;
	} cases[] = {
		{0, ""},
		{-3, ""},
		{5, "base:voice_line_f"},
		{0x0805, "base:voice_line_f"},
		{7, "base:sfx_unlabeled_h"},
		{9, "base:voice_line_j"},
		{0x8005, "base:sfx_door_8005"},
		{13, "base:sfx_argh_female_000d"},
	};
	for (const Case &c : cases) {
		// The junk text proves that the empty results are written, not merely left over.
		char out[64] = "junk";
		catalogReadableSoundRefId(c.ref, out, sizeof(out));
		EXPECT_EQ(c.expected, out) << c.ref;
	}
	EXPECT_EQ(1, catalogReadableSoundIsVoice(5));
	EXPECT_EQ(0, catalogReadableSoundIsVoice(7));
}

TEST(ReadableIds, OutputsAreCutToTheBufferAndNullBuffersAreLeftAlone)
{
	// Eight bytes hold seven characters and the terminator, hence "base:te".
	char small[8];
	catalogReadableTextureId(3502, small, sizeof(small));
	EXPECT_STREQ("base:te", small);
	char one[1] = {'Z'};
	catalogReadableSfxId(3, one, 1);
	EXPECT_EQ('\0', one[0]);
	// With size 0 even the terminator has no room, so the old text must survive and the result is
	// 0.
	char untouched[4] = "abc";
	EXPECT_EQ(0, catalogReadableSfxId(3, untouched, 0));
	EXPECT_STREQ("abc", untouched);
	EXPECT_EQ(0, catalogReadableModelIdForFile(3, "hi", "x", nullptr, 64));
	EXPECT_EQ(0, catalogIdToFilenameSlug("base:x", nullptr, 64));
	// A 200-byte hint is cut to 47 bytes of slug.
	char out[128];
	catalogReadableModelIdForFile(0, std::string(200, 'h').c_str(), nullptr, out, sizeof(out));
	EXPECT_EQ("base:model_unlabeled_a_" + std::string(47, 'h'), std::string(out));
}

// Hex keeps control bytes and separators out of the tab-separated rows. The loop variable is
// unsigned because a negative char would widen to ffffffc3 and be cut to "ff" in the three-byte
// buffer.
std::string hex(const std::string &s)
{
	std::string out;
	char b[3];
	for (unsigned char c : s) {
		snprintf(b, sizeof(b), "%02x", c);
		out += b;
	}
	return out;
}

// Builds 28002 rows: 20001 ordinals, 4000 pairs of plain and symbol slugs, and one null symbol.
TEST(ReadableIds, SlugRulesMatchAnIndependentReference)
{
	// The fixed seed brings the same inputs back on the next run, so a reported row can be
	// reproduced.
	std::mt19937 rng(29);
	const char alphabet[] = "ABCDEFabcdef0123456789_XYZ-. /:\x01\x7f\xc3";
	auto randomText = [&](size_t maxLen) {
		std::string s;
		const size_t n = rng() % (maxLen + 1);
		for (size_t i = 0; i < n; i++) {
			// The size is reduced by one so that the array's closing zero byte is never picked.
			s += alphabet[rng() % (sizeof(alphabet) - 1)];
		}
		return s;
	};
	struct Row {
		std::string line, ours;
	};
	std::vector<Row> rows;
	char out[256];
	// The range passes 18278, where names grow to four letters (26 + 676 + 17576 ordinals come
	// before it).
	for (s32 v = 0; v <= 20000; v++) {
		catalogReadableAlphaOrdinal(v, out, sizeof(out));
		rows.push_back({"ordinal\t" + std::to_string(v), out});
	}
	const char *prefixes[] = {"", "SFX_", "ANIM_", "FILE_G", "FILE_P", "FILE_", "FILE_C"};
	for (s32 i = 0; i < 4000; i++) {
		const std::string text = randomText(140);
		// Limits run from 1 to 120 against texts of up to 140 bytes, so many slugs are cut. A
		// limit of 0 would leave the previous row's text in out.
		const s32 limit = 1 + (s32)(rng() % 120);
		catalogReadablePlainSlug(text.c_str(), out, limit);
		rows.push_back({"plain\t" + hex(text) + "\t" + std::to_string(limit), out});

		const std::string sym = std::string(prefixes[rng() % 7]) + randomText(120);
		const std::string role = (rng() % 3) ? "role" : "";
		// Ordinals start at -5 to take in the negative case.
		const s32 ord = (s32)(rng() % 40000) - 5;
		catalogReadableSymbolSlug(sym.c_str(), role.c_str(), ord, out, sizeof(out));
		rows.push_back({"symbol\t" + hex(sym) + "\t" + hex(role) + "\t" + std::to_string(ord), out});
	}
	catalogReadableSymbolSlug(nullptr, "stage", 400, out, sizeof(out));
	// A null symbol needs its own mark, because an empty hex field already stands for an empty
	// string.
	rows.push_back({"symbol\t\\N\t" + hex("stage") + "\t400", out});

	// The shared temporary folder: names of this process's own.
	const std::string tag = std::to_string(getpid());
	const std::string in = ::testing::TempDir() + "readable_ids_in_" + tag + ".txt";
	const std::string res = ::testing::TempDir() + "readable_ids_out_" + tag + ".txt";
	{
		// The inner block closes the stream, so the rows are on disk before the script reads them.
		std::ofstream f(in);
		for (const Row &r : rows) {
			f << r.line << "\n";
		}
	}
	const char *src = getenv("QV_SOURCE_DIR");
	ASSERT_NE(nullptr, src);
	const std::string cmd = std::string(QV_PYTHON3) + " " + src + "/tests/fixtures/readable_ids.py '" + in +
			"' > '" + res + "'";
	ASSERT_EQ(0, system(cmd.c_str()));
	std::ifstream f(res);
	std::string line;
	size_t i = 0, mismatches = 0;
	while (std::getline(f, line) && i < rows.size()) {
		// The count rises only when lines differ. The first ten differences are printed and the
		// rest are just counted.
		if (line != rows[i].ours && mismatches++ < 10) {
			ADD_FAILURE() << rows[i].line << ": python '" << line << "' ours '" << rows[i].ours << "'";
		}
		i++;
	}
	remove(in.c_str());
	remove(res.c_str());
	// Catches a script that stopped early, which would otherwise pass on the rows it did answer.
	EXPECT_EQ(rows.size(), i);
	EXPECT_EQ(0u, mismatches);
}

} // namespace
