/*
 * The simulant frame: whether it may act (network authority, the stage's
 * first 144 frames, the editor's freeze, load spreading), keeping it out of
 * the void and out of stuck spots, the decision tick, the limited-rate turn
 * towards what it attends to, its movement input and the character tick.
 *
 * Index:
 *   [SECTION] movement       the move vector, speed factor and crouch guess, the step cap, knock-back
 *                            and the rescue from the void in the character movement
 *   [SECTION] decision tick  mood, jumps, reloads, weapon change, cloaks, team jobs, goals, perception,
 *                            the route replan, inventory and hands
 *   [SECTION] frame          botTick and its load spreading
 */
#include <math.h>
#include <string.h>

#include "assetcatalog.h"
#include "framesvc.h"
#include "game/bg.h"
#include "game/bmove.h"
#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/guntypes.h"
#include "game/mplayer.h"
#include "game/nav.h"
#include "game/pad.h"
#include "game/player_body.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "lib/libsvc.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "net.h"
#include "system.h"

#include "bot_local.h"

s32 g_BotUpdatesDisabled;
s32 s_BotSpawnFailsafeDone;

namespace {

constexpr f32 kTurn = 6.282185f;
constexpr f32 kHalf = 3.1415927f;
constexpr s32 kGraceFrames = 144;

f32 s_norm(f32 a)
{
	if (!isfinite(a)) {
		return 0;
	}
	a = fmodf(a, kTurn);
	if (a < 0) {
		a += kTurn;
	}
	return a < kTurn ? a : 0;
}

f32 s_wrapHalf(f32 a)
{
	a = s_norm(a);
	return a >= kHalf ? a - kTurn : a;
}

bool s_pastGrace(void)
{
	return g_Vars.lvframe60 > kGraceFrames;
}

void s_copyRooms(RoomNum *dst, const RoomNum *src)
{
	s32 n = 0;
	for (; n < 7 && src[n] != -1; n++) {
		dst[n] = src[n];
	}
	dst[n] = -1;
}

s32 s_slot(chrdata *chr)
{
	return chr->aibot ? chr->aibot->aibotnum : -1;
}

bool s_padsLoaded(void)
{
	return g_StageSetup.padfiledata != nullptr;
}

void s_voidRecovery(chrdata *chr)
{
	prop *p = chr->prop;
	RoomNum inrooms[21], above[21], best = -1;
	inrooms[0] = -1;
	bgFindRoomsByPos(&p->pos, inrooms, above, 20, &best);
	if (inrooms[0] == -1) {
		if (chr->floorroom >= 0) {
			p->rooms[0] = chr->floorroom;
			p->rooms[1] = -1;
			sysLogPrintf(LOG_NOTE, "MATCH-TRACE: bot room recovery (floorroom) slot=%d rooms[0]=%d", s_slot(chr),
				p->rooms[0]);
		} else {
			sysLogPrintf(LOG_WARNING, "SPAWN: bot slot=%d in void at (%.0f,%.0f,%.0f) — re-spawning", s_slot(chr),
				p->pos.x, p->pos.y, p->pos.z);
			botSpawn(chr, 0);
		}
		return;
	}
	s_copyRooms(p->rooms, inrooms);
	sysLogPrintf(LOG_NOTE, "MATCH-TRACE: bot room recovery slot=%d rooms[0]=%d from pos=(%.0f,%.0f,%.0f)", s_slot(chr),
		p->rooms[0], p->pos.x, p->pos.y, p->pos.z);
}

void s_stuckCheck(chrdata *chr)
{
	botstuckstate *s = &s_BotStuck[chr->aibot->aibotnum];
	prop *p = chr->prop;
	if (s->snapshot_frame == 0 && g_Vars.lvframe60 > 0) {
		s->snapshot[0] = p->pos.x, s->snapshot[1] = p->pos.y, s->snapshot[2] = p->pos.z;
		s->snapshot_frame = g_Vars.lvframe60;
	}
	if (g_Vars.lvframe60 - s->snapshot_frame < 180) {
		return;
	}
	if (chr->myaction < SIMGOAL_DECIDE || chr->myaction > SIMGOAL_HACK) {
		s->relocating = 0;
	} else if (s->relocating == 0) {
		const f32 dx = p->pos.x - s->snapshot[0], dz = p->pos.z - s->snapshot[2];
		if (dx * dx + dz * dz < 100.0f) {
			s32 n = 0;
			waypoint *wps = g_StageSetup.waypoints;
			while (wps && wps[n].padnum >= 0) {
				n++;
			}
			s32 bestnum = -1;
			f32 bestdist = 0;
			pad bestpad;
			for (s32 i = 0; i < 2 * n; i++) {
				const s32 num = (s32)(rngRandom() % (u32)n);
				pad pd;
				padUnpack(wps[num].padnum, PADFIELD_POS | PADFIELD_ROOM | PADFIELD_FLAGS, &pd);
				if (pd.room < 0 || (pd.flags & 0x2000)) {
					continue;
				}
				const f32 ex = pd.pos.x - p->pos.x, ez = pd.pos.z - p->pos.z;
				const f32 d = ex * ex + ez * ez;
				if (d > 90000.0f && d > bestdist) {
					bestdist = d, bestnum = num, bestpad = pd;
				}
			}
			if (bestnum >= 0) {
				RoomNum rooms[2] = {(RoomNum)bestpad.room, -1};
				chr->hidden |= 0x100000;
				chrMoveToPos(chr, &bestpad.pos, rooms, 0, 0);
				chr->damage += chr->maxdamage * 0.25f;
				s->relocating = 1;
				sysLogPrintf(LOG_NOTE, "STUCK: bot slot=%d chr=%p action=%d relocated to waypoint %d (%.0f,%.0f,%.0f) — penalty %.1f%%",
					chr->aibot->aibotnum, (void *)chr, chr->myaction, bestnum, bestpad.pos.x, bestpad.pos.y,
					bestpad.pos.z, 25.0);
			}
		} else {
			s->relocating = 0;
		}
	}
	s->snapshot[0] = p->pos.x, s->snapshot[1] = p->pos.y, s->snapshot[2] = p->pos.z;
	s->snapshot_frame = g_Vars.lvframe60;
}

void s_updateCheap(chrdata *chr)
{
	aibot *a = chr->aibot;
	a->cheap = 1;
	for (s32 i = 0; i < 8 && chr->prop->rooms[i] != -1; i++) {
		for (u32 pn = 0; pn < 8; pn++) {
			if (!g_Vars.players[pn]) {
				continue;
			}
			if (bgRoomIsOnPlayerScreen(chr->prop->rooms[i], pn) || bgRoomIsOnPlayerStandby(chr->prop->rooms[i], pn)) {
				a->cheap = 0;
				return;
			}
		}
	}
}

void s_blurDecay(chrdata *chr)
{
	if (chr->blurdrugamount <= 0) {
		return;
	}
	s32 amount = chr->blurdrugamount > 5000 ? 5000 : chr->blurdrugamount;
	amount -= (chr->blurnumtimesdied + 1) * g_Vars.lvupdate60;
	if (amount <= 0) {
		chr->blurdrugamount = 0;
		chr->blurnumtimesdied = 0;
	} else {
		chr->blurdrugamount = (s16)amount;
	}
}

f32 s_angleToPos(chrdata *chr, const coord *pos)
{
	return atan2f(pos->x - chr->prop->pos.x, pos->z - chr->prop->pos.z);
}

void s_face(chrdata *chr)
{
	aibot *a = chr->aibot;
	const f32 old = chrGetInverseTheta(chr);
	const bool dead = chrIsDead(chr) != 0;
	f32 wanted;
	if (dead || a->skrocket) {
		wanted = old;
	} else if (botIsAboutToAttack(chr, 0)) {
		prop *t = botLiveChrPropFromPropnum(chr->target);
		wanted = t ? s_angleToPos(chr, &t->pos) + a->extraangle : old;
	} else {
		wanted = chrGetRotY(chr);
		const bool recent = a->realignangleframe >= 0 && g_Vars.lvframe60 - a->realignangleframe < 60;
		const bool notmeat = botGetDifficulty(chr) != BOTDIFF_MEAT;
		if (chr->myaction == SIMGOAL_FOLLOW && recent && notmeat) {
			const s32 n = g_MpNumChrs < BOT_MAX_MPCHRS ? g_MpNumChrs : BOT_MAX_MPCHRS;
			chrdata *leader = a->followingplayernum >= 0 && a->followingplayernum < n
				? g_MpAllChrPtrs[a->followingplayernum]
				: nullptr;
			if (leader && leader->prop) {
				const f32 dx = leader->prop->pos.x - chr->prop->pos.x, dz = leader->prop->pos.z - chr->prop->pos.z;
				if (dx * dx + dz * dz < 300.0f * 300.0f) {
					wanted = chrGetInverseTheta(leader);
				}
			}
		} else if (chr->myaction == SIMGOAL_DEFEND && recent && notmeat) {
			wanted = a->defendholdrot;
		}
	}
	wanted = s_norm(wanted);
	if (chr->blurdrugamount > 0 && !dead && !a->skrocket) {
		wanted += sinf((f32)(g_Vars.lvframe60 % 120) * 0.05235154f) * chr->blurdrugamount * 0.00031410926f;
	}
	const f32 step = g_Vars.lvupdate60freal;
	const f32 limit = 0.06159005f * step;
	f32 diff = s_wrapHalf(wanted - old);
	if (diff > limit) {
		diff = limit;
	} else if (diff < -limit) {
		diff = -limit;
	}
	a->speedtheta = step > 0 ? s_wrapHalf(diff) / step * 16.23639f : 0;
	chrSetLookAngle(chr, s_norm(old + diff));
}

/* With no target or a melee weapon the aim rests; the aim solve towards a target comes with the character's attack
 * aiming. */
void s_aim(chrdata *chr)
{
	if (!botLiveChrPropFromPropnum(chr->target) || chr->aibot->ismeleeweapon) {
		chrResetAimEndProperties(chr);
	} else {
		func0f03e9f4(chr, chr->aibot->attackanimconfig, chrGetHeldProp(chr, 1) != nullptr,
			chrGetHeldProp(chr, 0) != nullptr, 1.0f);
	}
}

void s_movementInput(chrdata *chr)
{
	aibot *a = chr->aibot;
	if (chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD) {
		a->speedmultforwards = a->speedmultsideways = 0;
	} else if (chr->actiontype == ACT_GOPOS && !a->skrocket && !(chr->act_gopos.flags & 0x20)) {
		a->speedmultforwards = 1;
		a->speedmultsideways = 0;
	} else {
		a->speedmultforwards = a->speedmultsideways = 0;
		a->realignangleframe = g_Vars.lvframe60;
	}
}

/* The cloaking device by its charge (ammo type 20), then the RCP120's cloak by its ammunition, each with thresholds
 * from the simulant's mood. */
void s_cloaks(chrdata *chr)
{
	aibot *a = chr->aibot;
	const bool attacking = botIsAboutToAttack(chr, 1) != 0;
	const s32 charge = botactGetAmmoQuantityByType(a, 20, 0);
	if (charge > 0 && (attacking || chr->myaction == SIMGOAL_HACK)) {
		a->cloakdeviceenabled = 1;
	} else if (charge > 1200 + (s32)((a->random1 >> 5) % 1200)) {
		a->cloakdeviceenabled = 1;
	} else if (charge <= (s32)((a->random1 >> 17) % 1200)) {
		a->cloakdeviceenabled = 0;
	}
	if (a->cloakdeviceenabled || a->weaponnum != WEAPON_RCP120) {
		a->rcp120cloakenabled = 0;
		return;
	}
	const s32 q = botactGetAmmoQuantityByWeapon(a, WEAPON_RCP120, 0, 1);
	if (attacking) {
		if (q > 200 + (s32)((a->random1 >> 6) % 200)) {
			a->rcp120cloakenabled = 1;
		} else if (q <= 30 + (s32)((a->random1 >> 16) % 70)) {
			a->rcp120cloakenabled = 0;
		}
	} else {
		a->rcp120cloakenabled = q > 300 + (s32)((a->random1 >> 12) % 500);
	}
}

/* One simulant a frame (by match index) plans its route from the waypoint nearest its target to its own. */
void s_replan(chrdata *chr)
{
	aibot *a = chr->aibot;
	const s32 n = g_MpNumChrs < BOT_MAX_MPCHRS ? g_MpNumChrs : BOT_MAX_MPCHRS;
	const s32 me = mpPlayerGetIndex(chr);
	prop *t = botLiveChrPropFromPropnum(chr->target);
	if (n <= 0 || me < 0 || !t || me != g_Vars.lvframenum % n) {
		return;
	}
	waypoint *to = waypointFindClosestToPos(&t->pos, t->rooms);
	waypoint *from = waypointFindClosestToPos(&chr->prop->pos, chr->prop->rooms);
	if (!to || !from) {
		return;
	}
	const u32 seed = (u32)(((g_Vars.lvframe60 >> 9) * 16 + chr->chrnum) * 8);
	navSetSeed(seed, seed);
	waypoint *route[9];
	const s32 len = navFindRoute(to, from, route, 9);
	navSetSeed(0, 0);
	s32 count = 0;
	while (count < len && count < 8 && route[count]) {
		a->waypoints[count] = route[count];
		count++;
	}
	if (count < 8) {
		a->waypoints[count] = nullptr;
	}
	a->numwaystepstotarget = count;
}

} // namespace

