#ifndef QV_TESTSCEN_H
#define QV_TESTSCEN_H
/* The test scenario launcher: which local test session runs. Main thread only. */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum test_scenario_t : s32 {
	TESTSCEN_NONE = 0,
	TESTSCEN_EMPTY_MAP = 1,
	TESTSCEN_SWARM_CPU = 2,
	TESTSCEN_SWARM_GPU = 3,
} test_scenario_t;

typedef enum swarm_method_t : s32 {
	SWARM_METHOD_CPU = 0,
	SWARM_METHOD_GPU_POS_ONLY = 1,
	SWARM_METHOD_GPU_FULL = 2,
} swarm_method_t;

s32 testScenarioCanLaunch(void);
const char *testScenarioWhyDisabled(void);
test_scenario_t testScenarioActive(void);
swarm_method_t testScenarioActiveMethod(void);
/* 1 in a CPU or GPU swarm. */
s32 testScenarioIsSwarmActive(void);
/* The swarm bots the stage setup makes room for: 4096 in a swarm, else 0. */
s32 testScenarioGetSwarmMaxCount(void);
s32 testScenarioGetCurrentSwarmCount(void);
void testScenarioSetCurrentSwarmCount(s32 count);
/* In a GPU swarm, switches between the full and the position-only step. */
void testScenarioCycleGpuSubmode(void);
void testScenarioReset(void);
/* 1 when the session was started, else 0 (refusals are logged). */
s32 testScenarioLaunch(s32 scenario, const char *mapId);
/* Tests: the match start a swarm launch calls (null: the real one again). */
void testScenarioSetMatchStartForTest(s32 (*fn)(void));

#ifdef __cplusplus
}
#endif

#endif
