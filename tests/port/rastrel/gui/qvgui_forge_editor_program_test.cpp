// The built program: the empty-map launch flies with the editor's window
// drawn over the stage (the GUI frame runs for the session alone), its
// sidebar rows and tabs clicked through the item recorder; the sidebar's
// toggle hides the window and brings it back; the capture with the window
// up differs from the one with it hidden; a crate found by a typed search
// and clicked in the catalog is placed, held and dropped by the sidebar's
// activate action; toggled into play the HUD's bot keys reach the bot
// settings. On the Control tab two nodes chosen through the keyboard (the
// operation combo is no recorded item) are wired by typed uids and fired,
// and the Gameplay tab's sidebar anchor reaches the bots panel. An edit run
// places a crate (an OBJ prop mod in the run's mods folder), a player spawn,
// a trigger zone raising "door" on entry and a pistol pad typed to a mod
// weapon, wires an "On Player Enter" node on the zone to a
// "Show Message" node, names the map "My Map #2!", derives its slug, saves
// it through the confirmation (python3 reads both files), resets, loads it
// back and plays it, walking into the zone; a second start in the same
// folder finds the mod, takes the slug typed, loads it and plays it. Rows
// below the fold are reached with the keyboard's Down, which scrolls.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <regex>
#include <string>

#include "program_run.h"

namespace {

std::string ev(int at, const std::string &body)
{
	return "{\"at_frame\":" + std::to_string(at) + "," + body + "}";
}

std::string tap(int at, const char *action)
{
	return ev(at, "\"type\":\"action\",\"name\":\"" + std::string(action) + "\",\"action\":\"tap\"");
}

std::string item(int at, const char *label)
{
	return ev(at, "\"type\":\"item\",\"window\":\"The Grid -- Editor\",\"label\":\"" + std::string(label) + "\"");
}

TEST(ForgeEditorProgram, EmptyMapLaunchDrawsTheEditorWindowAndItsSidebarAnswers)
{
	const std::string dir = "forge_editor_window";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + dir
						 + "/qv.ntsc-final.z64' --hand-model --observer-body >/dev/null")
							 .c_str()));
	// The agent selection of the first arrival opens over the flight after frame 30: Escape closes it.
	std::string events = ev(90, "\"type\":\"key\",\"key\":\"Escape\"");
	events += "," + item(110, "Props");
	events += "," + item(114, "GridSearch");
	events += "," + ev(118, "\"type\":\"text\",\"text\":\"crate\"");
	events += "," + item(122, "Small Crate");
	events += "," + tap(126, "ForgeSidebarActivate");
	events += "," + ev(130, "\"type\":\"capture\",\"file\":\"up.png\"");
	events += "," + tap(140, "ForgeSidebarToggle");
	events += "," + ev(150, "\"type\":\"capture\",\"file\":\"hidden.png\"");
	events += "," + tap(160, "ForgeSidebarToggle");
	events += "," + item(170, "Zones");
	events += "," + tap(190, "ForgeToggle");
	events += "," + tap(210, "ForgeBotSpawnCycle");
	events += "," + tap(220, "ForgeBotFreezeToggle");
	events += "," + ev(240, "\"type\":\"exit\"");
	std::ofstream(dir + "/edit.json") << "{\"scenario_name\":\"forge editor\",\"verbose\":1,\"fixed_step\":true,"
										 "\"seed\":1,\"timeout_seconds\":200,\"input_sequence\":["
									  << events << "]}";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-fixed-step --debug-seed 1 --launch-scenario empty_map --smoke edit.json",
		"SMOKE: result=", "wait $pid; rc=$?; exit $rc", 200);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{"GRID: session active stage=0x26 (starting in FREEFLY)", "SMOKE: item 'Props' in 'The Grid -- Editor' clicked",
			"SMOKE: item 'Small Crate' in 'The Grid -- Editor' clicked", "GRID: place begin 'base:prop_crate_small' (Small Crate)",
			"GRID: place commit 'base:prop_crate_small' uid=", "GRID: held attach uid=", "GRID: held release uid=",
			"SMOKE: item 'Zones' in 'The Grid -- Editor' clicked", "GRID: -> NORMAL (toggle press)",
			"GRID.BOT: freeze-all = 1"}))
		<< out;
	EXPECT_EQ(0, programrun::count(out, "STANDIN: qvguiForgeEditorRender")) << out;
	EXPECT_EQ(1, programrun::count(out, "GRID: place commit ")) << out;
	const std::string up = programrun::readFile(dir + "/up.png");
	const std::string hidden = programrun::readFile(dir + "/hidden.png");
	ASSERT_FALSE(up.empty()) << out;
	ASSERT_FALSE(hidden.empty()) << out;
	EXPECT_TRUE(up != hidden) << "hiding the window left the picture unchanged";
}

