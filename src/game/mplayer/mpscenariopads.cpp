/*
 * The scenarios' shared record (g_ScenarioData) as a stage load leaves it:
 * each scenario's reset, then the pads the stage's intro stream names
 * (commands 9 and 10: Hold the briefcase and Hacker central pads, Capture
 * the case bases; command 11: King of the hill's hills). The intro walk
 * (mpscenario.cpp) calls these for the match's scenario only.
 *
 * Pad numbers and base indexes come from the stage's setup file: a base
 * outside 0..3 and a pad past a list's room are refused with one warning
 * per stage load.
 */
#include <string.h>

#include "game/mplayer.h"
#include "mpmatch_local.h"
#include "system.h"

scenariodata g_ScenarioData;

namespace {

bool s_Warned;

void s_warnOnce(const char *what, s32 value)
{
	if (!s_Warned) {
		s_Warned = true;
		sysLogPrintf(LOG_WARNING, "SCENARIO: the stage's intro %s %d; ignored (further ones too)", what, value);
	}
}

} // namespace

extern "C" {

void htbReset(void)
{
	scenariodata_htb *d = &g_ScenarioData.htb;
	d->nextindex = 0;
	for (s16 &p : d->padnums) {
		p = -1;
	}
}

void htbAddPad(s32 pad)
{
	scenariodata_htb *d = &g_ScenarioData.htb;
	if (d->nextindex < HTB_MAX_PADS) {
		d->padnums[d->nextindex++] = (s16)pad;
	} else {
		s_warnOnce("names more briefcase pads than 60 with", pad);
	}
}

void htmReset(void)
{
	scenariodata_htm *d = &g_ScenarioData.htm;
	d->numpads = 0;
	d->numterminals = 0;
	d->unk138 = 0;
	d->dlplayernum = -1;
	d->playernuminrange = -1;
	d->dlterminalnum = -1;
	d->unk140 = 0;
	memset(d->numpoints, 0, sizeof(d->numpoints));
	memset(d->dltime240, 0, sizeof(d->dltime240));
	for (s16 &p : d->padnums) {
		p = -1;
	}
	d->terminals[0].prop = nullptr;
	d->terminals[0].padnum = -1;
	d->terminals[0].team = 255;
}

void htmAddPad(s32 pad)
{
	scenariodata_htm *d = &g_ScenarioData.htm;
	if (d->numpads < HTM_MAX_PADS) {
		d->padnums[d->numpads++] = (s16)pad;
	} else {
		s_warnOnce("names more uplink pads than 60 with", pad);
	}
}

void ctcAddPad(const s32 *command)
{
	const s32 base = command[1];
	if (base < 0 || base >= CTC_NUM_BASES) {
		s_warnOnce("names a base outside 0..3:", base);
		return;
	}
	ctcspawnpadsperteam *b = &g_ScenarioData.ctc.spawnpadsperteam[base];
	if (command[0] == 9) {
		b->homepad = (s16)command[2];
	} else if (b->numspawnpads < CTC_MAX_SPAWNPADS) {
		b->spawnpads[b->numspawnpads++] = (s16)command[2];
	} else {
		s_warnOnce("names more spawn pads than 6 for base", base);
	}
}

void kohAddHillPad(s32 pad)
{
	scenariodata_koh *d = &g_ScenarioData.koh;
	if (d->hillcount < KOH_MAX_HILLPADS) {
		d->hillpads[d->hillcount++] = (s16)pad;
	} else {
		s_warnOnce("names more hill pads than 9 with", pad);
	}
}

void mpScenarioResetState(s32 scenario)
{
	s_Warned = false;
	switch (scenario) {
	case MPSCENARIO_HOLDTHEBRIEFCASE:
		htbReset();
		break;
	case MPSCENARIO_HACKERCENTRAL:
		htmReset();
		break;
	case MPSCENARIO_KINGOFTHEHILL:
		g_ScenarioData.koh.hillcount = 0;
		break;
	case MPSCENARIO_CAPTURETHECASE: {
		scenariodata_ctc *d = &g_ScenarioData.ctc;
		for (ctcspawnpadsperteam &b : d->spawnpadsperteam) {
			b.homepad = -1;
			b.numspawnpads = 0;
			for (s16 &p : b.spawnpads) {
				p = -1;
			}
		}
		for (s32 t = 0; t < CTC_NUM_BASES; t++) {
			d->playercountsperteam[t] = 0;
			d->teamindexes[t] = -1;
		}
		break;
	}
	default:
		break;
	}
}

void mpScenarioBasePad(const s32 *command)
{
	ctcAddPad(command);
}

void mpScenarioAddPad(s32 pad)
{
	if (g_MpSetup.scenario == MPSCENARIO_HACKERCENTRAL) {
		htmAddPad(pad);
	} else {
		htbAddPad(pad);
	}
}

void mpScenarioAddHillPad(s32 pad)
{
	kohAddHillPad(pad);
}

} // extern "C"
