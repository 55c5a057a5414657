/*
 * The automated campaign driver: boots a solo mission, waits for the stage
 * to run, dwells, forces the mission to end as completed, waits on the end
 * screen, then accepts the next mission, until the last one hands over to
 * the credits. One state machine, ticked once a frame by the main loop.
 * It never ends the process: a finished or disarmed driver leaves the game
 * where it is.
 */
#include "autocampaign.h"
#include "autocampaign_internal.h"

#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "system.h"
#include "game/debug.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/solomission.h"
#include "game/stagetable.h"
#include "game/title.h"

namespace {

// Looked up by acState value, so the names keep the enum's order: AC_STATE_FORCE_END is 4 and
// finds "FORCE_END". A state inserted into the enum needs its name at the same position, or the
// later ones are logged wrongly.
const char *const kStateName[] = {
	"IDLE", "BOOT", "WAIT_LOAD", "DWELL_PRE", "FORCE_END", "WAIT_END", "DWELL_END", "ADVANCE", "DWELL_BRIEF",
	"ACCEPT_NEXT", "DONE",
};

/* The title mode that skips the intro. */
constexpr s32 kTitleModeSkipIntro = 5;
/* The end screen's hand-over to the credits. */
constexpr s32 kEndscreenContinueCredits = 2;
constexpr s32 kLastSoloIndex = NUM_SOLOSTAGES - 1;

// Filled by position, so the order must match the fields of acServices. Several neighbours share
// the signature void(s32), and swapping two of those would still compile.
const acServices kRealServices = {
	catalogResolveStage,
	soloStageGetIndex,
	playerAnyInCutscene,
	objectivesCheckAll,
	mainEndStage,
	endscreenContinue,
	menuhandlerAcceptMission,
	setNumPlayers,
	titleSetNextStage,
	lvSetDifficulty,
	titleSetNextMode,
	mainChangeToStage,
};

// Never null: autocampaignSetServices turns a null table into the real one, so the handlers call
// through it without a check.
const acServices *s_svc = &kRealServices;

acState s_state = AC_STATE_IDLE;
u32 s_frames_in_state = 0;
// One countdown serves both dwell states; it is loaded just before each of them is entered.
u32 s_dwell_frames = 0;
u32 s_flags = 0;
s32 s_target_start_idx = 0;
u32 s_completed_count = 0;
// The stage that was last forced to end, -1 before the first one. tickWaitLoad uses it to tell the
// old stage from the next.
s32 s_last_stagenum_processed = -1;
s32 s_retried_force_end = 0;

const char *stateName(acState s)
{
	// The cast turns a negative value into a huge one, so a single comparison covers both ends of
	// the table.
	return (u32)s < sizeof(kStateName) / sizeof(kStateName[0]) ? kStateName[s] : "?";
}

s32 clampIndex(s32 i)
{
	return i < 0 ? 0 : i > kLastSoloIndex ? kLastSoloIndex : i;
}

u32 dwellLength(void)
{
	return (s_flags & AUTOCAMPAIGN_FLAG_FAST) ? AC_DWELL_FRAMES_FAST : AC_DWELL_FRAMES;
}

void setState(acState next)
{
	// Setting the current state again changes nothing, so its frame count, and any timeout based
	// on it, keeps running.
	if (next == s_state) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: state %s -> %s lvframenum=%u stagenum=0x%02x idx=%d isend=%d",
		stateName(s_state), stateName(next), (u32)g_Vars.lvframenum, (u32)g_Vars.stagenum,
		(s32)g_MissionConfig.stageindex, g_MainIsEndscreen ? 1 : 0);
	s_state = next;
	s_frames_in_state = 0;
}

/* Fills the mission configuration's stage id and number from solo row i. */
s32 selectSoloStage(s32 i)
{
	const solostage &row = g_SoloStages[i];
	s32 stagenum = (s32)row.stagenum;
	if (row.catalog_id && row.catalog_id[0]) {
		// strncpy leaves no terminator when the id fills the buffer, hence the explicit one below.
		strncpy(g_MissionConfig.stage_id, row.catalog_id, sizeof(g_MissionConfig.stage_id) - 1);
		g_MissionConfig.stage_id[sizeof(g_MissionConfig.stage_id) - 1] = '\0';
		catalog_stage_result_t res{};
		// The catalog's number wins over the row's; an id that does not resolve keeps the row's
		// number.
		if (s_svc->resolveStage(g_MissionConfig.stage_id, &res)) {
			stagenum = res.stagenum;
		}
	} else {
		// Clears the id of the previous mission, which would otherwise stay beside the new stage
		// number.
		g_MissionConfig.stage_id[0] = '\0';
	}
	g_MissionConfig.stagenum = (u8)stagenum;
	return stagenum;
}

const char *stageIdOrEmpty(void)
{
	return g_MissionConfig.stage_id[0] ? g_MissionConfig.stage_id : "(empty)";
}

