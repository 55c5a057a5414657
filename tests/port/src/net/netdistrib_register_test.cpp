// Registration of received components: component folders written on disk
// become catalog entries through the real INI reader, catalog, slot ranges,
// loader pool, stage table and theme registry.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "assetcatalog.h"
#include "assetprovider.h"
#include "catalogmgr.h"
#include "component_fixture.h"
#include "game/stagetable.h"
#include "loaderpool.h"
#include "log_fixture.h"
#include "netdistrib_register.h"
#include "qvgui_themereg.h"
#include "typed_archive_fixture.h"
#include "zip_fixture.h"

namespace {

using compfix::deps;

using Files = std::vector<std::pair<std::string, std::string>>;

// An entry without a provider, a provider without a file path and a null entry give an empty
// string here, because building a std::string from a null pointer is undefined. Tests can
// therefore compare the result directly, and expect "" where no primary file was set.
std::string primaryPath(const asset_entry *e)
{
	const char *p = e && e->source.primary.provider ? fileProviderPath(e->source.primary) : nullptr;
	return p ? p : "";
}

// Tests share one catalog and one set of slot ranges through the process. Several of them expect
// the first number of a custom range, so they depend on SetUp leaving no allocations from an
// earlier test.
class DistribRegister : public ::testing::Test {
protected:
	std::string root;

	void SetUp() override
	{
		// Fills root, which folder() and the expected paths are built on, so it has to run before
		// either is used.
		compfix::reset("recv_", &root);
	}

	/* Writes files into a component folder (below the root) and returns its path. */
	std::string folder(const std::string &rel, const Files &files)
	{
		// The path goes into shell commands between single quotes. Colons and spaces pass
		// unchanged, but rel and the file names must not contain a single quote.
		const std::string dir = root + "/" + rel;
		// Emptying the folder first matters when an id is received twice: files of the earlier
		// round would otherwise still be there and could be picked up.
		EXPECT_EQ(0, zipfix::shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "'"));
		for (const auto &f : files) {
			// A name with a slash gets its parent directory first. For "anims/cmds.json" the slash
			// is at 5, so "anims" is created before the file is written.
			const size_t slash = f.first.rfind('/');
			if (slash != std::string::npos) {
				zipfix::shell("mkdir -p '" + dir + "/" + f.first.substr(0, slash) + "'");
			}
			zipfix::writeFile(dir + "/" + f.first, f.second);
		}
		return dir;
	}

	/* Receives a component of one INI and returns its entry. */
	const asset_entry *recv(const std::string &ini, const std::string &text, const char *id,
		const char *category = "mods_t", s32 temporary = 0)
	{
		// The folder name is "c_" plus the id, so "mod:voice" lives in root/c_mod:voice. Tests
		// that check paths spell this out and must change along with it.
		const std::string dir = folder(std::string("c_") + id, {{ini, text}});
		// The result is not checked here. A failed registration of a new id shows up as a null
		// return, while for an id registered before, the lookup can still find the earlier entry.
		distribRegisterReceivedComponent(dir.c_str(), id, category, temporary);
		return assetCatalogResolve(id);
	}
};

// The winner depends on a fixed order of recognised names and not on the order in which the files
// are listed: weapon.ini is written before map.ini, yet the map wins. A map.ini without its [map]
// section is passed over, so the weapon beside it is used.
TEST_F(DistribRegister, FirstRecognisedIniWins)
{
	struct Case {
		Files files;
		asset_type_e type;
	} cases[] = {
		{{{"weapon.ini", "[weapon]\n"}, {"map.ini", "[map]\n"}}, ASSET_MAP},
		{{{"model.ini", "[model]\n"}, {"mesh.ini", "[mesh]\n"}, {"weapon.ini", "[weapon]\n"}}, ASSET_MODEL},
		{{{"map.ini", "no section here\n"}, {"weapon.ini", "[weapon]\n"}}, ASSET_WEAPON},
		{{{"Weapon.INI", "[weapon]\n"}}, ASSET_WEAPON},
		{{{"music.ini", "[music]\n"}, {"body.ini", "[body]\n"}}, ASSET_BODY},
		{{{"theme.ini", "[theme]\n"}, {"readme.txt", "x"}}, ASSET_THEME},
	};
	int n = 0;
	for (const Case &c : cases) {
		// A new id per case ("mod:c0", "mod:c1" and so on) keeps an entry from an earlier case
		// from satisfying the lookup.
		const std::string id = "mod:c" + std::to_string(n++);
		const std::string dir = folder(id, c.files);
		LogMark mark;
		EXPECT_EQ(1, distribRegisterReceivedComponent(dir.c_str(), id.c_str(), "mods_t", 0)) << id;
		const asset_entry *e = assetCatalogResolve(id.c_str());
		ASSERT_NE(nullptr, e) << id;
		EXPECT_EQ(c.type, e->type) << id;
		// The type appears in the log as the number of the enum value, hence to_string on c.type.
		const std::string line =
			"DISTRIB: hot-registered '" + id + "' (type=" + std::to_string(c.type) + ") from " + dir;
		EXPECT_EQ(1u, mark.count(line.c_str())) << id;
	}

	// notes.ini holds a valid [weapon] section but has an unrecognised name, which shows that the
	// file name is what selects the type.
	const std::string none = folder("mod:none", {{"readme.txt", "x"}, {"notes.ini", "[weapon]\n"}});
	LogMark mark;
	EXPECT_EQ(0, distribRegisterReceivedComponent(none.c_str(), "mod:none", "mods_t", 0));
	EXPECT_EQ(nullptr, assetCatalogResolve("mod:none"));
	EXPECT_EQ(1u, mark.count("DISTRIB: no recognized INI for 'mod:none' -- catalog entry skipped"));

	// Matching ignores case but needs the extension: "MODEL.ini" is a model while plain "weapon"
	// is nothing. Two names may share a type, as sfx.ini and audio.ini do, and a null name yields
	// ASSET_NONE.
	struct Name {
		const char *name;
		asset_type_e type;
	} names[] = {
		{"map.ini", ASSET_MAP}, {"bot.ini", ASSET_BOT_VARIANT}, {"MODEL.ini", ASSET_MODEL}, {"sfx.ini", ASSET_AUDIO},
		{"audio.ini", ASSET_AUDIO}, {"botprofile.ini", ASSET_BOT_PROFILE}, {"lang.ini", ASSET_LANG},
		{"notes.ini", ASSET_NONE}, {"weapon", ASSET_NONE}, {nullptr, ASSET_NONE},
	};
	for (const Name &c : names) {
		EXPECT_EQ(c.type, iniFilenameToAssetType(c.name)) << (c.name ? c.name : "(null)");
	}
}

