// The firing range. The built program under Xvfb, on the fixture ROM with its
// firing-range segment, plays the training stage from a package of the test's
// own stage-world description: room 10 holds the range's pads 214 to 244 with
// the 18 tagged targets (model 332), the terminal (tag 127) and the door (tag
// 145), and the player starts there facing the first target pad. Agent BOB,
// loaded from its file, has done the tour, so a pause in room 10 opens the
// weapon list, on a frame-keyed --smoke script on the fixed step.
//
// Return there picks the first weapon, never rated, which opens the session's
// information at bronze without the difficulty screen; the program goes no
// further. The session from the first weapon's OK to the save runs in process,
// over the range's own code and the real file manager and pak layer: the
// countdown's clock, the shot that cuts it short and explodes the target, the
// results held until the gun is put away, the completed dialog, one save, and
// bronze for weapon index 0 in the image, unpacked by gamefile_pack.py's field
// table.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "firingrange_segment.h"
#include "fixture_stage_run.h"
#include "game/gamefile.h"
#include "game/guntypes.h"
#include "game/pak.h"
#include "game/pakerror.h"
#include "game/training.h"
#include "game/training_menus.h"
#include "lib/vars.h"
#include "pak_fixture.h"
#include "program_run.h"
#include "screen_capture.h"
#include "training_range_world.h"

