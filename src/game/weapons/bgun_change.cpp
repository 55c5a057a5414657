/*
 * Weapon change and reload of the current player's hands.
 *
 * A change runs in three pieces: each hand lowers and puts its gun away
 * (state 5, phases 0..2); once both hands may be freed the swap exchanges
 * the weapon and returns the clips to the reserve; then each hand waits for
 * the new gun's models and raises it (phases 3 and 4). A reload lowers the
 * arm (or plays the clip's reload animation), moves cartridges from the
 * reserve into the clip and raises the arm again; two hands never start
 * their reloads within 20 frames of each other.
 *
 * Manually loaded guns keep a holstered-reload counter per hand: put away,
 * it holds (missing cartridges x 256) + 255 and falls by one per frame, so
 * one missing cartridge comes back every 256 frames.
 *
 * [SECTION] clips
 * [SECTION] weapon change
 * [SECTION] the swap
 * [SECTION] reload
 */
#include "game/bgun.h"

#include "game/chr.h"
#include "game/inv.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "lib/model.h"
#include "lib/sndplayer.h"
#include "lib/vars.h"
#include "qvmain.h"
#include "system.h"
#include "activemenu_local.h"
#include "bgun_local.h"
#include "bgun_tick_local.h"

namespace {

constexpr s32 k_SfxReloadDefault = 32847;
constexpr s32 k_SfxPickupGun = 232;
constexpr s32 k_SfxPickupKnife = 233;
constexpr s32 k_SfxPickupLaser = 242;
constexpr s32 k_SfxPickupMine = 235;
constexpr s32 k_SfxEquipHorizonScanner = 2;
constexpr s32 k_SfxDisguiseOn = 1070;

player *s_player(void)
{
	return g_Vars.currentplayer;
}

bool s_canPlayHandSound(void)
{
	player *p = s_player();
	return g_Vars.lvupdate240 > 0 && p->cameramode != 1 && bgunIsLoaded() && !g_PlayerInvincible && !p->isdead;
}

/* The weapon may be put down at once: flag 0x1 and its primary dry (the left detonator never). */
bool s_dryDisposable(handweaponinfo *info, s32 handnum, hand *h)
{
	return weaponHasFlag(h->gset.weaponnum, 0x1) && !(h->gset.weaponnum == WEAPON_REMOTEMINE && handnum == 1) &&
			bgun0f098ca0(0, info, h) < 0;
}

// When this is false, the change and the reload both skip their timed raise and go straight on to
// the end of the phase.
bool s_raisesVisibly(s32 weaponnum)
{
	return weaponGetFileNum(weaponnum) >= 0 && weaponHasFlag(weaponnum, 0x40) && !weaponHasFlag(weaponnum, 0x80);
}

} // namespace