TEST_F(DistribRegister, CommonFieldsComeFromTheAnnouncement)
{
	// The INI contradicts the announcement on purpose: id, category, bundled and enabled are all
	// set to other values. The checks below expect the arguments of the call to win for these,
	// while scale, name and graph still come from the INI.
	const asset_entry *e = recv("entity.ini",
		"[entity]\ncatalog_id = other:id\ncategory = theirs\nbundled = 1\nenabled = 0\nmodel_scale = 2.5\n"
		"name = Crate\nbehavior_graph = graphs/crate.json\n",
		"mod:crate", "entities", 1);
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(nullptr, assetCatalogResolve("other:id")); // the announced id, not the INI's
	EXPECT_STREQ("entities", e->category);
	EXPECT_EQ(root + "/c_mod:crate", e->dirpath);
	EXPECT_EQ(1, e->enabled);
	EXPECT_EQ(1, e->temporary);
	EXPECT_EQ(0, e->bundled);
	EXPECT_FLOAT_EQ(2.5f, e->model_scale);
	EXPECT_STREQ("Crate", e->ext.entity.name);
	EXPECT_STREQ("graphs/crate.json", e->ext.entity.behavior_graph);
	// The extension field keeps the value as written, relative to the folder; the primary source
	// holds the same value joined to the component folder.
	EXPECT_EQ(root + "/c_mod:crate/graphs/crate.json", primaryPath(e));

	// An empty section shows the defaults: a scale of 1, not 0, and the temporary flag following
	// the argument, which recv() passes as 0.
	e = recv("vehicle.ini", "[vehicle]\n", "mod:car");
	EXPECT_FLOAT_EQ(1.0f, e->model_scale);
	EXPECT_EQ(0, e->temporary);
}

TEST_F(DistribRegister, NamedValues)
{
	// The parsers share one signature, so a single table drives them. A known name gives its
	// number regardless of case, and a space or hyphen makes no difference. Signed numbers are
	// taken as they are, and unknown, empty or null text gives back def. So "sparkle" with a
	// default of 5 stays 5, and "-3" is a value even though the default is -1.
	struct Case {
		s32 (*parse)(const char *, s32);
		const char *text;
		s32 def, expected;
	} cases[] = {
		{distribParsePropKeyValue, "Weapon Pickup", 0, 4}, {distribParsePropKeyValue, "weapon-pickup", 0, 4},
		{distribParsePropKeyValue, "7", 0, 7}, {distribParsePropKeyValue, "+12", 0, 12},
		{distribParsePropKeyValue, "crate", 0, 0}, {distribParsePropKeyValue, "", 0, 0},
		{distribParseModeKeyValue, "King of the Hill", -1, 4}, {distribParseModeKeyValue, "chess", -1, -1},
		{distribParseModeKeyValue, "-3", -1, -3}, {distribParseHudElementKeyValue, "RADAR", 0, 2},
		{distribParseEffectTypeKeyValue, "glow", 5, 1}, {distribParseEffectTypeKeyValue, "sparkle", 5, 5},
		{distribParseEffectTargetKeyValue, "Level", 0, 5}, {distribParseBotTypeKeyValue, "venge", 0, 12},
		{distribParseBotDifficultyKeyValue, "vantis", 2, 5}, {distribParseBotDifficultyKeyValue, "brutal", 2, 2},
		{distribParseBotDifficultyKeyValue, nullptr, 2, 2},
	};
	for (const Case &c : cases) {
		// Streaming a null char pointer is not allowed, so the null case is labelled by hand.
		EXPECT_EQ(c.expected, c.parse(c.text, c.def)) << (c.text ? c.text : "(null)");
	}

	const char *const names[] = {"red_team", "blue"};
	const s32 values[] = {10, 20};
	// The text is normalised before comparing: "Red Team" matches the table name "red_team" at
	// index 0 and returns values[0], which is 10.
	EXPECT_EQ(10, distribParseNamedIntValue("Red Team", -1, names, values, 2));
	EXPECT_EQ(20, distribParseNamedIntValue("BLUE", -1, names, values, 2));
	EXPECT_EQ(-1, distribParseNamedIntValue("blue", -1, names, values, 1)); // only count entries are looked at
	EXPECT_EQ(-1, distribParseNamedIntValue("green", -1, names, values, 2));
	// No name matches, but the leading digits are read as a number and the rest is ignored, so
	// this gives 99 and not the default.
	EXPECT_EQ(99, distribParseNamedIntValue("99 bottles", -1, names, values, 2));

	// Through the INI: the keys tried in order, the defaults of each field.
	const asset_entry *e = recv("prop.ini", "[prop]\nprop_key = Weapon Pickup\nprop_type = 2\n", "mod:prop");
	// Both keys are present and disagree. The name in prop_key is tried first and gives 4, so the
	// 2 of prop_type is not used.
	EXPECT_EQ(4, e->ext.prop.prop_type);
	EXPECT_FLOAT_EQ(100.0f, e->ext.prop.health);
	e = recv("effect.ini", "[effect]\ntarget = weapon\n", "mod:fx");
	// The INI has no effect type, so the field default of 5 applies, while the named target still
	// resolves to 4.
	EXPECT_EQ(5, e->ext.effect.effect_type);
	EXPECT_EQ(4, e->ext.effect.target);
	EXPECT_FLOAT_EQ(1.0f, e->ext.effect.intensity);
	e = recv("botprofile.ini", "[botprofile]\ntype = Kaze\n", "mod:bot");
	EXPECT_EQ(4, e->ext.bot_profile.type);
	EXPECT_EQ(2, e->ext.bot_profile.difficulty);
	// -1 means that no body was chosen; 0 could not express that, being a possible number itself.
	EXPECT_EQ(-1, e->ext.bot_profile.body);
	e = recv("gamemode.ini", "[gamemode]\nmode_key = pop a cap\n", "mod:gm");
	EXPECT_EQ(3, e->ext.gamemode.mode_id);
	EXPECT_EQ(2, e->ext.gamemode.min_players);
	EXPECT_EQ(8, e->ext.gamemode.max_players);
	e = recv("hud.ini", "[hud]\nelement = Timer\n", "mod:hud");
	EXPECT_EQ(4, e->ext.hud.element_type);
	EXPECT_EQ(4, e->ext.hud.hud_id); // defaults to the element
}

