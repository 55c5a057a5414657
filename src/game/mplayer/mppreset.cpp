/*
 * Presets: stored match configurations offered by the setup menus once
 * their features are unlocked. Applying a configuration (a preset's or a
 * challenge's) replaces the setup record and every simulant's setup.
 *
 * Configurations come from the program's table through the challenge
 * loader; their ids and names are bounded here, as a damaged or modded
 * table may leave them unterminated.
 */
#include <stdio.h>
#include <string.h>

#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "game/lang.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "mpmatch_local.h"

#define FEATURE_SHIELD 22
#define MPWEAPON_SHIELD 39

s32 mpGetNumPresets(void)
{
	return MP_NUM_PRESETS;
}

s32 mpIsPresetUnlocked(s32 presetnum)
{
	if (presetnum < 0 || presetnum >= MP_NUM_PRESETS) {
		return 0;
	}
	for (u8 f : g_MpPresets[presetnum].requirefeatures) {
		if (f != FEATURE_SHIELD && !challengeIsFeatureUnlocked(f)) {
			return 0;
		}
	}
	return 1;
}

s32 mpGetNumUnlockedPresets(void)
{
	s32 n = 0;
	for (s32 i = 0; i < MP_NUM_PRESETS; i++) {
		n += mpIsPresetUnlocked(i);
	}
	return n;
}

/* The preset at a position among the unlocked ones; -1 past the end. */
static s32 s_presetAtSlot(s32 slot)
{
	for (s32 i = 0; i < MP_NUM_PRESETS; i++) {
		if (mpIsPresetUnlocked(i) && slot-- == 0) {
			return i;
		}
	}
	return -1;
}

const char *mpGetPresetNameBySlot(s32 slot)
{
	const s32 i = s_presetAtSlot(slot);
	const char *t = i >= 0 ? langGet(g_MpPresets[i].name) : nullptr;
	return t ? t : "";
}

void mp0f18dec4(s32 slot)
{
	const s32 i = s_presetAtSlot(slot);
	const s32 confignum = i >= 0 ? (s32)g_MpPresets[i].confignum : 0;
	alignas(16) static u8 buffer[sizeof(mpconfigfull) + 16];
	mpconfigfull *config = challengeLoadConfig(confignum, buffer, (s32)sizeof(buffer));
	if (config) {
		mpApplyConfig(config);
	}
}

/* Copies a fixed-size field that may lack its terminator. */
static void s_copyBounded(char *dst, size_t dstsize, const char *src, size_t srcsize)
{
	const size_t n = strnlen(src, srcsize);
	snprintf(dst, dstsize, "%.*s", (int)n, src);
}

/* The config's id when it has one, else the catalog id of the list index. */
static void s_setId(char *dst, size_t dstsize, const char *id, size_t idsize, const char *fallback)
{
	if (strnlen(id, idsize) > 0) {
		s_copyBounded(dst, dstsize, id, idsize);
	} else {
		snprintf(dst, dstsize, "%s", fallback ? fallback : "");
	}
}

void mpApplyConfig(mpconfigfull *config)
{
	if (!config) {
		return;
	}
	g_MpSetup.scenario = config->config.setup.scenario;
	scenarioInit();
	g_MpSetup = config->config.setup;
	g_MpSetup.name[sizeof(g_MpSetup.name) - 1] = '\0';
	g_MpSetup.stage_id[sizeof(g_MpSetup.stage_id) - 1] = '\0';
	for (s32 i = 0; i < MP_MAX_SIMULANTS; i++) {
		const mpconfigsim &s = config->config.simulants[i];
		mpbotconfig &b = g_BotConfigsArray[i];
		b.type = s.type;
		for (s32 p = 0; p < MP_MAX_PLAYERS; p++) {
			g_MpSimulantDifficultiesPerNumPlayers[i][p] = s.difficulties[p];
		}
		b.difficulty = s.difficulties[0];
		s_copyBounded(b.base.name, sizeof(b.base.name), config->strings.aibotnames[i], 14);
		b.base.mpheadnum = s.mpheadnum;
		b.base.mpbodynum = s.mpbodynum;
		s_setId(b.base.head_id, sizeof(b.base.head_id), s.head_id, sizeof(s.head_id), catalogMpHeadId(s.mpheadnum));
		s_setId(b.base.body_id, sizeof(b.base.body_id), s.body_id, sizeof(s.body_id), catalogMpBodyId(s.mpbodynum));
		b.base.team = s.team;
	}
	if (!challengeIsFeatureUnlocked(FEATURE_SHIELD)) {
		for (u8 &w : g_MpSetup.weapons) {
			w = w == MPWEAPON_SHIELD ? 0 : w;
		}
	}
	mpFindMatchingWeaponSet();
	challengeRemoveForceUnlocks();
}