std::string key(int at, const char *name)
{
	return ev(at, "\"type\":\"key\",\"key\":\"" + std::string(name) + "\"");
}

// Keys `n` times from `at`, two frames apart; returns the frame after the last.
int keys(std::string &events, int at, const char *name, int n)
{
	for (int i = 0; i < n; i++, at += 2) {
		events += "," + key(at, name);
	}
	return at;
}

TEST(ForgeEditorProgram, ControlTabNodesWiredAndFiredAndTheBotsAnchorOnGameplay)
{
	const std::string dir = "forge_editor_control";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save'").c_str()));
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + dir
						 + "/qv.ntsc-final.z64' --hand-model --observer-body >/dev/null")
							 .c_str()));
	// Uids come from one counter: the crate takes 1, the two nodes 2 and 3.
	std::string events = ev(90, "\"type\":\"key\",\"key\":\"Escape\"");
	events += "," + item(110, "Props") + "," + item(114, "GridSearch");
	events += "," + ev(118, "\"type\":\"text\",\"text\":\"crate\"") + "," + item(122, "Small Crate");
	events += "," + tap(126, "ForgeSidebarActivate") + "," + tap(130, "ForgeTabNext");
	// The operation combo is no recorded item: the keyboard reaches it from the kind's radio button above it.
	events += "," + item(140, "Event") + "," + key(144, "Down") + "," + key(148, "Return");
	int at = keys(events, 152, "Up", 8);
	events += "," + key(at, "Return") + "," + item(at + 6, "Add Node");
	events += "," + item(at + 10, "Action") + "," + key(at + 14, "Down") + "," + key(at + 18, "Return");
	at = keys(events, at + 22, "Down", 7);
	events += "," + key(at, "Return") + "," + item(at + 6, "Add Node");
	at += 10;
	events += "," + item(at, "Wires") + "," + item(at + 6, "Source UID");
	events += "," + ev(at + 10, "\"type\":\"text\",\"text\":\"2\"") + "," + item(at + 14, "Dest UID");
	events += "," + ev(at + 18, "\"type\":\"text\",\"text\":\"3\"") + "," + item(at + 22, "Create Wire");
	events += "," + item(at + 28, "Logic Nodes") + "," + item(at + 34, "Fire");
	events += "," + ev(at + 40, "\"type\":\"capture\",\"file\":\"control.png\"");
	events += "," + tap(at + 44, "ForgeTabNext") + "," + item(at + 50, "Bots");
	events += "," + item(at + 56, "+ Add Active Bot");
	events += "," + ev(at + 70, "\"type\":\"exit\"");
	std::ofstream(dir + "/control.json") << "{\"scenario_name\":\"forge control\",\"verbose\":1,\"fixed_step\":true,"
											"\"seed\":1,\"timeout_seconds\":200,\"input_sequence\":["
										 << events << "]}";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-fixed-step --debug-seed 1 --launch-scenario empty_map --smoke control.json",
		"SMOKE: result=", "wait $pid; rc=$?; exit $rc", 200);
	const std::string out = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out,
		{"GRID: place commit 'base:prop_crate_small' uid=1", "SMOKE: item 'Create Wire' in 'The Grid -- Editor' clicked",
			"SMOKE: item 'Fire' in 'The Grid -- Editor' clicked", "GRID.LOGIC: HUD message '' (recipient=0",
			"SMOKE: item 'Bots' in 'The Grid -- Editor' clicked", "GRID.BOT: add active"}))
		<< out;
	// One event fired once through one wire.
	EXPECT_EQ(1, programrun::count(out, "GRID.LOGIC: HUD message")) << out;
	EXPECT_EQ(0, programrun::count(out, "Wire rejected")) << out;
	const std::string png = programrun::readFile(dir + "/control.png");
	EXPECT_FALSE(png.empty()) << out;
}