TEST_F(DistribRegister, ModeStrings)
{
	// Names carry mp=1, solo=2 and coop=4, and the values are added: "mp | coop" is 1+4=5 and
	// "coop|mp|solo" is 4+1+2=7. Unknown names add 0, and a repeated name is counted again, so
	// "mp|mp" is 1+1=2. Text that starts with a number is used as that number.
	struct Case {
		const char *text;
		s32 expected;
	} cases[] = {
		{"mp | coop", 5}, {"solo", 2}, {"coop|mp|solo", 7}, {"mp|versus", 1}, {"mp|mp", 2}, {"12", 12},
		{" 12", 12}, {"-4", -4}, {"versus", 0}, {"", 0}, {nullptr, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.expected, distribParseModeString(c.text)) << (c.text ? c.text : "(null)");
	}
	// 300 is 256+44, so the map entry ends up with 44. The test pins this narrowing when a numeric
	// mode is larger than the field keeps.
	const asset_entry *e = recv("map.ini", "[map]\nmode = 300\n", "mod:m300");
	EXPECT_EQ(300 & 0xFF, e->ext.map.mode); // the low byte
	e = recv("scenario.ini", "[scenario]\nmode = mp|coop\n", "mod:sc");
	EXPECT_EQ(5, e->ext.scenario.mode);
}

TEST_F(DistribRegister, AudioCategoriesLoopsAndEnvelopes)
{
	// Several words lead to the same category, and the numbers 0 to 2 are the range in use. "3",
	// "-1" and "ambient" fall back to the default of 0 passed below.
	struct Category {
		const char *text;
		s32 expected;
	} categories[] = {
		{"Dialogue", 2}, {"DIALOG", 2}, {"voice", 2}, {"Music", 1}, {"track", 1}, {"soundfx", 0}, {"1", 1},
		{"2", 2}, {"3", 0}, {"-1", 0}, {"ambient", 0},
	};
	for (const Category &c : categories) {
		EXPECT_EQ(c.expected, distribParseAudioCategoryValue(c.text, 0)) << c.text;
	}

	// A loop can follow from its bounds, when the end lies beyond the start: 10 to 20 loops, 20 to
	// 20 does not. It can also follow from a loop count or from has_loop, where "yes" and "true"
	// count but "TRUE" does not. A single envelope key is enough to set has_envelope.
	struct Case {
		const char *keys;
		s32 loop, envelope;
	} cases[] = {
		{"loop_start_samples = 10\nloop_end_samples = 20\n", 1, 0},
		{"loop_start_samples = 20\nloop_end_samples = 20\n", 0, 0},
		{"has_loop = yes\n", 1, 0}, {"has_loop = true\n", 1, 0}, {"has_loop = 0\n", 0, 0},
		{"has_loop = TRUE\n", 0, 0}, {"loop_count = 2\n", 1, 0}, {"", 0, 0},
		{"attack_volume = 100\n", 0, 1}, {"release_time_us = 5\n", 0, 1}, {"has_envelope = 1\n", 0, 1},
	};
	int n = 0;
	for (const Case &c : cases) {
		const std::string id = "mod:snd" + std::to_string(n++);
		const asset_entry *e = recv("sound.ini", std::string("[sfx]\n") + c.keys, id.c_str());
		ASSERT_NE(nullptr, e);
		EXPECT_EQ(c.loop, e->ext.audio.has_loop) << c.keys;
		EXPECT_EQ(c.envelope, e->ext.audio.has_envelope) << c.keys;
		EXPECT_EQ(-1, e->ext.audio.sound_id) << "no file, no sound slot";
	}

	// key_base on its own switches the keymap on, and the keymap fields left out get their
	// defaults, 127 for the upper key and 64 for the pan.
	const asset_entry *e = recv("voice.ini", "[voice]\ncategory = Dialogue\nkey_base = 50\nfile_path = v.wav\n",
		"mod:voice");
	EXPECT_EQ(2, e->ext.audio.category);
	EXPECT_EQ(1, e->ext.audio.has_keymap);
	EXPECT_EQ(50, e->ext.audio.key_base);
	EXPECT_EQ(127, e->ext.audio.key_max);
	EXPECT_EQ(64, e->ext.audio.sample_pan);
	// Naming a file is what earns a sound slot, in contrast to the cases above. The check asks
	// just for a number in the custom range, and the next one for the same number in
	// source_soundnum.
	EXPECT_GE(e->ext.audio.sound_id, CATALOG_CUSTOM_SOUND_BASE);
	EXPECT_EQ(e->ext.audio.sound_id, e->source_soundnum);
	EXPECT_EQ(root + "/c_mod:voice/v.wav", primaryPath(e));
	// The category is read from the key "kind" here, so the INI need not use "category" for it.
	e = recv("music.ini", "[music]\nkind = track\nmusic_file = song.mid\n", "mod:song");
	EXPECT_EQ(1, e->ext.audio.category);
	EXPECT_EQ(-1, e->ext.audio.sound_id); // music keeps no sound slot
	EXPECT_EQ(root + "/c_mod:song/song.mid", primaryPath(e));
}

