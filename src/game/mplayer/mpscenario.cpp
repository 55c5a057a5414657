/*
 * Scenario dispatch of the running match: the per-frame tick with the
 * match-start messages, the stage-load reset with its walk of the stage's
 * intro commands, and the limits the stage loop enforces.
 *
 * Every dispatch maps the setup's scenario through scenarioGetSafeIndex, so a
 * damaged value plays as Combat. The scenarios' own callbacks live in their
 * modules; until those exist the rows are empty and Combat's defaults apply.
 *
 * The intro walk reads 32-bit commands until command 12, 9999 commands or
 * the end of the stream, whichever comes first.
 */
#include <stdio.h>

#include "game/lang.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "mpmatch_local.h"
#include "system.h"

#define L_MPMENU(n) (40 * 512 + (n))

/* Name and short name texts of the six scenarios. */
static const s32 kScenarioNames[MPSCENARIO_COUNT][2] = {
	{L_MPMENU(246), L_MPMENU(253)},
	{L_MPMENU(247), L_MPMENU(254)},
	{L_MPMENU(248), L_MPMENU(255)},
	{L_MPMENU(249), L_MPMENU(256)},
	{L_MPMENU(250), L_MPMENU(257)},
	{L_MPMENU(251), L_MPMENU(258)},
};

// [SECTION] tick

static void s_createMatchStartHudmsgs(void)
{
	const s32 scenario = scenarioGetSafeIndex("scenarioCreateMatchStartHudmsgs");
	const char *name = langGet(kScenarioNames[scenario][0]);
	for (s32 p = 0; p < MP_MAX_PLAYERS; p++) {
		if (!mpIsParticipantActive(p)) {
			continue;
		}
		char text[128];
		if (mpGetLockType() == 5) {
			const char *challenge = mpCurrentChallengeName();
			snprintf(text, sizeof(text), "%s:\n", challenge ? challenge : "");
			mpHudmsgCreate(p, text);
		}
		snprintf(text, sizeof(text), "%s\n", name ? name : "");
		mpHudmsgCreate(p, text);
	}
}

void scenarioTick(void)
{
	static bool s_logged;
	const s32 scenario = scenarioGetSafeIndex("scenarioTick");
	if (!s_logged) {
		s_logged = true;
		// No scenario module is linked yet: every tick function is absent.
		sysLogPrintf(LOG_NOTE, "TICK: scenarioTick first call lvframe60=%d scenario=%d normmplayerisrunning=%d tickfunc=%p",
			g_Vars.lvframe60, scenario, (s32)g_Vars.normmplayerisrunning, (void *)nullptr);
	}
	if (!g_Vars.normmplayerisrunning) {
		return;
	}
	if (g_Vars.lvframenum == 5) {
		s_createMatchStartHudmsgs();
	}
}

// [SECTION] stage-load reset

s32 scenarioIntroCommandLength(s32 command)
{
	switch (command) {
	case 0: return 3;
	case 1: return 4;
	case 2: return 4;
	case 3: return 8;
	case 4: return 2;
	case 5: return 2;
	case 6: return 10;
	case 7: return 3;
	case 8: return 2;
	case 9: return 3;
	case 10: return 3;
	case 11: return 2;
	default: return 1;
	}
}

s32 scenarioWalkIntro(const s32 *intro, s32 numwords)
{
	const s32 scenario = scenarioGetSafeIndex("scenarioReset");
	s32 pos = 0;
	s32 count = 0;
	while (intro && pos < numwords && count < 9999 && intro[pos] != 12) {
		const s32 cmd = intro[pos];
		const s32 len = scenarioIntroCommandLength(cmd);
		if (pos + len > numwords) {
			break; // a command running past the stream is not read
		}
		if (cmd == 9 || cmd == 10) {
			if (scenario == MPSCENARIO_CAPTURETHECASE) {
				mpScenarioBasePad(&intro[pos]);
			} else if (scenario == MPSCENARIO_HACKERCENTRAL || scenario == MPSCENARIO_HOLDTHEBRIEFCASE) {
				mpScenarioAddPad(intro[pos + 2]);
			}
		} else if (cmd == 11 && scenario == MPSCENARIO_KINGOFTHEHILL) {
			mpScenarioAddHillPad(intro[pos + 1]);
		}
		pos += len;
		count++;
	}
	return count;
}

void scenarioResetForStageLoad(s32 stagenum)
{
	const s32 scenario = g_MpSetup.scenario;
	if (!scenarioIndexIsValid(scenario) || stagenum != g_MpSetup.stagenum) {
		sysLogPrintf(LOG_NOTE, "SCENARIO: skip MP scenario reset for stage load stage=0x%02x mp_stage=0x%02x scenario=%d",
			stagenum, g_MpSetup.stagenum, scenario);
		return;
	}
	mpScenarioResetState(scenario);
	s32 numwords = 0;
	const s32 *intro = mpStageIntroStream(&numwords);
	scenarioWalkIntro(intro, numwords);
}

// [SECTION] limits

void mpApplyLimits(void)
{
	if (!g_Vars.normmplayerisrunning) {
		return;
	}
	const s32 time60 = g_MpSetup.timelimit < 60 ? (g_MpSetup.timelimit + 1) * 3600 : 0;
	const s32 score = g_MpSetup.scorelimit < 100 ? g_MpSetup.scorelimit + 1 : 0;
	const s32 teamscore = g_MpSetup.teamscorelimit < 400 ? mpCalculateTeamScoreLimit() + 1 : 0;
	mpSetStageLimits(time60, score, teamscore);
}