extern "C" {

// [SECTION] movement

s32 botGuessCrouchPos(chrdata *chr)
{
	if (chr->height <= 90) {
		return 0;
	}
	return chr->height <= 135 ? 1 : 2;
}

s32 botIsDizzy(chrdata *chr)
{
	if (!chr || !chr->aibot) {
		return 0;
	}
	return chr->blurdrugamount >= g_BotDifficulties[botGetDifficulty(chr)].dizzyamount;
}

f32 botCalculateMaxSpeed(chrdata *chr)
{
	aibot *a = chr->aibot;
	if (!a) {
		return 1;
	}
	const f32 base = a->hasbriefcase || a->hascase ? -63.600006f : catalogGetBodyHeight(chr->bodynum) * 0.006289308f;
	f32 speed = 1 + base * 0.002830189f;
	static const f32 mults[6] = {5, 6.2f, 7.6f, 9.4f, 11.2f, 11.2f};
	const s32 type = botGetType(chr), diff = botGetDifficulty(chr);
	if (type == BOTTYPE_TURTLE) {
		speed *= 3.5f;
	} else if (type == BOTTYPE_SPEED) {
		speed *= 14;
	} else {
		speed *= diff < 6 ? mults[diff] : 7.6f;
	}
	if ((chr->hidden & 0x40000) && speed > 7.5f) {
		speed = 7.5f;
	}
	const s32 crouch = botGuessCrouchPos(chr);
	if (crouch == 0) {
		speed *= 0.35f;
	} else if (crouch == 1) {
		speed *= 0.5f;
	} else if (chr->actiontype == ACT_GOPOS && chr->act_gopos.curindex < 6
			&& chr->act_gopos.waypoints[chr->act_gopos.curindex] == nullptr) {
		const f32 dx = chr->act_gopos.endpos.x - chr->prop->pos.x, dz = chr->act_gopos.endpos.z - chr->prop->pos.z;
		if (dx * dx + dz * dz < 200.0f * 200.0f) {
			speed *= 0.5f;
		}
	}
	return speed;
}

void bot0f1921f8(chrdata *chr, f32 *move, s32 numupdates, f32 timefactor)
{
	move[0] = move[1] = 0;
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !s_pastGrace() || numupdates <= 0) {
		return;
	}
	const f32 s = botCalculateMaxSpeed(chr), r = chrGetRotY(chr);
	const f32 sn = sinf(r), cs = cosf(r);
	for (s32 i = 0; i < numupdates; i++) {
		a->moveratex = a->speedmultsideways * s * cs + a->speedmultforwards * s * sn + 0.945f * a->moveratex;
		a->moveratey = -a->speedmultsideways * s * sn + a->speedmultforwards * s * cs + 0.945f * a->moveratey;
		const f32 k = timefactor * 0.055000007f / numupdates;
		move[0] += k * a->moveratex;
		move[1] += k * a->moveratey;
	}
}

