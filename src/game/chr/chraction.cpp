/*
 * The action state machine: one AI-and-action step per character per frame
 * (chraTick), the per-frame pass over the background characters and the
 * corpse census (chraTickBg), and the queries that tell AI commands whether
 * a character can take a new order.
 *
 * chraTick runs, in order: the validity check, the stack guard, the
 * zero-time check, ACT_INIT's first stand, the timers, the client-side
 * suppression, the sleep throttle, the AI list, the aim, dark-room and
 * player-dead triggers, the action's tick, the stack watermark and the
 * footstep check. Random draws happen only inside the actions and the
 * census, in the order the census walks the slots.
 *
 * The stack guard measures depth as the distance from the top of the main
 * thread's stack (recorded once by chrTickStackInit) to the current frame
 * address; a tick with less than 512 KiB left is skipped for the frame.
 *
 * Index:
 *   [SECTION] stack guard
 *   [SECTION] chraTick
 *   [SECTION] chraTickBg and the corpse census
 *   [SECTION] queries and cutscenes
 */
#include "chraction_local.h"
#include "crash.h"
#include "framesvc.h"
#include "game/bot.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/debug.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/roomlight.h"
#include "lib/ailist.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "system.h"

/* Set by the network layer; the weak zero stands in where it is not linked. */
extern "C" __attribute__((weak)) u8 g_NetGameMode;

s32 g_NumChrsWithPlayerTarget;
s32 g_NumChrsSeenPlayer;
s32 g_NumChrsSeenPlayerRecently;
s32 g_DrZudedoDyingTimer = 10;
u32 g_ChrTickStackDepthOverride;

namespace {

constexpr u32 STACK_SKIP_LIMIT = 0x80000; // 512 KiB
constexpr s32 NETMODE_CLIENT = 2;
constexpr s32 CENSUS_SPAWNED = 10;
constexpr s32 CENSUS_ONSCREEN = 2;
constexpr s32 CENSUS_OFFSCREEN = 5;

s32 s_npcAiSuppressed;

bool s_isRunningList(chrdata *chr, s16 listid)
{
	return chr->ailist && chr->ailist == ailistFindById(listid);
}

bool s_countsDead(chrdata *chr)
{
	return chr->actiontype == ACT_DEAD
			|| (chr->actiontype == ACT_DRUGGEDKO && !(chr->chrflags & CHRC_KOCOUNTSALIVE));
}

/* Adds chr to a list of `places` entries; when that fills it, one of them chosen at random is handed
 * back (the new one included) and the new one takes its place. Null while there is room. */
chrdata *s_censusAdd(chrdata **list, s32 *count, s32 places, chrdata *chr)
{
	if (*count < places - 1) {
		list[(*count)++] = chr;
		return nullptr;
	}
	const s32 index = (s32)(rngRandom() % (u32)places);
	chrdata *chosen = index == places - 1 ? chr : list[index];
	if (index < places - 1) {
		list[index] = chr;
	}
	return chosen;
}

void s_tickAction(chrdata *chr)
{
	if (playerAnyCutsceneInProgress()) {
		if (chr->actiontype == ACT_ANIM) {
			chrTickAnim(chr);
		} else if (chr->actiontype == ACT_PATROL) {
			chrTickPatrol(chr);
		}
		return;
	}

	switch (chr->actiontype) {
	case ACT_STAND: chrTickStand(chr); break;
	case ACT_KNEEL: chrTickKneel(chr); break;
	case ACT_ANIM: chrTickAnim(chr); break;
	case ACT_DIE: chrTickDie(chr); break;
	case ACT_DEAD: chrTickDead(chr); break;
	case ACT_ARGH: chrTickArgh(chr); break;
	case ACT_PREARGH: chrTickPreArgh(chr); break;
	case ACT_ATTACK: chrTickAttack(chr); break;
	case ACT_ATTACKWALK: chrTickAttackWalk(chr); break;
	case ACT_ATTACKROLL: chrTickAttackRoll(chr); break;
	case ACT_SIDESTEP: chrTickSidestep(chr); break;
	case ACT_JUMPOUT: chrTickJumpOut(chr); break;
	case ACT_RUNPOS: chrTickRunPos(chr); break;
	case ACT_PATROL: chrTickPatrol(chr); break;
	case ACT_GOPOS: chrTickGoPos(chr); break;
	case ACT_SURRENDER: chrTickSurrender(chr); break;
	case ACT_SURPRISED: chrTickSurprised(chr); break;
	case ACT_STARTALARM: chrTickStartAlarm(chr); break;
	case ACT_THROWGRENADE: chrTickThrowGrenade(chr); break;
	case ACT_TEST: chrTickTest(chr); break;
	case ACT_DRUGGEDDROP: chrTickDruggedDrop(chr); break;
	case ACT_DRUGGEDKO: chrTickDruggedKo(chr); break;
	case ACT_DRUGGEDCOMINGUP: chrTickDruggedComingUp(chr); break;
	case ACT_ATTACKAMOUNT: chrTickAttackAmount(chr); break;
	case ACT_ROBOTATTACK: chrTickRobotAttack(chr); break;
	case ACT_SKJUMP: chrTickSkJump(chr); break;
	default: break;
	}
}

/* Whether any player other than the current one is alive; the current player is restored. */
bool s_anyOtherPlayerAlive()
{
	s32 numplayers = 0;
	for (player *p : g_Vars.players) {
		numplayers += p != nullptr;
	}
	if (numplayers <= 1) {
		return false;
	}
	const s32 prev = g_Vars.currentplayernum;
	bool alive = false;
	for (s32 i = 0; i < 8 && !alive; i++) {
		if (i == prev || !g_Vars.players[i]) {
			continue;
		}
		setCurrentPlayerNum(i);
		alive = g_Vars.currentplayer && !g_Vars.currentplayer->isdead;
	}
	setCurrentPlayerNum(prev);
	return alive;
}

} // namespace