std::string keyPhase(int at, const char *name, const char *phase)
{
	return ev(at, "\"type\":\"key\",\"key\":\"" + std::string(name) + "\",\"action\":\"" + phase + "\"");
}

// A text field's old text replaced: the caret to its end, everything erased, the new text typed and the field left.
int replaceText(std::string &events, int at, const char *text)
{
	at = keys(events, at, "Right", 24);
	at = keys(events, at, "Backspace", 24);
	events += "," + ev(at, "\"type\":\"text\",\"text\":\"" + std::string(text) + "\"");
	events += "," + key(at + 4, "Return");
	return at + 8;
}

// From the "Mod Slug" field, the keyboard reaches "Load From Mod", which the narrow tab cuts off at its right.
int loadFromMod(std::string &events, int at)
{
	events += "," + key(at, "Down") + "," + key(at + 4, "Right") + "," + key(at + 8, "Right");
	events += "," + key(at + 12, "Space");
	return at + 18;
}

// An object's panel below the catalog: the search field clicked and left, `downs` keyboard steps down past the
// catalog list (which scrolls the tab) and the field `label` clicked; returns the frame after.
int belowTheCatalog(std::string &events, int at, int downs, const char *label)
{
	events += "," + item(at, "GridSearch") + "," + key(at + 4, "Return");
	at = keys(events, at + 8, "Down", downs);
	events += "," + item(at + 2, label);
	return at + 6;
}

std::string run(const std::string &dir, const std::string &name, const std::string &events)
{
	std::ofstream(dir + "/" + name + ".json") << "{\"scenario_name\":\"forge " << name << "\",\"verbose\":1,\"fixed_step\":true,"
						 "\"seed\":1,\"timeout_seconds\":200,\"input_sequence\":["
					  << events << "]}";
	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --debug-fixed-step --debug-seed 1 --launch-scenario empty_map --smoke " + name + ".json",
		"SMOKE: result=", "wait $pid; rc=$?; exit $rc", 200);
	const std::string out = programrun::readFile(dir + "/out.txt");
	std::ofstream(dir + "/" + name + ".txt") << out;
	EXPECT_EQ(0, rc) << out;
	return out;
}