extern "C" {

// [SECTION] clips

s32 bgunGetUnequippedReloadIndex(s32 weaponnum)
{
	// The result indexes gunroundsspent. Callers treat -1 as a gun without a holstered counter and
	// must test for it before they index.
	switch (weaponnum) {
	case WEAPON_CROSSBOW: return 0;
	case WEAPON_SHOTGUN: return 1;
	case WEAPON_RO357MAGNUM: return 2;
	case WEAPON_RO357LX: return 3;
	default: return -1;
	}
}

// Fills one function's clip from the reserve and stops at whichever runs out first, the room in
// the clip or the cartridges held. A function without an ammo slot, or with a type outside the
// table, changes nothing. The counter is honoured only when checkunequipped is set, which
// bgun0f098f8c does when a gun is raised; the reload passes 0 and fills the clip regardless of it.
void bgun0f098df8(s32 weaponfunc, struct handweaponinfo *info, struct hand *hand, u8 onebullet, u8 checkunequipped)
{
	(void)info;
	player *p = s_player();
	struct weaponfunc *func = bgunHandFunction(hand, weaponfunc);
	const s32 slot = bgunFuncAmmoSlot(func);
	if (slot < 0) {
		return;
	}
	const s32 type = p->gunctrl.ammotypes[slot];
	if (type < 0 || type >= NUM_AMMOTYPES) {
		return;
	}
	s32 amount = hand->clipsizes[slot] - hand->loadedammo[slot];
	const s32 index = bgunGetUnequippedReloadIndex(hand->gset.weaponnum);
	// The high byte of the counter is the number of cartridges not yet given back. With a clip of
	// 6, nothing loaded and a counter of 679, 679 >> 8 is 2, so 4 are loaded.
	if (checkunequipped && index >= 0 && !g_FrIsValidWeapon) {
		amount -= hand->gunroundsspent[index] >> 8;
	}
	if (onebullet) {
		amount = 1;
	}
	s32 moved = amount < p->ammoheldarr[type] ? amount : p->ammoheldarr[type];
	// The room can come out at zero or below when the clip is full or the counter outweighs it;
	// the test keeps cartridges from flowing back into the reserve.
	if (moved > 0) {
		hand->loadedammo[slot] += moved;
		p->ammoheldarr[type] -= moved;
		bgunLogHandAmmo("load", hand, weaponfunc, moved);
	}
	inventory_ammo *ammo = weaponGetAmmoByFunction(hand->gset.weaponnum, (u32)weaponfunc);
	// Ammo with flag 0x1 keeps no reserve: whatever did not fit in the clip is dropped here. The
	// counting functions add the clip back in for such ammo.
	if (ammo && (ammo->flags & 0x1)) {
		p->ammoheldarr[type] = 0;
	}
}

void bgun0f098f8c(struct handweaponinfo *info, struct hand *hand)
{
	for (s32 f = 0; f < 2; f++) {
		if (bgunHandFunction(hand, f)) {
			bgun0f098df8(f, info, hand, 0, 1);
		}
	}
}

// Returns the hand's clips to the reserve and starts the holstered counter. It relies on inuse,
// gset.weaponnum and the gun control's ammo types still describing the old gun, so callers change
// those afterwards. It leaves inuse as it is; setting it is the caller's job.
void bgunFreeWeapon(s32 handnum)
{
	player *p = s_player();
	hand *h = &p->hands[handnum & 1];
	if (bgunIsPlayer0()) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunFreeWeapon enter player=0 hand=%d inuse_was=%d state=%d sm=%d wpn=%d gunmemtype=%d",
				handnum, h->inuse, h->state, h->stateminor, h->gset.weaponnum, p->gunctrl.gunmemtype);
	}
	if (h->inuse) {
		const s32 index = bgunGetUnequippedReloadIndex(h->gset.weaponnum);
		for (s32 slot = 0; slot < 2; slot++) {
			const s32 type = p->gunctrl.ammotypes[slot];
			if (type < 0 || type >= NUM_AMMOTYPES) {
				continue;
			}
			if (index >= 0) {
				s32 missing = h->clipsizes[slot] - h->loadedammo[slot];
				// The limit of 255 makes the largest value 255 * 256 + 255 = 65535, which just
				// fits the u16 counter. Six missing cartridges give 1791, and 256 frames later
				// 1535 >> 8 reads as five.
				missing = missing < 0 ? 0 : (missing > 255 ? 255 : missing);
				h->gunroundsspent[index] = (u16)(missing * 256 + 255);
			}
			if (h->loadedammo[slot] > 0) {
				p->ammoheldarr[type] += h->loadedammo[slot];
			}
			// Once credited to the reserve the clip must read zero, or a second call for the same
			// hand would credit the cartridges again.
			h->loadedammo[slot] = 0;
		}
		if (g_Vars.normmplayerisrunning) {
			playermgrDeleteWeapon(handnum);
		}
		bgunFreeHeldRocket(handnum);
	}
	if (bgunIsPlayer0()) {
		sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: bgunFreeWeapon exit  player=0 hand=%d inuse=%d wpn=%d", handnum, h->inuse,
				h->gset.weaponnum);
	}
}