TEST_F(DistribRegister, AudioIniGoesThroughTheAudioRegistrar)
{
	LogMark mark;
	// audio.ini takes a path of its own, but the announced category and temporary flag must reach
	// the entry just as they do for other types.
	const asset_entry *e = recv("audio.ini",
		"[audio]\nname = Blast\naudio_category = sfx\nduration_ms = 1200\nfile_path = sounds/blast.wav\n"
		"deps = mod:pack\n",
		"mod:blast", "audio", 1);
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_AUDIO, e->type);
	EXPECT_STREQ("Blast", e->ext.audio.name);
	EXPECT_EQ(1200, e->ext.audio.duration_ms);
	EXPECT_EQ(0, e->ext.audio.category);
	EXPECT_STREQ("sounds/blast.wav", e->ext.audio.file_path);
	EXPECT_EQ(root + "/c_mod:blast/sounds/blast.wav", primaryPath(e));
	EXPECT_GE(e->ext.audio.sound_id, CATALOG_CUSTOM_SOUND_BASE);
	EXPECT_EQ(root + "/c_mod:blast", e->dirpath);
	EXPECT_EQ(1, e->enabled);
	EXPECT_EQ(1, e->temporary);
	EXPECT_EQ(0, e->bundled);
	EXPECT_EQ(std::vector<std::string>{"mod:pack"}, deps("mod:blast"));
	EXPECT_EQ(1u, mark.count(("DISTRIB: hot-registered audio 'mod:blast' from " + root + "/c_mod:blast").c_str()));
	// The general registration message contains "(type=". Its absence shows that the component was
	// not registered a second time through the common path.
	EXPECT_EQ(0u, mark.count("(type="));

	// An audio component without a file is still registered; it just has no primary source.
	e = recv("audio.ini", "[audio]\ncategory = music\n", "mod:quiet");
	ASSERT_NE(nullptr, e);
	EXPECT_STREQ("mod:quiet", e->ext.audio.name); // the id when there is no name
	EXPECT_EQ(1, e->ext.audio.category);
	EXPECT_EQ("", primaryPath(e));
}

TEST_F(DistribRegister, WeaponsKeepTheirNumbersOrTakeAPrivatePair)
{
	// The entry must exist before the INI arrives, since the test is about what a received weapon
	// takes over from an earlier one. requirefeature is set by hand because the INI below does not
	// mention it, so a 3 afterwards can only come from this entry.
	asset_entry *base = assetCatalogRegisterWeapon("base:pistol", 5, "Pistol", "", 1);
	ASSERT_NE(nullptr, base);
	base->ext.weapon.requirefeature = 3;
	// Read before the component is received, so the comparison below is against the mapping that
	// was valid beforehand.
	const s32 runtime = catalogGetMpWeaponNum(5);
	// Name and dual_wieldable are left out, so "Pistol" and 1 have to survive, while the files
	// that are given are taken from the INI.
	const asset_entry *e = recv("weapon.ini",
		"[weapon]\nmodel_file = gun.gltf\nprimary_graph = graphs/fire.json\nsettings = s.json\n", "base:pistol");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(5, e->ext.weapon.weapon_id);
	EXPECT_EQ(5, e->mp_index);
	EXPECT_EQ(runtime, e->runtime_index);
	EXPECT_EQ(3, e->ext.weapon.requirefeature);
	EXPECT_EQ(1, e->ext.weapon.dual_wieldable);
	EXPECT_STREQ("Pistol", e->ext.weapon.name);
	EXPECT_STREQ("gun.gltf", e->ext.weapon.model_file);
	EXPECT_STREQ("s.json", e->ext.weapon.settings_file);
	EXPECT_EQ(root + "/c_base:pistol/graphs/fire.json", primaryPath(e));
	// An explicit 0 replaces the kept 1. The registrar therefore has to tell a missing key from a
	// key whose value is zero.
	e = recv("weapon.ini", "[weapon]\nname = P2\ndual_wieldable = 0\n", "base:pistol");
	EXPECT_STREQ("P2", e->ext.weapon.name);
	EXPECT_EQ(0, e->ext.weapon.dual_wieldable);
	EXPECT_EQ(5, e->ext.weapon.weapon_id);

	// An unknown id gets two numbers from two ranges: one used as both weapon_id and mp_index, the
	// other as runtime_index. Being the first such weapon, it gets the base of each range.
	e = recv("weapon.ini", "[weapon]\nname = Laser\n", "mod:laser");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(CATALOG_CUSTOM_MPWEAPON_BASE, e->ext.weapon.weapon_id);
	EXPECT_EQ(CATALOG_CUSTOM_MPWEAPON_BASE, e->mp_index);
	EXPECT_EQ(CATALOG_CUSTOM_WEAPON_BASE, e->runtime_index);
	// Received again, the weapon keeps the pair it was given.
	e = recv("weapon.ini", "[weapon]\nname = Laser 2\n", "mod:laser");
	EXPECT_EQ(CATALOG_CUSTOM_MPWEAPON_BASE, e->ext.weapon.weapon_id);
	EXPECT_EQ(CATALOG_CUSTOM_WEAPON_BASE, e->runtime_index);

	// A non-weapon entry of the same id preserves nothing.
	assetCatalogRegisterProp("mod:was_prop", 1, "Box", "", 0, 1.0f);
	e = recv("weapon.ini", "[weapon]\n", "mod:was_prop");
	// The offset is 1 and not 2 because receiving mod:laser twice used up a single pair. Neither
	// the number 1 nor the name "Box" of the former prop is carried over.
	EXPECT_EQ(CATALOG_CUSTOM_MPWEAPON_BASE + 1, e->ext.weapon.weapon_id);
	EXPECT_STREQ("", e->ext.weapon.name);
}

