/*
 * Achievements: a fixed table of thresholds on player statistics. The
 * current state is re-evaluated from the statistics on every refresh; the
 * previous state remembers what was already announced, so start-up and
 * each poll announce only what became unlocked since.
 */
#include "achievements.h"

#include <string.h>

#include "playerstats.h"
#include "system.h"

// Thresholds are checked against live statistics into two parallel byte arrays, one for now and
// one for what was already reported, and an unlock is news when the first is set and the second is
// not. Initialise once the statistics are in place, then alternate a refresh with a fetch of the
// new unlocks. A second refresh before the fetch overwrites the reported state and drops the
// pending news. State is held by table index, so ACHIEVEMENT_COUNT must stay within these 64
// bytes.
#define ACHIEVEMENT_STATE_BYTES 64

// Each slot up to ACHIEVEMENT_COUNT needs a row: a missing one would be zero-filled, and its null
// id would reach strcmp in achievementIsUnlocked.
static const achievement_def_t s_Achievements[ACHIEVEMENT_COUNT] = {
	{"first_blood", "First Blood", "Get your first kill", 0, 1, "kills.total"},
	{"centurion", "Centurion", "Get 100 kills", 0, 100, "kills.total"},
	{"warlord", "Warlord", "Get 1000 kills", 0, 1000, "kills.total"},
	{"sharpshooter", "Sharpshooter", "Get 100 headshots", 0, 100, "shots.headshot"},
	{"deadeye", "Deadeye", "Get 500 headshots", 0, 500, "shots.headshot"},
	{"trigger_happy", "Trigger Happy", "Fire 10000 shots", 0, 10000, "shots.total"},
	{"falcon_fan", "Falcon Fan", "Get 50 kills with the Raduvu 2", 0, 50, "kills.weapon.raduvu2"},
	{"laptop_warrior", "Laptop Warrior", "Get 50 kills with the Laptop Gun", 0, 50, "kills.weapon.laptopgun"},
	{"vazadiro_ace", "Vazadiro Ace", "Get 25 kills with the Vazadiro", 0, 25, "kills.weapon.vazadiro"},
	{"boom_expert", "Boom Expert", "Get 50 kills with explosives", 0, 50, "kills.weapon.rocketlauncher"},
	{"knife_master", "Knife Master", "Get 25 kills with the Combat Knife", 0, 25, "kills.weapon.combatknife"},
	{"survivor", "Survivor", "Die 100 times", 0, 100, "deaths.total"},
	{"bot_slayer", "Bot Ruvova", "Kill 500 bots", 0, 500, "kills.vs_bot"},
	{"pvp_veteran", "PvP Veteran", "Kill 100 players", 0, 100, "kills.vs_player"},
	{"combat_regular", "Combat Regular", "Get 50 kills in Combat mode", 0, 50, "kills.mode.combat"},
	{"case_carrier", "Case Carrier", "Get 25 kills in Capture the Case", 0, 25, "kills.mode.capture_case"},
};

static u8 s_Unlocked[ACHIEVEMENT_STATE_BYTES];
static u8 s_PrevUnlocked[ACHIEVEMENT_STATE_BYTES];
static s32 s_Initialized;

// Condition 0 with threshold 100 gives 0 at 99 and 1 from 100 on. Condition 1 holds at the exact
// value alone, so it would lock again once the statistic moves past it.
static s32 checkCondition(const achievement_def_t *def)
{
	const u64 v = statGet(def->stat_key);
	switch (def->condition) {
	case 0: return v >= def->threshold;
	case 1: return v == def->threshold;
	case 2: return v > def->threshold;
	default: return 0;
	}
}

static void s_evaluate(u8 *state)
{
	for (s32 i = 0; i < ACHIEVEMENT_COUNT; i++) {
		state[i] = (u8)checkCondition(&s_Achievements[i]);
	}
}

void achievementsInit(void)
{
	memset(s_Unlocked, 0, sizeof(s_Unlocked));
	memset(s_PrevUnlocked, 0, sizeof(s_PrevUnlocked));
	s_evaluate(s_Unlocked);
	// Filling both states from the same statistics leaves no difference, so unlocks earned in
	// earlier sessions are not reported as new.
	s_evaluate(s_PrevUnlocked);
	s_Initialized = 1;
	s32 unlocked = 0;
	for (s32 i = 0; i < ACHIEVEMENT_COUNT; i++) {
		// The sum is a count because checkCondition yields just 0 or 1.
		unlocked += s_Unlocked[i];
	}
	sysLogPrintf(LOG_NOTE, "ACHIEVEMENTS: initialized — %d/%d unlocked", unlocked, ACHIEVEMENT_COUNT);
}

void achievementsRefresh(void)
{
	if (!s_Initialized) {
		return;
	}
	memcpy(s_PrevUnlocked, s_Unlocked, sizeof(s_Unlocked));
	s_evaluate(s_Unlocked);
}

// With a null ids_out the unlocks are still counted and still marked as reported. The ids point
// into the static table, so the caller does not free them.
s32 achievementGetNewlyUnlocked(const char **ids_out, s32 max_out)
{
	s32 count = 0;
	for (s32 i = 0; i < ACHIEVEMENT_COUNT && count < max_out; i++) {
		if (s_Unlocked[i] && !s_PrevUnlocked[i]) {
			if (ids_out) {
				ids_out[count] = s_Achievements[i].id;
			}
			count++;
		}
	}
	// Whatever was not handed out this time is never announced.
	memcpy(s_PrevUnlocked, s_Unlocked, sizeof(s_Unlocked));
	return count;
}

// Answers from the last evaluation, not from the live statistics; an unknown id looks the same as
// a locked one.
s32 achievementIsUnlocked(const char *id)
{
	if (!id) {
		return 0;
	}
	for (s32 i = 0; i < ACHIEVEMENT_COUNT; i++) {
		if (strcmp(s_Achievements[i].id, id) == 0) {
			return s_Unlocked[i];
		}
	}
	return 0;
}

s32 achievementGetCount(void)
{
	return ACHIEVEMENT_COUNT;
}

const achievement_def_t *achievementGetByIndex(s32 idx)
{
	return idx >= 0 && idx < ACHIEVEMENT_COUNT ? &s_Achievements[idx] : nullptr;
}