void bgunTickUnequippedReload(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	for (auto &h : p->hands) {
		for (u16 &c : h.gunroundsspent) {
			// The counters are unsigned, so a step as large as the value or larger ends at 0; a
			// plain subtraction would wrap round to a large count of missing cartridges.
			c = c > g_Vars.lvupdate60 ? (u16)(c - g_Vars.lvupdate60) : 0;
		}
	}
}

// [SECTION] weapon change

s32 bgun0f09bf44(s32 handnum)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	struct hand *other = &p->hands[1 - (handnum & 1)];
	// Tells a lowered hand whether it may go on to wait for its gun. A pending switch has to be
	// carried out first, since bgunTickSwitch2 resets switchtoweaponnum to -1 once the weapon is
	// exchanged.
	if (gc->switchtoweaponnum >= 0 || !bgunIsLoaded()) {
		return 0;
	}
	// The left hand also waits until its inuse agrees with dualwielding. With no switch pending,
	// bgunTickSwitch2 brings the two into line.
	if (handnum == 1 && (p->hands[1].inuse != 0) != (gc->dualwielding != 0)) {
		return 0;
	}
	return gc->gunmemnew < 0 && other->state != HANDSTATE_RELOAD;
}

static void s_equipSound(s32 handnum, s32 w)
{
	switch (w) {
	case 0: case 1: case 14: case 27: case 30: case 31: case 35: case 41: case 51: case 52: case 72: case 79:
		return;
	case WEAPON_COMBATKNIFE: bgunPlayPitched(k_SfxPickupKnife, -1.0f); return;
	case WEAPON_LASER: bgunPlayPitched(k_SfxPickupLaser, -1.0f); return;
	case WEAPON_REMOTEMINE:
		// The swap forces dualwielding for the remote mine, so both hands are raised; keeping the
		// left one silent gives a single pickup sound.
		if (handnum == 1) {
			return;
		}
		bgunPlayPitched(k_SfxPickupMine, -1.0f);
		return;
	case 32: case 33: case 45: case 46: case 47: case 48: case 49: case 50: case 53: case 54: case 55:
		bgunPlayPitched(k_SfxPickupMine, -1.0f);
		return;
	case WEAPON_REAPER: bgunPlayPitched(k_SfxPickupGun, 0.85f); return;
	case WEAPON_TRANQUILIZER:
	case WEAPON_PSYCHOSISGUN: bgunPlayPitched(k_SfxPickupGun, 1.5f); return;
	case WEAPON_HORIZONSCANNER: bgunPlayPitched(k_SfxEquipHorizonScanner, 3.5f); return;
	default:
		if ((w >= 56 && w <= 70)) {
			return;
		}
		bgunPlayPitched(k_SfxPickupGun, -1.0f);
		return;
	}
}

