/*
 * What follows the damage path (chr_damage.cpp) on a character: the injury
 * reaction ("argh"), the reaction held back until a roll or another
 * uninterruptible animation ends (ACT_PREARGH), dying with its thuds, the
 * throw by an explosion, the simulants' death, the three drugged states of
 * a knocked-out character, corpses lying and fading, and the notes that
 * tell nearby characters they saw someone hurt or die.
 *
 * Life after the last hit: ACT_DIE (or ACT_DRUGGEDDROP when knocked out)
 * plays a death animation of the hit part (chr_animtables.cpp), then the
 * corpse lies in ACT_DEAD (ACT_DRUGGEDKO) until the corpse census of the
 * action state machine or a script asks it to fade: at once (fadenow) or
 * once it has been off screen for two seconds (fadewheninvis). A faded
 * corpse is removed; a simulant's respawns instead. Simulants' corpses
 * fade at once.
 *
 * Two hits within one frame: the second reaction replaces the first
 * animation without blending ("instant"), so the last hit decides the pose.
 *
 * A dying or injured character tells up to seven characters within 2000
 * units per tick that it was seen (chrseedie, chrseeshot); the scan resumes
 * where it stopped on the next tick, so a crowd hears of it over a few
 * ticks without one long frame.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] reactions
 *   [SECTION] death
 *   [SECTION] dying
 *   [SECTION] corpses
 *   [SECTION] knock-outs
 *   [SECTION] alerting
 */
#include <math.h>
#include <stddef.h>
#include <string.h>

#include "game/chrdamage.h"

#include "chraction_local.h"
#include "chrai_local.h"
#include "game/bgun.h"
#include "game/body.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/eyespy.h"
#include "game/explosion.h"
#include "game/inv.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "game/sparks.h"
#include "lib/ailist.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"

extern "C" {

// The match statistics and the simulants live in libraries the characters' own tests do not link; each call
// is skipped when its owner is not linked.
void mpstatsRecordDeath(s32 aplayernum, s32 vplayernum) __attribute__((weak));
void mpstatsRecordPlayerKill(void) __attribute__((weak));
void mpstatsIncrementTotalKillCount(void) __attribute__((weak));
void mpstatsDecrementTotalKnockoutCount(void) __attribute__((weak));
void botSpawn(chrdata *chr, u8 respawning) __attribute__((weak));
void botinvDropAll(chrdata *chr, s32 weaponnum) __attribute__((weak));
void chrFlinchBody(chrdata *chr);
extern s32 g_StageIndex;

}

