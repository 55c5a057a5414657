// Component registration and bot variants: descriptors parsed from INI text
// become catalog entries with their type fields, component paths, private
// numbers, pool records and dependencies; saved variants read back the same.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "assetcatalog.h"
#include "botvariant.h"
#include "catalogmgr.h"
#include "component_fixture.h"
#include "config.h"
#include "fs.h"
#include "game/stagetable.h"
#include "loaderpool.h"
#include "log_fixture.h"
#include "mods/modcomp_internal.h"
#include "modmgr.h"
#include "system.h"
#include "typed_archive_fixture.h"
#include "zip_fixture.h"

namespace {

using compfix::deps;

// The parser's result is not checked, so text it refuses shows up only in a later expectation. The
// record is returned by value, and a test may register it more than once.
ini_section parse(const std::string &text)
{
	ini_section s;
	iniParseBuffer("test", text.data(), text.size(), &s);
	return s;
}

// Each test starts from a reset that also fills root. The helper passes on a folder path without
// creating it, so a test that needs real files writes them itself.
class ModComp : public ::testing::Test {
protected:
	std::string root;

	void SetUp() override
	{
		compfix::reset("comp_", &root);
	}

	/* Registers text as the component at folder (below the test's root). */
	const asset_entry *reg(const std::string &text, const std::string &folder, const char *id)
	{
		// The result of the registration is ignored and the entry is looked up by id, so a
		// component registered under another id gives null here. Registering an id again yields
		// the entry in its new state.
		ini_section s = parse(text);
		registerComponent(&s, (root + "/" + folder).c_str(), "mod_t");
		return assetCatalogResolve(id);
	}
};

TEST_F(ModComp, IdsCategoriesAndUnknownSections)
{
	LogMark mark;
	// "models" is no component type: the call returns 0, logs the section with its folder and
	// leaves the catalog without a weapon.
	ini_section models = parse("[models]\nmodel_file = a.gltf\n");
	EXPECT_EQ(0, registerComponent(&models, "x/laser", "mod_t"));
	EXPECT_EQ(1u, mark.count("unknown section type 'models' in x/laser"));
	EXPECT_EQ(0, assetCatalogGetCountByType(ASSET_WEAPON));

	// The id comes from catalog_id, then from id, then from the last part of the folder path; an
	// empty catalog_id counts as absent. Without a category key the mod name passed by the helper
	// is used.
	struct Case {
		const char *text, *folder, *id, *category;
	} cases[] = {
		{"[weapon]\nname = L\n", "weapons/laser", "laser", "mod_t"},
		{"[weapon]\ncatalog_id =\n", "weapons/blank", "blank", "mod_t"},
		{"[weapon]\nid = mod:by_id\ncategory = extra\n", "weapons/w", "mod:by_id", "extra"},
		{"[weapon]\ncatalog_id = mod:cat\nid = ignored\n", "weapons/z", "mod:cat", "mod_t"},
	};
	for (const Case &c : cases) {
		const asset_entry *e = reg(c.text, c.folder, c.id);
		ASSERT_NE(nullptr, e) << c.id;
		EXPECT_EQ(ASSET_WEAPON, e->type);
		EXPECT_STREQ(c.category, e->category);
		EXPECT_EQ(root + "/" + c.folder, e->dirpath);
		EXPECT_EQ(0, e->bundled);
	}
	// A bare file name is joined to the folder on registration, which makes it the value that
	// would show a change written back into the caller's section.
	const ini_section kept = parse("[skin]\ntexture_file = t.png\n");
	ini_section copy = kept;
	registerComponent(&copy, "skins/s", "m");
	EXPECT_STREQ("t.png", copy.pairs[0].value); // the caller's record is left as it was
}

TEST_F(ModComp, BareFileNamesJoinTheComponentFolder)
{
	// An expected value with a leading slash is meant below the component folder; the others are
	// literal. A value that already holds a slash, "::" or a drive colon is kept as written.
	struct Case {
		const char *value, *expected;
	} cases[] = {
		{"gun.gltf", "/gun.gltf"},
		{"meshes/gun.gltf", "meshes/gun.gltf"},
		{"a.qvmesh::model.obj", "a.qvmesh::model.obj"},
		{"C:gun.gltf", "C:gun.gltf"},
	};
	for (const Case &c : cases) {
		const std::string text = std::string("[entity]\ncatalog_id = e\nmodel_file = ") + c.value + "\n";
		const asset_entry *e = reg(text, "entities/e", "e");
		ASSERT_NE(nullptr, e);
		const std::string want = c.expected[0] == '/' ? root + "/entities/e" + c.expected : c.expected;
		EXPECT_EQ(want, e->ext.entity.model_file) << c.value;
	}
}

TEST_F(ModComp, OutsideValuesAreDroppedWithAWarning)
{
	// Parent steps, absolute paths, drive paths and control bytes are dropped, also when the step
	// up stands behind "::" or uses a backslash. The literal with \x01 is split because the hex
	// escape would otherwise take in the following "b".
	struct Case {
		const char *value;
		bool kept;
	} cases[] = {
		{"../x", false}, {"/etc/passwd", false}, {"C:\\x", false}, {"a\x01" "b", false},
		{"/other/mod.qvmod::model.obj", false}, {"ok.qvbody::..\\up.obj", false},
		{"sub\\model.gltf", true}, {"hero.qvbody::meshes/hero.qvmesh", true}, {"model.gltf", true},
	};
	for (const Case &c : cases) {
		LogMark mark;
		ini_section s = parse(std::string("[weapon]\nname = ../not_a_file\nmodel_file = ") + c.value + "\n");
		// The return value is the number of values dropped. A dropped key then reads as the
		// fallback, here the empty string, while a kept one is unchanged.
		EXPECT_EQ(c.kept ? 0 : 1, modcompDropUnsafeSources(&s, "w.ini")) << c.value;
		EXPECT_EQ(c.kept ? 0u : 1u, mark.count("assetcatalog_scanner: unsafe model_file")) << c.value;
		EXPECT_EQ(c.kept, std::string(iniGet(&s, "model_file", "")) == c.value) << c.value;
		EXPECT_STREQ("../not_a_file", iniGet(&s, "name", "")); // only file keys are checked
		// The row with the \x01 byte checks that the warning does not copy it into the log. The
		// cast keeps bytes of 0x80 and above from comparing as negative and so as control
		// characters.
		for (const std::string &l : mark.lines()) {
			for (char ch : l) {
				EXPECT_FALSE((unsigned char)ch < 0x20) << "control character logged";
			}
		}
	}
}

TEST_F(ModComp, WeaponsKeepBaseNumbersOrTakePrivatePairs)
{
	// The feature requirement is set by hand because the INI text below doesn't mention it. It has
	// to survive when the mod registers the same id again.
	asset_entry *base = assetCatalogRegisterWeapon("base:pistol", 5, "Pistol", "", 1);
	ASSERT_NE(nullptr, base);
	base->ext.weapon.requirefeature = 3;
	const asset_entry *e = reg("[weapon]\ncatalog_id = base:pistol\nmodel_file = m.gltf\n", "weapons/p", "base:pistol");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(5, e->ext.weapon.weapon_id);
	EXPECT_EQ(5, e->mp_index);
	EXPECT_EQ(catalogGetMpWeaponNum(5), e->runtime_index);
	EXPECT_EQ(3, e->ext.weapon.requirefeature);
	EXPECT_EQ(1, e->ext.weapon.dual_wieldable);
	EXPECT_STREQ("Pistol", e->ext.weapon.name);
	// A key that is present overrides the base value even when it is 0; an absent key, as in the
	// registration before, leaves the base value standing.
	e = reg("[weapon]\ncatalog_id = base:pistol\nname = P2\ndual_wieldable = 0\n", "weapons/p", "base:pistol");
	EXPECT_EQ(0, e->ext.weapon.dual_wieldable);
	EXPECT_STREQ("P2", e->ext.weapon.name);

	// Private numbers are handed out in pairs in order of registration. The first mod weapon gets
	// offset 0 in both ranges, so the two registrations of the base id above must not have used up
	// a pair.
	for (int i = 0; i < CATALOG_CUSTOM_WEAPON_SLOTS; i++) {
		const std::string id = "mod:w" + std::to_string(i);
		e = reg("[weapon]\ncatalog_id = " + id + "\n", "weapons/w", id.c_str());
		ASSERT_NE(nullptr, e);
		EXPECT_EQ(CATALOG_CUSTOM_MPWEAPON_BASE + i, e->ext.weapon.weapon_id);
		EXPECT_EQ(CATALOG_CUSTOM_MPWEAPON_BASE + i, e->mp_index);
		EXPECT_EQ(CATALOG_CUSTOM_WEAPON_BASE + i, e->runtime_index);
	}
	// With the pairs used up the weapon is still registered, but its three numbers are -1.
	e = reg("[weapon]\ncatalog_id = mod:eleventh\n", "weapons/w", "mod:eleventh");
	EXPECT_EQ(-1, e->ext.weapon.weapon_id);
	EXPECT_EQ(-1, e->mp_index);
	EXPECT_EQ(-1, e->runtime_index);
}

TEST_F(ModComp, AudioLoopEnvelopeCategoryAndSoundSlot)
{
	// Giving a loop end is enough to switch the loop on. A sound with a file also gets a number
	// from the private range, and the entry's source number must be the same.
	const asset_entry *e = reg("[sfx]\nloop_end_samples = 1000\nfile_path = a.wav\n", "audio/a", "a");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_AUDIO, e->type);
	EXPECT_EQ(1, e->ext.audio.has_loop);
	EXPECT_EQ(0, e->ext.audio.has_envelope);
	EXPECT_GE(e->ext.audio.sound_id, CATALOG_CUSTOM_SOUND_BASE);
	EXPECT_EQ(e->ext.audio.sound_id, e->source_soundnum);
	EXPECT_EQ(root + "/audio/a/a.wav", e->ext.audio.file_path);

