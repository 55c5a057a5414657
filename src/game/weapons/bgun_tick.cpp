/*
 * The per-frame weapon tick of the current player and its two hands' state
 * machines: trigger routing between the hands, the sub-stepped hand tick,
 * and the idle, automatic-switch, empty-attack and function-change states.
 * The attack, weapon change and reload states live in their own files.
 *
 * A state that changes state in the middle of a frame hands back the time
 * it did not use so the new state runs in the same frame; the hand tick
 * caps a frame at 21 sub-steps so two states handing time to each other
 * cannot hang it.
 *
 * [SECTION] helpers
 * [SECTION] the weapon tick
 * [SECTION] the hand tick and state entry
 * [SECTION] ammunition tests
 * [SECTION] idle, automatic switch, empty attack, function change
 * [SECTION] queries
 */
#include "game/bgun.h"

#include <string.h>

#include "bootsvc.h"
#include "framesvc.h"
#include "game/chr.h"
#include "game/inv.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "system.h"
#include "activemenu_local.h"
#include "bgun_local.h"
#include "bgun_tick_local.h"

namespace {

constexpr s32 k_MaxSubSteps = 21;
constexpr s32 k_TickModeCutscene = 6;
constexpr s32 k_SfxFireEmpty = 32850;
constexpr s32 k_SfxHitWater = 32896;

player *s_player(void)
{
	return g_Vars.currentplayer;
}

/* Which hands' free results were logged last (the log names only changes). */
s32 s_canFreeLogged[2] = {-1, -1};

/*
 * Whether the hand's function has nothing to attack with: none at all, an empty graph (a slot without that function)
 * or a function of kind none. Such an attack would end the moment it began and start again every sub-step.
 */
bool s_functionIsEmpty(hand *h)
{
	const struct weaponfunc *func = gsetGetWeaponFunction(&h->gset);
	const weapon_graph_held_function_t *held = bgunGetHeldGraph(&h->gset);
	if (held && held->opcode == WEAPON_GRAPH_OP_FUNCTION_EMPTY) {
		return true;
	}
	// Only the low byte of the type is the kind: 0x0100 masks to 0 and counts as empty, 0x0203
	// masks to 3 and does not.
	return !func || (bgunGetFunctionTypeFromGraph(func, held) & 0xff) == 0;
}

} // namespace

extern "C" {

// [SECTION] helpers

bool bgunIsPlayer0(void)
{
	return g_Vars.currentplayer && g_Vars.currentplayernum == 0;
}

// A pitch of 0 or less posts no pitch event, so -1 plays the sound as it is.
void bgunPlayPitched(s32 sound, f32 pitch)
{
	struct sndstate *state = sndStart(0, (s16)sound, nullptr, -1, -1, -1.0f, -1, -1);
	if (pitch > 0.0f) {
		s32 bits;
		// The event carries an integer, so the float's bit pattern is copied, not its value: 1.5
		// travels as 0x3fc00000 and not as 1.
		memcpy(&bits, &pitch, sizeof(bits));
		audioPostEvent(state, 16, bits);
	}
}

struct weaponfunc *bgunHandFunction(const struct hand *hand, s32 funcnum)
{
	return weaponGetFunctionById(hand->gset.weaponnum, (u32)funcnum);
}

// The slot indexes two-entry arrays such as loadedammo and ammotypes. The result -1 covers both a
// missing function and one that uses no ammunition, so callers must test it before indexing.
s32 bgunFuncAmmoSlot(const struct weaponfunc *func)
{
	if (!func || func->ammoindex < 0 || func->ammoindex > 1) {
		return -1;
	}
	return func->ammoindex;
}

// bgunSetState leaves these two counters alone, so a state change that needs them to start afresh
// calls this as well.
void bgunResetCounts(struct hand *hand)
{
	hand->count = 0;
	hand->count60 = 0;
}

void bgunLogHandAmmo(const char *what, const struct hand *hand, s32 funcnum, s32 moved)
{
	if (!bgunIsPlayer0()) {
		return;
	}
	player *p = s_player();
	// The hand is told by its address, so the pointer must be into the current player's hands; a
	// copy would be logged as the right hand.
	const s32 handnum = hand == &p->hands[1] ? 1 : 0;
	const s32 slot = bgunFuncAmmoSlot(bgunHandFunction(hand, funcnum));
	const s32 type = slot >= 0 ? p->gunctrl.ammotypes[slot] : -1;
	// The frame is counted in 60ths so that spacings read the same whatever the frame rate.
	sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: hand ammo player=0 hand=%d %s frame60=%d lvupdate60=%d wpn=%d func=%d attacktype=%d "
			"shots=%d moved=%d trigger=%d held240=%d clip=%d reserve=%d",
			handnum, what, g_Vars.lvframe60, g_Vars.lvupdate60, hand->gset.weaponnum, funcnum,
			hand->attacktype, hand->shotstotake, moved, hand->triggeron, p->playertrigtime240,
			slot >= 0 ? hand->loadedammo[slot] : -1, type >= 0 && type < NUM_AMMOTYPES ? p->ammoheldarr[type] : -1);
}

// [SECTION] the weapon tick

