#ifndef QV_AUTOCAMPAIGN_INTERNAL_H
#define QV_AUTOCAMPAIGN_INTERNAL_H
/* The campaign driver's states and the game services it calls, so tests
 * can drive it over fakes. */
#include <stdint.h>

#include "types.h"

struct menuitem;
union handlerdata;
struct catalog_stage_result_t;

typedef enum acState {
	AC_STATE_IDLE = 0,
	AC_STATE_BOOT = 1,
	AC_STATE_WAIT_LOAD = 2,
	AC_STATE_DWELL_PRE = 3,
	AC_STATE_FORCE_END = 4,
	AC_STATE_WAIT_END = 5,
	AC_STATE_DWELL_END = 6,
	AC_STATE_ADVANCE = 7,
	AC_STATE_DWELL_BRIEF = 8,
	AC_STATE_ACCEPT_NEXT = 9,
	AC_STATE_DONE = 10,
} acState;

#define AC_DWELL_FRAMES      240
#define AC_DWELL_FRAMES_FAST 30
#define AC_LOAD_TIMEOUT      3600
#define AC_ENDSCREEN_TIMEOUT 600
#define AC_LAST_STAGENUM     0x2a

/* What the driver calls of the game; the defaults are the real services. */
typedef struct acServices {
	s32 (*resolveStage)(const char *id, catalog_stage_result_t *out);
	s32 (*soloStageGetIndex)(s32 stagenum);
	s32 (*anyInCutscene)(void);
	void (*objectivesCheckAll)(void);
	void (*endStage)(void);
	void (*endscreenContinue)(s32 context);
	uintptr_t (*acceptMission)(s32 operation, struct menuitem *item, union handlerdata *data);
	void (*setNumPlayers)(s32 num);
	void (*titleSetNextStage)(s32 stagenum);
	void (*lvSetDifficulty)(s32 difficulty);
	void (*titleSetNextMode)(s32 mode);
	void (*changeToStage)(s32 stagenum);
} acServices;

/* Replaces the services (null: the real ones again). */
void autocampaignSetServices(const acServices *svc);
acState autocampaignGetState(void);
u32 autocampaignGetFramesInState(void);
u32 autocampaignGetDwell(void);
u32 autocampaignGetCompletedCount(void);
s32 autocampaignGetStartIndex(void);
u32 autocampaignGetFlags(void);
/* Back to idle without a log line or touching the objectives switch. */
void autocampaignResetForTest(void);

#endif