TEST_F(DistribRegister, BodyLoadsItsMeshArchiveManifestIntoItsSlot)
{
	// The archives have to be in the folder before registration, so the folder is prepared by hand
	// here and recv() is not used.
	const std::string dir = root + "/c_mod:hero";
	ASSERT_EQ(0, zipfix::shell("mkdir -p '" + dir + "'"));
	// The mesh archive is built first as bytes, because it becomes a member of hero.qvbody. The
	// result is an archive inside an archive, addressed with "::" between the levels.
	const std::string mesh = typedfix::pythonZipBytes(root + "/hero.qvmesh", {{"model.gltf", "{\"asset\":{}}"}});
	ASSERT_FALSE(mesh.empty());
	ASSERT_TRUE(typedfix::pythonZip(dir + "/hero.qvbody",
		{{"_meta/manifest.json", R"({"qv_kind":"body","id":"mod:hero","scale":1.5,"ismale":1})"},
			{"meshes/hero.qvmesh", mesh}}));
	zipfix::writeFile(dir + "/body.ini", "[body]\ndisplay_name = Hero\nrig_class = humanoid\nrequirefeature = 2\n"
		"mesh_archive = hero.qvbody::meshes/hero.qvmesh\nhand_archive = hands.qvmesh\n");
	LogMark mark;
	ASSERT_EQ(1, distribRegisterReceivedComponent(dir.c_str(), "mod:hero", "bodies", 0));
	const asset_entry *e = assetCatalogResolve("mod:hero");
	ASSERT_NE(nullptr, e);
	// This slot is the 152 that appears in the log lines and in the loader pool lookup below. If
	// the base of the range changes, those literals must change too.
	EXPECT_EQ(CATALOG_CUSTOM_BODYHEAD_BASE, e->ext.body.bodynum);
	EXPECT_EQ(CATALOG_CUSTOM_BODYHEAD_BASE, e->runtime_index);
	EXPECT_EQ(-1, e->ext.body.headnum);
	EXPECT_EQ(2, e->ext.body.requirefeature);
	EXPECT_STREQ("Hero", e->ext.body.display_name);
	EXPECT_STREQ("humanoid", e->ext.body.rig_class);
	EXPECT_STREQ("hero.qvbody::meshes/hero.qvmesh", e->ext.body.mesh_archive); // as written
	EXPECT_STREQ("hands.qvmesh", e->ext.body.hand_archive);
	// The primary source goes one level deeper than the INI value: the mesh archive is opened and
	// the model found in it, model.gltf, is appended.
	EXPECT_EQ(dir + "/hero.qvbody::meshes/hero.qvmesh::model.gltf", primaryPath(e));
	EXPECT_EQ(1u, mark.count(("NETDISTRIB.BODY.CUSTOM_SLOT: id=mod:hero slot=152 path=" + dir).c_str()));
	EXPECT_EQ(1u, mark.count(("NETDISTRIB.BODY.LOADER_SLOT: id=mod:hero slot=152 manifest=" + dir
		+ "/hero.qvbody::_meta/manifest.json").c_str()));
	// The scale of 1.5 stands only in the manifest inside the archive, so finding it in the pool
	// proves that the manifest was read and stored under the slot given to the entry.
	const body_data *b = loaderPoolGetBody(152);
	ASSERT_NE(nullptr, b);
	EXPECT_FLOAT_EQ(1.5f, b->scale);
	EXPECT_NE(nullptr, catalogManagerGetBodyById("mod:hero"));

	// A head whose archive is a plain file: its manifest is looked for beside it.
	LogMark head;
	// Neither the mesh archive nor a manifest is written to disk. The head is registered all the
	// same, the model name falls back to model.obj and the missing manifest is just logged.
	const asset_entry *h = recv("head.ini", "[head]\nmesh_archive = meshes/face.qvmesh\n", "mod:face");
	ASSERT_NE(nullptr, h);
	EXPECT_EQ(CATALOG_CUSTOM_BODYHEAD_BASE, h->ext.head.headnum); // heads draw from their own range
	EXPECT_EQ(root + "/c_mod:face/meshes/face.qvmesh::model.obj", primaryPath(h));
	EXPECT_EQ(1u, head.count(("NETDISTRIB.HEAD.MANIFEST_MISSING: id=mod:face path=" + root
		+ "/c_mod:face/meshes/_meta/manifest.json").c_str()));
}