/* Off screen is the prop's on-screen bits of this and the last frame both clear. */
static bool s_offScreen(const chrdata *chr)
{
	return chr->prop && chr->prop->flags <= 0x3f;
}

/* A slowed simulant (after a rescue from the void) or one on a ladder off screen moves in steps of at most 16
 * 240ths, so that a long frame does not carry it through a wall or off the ladder. */
void botTickMovementState(chrdata *chr, s32 *lvupdate240, f32 *lvupdate60f, f32 *lvupdate60freal)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || *lvupdate240 <= 0) {
		return;
	}
	bool cap = false;
	if (a->forceslowupdates) {
		if (!s_offScreen(chr)) {
			a->forceslowupdates = 0;
		} else {
			a->forceslowupdates--;
			cap = *lvupdate240 > 24;
		}
	} else {
		cap = chr->onladder && s_offScreen(chr) && *lvupdate240 > 24;
	}
	if (cap) {
		*lvupdate240 = 16;
		*lvupdate60f = 4;
		*lvupdate60freal = 4;
	}
}

void botApplyShotKnockback(chrdata *chr, coord *pos, f32 lvupdate60freal)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a) {
		return;
	}
	bmove0f0cb904(&a->shotspeed);
	const f32 k = g_HeadAnims[1].translateperframe * lvupdate60freal * 0.5f;
	pos->x += a->shotspeed.x * k;
	pos->z += a->shotspeed.z * k;
}