// The phases are consecutive tests, so a hand that finishes one can enter the next in the same
// call. The result is lvupdate when the hand has moved to another state and 0 while the change
// goes on or the state change is refused.
s32 bgunTickIncChangeGun(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	struct weapon *w = weaponFindById(hand->gset.weaponnum);
	if (hand->statecycles == 0) {
		// A reload leaves 17 in pausetime60. Clearing it on the first tick keeps that old pause
		// from holding up phase 2.
		hand->pausetime60 = 0;
	}
	if (hand->stateminor == 0) {
		hand->count = 0;
		// A dry disposable gun skips its unequip animation. Flag 0x1 of stateflags stays clear
		// here, so if the gun has such an animation phase 1 uses the short delay of 1.
		if (s_dryDisposable(info, handnum, hand)) {
			hand->stateminor = 1;
			hand->stateframes = 0;
		} else if (!(w && w->unequip_animation) || !hand->inuse || (hand->ejectstate != 0 && hand->ejecttype == 0)) {
			if (hand->ejectstate == 1) {
				return 0;
			}
			// Flag 0x1 records that no unequip animation was played, so phase 1 has to lower an
			// in-use arm over the full 12 or 16 frames.
			hand->stateflags |= 0x1;
			hand->stateminor = 1;
			hand->stateframes = 0;
		} else {
			if (hand->statecycles == 0) {
				bgunStartAnimation(w->unequip_animation, handnum, hand);
			}
			// The animation is started on the first tick only; later ticks come back here until
			// animmode drops to 0.
			if (hand->animmode != 0) {
				return 0;
			}
			hand->stateminor = 1;
			hand->stateframes = 0;
		}
	}
	if (hand->stateminor == 1) {
		hand->count = 0;
		s32 delay = g_Vars.normmplayerisrunning ? 12 : 16;
		if ((w && w->unequip_animation && !(hand->stateflags & 0x1)) || !hand->inuse) {
			delay = 1;
		}
		if (hand->stateframes < delay) {
			// The pitch grows in proportion to the frames: with a delay of 16, frame 4 gives a
			// quarter of the lowered pitch. With a delay of 1 the arm is left at 0 for one tick
			// and then passes on.
			bgunSetArmPitch(hand, hand->stateframes * BGUN_ARMPITCH_LOWERED / delay);
			return 0;
		}
		// A throw or an unfinished ejection holds the hand in phase 1 with the arm down. Since the
		// swap needs phase 2, the weapon is not exchanged under a throw. During a throw an in-use
		// hand is set to fire its secondary function again on each tick.
		if (gc->throwing || (hand->ejecttype == 0 && (hand->ejectstate == 1 || hand->ejectstate == 2))) {
			bgunSetArmPitch(hand, BGUN_ARMPITCH_LOWERED);
			if (gc->throwing && hand->inuse) {
				hand->firing = 1;
				hand->attacktype = 3;
				hand->gset.weaponfunc = 1;
			}
			return 0;
		}
		if (g_Vars.normmplayerisrunning) {
			playermgrDeleteWeapon(handnum);
		}
		bgunFreeHeldRocket(handnum);
		// From here mode tracks the progress inside the change: 6 waits for bgun0f09bf44, 7 waits
		// for the gun to be loaded, 8 raises it, and 0 ends it.
		hand->mode = 6;
		hand->stateminor = 2;
	}
	if (hand->stateminor == 2) {
		hand->animmode = 0;
		const s32 ready = bgun0f09bf44(handnum);
		if (handnum == 0 && bgunIsPlayer0() && g_Vars.lvframenum % 120 == 13) {
			struct hand *l = &p->hands[1];
			sysLogPrintf(LOG_NOTE,
					"LOG.WPN.DIAG: LOAD-mode6 player=0 hand=R frame=%d hand_mode=%d sm=%d state=%d cond_loaded=%d "
					"cond_switchto_neg=%d cond_gunmemnew_neg=%d cond_other_not_reload=%d bgun0f09bf44=%d L_state=%d "
					"L_sm=%d L_inuse=%d L_mode=%d pausechange=%d pausetime60=%d count60=%d",
					g_Vars.lvframenum, hand->mode, hand->stateminor, hand->state, bgunIsLoaded(),
					gc->switchtoweaponnum < 0, gc->gunmemnew < 0, l->state != HANDSTATE_RELOAD, ready, l->state,
					l->stateminor, l->inuse, l->mode, hand->pausechange, hand->pausetime60, hand->count60);
		}
		// A hand without a pause set passes at once; otherwise count60 has to reach pausetime60
		// first.
		if (hand->pausechange == 0 || hand->count60 >= hand->pausetime60) {
			if (hand->mode == 6) {
				if (ready) {
					hand->mode = 7;
					// A hand that holds nothing has no gun to wait for, so it goes idle from here
					// without phases 3 and 4.
					if (!hand->inuse && bgunSetState(handnum, HANDSTATE_IDLE)) {
						return lvupdate;
					}
				}
			} else if (bgunIsLoaded()) {
				// The swap has rewritten gset.weaponnum on an earlier tick, so w, looked up at the
				// top of this call, is the new gun and not the one put away.
				if (w && w->equip_animation) {
					bgunStartAnimation(w->equip_animation, handnum, hand);
					hand->unk0cc8_02 = 1;
				}
				hand->mode = 8;
				hand->stateminor = 3;
				bgunResetCounts(hand);
			}
		}
		if (hand->mode == 6 || hand->mode == 7) {
			bgunSetArmPitch(hand, BGUN_ARMPITCH_LOWERED);
			return 0;
		}
		if (hand->stateminor == 2) {
			return 0;
		}
	}
	if (hand->stateminor == 3) {
		// Without an equip animation the arm is raised over 12 or 23 frames. With one, the
		// animation does the raising and the delay shrinks to 1; flag 0x4000 stops the animation
		// and keeps the full delay.
		s32 delay = g_Vars.normmplayerisrunning ? 12 : 23;
		if (weaponHasFlag(hand->gset.weaponnum, 0x4000)) {
			hand->animmode = 0;
		} else if (w && w->equip_animation) {
			delay = 1;
		}
		// Loading and the equip sound belong to the first tick of the phase, right after
		// bgunResetCounts.
		if (hand->count == 0) {
			if (g_Vars.normmplayerisrunning) {
				playermgrCreateWeapon(handnum);
			}
			bgun0f098f8c(info, hand);
			// The clip was filled just above, so a disposable gun that is still dry has no
			// cartridges left to draw on. It goes to the automatic switch, entered at stateminor
			// 1, instead of being raised.
			if (s_dryDisposable(info, handnum, hand) && bgunSetState(handnum, HANDSTATE_AUTOSWITCH)) {
				hand->stateminor = 1;
				return lvupdate;
			}
			p->doautoselect = 0;
			if (s_canPlayHandSound()) {
				s_equipSound(handnum, hand->gset.weaponnum);
			}
		}
		if (hand->count60 < delay && s_raisesVisibly(hand->gset.weaponnum)) {
			// The raise runs the pitch back down: with a delay of 23, count60 12 leaves 11/23 of
			// the lowered pitch.
			bgunSetArmPitch(hand, (delay - hand->count60) * BGUN_ARMPITCH_LOWERED / delay);
			return 0;
		}
		hand->mode = 0;
		hand->stateminor = 4;
		if (!weaponHasFlag(hand->gset.weaponnum, 0x4000)) {
			hand->unk0cc8_02 = 0;
		}
		bgunResetCounts(hand);
	}
	if (hand->stateminor == 4) {
		// Phase 4 keeps the hand out of the idle state until the equip animation has run out.
		if (w && w->equip_animation && !weaponHasFlag(hand->gset.weaponnum, 0x4000) && hand->animmode != 0) {
			return 0;
		}
		return bgunSetState(handnum, HANDSTATE_IDLE) ? lvupdate : 0;
	}
	return 0;
}