void bootMission(s32 index)
{
	// The upper bound is applied here, because autocampaignArm only raises negative indexes to 0.
	const s32 i = clampIndex(index);
	g_MissionConfig.stageindex = (u8)i;
	g_MissionConfig.difficulty = 0;
	g_MissionConfig.qvmode = 0;
	g_MissionConfig.iscoop = 0;
	g_MissionConfig.isanti = 0;
	const s32 stagenum = selectSoloStage(i);

	g_Vars.varekplayernum = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	s_svc->setNumPlayers(1);
	s_svc->titleSetNextStage(stagenum);
	s_svc->lvSetDifficulty(g_MissionConfig.difficulty);
	s_svc->titleSetNextMode(kTitleModeSkipIntro);
	s_svc->changeToStage(stagenum);
	sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: boot stage_id='%s' stagenum=0x%02x idx=%d", stageIdOrEmpty(), (u32)stagenum,
		i);
}

void tickWaitLoad(void)
{
	const s32 stagenum = g_Vars.stagenum;
	// After an accept the old stage can still be the current one; its number equals
	// s_last_stagenum_processed, so the wait goes on until the number changes. The frame condition
	// also holds back a new stage until it has run more than 30 frames.
	if (!g_MainIsEndscreen && s_svc->soloStageGetIndex(stagenum) >= 0 && stagenum != s_last_stagenum_processed
			&& g_Vars.varek && g_Vars.lvframenum > 30) {
		g_DebugObjectives = 1;
		// Each newly loaded mission gets its own single retry.
		s_retried_force_end = 0;
		s_dwell_frames = dwellLength();
		setState(AC_STATE_DWELL_PRE);
		return;
	}
	// The count is 1 on the first tick in the state, so 3600 ticks pass quietly and the 3601st
	// gives up.
	if (s_frames_in_state > AC_LOAD_TIMEOUT) {
		sysLogPrintf(LOG_WARNING, "CAMPAIGN.AUTO: load timeout at stagenum=0x%02x lvframenum=%u; disarming",
			(u32)stagenum, (u32)g_Vars.lvframenum);
		autocampaignDisarm();
	}
}

void tickForceEnd(void)
{
	s_last_stagenum_processed = g_Vars.stagenum;
	g_DebugObjectives = 1;
	// The mission kept running during the dwell, so the player may have died or aborted. Both
	// marks are cleared before the objectives are checked and the stage is ended.
	if (g_Vars.varek) {
		g_Vars.varek->isdead = 0;
		g_Vars.varek->aborted = 0;
	}
	sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: force-end stagenum=0x%02x idx=%d completed_so_far=%u",
		(u32)g_Vars.stagenum, (s32)g_MissionConfig.stageindex, s_completed_count);
	s_svc->objectivesCheckAll();
	s_svc->endStage();
	setState(AC_STATE_WAIT_END);
}

void tickWaitEnd(void)
{
	if (g_MainIsEndscreen) {
		s_dwell_frames = dwellLength();
		setState(AC_STATE_DWELL_END);
		return;
	}
	if (s_frames_in_state <= AC_ENDSCREEN_TIMEOUT) {
		return;
	}
	// tickForceEnd does not reset this flag, so a second timeout on the same stage reaches the
	// else branch instead of looping between the two states.
	if (!s_retried_force_end) {
		sysLogPrintf(LOG_WARNING, "CAMPAIGN.AUTO: endscreen never appeared after mainEndStage; retrying FORCE_END once");
		s_retried_force_end = 1;
		setState(AC_STATE_FORCE_END);
	} else {
		sysLogPrintf(LOG_WARNING, "CAMPAIGN.AUTO: endscreen still missing after retry; disarming to avoid hang");
		autocampaignDisarm();
	}
}

void tickAdvance(void)
{
	s_completed_count++;
	sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: advance after stagenum=0x%02x (completed=%u)", (u32)g_Vars.stagenum,
		s_completed_count);
	// Must be tested before the index is raised: clampIndex would hold the last row and queue the
	// same mission again.
	if (g_Vars.stagenum == AC_LAST_STAGENUM) {
		s_svc->endscreenContinue(kEndscreenContinueCredits);
		sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: Zozevo Ruins -> Credits, campaign complete");
		setState(AC_STATE_DONE);
		return;
	}
	const s32 next = clampIndex((s32)g_MissionConfig.stageindex + 1);
	g_MissionConfig.stageindex = (u8)next;
	const s32 stagenum = selectSoloStage(next);
	sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: queue next mission idx=%d stagenum=0x%02x stage_id='%s'", next,
		(u32)stagenum, stageIdOrEmpty());
	// The accept gets neither item nor data, so the mission configuration must already name the
	// next mission.
	s_svc->acceptMission(MENUOP_SET, nullptr, nullptr);
	setState(AC_STATE_WAIT_LOAD);
}

} // namespace

