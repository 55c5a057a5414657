/*
 * What the match start takes from the setup menus' choices: a concrete arena
 * for the three random arena choices, and the simulants of the quick-team
 * mode.
 *
 * Random arenas come from the catalog's unlocked arenas whose category falls
 * in the choice's mask; an empty pool gives the choice's fallback arena and
 * draws nothing. The quick-team simulants fill the first free simulant slots
 * and stop when the table is full. Draws keep their order and count: peers
 * and replays rely on it.
 */
#include <string.h>

#include "assetcatalog.h"
#include "game/mplayer.h"
#include "lib/rng.h"
#include "lib/vars.h"

// [SECTION] random arenas

namespace {

#define ARENA_POOL_MAX 64

struct ArenaPool {
	u32 mask;
	s32 count;
	s16 stagenums[ARENA_POOL_MAX];
};

/* Vantis 1, Classic 2, Bonus 4, Solo Missions 8; any other category is never chosen. */
u32 s_categoryBit(const char *category)
{
	static const char *const kCategories[] = {"Vantis", "Classic", "Bonus", "Solo Missions"};
	for (u32 i = 0; i < sizeof(kCategories) / sizeof(kCategories[0]); i++) {
		if (strcmp(category, kCategories[i]) == 0) {
			return 1u << i;
		}
	}
	return 0;
}

void s_addArena(const asset_entry *e, void *userdata)
{
	ArenaPool *pool = (ArenaPool *)userdata;
	const s32 stagenum = e->ext.arena.stagenum;
	if ((s_categoryBit(e->category) & pool->mask) && stagenum > 0 && pool->count < ARENA_POOL_MAX) {
		pool->stagenums[pool->count++] = (s16)stagenum;
	}
}

s32 s_chooseRandomFromCatalog(u32 mask, s32 fallback)
{
	ArenaPool pool = {mask, 0, {}};
	assetCatalogIterateUnlockedByType(ASSET_ARENA, s_addArena, &pool);
	return pool.count > 0 ? pool.stagenums[rngRandom() % (u32)pool.count] : fallback;
}

} // namespace

s32 mpChooseRandomStage(void)
{
	return s_chooseRandomFromCatalog(15, 0x32);
}

s32 mpChooseRandomMultiStage(void)
{
	return s_chooseRandomFromCatalog(7, 0x32);
}

s32 mpChooseRandomSoloStage(void)
{
	return s_chooseRandomFromCatalog(8, 0x30);
}

// [SECTION] quick-team simulants

/* Adds a simulant of the profile in the first free slot; false when the table is full. */
static bool s_addSimulant(s32 profilenum, s32 team)
{
	const s32 botnum = mpGetSlotForNewBot();
	if (mpIsParticipantActive(MP_MAX_PLAYERS + botnum)) {
		return false;
	}
	mpCreateBotFromProfile(botnum, profilenum);
	if (team >= 0) {
		g_BotConfigsArray[botnum].base.team = (u8)team;
	}
	return true;
}

static s32 s_clamp(s32 v, s32 lo, s32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}

void mpConfigureQuickTeamSimulants(void)
{
	const u32 mode = g_Vars.mpquickteam;
	if (mode != 1 && mode != 3 && mode != 4) {
		return;
	}
	// Menu values index the profile table and bound loops: held to what they address.
	const s32 profile = s_clamp(g_Vars.mpsimdifficulty, 0, 5);
	if (mode == 4) {
		// Each human player from the last to the first gets its team's simulants.
		const s32 perteam = s_clamp(g_Vars.unk0004a0, 0, MP_MAX_SIMULANTS);
		bool full = false;
		for (s32 slot = MP_MAX_PLAYERS - 1; slot >= 0 && !full; slot--) {
			if (!mpIsParticipantActive(slot)) {
				continue;
			}
			const s32 team = mpParticipantConfig(slot)->team;
			for (s32 i = 0; i < perteam && !full; i++) {
				full = !s_addSimulant(profile, team);
			}
		}
	} else {
		const s32 count = s_clamp(g_Vars.mpquickteamnumsims, 0, MP_MAX_SIMULANTS);
		for (s32 i = 0; i < count; i++) {
			if (!s_addSimulant(profile, -1)) {
				break;
			}
		}
		if (mode == 3) {
			for (mpbotconfig &b : g_BotConfigsArray) {
				b.base.team = 1;
			}
		}
	}
	mpGenerateBotNames();
}