/* Removes spent use-once items; equips what is selected when the held one went. */
static void s_removeSpentItems(player *p)
{
	for (s32 i = 0; i < invGetCount(); i++) {
		const s32 w = invGetWeaponNumByIndex(i);
		switch (w) {
		case WEAPON_COMBATKNIFE:
		case WEAPON_GRENADE:
		case WEAPON_NBOMB:
		case WEAPON_COMBATBOOST:
		case WEAPON_CLOAKINGDEVICE:
		case WEAPON_ECMMINE:
		case WEAPON_COMMSRIDER:
		case WEAPON_TRACERBUG:
		case WEAPON_TARGETAMPLIFIER:
			break;
		default:
			continue;
		}
		inventory_ammo *ammo = weaponGetAmmoByFunction((u32)w, 0);
		// Judged by the ammunition of function 0 alone. An item without an ammunition entry, or
		// with a type out of range, is kept.
		if (!ammo || ammo->type >= NUM_AMMOTYPES || bgunGetAmmoCount((s32)ammo->type) != 0) {
			continue;
		}
		invRemoveItemByNum(w);
		// The removal closes the gap in the list, so the same index is looked at again; otherwise
		// the item that moved into it would be skipped.
		i--;
		// Only losing the weapon in the right hand forces a new choice. The current index is
		// worked out again first, because the removal may have shifted it.
		if (w == bgunGetWeaponNum(0) && !invHasSingleWeaponIncAllGuns(w)) {
			invCalculateCurrentIndex();
			bgunEquipWeapon(invGetWeaponNumByIndex((s32)p->equipcuritem));
		}
	}
}

static void s_passiveMode(player *p, s32 *triggeron)
{
	gunctrl *gc = &p->gunctrl;
	if (invGetCount() > 1) {
		invClear();
		invGiveSingleWeapon(WEAPON_UNARMED);
	}
	// Both tests are needed: the first is false once the hands are empty, the second while that
	// change is already queued, so the request isn't made again every frame.
	if (gc->weaponnum != WEAPON_UNARMED && gc->switchtoweaponnum != WEAPON_UNARMED) {
		bgunEquipWeapon(WEAPON_UNARMED);
	}
	gc->dualwielding = 0;
	p->devicesactive = 0;
	if (p->prop && p->prop->chr) {
		chrdata *chr = p->prop->chr;
		chr->cloakpause = 0;
		chr->cloakfadefrac = 0;
		chr->hidden &= ~0x20000000u;
	}
	*triggeron = 0;
}

/* Which hand the trigger reaches this frame (two flags, right and left). */
static void s_routeTrigger(player *p, s32 triggeron, s32 flags[2])
{
	flags[0] = flags[1] = 0;
	// Letting go clears the hold time, so the threshold for firing both guns counts from each new
	// press.
	if (!triggeron) {
		p->playertrigtime240 = 0;
		return;
	}
	p->playertrigtime240 += g_Vars.lvupdate240;
	hand *hands = p->hands;
	const s32 weapon = p->gunctrl.weaponnum;
	if (!hands[0].inuse || !hands[1].inuse || weapon == WEAPON_REMOTEMINE) {
		// Turns to the hand in use when the chosen one is empty. With neither in use the choice
		// stays as it is.
		if (!hands[p->curguntofire & 1].inuse && hands[1 - (p->curguntofire & 1)].inuse) {
			p->curguntofire = 1 - (p->curguntofire & 1);
		}
		// With the remote mine the trigger goes to the right hand, even when both hands are in
		// use.
		if (weapon == WEAPON_REMOTEMINE) {
			p->curguntofire = 0;
		}
		flags[p->curguntofire & 1] = 1;
		flags[1 - (p->curguntofire & 1)] = 0;
		return;
	}
	const s32 cur = p->curguntofire & 1;
	// The time is in 240ths, so both guns join in after a third of a second. At 60 frames a second
	// each frame adds 4, and the 21st frame of the hold gives 84 and passes the test.
	if (p->playertrigtime240 > 80) {
		flags[cur] = 1;
		// The second gun joins if one of its functions can fire, or if its trigger is already on.
		flags[1 - cur] = bgun0f099008(1 - cur) || hands[1 - cur].triggeron ? 1 : 0;
		return;
	}
	// True only in the frame of the press, since bgunTickGameplay has moved last frame's trigger
	// here. Quick taps thus alternate between two loaded guns, and a hold of less than the
	// threshold stays with one.
	if (!p->playertriggerprev) {
		// A fresh press moves to the other gun when that one can fire, or this one cannot.
		if (bgun0f099008(1 - cur) || !bgun0f099008(cur)) {
			p->curguntofire = 1 - cur;
		}
	}
	flags[p->curguntofire & 1] = 1;
	flags[1 - (p->curguntofire & 1)] = 0;
}

static void s_applyCheats(player *p)
{
	// Runs after the hands have ticked, so rounds used in this tick are back in the clip before
	// the next. The slots' types come from the right hand's weapon and serve both hands.
	if (cheatIsActive(5)) {
		for (s32 slot = 0; slot < 2; slot++) {
			inventory_ammo *ammo = weaponGetAmmoByFunction(p->hands[0].gset.weaponnum, (u32)slot);
			if (ammo && bgunAmmotypeAllowsUnlimitedAmmo(ammo->type)) {
				p->hands[0].loadedammo[slot] = p->hands[0].clipsizes[slot];
				p->hands[1].loadedammo[slot] = p->hands[1].clipsizes[slot];
			}
		}
		bgunGiveMaxAmmo(0);
	} else if (cheatIsActive(4)) {
		bgunGiveMaxAmmo(0);
	}
}

