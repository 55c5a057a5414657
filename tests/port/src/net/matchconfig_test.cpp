// The match configuration: defaults, the simulant limits and teams, slot
// removal, random bodies, the name files, the spawn-weapon picks and the
// match start's refusals and fallbacks.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <string>

#include "assetcatalog.h"
#include "boot.h"
#include "bootsvc.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/rng.h"
#include "log_fixture.h"
#include "matchconfig_local.h"

/* The feature recompute (which re-applies the weapon set) is the challenges' own; here it does nothing. */
extern "C" void __wrap_challengeDetermineUnlockedFeatures(void)
{
}

namespace {

// Gives each test a small catalog, fixed random seeds and a new configuration. The setup, the
// configuration and the name lists are globals, so SetUp rebuilds them; some tests also call
// matchConfigInit or SetUp themselves to start over between cases.
struct MatchConfig : ::testing::Test {
	void SetUp() override
	{
		assetCatalogInit();
		// The catalog is filled before matchConfigInit runs at the end, since the default
		// configuration names this body, this arena's stage number 0x1f and this game mode.
		body("base:vantis_combat", 0);
		asset_entry *arena = assetCatalogRegisterArena("base:arena_mp_complex", 0x1f, 0, 0);
		arena->mp_index = 0;
		assetCatalogRegisterArena("test:arena", 0x22, 0, 0);
		assetCatalogRegisterGameMode("base:combat", 0, "combat", "", 1, 8, 0);
		assetCatalogRegisterWeapon("test:falcon", 2, "falcon", "", 0);
		// Number 51 lies past the weapons that can be put in a slot. The start tests use this
		// entry for a weapon that resolves in the catalog but cannot be used.
		assetCatalogRegisterWeapon("test:forged", 51, "forged", "", 0);
		// Both generators are seeded, so the random picks are the same on every run.
		srand(7);
		rngSetSeed(11);
		memset(&g_MpSetup, 0, sizeof(g_MpSetup));
		mpParticipantPoolInit(MP_MAX_PARTICIPANTS);
		matchNamesReset();
		matchConfigInit();
	}
	static asset_entry *body(const char *id, s16 mp)
	{
		asset_entry *e = assetCatalogRegisterBody(id, mp, 0, 0, 0);
		e->mp_index = mp;
		return e;
	}
	/* Human slots beyond the local player, as the lobby adds them. */
	static void addHumans(int n)
	{
		// There is no bounds check here: the caller must keep the total within
		// MATCHCONFIG_MAX_SLOTS. The largest use adds 39 to the local player and fills all 40
		// slots.
		for (int i = 0; i < n; i++) {
			matchslot &s = g_MatchConfig.slots[g_MatchConfig.numSlots++];
			s.type = MATCHSLOT_PLAYER;
			snprintf(s.name, sizeof(s.name), "Human%d", i);
		}
	}
	// Adding returns the new slot's index, or a negative value once refused. The loop therefore
	// ends only because the configuration enforces a limit.
	static int addBotsUntilRefused()
	{
		int n = 0;
		while (matchConfigAddBot(0, 2, nullptr, nullptr, nullptr) >= 0) {
			n++;
		}
		return n;
	}
};


TEST_F(MatchConfig, NewConfigurationHoldsTheLocalPlayerAndTheDefaults)
{
	const matchconfig &m = g_MatchConfig;
	EXPECT_EQ(1, m.numSlots);
	EXPECT_EQ(MATCHSLOT_PLAYER, m.slots[0].type);
	EXPECT_EQ(0, m.slots[0].team);
	EXPECT_STREQ("base:vantis_combat", m.slots[0].body_id);
	EXPECT_STREQ("base:head_vantis_combat", m.slots[0].head_id);
	EXPECT_EQ(60, m.timelimit);
	EXPECT_EQ(9, m.scorelimit);
	EXPECT_EQ(400, m.teamscorelimit);
	EXPECT_EQ(0x200000u, m.options);
	EXPECT_EQ(0x1f, m.stagenum);
	EXPECT_STREQ("base:combat", m.scenario_id);
	EXPECT_EQ(255, m.spawnWeaponNum);
	EXPECT_EQ(SPAWNWEAPON_MODE_RANDOM, m.spawnWeaponMode);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(128, matchGetPlayerHandicap(i));
	}
	// Index 8 is past the eight players and still gives the default of 128.
	EXPECT_EQ(128, matchGetPlayerHandicap(8));
}

