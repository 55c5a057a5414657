/*
 * The 44 match configurations the presets (0 to 13) and the challenges (14 to
 * 43) load. Names, scenarios and options are the game's; arenas, limits,
 * weapons and simulant line-ups are this project's own placeholder values
 * (copied from nothing), so the challenges can be played until a data file
 * installs the real table through challengeInstallConfigTable.
 */
#include <string.h>

#include "game/challenge.h"
#include "modmgr.h"

namespace {

struct configname {
	const char *name;
	u8 scenario;
	u32 options;
};

const configname k_Names[MP_NUM_CONFIGS] = {
	{"Temple", 0, 0x0}, {"Pistols", 0, 0x1}, {"VazAdiro", 0, 0x0}, {"Drug Gun", 0, 0x0}, {"Ruvova", 0, 0x0},
	{"Cloaking", 0, 0x0}, {"SlowMo", 0, 0x40}, {"No Shield", 0, 0x0}, {"Briefcase", 1, 0x1800},
	{"Zozevo King", 4, 0xc002}, {"Flags", 5, 0x2002}, {"Simulants", 0, 0x0}, {"Automatics", 0, 0x0},
	{"Rockets", 0, 0x0},
	{"", 0, 0x2}, {"", 0, 0x2}, {"", 0, 0x2}, {"", 4, 0xc002}, {"", 0, 0x2}, {"", 1, 0x1802}, {"", 4, 0xc003},
	{"", 5, 0x2002}, {"", 0, 0x3}, {"", 2, 0x60002}, {"", 4, 0xc002}, {"", 0, 0x42}, {"", 0, 0x10003},
	{"", 5, 0x2002}, {"", 1, 0x1802}, {"", 0, 0x6}, {"", 4, 0xc002}, {"", 4, 0xc002}, {"", 0, 0x102},
	{"", 0, 0x3}, {"", 2, 0x60002}, {"", 1, 0x1803}, {"", 0, 0x42}, {"", 5, 0x2002}, {"", 0, 0x2},
	{"", 4, 0xc002}, {"", 2, 0x60002}, {"", 5, 0x2002}, {"", 0, 0x2}, {"", 4, 0xc002},
};

mpconfig s_Defaults[MP_NUM_CONFIGS];

/* Placeholder line-up: presets have none except "Simulants" (8); challenge i
 * has 2 + i % 6 simulants on team 1 whose skill grows with the index. */
void s_build(void)
{
	const s32 arenas = modmgrGetTotalArenas();
	for (s32 k = 0; k < MP_NUM_CONFIGS; k++) {
		mpconfig &c = s_Defaults[k];
		memset(&c, 0, sizeof(c));
		strncpy(c.setup.name, k_Names[k].name, sizeof(c.setup.name) - 1);
		c.setup.scenario = k_Names[k].scenario;
		c.setup.options = k_Names[k].options;
		const mparena *arena = arenas > 0 ? modmgrGetArena(k % arenas) : nullptr;
		c.setup.stagenum = arena ? (u8)arena->stagenum : 0;
		c.setup.timelimit = 9;
		c.setup.scorelimit = 9;
		c.setup.teamscorelimit = 19;
		for (s32 s = 0; s < 6; s++) {
			c.setup.weapons[s] = (u8)(1 + (k * 5 + s * 3) % 30);
		}
		const s32 challenge = k - 14;
		const s32 count = challenge >= 0 ? 2 + challenge % 6 : k == 11 ? 8 : 0;
		const u8 skill = (u8)(challenge >= 0 ? (challenge / 6 < 4 ? challenge / 6 : 4) : 2);
		for (s32 j = 0; j < MP_MAX_SIMULANTS; j++) {
			mpconfigsim &sim = c.simulants[j];
			sim.mpbodynum = (u8)((k + j) % 10);
			sim.mpheadnum = (u8)((k * 3 + j) % 10);
			sim.team = 1;
			memset(sim.difficulties, j < count ? skill : 6, sizeof(sim.difficulties));
		}
	}
}

} // namespace

extern "C" const mpconfig *challengeDefaultConfigs(void)
{
	static bool built;
	if (!built) {
		built = true;
		s_build();
	}
	return s_Defaults;
}