namespace {

constexpr f32 DEG = 0.017450513f;
constexpr f32 QUARTER_TURN = 1.5705463f;
constexpr f32 THREE_QUARTERS = 4.711639f;
constexpr f32 BEHIND_MIN = 2.3558195f;
constexpr f32 BEHIND_MAX = 3.9263656f;


constexpr s16 ANIM_DEATH_STOMACH_LONG = 57;
constexpr s16 ANIM_003C = 0x3c;
constexpr s16 ANIM_005B = 0x5b;
constexpr s16 ANIM_0163 = 0x163;
constexpr s16 ANIM_0164 = 0x164;
constexpr s16 ANIM_0255 = 0x255;
constexpr s16 ANIM_SNIPING_DIE = 620;
constexpr s16 BEHIND_PELVIS_ARGHS[] = {0x13b, 0x13c, 0x13f, 0x142, 0x145, 0x148, 0x36, 0x37};

constexpr s32 SFX_THUD_808D = 32909;
constexpr s32 SFX_THUD_808E = 32910;
constexpr s32 SFX_THUD_8092 = 32914;
constexpr s32 NUM_THUDS = 11;
constexpr s32 SFX_M1_NOOO = 33065;
constexpr s32 SFX_M1_SCREAM = 33071;
constexpr s32 SFX_M2_NOOO = 33082;
constexpr s32 SFX_SHIELD_DAMAGE = 100;
constexpr s32 DRZUDEDO_LAST_WORDS[] = {589, 590, 591, 598, 599}; // systems failure .. goodbye

constexpr u32 OBJFLAG_KEEPONDEATH = 0x2000;
constexpr u32 PLAYERDEVICE_EYESPY = 0x4;
constexpr s32 EXPLOSIONTYPE_EYESPY = 2;
constexpr s32 EXPLOSIONTYPE_ROBOT = 8;
constexpr s32 AILIST_BOTDEAD = 40;
constexpr u32 STAGEFLAG_EYESPYLOST = 0x2000;
constexpr s32 MAX_SPECIALDIE = 9;

constexpr s32 FADE_TICKS = 90;
constexpr s32 UNSEEN_TICKS = 120;
constexpr f32 ALERT_RANGE_SQ = 4000000;
constexpr s32 ALERT_PER_TICK = 7;

/* Dr Zudedo's sparks come faster as she fails; an 8-bit count that is never reset. */
u8 s_sparkInterval = 50;

bool s_isSniping(chrdata *chr)
{
	if (!chr->model) {
		return false;
	}
	const s16 animnum = modelGetAnimNum(chr->model);
	return animnum == ANIM_SNIPING_GETDOWN || animnum == ANIM_SNIPING_ONGROUND || animnum == ANIM_SNIPING_GETUP;
}

/* A second reaction in the frame of the first replaces it without blending. */
bool s_isInstant(chrdata *chr)
{
	return chr->actiontype == ACT_ARGH && chr->act_argh.lvframe60 == g_Vars.lvframe60;
}

/* The race's row for a hit part; the end row (no lists) when the table has none. */
animtable *s_tableRow(chrdata *chr, s32 hitpart)
{
	animtable *table = chr->race < NUM_RACES ? g_AnimTablesByRace[chr->race] : nullptr;
	if (!table) {
		return nullptr;
	}
	s32 i = 0;
	while (table[i].hitpart != -1 && table[i].hitpart != hitpart) {
		i++;
	}
	return &table[i];
}

animtable *s_firstRowWithDeaths(chrdata *chr)
{
	animtable *table = chr->race < NUM_RACES ? g_AnimTablesByRace[chr->race] : nullptr;
	for (s32 i = 0; table && table[i].hitpart != -1; i++) {
		if (table[i].deathanims && table[i].deathanimcount > 0) {
			return &table[i];
		}
	}
	return nullptr;
}

const animtablerow *s_randomDeath(const animtable *row)
{
	return row && row->deathanims && row->deathanimcount > 0
			? &row->deathanims[rngRandom() % (u32)row->deathanimcount]
			: nullptr;
}

/* A death of the row, or of the first body part with deaths when the row has none (hit part 0). */
const animtablerow *s_randomDeathOrFirst(chrdata *chr, const animtable *row)
{
	return row && row->deathanims && row->deathanimcount > 0 ? s_randomDeath(row)
			: s_randomDeath(s_firstRowWithDeaths(chr));
}

f32 s_lastFrame(chrdata *chr)
{
	return (f32)(modelGetNumAnimFrames(chr->model) - 1);
}

/* Starts an animation (blended unless instant) and ends it at endframe, the last frame when negative. */
void s_startAnim(chrdata *chr, s16 animnum, s32 flip, f32 speed, f32 endframe, f32 merge, bool instant)
{
	if (!chr->model) {
		return;
	}
	modelSetAnimationWithMerge(chr->model, animnum, flip, 0, speed, merge, !instant);
	modelSetAnimEndFrame(chr->model, endframe >= 0 ? endframe : s_lastFrame(chr));
}

void s_playSound(chrdata *chr, s32 soundnum, u32 flags)
{
	if (chr->prop) {
		psCreate(nullptr, chr->prop, soundnum, -1, -1, flags, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
	}
}

/* The next of the eleven thuds; each caller keeps its own place in the rotation. */
s32 s_nextThud(s32 *index)
{
	const s32 sound = SFX_THUD_808D + *index;
	*index = (*index + 1) % NUM_THUDS;
	return sound;
}

/* The special death the AI chose; a value past the table counts as none. */
s32 s_specialDie(chrdata *chr)
{
	return chr->specialdie <= MAX_SPECIALDIE ? chr->specialdie : 0;
}

/* Both held guns fall, except guns whose object keeps them on a death when keepflagged. */
void s_dropGuns(chrdata *chr, bool keepflagged)
{
	for (s32 hand = 0; hand < 2; hand++) {
		prop *gun = chr->weapons_held[hand];
		if (!gun || (keepflagged && gun->obj && (gun->obj->flags & OBJFLAG_KEEPONDEATH))) {
			continue;
		}
		objSetDropped(gun, 1);
		chr->hidden |= CHRH_DROPITEMS;
	}
}

void s_enterDying(chrdata *chr, s8 action)
{
	chr->actiontype = action;
	chr->act_die.notifychrindex = 0;
	chr->act_die.thudframe1 = -1;
	chr->act_die.thudframe2 = -1;
	chr->act_die.timeextra = 0;
	chr->act_die.drzudedoimagedelay = 45;
}

void s_enterLying(chrdata *chr, s8 action)
{
	chr->actiontype = action;
	chr->act_dead.fadenow = 0;
	chr->act_dead.fadewheninvis = 0;
	chr->act_dead.invistimer60 = 0;
	chr->act_dead.fadetimer60 = chr->aibot ? 0 : -1;
	chr->act_dead.notifychrindex = 0;
	chr->sleep = 0;
}

/* A death row: its thuds, its animation and, for rows that take the shot's impact, a push of the body. */
void s_playDeathRow(chrdata *chr, const animtablerow *row, f32 merge, bool instant, const coord &dir, gset *gs)
{
	chr->act_die.thudframe1 = row->thudframe1;
	chr->act_die.thudframe2 = row->thudframe2;
	s_startAnim(chr, row->animnum, row->flip, row->speed, row->endframe, merge, instant);
	f32 impact = gsetGetImpactForce(gs);
	if (impact <= 0 && (chr->chrflags & CHRC_DEFAULTIMPACT)) {
		impact = 6;
	}
	if (row->unk10 && impact > 0) {
		chr->act_die.timeextra = 15 * impact;
		chr->act_die.elapseextra = 0;
		chr->act_die.extraspeed = {{{dir.x * impact, dir.y * impact, dir.z * impact}}};
	}
}

/* One step of a fading body: its alpha falls to nothing over 90 ticks; true once it has gone. */
bool s_fadeStep(chrdata *chr)
{
	chr->act_dead.fadetimer60 += g_Vars.lvupdate60;
	const s32 t = chr->act_dead.fadetimer60;
	if (t < FADE_TICKS) {
		chr->fadealpha = (u8)((255 * FADE_TICKS - 255 * t) / FADE_TICKS);
		return false;
	}
	chr->fadealpha = 0;
	return true;
}

void s_recordKill(chrdata *chr, s32 aplayernum)
{
	if (g_Vars.mplayerisrunning) {
		if (mpstatsRecordDeath) {
			mpstatsRecordDeath(aplayernum, mpPlayerGetIndex(chr));
		}
	} else if (aplayernum >= 0 && aplayernum < MAX_PLAYERS && mpstatsRecordPlayerKill) {
		const s32 prev = g_Vars.currentplayernum;
		setCurrentPlayerNum(aplayernum);
		mpstatsRecordPlayerKill();
		setCurrentPlayerNum(prev);
	}
	if ((chr->chrflags & CHRC_KILLCOUNTS) && mpstatsIncrementTotalKillCount) {
		mpstatsIncrementTotalKillCount();
	}
}

/* The camera drone blows up and leaves its owner's inventory. */
void s_killEyespy(chrdata *chr)
{
	s32 owner = -1;
	for (s32 i = 0; chr->prop && i < MAX_PLAYERS; i++) {
		player *p = g_Vars.players[i];
		if (p && p->eyespy && p->eyespy->prop == chr->prop) {
			owner = i;
			break;
		}
	}
	const s32 prev = g_Vars.currentplayernum;
	player *p = owner >= 0 ? g_Vars.players[owner] : nullptr;
	if (p) {
		setCurrentPlayerNum(owner);
		if (p->eyespy->active) {
			p->eyespy->active = 0;
			p->devicesactive &= ~PLAYERDEVICE_EYESPY;
		}
	}
	chr->hidden |= CHRH_REMOVE;
	if (chr->prop) {
		explosionCreateSimple(chr->prop, &chr->prop->pos, chr->prop->rooms, EXPLOSIONTYPE_EYESPY,
				g_Vars.currentplayernum);
	}
	if (p) {
		invRemoveItemByNum(WEAPON_EYESPY);
	}
	psStopSound(chr->prop, PSTYPE_ANY, 0xffff);
	if (p) {
		p->eyespy = nullptr;
		// The stages whose objective needs the drone fail it when the last one is lost.
		const s32 objective = g_StageIndex == 31 ? 0 : g_StageIndex == 10 ? 2 : -1;
		bool another = false;
		for (player *other : g_Vars.players) {
			another = another || (other && other != p && other->eyespy);
		}
		if (objective >= 0 && !another && objectiveCheck(objective) != OBJECTIVE_COMPLETE) {
			chrSetStageFlag(chr, STAGEFLAG_EYESPYLOST);
		}
		setCurrentPlayerNum(prev);
	}
}

/* The animation of a human's death, in the order the choices are tried. */
void s_chooseHumanDeath(chrdata *chr, animtable *row, const coord &dir, f32 relangle, s32 hitpart, gset *gs,
		s32 knockout, bool instant)
{
	if (!chr->model) {
		return;
	}
	if (s_isSniping(chr)) {
		s_startAnim(chr, ANIM_SNIPING_DIE, modelIsFlipped(chr->model), 0.5f, -1, 16, instant);
		return;
	}
	const bool front = relangle < QUARTER_TURN || relangle > THREE_QUARTERS;
	const bool behind = relangle > BEHIND_MIN && relangle < BEHIND_MAX;
	const s32 special = s_specialDie(chr);

	if (front && rngRandom() % 20 == 0 && special == 0) {
		// Slumped against a wall close behind: two free distances just either side of straight back agree.
		const f32 theta = chrGetInverseTheta(chr);
		const f32 left = func0f02e684(chr->prop, chrWrapAngle(theta + 190 * DEG), 150);
		const f32 right = func0f02e684(chr->prop, chrWrapAngle(theta + 170 * DEG), 150);
		const s32 count = raceCountAnims(g_AnimTableHumanSlumped);
		if (left < 150 && right < 150 && fabsf(left - right) < 10 && !knockout && count > 0) {
			s_playDeathRow(chr, &g_AnimTableHumanSlumped[rngRandom() % (u32)count], 16, instant, dir, nullptr);
			chr->radius = 10;
			chr->chrflags &= ~CHRC_NOHORIZMOVE;
			return;
		}
	}

	if (behind && rngRandom() % 5 < 2 && special == 0) {
		f32 thud;
		if (hitpart == HITPART_LEFTBICEP || hitpart == HITPART_RIGHTBICEP) {
			modelSetAnimationWithMerge(chr->model, ANIM_005B, hitpart == HITPART_LEFTBICEP, 0, 0.6f, 16, !instant);
			thud = 27;
		} else {
			modelSetAnimationWithMerge(chr->model, ANIM_0255, (s32)(rngRandom() % 2), 0, 0.5f, 16, !instant);
			thud = 25;
		}
		modelSetAnimEndFrame(chr->model, chrGetRangedArghSpeed(chr, s_lastFrame(chr), 8));
		chr->act_die.thudframe1 = thud;
		chr->chrflags &= ~CHRC_NOHORIZMOVE;
		return;
	}

	if (knockout) {
		return;
	}
	const animtablerow *deathrow = nullptr;
	if (row && row->deathanims && row->deathanimcount > 0) {
		if (special == 0) {
			deathrow = s_randomDeath(row);
		} else if (special == 6) {
			deathrow = &g_SpecialDieAnims[6 + rngRandom() % 2];
			defaultobj *obj = objFindByTagId(chr->myspecial);
			if (obj) {
				obj->flags3 &= ~0x1;
				obj->flags |= 0x20000;
				if (obj->modelnum == 64 || obj->modelnum == 65) {
					deathrow = &g_SpecialDieAnims[5];
				}
			}
		} else {
			deathrow = &g_SpecialDieAnims[special - 1];
		}
	} else {
		// A hit part without deaths (0, the hat, an unknown part) would leave the body standing in its old pose.
		deathrow = s_randomDeath(s_firstRowWithDeaths(chr));
	}
	if (deathrow) {
		s_playDeathRow(chr, deathrow, special ? 30 : 16, instant, dir, gs);
		chr->chrflags &= ~CHRC_NOHORIZMOVE;
	}
}

void s_chooseZozevoDeath(chrdata *chr, animtable *row, const coord &dir, f32 relangle, gset *gs, bool instant)
{
	const animtable *table = g_AnimTablesByRace[RACE_ZOZEVO];
	const animtablerow *deathrow = nullptr;
	if (relangle > BEHIND_MIN && relangle < BEHIND_MAX) {
		const animtable *part = &table[1 + rngRandom() % 6];
		const s32 count = part->deathanimcount < 3 ? part->deathanimcount : 3;
		deathrow = part->deathanims && count > 0 ? &part->deathanims[rngRandom() % (u32)count] : nullptr;
	} else {
		deathrow = s_randomDeathOrFirst(chr, row);
	}
	if (deathrow) {
		s_playDeathRow(chr, deathrow, 16, instant, dir, gs);
	}
}

/* Dr Zudedo's failing systems: last words, flickering faces and sparks, then an explosion. */
void s_tickDrZudedoDie(chrdata *chr)
{
	if (g_DrZudedoDyingTimer > 120 && chr->voicebox) {
		s_playSound(chr, DRZUDEDO_LAST_WORDS[rngRandom() % 5], 0);
		chr->voicebox = 0;
	}
	if (chr->act_die.drzudedoimagedelay <= 0) {
		chr->drzudedoimage_left = (u8)(1 + rngRandom() % 4);
		chr->drzudedoimage_right = (u8)(1 + rngRandom() % 4);
		chr->act_die.drzudedoimagedelay = (s16)(5 + (rngRandom() % 1000) / 100);
	} else {
		chr->act_die.drzudedoimagedelay = (s16)(chr->act_die.drzudedoimagedelay - g_Vars.lvupdate60);
	}
	if (g_DrZudedoDyingTimer > 310) {
		psStopSound(chr->prop, PSTYPE_ANY, 0xffff);
		if (chr->prop) {
			explosionCreateSimple(chr->prop, &chr->prop->pos, chr->prop->rooms, EXPLOSIONTYPE_ROBOT,
					g_Vars.currentplayernum);
		}
		chrBeginDead(chr);
	} else if (chr->soundtimer > s_sparkInterval) {
		chr->soundtimer = 0;
		s_sparkInterval = (u8)(s_sparkInterval - 5);
		s_playSound(chr, SFX_SHIELD_DAMAGE, PSFLAG_POSITIONONCE);
		if (chr->prop) {
			sparksCreate(chr->prop->rooms[0], chr->prop, &chr->prop->pos, nullptr, nullptr, 1);
		}
	}
}

/* Rotating thuds at the two thud frames of a knocked-out fall. */
void s_playDrugThuds(chrdata *chr)
{
	static s32 thudindex;
	const f32 frame = modelGetCurAnimFrame(chr->model);
	if (chr->act_die.thudframe1 >= 0 && frame >= chr->act_die.thudframe1) {
		s_playSound(chr, s_nextThud(&thudindex), 0);
		chr->act_die.thudframe1 = -1;
	}
	if (chr->act_die.thudframe2 >= 0 && frame >= chr->act_die.thudframe2) {
		s_playSound(chr, s_nextThud(&thudindex), 0);
		chr->act_die.thudframe2 = -1;
	}
}

/* The unseen count of a lying body; 1 when it has been off screen long enough to vanish. */
bool s_unseenLongEnough(chrdata *chr)
{
	if (!chr->prop || (chr->prop->flags & PROPFLAG_ONSCREENLASTFRAME)) {
		chr->act_dead.invistimer60 = 0;
	} else {
		chr->act_dead.invistimer60 += g_Vars.lvupdate60;
	}
	return chr->act_dead.fadewheninvis && chr->act_dead.invistimer60 >= UNSEEN_TICKS;
}

s32 *s_notifyIndex(chrdata *chr)
{
	switch (chr->actiontype) {
	case ACT_ARGH: return &chr->act_argh.notifychrindex;
	case ACT_DIE:
	case ACT_DRUGGEDDROP: return &chr->act_die.notifychrindex;
	case ACT_DEAD: return &chr->act_dead.notifychrindex;
	default: return nullptr;
	}
}

} // namespace

extern "C" {

void chrPushLivingBody(chrdata *chr, const coord *dir, f32 impact)
{
	chr->elapseextra = 0;
	chr->timeextra = 15 * impact;
	chr->extraspeed = {{{dir->x * impact, dir->y * impact, dir->z * impact}}};
}

void chrRecordKill(chrdata *chr, s32 aplayernum)
{
	s_recordKill(chr, aplayernum);
}

void chrDropHeldGuns(chrdata *chr)
{
	s_dropGuns(chr, true);
}

// [SECTION] reactions

void chrReactToDamage(chrdata *chr, coord *vector, f32 angle, s32 hitpart, gset *gset, s32 aplayernum)
{
	if (!chr) {
		return;
	}
	const coord dir = vector ? *vector : coord{{{0, 0, 0}}};
	if (chr->race == RACE_EYESPY) {
		struct eyespy *eyespy = chrToEyespy(chr);
		if (eyespy) {
			f32 impact = gsetGetImpactForce(gset);
			if (impact <= 0) {
				impact = 6;
			}
			eyespy->hit = 4;
			eyespy->vel.x += dir.x * 4 * impact;
			eyespy->vel.z += dir.z * 4 * impact;
		}
	}

	if (chr->damage >= chr->maxdamage) {
		chrBeginDeath(chr, vector, angle, hitpart, gset, 0, aplayernum);
	} else if (s_isSniping(chr)) {
		chrFlinchBody(chr);
	} else if (chr->race == RACE_EYESPY) {
		// pushed only
	} else if (chr->race == RACE_DRZUDEDO || chr->race == RACE_ROBOT) {
		f32 impact = gsetGetImpactForce(gset);
		if (chr->race == RACE_DRZUDEDO) {
			impact *= 0.5f;
		}
		if (impact <= 0) {
			impact = 6;
		}
		chrPushLivingBody(chr, &dir, impact);
		if (chr->race == RACE_DRZUDEDO) {
			chrBeginArgh(chr, angle, hitpart);
		}
	} else if (chr->actiontype != ACT_DRUGGEDKO) {
		chrBeginArgh(chr, angle, hitpart);
	}
}

s32 chrIsAnimPreventingArgh(chrdata *chr, f32 *endframe)
{
	if (!chr || chr->aibot || chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY) {
		return 0;
	}
	if (chr->race == RACE_HUMAN && chr->model) {
		if (s_isSniping(chr)) {
			chrFlinchBody(chr);
			return 0;
		}
		attackanimconfig *cfg = chr->act_attack.animcfg;
		if (chr->actiontype == ACT_ATTACKROLL && cfg && g_RollAttackAnims
				&& modelGetAnimNum(chr->model) == cfg->animnum) {
			const ptrdiff_t entry = cfg - g_RollAttackAnims;
			const f32 unk14 = cfg->unk14;
			// A one-handed roll ends on its own end frame when that comes before the turn's end.
			const f32 end = entry >= 4 && entry <= 7 && cfg->unk04 > unk14 ? unk14 : cfg->unk04 - 8;
			if (modelGetCurAnimFrame(chr->model) < end) {
				if (endframe) {
					*endframe = end;
				}
				return 1;
			}
		}
	}
	return chr->actiontype == ACT_PREARGH ? 1 : 0;
}

void chrBeginArgh(chrdata *chr, f32 angle, s32 hitpart)
{
	if (!chr || !chr->model) {
		return;
	}
	if (s_isSniping(chr)) {
		chrFlinchBody(chr);
		return;
	}
	if (chr->race == RACE_EYESPY || chr->aibot) {
		return;
	}
	if (chr->race == RACE_DRZUDEDO) {
		chr->actiontype = ACT_ARGH;
		chr->act_argh.notifychrindex = 0;
		chr->act_argh.lvframe60 = g_Vars.lvframe60;
		chr->sleep = 0;
		modelSetAnimation(chr->model, ANIM_0163, 0, 0, 0.5f, 16);
		chr->drzudedoimage_left = 3;
		chr->drzudedoimage_right = 3;
		return;
	}
	if (chr->race != RACE_HUMAN && chr->race != RACE_ZOZEVO) {
		return;
	}

	const bool instant = s_isInstant(chr);
	animtable *row = s_tableRow(chr, hitpart);
	if (chr->hitpart == 0) {
		chr->hitpart = (u8)hitpart;
	}

	animtablerow pick;
	if (chr->race == RACE_HUMAN && hitpart == HITPART_PELVIS && angle > BEHIND_MIN && angle < BEHIND_MAX
			&& rngRandom() % 5 < 2) {
		pick = {BEHIND_PELVIS_ARGHS[rngRandom() % 8], 0, -1, 0.5f, 0, -1, -1};
	} else {
		if (chr->race == RACE_HUMAN && hitpart == HITPART_LEFTHAND && chr->weapons_held[1]) {
			row = s_tableRow(chr, HITPART_LEFTFOREARM);
		} else if (chr->race == RACE_HUMAN && hitpart == HITPART_RIGHTHAND && chr->weapons_held[0]) {
			row = s_tableRow(chr, HITPART_RIGHTFOREARM);
		}
		if (!row || !row->injuryanims || row->injuryanimcount <= 0) {
			return;
		}
		pick = row->injuryanims[rngRandom() % (u32)row->injuryanimcount];
	}

	chrStopFiring(chr);
	chr->actiontype = ACT_ARGH;
	chr->act_argh.notifychrindex = 0;
	chr->act_argh.lvframe60 = g_Vars.lvframe60;
	chr->sleep = 0;
	modelSetAnimationWithMerge(chr->model, pick.animnum, pick.flip, 0, pick.speed, 16, !instant);
	// A better recovery rating ends the reaction sooner, towards frame 8.
	const f32 end = pick.endframe >= 0 ? pick.endframe : s_lastFrame(chr);
	modelSetAnimEndFrame(chr->model, chrGetRangedArghSpeed(chr, end, 8));
}

void chrTickArgh(chrdata *chr)
{
	if (chr->model && chrAnimReachedEnd(chr)) {
		chrRecordLastSeeTargetTime(chr);
		if (chr->race == RACE_HUMAN && modelGetAnimNum(chr->model) == ANIM_DEATH_STOMACH_LONG) {
			func0f02ed28(chr, 26);
		} else {
			if (chr->race == RACE_DRZUDEDO) {
				chr->drzudedoimage_left = 0;
				chr->drzudedoimage_right = 0;
			}
			chrStop(chr);
		}
	}
	chrAlertOthersOfInjury(chr, 0);
}

void chrTickPreArgh(chrdata *chr)
{
	if (!chr->model || !chrAnimReachedEnd(chr)) {
		return;
	}
	// The reaction rewrites the action record the hit was kept in.
	coord dir = chr->act_preargh.dir;
	gset gs;
	memcpy(&gs, &chr->act_preargh.gset, sizeof(gs));
	chrReactToDamage(chr, &dir, chr->act_preargh.relshotdir, chr->act_preargh.hitpart, &gs,
			chr->act_preargh.aplayernum);
}

// [SECTION] death

void chrBeginDeath(chrdata *chr, coord *dir, f32 relangle, s32 hitpart, gset *gset, s32 knockout, s32 aplayernum)
{
	if (!chr) {
		return;
	}
	const coord vec = dir ? *dir : coord{{{0, 0, 0}}};
	if ((chr->actiontype == ACT_DRUGGEDDROP || chr->actiontype == ACT_DRUGGEDKO
				|| chr->actiontype == ACT_DRUGGEDCOMINGUP)
			&& mpstatsDecrementTotalKnockoutCount) {
		mpstatsDecrementTotalKnockoutCount();
	}
	if (chr->race == RACE_EYESPY) {
		s_killEyespy(chr);
		return;
	}

	const bool instant = s_isInstant(chr);
	animtable *row = s_tableRow(chr, hitpart);
	chr->blurdrugamount = 0;
	chrStopFiring(chr);
	chrUncloak(chr, 1);
	chr->chrflags &= ~CHRC_HIDDEN;
	s_enterDying(chr, knockout == 1 ? ACT_DRUGGEDDROP : ACT_DIE);
	if (chr->race == RACE_DRZUDEDO) {
		chr->drzudedoimage_left = (u8)(1 + rngRandom() % 4);
		chr->drzudedoimage_right = (u8)(1 + rngRandom() % 4);
	}
	chr->sleep = 0;

	if (chr->race == RACE_ROBOT || chr->race == RACE_DRZUDEDO) {
		f32 impact = gsetGetImpactForce(gset) * 0.5f;
		if (impact <= 0) {
			impact = 3;
		}
		chrPushLivingBody(chr, &vec, impact);
		if (chr->race == RACE_DRZUDEDO) {
			g_DrZudedoDyingTimer = 0;
			chr->soundtimer = 0;
			chr->voicebox = 1;
			if (chr->model) {
				modelSetAnimation(chr->model, ANIM_0164, 0, 0, 0.5f, 16);
			}
		}
		return;
	}

	if (chr->race == RACE_HUMAN) {
		s_chooseHumanDeath(chr, row, vec, relangle, hitpart, gset, knockout, instant);
	} else if (chr->race == RACE_ZOZEVO && chr->model) {
		s_chooseZozevoDeath(chr, row, vec, relangle, gset, instant);
	}

	s_recordKill(chr, aplayernum);
	s_dropGuns(chr, true);
	chrDropConcealedItems(chr);
}

void chrYeetFromPos(chrdata *chr, coord *explosionpos, f32 force)
{
	if (!chr || !chr->prop || !chr->model || !explosionpos || (chr->race != RACE_HUMAN && chr->race != RACE_ZOZEVO)) {
		return;
	}
	const coord d = {{{chr->prop->pos.x - explosionpos->x, chr->prop->pos.y - explosionpos->y,
			chr->prop->pos.z - explosionpos->z}}};
	const f32 rel = chrWrapAngle(atan2f(d.x, d.z) - chrGetInverseTheta(chr));
	s32 sector = (s32)(rel * 8 / CHR_TURN + 0.5f);
	if (sector >= 8) {
		sector = 0;
	}
	const yeetanimindexlist *list = &g_YeetAnimIndexesByRaceAngle[chr->race][sector];
	const yeetanim *rows = chr->race == RACE_HUMAN ? g_YeetAnimsHuman : g_YeetAnimsZozevo;
	const yeetanim *row = &rows[list->indexes[rngRandom() % (u32)list->count]];

	const f32 dist = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
	const f32 speed = force * 0.625f;
	if (dist > 0) {
		chr->fallspeed = {{{d.x / dist * speed, d.y / dist * speed, d.z / dist * speed}}};
	} else {
		chr->fallspeed = {{{0, 0, speed}}};
	}

	chrStopFiring(chr);
	chrUncloak(chr, 1);
	chr->chrflags &= ~CHRC_HIDDEN;
	s_enterDying(chr, ACT_DIE);
	chr->act_die.thudframe1 = row->thudframe;
	chr->sleep = 0;
	modelSetAnimation(chr->model, row->animnum, row->flip, row->startframe, row->speed, 8);
	modelSetAnimEndFrame(chr->model, row->endframe >= 0 ? row->endframe : s_lastFrame(chr));
}

void chrDie(chrdata *chr, s32 aplayernum)
{
	if (!chr || chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD) {
		return;
	}
	chrStopFiring(chr);
	chrUncloak(chr, 1);
	s_enterDying(chr, ACT_DIE);
	chr->sleep = 0;
	// The dying tick waits for the animation's end, which a looping run or stand never reaches: a simulant
	// would lie dying for good and never respawn. It falls with a death of the body part it was first hit in.
	if (chr->model && (chr->race == RACE_HUMAN || chr->race == RACE_ZOZEVO)) {
		animtable *row = s_tableRow(chr, chr->hitpart);
		const animtablerow *deathrow = s_randomDeathOrFirst(chr, row);
		if (deathrow) {
			s_playDeathRow(chr, deathrow, 16, false, coord{{{0, 0, 0}}}, nullptr);
		}
	}
	chr->blurnumtimesdied++;
	chr->ailist = ailistFindById(AILIST_BOTDEAD);
	chr->aioffset = 0;
	if (mpstatsRecordDeath) {
		mpstatsRecordDeath(aplayernum, mpPlayerGetIndex(chr));
	}
	if (chr->aibot) {
		if (botinvDropAll) {
			botinvDropAll(chr, chr->aibot->weaponnum);
		}
		chr->aibot->hasbriefcase = 0;
		chr->aibot->hascase = 0;
		chr->aibot->unk04c_03 = 0;
		chr->aibot->unk04c_04 = 0;
		chr->aibot->hasuplink = 0;
	}
}

// [SECTION] dying

void chrTickDie(chrdata *chr)
{
	static s32 thudindex;
	if (chr->race == RACE_EYESPY) {
		return;
	}
	if (chr->race == RACE_ROBOT) {
		psStopSound(chr->prop, PSTYPE_ANY, 0xffff);
		if (chr->prop) {
			explosionCreateSimple(chr->prop, &chr->prop->pos, chr->prop->rooms, EXPLOSIONTYPE_ROBOT,
					g_Vars.currentplayernum);
		}
		chr->hidden |= CHRH_REMOVE;
		return;
	}
	if (chr->race == RACE_DRZUDEDO) {
		s_tickDrZudedoDie(chr);
		return;
	}
	if (!chr->model) {
		return;
	}

	const f32 frame = modelGetCurAnimFrame(chr->model);
	const s32 special = s_specialDie(chr);
	if (chr->act_die.thudframe1 >= 0 && frame >= chr->act_die.thudframe1) {
		// The rotation moves on at every thud frame, whichever sound a special death plays there.
		const s32 thud = s_nextThud(&thudindex);
		s32 sound;
		switch (special) {
		case 0: sound = thud; break;
		case 1: sound = SFX_M1_NOOO; break;
		case 2: sound = SFX_M1_SCREAM; break;
		case 3:
		case 4: sound = SFX_M2_NOOO; break;
		case 5: sound = -1; break;
		default: sound = SFX_THUD_8092 + (special - 6); break;
		}
		if (sound >= 0) {
			s_playSound(chr, sound, 0);
		}
		chr->act_die.thudframe1 = -1;
	}
	if (chr->act_die.thudframe2 >= 0 && frame >= chr->act_die.thudframe2) {
		const s32 thud = s_nextThud(&thudindex);
		s_playSound(chr, special >= 1 && special <= 4 ? SFX_THUD_808E : thud, 0);
		chr->act_die.thudframe2 = -1;
	}

	if (chrAnimReachedEnd(chr)) {
		if (chr->race == RACE_HUMAN && modelGetAnimNum(chr->model) == ANIM_DEATH_STOMACH_LONG) {
			// The long stomach death rolls over the other way before it lies still.
			modelSetAnimation(chr->model, ANIM_003C, !modelIsFlipped(chr->model), 50, 0.3f, 16);
			modelSetAnimSpeed(chr->model, 0.5f, 60);
		} else {
			chrBeginDead(chr);
		}
	}
	chrAlertOthersOfInjury(chr, 1);
}

void chrTickVarekDie(void)
{
}

// [SECTION] corpses

void chrBeginDead(chrdata *chr)
{
	if (!chr || chr->actiontype == ACT_DEAD) {
		return;
	}
	chrStopFiring(chr);
	if (chr->cover != -1) {
		coverSetInUse(chr->cover, 0);
		chr->cover = -1;
	}
	s_enterLying(chr, ACT_DEAD);
	if (chr->race == RACE_DRZUDEDO) {
		chr->drzudedoimage_left = 4;
		chr->drzudedoimage_right = 4;
	}
}

void chrTickDead(chrdata *chr)
{
	if (chr->act_dead.fadetimer60 < 0) {
		if (chr->act_dead.fadenow) {
			chr->act_dead.fadetimer60 = 0;
			chrDropItemsForOwnerReap(chr);
		} else if (s_unseenLongEnough(chr)) {
			if (!chr->aibot) {
				chr->hidden |= CHRH_REMOVE;
			}
			chr->fadealpha = 0;
			chrDropItemsForOwnerReap(chr);
		}
	} else {
		if (s_fadeStep(chr)) {
			if (chr->aibot) {
				if (botSpawn) {
					botSpawn(chr, 1);
				}
			} else {
				chr->hidden |= CHRH_REMOVE;
			}
		}
	}
	if (!chr->aibot) {
		chr->ailist = nullptr;
	}
}

s32 chrFadeCorpse(chrdata *chr)
{
	if (chr && (chr->actiontype == ACT_DEAD || chr->actiontype == ACT_DRUGGEDKO)) {
		chr->act_dead.fadenow = 1;
		return 1;
	}
	return 0;
}

void chrFadeCorpseWhenOffScreen(chrdata *chr)
{
	if (chr && chr->actiontype == ACT_DEAD) {
		chr->act_dead.fadewheninvis = 1;
	}
}

s32 chrFadeOut(chrdata *chr)
{
	chrBeginDead(chr);
	chrFadeCorpse(chr);
	return 1;
}

// [SECTION] knock-outs

void chrTickDruggedComingUp(chrdata *chr)
{
	chr->act_druggedcomingup.timer60 = (s16)(chr->act_druggedcomingup.timer60 + g_Vars.lvupdate60);
	if (chr->act_druggedcomingup.timer60 < 1) {
		return;
	}
	chrUncloak(chr, 1);
	s_enterDying(chr, ACT_DRUGGEDDROP);
	const animtablerow *row = s_randomDeath(s_firstRowWithDeaths(chr));
	if (row && chr->model) {
		chr->act_die.thudframe1 = row->thudframe1;
		chr->act_die.thudframe2 = row->thudframe2;
		s_startAnim(chr, row->animnum, row->flip, row->speed, row->endframe, 16, false);
	}
	s_dropGuns(chr, false);
	chrDropConcealedItems(chr);
}

void chrTickDruggedDrop(chrdata *chr)
{
	if (chr->model) {
		s_playDrugThuds(chr);
		if (chrAnimReachedEnd(chr)) {
			s_enterLying(chr, ACT_DRUGGEDKO);
		}
	}
	chrAlertOthersOfInjury(chr, 1);
}

void chrTickDruggedKo(chrdata *chr)
{
	if (chr->act_dead.fadetimer60 >= 0) {
		if (s_fadeStep(chr)) {
			chr->hidden |= CHRH_REMOVE;
			chrDropItemsForOwnerReap(chr);
		}
		return;
	}
	if (chr->chrflags & CHRC_KOCOUNTSALIVE) {
		return; // one of the first two knocked out: it lies for good
	}
	if (chr->act_dead.fadenow) {
		chr->act_dead.fadetimer60 = 0;
	} else if (s_unseenLongEnough(chr)) {
		chr->fadealpha = 0;
		chr->hidden |= CHRH_REMOVE;
		chrDropItemsForOwnerReap(chr);
	}
}

// [SECTION] alerting

void chrAlertOthersOfInjury(chrdata *chr, s32 dying)
{
	if (!chr || !chr->prop || !g_ChrSlots) {
		return;
	}
	if (g_Vars.antiplayernum >= 0 && chr->prop->type == PROPTYPE_PLAYER
			&& !(g_Vars.varek && g_Vars.varek->prop == chr->prop)) {
		return;
	}
	s32 *stored = s_notifyIndex(chr);
	s32 index = stored ? *stored : 0;
	s32 inrange = 0;
	for (; index < g_NumChrSlots; index++) {
		chrdata *other = &g_ChrSlots[index];
		if (!other->model || !other->prop || !(other->prop->flags & PROPFLAG_ENABLED)) {
			continue;
		}
		const f32 dx = other->prop->pos.x - chr->prop->pos.x;
		const f32 dy = other->prop->pos.y - chr->prop->pos.y;
		const f32 dz = other->prop->pos.z - chr->prop->pos.z;
		if (dx * dx + dy * dy + dz * dz >= ALERT_RANGE_SQ) {
			continue;
		}
		inrange++;
		if (chrHasLosToPosWasteful(other, &chr->prop->pos, chr->prop->rooms)) {
			if (dying) {
				other->chrseedie = chr->chrnum;
			} else {
				other->chrseeshot = chr->chrnum;
			}
		}
		if (inrange >= ALERT_PER_TICK) {
			index++;
			break;
		}
	}
	if (stored) {
		*stored = index;
	}
}

s32 chrSawInjury(chrdata *chr, u8 mode)
{
	const s16 seen = chr->chrseeshot;
	const bool set = seen >= 0;
	if (set && mode == 0) {
		chr->chrseeshot = -1;
		return 1;
	}
	if (set && mode == 1) {
		chrdata *other = chrFindById(chr, seen);
		return !other || chrCompareTeams(chr, other, 1) ? 1 : 0;
	}
	chr->chrseeshot = -1;
	return set;
}

s32 chrSawDeath(chrdata *chr, u8 mode)
{
	const s16 seen = chr->chrseedie;
	const bool set = seen >= 0;
	if (set && mode == 0) {
		return 1;
	}
	if (set && mode == 1) {
		chrdata *other = chrFindById(chr, seen);
		if (!other || chrCompareTeams(chr, other, 1)) {
			return 1;
		}
		chr->chrseedie = -1;
		return 0;
	}
	chr->chrseedie = -1;
	return set;
}

f32 func0f02e684(prop *prop, f32 angle, f32 distance)
{
	f32 radius, ymax, ymin;
	chrGetBbox(prop, &radius, &ymax, &ymin);
	return func0f02e550(prop, angle, distance, 63, ymax, ymin);
}

} // extern "C"
