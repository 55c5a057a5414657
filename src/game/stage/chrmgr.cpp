/*
 * The stage's character slots.
 *
 * Every stage starts without a slot table; stage setup sizes it to the
 * setup's characters, the players and ten spare slots, every slot free
 * (chrnum -1). Characters created during play take chrnums from 5000 up.
 * Background characters are not placed in the world: they only run the
 * stage's AI lists numbered 4096 and up, plus one global background
 * character (chrnum 4900) without a list, sorted by chrnum.
 *
 * All of it lives in the stage pool and goes with it; only the shield
 * framebuffers (created on first need) last for the process.
 */
#include "game/chrmgr.h"

#include <string.h>

#include <algorithm>

#include "game/prop.h"
#include "lib/libsvc.h"
#include "lib/model.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "system.h"
#include "video.h"

chrdata *g_ChrSlots;
s32 g_NumChrSlots;
s32 g_NumChrs;
s16 *g_Chrnums;
s16 *g_ChrIndexes;
s32 g_NextChrnum;
shieldhit *g_ShieldHits;
s32 g_ShieldHitActive;
s32 var8009ccc0[NUM_SHIELDHITS];
chrdata *g_BgChrs;
s16 *g_BgChrnums;
s32 g_NumBgChrs;
u8 *g_TeamList;
u8 *g_SquadronList;
void *var80062960;
f32 var80062968;
s32 var8006296c, var80062974, var80062978, var8006297c;
s32 g_SelectedAnimNum;

f32 g_EnemyAccuracyScale = 1.0f;
f32 g_PlayerDamageRxScale = 1.0f;
f32 g_PlayerDamageTxScale = 1.0f;
f32 g_AttackWalkDurationScale = 1.0f;
u32 g_StageFlags;
prop *g_DangerousProps[NUM_DANGEROUSPROPS];
s32 g_NumChrsSeenPlayerRecently2;

namespace {

constexpr s32 CHRNUM_PLAY_FIRST = 5000;
constexpr s32 CHRNUM_BG_GLOBAL = 4900;
constexpr s32 AILIST_BG_FIRST = 4096;
constexpr s32 SHIELD_FB_SIZE = 16;
// A stage's AI list table ends with a null list; a table without one stops here.
constexpr s32 MAX_AILISTS = 65536;

s32 s_numPlayers(void)
{
	s32 n = 0;
	for (player *p : g_Vars.players) {
		n += p != nullptr;
	}
	return n;
}

u32 s_align16(u32 n)
{
	return (n + 15) & ~15u;
}

void s_clearBgChr(chrdata *chr)
{
	memset(chr, 0, sizeof(*chr));
	chr->aioffset = 0;
	chr->aireturnlist = -1;
	chr->actiontype = ACT_BOT_ATTACKSTAND_BG;
}

} // namespace