	// One envelope key switches the envelope on, and "yes" is read as true for the loop flag.
	e = reg("[audio]\nattack_volume = 100\nhas_loop = yes\n", "audio/b", "b");
	EXPECT_EQ(1, e->ext.audio.has_envelope);
	EXPECT_EQ(1, e->ext.audio.has_loop);
	EXPECT_EQ(-1, e->ext.audio.sound_id); // no file: no sound slot

	// Music takes no sound slot although it has a file, so its id stays at -1. The key_base value
	// switches on the keymap and leaves the loop off.
	e = reg("[music]\ncategory = music\nfile_path = t.ogg\nkey_base = 50\n", "audio/c", "c");
	EXPECT_STREQ("music", e->category);
	EXPECT_EQ(1, e->ext.audio.category);
	EXPECT_EQ(-1, e->ext.audio.sound_id);
	EXPECT_EQ(1, e->ext.audio.has_keymap);
	EXPECT_EQ(0, e->ext.audio.has_loop);

	// A song carrying a numbered track's id replaces that track; a sound of a track's id does not take its number.
	assetCatalogRegisterAudio("base:track_t", 13, "T", 1, 0, "");
	e = reg("[music]\ncatalog_id = base:track_t\ncategory = music\nfile_path = t.mp3\n", "audio/d", "base:track_t");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(13, e->ext.audio.sound_id);
	EXPECT_EQ(1, e->ext.audio.category);
	assetCatalogRegisterAudio("base:track_u", 14, "U", 1, 0, "");
	e = reg("[sfx]\ncatalog_id = base:track_u\nfile_path = u.wav\n", "audio/e", "base:track_u");
	ASSERT_NE(nullptr, e);
	EXPECT_NE(14, e->ext.audio.sound_id);
}