static void s_tickShade(player *p)
{
	if (!p->prop) {
		return;
	}
	// A reset takes the new colour at once; otherwise the stored colour is blended towards it from
	// frame to frame.
	if (p->resetshadecol) {
		propCalculateShadeColour(p->prop, p->gunshadecol, p->floorcol);
		p->resetshadecol = 0;
	} else {
		u8 shade[4];
		propCalculateShadeColour(p->prop, shade, p->floorcol);
		colourTween(p->gunshadecol, shade);
	}
}

void bgunTickGameplay(s32 triggeron)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	gunctrl *gc = &p->gunctrl;
	hand *hands = p->hands;
	if (bgunIsPlayer0()) {
		// Logs the first 30 sixtieths of a stage and after that one frame in 120.
		if (g_Vars.lvframe60 < 30 || g_Vars.lvframenum % 120 == 7) {
			sysLogPrintf(LOG_NOTE,
					"LOG.WPN.DIAG: bgunTickGameplay enter player=0 frame=%d tickmode=%d lvupdate240=%d triggeron_in=%d "
					"gunctrl_wpn=%d switchto=%d R(state=%d sm=%d cnt=%d inuse=%d) L(state=%d sm=%d cnt=%d inuse=%d)",
					g_Vars.lvframenum, g_Vars.tickmode, g_Vars.lvupdate240, triggeron, gc->weaponnum,
					gc->switchtoweaponnum, hands[0].state, hands[0].stateminor, hands[0].count, hands[0].inuse,
					hands[1].state, hands[1].stateminor, hands[1].count, hands[1].inuse);
		}
		// playertriggeron still holds last frame's value here, which makes this the frame of the
		// press.
		if (triggeron && !p->playertriggeron) {
			sysLogPrintf(LOG_NOTE,
					"LOG.WPN.DIAG: fire handler enter player=0 triggeron=%d gunctrl_wpn=%d switchto=%d passive=%d "
					"tickmode=%d varekmovemode=%d ctrl=%d",
					triggeron, gc->weaponnum, gc->switchtoweaponnum, gc->passivemode, g_Vars.tickmode,
					p->varekmovemode, g_PlayersWithControl[0]);
			sysLogPrintf(LOG_NOTE,
					"LOG.WPN.DIAG: fire handler hands player=0 R(wpn=%d inuse=%d visible=%d state=%d) "
					"L(wpn=%d inuse=%d visible=%d state=%d)",
					hands[0].gset.weaponnum, hands[0].inuse, hands[0].visible, hands[0].state,
					hands[1].gset.weaponnum, hands[1].inuse, hands[1].visible, hands[1].state);
		}
	}
	// Comes before the trigger is stored and routed, because it clears triggeron.
	if (gc->passivemode) {
		s_passiveMode(p, &triggeron);
	}
	s_removeSpentItems(p);
	// The hands tick only under the normal mode test below, and bgunTickInc is what clears firing
	// as it starts. Without this the last shot would stay flagged through the cutscene.
	if (g_Vars.tickmode == k_TickModeCutscene) {
		hands[0].firing = 0;
		hands[1].firing = 0;
		triggeron = 0;
	}
	// Must be done before s_routeTrigger, which tells a fresh press by the previous value.
	p->playertriggerprev = p->playertriggeron;
	p->playertriggeron = triggeron ? 1 : 0;
	// Releasing the trigger allows the automatic switch again; bgunTickIncIdle takes the
	// permission away when an attack starts.
	if (!triggeron && p->playertriggerprev) {
		p->doautoselect = 1;
	}
	s32 flags[2];
	s_routeTrigger(p, triggeron, flags);
	bgunSetTriggerOn(0, flags[0]);
	bgunSetTriggerOn(1, flags[1]);
	// A paused frame has lvupdate240 at 0 and skips loading, hands and switching, while the
	// trigger flags, noise, shade and held time are still updated.
	if (g_Vars.tickmode == TICKMODE_NORMAL && g_Vars.lvupdate240 > 0) {
		if (!gc->loadall) {
			bgunTickLoad();
		}
		bgunTickHand(0);
		bgunTickHand(1);
		// After both hands, so the switch works on the states they reached in this tick.
		bgunTickSwitch();
		s_applyCheats(p);
	}
	bgunDecreaseNoiseRadius();
	s_tickShade(p);
	invIncrementHeldTime(bgunGetWeaponNum(0), bgunGetWeaponNum(1));
}

// [SECTION] the hand tick and state entry

void bgunGetWeaponInfo(struct handweaponinfo *info, s32 handnum)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	info->weaponnum = h->inuse ? h->gset.weaponnum : 0;
	info->definition = weaponFindById(h->gset.weaponnum);
	info->gunctrl = &p->gunctrl;
}

/*
 * Only a drawn gun with animated parts (weapon flags 0x40 and 0x2000, not 0x80) steps its animation. Any other
 * gun never starts nor ends a list's animation, and the states waiting on its cues (fire, reload) would wait for
 * ever: its animation is dropped instead, so they go on as for a list without one.
 */