extern "C" {

// [SECTION] stack guard

u32 chrTickStackDepth(void)
{
	if (!g_ChrTickStackBase) {
		return 0;
	}
	if (g_ChrTickStackDepthOverride) {
		return g_ChrTickStackDepthOverride;
	}
	const uintptr_t here = (uintptr_t)__builtin_frame_address(0);
	return here < g_ChrTickStackBase ? (u32)(g_ChrTickStackBase - here) : 0;
}

// [SECTION] chraTick

/* The simulant's own timer runs in 60ths beside the character's. */
void chrAibotAddTimer(chrdata *chr, s32 lvupdate60)
{
	if (chr && chr->aibot) {
		chr->aibot->unk030 += (u32)lvupdate60;
	}
}

/* The smoke harness's (weak: not every program has it). */
s32 smokeHarnessIsActive(void) __attribute__((weak));

/* While the smoke harness runs, a line per character every 60 stage sixtieths for the checks of a run's story. */
static void chraTrace(chrdata *chr)
{
	if (!smokeHarnessIsActive || !smokeHarnessIsActive() || !chr->prop) {
		return;
	}
	const s32 now = g_Vars.lvframe60;
	if (now / 60 == (now - g_Vars.lvupdate60) / 60) {
		return;
	}
	const coord *pos = &chr->prop->pos;
	sysLogPrintf(LOG_VERBOSE,
			"CHR.TRACE: smoke frame60=%d chr=%d act=%d pos=(%.1f,%.1f,%.1f) target=%d seen60=%d cover=%d dmg=%.2f/%.2f "
			"flinch=%d",
			now, chr->chrnum, chr->actiontype, pos->x, pos->y, pos->z, chr->target, chr->lastseetarget60, chr->cover,
			chr->damage, chr->maxdamage, chr->flinchcnt);
}

void chraTick(chrdata *chr)
{
	if (!chr || !chrPtrIsValid(chr)) {
		sysLogPrintf(LOG_WARNING, "CHR.GUARD: chraTick entry invalid chr=%p frame=%d last_idx=%d", (void *)chr,
				g_Vars.lvframe60, g_ChrLastTickedIndex);
		return;
	}

	const u32 stacksize = g_ChrTickStackSize;
	if (g_ChrTickStackBase && stacksize) {
		const u32 used = chrTickStackDepth();
		const u32 remaining = used >= stacksize ? 0 : stacksize - used;
		if (remaining < STACK_SKIP_LIMIT) {
			sysLogPrintf(LOG_WARNING,
					"FIX-A.1: chraTick SKIPPED chr=%p chrnum=%d slot=%d \xe2\x80\x94 stack remaining=%u bytes "
					"(used=%u, limit=%u) frame=%d",
					(void *)chr, chr->chrnum, g_ChrLastTickedIndex, remaining, used, STACK_SKIP_LIMIT,
					g_Vars.lvframe60);
			return;
		}
	}

	if (g_Vars.lvupdate240 < 1) {
		return;
	}

	if (chr->actiontype == ACT_INIT) {
		chr->chrflags |= CHRC_SNAPGROUND;
		func0f02e9a0(chr, 0);
		chr->sleep = 0;
	}

	if (chr->race == RACE_DRZUDEDO) {
		g_DrZudedoDyingTimer += g_Vars.lvupdate60;
	}

	chr->soundtimer += g_Vars.lvupdate60;
	chr->talktimer += g_Vars.lvupdate60;
	if (chr->aibot) {
		chrAibotAddTimer(chr, g_Vars.lvupdate60);
	}
	if (chr->hidden & CHRH_TIMERON) {
		chr->timer60 += g_Vars.lvupdate60;
	}

	chraTrace(chr);

	// A client of a co-operative game gets its guards' state from the server.
	if (g_NetMode == NETMODE_CLIENT && (g_NetGameMode == 1 || g_NetGameMode == 2) && !chr->aibot) {
		if (!s_npcAiSuppressed) {
			s_npcAiSuppressed = 1;
			sysLogPrintf(LOG_NOTE, "NET: NPC AI suppressed on client (server-authoritative)");
		}
		return;
	}

	chr->sleep = (s8)(chr->sleep - g_Vars.lvupdate60);
	if (chr->sleep >= 0 && !(chr->chrflags & CHRC_ALWAYSTICK) && chr->alertness <= 64
			&& !(chr->aibot && (chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD))) {
		footstepCheckMagic(chr);
		return;
	}
	chr->sleep = 0;

	bool footsteps = chr->race == RACE_HUMAN || chr->race == RACE_ZOZEVO;

	chraiExecute(chr, PROPTYPE_CHR);

	if (!chrPtrIsValid(chr)) {
		sysLogPrintf(LOG_WARNING,
				"CHRCRASH: chr corrupted after chraiExecute! chr=%p canary=%p frame=%d slots=%p..%p bgchrs=%p..%p",
				(void *)chr, (void *)chr, g_Vars.lvframe60, (void *)g_ChrSlots, (void *)(g_ChrSlots + g_NumChrSlots),
				(void *)g_BgChrs, (void *)(g_BgChrs + g_NumBgChrs));
		return;
	}

	if (chr->prop) {
		if (chr->aimtesttimer60 <= 0) {
			chr->aimtesttimer60 = 30;
			if (chr->aishootingatmelist >= 0 && !s_isRunningList(chr, chr->aishootingatmelist)
					&& chrIsTargetAimingAtMe(chr)) {
				chr->chrflags |= CHRC_AIMEDAT;
			}
		} else {
			chr->aimtesttimer60 = (s8)(chr->aimtesttimer60 - g_Vars.lvupdate60);
		}

		if (chr->aidarkroomlist >= 0 && chr->prop->rooms[0] >= 0
				&& roomGetSettledLocalBrightness(chr->prop->rooms[0]) <= 24
				&& !s_isRunningList(chr, chr->aidarkroomlist)) {
			chr->darkroomthing = 1;
		}

		if (chr->aiplayerdeadlist >= 0 && g_Vars.currentplayer && g_Vars.currentplayer->isdead
				&& !s_anyOtherPlayerAlive() && !s_isRunningList(chr, chr->aiplayerdeadlist)) {
			chr->playerdeadthing = 1;
		}
	}

	if (chr->race == RACE_ROBOT) {
		robotSetMuzzleFlash(chr, 0, 0);
		robotSetMuzzleFlash(chr, 1, 0);
	}

	if (chr->prop) {
		if (chr->actiontype == ACT_PATROL) {
			footsteps = false;
		}
		s_tickAction(chr);
	}

	if (!chrPtrIsValid(chr)) {
		sysLogPrintf(LOG_WARNING, "CHRCRASH: chr corrupted after action tick! chr=%p canary=%p action=%d frame=%d",
				(void *)chr, (void *)chr, -1, g_Vars.lvframe60);
		return;
	}

	if (g_ChrTickStackBase && stacksize) {
		const u32 used = chrTickStackDepth();
		if (used > g_ChrTickMaxStackUsed) {
			g_ChrTickMaxStackUsed = used;
		}
		if (used > stacksize / 2) {
			sysLogPrintf(LOG_WARNING,
					"FIX-A.4: chr stack watermark HIGH \xe2\x80\x94 chrnum=%d slot=%d action=%d used=%u/%u bytes "
					"(%u%%) frame=%d",
					chr->chrnum, g_ChrLastTickedIndex, chr->actiontype, used, stacksize,
					(u32)((u64)used * 100 / stacksize), g_Vars.lvframe60);
		}
	}

	chr->hidden &= ~CHRH_TICKONCE;
	chr->hidden2 &= ~CHRH2_ANIMATED;
	if (footsteps) {
		footstepCheckDefault(chr);
	}
}

// [SECTION] chraTickBg and the corpse census

void chraTickBg(void)
{
	g_NumChrsWithPlayerTarget = 0;
	g_NumChrsSeenPlayer = 0;
	g_NumChrsSeenPlayerRecently = 0;
	g_NumChrsSeenPlayerRecently2 = 0;

	if (!g_Vars.normmplayerisrunning) {
		for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
			chrdata *chr = &g_ChrSlots[i];
			if (!chr->model || !chr->prop || chrIsDead(chr)) {
				continue;
			}
			prop *target = chrGetTargetProp(chr);
			if (!target || !target->chr) {
				continue;
			}
			bool counts = false;
			if (target->type == PROPTYPE_PLAYER && chrCompareTeams(chr, target->chr, 2)) {
				counts = g_Vars.antiplayernum < 0 || (g_Vars.varek && target == g_Vars.varek->prop);
			}
			if (target->chr->race == RACE_EYESPY) {
				counts = true;
			}
			if (!counts) {
				continue;
			}
			g_NumChrsWithPlayerTarget++;
			const s32 seen = chr->lastseetarget60 > chr->lastvisibletarget60 ? chr->lastseetarget60
					: chr->lastvisibletarget60;
			if (seen) {
				g_NumChrsSeenPlayer++;
				if (g_Vars.lvframe60 - seen < 240) {
					g_NumChrsSeenPlayerRecently++;
					g_NumChrsSeenPlayerRecently2++;
				}
			}
		}
	}

	debugDangerousProps();

	if (g_Vars.autocutnum >= 0) {
		cutsceneStart((u32)(g_Vars.autocutnum + 0xc00));
		g_Vars.autocutnum = -1;
		g_Vars.autocutplaying = 1;
	}

	// Every frame: the values are kept and formatted only when the ring is read.
	crashBreadcrumbPushValues("CHRTICKBG frame=%d bg=%d slots=%d alive_on_screen=prev", g_Vars.lvframe60, g_NumBgChrs,
			g_NumChrSlots, 0, 0);

	for (s32 i = 0; g_BgChrs && i < g_NumBgChrs; i++) {
		if (!g_Vars.autocutplaying || (g_BgChrs[i].hidden2 & CHRH2_CUTSCENETICK)) {
			chraTick(&g_BgChrs[i]);
		}
	}

	s32 aliveonscreen = 0;
	s32 deadonscreen = 0;
	chrdata *spawned[CENSUS_SPAWNED];
	s32 numspawned = 0;

	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!chr->model || !chr->prop) {
			continue;
		}
		const bool onscreen = (chr->prop->flags & 0x80) != 0;
		if (chr->actiontype != ACT_DEAD && chr->actiontype != ACT_DRUGGEDKO) {
			aliveonscreen += onscreen;
		}
		if (!s_countsDead(chr)) {
			continue;
		}
		deadonscreen += onscreen;
		if (chr->hidden2 & CHRH2_SPAWNED) {
			chrdata *fade = s_censusAdd(spawned, &numspawned, CENSUS_SPAWNED, chr);
			if (fade) {
				chrFadeCorpse(fade);
			}
		}
	}

	s32 allowed = 5 - aliveonscreen;
	if (g_Vars.lvupdate60 > 6) {
		allowed -= g_Vars.lvupdate60 - 6;
	}
	if (allowed < 0) {
		allowed = 0;
	}
	if (deadonscreen == 0) {
		return;
	}

	chrdata *onlist[CENSUS_ONSCREEN];
	chrdata *offlist[CENSUS_OFFSCREEN];
	s32 numon = 0, numoff = 0, count = 0;

	for (s32 i = 0; g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!chr->model || !s_countsDead(chr) || (chr->actiontype == ACT_DRUGGEDKO && !chr->prop)) {
			continue;
		}
		const bool onscreen = chr->prop && (chr->prop->flags & 0x80);
		if (onscreen) {
			if (chr->act_dead.fadetimer60 >= 0 || chr->act_dead.fadenow) {
				continue;
			}
			if (count + 1 > allowed || chr->aibot) {
				chrFadeCorpse(chr);
				continue;
			}
			count++;
			if (!chr->act_dead.fadewheninvis) {
				chrdata *fade = s_censusAdd(onlist, &numon, CENSUS_ONSCREEN, chr);
				if (fade) {
					chrFadeCorpseWhenOffScreen(fade);
				}
			}
		} else if (!chr->act_dead.fadewheninvis) {
			chrdata *fade = s_censusAdd(offlist, &numoff, CENSUS_OFFSCREEN, chr);
			if (fade) {
				if (fade->actiontype != ACT_DEAD) {
					chrBeginDead(fade);
				}
				chrFadeCorpseWhenOffScreen(fade);
			}
		}
	}
}