TEST_F(MatchConfig, SimulantsStopAtThirtyTwoMinusTheHumans)
{
	struct Case {
		int extraHumans;
		int bots;
	} cases[] = {{0, 31}, {7, 24}, {31, 0}, {39, 0}};
	// Simulants get what the humans leave of 32: seven extra humans make eight, so 24 fit. With 40
	// humans the result is 0 and does not go negative.
	for (const Case &c : cases) {
		matchConfigInit();
		addHumans(c.extraHumans);
		EXPECT_EQ(c.bots, addBotsUntilRefused()) << c.extraHumans;
		EXPECT_EQ(1 + c.extraHumans + c.bots, g_MatchConfig.numSlots);
	}
	EXPECT_EQ(31, matchConfigMaxBotsForHumans(0)); // one human always counts
}

TEST_F(MatchConfig, TheFortyFirstSlotIsRefused)
{
	g_MatchConfig.numSlots = MATCHCONFIG_MAX_SLOTS; // empty slots: no simulant limit in the way
	// The whole structure is copied, so the comparison shows that a refused add changes no field,
	// the slot count included.
	const matchconfig before = g_MatchConfig;
	EXPECT_EQ(-1, matchConfigAddBot(0, 2, "base:vantis_combat", nullptr, "Late"));
	EXPECT_EQ(0, memcmp(&before, &g_MatchConfig, sizeof(before)));
}

TEST_F(MatchConfig, SimulantsAlternateTeamsWhenTeamsAreOn)
{
	g_MatchConfig.options |= 0x2;
	// The local player is on team 0, so the first simulant goes to team 1 and the rest alternate
	// from there.
	const u8 expected[] = {1, 0, 1, 0, 1};
	for (u8 team : expected) {
		const s32 slot = matchConfigAddBot(0, 2, nullptr, nullptr, nullptr);
		ASSERT_GE(slot, 1);
		EXPECT_EQ(team, g_MatchConfig.slots[slot].team) << slot;
	}
	g_MatchConfig.options &= ~0x2u;
	EXPECT_EQ(0, g_MatchConfig.slots[matchConfigAddBot(0, 2, nullptr, nullptr, nullptr)].team);
}

TEST_F(MatchConfig, RemovingASlotMovesTheLaterOnesDown)
{
	matchConfigAddBot(0, 1, nullptr, nullptr, "Second");
	matchConfigAddBot(0, 3, nullptr, nullptr, "Third");
	// Slot 0 belongs to the local player and cannot be removed. With three slots in use, index 3
	// is just past the end.
	EXPECT_EQ(-1, matchConfigRemoveSlot(0));
	EXPECT_EQ(-1, matchConfigRemoveSlot(3));
	EXPECT_EQ(0, matchConfigRemoveSlot(1));
	EXPECT_EQ(2, g_MatchConfig.numSlots);
	// The name and the difficulty must move together, and the slot left over at the end has to be
	// emptied, or the last simulant would appear twice.
	EXPECT_STREQ("Third", g_MatchConfig.slots[1].name);
	EXPECT_EQ(3, g_MatchConfig.slots[1].botDifficulty);
	EXPECT_EQ(MATCHSLOT_EMPTY, g_MatchConfig.slots[2].type);
	EXPECT_STREQ("", g_MatchConfig.slots[2].name);
}

