/*
 * The test scenario launcher ("TESTSCEN"): one local test session at a
 * time, started by the "--launch-scenario" latch a few frames after boot.
 * The empty map opens the level editor on stage 0x26 with a combat match
 * configuration and no limits; a swarm stress test starts a combat match
 * on a multiplayer arena (never a solo mission stage) for the swarm driver
 * to fill with bots.
 */
#include "testscen.h"

#include <string.h>

#include "assetcatalog.h"
#include "forge.h"
#include "matchconfig.h"
#include "framesvc.h"
#include "system.h"

namespace {

// Holds the one armed scenario and starts it. A launch checks that the session is local and that
// nothing else is armed, resolves the map, records the scenario, fills the match configuration and
// then starts the match or the editor. The record is written before the start call and reset if
// that call fails, so a failed launch does not block the next one. The swarm driver reads the
// scenario and method back through the getters on each tick and reports its bot count here.
struct TestScenarioState {
	test_scenario_t scen;
	swarm_method_t method;
	char map_id[64];
	s32 stagenum;
	s32 current_count;
};

TestScenarioState s_State{TESTSCEN_NONE, SWARM_METHOD_CPU, "", -1, 0};

// A pointer so that tests can launch without starting a real match.
s32 (*s_MatchStart)(void) = matchStart;

const char *const kDefaultSwarmMap = "base:mp_felicity";
constexpr s32 kSwarmMaxCount = 4096;
constexpr s32 kSwarmInitialCount = 4;

void copyId(char *dst, size_t size, const char *src)
{
	// strncpy adds no terminator when the source fills the buffer, so the last byte is set by
	// hand. A 64-byte buffer keeps 63 characters, and size must be at least 1.
	strncpy(dst, src, size - 1);
	dst[size - 1] = '\0';
}

/* The stage number of a map id, or -1 when the catalog does not know it. */
s32 resolveSwarmStage(const char *id)
{
	catalog_stage_result_t res{};
	if (catalogResolveStage(id, &res)) {
		return res.stagenum;
	}
	if (id[0]) {
		sysLogPrintf(LOG_NOTE, "TESTSCEN: failed to resolve map_id='%s' via catalog", id);
	}
	return -1;
}

/* A solo mission's stage loads as a canvas: the swarm needs a playable arena. */
bool isCanvasStage(const char *id, s32 stagenum)
{
	// The id is checked first, then the whole catalog by stage number, because the same stage can
	// be listed under another id whose entry carries the load mode.
	const asset_entry *e = assetCatalogResolve(id);
	if (e && e->type == ASSET_ARENA && e->ext.arena.load_mode == 1) {
		return true;
	}
	const s32 n = assetCatalogGetPoolSize();
	for (s32 i = 0; i < n; i++) {
		const asset_entry *a = assetCatalogGetByIndex(i);
		if (a && a->type == ASSET_ARENA && a->ext.arena.stagenum == stagenum && a->ext.arena.load_mode == 1) {
			return true;
		}
	}
	return false;
}

s32 testScenarioLaunchSwarm(s32 scenario, const char *mapId)
{
	const char *id = (mapId && mapId[0]) ? mapId : kDefaultSwarmMap;
	s32 stagenum = resolveSwarmStage(id);
	// The comparison avoids a second lookup when the default map is the one that failed.
	if (stagenum < 0 && strcmp(id, kDefaultSwarmMap) != 0) {
		sysLogPrintf(LOG_WARNING, "TESTSCEN: '%s' unresolved; falling back to '%s'", id, kDefaultSwarmMap);
		id = kDefaultSwarmMap;
		stagenum = resolveSwarmStage(id);
	}
	if (stagenum < 0) {
		sysLogPrintf(LOG_ERROR, "TESTSCEN: launch failed -- no resolvable map");
		return 0;
	}
	// Tested before any state is written, so a refusal leaves the launcher and the match
	// configuration as they were.
	if (isCanvasStage(id, stagenum)) {
		sysLogPrintf(LOG_WARNING,
			"TESTSCEN: launch refused -- arena '%s' (stagenum=0x%02x) is canvas-loadmode (solo mission stage). "
			"Pick an MP arena instead.",
			id, (u32)stagenum);
		return 0;
	}

	const bool gpu = scenario == TESTSCEN_SWARM_GPU;
	s_State.scen = gpu ? TESTSCEN_SWARM_GPU : TESTSCEN_SWARM_CPU;
	s_State.method = gpu ? SWARM_METHOD_GPU_FULL : SWARM_METHOD_CPU;
	s_State.stagenum = stagenum;
	s_State.current_count = kSwarmInitialCount;
	copyId(s_State.map_id, sizeof(s_State.map_id), id);

	// Runs before the fields below are set, since initialising afterwards could overwrite them.
	matchConfigInit();
	copyId(g_MatchConfig.stage_id, sizeof(g_MatchConfig.stage_id), id);
	g_MatchConfig.stagenum = (u8)stagenum;
	copyId(g_MatchConfig.scenario_id, sizeof(g_MatchConfig.scenario_id), "base:combat");
	g_MatchConfig.timelimit = 60;
	g_MatchConfig.scorelimit = 100;
	g_MatchConfig.teamscorelimit = 400;
	sysLogPrintf(LOG_NOTE, "TESTSCEN.LAUNCH: Swarm-%s map='%s' stagenum=0x%02x initial=%d via matchStart",
		gpu ? "GPU" : "CPU", s_State.map_id, (u32)stagenum, kSwarmInitialCount);
	// Zero means success here, unlike the editor start in testScenarioLaunch, where a nonzero
	// result does.
	if (s_MatchStart() == 0) {
		return 1;
	}
	sysLogPrintf(LOG_WARNING, "TESTSCEN: Swarm matchStart failed; resetting state");
	testScenarioReset();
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
	// Null means that launching is allowed.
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

s32 testScenarioIsSwarmActive(void)
{
	return s_State.scen == TESTSCEN_SWARM_CPU || s_State.scen == TESTSCEN_SWARM_GPU;
}

s32 testScenarioGetSwarmMaxCount(void)
{
	return testScenarioIsSwarmActive() ? kSwarmMaxCount : 0;
}

s32 testScenarioGetCurrentSwarmCount(void)
{
	return s_State.current_count;
}

void testScenarioSetCurrentSwarmCount(s32 count)
{
	s_State.current_count = count;
}

void testScenarioCycleGpuSubmode(void)
{
	if (s_State.scen != TESTSCEN_SWARM_GPU) {
		sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: GPU_FULL toggle ignored (scen=%d not GPU swarm)", s_State.scen);
		return;
	}
	// The driver asks for the method on each GPU step, so the switch needs no respawn.
	s_State.method = s_State.method == SWARM_METHOD_GPU_FULL ? SWARM_METHOD_GPU_POS_ONLY : SWARM_METHOD_GPU_FULL;
	sysLogPrintf(LOG_NOTE, "TESTSCEN.SWARM: GPU sub-method -> %s",
		s_State.method == SWARM_METHOD_GPU_FULL ? "GPU_FULL" : "GPU_POS_ONLY");
}

void testScenarioReset(void)
{
	if (s_State.scen != TESTSCEN_NONE) {
		sysLogPrintf(LOG_NOTE, "TESTSCEN.RESET: clearing scenario %d (was at count=%d)", s_State.scen,
			s_State.current_count);
	}
	// Also puts the method back to CPU and the stage to -1, so nothing carries over into the next
	// launch.
	s_State = TestScenarioState{TESTSCEN_NONE, SWARM_METHOD_CPU, "", -1, 0};
}

s32 testScenarioLaunch(s32 scenario, const char *mapId)
{
	if (!testScenarioCanLaunch()) {
		const char *why = testScenarioWhyDisabled();
		sysLogPrintf(LOG_WARNING, "TESTSCEN: launch rejected -- %s", why ? why : "(unknown)");
		return 0;
	}
	// A running scenario must be reset before another can start, even when the same one is asked
	// for again.
	if (s_State.scen != TESTSCEN_NONE) {
		sysLogPrintf(LOG_WARNING, "TESTSCEN: launch rejected -- another scenario already armed (%d)", s_State.scen);
		return 0;
	}
	if (scenario == TESTSCEN_EMPTY_MAP) {
		// mapId is ignored for the empty map, whose stage is fixed.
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

void testScenarioSetMatchStartForTest(s32 (*fn)(void))
{
	// Passing null restores the real start function.
	s_MatchStart = fn ? fn : matchStart;
}

} // extern "C"
