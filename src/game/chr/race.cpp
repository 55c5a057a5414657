/*
 * Races: the per-race animation tables and the start-up pass that counts
 * them and measures running speeds and attack turns.
 *
 * The death and injury tables are in chr_animtables.cpp. The running and
 * attack tables are game data the engine does not carry: they hold the
 * project's placeholder rows, and a loader or a test installs real ones
 * before racesInit runs.
 */
#include "game/body.h"

#include "game/gfx.h"
#include "lib/anim.h"
#include "lib/model.h"

namespace {

raceanimspeed s_emptyRunAnims[] = {{-1, 0}};

constexpr f32 FULL_TURN = 6.282185f;

Vtx *s_allocateVertices(s32 numvertices)
{
	return numvertices > 0 ? (Vtx *)gfxAllocate((u32)numvertices * 12) : nullptr;
}

void s_initAttackConfigs(attackanimconfig *list, s32 len)
{
	for (s32 i = 0; list && (len < 0 ? list[i].animnum != 0 : i < len); i++) {
		attackanimconfig *cfg = &list[i];
		if (cfg->unk04 <= 0) {
			cfg->unk08 = 0;
			continue;
		}
		// The turn is summed over the frames the animation has (a stage's may be shorter than the window).
		const s32 frames = animIsValidNum(cfg->animnum) ? animGetNumFrames(cfg->animnum) : 0;
		s32 end = cfg->unk04 < 10000 ? (s32)cfg->unk04 : 10000;
		end = end < frames ? end : frames;
		const u16 sum = raceGetAnimSumAngleAsInt(cfg->animnum, end);
		f32 angle = (f32)sum * (FULL_TURN / 65536.0f);
		if (sum >= 0x8000) {
			angle -= FULL_TURN;
		}
		cfg->unk08 = angle / cfg->unk04;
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

s32 raceGetAnimSumForwardAsInt(s16 animnum, s32 endframe)
{
	s32 sum = 0;
	for (s32 f = 0; animIsValidNum(animnum) && f < endframe; f++) {
		s16 translate[3] = {0, 0, 0};
		animGetPosAngleAsInt(0, 0, g_SkelChr, animnum, f, translate, 0);
		sum += translate[2];
	}
	return sum;
}

u16 raceGetAnimSumAngleAsInt(s16 animnum, s32 endframe)
{
	u32 sum = 0;
	for (s32 f = 0; animIsValidNum(animnum) && f < endframe; f++) {
		s16 translate[3];
		sum += animGetPosAngleAsInt(0, 0, g_SkelChr, animnum, f, translate, 0);
	}
	return (u16)sum;
}

void animSetCachedForwardSpeed(s16 animnum, s32 speed)
{
	if (var8005f014 && animIsValidNum(animnum)) {
		var8005f014[animnum] = (s16)(speed < -32768 ? -32768 : speed > 32767 ? 32767 : speed);
	}
}

/* Placeholder lists of the project's own (copied from nothing): the animations whose forward speed the walking
 * actions read, measured from the animations themselves at raceInitAnims. Installable: a stage may give its own. */
raceanimspeed s_humanMoveAnims[] = {{89, 0}, {42, 0}, {22, 0}, {24, 0}, {27, 0}, {29, 0}, {30, 0}, {40, 0}, {41, 0},
		{90, 0}, {92, 0}, {93, 0}, {94, 0}, {95, 0}, {107, 0}, {114, 0}, {115, 0}, {504, 0}, {505, 0}, {522, 0},
		{525, 0}, {541, 0}, {-1, 0}};
raceanimspeed s_zozevoMoveAnims[] = {{914, 0}, {915, 0}, {916, 0}, {-1, 0}};

raceanimspeed *g_RaceRunAnims[NUM_RACES] = {s_humanMoveAnims, s_zozevoMoveAnims, s_emptyRunAnims, s_emptyRunAnims,
		s_emptyRunAnims};
/*
 * Placeholder attack configurations of the project's own (copied from nothing), so that guards attack on stages
 * that install no tables of their own: the ahead group is one standing attack (animation 2: turn until 28, fire
 * 23-54, aim 18-54), the side groups two more (animation 50: turn 37, fire 30-81, aim 25-81; animation 3: turn 27,
 * fire 22-61, aim 17-61), all with the same pitch, side and shoulder limits. Every stand and kneel table, light,
 * heavy and dual, of both races uses these rows by sector (0 and 31 ahead, 1-9, 10-15, 16-21, 22-30); the walking
 * and rolling lists repeat the run and the ahead attack. Installable: a stage or a test puts its own in.
 */
#define QV_PLACEHOLDER_ATTACK(anim, turn, fire0, fire1, aim0) \
	{(anim), (turn), 0, 0, 0, -1, (fire0), (fire1), -1, -1, (aim0), (fire1), 0.8725f, -0.5235f, 1.0470f, -0.3490f, \
		1.6f, 1.8f}
attackanimconfig s_placeholderAhead[] = {QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), {0, 0, 0, {}}};
attackanimconfig s_placeholderSide[] = {QV_PLACEHOLDER_ATTACK(50, 37, 30, 81, 25), QV_PLACEHOLDER_ATTACK(3, 27, 22, 61, 17),
		{0, 0, 0, {}}};
attackanimgroup s_placeholderAheadGroup = {s_placeholderAhead, -1};
attackanimgroup s_placeholderSideGroup = {s_placeholderSide, -1};
#define QV_PLACEHOLDER_ROW \
	{&s_placeholderAheadGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, \
		&s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, \
		&s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, \
		&s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, \
		&s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, \
		&s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, \
		&s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, \
		&s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderSideGroup, &s_placeholderAheadGroup}
#define QV_PLACEHOLDER_TABLE {QV_PLACEHOLDER_ROW, QV_PLACEHOLDER_ROW}
attackanimconfig s_placeholderWalk[] = {QV_PLACEHOLDER_ATTACK(42, 0, 0, 19, 0), QV_PLACEHOLDER_ATTACK(42, 0, 0, 19, 0),
		QV_PLACEHOLDER_ATTACK(89, 0, 0, 19, 0), QV_PLACEHOLDER_ATTACK(89, 0, 0, 19, 0),
		QV_PLACEHOLDER_ATTACK(89, 0, 0, 19, 0), QV_PLACEHOLDER_ATTACK(89, 0, 0, 19, 0),
		QV_PLACEHOLDER_ATTACK(89, 0, 0, 19, 0), QV_PLACEHOLDER_ATTACK(89, 0, 0, 19, 0), {0, 0, 0, {}}};
attackanimconfig s_placeholderRoll[] = {QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18),
		QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), QV_PLACEHOLDER_ATTACK(2, 28, 23, 54, 18), {0, 0, 0, {}}};