TEST_F(ModComp, NamedValuesAndModeStrings)
{
	// Names match regardless of case, and plain numbers are taken as they are, negative ones
	// included. An empty or null value gives the fallback, and a number too large for 32 bits
	// stops at 2147483647.
	struct Case {
		ModcompNamedTable table;
		const char *value;
		s32 fallback, expected;
	} cases[] = {
		{MODCOMP_NAMED_PROP_TYPE, "Weapon-Pickup", 0, 4}, {MODCOMP_NAMED_PROP_TYPE, "7", 0, 7},
		{MODCOMP_NAMED_PROP_TYPE, "crate", 0, 0}, {MODCOMP_NAMED_PROP_TYPE, "", 0, 0},
		{MODCOMP_NAMED_GAME_MODE, "King of the Hill", -1, 4}, {MODCOMP_NAMED_GAME_MODE, "-3", -1, -3},
		{MODCOMP_NAMED_HUD_ELEMENT, "RADAR", 0, 2}, {MODCOMP_NAMED_EFFECT_TYPE, "glow", 5, 1},
		{MODCOMP_NAMED_EFFECT_TARGET, "level", 0, 5}, {MODCOMP_NAMED_BOT_TYPE, "venge", 0, 12},
		{MODCOMP_NAMED_BOT_DIFFICULTY, "vantis", 2, 5}, {MODCOMP_NAMED_BOT_DIFFICULTY, nullptr, 2, 2},
		{MODCOMP_NAMED_PROP_TYPE, "99999999999", 0, 2147483647},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.expected, modcompNamedValue(c.table, c.value, c.fallback)) << (c.value ? c.value : "(null)");
	}
	// The bits are mp 1, solo 2 and coop 4, so "mp | solo" is 3 and the four names together make
	// 7, with "versus" adding nothing new. Blanks around the bar are ignored.
	EXPECT_EQ(3, modcompModeBits("mp | solo"));
	EXPECT_EQ(7, modcompModeBits("coop|mp|solo|versus"));
	EXPECT_EQ(0, modcompModeBits(""));

	// The named key ends up as the numeric type. Health is not given and defaults to 100, as the
	// game mode below defaults to 2 to 4 players.
	const asset_entry *e = reg("[prop]\nprop_key = Weapon-Pickup\nmodel_file = p.gltf\n", "props/p", "p");
	EXPECT_EQ(4, e->ext.prop.prop_type);
	EXPECT_FLOAT_EQ(100.0f, e->ext.prop.health);
	e = reg("[gamemode]\nmode_key = pop a cap\n", "gamemodes/g", "g");
	EXPECT_EQ(3, e->ext.gamemode.mode_id);
	EXPECT_EQ(2, e->ext.gamemode.min_players);
	EXPECT_EQ(4, e->ext.gamemode.max_players);
}