namespace {

const char *const kSettings = "[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\n"
							  "DefaultHeight=480\n";

/* Model 332, the range's target: every base model is file-less, so its id is the shared one with its ordinal. */
const char *const kTargetModel = "base:model_unlabeled_a_variant_lu";

constexpr int kFirstRangePad = 214;
constexpr int kNumRangePads = 31;
constexpr int kSpawnPad = kFirstRangePad + kNumRangePads;
constexpr int kTerminalPad = kSpawnPad + 1;
constexpr int kDoorPad = kSpawnPad + 2;

/*
 * Ten box rooms in a row along x (room r spans x (r-1)*1000 .. r*1000, y 0 .. 300, z -500 .. 500) with no portals;
 * pads 0-213 stand in room 1, so the range's pads are 214-244 in room 10, all at one spot 600 units ahead of the
 * spawn pad (245, looking along +z), where the targets stand at eye height; 246 the terminal's pad and 247 the door's,
 * at room 10's far side.
 */
std::string description()
{
	std::ostringstream o;
	o << "{\"rooms\": [";
	for (int r = 1; r <= 10; r++) {
		const int shade = 40 + r * 15;
		o << (r > 1 ? ", " : "") << "{\"room\": " << r << ", \"min\": [" << (r - 1) * 1000 << ", 0, -500], \"max\": ["
		  << r * 1000 << ", 300, 500], \"colour\": [" << shade << ", " << shade << ", " << shade << "]}";
	}
	o << "], \"portals\": [],\n"
		 "\"camera\": {\"room\": 10, \"pos\": [9500, 100, -400], \"look\": [0, 0, 1], \"up\": [0, 1, 0], \"fovy\": 60,"
		 " \"view\": [0, 0, 320, 240]},\n\"pads\": [";
	for (int i = 0; i < kFirstRangePad; i++) {
		o << (i ? ", " : "") << "{\"room\": 1, \"pos\": [500, 0, 0], \"box\": [-50, 50, 0, 100, -50, 50]}";
	}
	for (int i = 0; i < kNumRangePads; i++) {
		o << ", {\"room\": 10, \"pos\": [9500, 130, 200], \"box\": [-50, 50, 0, 100, -50, 50]}";
	}
	o << ", {\"room\": 10, \"pos\": [9500, 0, -400], \"box\": [-50, 50, 0, 100, -50, 50], \"look\": [0, 0, 1]}";
	o << ", {\"room\": 10, \"pos\": [9100, 0, 450], \"box\": [-50, 50, 0, 100, -50, 50]}";
	o << ", {\"room\": 10, \"pos\": [9900, 0, 450], \"box\": [0, 20, 0, 200, -100, 100]}";
	o << "],\n\"setup\": []}\n";
	return o.str();
}

/* stage_world_package.py's options for the description: the spawn, 18 targets tagged 5-12 and 17-26, the terminal
 * (tag 127) and the door (tag 145). */
std::string packageOptions()
{
	std::string opts = "--spawn " + std::to_string(kSpawnPad);
	for (int i = 0; i < 18; i++) {
		opts += " --object prop," + std::to_string(kFirstRangePad) + "," + kTargetModel;
	}
	opts += " --object prop," + std::to_string(kTerminalPad) + "," + fixturestage::kCrateModel;
	opts += " --object door," + std::to_string(kDoorPad) + "," + fixturestage::kCrateModel;
	for (int i = 0; i < 18; i++) {
		opts += " --tag " + std::to_string(i < 8 ? 5 + i : 17 + (i - 8)) + ":" + std::to_string(i);
	}
	opts += " --tag 127:18 --tag 145:19";
	return opts;
}

/* A frame-keyed script of keys and captures. */
struct Script {
	std::string events;
	void add(int frame, const std::string &fields)
	{
		events += std::string(events.empty() ? "" : ",\n") + "{\"at_frame\":" + std::to_string(frame) + "," + fields
			+ "}";
	}
	void key(int frame, const char *name) { add(frame, std::string("\"type\":\"key\",\"key\":\"") + name + "\""); }
	void capture(int frame, const std::string &file) { add(frame, "\"type\":\"capture\",\"file\":\"" + file + "\""); }
	std::string json() const
	{
		return "{\"scenario_name\":\"range\",\"verbose\":1,\"fixed_step\":true,\"seed\":1,\"timeout_seconds\":150,"
			   "\"input_sequence\":[" + events + "]}";
	}
};

TEST(TrainingRangeProgram, APauseInRoomTenAfterTheTourOpensTheRangesWeaponList)
{
	const std::string dir = "training_range_prog";
	fixturestage::prepare(dir, "--firing-range", kSettings);
	if (HasFatalFailure()) {
		return;
	}
	std::ofstream(dir + "/range_world.json") << description();
	const char *srcDir = getenv("QV_SOURCE_DIR");
	const std::string src = srcDir ? srcDir : ".";
	ASSERT_EQ(0, system(("/usr/bin/python3 '" + src + "/tests/fixtures/stage_world_package.py' '" + dir
						 + "/range_world.json' '" + dir + "/data/ntsc-final/scenarios/fixture_world.qvscenario' "
						 + packageOptions() + " > /dev/null")
						   .c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true).c_str()));
	ASSERT_EQ(0, system(fixturestage::crateMeshCommand(dir, true, kTargetModel, 60).c_str()));
	// The tour is done (game-file flag 36: byte 4, bit 4): the pause goes by the room.
	std::ofstream(dir + "/save/agent_BOB.json") << "{\n\"version\": 2,\n\"name\": \"BOB\",\n\"flags\": [0, 0, 0, 0, 16, "
												   "0, 0, 0, 0, 0, 0]\n}\n";

	Script s;
	s.key(120, "Escape"); // closes the agent selection the stage's arrival opens
	s.key(200, "Escape"); // pauses in room 10: the weapon list
	s.capture(260, "list.png");
	s.key(280, "Return"); // the first weapon, never rated: straight to the information at bronze
	s.add(340, "\"type\":\"exit\"");
	std::ofstream(dir + "/range.json") << s.json();