TEST_F(MatchConfig, RandomBodiesDifferWhileEnoughAreUnlocked)
{
	s32 a = matchConfigAddBot(0, 2, nullptr, nullptr, nullptr);
	s32 b = matchConfigAddBot(0, 2, nullptr, nullptr, nullptr);
	EXPECT_STREQ("base:vantis_combat", g_MatchConfig.slots[a].body_id); // the only body
	EXPECT_STREQ("base:vantis_combat", g_MatchConfig.slots[b].body_id);

	matchConfigInit();
	// With the default body this makes four to choose from, enough for two simulants to differ.
	// Before, the single body had to be repeated.
	for (int i = 0; i < 3; i++) {
		body(("test:body" + std::to_string(i)).c_str(), (s16)(i + 1));
	}
	g_MatchConfig.slots[0].body_id[0] = '\0';
	a = matchConfigAddBot(0, 2, nullptr, nullptr, nullptr);
	b = matchConfigAddBot(0, 2, nullptr, nullptr, nullptr);
	EXPECT_STRNE(g_MatchConfig.slots[a].body_id, g_MatchConfig.slots[b].body_id);
	const asset_entry *e = assetCatalogResolve(g_MatchConfig.slots[b].body_id);
	ASSERT_NE(nullptr, e);
	// The body number must come from the same entry as the id, otherwise the two would name
	// different bodies.
	EXPECT_EQ(e->mp_index, g_MatchConfig.slots[b].bodynum);
}

// A random body is one whose model is there: bodies whose ROM file or archive is missing are never drawn, a mod's
// body with its own archive is, and its head is one that is there too. With no body there, the default stays.
TEST_F(MatchConfig, RandomBodiesAndHeadsAreOnlyThoseWhoseModelsAreThere)
{
	char dir[] = "/tmp/qv_bodies_XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	const std::string archive = std::string(dir) + "/body.qvbody";
	FILE *f = fopen(archive.c_str(), "wb");
	ASSERT_NE(nullptr, f);
	// The file holds plain text and no real archive, so being drawn depends on the file's presence
	// and not on its contents.
	fputs("archive", f);
	fclose(f);
	// The part after the double colon names a member inside the archive. The gone path below is
	// never created.
	const std::string there = archive + "::mesh.qvmesh";
	const std::string gone = std::string(dir) + "/gone.qvbody";

	// The default body's model is made absent as well, so when it shows up at the end it is there
	// as the fallback and not as a draw.
	asset_entry *fallback = assetCatalogGetMutable("base:vantis_combat");
	ASSERT_NE(nullptr, fallback);
	catalogSetPrimaryRomFilenum(fallback, 900); // no image here: the default body is missing too
	for (int i = 0; i < 6; i++) {
		catalogSetPrimaryRomFilenum(body(("base:rom" + std::to_string(i)).c_str(), (s16)(i + 1)), 901 + i);
	}
	catalogSetOverride(body("mod:gone", 7), fileProviderHandle(gone.c_str()));
	asset_entry *mod = body("mod:there", 8);
	catalogSetOverride(mod, fileProviderHandle(there.c_str()));
	// The body and both heads share a rig class, so only the missing file can rule out the second
	// head.
	catalogSetBodyRigClass(mod, "modrig");
	const char *heads[] = { "mod:head_there", "mod:head_gone" };
	for (int i = 0; i < 2; i++) {
		asset_entry *h = assetCatalogRegisterHead(heads[i], (s16)(60 + i), 0);
		catalogSetHeadRigClass(h, "modrig");
		catalogSetOverride(h, fileProviderHandle(i == 0 ? there.c_str() : gone.c_str()));
	}

	LogMark mark;
	const s32 slot = matchConfigAddBot(0, 2, nullptr, nullptr, nullptr);
	ASSERT_GE(slot, 1);
	// One of nine registered bodies is present. A single draw could hit it by chance, so the draw
	// is repeated 100 times.
	for (int i = 0; i < 100; i++) {
		matchConfigRerollBot(slot);
		ASSERT_STREQ("mod:there", g_MatchConfig.slots[slot].body_id);
		ASSERT_STREQ("mod:head_there", g_MatchConfig.slots[slot].head_id);
		EXPECT_EQ(8, g_MatchConfig.slots[slot].bodynum);
	}
	EXPECT_EQ(0u, mark.count("ERROR")) << "an absent file is no error";

	// A second body there: both come out over the draws, never a missing one.
	asset_entry *other = body("mod:there_too", 9);
	catalogSetOverride(other, fileProviderHandle(archive.c_str()));
	std::set<std::string> picked;
	for (int i = 0; i < 100; i++) {
		matchConfigRerollBot(slot);
		picked.insert(g_MatchConfig.slots[slot].body_id);
	}
	// Comparing the sets checks both directions: each present body came up at least once, and
	// nothing else did.
	EXPECT_EQ((std::set<std::string>{ "mod:there", "mod:there_too" }), picked);

	// Nothing there: the default body and head, as when no body is unlocked.
	catalogSetOverride(mod, fileProviderHandle(gone.c_str()));
	catalogSetOverride(other, fileProviderHandle(gone.c_str()));
	for (int i = 0; i < 20; i++) {
		matchConfigRerollBot(slot);
		ASSERT_STREQ("base:vantis_combat", g_MatchConfig.slots[slot].body_id);
		ASSERT_STREQ("base:head_vantis_combat", g_MatchConfig.slots[slot].head_id);
	}
	// The file goes first, because rmdir only removes an empty directory.
	unlink(archive.c_str());
	rmdir(dir);
}