TEST_F(ModComp, StagesAreMintedFromTheTemplateRow)
{
	// The row count is taken before the first registration, since the checks below count the stage
	// rows added from here on. Without a template row there is nothing to compare a new row with,
	// so the test stops.
	const s32 rows = g_NumStages;
	const s32 templ = compfix::templateStageRow();
	ASSERT_GE(templ, 0);
	const asset_entry *map = reg("[map]\nmode = mp|coop\nmusic_file = m.ini\n", "maps/m", "m");
	ASSERT_NE(nullptr, map);
	EXPECT_GE(map->ext.map.stagenum, CATALOG_CUSTOM_STAGE_BASE);
	EXPECT_EQ(5, map->ext.map.mode);
	EXPECT_EQ(root + "/maps/m/m.ini", map->ext.map.music_file);
	ASSERT_EQ(rows + 1, g_NumStages);
	compfix::expectMintedRow(map, map->ext.map.stagenum, templ);

	// The scenario comes first and creates a stage row. The arena names it by id and shares its
	// number, so map, scenario and arena add two rows, not three.
	const asset_entry *sc = reg("[scenario]\ncatalog_id = mod:s\nmode = solo\nscene_file = scene.glb\n", "scenarios/s", "mod:s");
	const asset_entry *ar = reg("[arena]\ncatalog_id = mod:a\nscenario = mod:s\n", "maps/a", "mod:a");
	EXPECT_EQ(sc->ext.scenario.stagenum, ar->ext.arena.stagenum); // one number per scenario id
	EXPECT_EQ(sc->runtime_index, ar->runtime_index);
	EXPECT_EQ(rows + 2, g_NumStages);
	EXPECT_EQ(2, sc->ext.scenario.mode);
	EXPECT_EQ(root + "/scenarios/s/scene.glb", sc->ext.scenario.scene_file);
}