static void s_dropUnsteppedAnimation(s32 handnum, hand *h)
{
	const s32 w = h->gset.weaponnum;
	// Leaves alone a hand with nothing queued (-1) and nothing playing (mode 2), and a gun that
	// has the needed flags.
	if ((h->animload == -1 && h->animmode != 2) ||
			(weaponHasFlag(w, 0x40) && !weaponHasFlag(w, 0x80) && weaponHasFlag(w, 0x2000))) {
		return;
	}
	if (bgunIsPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunTickHand player=0 hand=%d wpn=%d animation load=%d mode=%d dropped: the gun "
				"steps no animation",
				handnum, w, h->animload, h->animmode);
	}
	h->animload = -1;
	h->animmode = 0;
}

void bgunTickHand(s32 handnum)
{
	player *p = s_player();
	if (!p || handnum < 0 || handnum > 1) {
		return;
	}
	hand *h = &p->hands[handnum];
	handweaponinfo info;
	bgunGetWeaponInfo(&info, handnum);
	s_dropUnsteppedAnimation(handnum, h);
	h->animframeinc = g_Vars.lvupdate60;
	h->animframeincfreal += (u32)g_Vars.lvupdate60;
	// The first sub-step runs even in a frame of no whole sixtieth: it clears the last frame's firing, which would
	// otherwise be taken as this frame's shots again.
	s32 left = g_Vars.lvupdate60;
	// Each state returns the time it left over, and 0 ends the frame. With 4 sixtieths, an idle
	// hand that begins an attack returns 4, and the attack then runs with those 4 in the next
	// sub-step.
	for (s32 i = 0; i < k_MaxSubSteps; i++) {
		left = bgunTickInc(&info, handnum, left);
		if (left <= 0) {
			break;
		}
	}
	// Every sub-step clears firing as it starts, so what is seen here is the last one's. A state
	// that fires must return 0 for its shot to outlast the loop.
	if (h->firing) {
		bgunLogHandAmmo("fire", h, h->gset.weaponfunc, 0);
	}
}

// Runs one sub-step of the hand's state. The state functions may call bgunSetState, so the state
// on entry is kept to tell afterwards whether the time bookkeeping belongs to the old state or a
// new one.
s32 bgunTickInc(struct handweaponinfo *info, s32 handnum, s32 lvupdate)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	const s32 before = h->state;
	h->firing = 0;
	h->flashon = 0;
	h->stateframes += lvupdate;
	// These advance once per sub-step by the whole frame, not by the time left. A state entered
	// with its counts at 0 therefore sees count 1 in its first sub-step.
	if (g_Vars.lvupdate240 > 0) {
		h->count60 += g_Vars.lvupdate60;
		h->count++;
	}
	h->useposrot = 0;
	s32 result = 0;
	switch (h->state) {
	case HANDSTATE_IDLE: result = bgunTickIncIdle(info, handnum, h, lvupdate); break;
	case HANDSTATE_RELOAD: result = bgunTickIncReload(info, handnum, h, lvupdate); break;
	case HANDSTATE_2: result = bgunTickIncState2(info, handnum, h, lvupdate); break;
	case HANDSTATE_ATTACKEMPTY: result = bgunTickIncAttackEmpty(info, handnum, h, lvupdate); break;
	case HANDSTATE_ATTACK: result = bgunTickIncAttack(info, handnum, h, lvupdate); break;
	case HANDSTATE_CHANGEGUN: result = bgunTickIncChangeGun(info, handnum, h, lvupdate); break;
	case HANDSTATE_CHANGEFUNC: result = bgunTickIncChangeFunc(info, handnum, h, lvupdate); break;
	case HANDSTATE_AUTOSWITCH: result = bgunTickIncAutoSwitch(info, handnum, h, lvupdate); break;
	default: result = 0; break;
	}
	h->statelastframe = h->stateframes;
	// A state that stays gives back its unused time: 4 added above and 1 returned leaves
	// stateframes 3 higher. After a change stateframes is already 0, and the time handed on is
	// kept as a negative statelastframe instead.
	if (h->state == before) {
		h->stateframes -= result;
		h->statecycles++;
	} else {
		h->statelastframe = -result;
	}
	return result;
}

// Enters a state and clears its bookkeeping. It refuses only a function change on a weapon without
// the other function, and then leaves everything as it was and returns 0, so callers must test the
// result before handing time on. The fields mode, count and count60 are the caller's to set.
s32 bgunSetState(s32 handnum, s32 state)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	const s32 before = h->state;
	s32 valid = 1;
	// The function index is 0 or 1, so one minus it is the other function.
	if (state == HANDSTATE_CHANGEFUNC && !weaponGetFunctionById(h->gset.weaponnum, 1u - h->gset.weaponfunc)) {
		valid = 0;
	}
	if (valid) {
		h->state = state;
		h->stateframes = 0;
		h->stateflags = 0;
		h->statecycles = 0;
		h->stateminor = 0;
		h->statelastframe = 0;
	}
	if (bgunIsPlayer0() && (state == HANDSTATE_CHANGEFUNC || valid)) {
		sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: bgunSetState player=0 hand=%d %d->%d valid=%d wpn=%d inuse=%d", handnum,
				before, state, valid, h->gset.weaponnum, h->inuse);
	}
	return valid;
}

// [SECTION] ammunition tests

s32 bgunGetMinClipQty(s32 weaponnum, s32 funcnum)
{
	if (weaponnum == WEAPON_TRANQUILIZER && funcnum == 1) {
		return 4;
	}
	if (weaponnum == WEAPON_SHOTGUN && funcnum == 1) {
		return 2;
	}
	return 1;
}