TEST_F(MatchConfig, NameFilesKeepWordsOfOneToThirteenCharacters)
{
	char tmpl[] = "/tmp/qv_botnames_XXXXXX";
	const int fd = mkstemp(tmpl);
	ASSERT_GE(fd, 0);
	const std::string overlong(70, 'x');
	// The first word has exactly 13 characters and is kept, the second has 14 and is dropped. The
	// text also mixes CRLF and LF endings and has a blank line, none of which may end up in a
	// name.
	const char text[] = "Thirteenchars\r\nFourteenchars!\n\nOk\r\n";
	ASSERT_EQ((ssize_t)strlen(text), write(fd, text, strlen(text)));
	// These 70 characters are written without a line end, which comes with the next write. The
	// line must be dropped as a whole, not cut into a shorter word, and End after it must still be
	// read.
	ASSERT_EQ((ssize_t)overlong.size(), write(fd, overlong.data(), overlong.size()));
	ASSERT_EQ(5, write(fd, "\nEnd\n", 5));
	close(fd);

	// Each entry has room for 13 characters and the NUL.
	char pool[256][14] = {};
	EXPECT_EQ(3, matchNamesLoadFile(tmpl, pool, 256));
	EXPECT_STREQ("Thirteenchars", pool[0]);
	EXPECT_STREQ("Ok", pool[1]);
	EXPECT_STREQ("End", pool[2]);
	EXPECT_EQ(1, matchNamesLoadFile(tmpl, pool, 1)); // at most cap entries
	EXPECT_EQ(0, matchNamesLoadFile("/nonexistent/botnames_adj.txt", pool, 256));
	unlink(tmpl);
}