/* Off screen, with no slowing under way and a real step, a simulant over the void (ground below -100,000) is put
 * back at its prop and slowed for ten updates instead of falling. */
s32 botRescueFromVoid(chrdata *chr, f32 ground, coord *pos, RoomNum *rooms)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !chr->prop || ground >= -100000 || a->forceslowupdates || g_Vars.lvupdate240 <= 4 || !s_offScreen(chr)) {
		return 0;
	}
	*pos = chr->prop->pos;
	roomsCopy(chr->prop->rooms, rooms);
	a->forceslowupdates = 10;
	return 1;
}

s32 botApplyMovement(chrdata *chr)
{
	if (!chr || !chr->aibot || !chr->model) {
		return 0;
	}
	aibot *a = chr->aibot;
	const f32 facing = chrGetInverseTheta(chr);
	f32 angle = s_norm(facing - chrGetRotY(chr));
	const f32 sn = sinf(angle), cs = cosf(angle);
	const f32 side = a->speedmultforwards * sn + a->speedmultsideways * cs;
	const f32 fwd = a->speedmultforwards * cs - a->speedmultsideways * sn;
	playerChooseThirdPersonAnimation(chr, botGuessCrouchPos(chr), side, fwd, a->speedtheta, &a->angleoffset,
		&a->attackanimconfig);
	chrSetRotY(chr, s_norm(facing - a->angleoffset));
	return 1;
}

