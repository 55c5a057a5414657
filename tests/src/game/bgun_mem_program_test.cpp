// The program on the fixture stage served as solo stage 0x30, headless with
// the leak check on and the weapon diagnostics on. The player starts
// unarmed and, after the intro, picks up nothing: the gun memory loads the
// bare hand, which is the body's hand model (file 1253, which the fixture
// image carries and the first start exports as a mesh archive). The master
// load passes FLUX, HANDS and reaches GUN, where the hand's model comes
// through the catalog; its failures are logged once and retried on every
// step while the game goes on; the player then walks into the hole, the
// kill plane ends the solo stage and the program quits cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

int count(const std::string &log, const std::string &what)
{
	int n = 0;
	for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
		n++;
	}
	return n;
}

TEST(GunMemProgram, UnarmedHandModelQueuesThroughTheCatalogAndRetriesWithoutStoppingTheGame)
{
	const std::string dir = "gunmem_unarmed";
	fixturestage::prepare(dir, "--text-bank 1",
		"[Video]\nDisplayFPS=0\nScanlines=0\nDefaultFullscreen=0\nDefaultWidth=640\nDefaultHeight=480\n");
	if (HasFatalFailure()) {
		return;
	}
	ASSERT_EQ(0, system(fixturestage::packageCommand(dir, "--floor-hole 1:100:100:500:500 --solo-stage 0x30").c_str()));
	std::ofstream(dir + "/walk.json") << R"({"scenario_name": "walk", "timeout_seconds": 90, "verbose": 1,
		"input_sequence": [{"at_ms": 9000, "type": "action", "name": "MoveForward", "action": "press"}]})";
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke walk.json", "endscreenPrepare",
		90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string t = "LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 ";
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"LOG.WPN.DIAG: bgunTickMasterLoad enter player=0 newwpn=1 filenum=0 bodynum=86 handfilenum=1253",
		t + "FLUX->HANDS newwpn=1 hashands=0 handfilenum=0 cur_handfilenum=65535",
		t + "HANDS->GUN newwpn=1 hashands=0 handfilenum=0 handmodeldef=(nil)",
		"VAREKGUN.SOURCE: catalog model source load failed filenum=1253",
		"CATALOG_CRITICAL: bgun model filenum=1253 failed to load",
		"KILLPLANE: player 0 at Y=",
		"endscreenPrepare",
		"SYS: quit requested",
		"shutdown",
	})) << log;
	// The miss is reported once however often the load is retried, and the retries go on.
	EXPECT_EQ(1, count(log, "CATALOG_CRITICAL: bgun model filenum=1253 failed to load")) << log;
	EXPECT_GT(count(log, "VAREKGUN.SOURCE: catalog model source load failed filenum=1253"), 10) << log;
	EXPECT_EQ(0, count(log, "GUN->CARTS")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
