// A weapon mod made in the modding hub, in play: the built program on the
// fixture image saves it as a player would (the hub's steps shared with the
// save's own run), and a second start in the same folder loads the enabled
// mod again and registers its weapon. The Grid editor, launched on the
// empty map, loads a map of the mods folder whose weapon pad names the new
// weapon; in play the pad spawns it, drawn with the OBJ the save imported,
// under its runtime weapon number, its slot holding a copy of its template's
// weapon record. Player 0 then steps sideways across the pad and takes the
// weapon (counted in the statistics file written at the exit), picks it by
// its inventory slot key, a simulant is added and frozen behind the start,
// and player 0 turns to it and fires the new weapon at it: every shot is the
// mod weapon's, reaches the simulant, and is counted in the statistics file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>

#include "program_run.h"
#include "weaponmod_run.h"

namespace {

using weaponmodrun::writeFile;

constexpr const char *kEditor = "The Grid -- Editor";

/* A Grid map in the mods folder: the pad, on the empty map's floor where a step sideways from the start reaches,
 * names the saved weapon. It lies 110 units to the right of the start, past a pickup's reach of 100: only the step
 * brings player 0 to it. */
void writeMap(const std::string &dir)
{
	const std::string folder = dir + "/mods/Forge Maps/padrun";
	ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
	writeFile(folder + "/mod.json", "{\n  \"id\": \"padrun\",\n  \"name\": \"Pad Run\",\n  \"author\": \"\",\n"
									"  \"description\": \"\",\n  \"type\": \"forge-map\",\n  \"format_version\": 1,\n"
									"  \"dependencies\": [\"" + std::string(weaponmodrun::kModId) + "\"]\n}\n");
	writeFile(folder + "/map.json",
		"{\n  \"format_version\": 1,\n  \"dependencies\": [\"" + std::string(weaponmodrun::kModId) + "\"],\n"
		"  \"objects\": [\n"
		"    {\"uid\": 1, \"catalog_id\": \"base:pad_pistol\", \"category\": 2, \"pos\": [450, 0, 260],\n"
		"     \"rot\": [0, 0, 0], \"scale\": [1, 1, 1], \"visible\": true, \"enabled\": true,\n"
		"     \"props\": {\"weapon_id\": \"" + std::string(weaponmodrun::kCatalogId) + "\", \"ammo\": 100}}\n"
		"  ]\n}\n");
}

/* The editor's "Mod Slug" field on the Setup tab, typed, then "Load From Mod" (cut off at the narrow tab's right,
 * reached by the keyboard). */
void loadMap(programrun::FrameKeyScript &s, const char *slug)
{
	s.key("Escape", 1, 20);
	s.action("ForgeTabPrev", 2, 4);
	s.item(kEditor, "Map Name", 4).key("Return", 1, 4).key("Down", 40, 2);
	s.item(kEditor, "Mod Slug", 4).key("Right", 24, 2).key("Backspace", 24, 2).text(slug, 4).key("Return", 1, 4);
	s.key("Down", 1, 4).key("Right", 2, 4).key("Space", 1, 6);
}

TEST(WeaponModPlayProgram, ASavedWeaponModIsRegisteredAfterARestartAndSpawnsOnAGridWeaponPad)
{
	unsetenv("QV_HEADLESS");
	unsetenv("SDL_VIDEODRIVER");
	const std::string dir = "weaponmod_play";
	ASSERT_TRUE(weaponmodrun::prepare(dir));
	// One image for both starts, with the bodies the Grid's simulants wear: boxed, each quad under its own hit box,
	// since outside a match a shot tests a character's triangles inside the box it met first, and the plain
	// figure's quad comes before its box.
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + dir
						 + "/qv.ntsc-final.z64' --hand-model --observer-body --body-model --boxed-body --chr-anims >/dev/null")
							 .c_str()));

	// The save, as the hub's own run makes it.
	programrun::FrameKeyScript save{ weaponmodrun::kStart, "" };
	weaponmodrun::saveSteps(save);
	save.wait(30).exit();
	writeFile(dir + "/save.json", save.json("weapon mod save", 240));
	ASSERT_EQ(0, programrun::run(dir, "--main-menu --savedir ./save --smoke save.json", "(never printed)", ":", 300))
		<< programrun::readFile(dir + "/out.txt");
	const std::string saved = programrun::readFile(dir + "/out.txt");
	ASSERT_NE(std::string::npos, saved.find("WEAPONMOD.SAVE.OK catalog=mod:weapon_raduvu_2")) << saved;
	writeMap(dir);

	// The restart: the Grid on the empty map, the map loaded, play, the pad stepped onto, the weapon picked, a frozen
	// simulant, fire.
	programrun::FrameKeyScript s{ 90, "" };
	loadMap(s, "padrun");
	s.action("ForgeToggle", 1, 30);
	s.hold("d", 40, false, 20);
	// Cycling to the next weapon never reaches a custom weapon (it walks the game's own numbers); its slot key does:
	// the inventory lists unarmed, then the mod weapon.
	s.action("Weapon2", 1, 90);
	// The simulant stands at the start, which player 0 has left; a quarter turn faces it (and its front).
	s.action("ForgeBotAdd", 1, 30).action("ForgeBotFreezeToggle", 1, 30);
	s.turn(-1636, 0, 30);
	// Bursts for longer than the clip lasts; the run ends on the simulant's death (the exit only bounds a run in
	// which it never dies).
	for (int i = 0; i < 40; i++) {
		s.hold("FirePrimary", 6, true, 20);
	}
	s.wait(30).exit();
	writeFile(dir + "/play.json", s.json("weapon mod play", 240));
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-fixed-step --debug-seed 1 --launch-scenario empty_map --smoke play.json",
		"dead=YES", ":", 240);
	const std::string out = programrun::readFile(dir + "/out.txt");
	writeFile(dir + "/play.txt", out);
	ASSERT_EQ(0, rc) << out;

	// The enabled mod is loaded again and its archive registers the weapon, before the Grid starts.
	EXPECT_TRUE(programrun::inOrder(out,
		{ "modmgr: loading mod 'mod.weapon_raduvu_2' from ./mods/Weapons/weapon_raduvu_2",
			"assetcatalog_scanner: folder mod.weapon_raduvu_2: 1 external-layout/.qv* descriptors registered",
			// The weapon walk stores the template's record (AR34's, automatic: 257) and the mod's slot takes a copy.
			"LOADER.POOL.WEAPON.ADOPTED: weapon_id=86 id=mod:weapon_raduvu_2 template=base:ar34 from=",
			"functions[0] type=257", "GRID: session active", "GRID.SERIALIZE: loaded 'padrun' (1 objects)", "GRID: -> NORMAL (toggle press)",
			// The pad resolves the id in the catalog and draws the model member the save imported.
			"MODELDEF.SOURCE: loaded catalog model source type=5 filenum=-1 id=mod:weapon_raduvu_2 "
			"path=./mods/Weapons/weapon_raduvu_2/weapon_raduvu_2.qvweapon::models/gun.obj",
			"GRID.RUNTIME: spawned weapon pad uid=1 'mod:weapon_raduvu_2' wnum=",
			"GRID.RUNTIME: enterPlay -- spawns=0 bots=0 weapons=1",
			// The step ("d") reaches the pad and player 0 takes its weapon, a weapon object (type 8) of no set-up
			// pad, used up (tick operation 1).
			"SMOKE: press scancode=7", "PICKUP: player=0 object type=8 pad=-1 op=1", "SMOKE: release scancode=7",
			"GRID.BOT: add active (mode=0 active=0 frozen=0", "GRID.RUNTIME: spawn bot uid=", "GRID.BOT: freeze-all = 1",
			"SMOKE: mouse move dxy=(-1636,0)",
			// The mod weapon's shots hit the simulant (a character, prop type 3) and its damage kills it.
			"COMBAT: SHOT_FIRED ", "COMBAT: SHOT_RESULT HIT proptype=3",
			"COMBAT: chrDamage sender=PLAYER receiver=BOT ", "COMBAT: DMG_APPLIED ", "dead=YES", "STATS: saved" }))
		<< out;
	EXPECT_EQ(0, programrun::count(out, "SMOKE: result=")) << "the run ends on the death, not at the script's end";
	EXPECT_EQ(0, programrun::count(out, "LOADER.POOL.WEAPON.TEMPLATE_MISS")) << out;
	EXPECT_EQ(1, programrun::count(out, "PICKUP: ")) << out;
	EXPECT_EQ(0, programrun::count(out, "cannot resolve")) << out;
	// Its runtime number is one of the catalog's weapon slots, past the game's own weapons.
	std::smatch wnum;
	ASSERT_TRUE(std::regex_search(out, wnum, std::regex("spawned weapon pad uid=1 'mod:weapon_raduvu_2' wnum=([0-9]+) "
														"at \\(450,0,260\\)")))
		<< out;
	EXPECT_GE(std::stoi(wnum[1]), 86) << wnum[0];
	// The step takes player 0 from the start (150 along z) across the pad, within a pickup's reach of it.
	double furthest = 0;
	const std::regex step("BMOVE: smoke player=0 frame60=[0-9]+ pos=\\(([0-9.-]+),[0-9.-]+,([0-9.-]+)\\)");
	const size_t play = out.find("GRID: -> NORMAL (toggle press)");
	ASSERT_NE(std::string::npos, play);
	for (std::sregex_iterator it(out.begin() + (long)play, out.end(), step), end; it != end; ++it) {
		furthest = std::max(furthest, std::stod((*it)[2]));
		EXPECT_NEAR(450.0, std::stod((*it)[1]), 5.0) << (*it)[0];
	}
	EXPECT_GT(furthest, 260.0) << out;

	// Player 0 holds the mod weapon up to the death: every shot is the mod weapon's (the fists fire none) with the
	// simulant on screen, every hit on the simulant deals the mod weapon's damage, and more than one hit is needed.
	const std::string upToDeath = out.substr(0, out.find("dead=YES"));
	const std::string weaponField = " weapon=" + std::string(wnum[1]) + " ";
	const int shotsBefore = programrun::count(upToDeath, "COMBAT: SHOT_FIRED ");
	EXPECT_EQ(shotsBefore, programrun::count(upToDeath, weaponField + "onscreen_chrs=1 ")) << upToDeath;
	const int hits = programrun::count(upToDeath, "COMBAT: chrDamage sender=PLAYER receiver=BOT ");
	EXPECT_GT(hits, 1) << upToDeath;
	EXPECT_LE(hits, shotsBefore);
	EXPECT_EQ(hits, programrun::count(upToDeath, weaponField + "hitpart=")) << upToDeath;
	// The death is player 0's kill of the simulant, listed after it (outside a match the kill feed is not shown),
	// never the simulant's suicide.
	const std::string fromDeath = out.substr(out.find("dead=YES"));
	EXPECT_TRUE(programrun::inOrder(fromDeath, { "dead=YES", "KILLFEED: skipped — mplay=0 aplayernum=0 vplayernum=1 " }))
		<< fromDeath;
	EXPECT_EQ(0, programrun::count(out, "KILLFEED: suicide")) << fromDeath;
	// Whatever is fired between the death and the quit is counted too.
	const int shots = programrun::count(out, "COMBAT: SHOT_FIRED ");

	// python3 reads the statistics file the program wrote at the exit: the one pickup, a weapon, and every shot
	// fired once (a shot that hits is not counted again).
	const std::string check = dir + "/stats.py";
	std::ofstream(check) << "import json, sys\n"
		"s = json.load(open(sys.argv[1] + '/save/playerstats.json'))\n"
		"print('weapons=%d items=%d' % (s.get('items.weapons_picked_up', 0), s.get('items.picked_up', 0)))\n"
		"print(s.get('shots.total', 0))\n";
	const std::string stats = dir + "/stats.txt";
	ASSERT_EQ(0, system((std::string(QV_PYTHON3) + " '" + check + "' '" + dir + "' > '" + stats + "' 2>&1").c_str()))
		<< programrun::readFile(stats);
	const std::string counted = programrun::readFile(stats);
	ASSERT_EQ(0u, counted.find("weapons=1 items=1\n")) << counted;
	const long total = atol(counted.c_str() + counted.find('\n') + 1);
	EXPECT_EQ(total, shots) << counted;
}

} // namespace