// Sums up the ammunition for one function. Below 0: no such function, or too little loaded and
// nothing in reserve. 0: too little loaded, but a reload is possible. 1: can fire and could top
// up. 2: can fire, with an empty reserve. 3: the clip is full or the function uses none. So above
// 0 means it can fire, and 0 or 1 that a reload would help.
s32 bgun0f098ca0(s32 funcnum, struct handweaponinfo *info, struct hand *hand)
{
	(void)info;
	player *p = s_player();
	struct weaponfunc *func = bgunHandFunction(hand, funcnum);
	if (!func) {
		return -1;
	}
	const s32 slot = bgunFuncAmmoSlot(func);
	if (slot < 0) {
		return 3;
	}
	const s32 type = p->gunctrl.ammotypes[slot];
	// The full-clip test comes before the minimum, so a clip of size 0 counts as full and not as
	// empty.
	if (type < 0 || type >= NUM_AMMOTYPES || hand->loadedammo[slot] >= hand->clipsizes[slot]) {
		return 3;
	}
	const bool reserve = p->ammoheldarr[type] > 0;
	// The minimum can exceed one: a shotgun on function 1 needs 2, so with 1 loaded and room in
	// the clip the result is 0 with a reserve and -1 without.
	if (hand->loadedammo[slot] < bgunGetMinClipQty(hand->gset.weaponnum, funcnum)) {
		return reserve ? 0 : -1;
	}
	return reserve ? 1 : 2;
}

// True when either function can fire. Whether the hand is in use isn't looked at, so
// s_routeTrigger settles that first.
s32 bgun0f099008(s32 handnum)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	handweaponinfo info;
	bgunGetWeaponInfo(&info, handnum & 1);
	return bgun0f098ca0(0, &info, h) > 0 || bgun0f098ca0(1, &info, h) > 0;
}

s32 bgun0f099188(struct hand *hand, s32 gunfunc)
{
	// The function the player has selected gives 0 before the weapon is looked at; only the other
	// one is put to the test.
	if (gunfunc == bgunIsUsingSecondaryFunction()) {
		return 0;
	}
	return bgun0f0990b0(bgunHandFunction(hand, gunfunc), weaponFindById(hand->gset.weaponnum));
}

// [SECTION] idle, automatic switch, empty attack, function change

/* The function remembered for the weapon in the player's configuration (weapons 1..35). */
static s32 s_configFunc(s32 weaponnum)
{
	if (weaponnum < 1 || weaponnum > 35 || !g_Vars.currentplayerstats) {
		return 0;
	}
	const s32 index = g_Vars.currentplayerstats->mpindex;
	if (index < 0 || index >= MAX_MPPLAYERCONFIGS) {
		return 0;
	}
	// One bit per weapon, eight to a byte, counted from weapon 1. Weapon 10 has index 9, which is
	// bit 1 of byte 1; weapon 35 is bit 2 of byte 4.
	return (g_PlayerConfigsArray[index].gunfuncs[(weaponnum - 1) / 8] >> ((weaponnum - 1) % 8)) & 1;
}

/* A queued mode (a reload asked for) taken on; true when it started the reload. */
static bool s_applyModeNext(s32 handnum, hand *h, s32 s)
{
	if (h->modenext == 0) {
		return false;
	}
	h->mode = h->modenext;
	bgunResetCounts(h);
	// Cleared whether or not the reload starts, so a request made with a full clip is dropped and
	// not kept for later.
	h->modenext = 0;
	return h->mode == 9 && s < 2 && bgunSetState(handnum, HANDSTATE_RELOAD);
}