	const int rc = programrun::run(dir,
		"--savedir ./save --verbose --boot-stage 0x26 --launch-load-agent BOB --smoke range.json", "SMOKE: result=",
		"wait $pid", 150);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	EXPECT_TRUE(programrun::inOrder(log, {
		"REPEAT: fixed step on",
		"LOAD: lv entering stage load sequence for stagenum=0x26",
		"BOOT: --launch-load-agent consumed: name='BOB' result=OK",
		"MENU: training stage ready at frame 31: opening the agent selection",
		"MENUPOOL: released agent_select",
		"BMOVE: smoke player=0 frame60=60 pos=(9500.0,159.0,-400.0)",
		"MENU: ACTION_PAUSE detected",
		"MENUPOOL: acquired fr_weapon_list",
		"SMOKE: captured frame 260 to list.png",
		"MENUPOOL: acquired fr_info",
		"SMOKE: result=scripted_exit",
	})) << log;
	EXPECT_EQ(std::string::npos, log.find("MENUPOOL: acquired ci_")) << "the room chose the range's terminal";
	EXPECT_EQ(std::string::npos, log.find("MENUPOOL: acquired fr_difficulty")) << "no rating, no difficulty choice";
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
	// The list's window stands in the middle of the frame.
	screencap::Image list;
	ASSERT_TRUE(screencap::readPng(dir + "/list.png", &list));
	const screencap::Box win = screencap::find(list, [](screencap::Rgb p) { return p.b > 120 && p.b > p.r + 40; });
	ASSERT_FALSE(win.empty());
	EXPECT_LT(win.x0, list.width / 2);
	EXPECT_GT(win.x1, list.width / 2);
}

} // namespace

namespace {

/*
 * The same session in process, where the program cannot go on: the list's row is not drawn by the typed dialog,
 * so nothing there picks the first weapon. The range's own code runs over the fixture ROM's segment
 * (firingrange_segment.h's rangeFixture) and a room-10 world whose guns, sounds, objects and menus are link-time
 * wraps (training_range_world.h), while the file manager and the pak layer are the real ones on a fresh EEPROM
 * image holding agent BOB's game file.
 */
class TrainingRangeSession : public pakfix::PakTest {
protected:
	void SetUp() override
	{
		pakfix::PakTest::SetUp();
		frworld::reset();
		frReset();
		restart();
		gamefileLoadDefaults(&g_GameFile);
		strcpy(g_GameFile.name, "BOB");
		u32 ids[PAK_MAX_FILEIDS] = {};
		ASSERT_EQ(PAKERR_OK, pakGetFileIdsByType(PAK_EEPROM, PAKFILETYPE_GAM, ids));
		ASSERT_NE(0u, ids[0]);
		ASSERT_EQ(0, gamefileSave(PAK_EEPROM, (s32)ids[0], (u16)g_Paks[PAK_EEPROM].serial));
		ASSERT_NE(0, g_GameFileGuid.fileid);
		m_Segment = frseg::rangeFixture().build();
	}
	void TearDown() override
	{
		frReset();
		frworld::freeAllocs();
		pakfix::PakTest::TearDown();
	}

	void tick(int frames)
	{
		for (int i = 0; i < frames; i++) {
			frTick();
		}
	}

	/* The game file bodies of the image (type 128, occupied) as (generation, body hex), through the image lister. */
	std::vector<std::pair<int, std::string>> gameFiles()
	{
		std::vector<std::pair<int, std::string>> out;
		for (const std::string &l : list()) {
			std::map<std::string, std::string> f;
			std::istringstream in(l);
			for (std::string kv; in >> kv;) {
				const size_t eq = kv.find('=');
				if (eq != std::string::npos) {
					f[kv.substr(0, eq)] = kv.substr(eq + 1);
				}
			}
			if (f["type"] == "128" && f["occupied"] == "1" && f.count("body")) {
				out.emplace_back(atoi(f["gen"].c_str()), f["body"]);
			}
		}
		return out;
	}