// [SECTION] the swap

static void s_resetHandForWeapon(player *p, s32 handnum, s32 weaponnum)
{
	// Clears what the old gun left in the hand and writes the new number into it. It must follow
	// bgunFreeWeapon, which reads the old number, and the RCP120 drain, which reads matmot1.
	hand *h = &p->hands[handnum];
	h->ejectstate = 0;
	h->ejecttype = 0;
	h->unk0d0f_02 = 0;
	h->activatesecondary = 0;
	h->matmot1 = h->matmot2 = h->matmot3 = 0;
	h->angledamper = 0;
	h->gunsmokepoint = 0;
	h->burstbullets = 0;
	h->loadslide = 0;
	h->allowshootframe = 0;
	h->lastshootframe60 = 0;
	h->gset.weaponfunc = 0;
	h->gset.weaponnum = (u8)weaponnum;
	// One byte carries the wish for both hands, the right in the low four bits and the left in the
	// high four: 0x21 gives the right hand 1 and the left hand 2.
	h->gset.unk0639 = handnum == 0 ? (p->gunctrl.upgradewant & 0xf) : (p->gunctrl.upgradewant >> 4);
	h->gangstarot = 0;
	bgun0f0abd30(handnum);
	animInit(&h->anim);
	if (h->audiohandle && sndGetState(h->audiohandle)) {
		audioStop(h->audiohandle);
	}
}

