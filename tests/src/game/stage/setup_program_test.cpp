// The stage setup on the running fixture game: the fixture stage package
// given setup records (a briefing and an objective, which need no models
// of the fixture ROM) compiles them when the training stage loads; the
// block passes the setup loader's checks, both passes walk it and the
// stage goes on to tick and render.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "fixture_stage_run.h"
#include "program_run.h"

namespace {

/* Rewrites the package's setup members from stage_package.py's records. */
void addSetupRecords(const std::string &dir)
{
	const std::string src = getenv("QV_SOURCE_DIR");
	const std::string scenario = dir + "/data/ntsc-final/scenarios/fixture_world.qvscenario";
	const std::string py = "/usr/bin/python3 -c \"import sys, zipfile\n"
		"sys.path.insert(0, sys.argv[1])\n"
		"import stage_package as sp\n"
		"records = [\n"
		"    {'id': 'briefing_0', 'kind': 'briefing', 'fields': [['briefing.kind', '', '1'], "
		"['briefing.text_token', '', '7169']]},\n"
		"    {'id': 'objective_begin_1', 'kind': 'objective_begin', 'fields': [['objective.index', '', '0'], "
		"['objective.text_token', '', '7170'], ['objective.difficulty_mask', '', '15']]},\n"
		"    {'id': 'objective_end_2', 'kind': 'objective_end'},\n"
		"]\n"
		"fields, objects = sp.setup_members(records)\n"
		"old = zipfile.ZipFile(sys.argv[2])\n"
		"members = {n: old.read(n) for n in old.namelist()}\n"
		"old.close()\n"
		"members['setup.fields.json'] = sp.table('qv2.scenario.setup.fields.v1', fields).encode()\n"
		"with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
		"    for n in sorted(members):\n"
		"        z.writestr(n, members[n])\n"
		"\" '" + src + "/tests/fixtures' '" + scenario + "'";
	ASSERT_EQ(0, system(py.c_str()));
}

TEST(SetupProgram, FixtureStageCompilesAndWalksItsSetupRecords)
{
	const std::string dir = "setup_fixture_game";
	fixturestage::prepare(dir);
	if (HasFatalFailure()) {
		return;
	}
	addSetupRecords(dir);
	if (HasFatalFailure()) {
		return;
	}
	const int rc = programrun::run(dir, "--savedir ./save --verbose --boot-stage 0x26", "DIAG poll: frame=121");
	const std::string out = programrun::readFile(dir + "/out.txt");
	EXPECT_EQ(0, rc) << out;
	EXPECT_TRUE(programrun::inOrder(out, {
		"LOAD: objectivesReset done",
		"LOAD: about to call setupLoadFiles(0x26)",
		"for stage 'base:citraining' as 3 setup records, 0 spawns, 0 paths, 0 AI lists",
		"LOAD: setupLoadFiles done",
		"LOAD: calling setupCreateProps stagenum=0x26",
		"SETUP: iterating props",
		"SETUP: prop iteration done (0 objects)",
		"SETUP: setupLoadStage complete",
		"LOAD: setupCreateProps done",
		"SCENARIO.RENDER: rendered native source scene 'base:fixture_world'",
		"DIAG poll: frame=121",
	}));
	// The compiled stream passes the loader's checks: no refusal, no record dropped.
	for (const char *bad : {"SETUP: command stream", "SETUP: setup command stream refused", "SETUP: invalid props",
			 "FATAL"}) {
		EXPECT_EQ(std::string::npos, out.find(bad)) << bad;
	}
}

} // namespace