extern "C" {

void autocampaignInitFromCli(void)
{
	if (!sysArgCheck("--auto-campaign")) {
		return;
	}
	const s32 start = clampIndex(sysArgGetInt("--auto-campaign", 0));
	const u32 flags = sysArgCheck("--auto-campaign-fast") ? AUTOCAMPAIGN_FLAG_FAST : 0;
	autocampaignArm(start, flags);
}

void autocampaignArm(s32 start_solo_index, u32 flags)
{
	// Arming only records the request; the next tick boots the mission. Arming during a run starts
	// over with the counters cleared.
	s_target_start_idx = start_solo_index < 0 ? 0 : start_solo_index;
	s_flags = flags;
	s_completed_count = 0;
	s_last_stagenum_processed = -1;
	s_retried_force_end = 0;
	g_DebugObjectives = 1;
	setState(AC_STATE_BOOT);
	sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: armed start_idx=%d flags=0x%x", s_target_start_idx, s_flags);
}

void autocampaignDisarm(void)
{
	// Disarming an idle driver neither logs nor touches the objectives switch.
	if (s_state == AC_STATE_IDLE) {
		return;
	}
	g_DebugObjectives = 0;
	sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: disarmed (completed_count=%u state=%s)", s_completed_count,
		stateName(s_state));
	// Written directly rather than through setState, so the line above, which still names the old
	// state, is the only one logged.
	s_state = AC_STATE_IDLE;
	s_frames_in_state = 0;
}

s32 autocampaignIsActive(void)
{
	return s_state != AC_STATE_IDLE && s_state != AC_STATE_DONE;
}

void autocampaignTick(void)
{
	if (s_state == AC_STATE_IDLE) {
		return;
	}
	// Raised before the handler runs, so a handler sees 1 on its first tick. A state change resets
	// it to 0 and the new state is first handled on the next tick.
	s_frames_in_state++;
	switch (s_state) {
	case AC_STATE_BOOT:
		bootMission(s_target_start_idx);
		setState(AC_STATE_WAIT_LOAD);
		break;
	case AC_STATE_WAIT_LOAD:
		tickWaitLoad();
		break;
	case AC_STATE_DWELL_PRE:
		// A cutscene holds the countdown without resetting it.
		if (s_svc->anyInCutscene()) {
			break;
		}
		// With a dwell of 30, thirty ticks count down to 0 and the next one leaves the state.
		if (s_dwell_frames == 0) {
			setState(AC_STATE_FORCE_END);
		} else {
			s_dwell_frames--;
		}
		break;
	case AC_STATE_FORCE_END:
		tickForceEnd();
		break;
	case AC_STATE_WAIT_END:
		tickWaitEnd();
		break;
	case AC_STATE_DWELL_END:
		if (s_dwell_frames == 0) {
			setState(AC_STATE_ADVANCE);
		} else {
			s_dwell_frames--;
		}
		break;
	case AC_STATE_ADVANCE:
		tickAdvance();
		break;
	case AC_STATE_DWELL_BRIEF:
	case AC_STATE_ACCEPT_NEXT:
		// Never entered: the accept happens in ADVANCE.
		setState(AC_STATE_WAIT_LOAD);
		break;
	case AC_STATE_DONE:
		// True on the first tick only, so the summary is logged once although DONE keeps being
		// ticked.
		if (s_frames_in_state == 1) {
			sysLogPrintf(LOG_NOTE, "CAMPAIGN.AUTO: campaign complete: %u missions ran (last=0x%02x)",
				s_completed_count, (u32)s_last_stagenum_processed);
		}
		break;
	case AC_STATE_IDLE:
		break;
	}
}

} // extern "C"

void autocampaignSetServices(const acServices *svc)
{
	// Keeps the pointer, not a copy, so the table must outlive its use.
	s_svc = svc ? svc : &kRealServices;
}

acState autocampaignGetState(void)
{
	return s_state;
}

u32 autocampaignGetFramesInState(void)
{
	return s_frames_in_state;
}

u32 autocampaignGetDwell(void)
{
	return s_dwell_frames;
}

u32 autocampaignGetCompletedCount(void)
{
	return s_completed_count;
}

s32 autocampaignGetStartIndex(void)
{
	return s_target_start_idx;
}

u32 autocampaignGetFlags(void)
{
	return s_flags;
}

void autocampaignResetForTest(void)
{
	// The services table is not reset; a test that replaced it must pass null to
	// autocampaignSetServices.
	s_state = AC_STATE_IDLE;
	s_frames_in_state = 0;
	s_dwell_frames = 0;
	s_flags = 0;
	s_target_start_idx = 0;
	s_completed_count = 0;
	s_last_stagenum_processed = -1;
	s_retried_force_end = 0;
}