TEST(ForgeEditorProgram, MapSavedFromTheSetupTabLoadsBackAndPlaysThenANewStartLoadsItBySlug)
{
	const std::string dir = "forge_editor_save";
	ASSERT_EQ(0, system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "/save' '" + dir + "/mods'").c_str()));
	// Folder mods stay folders: the one-shot migration has run. The crate's prop is an OBJ model under its base id.
	std::ofstream(dir + "/mods/.qvmod-migration-done") << "done\n";
	const std::string crate = dir + "/mods/mod_forge/_components/props/crate";
	ASSERT_EQ(0, system(("mkdir -p '" + crate + "'").c_str()));
	std::ofstream(crate + "/crate.ini") << "[prop]\ncatalog_id = base:prop_crate_small\nmodel_file = model.obj\n";
	std::ofstream(crate + "/model.obj") << "v -20 0 -20\nv 20 0 -20\nv 20 40 20\nv -20 40 20\nf 1 2 3\nf 1 3 4\n";
	// The weapon the pistol pad is typed to: a mod weapon with an OBJ model.
	const std::string gun = dir + "/mods/mod_forge/_components/weapons/padgun";
	ASSERT_EQ(0, system(("mkdir -p '" + gun + "' && cp '" + crate + "/model.obj' '" + gun + "/model.obj'").c_str()));
	std::ofstream(gun + "/padgun.ini") << "[weapon]\ncatalog_id = mod:padgun\nmodel_file = model.obj\n";
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + dir
						 + "/qv.ntsc-final.z64' --hand-model --observer-body >/dev/null")
							 .c_str()));
	// Edit: a crate placed, the map named, the slug derived from it, saved through the modal, the map reset,
	// loaded back and played. The tab is taller than the window: the keyboard's Down walks it to its end.
	std::string events = ev(90, "\"type\":\"key\",\"key\":\"Escape\"");
	events += "," + item(110, "Props") + "," + item(114, "GridSearch");
	events += "," + ev(118, "\"type\":\"text\",\"text\":\"crate\"") + "," + item(122, "Small Crate");
	events += "," + tap(126, "ForgeSidebarActivate");
	// Then a player spawn, found among all categories by a new search.
	events += "," + item(130, "All") + "," + item(134, "GridSearch");
	int at = replaceText(events, 138, "player spawn");
	events += "," + item(at, "Player Spawn") + "," + tap(at + 4, "ForgeSidebarActivate");
	// A trigger zone where the spawn is (uid 3) raising "door" on entry: the placed object stays selected and its
	// panel lies below the catalog, reached by the keyboard from the search field.
	events += "," + item(at + 8, "GridSearch");
	at = replaceText(events, at + 12, "trigger zone");
	events += "," + item(at, "Trigger Zone") + "," + tap(at + 4, "ForgeSidebarActivate");
	at = belowTheCatalog(events, at + 8, 20, "Channel on Enter");
	events += "," + ev(at, "\"type\":\"text\",\"text\":\"door\"") + "," + key(at + 4, "Return");
	// Back up to the search for a pistol pad (uid 4) typed to the mod's weapon while it is held.
	at = keys(events, at + 8, "Up", 30);
	events += "," + item(at, "GridSearch");
	at = replaceText(events, at + 4, "pistol pad");
	events += "," + item(at, "Pistol Pad");
	at = belowTheCatalog(events, at + 4, 13, "Weapon ID (Default)");
	at = replaceText(events, at, "mod:padgun");
	events += "," + tap(at, "ForgeSidebarActivate");
	at = keys(events, at + 4, "Up", 30);
	// On Control an "On Player Enter" node (uid 5) on the zone wired to a "Show Message" node (uid 6); the
	// operation combo is reached by the keyboard from the kind's radio button.
	events += "," + tap(at, "ForgeTabNext");
	events += "," + item(at + 6, "Event") + "," + key(at + 10, "Down") + "," + key(at + 14, "Return");
	at = keys(events, at + 18, "Up", 8);
	events += "," + key(at, "Return") + "," + item(at + 6, "Add Node");
	events += "," + item(at + 10, "Action") + "," + key(at + 14, "Down") + "," + key(at + 18, "Return");
	at = keys(events, at + 22, "Down", 7);
	events += "," + key(at, "Return") + "," + item(at + 6, "Add Node");
	events += "," + item(at + 10, "Wires") + "," + item(at + 16, "Source UID");
	events += "," + ev(at + 20, "\"type\":\"text\",\"text\":\"5\"") + "," + item(at + 24, "Dest UID");
	events += "," + ev(at + 28, "\"type\":\"text\",\"text\":\"6\"") + "," + item(at + 32, "Create Wire");
	events += "," + item(at + 38, "Logic Nodes") + "," + item(at + 44, "ta");
	events += "," + ev(at + 48, "\"type\":\"text\",\"text\":\"3\"") + "," + key(at + 52, "Return");
	at += 56;
	// The tabs share one scrolled area: Setup's first anchor brings its top back.
	events += "," + tap(at + 8, "ForgeTabNext") + "," + tap(at + 12, "ForgeTabNext");
	events += "," + item(at + 18, "Map Metadata") + "," + item(at + 24, "Map Name");
	at = replaceText(events, at + 28, "My Map #2!");
	at = keys(events, at, "Down", 40);
	events += "," + item(at, "Quick Re-Derive Slug") + "," + item(at + 6, "Save As Mod");
	events += "," + ev(at + 12, "\"type\":\"item\",\"window\":\"Confirm Save -- Mod Dependencies\",\"label\":\"Save\"");
	events += "," + item(at + 18, "Reset Map (destructive)");
	events += "," + ev(at + 22, "\"type\":\"capture\",\"file\":\"reset.png\"");
	events += "," + item(at + 26, "Mod Slug") + "," + key(at + 30, "Return");
	at = loadFromMod(events, at + 34);
	events += "," + ev(at, "\"type\":\"capture\",\"file\":\"loaded.png\"");
	// In play the player walks forward to where the camera placed everything, 400 units ahead, into the zone.
	events += "," + tap(at + 4, "ForgeToggle") + "," + keyPhase(at + 14, "w", "press") + "," + keyPhase(at + 104, "w", "release");
	events += "," + ev(at + 114, "\"type\":\"exit\"");
	const std::string edit = run(dir, "edit", events);
	EXPECT_TRUE(programrun::inOrder(edit,
		{"SMOKE: item 'Quick Re-Derive Slug' in 'The Grid -- Editor' clicked",
			"GRID.SERIALIZE: saved 'my-map-2' -> ", "SMOKE: item 'Reset Map (destructive)' in 'The Grid -- Editor' clicked",
			"GRID.SERIALIZE: loaded 'my-map-2' (4 objects)", "GRID: -> NORMAL (toggle press)",
			"GRID.RUNTIME: spawned prop uid=1 'base:prop_crate_small'",
			"GRID.RUNTIME: spawned weapon pad uid=4 'mod:padgun' wnum=",
			"GRID.RUNTIME: injected 1/1 forge spawn points into pool", "GRID.LOGIC: channel 'door' ON"}))
		<< edit;
	EXPECT_TRUE(programrun::inOrder(edit, {"GRID: -> NORMAL (toggle press)", "GRID.LOGIC: HUD message ''"})) << edit;
	// The reset's "Objects: 0 / 1024" is header text: the recorder keeps no label for text and no line is logged.
	EXPECT_EQ(0, programrun::count(edit, "SMOKE: no GUI item")) << edit;
	const std::string mapdir = dir + "/mods/Forge Maps/my-map-2";
	EXPECT_EQ(0, system(("python3 -c 'import json, sys; m = json.load(open(sys.argv[1])); json.load(open(sys.argv[2])); "
						 "sys.exit(0 if m.get(\"name\") == \"My Map #2!\" or \"My Map #2!\" in json.dumps(m) else 1)' '"
						 + mapdir + "/mod.json' '" + mapdir + "/map.json'")
							.c_str()))
		<< programrun::readFile(mapdir + "/mod.json");
	EXPECT_EQ(0, system(("python3 -c 'import json, sys; m = json.load(open(sys.argv[1])); "
						 "t = json.dumps(m); sys.exit(0 if all(w in t for w in (\"base:prop_crate_small\", \"mod:padgun\", "
						 "\"door\")) else 1)' '" + mapdir + "/map.json'")
							.c_str()))
		<< programrun::readFile(mapdir + "/map.json");
	const std::string reset = programrun::readFile(dir + "/reset.png");
	const std::string loaded = programrun::readFile(dir + "/loaded.png");
	ASSERT_FALSE(reset.empty()) << edit;
	ASSERT_FALSE(loaded.empty()) << edit;
	EXPECT_TRUE(reset != loaded) << "loading the map back left the picture unchanged";

	// Play: a new start in the same folder finds the map, takes its slug typed and loads it.
	events = ev(90, "\"type\":\"key\",\"key\":\"Escape\"");
	events += "," + tap(110, "ForgeTabPrev") + "," + tap(114, "ForgeTabPrev") + "," + item(120, "Map Name");
	events += "," + key(124, "Return");
	at = keys(events, 128, "Down", 40);
	events += "," + item(at, "Mod Slug");
	at = replaceText(events, at + 4, "my-map-2");
	at = loadFromMod(events, at);
	events += "," + tap(at + 4, "ForgeToggle") + "," + ev(at + 20, "\"type\":\"exit\"");
	const std::string play = run(dir, "play", events);
	EXPECT_TRUE(std::regex_search(play, std::regex("modmgr: discovered mod \\[[0-9]+\\] 'my-map-2'"))) << play;
	EXPECT_TRUE(programrun::inOrder(play,
		{"GRID.SERIALIZE: loaded 'my-map-2' (4 objects)", "GRID: -> NORMAL (toggle press)",
			"GRID.RUNTIME: spawned prop uid=1 'base:prop_crate_small'",
			"GRID.RUNTIME: spawned weapon pad uid=4 'mod:padgun' wnum=",
			"GRID.RUNTIME: injected 1/1 forge spawn points into pool"}))
		<< play;
	EXPECT_EQ(0, programrun::count(play, "GRID.SERIALIZE: saved")) << play;
}

} // namespace
