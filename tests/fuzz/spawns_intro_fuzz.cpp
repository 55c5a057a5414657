// Feeds arbitrary text to the "spawns.json" reader of a stage package, whose
// intro rows (weapons, ammunition, scenario pads and hills) become intro
// command words, then walks those words as the match's stage-load reset does
// for each scenario that reads pads: the words stay inside their table, and
// every pad list the walk fills stays inside its bounds.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "game/mplayer.h"
#include "scenario/scenario_source_internal.h"

/* The match's stage-load reset of one scenario's pad lists (mpscenariopads.cpp). */
extern "C" void mpScenarioResetState(s32 scenario);

namespace {

void check(bool ok)
{
	if (!ok) {
		abort();
	}
}

std::vector<uint8_t> text(const char *t)
{
	return std::vector<uint8_t>(t, t + strlen(t));
}

void writeSeeds(void)
{
	fuzzseeds::writeSeed("rows", text("{\"schema\": \"qv2.scenario.spawns.v1\", \"rows\": ["
									  "{\"spawn_id\": \"s0\", \"pad_ref\": \"pad_0\"},"
									  "{\"intro\": \"weapon\", \"right\": 3, \"left\": -1},"
									  "{\"intro\": \"ammo\", \"ammo_type\": 1, \"count\": 40},"
									  "{\"intro\": \"scenario_pad\", \"command\": 9, \"base\": 1, \"pad\": 4},"
									  "{\"intro\": \"scenario_pad\", \"command\": 10, \"base\": 7, \"pad\": 5},"
									  "{\"intro\": \"hill\", \"pad\": 3}]}"));
	fuzzseeds::writeSeed("badpads", text("{\"schema\": \"qv2.scenario.spawns.v1\", \"rows\": ["
										 "{\"intro\": \"scenario_pad\", \"command\": 11, \"base\": -1, \"pad\": 99999},"
										 "{\"intro\": \"hill\", \"pad\": -5}]}"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	return fuzzseeds::initialize(argc, argv, "spawns_intro", writeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size > (1u << 16)) {
		return 0;
	}
	const std::string body((const char *)data, size);
	scenario_source_spawn_table_t table;
	memset(&table, 0, sizeof(table));
	s_loadSpawnSourceRows(body.c_str(), &table);
	check(table.intro_count >= 0 && table.intro_count <= SCENARIO_INTRO_MAX_WORDS);
	check(table.count >= 0 && (table.count == 0 || table.rows));
	// Every command's words lie inside the table.
	for (s32 pos = 0; pos < table.intro_count;) {
		const s32 len = scenarioIntroCommandLength(table.intro[pos]);
		check(len >= 1);
		pos += len;
		check(pos <= table.intro_count);
	}
	std::vector<s32> intro(table.intro, table.intro + table.intro_count);
	intro.push_back(12);
	for (s32 scenario : {MPSCENARIO_HOLDTHEBRIEFCASE, MPSCENARIO_HACKERCENTRAL, MPSCENARIO_KINGOFTHEHILL,
			 MPSCENARIO_CAPTURETHECASE}) {
		g_MpSetup.scenario = (u8)scenario;
		mpScenarioResetState(scenario);
		scenarioWalkIntro(intro.data(), (s32)intro.size());
		switch (scenario) {
		case MPSCENARIO_HOLDTHEBRIEFCASE:
			check(g_ScenarioData.htb.nextindex >= 0 && g_ScenarioData.htb.nextindex <= HTB_MAX_PADS);
			break;
		case MPSCENARIO_HACKERCENTRAL:
			check(g_ScenarioData.htm.numpads >= 0 && g_ScenarioData.htm.numpads <= HTM_MAX_PADS);
			break;
		case MPSCENARIO_KINGOFTHEHILL:
			check(g_ScenarioData.koh.hillcount >= 0 && g_ScenarioData.koh.hillcount <= KOH_MAX_HILLPADS);
			break;
		default:
			for (const ctcspawnpadsperteam &b : g_ScenarioData.ctc.spawnpadsperteam) {
				check(b.numspawnpads >= 0 && b.numspawnpads <= CTC_MAX_SPAWNPADS);
			}
			break;
		}
	}
	s_spawnFreeTable(&table);
	return 0;
}