TEST_F(MatchConfig, GeneratedNamesComeFromTheWordFilesOrTheBuiltInLists)
{
	char dir[] = "/tmp/qv_names_XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	char old[4096];
	ASSERT_NE(nullptr, getcwd(old, sizeof(old)));
	// The word files are looked up by bare name in the working directory, so the test moves to an
	// empty one.
	ASSERT_EQ(0, chdir(dir));

	LogMark mark;
	char name[32];
	generateBotName(name, sizeof(name)); // no files: built-in lists
	EXPECT_EQ(1u, mark.count("BOTNAMES: 216 adjectives, 229 nouns ready"));
	EXPECT_NE(nullptr, strchr(name, ' ')) << name;

	FILE *f = fopen("botnames_noun.txt", "w");
	fputs("Gizmo\nFourteenchars!\n", f);
	fclose(f);
	// The lists are kept once they are loaded, so without this reset the new file would not be
	// read. It replaces only the nouns; the 216 built-in adjectives stay.
	matchNamesReset();
	generateBotName(name, sizeof(name));
	EXPECT_EQ(1u, mark.count("BOTNAMES: 216 adjectives, 1 nouns ready"));
	EXPECT_STREQ("Gizmo", strchr(name, ' ') + 1);

	unlink("botnames_noun.txt");
	ASSERT_EQ(0, chdir(old));
	rmdir(dir);
	matchNamesReset();
}

u32 s_rngCalls;
// Returns the roll that ud points to and counts the call, so a case can choose the draw and also
// see whether one was made.
u32 countingRng(void *ud)
{
	s_rngCalls++;
	return *(u32 *)ud;
}

TEST_F(MatchConfig, SpawnWeaponPicksDrawOnlyFromEligibleSlots)
{
	// The roll is reduced by the number of eligible slots. In the second row 5 and 7 are eligible,
	// and 3 mod 2 picks index 1, which is 7. In the third row 5, 7 and 50 are, and 2 mod 3 picks
	// 50.
	struct Case {
		u8 slots[6];
		s32 num;
		u32 roll;
		s32 pick;
		u32 calls;
	} cases[] = {
		{{0, 39, 40, 0, 0, 0}, 6, 0, 0, 0}, // nothing eligible: no draw
		{{0, 5, 39, 7, 40, 51}, 6, 3, 7, 1}, // 51 is past the table
		{{0, 5, 39, 7, 40, 50}, 6, 2, 50, 1},
		{{9, 5, 0, 0, 0, 0}, 1, 4, 9, 1}, // only the first numSlots
		{{9, 5, 0, 0, 0, 0}, 0, 4, 0, 0},
	};
	for (const Case &c : cases) {
		s_rngCalls = 0;
		u32 roll = c.roll;
		EXPECT_EQ(c.pick, spawnWeaponPickFromSlots(c.slots, c.num, countingRng, &roll)) << c.roll;
		EXPECT_EQ(c.calls, s_rngCalls) << c.roll;
	}
	u32 roll = 0;
	// A missing slot array or a missing generator gives 0, the same result as having nothing
	// eligible.
	EXPECT_EQ(0, spawnWeaponPickFromSlots(nullptr, 6, countingRng, &roll));
	EXPECT_EQ(0, spawnWeaponPickFromSlots(cases[1].slots, 6, nullptr, nullptr));
}

TEST_F(MatchConfig, OptionViewsSplitTheForcedBits)
{
	u32 options = 0x2, forced = 0;
	// The forced bit is noted in its own mask, so the engine view can show 0x200002 while the user
	// view stays 0x2. Restoring takes the bit out again and empties the mask.
	matchOptionsForceBit(&options, &forced, 0x200000);
	EXPECT_EQ(0x200002u, matchOptionsEngineView(options, forced));
	EXPECT_EQ(0x2u, matchOptionsUserView(options, forced));
	matchOptionsRestoreUserOriginal(&options, &forced);
	EXPECT_EQ(0x2u, options);
	EXPECT_EQ(0u, forced);
	matchOptionsForceBit(nullptr, &forced, 1);
	matchOptionsRestoreUserOriginal(&options, nullptr);
	EXPECT_EQ(0u, forced);
}

struct MatchStart : MatchConfig {};

TEST_F(MatchStart, AnUnknownStageChangesNoSetup)
{
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "test:nowhere");
	LogMark mark;
	EXPECT_EQ(-1, matchStart());
	EXPECT_EQ(1u, mark.count("MATCHSETUP: cannot resolve stage 'test:nowhere' — aborting"));
	// SetUp zeroed the setup and the configuration's limit is 60, so a 0 here means the start
	// failed before copying anything.
	EXPECT_EQ(0, g_MpSetup.timelimit);
	EXPECT_EQ(0u, mark.count("MATCHSETUP: match started successfully"));
}