TEST_F(ModComp, BodyFromABodyArchiveLandsInItsPrivateSlot)
{
	// The archive has to exist before the registration, which reads the manifest from the archive
	// that mesh_archive points into. The mesh member is a dummy text.
	const std::string arc = root + "/hero.qvbody";
	ASSERT_TRUE(typedfix::pythonZip(arc, {{"body.ini", "[body]\ncatalog_id = mod:hero\n"},
		{"_meta/manifest.json", R"({"qv_kind":"body","id":"mod:hero","scale":1.5,"ismale":1})"},
		{"meshes/hero.qvmesh", "not used here"}}));
	LogMark mark;
	const asset_entry *e = reg("[body]\ncatalog_id = mod:hero\ndisplay_name = Hero\nrig_class = r\nmesh_archive = " + arc
			+ "::meshes/hero.qvmesh\nhand_archive = hand.qvmesh\n", "characters/bodies/hero", "mod:hero");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(CATALOG_CUSTOM_BODYHEAD_BASE, e->ext.body.bodynum);
	EXPECT_EQ(CATALOG_CUSTOM_BODYHEAD_BASE, e->runtime_index);
	EXPECT_EQ(-1, e->ext.body.headnum);
	EXPECT_STREQ("Hero", e->ext.body.display_name);
	EXPECT_EQ(root + "/characters/bodies/hero/hand.qvmesh", e->ext.body.hand_archive);
	EXPECT_EQ(1u, mark.count("ASSETCATALOG.SCANNER.BODY.CUSTOM_SLOT: id=mod:hero slot=152"));
	EXPECT_EQ(1u, mark.count(("ASSETCATALOG.SCANNER.BODY.LOADER_SLOT: id=mod:hero slot=152 manifest=" + arc
		+ "::_meta/manifest.json").c_str()));
	// Slot 152 is the first private body number. The scale of 1.5 stands in the manifest and not
	// in the INI text, so finding it in the pool proves that the manifest was loaded.
	const body_data *b = loaderPoolGetBody(152);
	ASSERT_NE(nullptr, b);
	EXPECT_FLOAT_EQ(1.5f, b->scale);
	ASSERT_NE(nullptr, catalogManagerGetBodyById("mod:hero"));

	// A second mark limits the count to the head's messages. The head's mesh archive does not
	// exist, so a missing manifest is logged, yet the head still gets its number.
	LogMark second;
	const asset_entry *h = reg("[head]\ncatalog_id = mod:face\nmesh_archive = nowhere.qvmesh\n", "characters/heads/face",
		"mod:face");
	EXPECT_EQ(CATALOG_CUSTOM_BODYHEAD_BASE, h->ext.head.headnum); // heads draw from their own range
	EXPECT_EQ(1u, second.count("ASSETCATALOG.SCANNER.HEAD.MANIFEST_MISSING: id=mod:face"));
}

TEST_F(ModComp, AnimationCommandsAndDependencies)
{
	// The first file is valid, the second has a bare word where JSON needs a value, and
	// absent.json is not written, which gives one case for each of the three log messages.
	zipfix::writeFile(root + "/cmds.json", R"({"id":"mod:fire","opcodes":[["waittime",1,2],["end"]]})");
	zipfix::writeFile(root + "/bad.json", R"({"id":"mod:fire","opcodes":bogus})");
	struct Case {
		const char *commands, *log;
	} cases[] = {
		{"cmds.json", "animation command source registered for 'mod:fire'"},
		{"bad.json", "animation command source rejected for 'mod:fire'"},
		{"absent.json", "animation command source missing for 'mod:fire'"},
	};
	for (const Case &c : cases) {
		LogMark mark;
		// The same id is registered in all three rounds. A rejected or missing command file costs
		// the commands but not the entry, which still holds a private animation number.
		const asset_entry *e = reg("[animation]\ncatalog_id = mod:fire\ntarget_body = mod:b\ncommands_file = " + root
				+ "/" + c.commands + "\n", "x", "mod:fire");
		ASSERT_NE(nullptr, e);
		EXPECT_EQ(1u, mark.count(c.log)) << c.commands;
		EXPECT_GE(e->ext.anim.anim_id, CATALOG_CUSTOM_ANIM_BASE);
	}
	// The target body depends on the animation, not the other way round, and three registrations
	// leave a single dependency.
	EXPECT_EQ(std::vector<std::string>{"mod:fire"}, deps("mod:b"));

	// A clip carrying a console animation's id takes its number instead of a private slot.
	assetCatalogRegisterAnimation("base:animation_t", 41, "t", 2, "");
	const asset_entry *clip = reg("[animation]\ncatalog_id = base:animation_t\nanimation_file = walk.glb\n", "y",
		"base:animation_t");
	ASSERT_NE(nullptr, clip);
	EXPECT_EQ(41, clip->ext.anim.anim_id);
	EXPECT_EQ(41, clip->source_animnum);
	EXPECT_EQ(0, clip->bundled);

	// Commas and bars both separate ids, blanks around them are trimmed and empty pieces are
	// skipped. The projectile below is listed as the one that depends, unlike an animation with
	// its target body.
	reg("[weapon]\ncatalog_id = mod:d\ndeps = a, b|c ,, \n", "weapons/d", "mod:d");
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), deps("mod:d"));
	reg("[projectile]\ncatalog_id = mod:p\ntransition_entity = mod:ent\n", "projectiles/p", "mod:p");
	EXPECT_EQ(std::vector<std::string>{"mod:ent"}, deps("mod:p"));
}