// Decides what a resting hand does next, the first match winning: change weapon, follow the
// selected function, deal with a lack of ammunition, attack, take a queued reload, then click or
// reload. Every state change returns lvupdate so that the new state runs in the same frame.
s32 bgunTickIncIdle(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	player *p = s_player();
	const s32 gunfunc = bgunIsUsingSecondaryFunction();
	hand->lastdirvalid = 0;
	hand->burstbullets = 0;
	hand->shotremainder = 0;
	hand->animframeincfreal = (u32)hand->animframeinc;
	if (bgunIsReadyToSwitch(handnum) && bgunSetState(handnum, HANDSTATE_CHANGEGUN)) {
		return lvupdate;
	}
	// unk0cc8_07 marks a hand that went to its other function for lack of ammunition. Once
	// selection and hand agree again the mark has no more use.
	if (gunfunc == hand->gset.weaponfunc) {
		hand->unk0cc8_07 = 0;
	}
	hand->unk0cc8_08 = 0;
	if (hand->inuse) {
		const s32 cur = hand->gset.weaponfunc;
		const s32 s = bgun0f098ca0(cur, info, hand);
		// Follows the player's selection. A marked hand stays on its substitute function until the
		// selected one has rounds or a reserve (0 or more); without that test it would change back
		// and forth.
		if (gunfunc != cur && hand->modenext != 9 &&
				(!hand->unk0cc8_07 || bgun0f098ca0(1 - cur, info, hand) >= 0)) {
			if (hand->gset.weaponnum != WEAPON_COMBATKNIFE) {
				hand->unk0cc8_07 = 0;
				if (bgunSetState(handnum, HANDSTATE_CHANGEFUNC)) {
					return lvupdate;
				}
			} else if (s == 0) {
				bgunResetCounts(hand);
				// Set before the reload starts, so the knife is drawn again already in the
				// selected function.
				hand->gset.weaponfunc = (u8)gunfunc;
				if (bgunSetState(handnum, HANDSTATE_RELOAD)) {
					return lvupdate;
				}
				hand->unk0cc8_07 = 0;
				if (bgunSetState(handnum, HANDSTATE_CHANGEFUNC)) {
					return lvupdate;
				}
			} else if (s > 0) {
				hand->unk0cc8_07 = 0;
				if (bgunSetState(handnum, HANDSTATE_CHANGEFUNC)) {
					return lvupdate;
				}
			}
		}
		if (s < 0) {
			// Weapons with this flag go to the automatic switch when nothing is left. A remote
			// mine in the left hand is kept out of it.
			if (weaponHasFlag(hand->gset.weaponnum, 0x1) &&
					!(hand->gset.weaponnum == WEAPON_REMOTEMINE && handnum == 1)) {
				if (bgunSetState(handnum, HANDSTATE_AUTOSWITCH)) {
					return lvupdate;
				}
			} else if (gunfunc == s_configFunc(hand->gset.weaponnum)) {
				// Nothing left for this function: either the hand is marked as spent in
				// unk0cc8_08, always so when the other function has nothing either (o below 0), or
				// it changes to the other function and remembers that in unk0cc8_07.
				const s32 other = 1 - cur;
				const s32 o = bgun0f098ca0(other, info, hand);
				struct weaponfunc *of = bgunHandFunction(hand, other);
				const bool kind3 = of && (of->type & 0xff) == 3;
				if ((bgun0f099188(hand, other) && hand->gset.weaponnum != WEAPON_REAPER &&
							(!p->gunctrl.wantammo || !kind3)) ||
						o < 0) {
					hand->unk0cc8_08 = 1;
				} else if (!(weaponHasFlag(hand->gset.weaponnum, 0x4000000) && cur == 0)) {
					hand->unk0cc8_07 = 1;
					if (bgunSetState(handnum, HANDSTATE_CHANGEFUNC)) {
						return lvupdate;
					}
				}
			}
		}
		if (s > 0) {
			// activatesecondary acts as a trigger pull, but only once the hand is on function 1.
			if ((hand->triggeron || (hand->activatesecondary && cur == 1)) && hand->gset.weaponnum != 0 &&
					!s_functionIsEmpty(hand)) {
				p->doautoselect = 0;
				hand->mode = 1;
				bgunResetCounts(hand);
				hand->triggerreleased = 0;
				hand->activatesecondary = 0;
				if (bgunSetState(handnum, HANDSTATE_ATTACK)) {
					return lvupdate;
				}
			}
			// Reached only when no attack started, so a queued reload waits until the trigger is
			// let go.
			if (s_applyModeNext(handnum, hand, s)) {
				return lvupdate;
			}
		}
		// Empty with a reserve: a held trigger clicks, and otherwise the reload starts by itself.
		// Since the empty attack returns to idle on release, letting go of the trigger leads to
		// the reload.
		if (s == 0) {
			if (hand->triggeron && hand->gset.weaponnum != 0) {
				hand->unk0cc8_01 = 0;
				if (bgunSetState(handnum, HANDSTATE_ATTACKEMPTY)) {
					return lvupdate;
				}
			} else {
				bgunResetCounts(hand);
				if (bgunSetState(handnum, HANDSTATE_RELOAD)) {
					hand->modenext = 0;
					return lvupdate;
				}
			}
		}
	}
	// The right hand decides for both. It ticks first, so the left hand's spent mark is the one
	// from the tick before.
	if (handnum == 1) {
		return 0;
	}
	struct hand *l = &p->hands[1];
	if (p->gunctrl.wantammo) {
		// Both hands must be spent or not in use, and a trigger must be on, so one loaded gun is
		// enough to hold the switch back.
		bgunAutoSwitchWeapon();
	} else if ((hand->unk0cc8_08 || !hand->inuse) && (l->unk0cc8_08 || !l->inuse) &&
			(hand->triggeron || l->triggeron)) {
		bgunAutoSwitchWeapon();
		hand->unk0cc8_08 = 0;
		l->unk0cc8_08 = 0;
	}
	return 0;
}

