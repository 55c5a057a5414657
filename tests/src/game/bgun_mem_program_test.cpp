// The program on the fixture stage served as solo stage 0x30, headless with
// the leak check on and the weapon diagnostics on. The player starts
// unarmed and picks up nothing: the gun memory loads the bare hand, which
// is the body's hand model (file 1253, which the fixture image carries).
// The first start exports it as a mesh archive with its node, face, render
// and part sidecars; the model builder turns that archive into a node
// hierarchy, the catalog activates it, and the master load passes FLUX,
// HANDS, GUN, CARTS and reaches LOADED without a model fallback. The
// player then walks into the hole, the kill plane ends the solo stage and
// the program quits cleanly.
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

TEST(GunMemProgram, UnarmedHandModelBuildsFromItsMeshArchiveAndTheGunLoadCompletes)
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
	// The first start left the hand's mesh archive on disk.
	std::ifstream archive(dir + "/data/ntsc-final/meshes/base_model_combathandslod_hand.qvmesh", std::ios::binary);
	ASSERT_TRUE(archive.good());
	const int rc = fixturestage::runHeadless(dir,
		"--savedir ./save --verbose --debug-weapon-diag --launch-mission 0x30 --smoke walk.json", "endscreenPrepare",
		90);
	const std::string log = programrun::readFile(dir + "/out.txt");
	ASSERT_EQ(0, rc) << log;
	const std::string t = "LOG.WPN.DIAG: bgunTickMasterLoad transition player=0 ";
	const std::string src = "data/ntsc-final/meshes/base_model_combathandslod_hand.qvmesh::model.obj";
	ASSERT_TRUE(programrun::inOrder(log, {
		"LOAD: lv entering stage load sequence for stagenum=0x30",
		"LOG.WPN.DIAG: bgunTickMasterLoad enter player=0 newwpn=1 filenum=0 bodynum=86 handfilenum=1253",
		t + "FLUX->HANDS newwpn=1 hashands=0 handfilenum=0 cur_handfilenum=65535",
		t + "HANDS->GUN newwpn=1 hashands=0 handfilenum=0 handmodeldef=(nil)",
		// Two display-list nodes under the position root, one part, the fixture's four triangles.
		"MODASSET.COMPILER: built hierarchy modeldef 'base:model_combathandslod_hand' source=" + src +
			" nodes=3 parts=1 matrices=1 vertices=12 tris=4 rwdatalen=12 skeleton=(none)",
		"CATALOG.LIFECYCLE.ACTIVATE: activated external model modeldef 'base:model_combathandslod_hand' vertices=12 "
		"tris=4",
		"VAREKGUN.SOURCE: loaded catalog model source filenum=1253 id=base:model_combathandslod_hand path=" + src,
		t + "GUN->CARTS newwpn=1 gunmodeldef=0x",
		t + "CARTS->LOADED newwpn=1 gunmodeldef=0x",
		"KILLPLANE: player 0 at Y=",
		"endscreenPrepare",
		"SYS: quit requested",
		"shutdown",
	})) << log;
	// Built once: later steps find the active entry.
	EXPECT_EQ(1, count(log, "MODASSET.COMPILER: built hierarchy modeldef")) << log;
	EXPECT_EQ(0, count(log, "CATALOG_CRITICAL")) << log;
	EXPECT_EQ(0, count(log, "BGUN: model filenum=1253")) << log;
	EXPECT_EQ(0, count(log, "model fallback")) << log;
	EXPECT_EQ(std::string::npos, log.find("FATAL")) << log;
	EXPECT_EQ(std::string::npos, log.find("LeakSanitizer")) << log;
	EXPECT_EQ(std::string::npos, log.find("ERROR: AddressSanitizer")) << log;
}

} // namespace