TEST_F(ModComp, BundledOnlyWhereAllowed)
{
	// One parsed section is registered twice: the plain call accepts bundled=1, while the call
	// with MODCOMP_UNBUNDLED resets the flag on the same entry and logs it.
	ini_section s = parse("[prop]\ncatalog_id = mod:bp\nbundled = 1\n");
	registerComponent(&s, "props/bp", "m");
	EXPECT_EQ(1, assetCatalogResolve("mod:bp")->bundled);
	LogMark mark;
	registerComponentEx(&s, "props/bp", "m", MODCOMP_UNBUNDLED);
	EXPECT_EQ(0, assetCatalogResolve("mod:bp")->bundled);
	EXPECT_EQ(1u, mark.count("'mod:bp' declares bundled=1"));
}

// [SECTION] bot variants

TEST(BotVariantSlug, Names)
{
	// Letters become lower case, a run of blanks, underscores and punctuation shrinks to one
	// underscore, and none is left at the ends. A name of punctuation alone gives an empty slug.
	// The 64-byte buffer leaves 63 characters and the terminator.
	struct Case {
		std::string name, slug;
	} cases[] = {
		{"  Sniper _ Bob!! ", "sniper_bob"}, {"!!!", ""}, {std::string(100, 'A'), std::string(63, 'a')},
		{"__a__b__", "a_b"}, {"R2 D2", "r2_d2"},
	};
	for (const Case &c : cases) {
		char out[64];
		botVariantSlug(c.name.c_str(), out, sizeof(out));
		EXPECT_EQ(c.slug, out) << c.name;
	}
}

/* The mod manager started in the test's folder, whose "./mods" is then the mods directory. */
class BotVariants : public ModComp {
protected:
	// The working directory belongs to the whole process, so it is saved here and restored in
	// TearDown; otherwise later tests would run in this test's folder.
	std::string oldCwd;
	// The strings own the characters that argv points to. Both are members so that the pointers
	// stay valid for the whole test, and args must not change once argv has been filled.
	std::vector<std::string> args;
	std::vector<char *> argv;

	void SetUp() override
	{
		// The base set-up must run first because it fills root, which the directory change and the
		// arguments use.
		ModComp::SetUp();
		char cwd[1024];
		ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
		oldCwd = cwd;
		ASSERT_EQ(0, chdir(root.c_str()));
		zipfix::shell("mkdir -p mods save");
		args = {"qv_modcomp_test", "--savedir", root + "/save", "--basedir", root};
		for (std::string &a : args) {
			argv.push_back(a.data());
		}
		// A null pointer ends the array as it does for main, and the count passed on leaves it
		// out.
		argv.push_back(nullptr);
		sysInitArgs((s32)args.size(), argv.data());
		fsInit();
		// The manager is shut down and the list of enabled mods emptied before it starts again, so
		// state from an earlier test does not carry over.
		modmgrShutdown();
		configSetFromString("Mods.EnabledMods", "");
		modmgrInit();
	}
	void TearDown() override
	{
		modmgrShutdown();
		EXPECT_EQ(0, chdir(oldCwd.c_str()));
	}
};