s32 bgunTickIncAutoSwitch(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	player *p = s_player();
	if (!hand->inuse && bgunSetState(handnum, HANDSTATE_IDLE)) {
		return lvupdate;
	}
	const s32 delay = g_Vars.normmplayerisrunning ? 12 : 16;
	// The arm is lowered in even steps before anything else happens: with a delay of 16, frame 4
	// gives a quarter of the full pitch. While stateminor is 0 in the left hand,
	// bgunIsReadyToSwitch holds back the right one.
	if (hand->stateminor == 0) {
		if (hand->stateframes < delay) {
			bgunSetArmPitch(hand, hand->stateframes * BGUN_ARMPITCH_LOWERED / delay);
			return 0;
		}
		hand->stateminor = 1;
	}
	hand->lastdirvalid = 0;
	hand->shotremainder = 0;
	hand->animframeincfreal = (u32)hand->animframeinc;
	if (bgunIsReadyToSwitch(handnum) && bgunSetState(handnum, HANDSTATE_CHANGEGUN)) {
		if (g_Vars.normmplayerisrunning) {
			playermgrDeleteWeapon(handnum);
		}
		bgunFreeHeldRocket(handnum);
		hand->mode = 6;
		// Must follow bgunSetState, which sets stateminor to 0. The gun is already down, so the
		// change starts at step 2, the one bgunCanFreeWeapon waits for.
		hand->stateminor = 2;
		hand->count = 0;
		return 0;
	}
	if (hand->inuse) {
		s32 gunfunc = bgunIsUsingSecondaryFunction();
		const s32 s = bgun0f098ca0(gunfunc, info, hand);
		if (hand->gset.weaponnum == WEAPON_TIMEDMINE || hand->gset.weaponnum == WEAPON_PROXIMITYMINE) {
			gunfunc = hand->gset.weaponfunc;
		}
		if (hand->gset.weaponnum == WEAPON_REMOTEMINE && gunfunc != hand->gset.weaponfunc &&
				bgunSetState(handnum, HANDSTATE_CHANGEFUNC)) {
			return lvupdate;
		}
		struct hand *other = &p->hands[1 - (handnum & 1)];
		// Switches only after the trigger has been released since the last attack, and only if the
		// other hand doesn't object: one in use blocks it while either of its functions has rounds
		// or a reserve, unless bgun0f099188 accepts it.
		if (p->doautoselect) {
			bool blocked = false;
			if (other->inuse) {
				handweaponinfo oinfo;
				bgunGetWeaponInfo(&oinfo, 1 - (handnum & 1));
				blocked = !(bgun0f099188(other, other->gset.weaponfunc) ||
						(bgun0f098ca0(0, &oinfo, other) < 0 && bgun0f098ca0(1, &oinfo, other) < 0));
			}
			// A hand in the middle of an attack, reload or change isn't interrupted.
			if (!blocked && (other->state == HANDSTATE_IDLE || other->state == HANDSTATE_AUTOSWITCH)) {
				bgunAutoSwitchWeapon();
			}
		}
		// Ammunition turned up while the gun was down: 0 and 1 are the results with a reserve to
		// load from. The hands reload one after the other, not together.
		if ((s == 0 || s == 1) && other->state != HANDSTATE_RELOAD) {
			bgunResetCounts(hand);
			if (bgunSetState(handnum, HANDSTATE_RELOAD)) {
				if (hand->gset.weaponnum != WEAPON_COMBATKNIFE) {
					return lvupdate;
				}
				// The knife joins the reload at a later step. These come after bgunSetState, which
				// would clear stateminor, and count starts at -1 because the next sub-step adds 1
				// before the reload sees it.
				hand->mode = 11;
				hand->pausetime60 = 17;
				hand->count60 = 0;
				hand->count = -1;
				hand->stateminor = 2;
				return lvupdate;
			}
		}
		if (s_applyModeNext(handnum, hand, s)) {
			return lvupdate;
		}
	}
	bgunSetArmPitch(hand, BGUN_ARMPITCH_LOWERED);
	return 0;
}

static void s_click(hand *hand)
{
	// Set before the silent weapons return, so they too count as having clicked and don't come
	// back here until the flags are cleared.
	hand->stateflags |= 0x10;
	bgunLogHandAmmo("click", hand, hand->gset.weaponfunc, 0);
	const s32 w = hand->gset.weaponnum;
	if (w == WEAPON_UNARMED || w == WEAPON_COMBATKNIFE || (w >= WEAPON_GRENADE && w <= WEAPON_COMBATBOOST)) {
		return;
	}
	if (w == WEAPON_ZEVIDIZ || w == WEAPON_VUZIVERO || w == WEAPON_VAZADIRO) {
		bgunPlayPitched(k_SfxHitWater, 2.07f);
		bgunPlayPitched(k_SfxFireEmpty, 1.5f);
	} else if (w == WEAPON_TRANQUILIZER || w == WEAPON_PSYCHOSISGUN) {
		bgunPlayPitched(k_SfxFireEmpty, 1.5f);
	} else {
		bgunPlayPitched(k_SfxFireEmpty, -1.0f);
	}
}

s32 bgunTickIncAttackEmpty(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	(void)info;
	const s32 w = hand->gset.weaponnum;
	bool click = false;
	if ((w >= WEAPON_RADUVU2 && w <= WEAPON_LAPTOPGUN) || w == WEAPON_REAPER || w == WEAPON_TRANQUILIZER) {
		// Without an animation the click goes with the 25-frame wrap itself: tested after the wrap,
		// stateframes could never be above 25 and such a gun would never click.
		const bool wrapped = hand->stateframes > 25;
		if (wrapped) {
			hand->stateframes -= 25;
			hand->stateflags = 0;
			bgunResetAnim(hand);
		}
		struct weaponfunc *func = bgunHandFunction(hand, hand->gset.weaponfunc);
		// With the animation running the click waits for its cue, and flag 0x10 allows one click
		// per round of 25 frames.
		if (hand->animmode == 2) {
			click = bgun0f098a44(hand, 5) && !(hand->stateflags & 0x10);
		} else if (!(hand->stateflags & 0x10) && func && func->fire_animation) {
			bgunStartAnimation(func->fire_animation, handnum, hand);
		} else {
			click = wrapped;
		}
	} else if (hand->stateframes > 25) {
		// Subtracting keeps the remainder, so the clicks don't drift with the frame rate: 24 plus
		// 3 gives 27, which clicks and goes on from 2.
		hand->stateframes -= 25;
		hand->stateflags = 0;
		bgunResetAnim(hand);
		click = true;
	}
	hand->mode = 13;
	bgunResetCounts(hand);
	if (click) {
		s_click(hand);
	}
	// The hand stays here clicking for as long as the trigger is held; only the release leads back
	// to idle.
	if (hand->triggeron) {
		return 0;
	}
	hand->mode = 0;
	bgunResetCounts(hand);
	if (bgunSetState(handnum, HANDSTATE_IDLE)) {
		return lvupdate;
	}
	bgunResetAnim(hand);
	return 0;
}