// [SECTION] decision tick

void botScheduleReload(chrdata *chr, s32 handnum)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || handnum < 0 || handnum > 1) {
		return;
	}
	const aibotweaponpreference *pref = botWeaponPref(a->weaponnum);
	s32 t = pref ? pref->reloaddelay * 60 : 0;
	if (pref && pref->allowpartialreloaddelay) {
		const s32 clip = botactGetClipCapacityByFunction(a->weaponnum, a->gunfunc);
		if (clip > 0) {
			t = t * (clip - a->loadedammo[handnum]) / clip;
		}
	}
	// No delay: the countdown would never run (it only falls while above 0), so the hand reloads now.
	if (t <= 0) {
		botactReload(chr, handnum, 1);
		return;
	}
	a->timeuntilreload60[handnum] = (s16)t;
}

void botTickUnpaused(chrdata *chr)
{
	aibot *a = chr ? chr->aibot : nullptr;
	if (!a || !a->config || (g_NetMode == 2 && !g_NetLocalBotAuthority) || chrIsDead(chr)) {
		return;
	}
	const s32 step = g_Vars.lvupdate60;

	// Mood: a new pair of draws every 30 s to 4 min.
	a->random2ttl60 -= step;
	if (a->random2ttl60 < 0) {
		a->random2ttl60 = 1800 + (s32)(rngRandom() % 14400);
		a->random2 = rngRandom();
		a->randomfrac = (f32)rngRandom() * 2.3283064e-10f;
	}

	botJumpTickEval(chr);

	// Reloads: a running countdown, else an empty hand or a half-empty one when nothing was seen for two seconds.
	for (s32 h = 0; h < 2; h++) {
		if (a->timeuntilreload60[h] > 0) {
			a->timeuntilreload60[h] = (s16)(a->timeuntilreload60[h] - step);
			if (a->timeuntilreload60[h] <= 0) {
				botactReload(chr, h, 1);
			}
		} else if (!botactIsWeaponThrowable(a->weaponnum, a->gunfunc)) {
			const s32 clip = botactGetClipCapacityByFunction(a->weaponnum, a->gunfunc);
			const bool unseen = a->lastseenanytarget60 < 0 || g_Vars.lvframe60 - a->lastseenanytarget60 > 120;
			// Less than half a clip: 3 of 7 counts.
			if ((a->loadedammo[h] <= 0 && clip > 0) || (a->loadedammo[h] * 2 < clip && unseen)) {
				botScheduleReload(chr, h);
			}
		}
	}

	// Weapon change.
	if (a->changeguntimer60 > 0) {
		a->changeguntimer60 -= step;
		if (a->changeguntimer60 <= 0) {
			invitem *item = botinvGetItem(chr, a->weaponnum);
			if (item && botactGetWeaponModel(a->weaponnum) >= 0) {
				botEquipHand(chr, 0);
				botactReload(chr, 0, 0);
				if (item->type == INVITEMTYPE_DUAL) {
					botEquipHand(chr, 1);
					botactReload(chr, 1, 0);
				}
			} else {
				a->weaponnum = WEAPON_UNARMED;
				a->gunfunc = 0;
				a->ismeleeweapon = 1;
			}
			a->throwtimer60 = 0;
			a->punchtimer60[0] = a->punchtimer60[1] = 0;
			botSetHeldFunction(chr);
		}
	}
	if (a->weaponnum == WEAPON_LASER) {
		a->loadedammo[0] = 999;
	}

	s_cloaks(chr);

	// A Kaze that sees its target and is not attacking it decides again.
	if (botGetType(chr) == BOTTYPE_KAZE && a->targetinsight && botLiveChrPropFromPropnum(chr->target)
			&& chr->myaction != SIMGOAL_ATTACK) {
		a->forcemainloop = 1;
	}

	botChooseTeamCommand(chr);
	if (chr->myaction == SIMGOAL_DECIDE || a->forcemainloop) {
		botChooseGoal(chr);
	}
	botCheckGoal(chr);
	botChooseGeneralTarget(chr);
	s_replan(chr);
	botinvTick(chr);
	botTickHands(chr);
}