TEST_F(BotVariants, SaveWritesBotIniRegistersAndRescans)
{
	// An empty directory would turn the path below into "/bot_variants" at the root of the file
	// system, so the test stops here.
	const char *mods = modmgrGetModsDir();
	ASSERT_TRUE(mods && mods[0]);
	const std::string dir = std::string(mods) + "/bot_variants";

	LogMark mark;
	// A name that is empty and one whose slug comes out empty are refused with different messages;
	// both calls return 0.
	EXPECT_EQ(0, botVariantSave("!!!", nullptr, 0.5f, 0.5f, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_EQ(1u, mark.count("botVariantSave: slug empty after sanitizing name '!!!'"));
	EXPECT_EQ(0, botVariantSave("", nullptr, 0.5f, 0.5f, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_EQ(1u, mark.count("botVariantSave: empty name"));

	// Numbers are limited to the range 0 to 1: 1.7 is stored as 1, -2 as 0, and 0.25 stays. The
	// null texts take defaults, visible in the file compared below.
	ASSERT_EQ(1, botVariantSave("  Sniper _ Bob!! ", nullptr, 1.7f, 0.25f, -2.0f, nullptr, nullptr, nullptr));
	// Line breaks in the name and description would start new lines in the INI file, and "x = y"
	// would then read as a key of its own.
	ASSERT_EQ(1, botVariantSave("Sly\nFox", "PerfectSim", 0.1f, 0.2f, 0.3f, "pros", "said \"hi\"\r\nx = y", "Me"));
	// The variant can be resolved right after saving, before a scan has run.
	const asset_entry *e = assetCatalogResolve("sniper_bob");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_BOT_VARIANT, e->type);
	EXPECT_FLOAT_EQ(1.0f, e->ext.bot_variant.accuracy);
	EXPECT_FLOAT_EQ(0.0f, e->ext.bot_variant.aggression);
	EXPECT_STREQ("custom", e->category);
	EXPECT_EQ(dir + "/sniper_bob", e->dirpath);
	EXPECT_EQ(1u, mark.count("botVariantSave: 'sniper_bob' \xE2\x86\x92 '"));

	// The name keeps its outer blanks, so three spaces follow the equals sign: one separator and
	// two of its own. The null description writes no line at all.
	EXPECT_EQ("[bot_variant]\nname =   Sniper _ Bob!! \ncategory = custom\nbase_type = NormalSim\naccuracy = 1.000\n"
		"reaction_time = 0.250\naggression = 0.000\nauthor = Player\nversion = 1.0.0\n",
		zipfix::readFile(dir + "/sniper_bob/bot.ini"));
	// Another INI reader sees one section with the keys written, none forged by the control characters.
	std::string out;
	// The sorted key list would show an extra "x" if the line break had survived. Instead "x = y"
	// stays inside the description, and the name reads "SlyFox".
	ASSERT_EQ(0, zipfix::shell("python3 -c \"import configparser,sys; c=configparser.ConfigParser(); "
		"c.read(sys.argv[1]); s=c['bot_variant']; print(sorted(s.keys())); print(s['name'], s['description'], "
		"s['base_type'], s['category'], s['author'])\" '" + dir + "/slyfox/bot.ini'", &out)) << out;
	EXPECT_EQ("['accuracy', 'aggression', 'author', 'base_type', 'category', 'description', 'name', "
		"'reaction_time', 'version']\nSlyFox said \"hi\"x = y PerfectSim pros Me\n", out);

	// Clearing the catalog removes the entries made by saving, so what resolves after the scan
	// must have been read back from the files.
	assetCatalogClear();
	assetCatalogInit();
	LogMark scan;
	// A folder without an INI file is logged and skipped. It does not add to the scan's result,
	// which stays at the two saved variants.
	zipfix::shell("mkdir -p '" + dir + "/empty'");
	EXPECT_EQ(2, assetCatalogScanBotVariants(mods));
	EXPECT_EQ(1u, scan.count("assetcatalog_scanner: no valid .ini in bot_variants/empty"));
	EXPECT_EQ(1u, scan.count("assetcatalog_scanner: bot_variants: 2 variant(s) registered"));
	e = assetCatalogResolve("sniper_bob");
	ASSERT_NE(nullptr, e);
	// The category is read from the saved file. The defaults and limited numbers written there
	// must come back unchanged.
	EXPECT_STREQ("custom", e->category);
	EXPECT_STREQ("NormalSim", e->ext.bot_variant.base_type);
	EXPECT_FLOAT_EQ(1.0f, e->ext.bot_variant.accuracy);
	EXPECT_FLOAT_EQ(0.25f, e->ext.bot_variant.reaction_time);
	EXPECT_FLOAT_EQ(0.0f, e->ext.bot_variant.aggression);
	e = assetCatalogResolve("slyfox");
	ASSERT_NE(nullptr, e);
	EXPECT_STREQ("pros", e->category);
	EXPECT_STREQ("PerfectSim", e->ext.bot_variant.base_type);
}

} // namespace
