/*
 * The test scenario launcher ("TESTSCEN"): one local test session at a
 * time, started by the "--launch-scenario" latch a few frames after boot.
 * The empty map opens the level editor on stage 0x26 with a combat match
 * configuration and no limits; the swarm stress tests are not built yet and
 * are refused by their stand-in.
 */
#include "testscen.h"

#include <string.h>

#include "forge.h"
#include "matchconfig.h"
#include "framesvc.h"
#include "standin.h"
#include "system.h"

namespace {

struct TestScenarioState {
	test_scenario_t scen;
	swarm_method_t method;
	char map_id[64];
	s32 stagenum;
	s32 current_count;
};

TestScenarioState s_State{TESTSCEN_NONE, SWARM_METHOD_CPU, "", -1, 0};

s32 testScenarioLaunchSwarm(s32 scenario, const char *mapId)
{
	STANDIN();
	(void)mapId;
	sysLogPrintf(LOG_WARNING, "TESTSCEN: launch rejected -- swarm scenario %d not available", scenario);
	return 0;
}

} // namespace

extern "C" {

s32 testScenarioCanLaunch(void)
{
	return g_NetMode == 0;
}

const char *testScenarioWhyDisabled(void)
{
	return testScenarioCanLaunch() ? nullptr : "Local sessions only. Disconnect from the server first.";
}

test_scenario_t testScenarioActive(void)
{
	return s_State.scen;
}

swarm_method_t testScenarioActiveMethod(void)
{
	return s_State.method;
}

void testScenarioReset(void)
{
	if (s_State.scen != TESTSCEN_NONE) {
		sysLogPrintf(LOG_NOTE, "TESTSCEN.RESET: clearing scenario %d (was at count=%d)", s_State.scen,
			s_State.current_count);
	}
	s_State = TestScenarioState{TESTSCEN_NONE, SWARM_METHOD_CPU, "", -1, 0};
}

s32 testScenarioLaunch(s32 scenario, const char *mapId)
{
	if (!testScenarioCanLaunch()) {
		const char *why = testScenarioWhyDisabled();
		sysLogPrintf(LOG_WARNING, "TESTSCEN: launch rejected -- %s", why ? why : "(unknown)");
		return 0;
	}
	if (s_State.scen != TESTSCEN_NONE) {
		sysLogPrintf(LOG_WARNING, "TESTSCEN: launch rejected -- another scenario already armed (%d)", s_State.scen);
		return 0;
	}
	if (scenario == TESTSCEN_EMPTY_MAP) {
		s_State = TestScenarioState{TESTSCEN_EMPTY_MAP, SWARM_METHOD_CPU, "", 0x26, 0};
		matchConfigInit();
		strncpy(g_MatchConfig.scenario_id, "base:combat", sizeof(g_MatchConfig.scenario_id) - 1);
		g_MatchConfig.scenario_id[sizeof(g_MatchConfig.scenario_id) - 1] = '\0';
		g_MatchConfig.timelimit = 0;
		g_MatchConfig.scorelimit = 0;
		sysLogPrintf(LOG_NOTE, "TESTSCEN.LAUNCH: Empty Map -- stagenum=0x%02x (CI Training)", 0x26);
		if (qvguiForgeStartSessionOn(0x26)) {
			return 1;
		}
		sysLogPrintf(LOG_WARNING, "TESTSCEN: Empty Map handoff failed; resetting state");
		testScenarioReset();
		return 0;
	}
	if (scenario != TESTSCEN_SWARM_CPU && scenario != TESTSCEN_SWARM_GPU) {
		sysLogPrintf(LOG_WARNING, "TESTSCEN: launch rejected -- unknown scenario %d", scenario);
		return 0;
	}
	return testScenarioLaunchSwarm(scenario, mapId);
}

} // extern "C"
