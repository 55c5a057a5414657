// Typed queries and the runtime caches: zeroed records on misses, session
// ids, body and head choices, unlock-aware iteration, lookups by game number
// with the health flag, the Checked accessors, the runtime table and the
// selectors, and handles by ROM file number.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <string>

#include "assetcatalog.h"
#include "catalog_svc_fake.h"
#include "game/gamefile.h"
#include "game/weapontypes.h"
#include "lib/rng.h"
#include "log_fixture.h"
#include "netbuf.h"

namespace {

// The catalog, the multiplayer tables, the faked services and the health flag are global, so each
// test starts from an empty pool with all of them set back.
class CatalogQuery : public ::testing::Test {
protected:
	void SetUp() override
	{
		g_Fake.reset();
		// Zeroed rows would not do as empty ones, because 0 is itself a body number. Bytes of 0xFF
		// read as -1 in the signed number fields.
		memset(g_MpBodies, 0xFF, sizeof(g_MpBodies)); // body number -1: no row
		memset(g_MpHeads, 0xFF, sizeof(g_MpHeads));
		assetCatalogInit();
		catalogClearHealth();
	}
	// The fake can hold pointers to entries of this test's pool, so it is emptied again before
	// another test refills the pool.
	void TearDown() override { g_Fake.reset(); }
};

bool isZero(const void *p, size_t n)
{
	const u8 *b = (const u8 *)p;
	for (size_t i = 0; i < n; i++) {
		if (b[i]) {
			return false;
		}
	}
	return true;
}

// A disabled entry, an unknown id, an entry of another type and a null id are the same miss:
// result 0, a cleared record and one log line with the id.
TEST_F(CatalogQuery, MissesLeaveAZeroedRecordAndOneWarning)
{
	assetCatalogRegisterBody("mod:body_off", 20, 0, 3, 0)->enabled = 0;
	assetCatalogRegisterHead("mod:head", 21, 0);
	struct Case { const char *id; const char *shown; };
	for (const Case &c : { Case{ "mod:body_off", "mod:body_off" }, Case{ "mod:none", "mod:none" },
				 Case{ "mod:head", "mod:head" }, Case{ nullptr, "(null)" } }) {
		catalog_body_result_t r;
		// The pattern fills the whole record, padding included, so the byte check below passes
		// only if the query cleared all of it.
		memset(&r, 0xAB, sizeof(r));
		LogMark mark;
		EXPECT_EQ(0, catalogResolveBody(c.id, &r)) << c.shown;
		EXPECT_TRUE(isZero(&r, sizeof(r))) << c.shown;
		const std::string line = std::string("[CATALOG-ERROR] catalogResolveBody: '") + c.shown + "' not found or wrong type";
		EXPECT_EQ(1u, mark.count(line.c_str())) << c.shown;
		EXPECT_EQ(1u, mark.lines().size()) << c.shown;
	}
	catalog_head_result_t h;
	ASSERT_EQ(1, catalogResolveHead("mod:head", &h));
	// No display name was set, so the id stands in for it. Likewise, with no source file the file
	// number is -1 instead of 0.
	EXPECT_STREQ("mod:head", h.display_name);
	EXPECT_EQ(assetCatalogNetHashId("mod:head"), h.net_hash);
	EXPECT_EQ(-1, h.filenum);
	EXPECT_EQ(0, g_CatalogFailure); // id queries never raise the health flag
}

// A session id is resolved in two ways: id 3 has a recorded local entry, while id 9 has just a
// listed row, whose text id is looked up in the catalog. Both ways must fill the record alike and
// keep the session id.
TEST_F(CatalogQuery, SessionIdsResolveThroughLocalEntriesOrListedIds)
{
	asset_entry *arena = assetCatalogRegisterArena("mod:arena", 0x25, 0, 0);
	asset_entry *body = assetCatalogRegisterBody("mod:body", 30, 0, 5, 0);
	body->source_filenum = 77;
	g_Fake.local[3] = arena;
	session_catalog_entry_t row = { 9, ASSET_BODY, "mod:body", 0 };
	g_Fake.rows[9] = row; // listed, but no local entry recorded

	catalog_stage_result_t s;
	// The session query accepts an arena as a stage; the query by text id below refuses the same
	// entry.
	ASSERT_EQ(1, catalogResolveStageBySession(3, &s));
	EXPECT_EQ(arena, s.entry);
	EXPECT_EQ(0x25, s.stagenum);
	EXPECT_EQ(3, s.session_id);
	LogMark mark;
	EXPECT_EQ(0, catalogResolveStage("mod:arena", &s)); // by id only maps count
	EXPECT_EQ(1u, mark.count("catalogResolveStage: 'mod:arena' not found or wrong type"));

	catalog_body_result_t b;
	ASSERT_EQ(1, catalogResolveBodyBySession(9, &b));
	EXPECT_EQ(body, b.entry);
	EXPECT_EQ(77, b.filenum);
	EXPECT_EQ(9, b.session_id);
	ASSERT_EQ(1, catalogResolveBody("mod:body", &b));
	EXPECT_EQ(9, b.session_id); // the wire id the session lists it under

	LogMark miss;
	// Id 9 resolves, but to a body, so asking for a head is a miss, worded like that of the
	// unlisted id 4000.
	EXPECT_EQ(0, catalogResolveHeadBySession(9, &b));
	EXPECT_EQ(0, catalogResolveBodyBySession(4000, &b));
	EXPECT_TRUE(isZero(&b, sizeof(b)));
	EXPECT_EQ(1u, miss.count("[CATALOG-ERROR] catalogResolveHeadBySession: id 9 not resolved or wrong type"));
	EXPECT_EQ(1u, miss.count("[CATALOG-ERROR] catalogResolveBodyBySession: id 4000 not resolved or wrong type"));

	// An asset reference travels as its wire id.
	u8 bytes[4];
	netbuf buf = { bytes, sizeof(bytes), 0, 0, 0 };
	catalogWriteAssetRef(&buf, 0x1234);
	// The id takes two bytes, low byte first: 0x1234 is sent as 0x34, 0x12.
	EXPECT_EQ(0x34, bytes[0]);
	EXPECT_EQ(0x12, bytes[1]);
	// Reading keeps its own position in the buffer, so it starts at the first byte after the write
	// and finds both bytes.
	EXPECT_EQ(0x1234, catalogReadAssetRef(&buf));
	EXPECT_EQ(0, catalogReadAssetRef(&buf)); // nothing left
}

// An entry's runtime index selects a row of the stage table, whose file numbers fill the result.
// An index outside the table falls back to the entry's own source file for the background and
// leaves the rest unset.
TEST_F(CatalogQuery, StageResultsReadTheStageTableOnlyInsideIt)
{
	stagetableentry rows[2] = { { .id = 0x10, .bgfileid = 11, .tilefileid = 12, .padsfileid = 13, .setupfileid = 14, .mpsetupfileid = 0 }, { .id = 0x11, .bgfileid = 21, .tilefileid = 22, .padsfileid = 23, .setupfileid = 24, .mpsetupfileid = 25 } };
	g_Stages = rows;
	g_NumStages = 2;
	asset_entry *in = assetCatalogRegisterMap("mod:in", 0x11, "");
	// Row 1 is the second one, so the results have to be 21 to 25 and not 11 to 14.
	in->runtime_index = 1;
	asset_entry *out = assetCatalogRegisterMap("mod:out", 0x12, "");
	out->runtime_index = 2; // past the table's end
	out->source_filenum = 40;
	catalog_stage_result_t s;
	ASSERT_EQ(1, catalogResolveStage("mod:in", &s));
	EXPECT_EQ(21, s.bgfileid);
	EXPECT_EQ(22, s.tilefileid);
	EXPECT_EQ(23, s.padsfileid);
	EXPECT_EQ(24, s.setupfileid);
	EXPECT_EQ(25, s.mpsetupfileid);
	EXPECT_EQ(21, romProviderFilenum(s.bg_handle));
	EXPECT_EQ(25, romProviderFilenum(s.mpsetup_handle));
	ASSERT_EQ(1, catalogResolveStage("mod:out", &s));
	// Index 2 equals the number of rows, so no row is read: 40 is the entry's own file number, and
	// the background handle stays empty.
	EXPECT_EQ(40, s.bgfileid);
	EXPECT_EQ(-1, s.padsfileid);
	EXPECT_TRUE(assetHandleIsEmpty(s.bg_handle));
	// The table is a local array of this test, so the global pointer must not outlive it.
	g_Stages = nullptr;
	g_NumStages = 0;
}

// Compatible heads are found by equal rig class, and the list includes locked ones. Unlocks matter
// to the random choice and to the unlocked count.
TEST_F(CatalogQuery, BodyHeadChoicesFollowRigClassAndUnlocks)
{
	asset_entry *body = assetCatalogRegisterBody("mod:body", 40, 0, 41, 0);
	catalogSetBodyRigClass(body, "humanoid");
	asset_entry *lone = assetCatalogRegisterBody("mod:lone", 42, 0, 41, 0);
	catalogSetBodyRigClass(lone, "alien");
	// Head number 1000 stands for a body without a separate head, so it has neither valid heads
	// nor a default one.
	assetCatalogRegisterBody("mod:builtin", 43, 0, 1000, 0);
	const char *heads[] = { "mod:h1", "mod:h2", "mod:h3" };
	for (s32 i = 0; i < 3; i++) {
		// The heads get numbers 41 to 43, and the second one requires feature 9, which the fake
		// keeps locked until it is added below.
		catalogSetHeadRigClass(assetCatalogRegisterHead(heads[i], (s16)(41 + i), i == 1 ? 9 : 0), "humanoid");
	}
	s32 n = -1;
	const char **ids = catalogGetBodyValidHeadIds("mod:body", &n);
	ASSERT_EQ(3, n);
	EXPECT_STREQ("mod:h2", ids[1]);

	LogMark mark;
	// No head has the class "alien", so the body's default head is offered alone, with a warning.
	ids = catalogGetBodyValidHeadIds("mod:lone", &n);
	ASSERT_EQ(1, n);
	EXPECT_STREQ("mod:h1", ids[0]); // the default head (number 41)
	EXPECT_EQ(1u, mark.count("CATALOG: body 'mod:lone' (rig_class=\"alien\") has no rig-compatible heads; falling back"));
	EXPECT_EQ(nullptr, catalogGetBodyValidHeadIds("mod:builtin", &n));
	EXPECT_EQ(0, n);
	EXPECT_EQ(nullptr, catalogGetBodyDefaultHead("mod:builtin"));
	// The id exists but belongs to a head, so it is not taken for a body.
	EXPECT_EQ(nullptr, catalogGetBodyValidHeadIds("mod:h1", &n));

	// Head 2 needs feature 9: only heads 1 and 3 come out, both of them over enough draws.
	rngSetSeed(1234);
	std::set<std::string> picked;
	for (s32 i = 0; i < 64; i++) {
		picked.insert(catalogPickRandomHeadIdForBody("mod:body"));
	}
	EXPECT_EQ((std::set<std::string>{ "mod:h1", "mod:h3" }), picked);
	// The draw is one rngRandom modulo the unlocked count.
	rngSetSeed(99);
	const u32 r = rngRandom();
	// Seeding again makes the picker draw the number just read, so r predicts its choice. A second
	// draw inside the picker would break the prediction.
	rngSetSeed(99);
	EXPECT_STREQ(r % 2 ? "mod:h3" : "mod:h1", catalogPickRandomHeadIdForBody("mod:body"));
	// With feature 9 unlocked the second head counts as well, so the count is 3; without it the
	// count is 2.
	g_Fake.unlocked.insert(9);
	EXPECT_EQ(3, assetCatalogGetUnlockedCountByType(ASSET_HEAD));
	g_Fake.unlocked.clear();
	EXPECT_EQ(2, assetCatalogGetUnlockedCountByType(ASSET_HEAD));
}

// A random head is one whose model is there: a mod's archive that exists, or a ROM file the image holds; ROM files
// without a source and archives that are gone are never drawn, and when none is there the body's default head stays.
TEST_F(CatalogQuery, RandomHeadsAreOnlyThoseWhoseModelIsThere)
{
	// mkdtemp writes the final name over the X letters, so this has to be a writable array and not
	// a string constant.
	char dir[] = "/tmp/qv_heads_XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	const std::string archive = std::string(dir) + "/head.qvhead";
	FILE *f = fopen(archive.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	fputs("archive", f);
	fclose(f);
	// The part after "::" names a member inside the archive. The file holds just a few letters of
	// text and no such member, so presence is judged by the archive file alone.
	const std::string member = archive + "::mesh.qvmesh";
	const std::string gone = std::string(dir) + "/gone.qvhead";

	// The default head is number 44, the one whose archive does not exist, so the fallback at the
	// end can be told from a normal draw.
	catalogSetBodyRigClass(assetCatalogRegisterBody("mod:body", 40, 0, 44, 0), "humanoid");
	const auto head = [](const char *id, s16 num, const char *rig) {
		asset_entry *e = assetCatalogRegisterHead(id, num, 0);
		catalogSetHeadRigClass(e, rig);
		return e;
	};
	asset_entry *there = head("mod:h_there", 41, "humanoid");
	catalogSetOverride(there, fileProviderHandle(archive.c_str()));
	asset_entry *member_there = head("mod:h_member", 42, "humanoid");
	catalogSetOverride(member_there, fileProviderHandle(member.c_str()));
	asset_entry *rom = head("base:h_rom", 43, "humanoid");
	catalogSetPrimaryRomFilenum(rom, 900); // no image here: no source
	asset_entry *lost = head("mod:h_gone", 44, "humanoid");
	catalogSetOverride(lost, fileProviderHandle(gone.c_str()));
	asset_entry *over = head("base:h_over", 45, "humanoid");
	catalogSetPrimaryRomFilenum(over, 901);
	catalogSetOverride(over, fileProviderHandle(archive.c_str())); // a mod's file over the missing ROM one
	// This head has no source at all and still counts as present. Its other rig class keeps it out
	// of the draws for this body.
	asset_entry *bare = head("mod:h_bare", 46, "other");

	LogMark mark;
	const struct {
		const asset_entry *e;
		s32 present;
	} cases[] = { { there, 1 }, { member_there, 1 }, { rom, 0 }, { lost, 0 }, { over, 1 }, { bare, 1 }, { nullptr, 0 } };
	for (const auto &c : cases) {
		EXPECT_EQ(c.present, catalogEntryModelIsPresent(c.e)) << (c.e ? c.e->id : "(null)");
	}
	EXPECT_EQ(0u, mark.count("ERROR")) << "an absent file is no error";
	EXPECT_EQ(0u, mark.count("LOAD.PASSC")) << "looking loads nothing";

	rngSetSeed(77);
	std::set<std::string> picked;
	for (s32 i = 0; i < 200; i++) {
		picked.insert(catalogPickRandomHeadIdForBody("mod:body"));
	}
	// Of the five humanoid heads the ROM one and the lost one are left out. The head with an
	// override is drawn although its own ROM file is missing.
	EXPECT_EQ((std::set<std::string>{ "mod:h_there", "mod:h_member", "base:h_over" }), picked);

	// Every head of the rig is gone: the body's default head (number 44), as when none is unlocked.
	catalogSetOverride(there, fileProviderHandle(gone.c_str()));
	catalogSetOverride(member_there, fileProviderHandle((gone + "::mesh.qvmesh").c_str()));
	// Without the override this head is back to ROM file 901, which has no source here, so no
	// compatible head is left to draw.
	catalogClearOverride(over);
	for (s32 i = 0; i < 32; i++) {
		// The default head comes back although its archive is gone as well: presence limits the
		// draw but not the fallback.
		EXPECT_STREQ("mod:h_gone", catalogPickRandomHeadIdForBody("mod:body"));
	}
	// rmdir removes empty directories only, so the file has to go first.
	unlink(archive.c_str());
	rmdir(dir);
}

// A track with unlock stage -1 is open from the start, one with stage 5 waits for a best time
// there, and one with stage 17 is open without any. The sound effect also has -1 but is not music,
// so it is left out.
TEST_F(CatalogQuery, MusicTracksUnlockWithBestTimes)
{
	assetCatalogRegisterAudio("mod:always", 1, "a", 1, 0, "a.mid")->ext.audio.unlockstage = -1;
	assetCatalogRegisterAudio("mod:stage5", 2, "b", 1, 0, "b.mid")->ext.audio.unlockstage = 5;
	assetCatalogRegisterAudio("mod:late", 3, "c", 1, 0, "c.mid")->ext.audio.unlockstage = 17;
	assetCatalogRegisterAudio("mod:sfx", 4, "d", 0, 0, "d.wav")->ext.audio.unlockstage = -1;
	EXPECT_EQ(2, assetCatalogGetUnlockedMusicCount());
	// One non-zero time for the stage is enough to open its track, which takes the count from 2 to
	// 3.
	g_GameFile.besttimes[5][2] = 300; // the solo game file's best times
	EXPECT_EQ(3, assetCatalogGetUnlockedMusicCount());
	std::vector<std::string> seen;
	// The callback is a plain function pointer, so the lambda captures nothing and the vector
	// travels through the user pointer.
	assetCatalogIterateUnlockedMusic([](const asset_entry *e, void *ud) { ((std::vector<std::string> *)ud)->push_back(e->id); },
			&seen);
	EXPECT_EQ((std::vector<std::string>{ "mod:always", "mod:stage5", "mod:late" }), seen);
	// The game file is global, so the time is set back for the tests that follow.
	g_GameFile.besttimes[5][2] = 0;
}

// Lookups by game number answer a miss with a neutral value and raise the health flag, which the
// next health check reports and clears. Each check below thus covers the lookups since the one
// before.
TEST_F(CatalogQuery, NumberLookupsRaiseHealthAndHeadThousandIsSilent)
{
	asset_entry *b = assetCatalogRegisterBody("base:body_a", 7, 0, 0, 0);
	b->source_filenum = 0x1F0;
	b->model_scale = 0.5f;
	LogMark mark;
	// Number 1000 means that the body has no separate head. It is a normal value, so it gives 0
	// and an empty handle without a log line or a health failure.
	EXPECT_EQ(0, catalogGetHeadFilenumByIndex(1000));
	EXPECT_TRUE(assetHandleIsEmpty(catalogGetHeadHandle(1000)));
	EXPECT_EQ(0u, mark.lines().size());
	EXPECT_EQ(1, catalogAssertHealthy("x"));

	EXPECT_EQ(0x1F0, catalogGetBodyFilenumByIndex(7));
	EXPECT_EQ(0.5f, catalogGetBodyScaleByIndex(7));
	EXPECT_EQ(1, catalogAssertHealthy("x"));
	// A missing body gives scale 1.0, which leaves a size unchanged, while the flag and its
	// message record the miss.
	EXPECT_EQ(1.0f, catalogGetBodyScaleByIndex(8));
	EXPECT_EQ(1u, mark.count("[CATALOG-FATAL] catalogGetBodyScaleByIndex: bodynum=8 not in catalog"));
	EXPECT_STREQ("CATALOG-FATAL: body scale bodynum=8 not found in catalog", g_CatalogFailureMsg);
	// A null place is reported as "(unspecified)". The same call clears the flag, which is why the
	// check after it succeeds.
	EXPECT_EQ(0, catalogAssertHealthy(nullptr));
	EXPECT_EQ(1u, mark.count("CATALOG.HEALTH: FAIL at (unspecified) -- CATALOG-FATAL: body scale bodynum=8"));
	EXPECT_EQ(1, catalogAssertHealthy("stage-load-entry")); // cleared by the failed check

	catalog_model_result_t m;
	EXPECT_EQ(0, catalogResolveModelByModelnum(312, &m));
	// The flag was clear before this lookup, so the 1 comes from the missing model.
	EXPECT_EQ(1, g_CatalogFailure);
	EXPECT_STREQ("CATALOG-FATAL: model modelnum=312 not found in catalog", g_CatalogFailureMsg);
}

// A Checked accessor tells its caller whether the value is real and writes a neutral one on a
// miss. The log gives the reason: index out of range, record not filled, or model not loaded.
TEST_F(CatalogQuery, CheckedAccessorsLogEachNewMissOnceAndRecordsReportUnpopulated)
{
	g_MpWeapons[3].weaponnum = 17;
	s32 v = -1;
	EXPECT_EQ(1, catalogGetMpWeaponNumChecked(3, &v));
	EXPECT_EQ(17, v);
	LogMark mark;
	struct Step { s32 idx; size_t lines; };
	// A miss is silent only when it repeats the one directly before it. The second 51 adds no
	// line, -1 adds one, and 51 is then new again, which makes three lines, two of them for 51.
	for (const Step &s : { Step{ 51, 1 }, Step{ 51, 1 }, Step{ -1, 2 }, Step{ 51, 3 } }) {
		v = -1;
		EXPECT_EQ(0, catalogGetMpWeaponNumChecked(s.idx, &v));
		EXPECT_EQ(0, v);
		EXPECT_EQ(s.lines, mark.count("CATALOG.MISS: catalogGetMpWeaponNumChecked idx=")) << s.idx;
	}
	EXPECT_EQ(2u, mark.count("CATALOG.MISS: catalogGetMpWeaponNumChecked idx=51 reason=oob"));

	body_data_t rec = {};
	rec.filenum = 0x2A;
	rec.animscale = 0.75f;
	rec.handfilenum = 0x55;
	g_Fake.bodies[10] = rec;
	// The number is in range and a record exists, but it is blank, so the accessor must report it
	// as unpopulated and not pass on a scale of 0.
	g_Fake.bodies[11] = body_data_t{}; // present but never filled
	f32 f = 0;
	EXPECT_EQ(1, catalogGetBodyAnimScaleChecked(10, &f));
	EXPECT_EQ(0.75f, f);
	EXPECT_EQ(0x55, catalogGetBodyHandFilenum(10));
	EXPECT_EQ(0, catalogGetBodyAnimScaleChecked(11, &f));
	EXPECT_EQ(1.0f, f);
	EXPECT_EQ(1u, mark.count("CATALOG.MISS: catalogGetBodyAnimScaleChecked idx=11 reason=unpopulated"));
	EXPECT_STREQ("CATALOG-MISS: catalogGetBodyAnimScaleChecked bodynum=11 in-range but unregistered", g_CatalogFailureMsg);
	EXPECT_EQ(0, catalogGetBodyAnimScaleChecked(184, &f));
	EXPECT_EQ(1u, mark.count("CATALOG.MISS: catalogGetBodyAnimScaleChecked idx=184 reason=oob"));
	EXPECT_EQ(1.0f, catalogGetBodyAnimScale(184)); // out of range: neutral, no health failure of its own
	// The pointer starts as any non-null address, so that the null written on failure can be seen.
	// It is compared and not followed.
	struct modeldef *def = (struct modeldef *)&rec;
	// Record 10 is filled, so the index passes; what fails is loading its model, and the reason
	// says so.
	EXPECT_EQ(0, catalogGetBodyModeldefChecked(10, &def));
	EXPECT_EQ(nullptr, def);
	EXPECT_EQ(1u, mark.count("CATALOG.MISS: catalogGetBodyModeldefChecked bodynum=10 reason=loadfail"));
	// Head 1000 fails here too, but as it is a normal value no line is logged.
	EXPECT_EQ(0, catalogGetHeadModeldefChecked(1000, &def));
	EXPECT_EQ(0u, mark.count("catalogGetHeadModeldefChecked"));
	// The misses above raised the health flag, so it is cleared before the test ends.
	catalogClearHealth();
}

// [SECTION] runtime caches

class CatalogCaches : public CatalogQuery {};

// Lookups work before the tables are built, by scanning the pool, and afterwards from the tables.
// Both ways have to give the same answer.
TEST_F(CatalogCaches, RuntimeTableAnswersOnlyInsideItsBoundsAndTheLaterEntryWins)
{
	// This number lies past the table, which ends at 1023, so the lookup finds nothing although
	// the entry exists.
	assetCatalogRegisterTexture("mod:tex2000", 2000, 8, 8, 0, "t.png")->runtime_index = 2000;
	assetCatalogRegisterBody("mod:b_first", 60, 0, 0, 0);
	// Two bodies share number 60. The later registration wins, both in the scan and in the table.
	assetCatalogRegisterBody("mod:b_second", 60, 0, 0, 0);
	assetCatalogRegisterBody("mod:late", 61, 0, 0, 0);
	const char *before = catalogBodyIdByBodynum(60); // the scan, before the tables exist
	catalogBuildRuntimeCaches();
	EXPECT_STREQ("mod:b_second", before);
	EXPECT_STREQ("mod:b_second", catalogBodyIdByBodynum(60));
	EXPECT_EQ(nullptr, catalogIdByRuntime(ASSET_TEXTURE, 2000));
	EXPECT_EQ(nullptr, catalogIdByRuntime(ASSET_BODY, -1));
	// Type 32 is one past the last type and has no row in the table.
	EXPECT_EQ(nullptr, catalogIdByRuntime((asset_type_e)32, 1));

	// A cached cell whose entry was dropped counts as empty; an entry added later is found by the scan.
	assetCatalogClearMods();
	EXPECT_EQ(nullptr, catalogBodyIdByBodynum(61));
	assetCatalogRegisterBody("mod:again", 61, 0, 0, 0);
	EXPECT_STREQ("mod:again", catalogBodyIdByBodynum(61));
}

// The whole-range lookup the mesh export uses gives, number for number, what
// the single lookup gives: before the tables exist, from them, past a dropped entry.
TEST_F(CatalogCaches, RuntimeRangeLookupAnswersAsTheSingleLookupDoes)
{
	assetCatalogRegisterBody("mod:b_first", 60, 0, 0, 0);
	assetCatalogRegisterBody("mod:b_second", 60, 0, 0, 0);
	assetCatalogRegisterBody("mod:late", 61, 0, 0, 0);
	assetCatalogRegisterBody("mod:edge", 62, 0, 0, 0)->runtime_index = 1023; // the table's last number
	// 1030 cells go six past the table's last number, 1023, so its end is covered too.
	const char *ids[1030];
	auto expectSame = [&](const char *when) {
		for (s32 i = 0; i < 1030; i++) {
			// The address of the array itself marks a cell that was not written. A number without
			// an entry has to come back as null, not untouched.
			ids[i] = (const char *)&ids; // never a valid answer
		}
		s32 found = catalogIdsByRuntime(ASSET_BODY, ids, 1030);
		s32 expected = 0;
		for (s32 i = 0; i < 1030; i++) {
			const char *one = catalogIdByRuntime(ASSET_BODY, i);
			expected += one ? 1 : 0;
			// Either side may be null, and a string cannot be built from null, so a text stands in
			// for it and the two answers can be compared as strings.
			EXPECT_EQ(one ? std::string(one) : "(none)", ids[i] ? std::string(ids[i]) : "(none)") << when << " " << i;
		}
		EXPECT_EQ(expected, found) << when;
	};
	expectSame("scan");
	EXPECT_STREQ("mod:b_second", ids[60]);
	EXPECT_STREQ("mod:edge", ids[1023]);
	EXPECT_EQ(nullptr, ids[1024]); // past the table: nothing, like the single lookup
	catalogBuildRuntimeCaches();
	expectSame("tables");
	assetCatalogClearMods();
	assetCatalogRegisterBody("mod:again", 61, 0, 0, 0);
	expectSame("dropped");
	EXPECT_STREQ("mod:again", ids[61]);
	// For an unknown type the output is still cleared, as ids[0] shows. Without an output array
	// the call returns 0.
	EXPECT_EQ(0, catalogIdsByRuntime((asset_type_e)32, ids, 4));
	EXPECT_EQ(nullptr, ids[0]);
	EXPECT_EQ(0, catalogIdsByRuntime(ASSET_BODY, nullptr, 4));
}

// Init and Clear hand the pool's positions out again: tables built before
// them must not answer for the entries that now stand at those positions.
TEST_F(CatalogCaches, InitAndClearForgetTheTablesBuiltBefore)
{
	// Both functions empty the pool, so the same steps run for each and the name tells them apart
	// in a failure.
	const struct {
		const char *name;
		void (*empty)(void);
	} cases[] = {
		{"init", assetCatalogInit},
		{"clear", assetCatalogClear},
	};
	for (const auto &c : cases) {
		// The start is the same for both cases: the pool is emptied, so the old body stands at
		// position 0, the one the new body will take.
		assetCatalogInit();
		assetCatalogRegisterBody("mod:old", 60, 0, 0, 0); // position 0
		catalogBuildRuntimeCaches();
		ASSERT_STREQ("mod:old", catalogBodyIdByBodynum(60)) << c.name;
		ASSERT_STREQ("mod:old", catalogMpBodyId(0)) << c.name;
		c.empty();
		assetCatalogRegisterBody("mod:new", 61, 0, 0, 0); // position 0 again, with no selector index yet
		// A table left from before would lead from number 60 to position 0 and answer with the new
		// body, whose number is 61.
		EXPECT_EQ(nullptr, catalogBodyIdByBodynum(60)) << c.name;
		EXPECT_EQ(nullptr, catalogIdByRuntime(ASSET_BODY, 60)) << c.name;
		EXPECT_STREQ("mod:new", catalogBodyIdByBodynum(61)) << c.name;
		// Unlike the number lookup, the selector does not scan the pool, so it stays empty until
		// the tables are built again.
		EXPECT_EQ(nullptr, catalogMpBodyId(0)) << c.name;
		const char *ids[64];
		// Just number 61 is filled among the 64 cells, so the count is 1.
		EXPECT_EQ(1, catalogIdsByRuntime(ASSET_BODY, ids, 64)) << c.name;
		EXPECT_EQ(nullptr, ids[60]) << c.name;
		catalogBuildRuntimeCaches();
		EXPECT_STREQ("mod:new", catalogMpBodyId(0)) << c.name;
		EXPECT_EQ(nullptr, catalogBodyIdByBodynum(60)) << c.name;
	}
}

TEST_F(CatalogCaches, SelectorsTakeTheMultiplayerRowsThenEveryEnabledBodyUpTo256)
{
	g_MpBodies[0].bodynum = 5;
	g_MpBodies[1].bodynum = 6;
	g_MpHeads[0].headnum = 9;
	assetCatalogRegisterHead("base:head9", 9, 0);
	for (s32 i = 0; i < 257; i++) {
		// Bodies from 180 on have number -1 and so cannot be found by number, yet they still take
		// a selector place.
		assetCatalogRegisterBody(("mod:body" + std::to_string(i)).c_str(), (s16)(i < 180 ? i : -1), 0, 0, 0);
	}
	asset_entry *last = assetCatalogGetMutable("mod:body256");
	// The index is set by hand before the build, to show that the body left without a place is
	// reported and keeps its value.
	last->mp_index = 7;
	LogMark mark;
	catalogBuildRuntimeCaches();
	EXPECT_EQ(1u, mark.count("CATALOG: body 'mod:body256' mp_index 7 out of private selector cache range"));
	EXPECT_EQ(1u, mark.count("[CATALOG] Runtime caches built: 256 body selector IDs, 1 head selector IDs"));
	EXPECT_EQ(7, last->mp_index);
	EXPECT_STREQ("mod:body0", catalogMpBodyId(0));
	// Places 0 to 255 are filled. The 257th body gets none, so index 256 is already outside.
	EXPECT_STREQ("mod:body255", catalogMpBodyId(255));
	EXPECT_EQ(nullptr, catalogMpBodyId(256));
	EXPECT_EQ(nullptr, catalogMpBodyId(-1));
	EXPECT_STREQ("base:head9", catalogMpHeadId(0));
	EXPECT_EQ(nullptr, catalogMpHeadId(1));
	// Multiplayer body 5's default head is head 0 of the selector.
	assetCatalogGetMutable("mod:body5")->ext.body.headnum = 9;
	EXPECT_EQ(0, catalogGetBodyDefaultMpHeadIdx(5));
	EXPECT_EQ(-1, catalogGetBodyDefaultMpHeadIdx(6)); // head 0 is unregistered
	catalogSetBodyDisplayName(assetCatalogGetMutable("mod:body5"), "Agent");
	EXPECT_STREQ("Agent", catalogGetBodyDisplayName(5));
	// Body 6 has no display name set, so the answer is null; this lookup does not fall back to the
	// id.
	EXPECT_EQ(nullptr, catalogGetBodyDisplayName(6));
}

// Two entries share file number 409, one read from the ROM and one from a file. The handle lookup
// must choose the file whichever was registered first, so both orders are tried.
TEST_F(CatalogCaches, FileHandlesArePreferredRegardlessOfPoolOrder)
{
	for (bool fileFirst : { false, true }) {
		// The pool is emptied for each order, since the ids are the same in both rounds.
		assetCatalogInit();
		asset_entry *rom = nullptr, *file = nullptr;
		if (fileFirst) {
			file = assetCatalogRegister("mod:file", ASSET_MODEL);
			rom = assetCatalogRegister("base:rom", ASSET_MODEL);
		} else {
			rom = assetCatalogRegister("base:rom", ASSET_MODEL);
			file = assetCatalogRegister("mod:file", ASSET_MODEL);
		}
		rom->source_filenum = file->source_filenum = 409;
		catalogSetPrimaryRomFilenum(rom, 409);
		catalogSetPrimaryFile(file, "mods/m/model.glb");
		const asset_data_handle_t h = catalogHandleBySourceFilenum(ASSET_MODEL, 409);
		EXPECT_STREQ("mods/m/model.glb", fileProviderPath(h)) << fileFirst;
		// The entries are models but the question is asked for a body, so this lookup is not bound
		// to the type it is given.
		EXPECT_STREQ("mods/m/model.glb", fileProviderPath(catalogHandleByModelSourceFilenum(ASSET_BODY, 409)));
		EXPECT_STREQ("mod:file", catalogIdBySourceHandle(ASSET_MODEL, h));
		// The id lookup has no such preference: it returns whichever entry was registered first.
		EXPECT_STREQ(fileFirst ? "mod:file" : "base:rom", catalogIdBySourceFilenum(ASSET_MODEL, 409));
	}
	// 0 is not a file number, so it gives an empty handle and does not match entries without a
	// source.
	EXPECT_TRUE(assetHandleIsEmpty(catalogHandleBySourceFilenum(ASSET_MODEL, 0)));
	EXPECT_TRUE(assetHandleIsEmpty(catalogHandleByModelSourceFilenum(ASSET_NONE, 410)));
	asset_entry *rom = assetCatalogRegister("base:rom_only", ASSET_BODY);
	rom->source_filenum = 500;
	catalogSetPrimaryRomFilenum(rom, 500);
	// With no file entry for number 500 the ROM handle is used, and ASSET_NONE works as the type.
	EXPECT_EQ(500, romProviderFilenum(catalogHandleByModelSourceFilenum(ASSET_NONE, 500)));
}

// Two weapons can claim the same runtime number; the mod's weapon then wins over the bundled one.
// A weapon without a runtime number is found through its multiplayer row.
TEST_F(CatalogCaches, WeaponNumbersPreferModWeaponsInCustomSlots)
{
	asset_entry *base = assetCatalogRegisterWeapon("base:w87", 20, "w", "", 0);
	base->runtime_index = 87;
	base->bundled = 1;
	catalogBuildRuntimeCaches();
	EXPECT_STREQ("base:w87", catalogWeaponIdByRuntimeWeaponNum(87));
	asset_entry *mod = assetCatalogRegisterWeapon("mod:w87", 45, "m", "", 0);
	mod->runtime_index = 87;
	mod->source_filenum = 300;
	// The mod weapon was added after the tables were built with the bundled one, and it still has
	// to win.
	EXPECT_STREQ("mod:w87", catalogWeaponIdByRuntimeWeaponNum(87));
	// Row 21 gives weapon number 12, and the entry registered for that row has no runtime index,
	// so searching for 12 must go through the row to reach it.
	g_MpWeapons[21].weaponnum = 12;
	assetCatalogRegisterWeapon("base:row21", 21, "r", "", 0);
	EXPECT_STREQ("base:row21", catalogWeaponIdByRuntimeWeaponNum(12)); // through its multiplayer row
	EXPECT_STREQ("base:row21", catalogWeaponIdByMpWeaponId(21));
	EXPECT_EQ(nullptr, catalogWeaponIdByMpWeaponId(-1));
	catalog_weapon_result_t w;
	ASSERT_EQ(1, catalogResolveWeapon("base:row21", &w));
	EXPECT_EQ(12, w.weapon_num); // no slot: the multiplayer row's number
	EXPECT_EQ(21, w.mp_weapon_id);
}

// A solo stage index leads to a stage number and from there to the map entry. The scenario index
// is compared with the game mode's own number.
TEST_F(CatalogCaches, StageAndGameModeScans)
{
	assetCatalogRegisterMap("base:stage_a", 0x24, "")->enabled = 0;
	g_SoloStages[3].stagenum = 0x24;
	EXPECT_STREQ("base:stage_a", catalogStageIdBySoloStageIndex(3)); // disabled entries count
	// Index 21 lies outside the solo stages, so the table is not read.
	EXPECT_EQ(nullptr, catalogStageIdBySoloStageIndex(21));
	// The solo stage table is global, so the row is cleared again for later tests.
	g_SoloStages[3].stagenum = 0;
	assetCatalogRegisterGameMode("base:mode", 4, "m", "", 1, 8, 0);
	EXPECT_STREQ("base:mode", catalogGameModeIdByScenarioIndex(4));
	// A negative index finds nothing, though 4 itself has an entry.
	EXPECT_EQ(nullptr, catalogGameModeIdByScenarioIndex(-4));
}

} // namespace