/* The lying attack's two configurations: getting down (ends at 236) and on the ground (its fire windows are the
 * project's placeholder). */
attackanimconfig s_lieAttack[] = {
		{617, 0, 0, 0, 0, 236, 0, 0, -1, -1, 0, 0, 0.8725f, -0.5235f, 0.5235f, -0.5235f, 1.6f, 1.8f},
		{618, 0, 0, 0, 0, -1, 0, 10000, -1, -1, 0, 10000, 0.8725f, -0.5235f, 0.5235f, -0.5235f, 1.6f, 1.8f},
		{0, 0, 0, {}}};

attackanimgroup *g_StandHeavyAttackAnims[2][32] = QV_PLACEHOLDER_TABLE;
attackanimgroup *g_StandLightAttackAnims[2][32] = QV_PLACEHOLDER_TABLE;
attackanimgroup *g_StandDualAttackAnims[2][32] = QV_PLACEHOLDER_TABLE;
attackanimgroup *g_KneelHeavyAttackAnims[2][32] = QV_PLACEHOLDER_TABLE;
attackanimgroup *g_KneelLightAttackAnims[2][32] = QV_PLACEHOLDER_TABLE;
attackanimgroup *g_KneelDualAttackAnims[2][32] = QV_PLACEHOLDER_TABLE;
attackanimgroup g_LieAttackAnims = {s_lieAttack, 2};
attackanimconfig *g_RollAttackAnims = s_placeholderRoll;
attackanimconfig *g_WalkAttackAnims = s_placeholderWalk;
#undef QV_PLACEHOLDER_TABLE
#undef QV_PLACEHOLDER_ROW
#undef QV_PLACEHOLDER_ATTACK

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
		for (s32 i = 0; list && list[i].animnum >= 0; i++) {
			const s16 animnum = list[i].animnum;
			const s32 frames = animnum > 0 && animIsValidNum(animnum) ? animGetNumFrames(animnum) : 0;
			const s32 sum = frames > 0 ? raceGetAnimSumForwardAsInt(animnum, frames - 1) : 0;
			const s32 avg = frames > 0 ? sum / frames : 0;
			list[i].value = frames > 0 ? (f32)sum / (f32)frames * 0.10000001f : 0;
			animSetCachedForwardSpeed(animnum, avg);
		}
	}
	s_initGroups(g_StandHeavyAttackAnims);
	s_initGroups(g_StandLightAttackAnims);
	s_initGroups(g_StandDualAttackAnims);
	s_initGroups(g_KneelHeavyAttackAnims);
	s_initGroups(g_KneelLightAttackAnims);
	s_initGroups(g_KneelDualAttackAnims);
	s_initAttackConfigs(g_LieAttackAnims.animcfg, g_LieAttackAnims.len);
	s_initAttackConfigs(g_RollAttackAnims, -1);
	s_initAttackConfigs(g_WalkAttackAnims, -1);
}

void racesInit(void)
{
	g_ModelVtxAllocatorFunc = s_allocateVertices;
	raceInitAnims();
}

} // extern "C"
