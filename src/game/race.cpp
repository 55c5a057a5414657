/*
 * Races: the per-race animation tables and the start-up pass that counts
 * them and measures running speeds and attack turns.
 *
 * The tables are game data the engine does not carry: they start empty
 * (terminated at once) and a loader or a test installs real ones before
 * racesInit runs.
 */
#include "game/body.h"

#include "game/gfx.h"
#include "lib/anim.h"
#include "lib/model.h"
#include "standin.h"

namespace {

// Each placeholder ends its own kind of scan at once: hit part -1 for the animation table, a
// negative animnum for the run list, animnum 0 for the attack list.
animtable s_emptyAnimTable[] = {{-1, nullptr, nullptr, 0, 0}};
raceanimspeed s_emptyRunAnims[] = {{-1, 0}};
attackanimconfig s_emptyAttackList[] = {{0, 0, 0, {}}};

constexpr f32 FULL_TURN = 6.282185f;

// Takes 12 bytes per vertex from gfxAllocate; a zero or negative count gives null without
// allocating.
Vtx *s_allocateVertices(s32 numvertices)
{
	return numvertices > 0 ? (Vtx *)gfxAllocate((u32)numvertices * 12) : nullptr;
}

/* The summed integer forward root translation over frames 0 .. count-2. */
s32 s_sumForward(s16 animnum)
{
	// Animation 0 counts as no animation, so valid numbers run from 1 to g_NumAnimations - 1.
	if (!g_Anims || animnum <= 0 || animnum >= g_NumAnimations) {
		return 0;
	}
	const s32 frames = g_Anims[animnum].numframes;
	s32 sum = 0;
	for (s32 f = 0; f < frames - 1; f++) {
		sum += raceGetAnimSumForwardAsInt(animnum, f);
	}
	return sum;
}

void s_initAttackConfigs(attackanimconfig *list, s32 len)
{
	// A negative len means the list ends at animnum 0; otherwise exactly len entries are visited
	// and animnum is not tested.
	for (s32 i = 0; list && (len < 0 ? list[i].animnum != 0 : i < len); i++) {
		attackanimconfig *cfg = &list[i];
		// Also keeps the division below away from zero.
		if (cfg->unk04 <= 0) {
			cfg->unk08 = 0;
			continue;
		}
		f32 sum = 0;
		const s32 end = (s32)cfg->unk04;
		for (s32 f = 0; f < end; f++) {
			// The u16 cast folds the angle into one unsigned turn, and the upper half then becomes
			// a negative turn, so small left and right turns cancel instead of adding nearly full
			// circles. For example 0xC000 gives about 4.71, which becomes -1.57.
			f32 a = (f32)(u16)raceGetAnimSumAngleAsInt(cfg->animnum, f) * (FULL_TURN / 65536.0f);
			if (a >= FULL_TURN / 2) {
				a -= FULL_TURN;
			}
			sum += a;
		}
		cfg->unk08 = sum / cfg->unk04;
	}
}

void s_initGroups(attackanimgroup *(*table)[32])
{
	for (s32 row = 0; row < 2; row++) {
		for (s32 i = 0; i < 32; i++) {
			attackanimgroup *group = table[row][i];
			if (!group) {
				continue;
			}
			// The count replaces the negative len, so a later pass uses the stored number; a null
			// animcfg gives 0.
			if (group->len < 0) {
				s32 n = 0;
				while (group->animcfg && group->animcfg[n].animnum != 0) {
					n++;
				}
				group->len = n;
			}
			s_initAttackConfigs(group->animcfg, group->len);
		}
	}
}

} // namespace

extern "C" {

/* Root motion of one frame, read through the animation library's frame sampler once it offers it. */
__attribute__((weak)) s32 raceGetAnimSumForwardAsInt(s16 animnum, s32 frame)
{
	STANDIN();
	(void)animnum;
	(void)frame;
	return 0;
}

// Being weak, this gives way to a strong definition at link time. While it is the one linked,
// every mean turn comes out as 0.
__attribute__((weak)) s32 raceGetAnimSumAngleAsInt(s16 animnum, s32 frame)
{
	STANDIN();
	(void)animnum;
	(void)frame;
	return 0;
}

__attribute__((weak)) void animSetCachedForwardSpeed(s16 animnum, s32 speed)
{
	STANDIN();
	(void)animnum;
	(void)speed;
}

animtable *g_AnimTablesByRace[NUM_RACES] = {s_emptyAnimTable, s_emptyAnimTable, s_emptyAnimTable, s_emptyAnimTable,
		s_emptyAnimTable};
raceanimspeed *g_RaceRunAnims[NUM_RACES] = {s_emptyRunAnims, s_emptyRunAnims, s_emptyRunAnims, s_emptyRunAnims,
		s_emptyRunAnims};
attackanimgroup *g_StandHeavyAttackAnims[2][32];
attackanimgroup *g_StandLightAttackAnims[2][32];
attackanimgroup *g_StandDualAttackAnims[2][32];
attackanimgroup *g_KneelHeavyAttackAnims[2][32];
attackanimgroup *g_KneelLightAttackAnims[2][32];
attackanimgroup *g_KneelDualAttackAnims[2][32];
attackanimconfig *g_RollAttackAnims = s_emptyAttackList;
attackanimconfig *g_WalkAttackAnims = s_emptyAttackList;

// Stops at the first animnum of 0 or below; a null list counts as 0.
s32 raceCountAnims(const animtablerow *rows)
{
	s32 n = 0;
	while (rows && rows[n].animnum > 0) {
		n++;
	}
	return n;
}

void raceInitAnims(void)
{
	for (animtable *table : g_AnimTablesByRace) {
		for (s32 i = 0; table && table[i].hitpart != -1; i++) {
			table[i].deathanimcount = raceCountAnims(table[i].deathanims);
			table[i].injuryanimcount = raceCountAnims(table[i].injuryanims);
		}
	}
	for (raceanimspeed *list : g_RaceRunAnims) {
		// Only a negative animnum ends this list, so an entry with animnum 0 is kept and gets
		// speed 0.
		for (s32 i = 0; list && list[i].animnum >= 0; i++) {
			const s16 animnum = list[i].animnum;
			const s32 frames = g_Anims && animnum > 0 && animnum < g_NumAnimations ? g_Anims[animnum].numframes : 0;
			// The cached speed is a truncated integer, while the table keeps the fraction at a
			// tenth of the scale: a sum of 455 over 10 frames caches 45 and stores about 4.55.
			const s32 avg = frames > 0 ? s_sumForward(animnum) / frames : 0;
			list[i].value = frames > 0 ? (f32)s_sumForward(animnum) / (f32)frames * 0.10000001f : 0;
			animSetCachedForwardSpeed(animnum, avg);
		}
	}
	s_initGroups(g_StandHeavyAttackAnims);
	s_initGroups(g_StandLightAttackAnims);
	s_initGroups(g_StandDualAttackAnims);
	s_initGroups(g_KneelHeavyAttackAnims);
	s_initGroups(g_KneelLightAttackAnims);
	s_initGroups(g_KneelDualAttackAnims);
	s_initAttackConfigs(g_RollAttackAnims, -1);
	s_initAttackConfigs(g_WalkAttackAnims, -1);
}

// Tables are measured only here, so one installed later stays unmeasured until raceInitAnims runs
// again.
void racesInit(void)
{
	g_ModelVtxAllocatorFunc = s_allocateVertices;
	raceInitAnims();
}

} // extern "C"