TEST_F(MatchStart, NoHumanSlotIsRefused)
{
	// The slot is still counted although it is empty, which is why the log line says numSlots=1
	// while no player is found.
	g_MatchConfig.slots[0].type = MATCHSLOT_EMPTY;
	LogMark mark;
	EXPECT_EQ(-1, matchStart());
	EXPECT_EQ(1u, mark.count("MATCHSETUP: no players configured — aborting"));
	EXPECT_EQ(1u, mark.count("MATCHSTART.DIAG: abort reason=no_players numSlots=1"));
}

TEST_F(MatchStart, NineHumansStartEightAndTheSimulantsFollow)
{
	// Together with the local player this makes nine humans, one more than the start takes.
	addHumans(8);
	snprintf(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), "test:arena");
	matchConfigAddBot(4, 3, nullptr, nullptr, "Sim");
	LogMark mark;
	ASSERT_EQ(0, matchStart());
	// Bits 0 to 7 are the players and bit 8 is the simulant, which gives 0x1ff. The simulant
	// follows the eight started players, not the ninth human's slot.
	EXPECT_EQ(1u, mark.count("MATCHSETUP: activeMask=0x00000000000001ff (8 players, 1 bots)"));
	EXPECT_EQ(1u, mark.count("MATCHSETUP: match started successfully"));
	EXPECT_EQ(0x22, g_MpSetup.stagenum);
	EXPECT_EQ(60, g_MpSetup.timelimit);
	// The local player has index 0 and Human0 index 1, so Human6 is at index 7 and Human7 is the
	// one left out.
	EXPECT_STREQ("Human6", g_PlayerConfigsArray[7].base.name); // the ninth human is left out
	EXPECT_EQ(4, g_BotConfigsArray[0].type);
	EXPECT_EQ(3, g_BotConfigsArray[0].difficulty);
}