extern "C" {

void chrmgrReset(void)
{
	var80062968 = 1.0f;
	var8006296c = 0;
	var80062974 = 0;
	var80062978 = 0;
	var8006297c = 0;
	g_SelectedAnimNum = 0;
	g_NextChrnum = CHRNUM_PLAY_FIRST;
	g_ChrSlots = nullptr;
	g_NumChrSlots = 0;

	g_ShieldHits = (shieldhit *)mempAlloc(sizeof(shieldhit) * NUM_SHIELDHITS, MEMPOOL_STAGE);
	if (g_ShieldHits) {
		memset(g_ShieldHits, 0, sizeof(shieldhit) * NUM_SHIELDHITS);
	}
	g_ShieldHitActive = 0;
	g_NumChrs = 0;
	g_Chrnums = nullptr;
	g_ChrIndexes = nullptr;
	var80062960 = mempAlloc(CHRMGR_SCRATCH_BYTES, MEMPOOL_STAGE);

	for (s32 &fb : var8009ccc0) {
		if (fb <= 0) {
			fb = videoCreateFramebuffer(SHIELD_FB_SIZE, SHIELD_FB_SIZE, 0, 0);
		}
	}
	resetSomeStageThings();
}

/* The stage render passes on whether animations may come from host files; with it every animation wraps. */
void chr0f028498(s32 animhost)
{
	var8006296c = animhost;
	var8005efbc = animhost;
}

void resetSomeStageThings(void)
{
	memset(g_DangerousProps, 0, sizeof(g_DangerousProps));
	g_StageFlags = 0;
	scenarioSourceObjectiveGraphRecordStageFlags(0);
	g_EnemyAccuracyScale = 1.0f;
	g_PlayerDamageRxScale = 1.0f;
	g_PlayerDamageTxScale = 1.0f;
	g_AttackWalkDurationScale = 1.0f;
	g_NumChrsSeenPlayerRecently2 = 0;
}

void chrmgrConfigure(s32 numchrs)
{
	if (numchrs < 0) {
		numchrs = 0;
	}
	const s32 players = s_numPlayers();
	g_NumChrSlots = numchrs + players + 10;
	const u32 bytes = (u32)sizeof(chrdata) * (u32)g_NumChrSlots;
	sysLogPrintf(LOG_NOTE,
			"CHRSLOTS: chrmgrConfigure numchrs=%d PLAYERCOUNT=%d => g_NumChrSlots=%d (sizeof chrdata=%d, total=%d bytes)",
			numchrs, players, g_NumChrSlots, (s32)sizeof(chrdata), (s32)bytes);

	// The stage pool hands out blocks back to back: sizes are rounded to 16 so the next block stays aligned.
	g_ChrSlots = (chrdata *)mempAlloc(s_align16(bytes), MEMPOOL_STAGE);
	g_Chrnums = (s16 *)mempAlloc(s_align16(sizeof(s16) * (u32)g_NumChrSlots), MEMPOOL_STAGE);
	g_ChrIndexes = (s16 *)mempAlloc(s_align16(sizeof(s16) * (u32)g_NumChrSlots), MEMPOOL_STAGE);
	g_NumChrs = 0;
	if (!g_ChrSlots || !g_Chrnums || !g_ChrIndexes) {
		sysLogPrintf(LOG_ERROR, "CHRSLOTS: no stage memory for %d character slots", g_NumChrSlots);
		g_ChrSlots = nullptr;
		g_Chrnums = nullptr;
		g_ChrIndexes = nullptr;
		g_NumChrSlots = 0;
		return;
	}
	for (s32 i = 0; i < g_NumChrSlots; i++) {
		memset(&g_ChrSlots[i], 0, sizeof(chrdata));
		g_ChrSlots[i].chrnum = -1;
		g_Chrnums[i] = -1;
		g_ChrIndexes[i] = -1;
	}
}

void chrmgrStop(void)
{
	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (chr->chrnum >= 0 && chr->prop && chr->prop->type == PROPTYPE_CHR) {
			prop *p = chr->prop;
			chrRemove(p, 0);
			propDelist(p);
			propDisable(p);
			propFree(p);
		}
	}
}

void stageAllocateBgChrs(void)
{
	g_BgChrs = nullptr;
	g_BgChrnums = nullptr;
	g_NumBgChrs = 0;
	g_TeamList = nullptr;
	g_SquadronList = nullptr;

	const ailist *lists = g_StageSetup.ailists;
	if (!lists) {
		return;
	}
	s32 count = 0;
	for (s32 i = 0; i < MAX_AILISTS && lists[i].list; i++) {
		count += lists[i].id >= AILIST_BG_FIRST;
	}
	const s32 n = count + 1;
	g_BgChrs = (chrdata *)mempAlloc(s_align16(sizeof(chrdata) * (u32)n), MEMPOOL_STAGE);
	g_BgChrnums = (s16 *)mempAlloc(s_align16(sizeof(s16) * (u32)n), MEMPOOL_STAGE);
	if (!g_BgChrs || !g_BgChrnums) {
		sysLogPrintf(LOG_ERROR, "CHRSLOTS: no stage memory for %d background characters", n);
		g_BgChrs = nullptr;
		g_BgChrnums = nullptr;
		return;
	}

	s32 k = 0;
	for (s32 i = 0; i < MAX_AILISTS && lists[i].list; i++) {
		const s32 id = lists[i].id;
		if (id < AILIST_BG_FIRST) {
			continue;
		}
		chrdata *chr = &g_BgChrs[k++];
		s_clearBgChr(chr);
		if (id < 5120) {
			chr->chrnum = (s16)(id - 96);
		} else {
			chr->chrnum = (s16)(id - 1120);
			chr->hidden2 |= CHRH2FLAG_BACKGROUND;
		}
		chr->ailist = lists[i].list;
	}
	chrdata *global = &g_BgChrs[k];
	s_clearBgChr(global);
	global->chrnum = CHRNUM_BG_GLOBAL;
	global->hidden2 |= CHRH2FLAG_BACKGROUND;

	std::stable_sort(g_BgChrs, g_BgChrs + n, [](const chrdata &a, const chrdata &b) { return a.chrnum < b.chrnum; });
	for (s32 i = 0; i < n; i++) {
		g_BgChrnums[i] = g_BgChrs[i].chrnum;
	}
	g_NumBgChrs = n;

	g_TeamList = (u8 *)mempAlloc(TEAMLIST_BYTES, MEMPOOL_STAGE);
	g_SquadronList = (u8 *)mempAlloc(SQUADRONLIST_BYTES, MEMPOOL_STAGE);
}

} // extern "C"
