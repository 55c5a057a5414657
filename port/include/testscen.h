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
void testScenarioReset(void);
/* 1 when the session was started, else 0 (refusals are logged). */
s32 testScenarioLaunch(s32 scenario, const char *mapId);

#ifdef __cplusplus
}
#endif

#endif
