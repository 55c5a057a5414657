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
// back and plays it, the crate seen where it was placed, walking into the
// zone, then the HUD's bot keys add three simulants, freeze and remove them;
// a second start in the same folder finds the mod, takes the slug typed,
// loads it and plays it with the crate in the same place. Rows below the
// fold are reached with the keyboard's Down, which scrolls.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <string>

#include "program_run.h"
#include "screen_capture.h"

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

// The play-mode picture shows the crate (the mod's 60-unit white box) where the map put it: its left edge where the
// logged crate position, seen from where the session started (the camera is back there when play begins) facing +x (right is +z, 60-degree vertical field of
// view, 640 x 480), projects, running off the picture's right edge, and nothing of its colour anywhere else.
void expectCrateSeen(const std::string &png, const std::string &out)
{
	std::smatch crate, pos;
	ASSERT_TRUE(std::regex_search(out, crate,
		std::regex("spawned prop uid=1 'base:prop_crate_small' at \\((-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+)\\)")))
		<< out;
	ASSERT_TRUE(std::regex_search(out, pos, std::regex("GRID: -> FREEFLY \\(session start \\(request\\)\\) pos=\\((-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+)\\)")))
		<< out;
	const double cx = std::stod(crate[1]), cz = std::stod(crate[3]), px = std::stod(pos[1]), pz = std::stod(pos[3]);
	const double f = 240.0 / tan(30.0 * M_PI / 180.0);
	// The leftmost corner is the far face's nearer side; the nearer face's farther side lies right of the picture.
	const double left = 320.0 + f * (cz - 30.0 - pz) / (cx + 30.0 - px);
	ASSERT_GT(320.0 + f * (cz + 30.0 - pz) / (cx - 30.0 - px), 640.0);
	screencap::Image img;
	ASSERT_TRUE(screencap::readPng(png, &img)) << png;
	ASSERT_EQ(640, img.width);
	// Below the mode badge and the bot panel, whose texts are white too.
	screencap::Image view = img;
	for (int y = 0; y < 70; y++) {
		for (int x = 0; x < img.width; x++) {
			const size_t i = ((size_t)y * (size_t)img.width + (size_t)x) * 3;
			view.rgb[i] = view.rgb[i + 1] = view.rgb[i + 2] = 0;
		}
	}
	const auto white = [](screencap::Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
	const screencap::Box box = screencap::find(view, white);
	ASSERT_FALSE(box.empty()) << png;
	EXPECT_NEAR(left, box.x0, 4.0) << png;
	EXPECT_EQ(639, box.x1) << png;
	// Level with the eye, as the box floats 100 to 160 units up and the eye is above its bottom.
	EXPECT_GT(box.y1, 240) << png;
	EXPECT_LT(box.y0, 240) << png;
	EXPECT_GT(screencap::count(view, white), 2000) << png; // its visible part, some 80 x 40 pixels at least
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
	// A closed box, both windings, so the play-mode picture shows it from any side.
	std::ofstream(crate + "/model.obj") << "v -30 0 -30\nv 30 0 -30\nv 30 0 30\nv -30 0 30\n"
										   "v -30 60 -30\nv 30 60 -30\nv 30 60 30\nv -30 60 30\n"
										   "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n"
										   "f 4 3 2 1\nf 5 6 7 8\nf 2 6 5 1\nf 3 7 6 2\nf 4 8 7 3\nf 1 5 8 4\n";
	// The weapon the pistol pad is typed to: a mod weapon with an OBJ model, flat and low.
	const std::string gun = dir + "/mods/mod_forge/_components/weapons/padgun";
	ASSERT_EQ(0, system(("mkdir -p '" + gun + "'").c_str()));
	std::ofstream(gun + "/model.obj") << "v -8 0 -8\nv 8 0 -8\nv 8 1 8\nv -8 1 8\nf 1 2 3\nf 1 3 4\n";
	std::ofstream(gun + "/padgun.ini") << "[weapon]\ncatalog_id = mod:padgun\nmodel_file = model.obj\n";
	const char *bin = getenv("QV_BINARY_DIR");
	ASSERT_EQ(0, system(("'" + std::string(bin ? bin : ".") + "/bin/qv_romfixture_tool' '" + dir
						 + "/qv.ntsc-final.z64' --hand-model --observer-body --body-model >/dev/null")
							 .c_str()));
	// Edit: a crate placed, the map named, the slug derived from it, saved through the modal, the map reset,
	// loaded back and played. The tab is taller than the window: the keyboard's Down walks it to its end.
	// The crate goes where the play-mode camera sees it through the doorway: the free-fly camera strafes 260
	// units right (10 a frame) for it and back before the rest are placed, so the walk enters the zone.
	std::string events = ev(90, "\"type\":\"key\",\"key\":\"Escape\"");
	events += "," + keyPhase(94, "d", "press") + "," + keyPhase(120, "d", "release");
	events += "," + item(130, "Props") + "," + item(134, "GridSearch");
	events += "," + ev(138, "\"type\":\"text\",\"text\":\"crate\"") + "," + item(142, "Small Crate");
	events += "," + tap(146, "ForgeSidebarActivate");
	// The window hidden while the camera flies back: shown, it takes the keys.
	events += "," + tap(150, "ForgeSidebarToggle") + "," + keyPhase(154, "a", "press") + "," + keyPhase(180, "a", "release");
	events += "," + tap(184, "ForgeSidebarToggle");
	// Then a player spawn, found among all categories by a new search.
	events += "," + item(190, "All") + "," + item(194, "GridSearch");
	int at = replaceText(events, 198, "player spawn");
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
	events += "," + tap(at + 4, "ForgeToggle") + "," + ev(at + 10, "\"type\":\"capture\",\"file\":\"play.png\"");
	events += "," + keyPhase(at + 14, "w", "press") + "," + keyPhase(at + 104, "w", "release");
	// Then the HUD's bot keys: three simulants added, frozen, and removed.
	events += "," + tap(at + 110, "ForgeBotAdd") + "," + tap(at + 114, "ForgeBotAdd") + "," + tap(at + 118, "ForgeBotAdd");
	events += "," + tap(at + 124, "ForgeBotFreezeToggle") + "," + tap(at + 130, "ForgeBotRemoveAll");
	events += "," + ev(at + 140, "\"type\":\"exit\"");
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
	// The camera flew 260 right for the crate and back for the rest.
	EXPECT_TRUE(programrun::inOrder(edit, {"GRID: place commit 'base:prop_crate_small' uid=1 at (800 100 400)",
		"GRID: place commit 'base:spawn_player' uid=2 at (800 100 100)"})) << edit;
	expectCrateSeen(dir + "/play.png", edit);
	// The HUD's bot keys: three simulants made, frozen, and all three removed.
	EXPECT_EQ(3, programrun::count(edit, "GRID.BOT: add active (")) << edit;
	EXPECT_TRUE(programrun::inOrder(edit, {"GRID.LOGIC: channel 'door' ON", "GRID.BOT: add active (mode=0 active=0 frozen=0",
		"GRID.RUNTIME: spawn bot uid=", "GRID.BOT: add active (mode=0 active=1 frozen=0", "GRID.RUNTIME: spawn bot uid=",
		"GRID.BOT: add active (mode=0 active=2 frozen=0", "GRID.RUNTIME: spawn bot uid=", "GRID.BOT: freeze-all = 1",
		"GRID.BOT: remove all (pending_engine_sync=1)", "GRID.RUNTIME: Bots-tab removeAll -- cleared 3 forge bots"}))
		<< edit;
	EXPECT_EQ(0, programrun::count(edit, "no simulant was created")) << edit;
	EXPECT_EQ(0, programrun::count(edit, "no free bot config slot")) << edit;

	// Play: a new start in the same folder finds the map, takes its slug typed and loads it.
	events = ev(90, "\"type\":\"key\",\"key\":\"Escape\"");
	events += "," + tap(110, "ForgeTabPrev") + "," + tap(114, "ForgeTabPrev") + "," + item(120, "Map Name");
	events += "," + key(124, "Return");
	at = keys(events, 128, "Down", 40);
	events += "," + item(at, "Mod Slug");
	at = replaceText(events, at + 4, "my-map-2");
	at = loadFromMod(events, at);
	events += "," + tap(at + 4, "ForgeToggle") + "," + ev(at + 10, "\"type\":\"capture\",\"file\":\"play.png\"");
	events += "," + ev(at + 20, "\"type\":\"exit\"");
	const std::string play = run(dir, "play", events);
	EXPECT_TRUE(std::regex_search(play, std::regex("modmgr: discovered mod \\[[0-9]+\\] 'my-map-2'"))) << play;
	EXPECT_TRUE(programrun::inOrder(play,
		{"GRID.SERIALIZE: loaded 'my-map-2' (4 objects)", "GRID: -> NORMAL (toggle press)",
			"GRID.RUNTIME: spawned prop uid=1 'base:prop_crate_small'",
			"GRID.RUNTIME: spawned weapon pad uid=4 'mod:padgun' wnum=",
			"GRID.RUNTIME: injected 1/1 forge spawn points into pool"}))
		<< play;
	EXPECT_EQ(0, programrun::count(play, "GRID.SERIALIZE: saved")) << play;
	expectCrateSeen(dir + "/play.png", play);
}

} // namespace
