// ROM-number interception: the file loader reading a mod override, base
// entries bound to the ROM, the highest pool index winning, bounds and
// counters, rebuilds after ClearMods, custom animation rows, music tracks,
// sound 0 and songs claiming no sound number, the sound ids through every
// change of the registry, the answers read from the tables against those read
// from the entries, and the override getters under the source policy.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "assetcatalog.h"
#include "asset_source_debug.h"
#include "catalog_svc_fake.h"
#include "lib/anim.h"
#include "log_fixture.h"
#include "loaderwalker.h"
#include "romdata.h"
#include "../romimport/romimport_test_util.h"

namespace {

using qvtest::Bytes;

class CatalogIntercept : public ::testing::Test {
protected:
	std::string base;
	void SetUp() override
	{
		g_Fake.reset();
		assetSourceDebugSetOnlyType(0);
		base = romtest::startBase(std::string("catalog_intercept_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
		assetCatalogInit();
	}
	void TearDown() override { assetCatalogInit(); }
};

std::string stats()
{
	LogMark mark;
	catalogLoadLogStats();
	const std::vector<std::string> l = mark.matching("CATALOG: intercept stats:");
	return l.empty() ? "" : l[0];
}

TEST_F(CatalogIntercept, FileLoaderReadsModOverridesAndBaseRomBindings)
{
	qvtest::RomImageBuilder b = qvtest::romStandardImage();
	const Bytes raw = qvtest::noiseBytes(700, 3), plain = qvtest::noiseBytes(900, 4);
	const int nRaw = b.addFile("Zraw", raw);
	const int nPacked = b.addCompressedFile("Zpacked", plain);
	qvtest::writeBytes(base + "/qv.ntsc-final.z64", b.build());
	romdataInit();
	const Bytes over = qvtest::noiseBytes(333, 5);
	qvtest::writeBytes(base + "/override.bin", over);

	// Console bytes first, without any claim.
	u32 size = 0;
	const u8 *console = romdataFileLoad(nPacked, &size);
	ASSERT_NE(nullptr, console);
	const Bytes consoleBytes(console, console + size);
	romdataFileFree(nPacked);

	asset_entry *mod = assetCatalogRegister("mod:file_over", ASSET_MODEL);
	mod->source_filenum = nRaw;
	catalogSetPrimaryFile(mod, "override.bin");
	asset_entry *held = assetCatalogRegister("base:packed", ASSET_MODEL);
	held->bundled = 1;
	held->source_filenum = nPacked;
	catalogSetPrimaryRomFilenum(held, nPacked);
	LogMark mark;
	catalogLoadInit();
	EXPECT_EQ(1u, mark.count("catalogLoadInit: 1 base-game + 1 mod override(s) indexed from 2 catalog entries"));

	const u8 *got = romdataFileLoad(nRaw, &size);
	ASSERT_NE(nullptr, got);
	qvtest::writeBytes(base + "/loaded.bin", Bytes(got, got + size));
	EXPECT_EQ(0, romtest::sh("cmp '" + base + "/loaded.bin' '" + base + "/override.bin'"));
	EXPECT_EQ(1u, mark.count(("CATALOG: file " + std::to_string(nRaw) + " → mod override").c_str()));
	romdataFileFree(nRaw);

	const CatalogResolveResult r = catalogResolveFile(nPacked);
	EXPECT_EQ(nullptr, r.path);
	EXPECT_EQ(1, r.catalog_id);
	EXPECT_STREQ("base:packed", catalogEntryIdAt(r.catalog_id));
	got = romdataFileLoad(nPacked, &size);
	ASSERT_NE(nullptr, got);
	EXPECT_EQ(consoleBytes, Bytes(got, got + size));
	EXPECT_EQ(1u, mark.count(("CATALOG: base:packed (" + std::to_string(nPacked) + ") → base").c_str()));
	romdataFileFree(nPacked);

	LogMark all;
	all.sequence = 0;
	EXPECT_EQ(1u, all.count("CATALOG: C-4 intercept live (first filenum="));
}

TEST_F(CatalogIntercept, HighestPoolIndexWinsAndBoundsCountNothing)
{
	asset_entry *baseTex = assetCatalogRegisterTexture("base:tex100", 100, 8, 8, 0, "base/tex100.png");
	baseTex->bundled = 1;
	assetCatalogRegisterTexture("mod:tex100", 100, 8, 8, 0, "mods/a/tex100.png");
	assetCatalogRegisterTexture("mod:off", 101, 8, 8, 0, "x.png")->enabled = 0;
	EXPECT_EQ(-1, catalogResolveTexture(100).catalog_id); // nothing answers before the first init
	catalogLoadInit();
	CatalogResolveResult r = catalogResolveTexture(100);
	EXPECT_EQ(1, r.catalog_id);
	EXPECT_STREQ("mods/a/tex100.png", r.path);
	EXPECT_EQ(1, r.is_mod_override);
	EXPECT_EQ(-1, catalogResolveTexture(101).catalog_id); // disabled mod entries claim nothing
	EXPECT_STREQ("mods/a/tex100.png", catalogGetTextureOverride(100));

	const std::string before = stats();
	for (s32 n : { 2048, -1 }) {
		r = catalogResolveFile(n);
		EXPECT_EQ(-1, r.catalog_id);
		EXPECT_EQ(nullptr, r.path);
	}
	EXPECT_EQ(-1, catalogResolveTexture(4096).catalog_id);
	EXPECT_EQ(before, stats());
	catalogResolveFile(2047);
	EXPECT_NE(before, stats());

	// Dropped mod entries stop claiming at once; a rebuild hands the number back to the base entry.
	assetCatalogClearMods();
	EXPECT_EQ(-1, catalogResolveTexture(100).catalog_id);
	catalogLoadInit();
	r = catalogResolveTexture(100);
	EXPECT_EQ(0, r.catalog_id);
	EXPECT_STREQ("base/tex100.png", r.path); // a bundled entry with a file gives its path
	assetCatalogRegisterTexture("mod:tex100", 100, 8, 8, 0, "mods/b/tex100.png");
	catalogLoadInit();
	EXPECT_STREQ("mods/b/tex100.png", catalogResolveTexture(100).path);
}

TEST_F(CatalogIntercept, MusicAndCustomAnimationRows)
{
	assetCatalogRegisterAudio("base:song7", 7, "s", 1, 0, "base/song7.mid")->bundled = 1;
	assetCatalogRegisterAudio("mod:song7", 7, "s", 1, 0, "mods/song7.mid");
	assetCatalogRegisterAudio("mod:sfx7", 7, "s", 0, 0, "mods/sfx7.wav");
	catalogLoadInit();
	CatalogResolveResult r = catalogResolveMusicSequence(7);
	EXPECT_EQ(1, r.catalog_id);
	EXPECT_STREQ("mods/song7.mid", r.path);
	g_Fake.virtualTrack = "base:song7";
	EXPECT_EQ(0, catalogResolveMusicSequence(7).catalog_id);
	EXPECT_EQ(-1, catalogResolveMusicSequence(-1).catalog_id);

	std::vector<animtableentry> live(4 + ANIM_NUM_CUSTOM);
	animtableentry *oldAnims = g_Anims;
	const s16 oldNum = g_NumAnimations;
	g_Anims = live.data(), g_NumAnimations = 4;
	asset_entry *custom = assetCatalogRegisterAnimation("mod:anim_custom", 4, "c", 25, "");
	custom->ext.anim.bytes_per_frame = 16, custom->ext.anim.header_len = 8, custom->ext.anim.framelen = 13;
	assetCatalogRegisterAnimation("mod:anim_rom", 3, "r", 25, "");
	catalogLoadInit();
	EXPECT_EQ(25, live[4].numframes);
	EXPECT_EQ(16, live[4].bytesperframe);
	EXPECT_EQ(0xFFFFFFFFu, live[4].data);
	EXPECT_EQ(13, live[4].framelen);
	EXPECT_EQ(0, live[3].numframes); // console rows are never seeded
	EXPECT_EQ(3, catalogResolveAnim(4).catalog_id); // its pool position
	g_Anims = oldAnims, g_NumAnimations = oldNum;
}

TEST_F(CatalogIntercept, SoundNumbersOfWalkedArchivesLeaveNoSoundAndMusicTracksToTheBank)
{
	// Archives claiming sound 0 (a voice line and the alias of a placeholder row; the exporter writes
	// none, as sounds count from 1, but a mod may), sound 3 as an effect, and songs numbered by music
	// track (0, 3 and 5), walked last so that any claim of theirs would win.
	struct File {
		const char *folder, *name, *json;
	};
	const File files[] = {
		{ "audio/voice", "v.qvvoice", R"({"qv_kind":"voice","id":"base:voice_line_a","source_index":0})" },
		{ "audio/sfx", "alias.qvsfx", R"({"qv_kind":"sfx","id":"base:sfx_alias_row1","source_index":0})" },
		{ "audio/sfx", "d.qvsfx", R"({"qv_kind":"sfx","id":"base:sfx_d","source_index":3})" },
		{ "audio/music", "a.qvsong", R"({"qv_kind":"song","id":"base:song_a","source_index":0})" },
		{ "audio/music", "b.qvsong", R"({"qv_kind":"song","id":"base:song_b","source_index":3})" },
		{ "audio/music", "c.qvsong", R"({"qv_kind":"song","id":"base:song_c","source_index":5})" },
	};
	const std::string tier = base + "/tier";
	for (const File &f : files) {
		ASSERT_EQ(0, romtest::sh("mkdir -p '" + tier + "/" + f.folder + "'"));
		const std::string json = f.json;
		qvtest::writeBytes(tier + "/" + f.folder + "/" + f.name, Bytes(json.begin(), json.end()));
	}
	loader_walker_kind_result_t r;
	loaderWalkerScanSfx(tier.c_str(), &r);
	loaderWalkerScanVoices(tier.c_str(), &r);
	loaderWalkerScanSongs(tier.c_str(), &r);
	ASSERT_EQ(3, r.entries_registered);
	catalogLoadInit();

	struct Case {
		s32 sound;
		const char *entry; // null: the number keeps its bank sound
		const char *what;
	} cases[] = {
		{ 0, nullptr, "no sound, as placeholder mapping rows name it: not the voice line, alias or song" },
		{ 3, "base:sfx_d", "a real sound keeps its effect; the song of track 3 does not replace it" },
		{ 5, nullptr, "a music track number alone claims no sound" },
	};
	for (const Case &c : cases) {
		const CatalogResolveResult res = catalogResolveSound(c.sound);
		EXPECT_STREQ(c.entry, res.catalog_id < 0 ? nullptr : catalogEntryIdAt(res.catalog_id)) << c.what;
		EXPECT_EQ(c.entry != nullptr, catalogGetSoundOverride(c.sound) != nullptr) << c.what;
	}
	// The songs answer by track.
	EXPECT_STREQ("base:song_a", catalogEntryIdAt(catalogResolveMusicSequence(0).catalog_id));
	EXPECT_STREQ("base:song_b", catalogEntryIdAt(catalogResolveMusicSequence(3).catalog_id));
	EXPECT_STREQ("base:song_c", catalogEntryIdAt(catalogResolveMusicSequence(5).catalog_id));
}

TEST_F(CatalogIntercept, SoundIdsAnswerAsTheResolvedEntryThroughEveryChange)
{
	const auto reg = [](const char *id, s32 sound, bool bundled) {
		asset_entry *e = assetCatalogRegister(id, ASSET_AUDIO);
		e->source_soundnum = sound;
		e->bundled = bundled ? 1 : 0;
		return e;
	};
	const auto resolved = [](s32 sound) {
		const CatalogResolveResult r = catalogResolveSound(sound);
		return r.catalog_id < 0 ? nullptr : catalogEntryIdAt(r.catalog_id);
	};
	reg("base:snd80", 0x50, true);
	reg("base:snd81", 0x51, true);
	EXPECT_EQ(nullptr, catalogResolveSoundId(0x50)); // nothing answers before the first init
	catalogLoadInit();
	// Each step changes the registry (or rebuilds the tables); the id answers as the resolve and its entry do.
	struct Step {
		const char *what;
		std::function<void()> change;
		const char *id80, *id81;
	};
	const Step steps[] = {
		{ "as indexed", [] {}, "base:snd80", "base:snd81" },
		{ "a mod claim registered, the tables not rebuilt", [&] { reg("mod:snd80", 0x50, false); }, "base:snd80",
				"base:snd81" },
		{ "rebuilt: the mod entry wins", [] { catalogLoadInit(); }, "mod:snd80", "base:snd81" },
		{ "the mods dropped, not rebuilt: the number is unclaimed", [] { assetCatalogClearMods(); }, nullptr,
				"base:snd81" },
		{ "rebuilt: back to the base entry", [] { catalogLoadInit(); }, "base:snd80", "base:snd81" },
		{ "the catalog emptied", [] { assetCatalogClear(); }, nullptr, nullptr },
	};
	for (const Step &st : steps) {
		SCOPED_TRACE(st.what);
		st.change();
		EXPECT_STREQ(st.id80, catalogResolveSoundId(0x50));
		EXPECT_STREQ(st.id81, catalogResolveSoundId(0x51));
		EXPECT_STREQ(resolved(0x50), catalogResolveSoundId(0x50));
		EXPECT_STREQ(resolved(0x51), catalogResolveSoundId(0x51));
	}
	// Out of range and sound 0 claim nothing; a query is counted as catalogResolveSound counts it.
	for (s32 n : { -1, 0, 4096 }) {
		EXPECT_EQ(nullptr, catalogResolveSoundId(n)) << n;
	}
	const std::string before = stats();
	catalogResolveSoundId(0x51);
	const std::string once = stats();
	EXPECT_NE(before, once);
	catalogResolveSound(0x51);
	EXPECT_NE(once, stats());
}

TEST_F(CatalogIntercept, ResolvesAnswerAlikeFromTheTablesAndFromTheEntries)
{
	// A mod texture with a file, a bundled texture bound to the ROM, a mod file claim with a file.
	assetCatalogRegisterTexture("mod:tex30", 30, 8, 8, 0, "mods/a/tex30.png");
	asset_entry *rom = assetCatalogRegisterTexture("base:tex31", 31, 8, 8, 0, "");
	rom->bundled = 1;
	catalogSetPrimaryRomFilenum(rom, 901);
	asset_entry *file = assetCatalogRegister("mod:file12", ASSET_MODEL);
	file->source_filenum = 12;
	catalogSetPrimaryFile(file, "mods/a/file12.qvmdl");
	catalogLoadInit();

	struct Query {
		const char *what;
		CatalogResolveResult (*resolve)(s32);
		s32 num;
	};
	const Query queries[] = {
		{ "mod texture", catalogResolveTexture, 30 },
		{ "texture bound to the ROM", catalogResolveTexture, 31 },
		{ "unclaimed texture", catalogResolveTexture, 32 },
		{ "mod file", catalogResolveFile, 12 },
		{ "unclaimed file", catalogResolveFile, 13 },
		{ "file out of range", catalogResolveFile, 2048 },
	};
	// As the tables answer them: the registry unchanged since the build, the source policy off.
	std::vector<CatalogResolveResult> indexed;
	for (const Query &q : queries) {
		indexed.push_back(q.resolve(q.num));
	}
	EXPECT_STREQ("mods/a/tex30.png", indexed[0].path);
	EXPECT_EQ(1, indexed[1].catalog_id);
	EXPECT_EQ(nullptr, indexed[1].path);
	EXPECT_STREQ("mods/a/file12.qvmdl", indexed[3].path);

	// Every other state reads the entries again; each answers as indexed, except the policy's block of the
	// claimant bound to the ROM when the policy names its type.
	struct State {
		const char *what;
		bool stale;
		s32 policy;
		s32 blockedQuery;
	};
	const State states[] = {
		{ "registry changed since the build", true, 0, -1 },
		{ "policy on another type", false, ASSET_AUDIO, -1 },
		{ "policy on another type, registry changed", true, ASSET_AUDIO, -1 },
		{ "policy on the textures", false, ASSET_TEXTURE, 1 },
		{ "policy on the textures, registry changed", true, ASSET_TEXTURE, 1 },
		{ "rebuilt, policy off", false, 0, -1 },
	};
	s32 unrelated = 0;
	for (const State &st : states) {
		SCOPED_TRACE(st.what);
		assetSourceDebugSetOnlyType(0);
		catalogLoadInit();
		if (st.stale) {
			// A registration claiming nothing: the tables still hold, but no longer prove it.
			assetCatalogRegister(("mod:unrelated" + std::to_string(unrelated++)).c_str(), ASSET_MODEL);
		}
		assetSourceDebugSetOnlyType(st.policy);
		for (size_t i = 0; i < std::size(queries); i++) {
			SCOPED_TRACE(queries[i].what);
			const CatalogResolveResult r = queries[i].resolve(queries[i].num);
			EXPECT_EQ(indexed[i].catalog_id, r.catalog_id);
			EXPECT_STREQ(indexed[i].path, r.path);
			EXPECT_EQ(indexed[i].is_mod_override, r.is_mod_override);
			EXPECT_EQ((s32)i == st.blockedQuery ? 1 : 0, r.source_only_blocked);
		}
	}
	assetSourceDebugSetOnlyType(0);
}

TEST_F(CatalogIntercept, OverrideGetterStopsUnderTheSourcePolicy)
{
	asset_entry *t = assetCatalogRegisterTexture("base:tex7", 7, 8, 8, 0, "");
	t->bundled = 1;
	catalogSetPrimaryRomFilenum(t, 900);
	catalogLoadInit();
	EXPECT_EQ(nullptr, catalogGetTextureOverride(7)); // claimed, but the console data is used
	EXPECT_EXIT(
			{
				assetSourceDebugSetOnlyType(ASSET_TEXTURE);
				catalogGetTextureOverride(7);
			},
			::testing::ExitedWithCode(1),
			"ASSET.SOURCE_ONLY: texture 7 maps to Texture 'base:tex7' but has no public FileProvider source; refusing ROM/static fallback.");
}

} // namespace