// [SECTION] queries and cutscenes

s32 chrIsReadyForOrders(chrdata *chr)
{
	if (chr->onladder) {
		return 0;
	}
	switch (chr->actiontype) {
	case ACT_DIE:
	case ACT_DEAD:
	case ACT_PREARGH:
	case ACT_DRUGGEDDROP:
	case ACT_DRUGGEDKO:
	case ACT_DRUGGEDCOMINGUP:
		return 0;
	case ACT_ARGH:
		return (chr->chrflags & 0x200) != 0;
	case ACT_ROBOTATTACK:
		return chrRobotAttackIsFinished(chr);
	default:
		return 1;
	}
}

s32 chrIsStopped(chrdata *chr)
{
	if (chr->model) {
		const s16 animnum = modelGetAnimNum(chr->model);
		if (animnum == ANIM_SNIPING_GETDOWN || animnum == ANIM_SNIPING_GETUP) {
			return 0;
		}
		if (animnum == ANIM_SNIPING_ONGROUND) {
			s32 numshots, maxshots;
			chrAttackGetShots(chr, &numshots, &maxshots);
			if (numshots >= maxshots) {
				chrStopFiring(chr);
				return 1;
			}
		}
	}

	switch (chr->actiontype) {
	case ACT_ROBOTATTACK:
		return chrRobotAttackIsFinished(chr);
	case ACT_ATTACKAMOUNT: {
		s32 numshots, maxshots;
		chrAttackGetShots(chr, &numshots, &maxshots);
		return numshots >= maxshots;
	}
	case ACT_STAND:
		return chr->act_stand.prestand == 0 && chr->act_stand.reaim == 0 && chr->act_stand.turning != 1;
	case ACT_ANIM: {
		if (chr->act_anim.completed) {
			return 1;
		}
		if (!chr->model) {
			return 0;
		}
		const f32 frame = modelGetCurAnimFrame(chr->model);
		if (modelGetAnimSpeed(chr->model) >= 0) {
			return frame >= modelGetAnimEndFrame(chr->model);
		}
		return frame <= 0;
	}
	case ACT_PATROL:
		return 1;
	default:
		return 0;
	}
}

void cutsceneStart(u32 ailistid)
{
	g_CutsceneFrameOverrun240 = 0;
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->cutscene.skiprequested = 0;
		g_Vars.currentplayer->cutscene.curanimframe60 = 0;
	}
	for (prop *p = g_Vars.activeprops; p; p = p->next) {
		propResetUpdateBookkeeping(p);
	}
	if (g_BgChrs && g_NumBgChrs > 0) {
		chrdata *spare = &g_BgChrs[g_NumBgChrs - 1];
		spare->ailist = ailistFindById((s32)ailistid);
		spare->aioffset = 0;
		spare->aireturnlist = -1;
	}
}

} // extern "C"