TEST_F(MatchStart, WeaponSlotsAndSpawnWeaponFallBackAsTheCatalogAllows)
{
	struct Case {
		u8 mode;
		const char *spawnId;
		u8 slotsBefore[6];
		s32 spawnNum; // -1: the game weapon number of row 1
		const char *line;
	} cases[] = {
		{SPAWNWEAPON_MODE_SPECIFIC, "test:forged", {2, 2, 2, 2, 2, 2}, 255,
			"MATCHSETUP: spawn weapon mode=SPECIFIC 'test:forged' → weaponnum=255"},
		{SPAWNWEAPON_MODE_SPECIFIC, "test:unknown", {2, 2, 2, 2, 2, 2}, 255,
			"MATCHSETUP: spawn_weapon_id 'test:unknown' not in catalog — defaulting to Random fallback"},
		{SPAWNWEAPON_MODE_SPECIFIC, "", {2, 2, 2, 2, 2, 2}, 255,
			"MATCHSETUP: spawn weapon mode=SPECIFIC '(empty)' → weaponnum=255"},
		{SPAWNWEAPON_MODE_FIESTA, "", {2, 2, 2, 2, 2, 2}, 254,
			"MATCHSETUP: spawn weapon mode=FIESTA — every spawn rolls from active weapon set"},
		{SPAWNWEAPON_MODE_RANDOM, "", {0, 39, 40, 0, 0, 0}, -1,
			"MATCHSETUP: RANDOM roll found zero eligible weapons (manifest + active set both empty) — falling back "
			"to MPWEAPON_RADUVU2"},
	};
	for (const Case &c : cases) {
		matchConfigInit();
		// The custom set: the start applies it and the slots below stand.
		g_MatchConfig.weaponSetIndex = (s8)(mpGetNumWeaponSetMenuEntries(0) + 2);
		memcpy(g_MpSetup.weapons, c.slotsBefore, 6);
		// The random case needs a pool with nothing to draw. Its slots hold only 0, 39 and 40, and
		// test:falcon must not be named either, because its number 2 would be eligible.
		const bool random = c.mode == SPAWNWEAPON_MODE_RANDOM; // its set keeps nothing eligible
		g_MatchConfig.spawnWeaponMode = c.mode;
		snprintf(g_MatchConfig.spawn_weapon_id, sizeof(g_MatchConfig.spawn_weapon_id), "%s", c.spawnId);
		snprintf(g_MatchConfig.weapon_ids[1], 64, "test:forged");
		snprintf(g_MatchConfig.weapon_ids[2], 64, "%s", random ? "" : "test:falcon");
		snprintf(g_MatchConfig.weapon_ids[3], 64, "test:unknown");
		LogMark mark;
		ASSERT_EQ(0, matchStart()) << c.line;
		EXPECT_EQ(1u, mark.count(c.line)) << c.line;
		EXPECT_EQ(c.spawnNum < 0 ? catalogGetMpWeaponNum(1) : c.spawnNum, g_MatchConfig.spawnWeaponNum) << c.line;
		// test:forged resolves, but its number 51 does not fit a slot, so the slot gets 40, which
		// disables it. Slot 2 takes number 2 from test:falcon, except in the random case, where
		// the 40 it already had stays.
		EXPECT_EQ(40, g_MpSetup.weapons[1]) << c.line;
		EXPECT_EQ(random ? 40 : 2, g_MpSetup.weapons[2]) << c.line;
		EXPECT_EQ(c.slotsBefore[3], g_MpSetup.weapons[3]) << c.line; // an unknown id leaves the slot
		EXPECT_EQ(14, g_MpWeaponSetNum) << c.line;
		EXPECT_EQ(1u, mark.count("disabling legacy slot 1")) << c.line;
	}
}

TEST_F(MatchStart, EngineForcedBitsAreClearedBeforeTheStart)
{
	matchOptionsForceBit(&g_MatchConfig.options, &g_MatchConfig.options_engine_forced, 0x4);
	LogMark mark;
	ASSERT_EQ(0, matchStart());
	EXPECT_EQ(1u, mark.count("MATCHSETUP: cleared engine-forced MP option bits 0x00000004 at matchStart"));
	// Only the default option is left: the forced 0x4 must reach neither the setup nor stay in the
	// configuration's mask.
	EXPECT_EQ(0x200000u, g_MpSetup.options);
	EXPECT_EQ(0u, g_MatchConfig.options_engine_forced);
}

TEST_F(MatchStart, TheCommandLinesMatchOptionsOutlastTheRecordsAtTheStart)
{
	struct Case {
		s32 given;
		u32 value;
		u32 want;
	} cases[] = {
		{1, 0x108u, 0x108u}, // "--debug-mp-options 0x108"
		{1, 0u, 0u},
		{0, 0x108u, 0x200000u}, // without the option the record's options go through
	};
	for (const Case &c : cases) {
		// Called again by hand so that each case starts from a new configuration and an empty
		// setup.
		SetUp();
		// The flag decides, not the value: a given 0 replaces the options with 0, while 0x108
		// without the flag is ignored.
		g_BootDebugMpOptionsSet = c.given;
		g_BootDebugMpOptions = c.value;
		ASSERT_EQ(0, matchStart()) << c.value;
		EXPECT_EQ(c.want, g_MpSetup.options) << c.given << " " << c.value;
		EXPECT_EQ(0x200000u, g_MatchConfig.options) << "the record itself is left as the player set it";
		// SetUp does not touch the boot globals, so they are cleared here, or a later test's start
		// would take these options.
		g_BootDebugMpOptionsSet = 0;
		g_BootDebugMpOptions = 0;
	}
}

} // namespace