// Exchanges the weapon once both hands can be freed, and otherwise leaves the request pending for
// the next tick. With no request it only brings the left hand into line with dualwielding.
s32 bgunTickSwitch2(void)
{
	player *p = s_player();
	gunctrl *gc = &p->gunctrl;
	hand *r = &p->hands[0];
	hand *l = &p->hands[1];
	if (bgunIsPlayer0() && gc->switchtoweaponnum >= 0 &&
			(g_Vars.lvframe60 < 60 || g_Vars.lvframenum % 120 == 9)) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: bgunTickSwitch2 player=0 frame=%d switchto=%d R(canFree=%d state=%d sm=%d cnt=%d "
				"throwing=%d) L(canFree=%d state=%d sm=%d cnt=%d)",
				g_Vars.lvframenum, gc->switchtoweaponnum, r->state == HANDSTATE_CHANGEGUN && r->stateminor == 2 && !gc->throwing,
				r->state, r->stateminor, r->count, gc->throwing,
				l->state == HANDSTATE_CHANGEGUN && l->stateminor == 2 && !gc->throwing, l->state, l->stateminor,
				l->count);
	}
	if (gc->switchtoweaponnum < 0) {
		if ((l->inuse != 0) != (gc->dualwielding != 0) && bgunCanFreeWeapon(1)) {
			// The gun is freed before inuse changes, because bgunFreeWeapon does nothing for a
			// hand that is not in use and the clip would not return to the reserve.
			bgunFreeWeapon(1);
			l->inuse = gc->dualwielding;
		}
		return 0;
	}
	if (!bgunCanFreeWeapon(0) || !bgunCanFreeWeapon(1)) {
		return 0;
	}
	// Both values are overwritten further down, and the previous-weapon record needs them as they
	// were before the swap.
	const s32 old = gc->weaponnum;
	const bool leftwasinuse = l->inuse != 0;
	s32 w = gc->switchtoweaponnum;
	if (currentPlayerGetDeviceState(w) != -1) {
		w = WEAPON_UNARMED;
	}
	// dualwielding was set when the request was made; it is dropped here if the inventory has no
	// pair of the weapon finally chosen.
	if (!invHasDoubleWeaponIncAllGuns(w, w)) {
		gc->dualwielding = 0;
	}
	func0f0d7364();
	bgunFreeWeapon(1);
	bgunFreeWeapon(0);
	if (old == WEAPON_HORIZONSCANNER) {
		p->insightaimmode = 0;
	}
	if (old == WEAPON_RCP120) {
		const s32 type = gc->ammotypes[0];
		if (type >= 0 && type < NUM_AMMOTYPES) {
			// The clip is already back in the reserve, so the drain can use those cartridges too.
			// The fraction is cut off and the reserve is the limit: a matmot1 of 7.9 asks for 7,
			// and a reserve of 5 gives up only 5.
			const s32 drain = (s32)r->matmot1;
			const s32 take = drain < p->ammoheldarr[type] ? drain : p->ammoheldarr[type];
			if (take > 0) {
				p->ammoheldarr[type] -= take;
			}
		}
	}
	if (old == WEAPON_HORIZONSCANNER) {
		p->zoomintimemax = 0;
		p->zoomintime = 0;
		p->zoominfovynew = 60;
		p->zoominfovy = 60;
	}
	if (w != WEAPON_NONE) {
		bgunSetGunMemWeapon(w);
		gc->weaponnum = (s8)w;
		r->inuse = 1;
		l->inuse = 1;
	} else {
		r->inuse = 0;
		l->inuse = 0;
		gc->weaponnum = 0;
	}
	// This has to come after the inventory check above, which would clear the flag for a player
	// without a pair.
	if (w == WEAPON_REMOTEMINE) {
		gc->dualwielding = 1;
	}
	if (!gc->dualwielding) {
		l->inuse = 0;
	}
	// A number outside 1 to 36 is not recorded, so prevweaponnum still names the last ordinary
	// weapon. The cycling functions go back to it from numbers of 37 and up.
	if (old >= 1 && old <= 36) {
		gc->prevweaponnum = (s8)old;
	}
	gc->prevwasdualwielding = leftwasinuse;
	gc->invertgunfunc = 0;
	p->usedowntime = -1;
	s_resetHandForWeapon(p, 0, w);
	s_resetHandForWeapon(p, 1, w);
	invCalculateCurrentIndex();
	// The request is closed before the disguise branch, because bgunCycleBack stores a new one
	// that a later reset would wipe out.
	gc->switchtoweaponnum = -1;
	gc->fnfader = 0;
	if (w == WEAPON_DISGUISE40 || w == WEAPON_DISGUISE41) {
		bgunPlayPitched(k_SfxDisguiseOn, -1.0f);
		p->disguised = 1;
		if (p->prop && p->prop->chr) {
			p->prop->chr->hidden |= 0x80000;
			if (g_StageNum == 53) {
				p->prop->chr->hidden |= 0x1000;
			}
		}
		invRemoveItemByNum(w);
		bgunCycleBack();
	}
	gc->curfnstr = 0;
	gc->fnstrtimer = 0;
	gc->throwing = 0;
	return 0;
}