TEST_F(DistribRegister, BodyWithoutAFreeSlotKeepsNoNumberAndLoadsNoManifest)
{
	// 32 ids use up the private body slots, so the next body finds none. If the range grows, this
	// loop must grow with it, or mod:late would receive a number.
	for (int i = 0; i < 32; i++) {
		ASSERT_GE(assetCatalogResolveBodyPrivateSlot(("mod:taken" + std::to_string(i)).c_str()), 0);
	}
	const std::string dir = root + "/c_mod:late";
	ASSERT_EQ(0, zipfix::shell("mkdir -p '" + dir + "'"));
	// The manifest is present and valid, so its absence from the pool later is due to the missing
	// slot and not to a missing file.
	ASSERT_TRUE(typedfix::pythonZip(dir + "/late.qvbody",
		{{"_meta/manifest.json", R"({"qv_kind":"body","id":"mod:late","scale":2})"}}));
	zipfix::writeFile(dir + "/body.ini", "[body]\nmesh_archive = late.qvbody::m.qvmesh\n");
	LogMark mark;
	// Running out of slots does not fail the registration: the result is still 1 and the entry
	// exists, with -1 in its number fields.
	ASSERT_EQ(1, distribRegisterReceivedComponent(dir.c_str(), "mod:late", "bodies", 0));
	const asset_entry *e = assetCatalogResolve("mod:late");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(-1, e->ext.body.bodynum);
	EXPECT_EQ(-1, e->runtime_index);
	EXPECT_EQ(1u, mark.count(("NETDISTRIB.BODY.RUNTIME_SLOT_MISSING: id=mod:late bodynum=-1 path=" + dir).c_str()));
	EXPECT_EQ(0u, mark.count("NETDISTRIB.BODY.LOADER_SLOT"));
	// Not even a missing-manifest message may appear, which shows that the manifest step is
	// skipped as a whole when there is no slot.
	EXPECT_EQ(0u, mark.count("NETDISTRIB.BODY.MANIFEST"));
	EXPECT_EQ(nullptr, catalogManagerGetBodyById("mod:late"));
}

TEST_F(DistribRegister, MeshArchivePaths)
{
	// With a "::" in the path the manifest sits at the root of the innermost container, so
	// "meshes/" is dropped along with the file name. Without one it sits beside the mesh, after
	// the last slash of either kind. A null manifest stands for a result of 0, as when nothing
	// comes before the separator.
	struct Case {
		const char *mesh, *manifest;
	} cases[] = {
		{"/m/a/b.qvmesh", "/m/a/_meta/manifest.json"},
		{"/m/a\\b.qvmesh", "/m/a/_meta/manifest.json"},
		{"/m\\x/a/b.qvmesh", "/m\\x/a/_meta/manifest.json"},
		{"/m/x.qvbody::meshes/b.qvmesh", "/m/x.qvbody::_meta/manifest.json"},
		{"/m/a.zip::b.zip::c.qvmesh", "/m/a.zip::b.zip::_meta/manifest.json"},
		{"b.qvmesh", nullptr},
		{"/b.qvmesh", nullptr},
		{"::b.qvmesh", nullptr},
		{"", nullptr},
	};
	for (const Case &c : cases) {
		char out[256];
		EXPECT_EQ(c.manifest ? 1 : 0, distribManifestPathFromMeshArchive(c.mesh, out, sizeof(out))) << c.mesh;
		// out is not initialised, so this also checks that a failing call leaves a terminated
		// empty string.
		EXPECT_STREQ(c.manifest ? c.manifest : "", out) << c.mesh;
	}
	// The full result has 24 characters plus the terminator and cannot fit into 12 bytes. The call
	// has to report 0 and leave an empty string, not a cut-off path.
	char small[12];
	EXPECT_EQ(0, distribManifestPathFromMeshArchive("/m/a/b.qvmesh", small, sizeof(small)));
	EXPECT_STREQ("", small);

	EXPECT_EQ(nullptr, distribFindLastArchiveSeparator("a/b"));
	const char *chain = "a::b::c";
	// In "a::b::c" the last separator begins at index 4; the pointer is to its first colon, not to
	// the name after it.
	EXPECT_EQ(chain + 4, distribFindLastArchiveSeparator(chain));

	// The source model: the first member with a size, else "model.obj".
	const std::string arc = root + "/m.qvmesh";
	ASSERT_TRUE(typedfix::pythonZip(arc, {{"model.obj", ""}, {"model.glb", "glTF"}}));
	char model[512];
	ASSERT_EQ(1, distribSourceModelPathFromMeshArchive(arc.c_str(), model, sizeof(model)));
	EXPECT_EQ(arc + "::model.glb", model);
	// An archive that does not exist is no error here: the call still returns 1 with the default
	// member name.
	ASSERT_EQ(1, distribSourceModelPathFromMeshArchive((root + "/none.qvmesh").c_str(), model, sizeof(model)));
	EXPECT_EQ(root + "/none.qvmesh::model.obj", model);
}