s32 bgunTickIncChangeFunc(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	player *p = s_player();
	// statecycles is 0 only in the first sub-step, as bgunTickInc adds 1 whenever the state stays.
	// The function is therefore flipped once, before its animation plays, and later sub-steps only
	// wait for the animation to end. Without an animation the hand is idle again in the same
	// frame.
	if (hand->statecycles == 0) {
		struct weapon *w = info->definition;
		struct guncmd *anim = nullptr;
		if (hand->gset.weaponfunc == 1) {
			hand->gset.weaponfunc = 0;
			anim = w ? w->sectopri_animation : nullptr;
		} else {
			hand->gset.weaponfunc = 1;
			anim = w ? w->pritosec_animation : nullptr;
		}
		if (anim) {
			bgunStartAnimation(anim, handnum, hand);
			p->hands[0].unk0dd4 = -1;
			return 0;
		}
	} else if (hand->animmode == 2) {
		return 0;
	}
	return bgunSetState(handnum, HANDSTATE_IDLE) ? lvupdate : 0;
}

s32 bgunTickIncState2(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	(void)info;
	(void)handnum;
	(void)hand;
	(void)lvupdate;
	// Neither moves on nor hands time back, so a hand in this state stays until another caller
	// sets its state.
	return 0;
}

// [SECTION] queries

s32 bgunTickSwitch(void)
{
	return bgunTickSwitch2();
}

// Tells whether a hand may begin a weapon change. A queued weapon is enough for either hand; the
// left hand also changes when being in use and dual wielding disagree.
s32 bgunIsReadyToSwitch(s32 handnum)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	hand *r = &p->hands[0];
	struct hand *l = &p->hands[1];
	// On the firing range the weapon chosen there stays in the hand, except during a throw.
	if (g_FrIsValidWeapon && r->gset.weaponnum == frGetWeaponBySlot(frGetSlot()) && !gc->throwing) {
		return 0;
	}
	// The right hand waits until the left has finished lowering its gun.
	if (handnum == 0 && l->inuse && l->state == HANDSTATE_AUTOSWITCH && l->stateminor == 0) {
		return 0;
	}
	if (gc->switchtoweaponnum >= 0) {
		return 1;
	}
	if (handnum == 0) {
		return 0;
	}
	// Drawing or putting away the left gun waits until the right hand has finished its reload,
	// attack or function change.
	if (r->state == HANDSTATE_RELOAD || r->state == HANDSTATE_ATTACK || r->state == HANDSTATE_CHANGEFUNC) {
		return 0;
	}
	// Both sides are reduced to true or false first, so that different nonzero values don't count
	// as a disagreement. Dual wielding with the left hand not in use gives true, and so does the
	// reverse.
	return (l->inuse != 0) != (gc->dualwielding != 0);
}

s32 bgunCanFreeWeapon(s32 handnum)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	// True only while the change state waits at step 2 and no throw is under way. The remembered
	// value serves the log and doesn't affect the result.
	const s32 result = h->state == HANDSTATE_CHANGEGUN && h->stateminor == 2 && !p->gunctrl.throwing;
	if (bgunIsPlayer0() && s_canFreeLogged[handnum & 1] != result) {
		s_canFreeLogged[handnum & 1] = result;
		sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: bgunCanFreeWeapon player=0 hand=%d -> %d state=%d sm=%d throwing=%d",
				handnum, result, h->state, h->stateminor, p->gunctrl.throwing);
	}
	return result;
}

void bgunForgetFreeResults(void)
{
	// The value -1 equals neither 0 nor 1, so the next result for each hand is logged again.
	s_canFreeLogged[0] = s_canFreeLogged[1] = -1;
}

s32 bgunIsLoaded(void)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	// The gun memory must belong to the gun. Type 0 then counts as loaded at once; other types
	// need gunmemnew below 0 and the master load at state 4.
	const gunctrl *gc = &p->gunctrl;
	return gc->gunmemowner == GUNMEMOWNER_BONDGUN &&
			(gc->gunmemtype == 0 || (gc->gunmemnew < 0 && gc->masterloadstate == 4));
}

s32 bgunIsFiring(s32 handnum)
{
	player *p = s_player();
	// The index is checked here, not masked with 1 as in the tick code, so 2 or -1 gives 0 and not
	// another hand's answer.
	return p && handnum >= 0 && handnum <= 1 ? p->hands[handnum].firing : 0;
}

s32 bgunGetAttackType(s32 handnum)
{
	player *p = s_player();
	return p && handnum >= 0 && handnum <= 1 ? p->hands[handnum].attacktype : 0;
}

s32 bgunIsReloading(struct hand *hand)
{
	return hand && hand->state == HANDSTATE_RELOAD ? 1 : 0;
}

} // extern "C"