// [SECTION] reload

s32 bgunTickIncReload(struct handweaponinfo *info, s32 handnum, struct hand *hand, s32 lvupdate)
{
	// Takes one of two routes: the clip's own animation, which stays in stateminor 0, or lowering,
	// loading and raising the arm through 1, 2 and 3. Stateminor 9 is the wait for the other hand.
	// Death ends any of them.
	player *p = s_player();
	struct hand *other = &p->hands[1 - (handnum & 1)];
	const s32 w = hand->gset.weaponnum;
	struct weaponfunc *func = bgunHandFunction(hand, hand->gset.weaponfunc);
	const s32 slot = bgunFuncAmmoSlot(func);
	inventory_ammo *ammo = slot >= 0 ? weaponGetAmmoByFunction((u32)w, hand->gset.weaponfunc) : nullptr;
	if (p->isdead) {
		hand->animmode = 0;
		hand->animload = -1;
		return bgunSetState(handnum, HANDSTATE_IDLE) ? lvupdate : 0;
	}
	// While the other hand's reload is at frame 19 or below, a new one waits; at frame 20 it may
	// begin.
	const bool otherearly = other->state == HANDSTATE_RELOAD && other->stateframes <= 19;
	if (hand->statecycles == 0 && hand->stateminor == 0) {
		hand->gs_int1 = -1;
		hand->gs_int2 = 0;
		if (otherearly) {
			hand->stateminor = 9;
		}
	}
	if (hand->stateminor == 9) {
		if (otherearly) {
			return 0;
		}
		// The counters go back to zero so the block below sees a first tick; with statecycles left
		// above 0 it would take the reload for one already running and not start the animation.
		hand->stateframes = 0;
		hand->statecycles = 0;
		hand->stateminor = 0;
		hand->statelastframe = 0;
	}
	if (hand->stateminor == 0) {
		if (hand->statecycles == 0) {
			if (slot < 0) {
				return bgunSetState(handnum, HANDSTATE_IDLE) ? lvupdate : 0;
			}
			// The combat knife is kept out of this route although it may have an animation: it
			// lowers the arm first and starts the animation in phase 2.
			if (ammo && ammo->reload_animation && w != WEAPON_COMBATKNIFE) {
				bgunStartAnimation(ammo->reload_animation, handnum, hand);
				hand->unk0d0e_07 = 1;
				if (ammo->flags & 0x4) {
					hand->incrementalreloading = 1;
				}
				if (w == WEAPON_GRENADE || w == WEAPON_NBOMB) {
					hand->ejectstate = 0;
				}
				return 0;
			}
			hand->stateminor = 1;
		} else {
			// Flag 0x4 loads one cartridge each time bgun0f098a44 reports true. Bit 0x10 stops a
			// second load during the same report and is cleared when the report turns false, so
			// four missing cartridges take four rounds.
			if (ammo && (ammo->flags & 0x4)) {
				if (!bgun0f098a44(hand, 1)) {
					hand->stateflags = 0;
				} else if (!(hand->stateflags & 0x10)) {
					bgun0f098df8(hand->gset.weaponfunc, info, hand, 1, 0);
					hand->stateflags |= 0x10;
					const s32 s = bgun0f098ca0(hand->gset.weaponfunc, info, hand);
					if (s > 1 || s == -1) {
						hand->incrementalreloading = 0;
					}
				}
				// Holding the trigger ends the one-by-one loading early; the cartridges already
				// moved stay in the clip.
				if (hand->triggeron) {
					hand->incrementalreloading = 0;
				}
			} else if (bgun0f098a44(hand, 1) && !(hand->stateflags & 0x10)) {
				// Here bit 0x10 is not cleared again, so the whole clip is filled once per reload.
				bgun0f098df8(hand->gset.weaponfunc, info, hand, 0, 0);
				hand->stateflags |= 0x10;
			}
			if (hand->animmode != 2) {
				return bgunSetState(handnum, HANDSTATE_IDLE) ? lvupdate : 0;
			}
			return 0;
		}
	}
	if (hand->stateminor == 1) {
		// The arm goes down over 16 steps, with count60 8 giving half the lowered pitch. A hand
		// that is not visible skips them.
		if (hand->count60 <= 15 && hand->visible) {
			bgunSetArmPitch(hand, hand->count60 * BGUN_ARMPITCH_LOWERED / 16);
			return 0;
		}
		hand->mode = 11;
		hand->stateminor = 2;
		hand->pausetime60 = 17;
		bgunResetCounts(hand);
	}
	if (hand->stateminor == 2) {
		if (hand->count == 0) {
			if (w == WEAPON_COMBATKNIFE && ammo && ammo->reload_animation) {
				bgunStartAnimation(ammo->reload_animation, handnum, hand);
				hand->unk0cc8_02 = 1;
			}
			if (!(hand->stateflags & 0x10)) {
				bgun0f098df8(hand->gset.weaponfunc, info, hand, 0, 0);
			}
			switch (w) {
			case 0: case 1: case 26: case 29: case 30: case 32: case 33: case 34: case 45: case 53: case 54: case 55:
			case 79:
				break;
			default:
				if (s_canPlayHandSound()) {
					bgunPlayPitched(k_SfxReloadDefault, -1.0f);
				}
				break;
			}
		}
		bgunSetArmPitch(hand, BGUN_ARMPITCH_LOWERED);
		// Both limits must be met, so one long step that takes count60 past 17 does not end the
		// phase while count is still below 2.
		if (hand->count60 < hand->pausetime60 || hand->count < 2) {
			return 0;
		}
		hand->mode = 12;
		hand->stateminor = 3;
		bgunResetCounts(hand);
		return 0;
	}
	if (hand->stateminor == 3) {
		if (w == WEAPON_COMBATKNIFE) {
			hand->animmode = 0;
		}
		if (hand->count == 0) {
			p->doautoselect = 0;
		}
		// count60 0 gives the full lowered pitch and 22 gives 1/23 of it; after that the hand goes
		// idle.
		if (hand->count60 <= 22 && s_raisesVisibly(w)) {
			bgunSetArmPitch(hand, (23 - hand->count60) * BGUN_ARMPITCH_LOWERED / 23);
			return 0;
		}
		hand->mode = 0;
		bgunResetCounts(hand);
		return bgunSetState(handnum, HANDSTATE_IDLE) ? lvupdate : 0;
	}
	return 0;
}

} // extern "C"