TEST_F(DistribRegister, MapsMintAStageFromTheRowOfStage0x32)
{
	// The old row count is also the index the next row will have, which is why runtime_index is
	// compared with it below.
	const s32 rows = g_NumStages;
	const s32 templ = compfix::templateStageRow();
	ASSERT_GE(templ, 0);
	const asset_entry *map = recv("map.ini", "[map]\nmode = mp|coop\nmusic_file = tune.mid\n", "mod:dam", "maps");
	ASSERT_NE(nullptr, map);
	EXPECT_EQ(CATALOG_CUSTOM_STAGE_BASE, map->ext.map.stagenum);
	EXPECT_EQ(5, map->ext.map.mode);
	EXPECT_STREQ("tune.mid", map->ext.map.music_file);
	// The music file is kept as a field of the map but does not serve as its primary source.
	EXPECT_EQ("", primaryPath(map));
	// These two stop the test on failure, because the row comparison that follows needs the new
	// row to exist at that index.
	ASSERT_EQ(rows + 1, g_NumStages);
	ASSERT_EQ(rows, map->runtime_index);
	compfix::expectMintedRow(map, map->ext.map.stagenum, templ);

	// Received again: the stage number has its row already.
	map = recv("map.ini", "[map]\n", "mod:dam", "maps");
	EXPECT_EQ(CATALOG_CUSTOM_STAGE_BASE, map->ext.map.stagenum);
	EXPECT_EQ(rows, map->runtime_index);
	EXPECT_EQ(rows + 1, g_NumStages);

	// An arena shares the number of its scenario.
	const asset_entry *sc = recv("scenario.ini", "[scenario]\nscene = scene.glb\nrooms = rooms.bin\n", "mod:scn");
	// The scenario must be received first, since the arena looks up its stage number by the id in
	// "scenario". Both then use one row, so the total is rows + 2: one for mod:dam and one for
	// mod:scn.
	const asset_entry *ar = recv("arena.ini", "[arena]\nscenario = mod:scn\nscenario_archive = a.qvscn\n", "mod:arena");
	EXPECT_EQ(sc->ext.scenario.stagenum, ar->ext.arena.stagenum);
	EXPECT_EQ(sc->runtime_index, ar->runtime_index);
	EXPECT_STREQ("scene.glb", sc->ext.scenario.scene_file);
	EXPECT_EQ(root + "/c_mod:scn/scene.glb", primaryPath(sc));
	EXPECT_EQ(root + "/c_mod:arena/a.qvscn", primaryPath(ar));
	EXPECT_EQ(rows + 2, g_NumStages);
}

TEST_F(DistribRegister, ThemeFolders)
{
	// The count is taken as a difference, so themes registered before this point do not matter.
	const s32 before = qvguiThemeGetCount();
	const std::string dir = folder("mod_dusk", {{"theme.json", R"({"name":"Dusk"})"}});
	LogMark mark;
	EXPECT_EQ(1, distribRegisterReceivedComponent(dir.c_str(), "mod_dusk", "themes", 1));
	EXPECT_EQ(1u, mark.count(("DISTRIB: hot-registered theme 'mod_dusk' from " + dir).c_str()));
	// The folder has no INI at all, yet its theme.json is enough for success, so the message about
	// a skipped entry must not appear.
	EXPECT_EQ(0u, mark.count("no recognized INI"));
	EXPECT_EQ(nullptr, assetCatalogResolve("mod_dusk")); // a theme, not a catalog entry
	EXPECT_EQ(before + 1, qvguiThemeGetCount());
	bool found = false;
	// The position of the new theme is not assumed; the list is searched for its file path.
	for (s32 i = 0; i < qvguiThemeGetCount(); i++) {
		found = found || dir + "/theme.json" == qvguiThemeGetFilePath(i);
	}
	EXPECT_TRUE(found);

	// A theme INI registers its entry and the folder's theme.json its theme.
	const std::string both = folder("mod_dawn", {{"theme.ini", "[theme]\ntheme_file = theme.json\n"},
		{"theme.json", "{}"}});
	EXPECT_EQ(1, distribRegisterReceivedComponent(both.c_str(), "mod_dawn", "themes", 0));
	const asset_entry *e = assetCatalogResolve("mod_dawn");
	ASSERT_NE(nullptr, e);
	EXPECT_EQ(ASSET_THEME, e->type);
	EXPECT_EQ(both + "/theme.json", primaryPath(e));
	EXPECT_EQ(before + 2, qvguiThemeGetCount());

	// A folder named theme.json is no theme.
	const std::string odd = folder("mod_odd", {{"theme.json/x", "{}"}});
	LogMark none;
	// Writing "theme.json/x" makes theme.json a directory. Checking that the path exists is
	// therefore not enough; it has to be a file.
	EXPECT_EQ(0, distribRegisterReceivedComponent(odd.c_str(), "mod_odd", "themes", 0));
	EXPECT_EQ(0u, none.count("hot-registered theme"));
	EXPECT_EQ(1u, none.count("DISTRIB: no recognized INI for 'mod_odd' -- catalog entry skipped"));
}