	std::vector<u8> m_Segment;
};

TEST_F(TrainingRangeSession, FirstWeaponAtBronzeCompletesOnceTheGunIsAwayAndTheImageHoldsBronzeForIndexZero)
{
	const auto before = gameFiles();
	ASSERT_EQ(1u, before.size());
	frworld::World &w = frworld::world();

	// What the weapon list's first row and the details' OK do: the segment loaded, slot 0 at the first difficulty,
	// the weapon in hand and the session begun.
	ASSERT_EQ(1, frSetSegment(m_Segment.data(), (u32)m_Segment.size()));
	frSetTargetProps();
	frSetSlot(0);
	frSetDifficulty(0);
	ASSERT_EQ(WEAPON_RADUVU2, frGetWeaponBySlot(0));
	w.pl.hands[0].gset.weaponnum = WEAPON_RADUVU2;
	frBeginSession(WEAPON_RADUVU2);
	ASSERT_EQ(1, g_FrIsValidWeapon);
	EXPECT_EQ(1, g_FrData.goaltargets);

	// Half a second into the countdown the clock reads 00:03 in red.
	tick(30);
	char clock[128];
	EXPECT_EQ(1, frFormatTime(clock)) << "red";
	EXPECT_STREQ("00:03\n", clock);
	EXPECT_LT(g_FrData.timetaken, 0);

	// A shot cuts the countdown short; its hit on the first target, which explodes on one hit, destroys it.
	frIncrementNumShots();
	coord hit = w.targetprops[0].pos;
	frCalculateHit(&w.targetobjs[0], &hit, 0.0f);
	tick(1);
	EXPECT_EQ(0, g_FrData.timetaken);
	EXPECT_EQ(1, w.explosions);
	EXPECT_EQ(1, g_FrData.targets[0].destroyed);
	EXPECT_EQ(FR_MENUTYPE_COMPLETED, g_FrData.menutype);

	// While the gun is in hand the results wait, and nothing is saved.
	tick(120);
	EXPECT_EQ(1, g_FrData.menucountdown);
	EXPECT_TRUE(w.pushed.empty());
	EXPECT_EQ(before, gameFiles()) << "nothing is saved while the gun is in hand";

	// The gun put away: the completed dialog opens and the game file is saved once.
	w.pl.hands[0].gset.weaponnum = WEAPON_UNARMED;
	tick(1);
	ASSERT_EQ(1u, w.pushed.size());
	EXPECT_EQ(&g_FrCompletedMenuDialog, w.pushed[0]);
	tick(120);
	EXPECT_EQ(1u, w.pushed.size());

	// One new generation of the game file; its body, unpacked by the packer's field table, holds bronze (1) in
	// the two bits of weapon index 0, and nothing else changed.
	const auto after = gameFiles();
	int newer = 0;
	for (const auto &f : after) {
		newer += f.first > before[0].first;
	}
	ASSERT_EQ(1, newer) << "saved once";
	std::vector<u8> stored(160);
	ASSERT_EQ(PAKERR_OK, pakReadBodyAtGuid(PAK_EEPROM, g_GameFileGuid.fileid, stored.data(), 0, 160));
	std::string hex;
	for (u8 b : stored) {
		char buf[4];
		snprintf(buf, sizeof(buf), "%02x", b);
		hex += buf;
	}
	const char *src = getenv("QV_SOURCE_DIR");
	const std::string in = dir + "/bodies.txt";
	pakfix::writeFile(in, before[0].second.substr(0, 320) + "\n" + hex + "\n");
	const std::string out = programrun::output(std::string(QV_PYTHON3)
		+ " -c \"import sys; sys.path.insert(0, sys.argv[1]); import gamefile_pack as g; "
		  "a, b = [g.unpack(bytes.fromhex(l.strip())) for l in open(sys.argv[2]) if l.strip()]; "
		  "print('name=%s bronze=%d byte0=%d' % (b['name'], b['firingrange'][0] & 3, b['firingrange'][0])); "
		  "print('same=%d' % all(a[k] == b[k] for k in a if k != 'firingrange'))\" '"
		+ std::string(src ? src : ".") + "/tests/fixtures' '" + in + "'");
	EXPECT_EQ("name=BOB bronze=1 byte0=1\nsame=1\n", out);
}

} // namespace