// [SECTION] frame

s32 botShouldTickAI(chrdata *chr)
{
	const s32 num = chr && chr->aibot ? chr->aibot->aibotnum : -1;
	if (num < 0 || g_BotCount <= 8) {
		return 1;
	}
	const s32 groups = g_BotCount <= 16 ? 2 : g_BotCount <= 24 ? 3 : 4;
	const s32 frame = g_Vars.lvframe60 < 0 ? 0 : g_Vars.lvframe60;
	return num % groups == frame % groups;
}

void botToggleUpdatesDisabled(void)
{
	g_BotUpdatesDisabled = !g_BotUpdatesDisabled;
	sysLogPrintf(LOG_NOTE, "BOT: updates %s", g_BotUpdatesDisabled ? "DISABLED (F6 to resume)" : "enabled");
}

s32 botGetUpdatesDisabled(void)
{
	return g_BotUpdatesDisabled;
}

s32 botTick(prop *prop)
{
	chrdata *chr = prop ? prop->chr : nullptr;
	if (!chr || !chr->aibot) {
		return 0;
	}
	aibot *a = chr->aibot;
	if (!a->config || !a->ammoheld) {
		// A record without configuration or reserves is no simulant: tick it as a character.
		return chrTick(prop);
	}
	if (g_NetPendingBotAuthority && s_padsLoaded() && g_NumSpawnPoints > 0) {
		g_NetLocalBotAuthority = 1;
		g_NetPendingBotAuthority = 0;
		sysLogPrintf(LOG_NOTE, "NET: bot authority activated — stage ready (spawns=%d)", g_NumSpawnPoints);
		// The server's resync may reach us before the hand-over or after it: when first, it places the simulants
		// without spawning them here (no reset, no life state), and the failsafe below, which looks for unplaced
		// ones, then never runs. Spawning them here either way gives one course.
		botSpawnAll();
		for (s32 i = 0; i < g_BotCount && i < BOT_MAX; i++) {
			chrdata *b = g_MpBotChrPtrs[i];
			if (b && b->prop && b->prop->rooms[0] == -1) {
				botSpawn(b, 0);
			}
		}
		s_BotSpawnFailsafeDone = 1;
	}
	if (g_NetMode == 2 && !g_NetLocalBotAuthority) {
		return 0;
	}
	if (g_Vars.lvframe60 == 0) {
		s_BotSpawnFailsafeDone = 0;
	}
	if (!s_BotSpawnFailsafeDone && g_Vars.lvupdate240 != 0 && prop->rooms[0] == -1 && s_padsLoaded()) {
		s_BotSpawnFailsafeDone = 1;
		sysLogPrintf(LOG_WARNING, "SPAWN: botSpawnAll failsafe — bots allocated but not spawned (rooms[0]==-1, spawns=%d)",
			g_NumSpawnPoints);
		botSpawnAll();
		for (s32 i = 0; i < g_BotCount && i < BOT_MAX; i++) {
			chrdata *b = g_MpBotChrPtrs[i];
			if (b && b->prop && b->prop->rooms[0] == -1) {
				sysLogPrintf(LOG_WARNING, "SPAWN: failsafe re-spawn bot %d (rooms still -1)", i);
				botSpawn(b, 0);
			}
		}
	}
	if (!chrIsDead(chr) && prop->rooms[0] == -1) {
		s_voidRecovery(chr);
	}
	if (g_BotUpdatesDisabled) {
		a->speedmultforwards = a->speedmultsideways = 0;
		return chrTick(prop);
	}
	const bool running = g_Vars.lvupdate240 != 0 && s_pastGrace();
	if (running) {
		if (botShouldTickAI(chr)) {
			botTickUnpaused(chr);
		}
		if (!chrIsDead(chr) && a->aibotnum >= 0 && a->aibotnum < BOT_MAX) {
			s_stuckCheck(chr);
		}
		s_updateCheap(chr);
		s_blurDecay(chr);
		s_face(chr);
		s_aim(chr);
		s_movementInput(chr);
	}
	botApplyMovement(chr);
	const s32 result = chrTick(prop);
	if (running) {
		scenarioTickChr(chr);
		if (!chrIsDead(chr)) {
			botCheckPickups(chr);
		}
	}
	return result;
}

} // extern "C"