TEST_F(DistribRegister, FileValuesStayInsideTheComponentFolder)
{
	// Absolute paths, drive letters and ".." as a path part are refused, also behind "::" inside
	// an archive. Two dots within a name, as in "a..b.png", are fine. Backslashes are turned into
	// slashes in the joined path.
	struct Case {
		const char *value;
		const char *joined; // null: dropped with a warning
	} cases[] = {
		{"tex/a.png", "/tex/a.png"},
		{"sub\\b.png", "/sub/b.png"},
		{"pack.zip::inner/c.png", "/pack.zip::inner/c.png"},
		{"a..b.png", "/a..b.png"},
		{"/etc/passwd", nullptr},
		{"\\server\\x.png", nullptr},
		{"C:x.png", nullptr},
		{"c:\\x.png", nullptr},
		{"../x.png", nullptr},
		{"a/../../b.png", nullptr},
		{"ok.zip::../up.png", nullptr},
	};
	int n = 0;
	for (const Case &c : cases) {
		// Each value is tried under two ids, "mod:t0" for the texture and "mod:t0u" for the ui
		// entry. That is why the ui paths below have an extra "u" after the folder.
		const std::string id = "mod:t" + std::to_string(n++);
		LogMark mark;
		const asset_entry *e = recv("texture.ini", std::string("[texture]\nfile_path = ") + c.value + "\n", id.c_str());
		// A refused value does not refuse the component: the entry is still made, with an empty
		// path.
		ASSERT_NE(nullptr, e) << c.value;
		const std::string dir = root + "/c_" + id;
		EXPECT_EQ(c.joined ? dir + c.joined : "", primaryPath(e)) << c.value;
		EXPECT_EQ(c.joined ? 0u : 1u, mark.count("unsafe file_path")) << c.value;
		// An accepted value stays as written in the field, so "sub\b.png" keeps its backslash here
		// although the joined path has a slash.
		EXPECT_EQ(c.joined ? c.value : "", std::string(e->ext.texture.file_path)) << c.value;

		// A key the descriptors do not list as a file name is checked where it is joined.
		LogMark ui;
		e = recv("ui.ini", std::string("[ui]\nui_file = ") + c.value + "\n", (id + "u").c_str());
		EXPECT_EQ(c.joined ? dir + "u" + c.joined : "", primaryPath(e)) << c.value;
		EXPECT_EQ(c.joined ? 0u : 1u, ui.count("leaves the component folder; dropped")) << c.value;
	}
	// The folder alone has 19 characters, more than the 16 bytes of the buffer. As with the
	// manifest path, the call gives 0 and an empty string. An empty file name gives 0 as well,
	// even though the folder would fit.
	char out[16];
	EXPECT_EQ(0, distribQualifyFilePath("/a/very/long/folder", "x.png", out, sizeof(out)));
	EXPECT_STREQ("", out);
	EXPECT_EQ(0, distribQualifyFilePath("/f", "", out, sizeof(out)));
}

TEST_F(DistribRegister, DependenciesAndAnimationCommandSources)
{
	// Commas and bars both separate, blanks around a name are trimmed and empty pieces are
	// dropped, so the trailing ",,| " adds nothing.
	distribRegisterDependencyList("mod:own", " a , b|c ,,| ", 0);
	EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), deps("mod:own"));
	recv("weapon.ini", "[weapon]\ndeps = x|y\n", "mod:dw");
	EXPECT_EQ((std::vector<std::string>{"x", "y"}), deps("mod:dw"));
	// There is no deps key here; the reference in transition_entity is recorded as a dependency by
	// itself.
	recv("projectile.ini", "[projectile]\ntransition_entity = mod:ent\n", "mod:proj");
	EXPECT_EQ(std::vector<std::string>{"mod:ent"}, deps("mod:proj"));

	// log is the word that differs in the message. A null json means the file is not written, so
	// the INI names a file that is absent.
	struct Case {
		const char *file, *json, *log;
	} cases[] = {
		{"cmds.json", R"({"id":"mod:fire","opcodes":[["waittime",1,2],["end"]]})", "registered"},
		{"bad.json", R"({"id":"mod:fire","opcodes":bogus})", "rejected"},
		{"absent.json", nullptr, "missing"},
	};
	for (const Case &c : cases) {
		// The three rounds use the same id and the same folder, so the second and third also
		// exercise receiving an animation again.
		Files files = {{"animation.ini", std::string("[animation]\ntarget_body = mod:b\nframe_count = 9\n"
			"commands_file = anims/") + c.file + "\n"}};
		if (c.json) {
			files.push_back({std::string("anims/") + c.file, c.json});
		}
		const std::string dir = folder("anim", files);
		LogMark mark;
		// A rejected or missing command source is logged but does not stop the animation, so the
		// result is 1 in all three cases.
		ASSERT_EQ(1, distribRegisterReceivedComponent(dir.c_str(), "mod:fire", "animations", 0));
		const asset_entry *e = assetCatalogResolve("mod:fire");
		ASSERT_NE(nullptr, e);
		const std::string line = std::string("DISTRIB: animation command source ") + c.log + " for 'mod:fire': " + dir
			+ "/anims/" + c.file;
		EXPECT_EQ(1u, mark.count(line.c_str())) << c.file;
		// The number stays at the base in each round, so receiving the animation again reuses its
		// slot and does not take the next one.
		EXPECT_EQ(CATALOG_CUSTOM_ANIM_BASE, e->ext.anim.anim_id);
		EXPECT_EQ(CATALOG_CUSTOM_ANIM_BASE, e->source_animnum);
		EXPECT_EQ(9, e->ext.anim.frame_count);
		EXPECT_EQ(dir + "/anims/" + c.file, primaryPath(e));
	}
	// The dependency runs from the target body to the animation: mod:b needs mod:fire. After three
	// rounds it is still listed once, so repeats are not added.
	EXPECT_EQ(std::vector<std::string>{"mod:fire"}, deps("mod:b"));
}

} // namespace
