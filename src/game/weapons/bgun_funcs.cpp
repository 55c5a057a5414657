/*
 * The trigger latches, the choice between a weapon's primary and secondary
 * function, the toggle the alternate-fire button and the active menu ask
 * for, passive mode and the sight's reason bits.
 *
 * Each player's configuration remembers a default function per weapon
 * (gunfuncs: one bit per weapon 1..35, set = secondary); the gun control's
 * invertgunfunc swaps it for the moment (a held alternate button, a menu
 * choice). "Extended controls" are the desktop option that turns the
 * alternate button into a toggle; remote network players always have them.
 */
#include "game/bgun.h"

#include "bootsvc.h"
#include "gamesettings.h"
#include "game/player.h"
#include "lib/vars.h"
#include "system.h"
#include "bgun_local.h"

namespace {

player *s_player(void)
{
	return g_Vars.currentplayer;
}

s32 s_mpindex(void)
{
	return g_Vars.currentplayerstats ? g_Vars.currentplayerstats->mpindex : 0;
}

mpplayerconfig *s_config(void)
{
	const s32 i = s_mpindex();
	return i >= 0 && i < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[i] : nullptr;
}

bool s_extControls(void)
{
	player *p = s_player();
	return g_PlayerExtCfg[s_mpindex() & 3].extcontrols != 0 || (p && p->isremote);
}

bool s_gunfuncBit(s32 weaponnum)
{
	mpplayerconfig *c = s_config();
	if (!c || weaponnum < 1 || weaponnum > 35) {
		return false;
	}
	const s32 b = weaponnum - 1;
	return (c->gunfuncs[b >> 3] >> (b & 7)) & 1;
}

void s_flipGunfuncBit(s32 weaponnum)
{
	mpplayerconfig *c = s_config();
	if (!c || weaponnum < 1 || weaponnum > 35) {
		return;
	}
	const s32 b = weaponnum - 1;
	c->gunfuncs[b >> 3] ^= (u8)(1u << (b & 7));
}

} // namespace

extern "C" {

void bgunSetTriggerOn(s32 handnum, s32 on)
{
	player *p = s_player();
	if (!p || handnum < 0 || handnum > 1) {
		return;
	}
	hand *h = &p->hands[handnum];
	h->triggerprev = h->triggeron;
	h->triggeron = on;
	if (!on) {
		h->triggerreleased = 1;
	}
}

s32 bgunIsUsingSecondaryFunction(void)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	const s32 invert = p->gunctrl.invertgunfunc;
	return s_gunfuncBit(p->gunctrl.weaponnum) ? !invert : invert;
}

s32 bgunConsiderToggleGunFunction(s32 usedowntime, s32 trigpressed, s32 fromactivemenu, s32 fromdedicatedbutton)
{
	player *p = s_player();
	if (!p) {
		return 0;
	}
	gunctrl *gc = &p->gunctrl;
	hand *right = &p->hands[0];
	const bool ext = s_extControls();
	const s32 w = bgunGetWeaponNum(0);

	switch (w) {
	case WEAPON_VERAVO:
	case WEAPON_VOZ150:
	case WEAPON_K7AVENGER:
	case WEAPON_AR34:
	case WEAPON_VAZADIRO:
	case WEAPON_TIMEDMINE:
		if (trigpressed) {
			return 0;
		}
		s_flipGunfuncBit(gc->weaponnum);
		return 1;
	case WEAPON_RCP120:
		if (!trigpressed && ext && fromdedicatedbutton) {
			// Its secondary is the cloak: a dedicated button switches it directly.
			p->devicesactive ^= 0x80;
			gc->invertgunfunc = 0;
			return 1;
		}
		[[fallthrough]];
	case WEAPON_LAPTOPGUN:
	case WEAPON_DRAGON:
	case WEAPON_REMOTEMINE:
		if (ext) {
			gc->invertgunfunc ^= 1;
		} else {
			gc->invertgunfunc = 1;
		}
		if (fromactivemenu && bgunIsUsingSecondaryFunction()) {
			right->activatesecondary = 1;
		}
		return 1;
	case WEAPON_SNIPERRIFLE:
		if (ext && usedowntime < 0) {
			return 0;
		}
		gc->invertgunfunc = 1;
		if (trigpressed) {
			if (ext) {
				right->activatesecondary = 1;
			}
			return 1;
		}
		if (fromdedicatedbutton) {
			right->activatesecondary = 1;
			return 0;
		}
		// Without extended controls the scope engages only after a long hold.
		if (!ext && usedowntime < 50) {
			return 0;
		}
		if (right->gset.weaponfunc != 1) {
			return 0;
		}
		right->activatesecondary = 1;
		return ext ? 1 : 2;
	default:
		if (trigpressed) {
			gc->invertgunfunc = 1;
			return 1;
		}
		s_flipGunfuncBit(gc->weaponnum);
		return 1;
	}
}

void bgun0f0a8c50(void)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	const s32 w = bgunGetWeaponNum(0);
	if ((w == WEAPON_RCP120 || w == WEAPON_LAPTOPGUN || w == WEAPON_DRAGON || w == WEAPON_REMOTEMINE)
			&& s_extControls()) {
		return;
	}
	if (!p->hands[0].activatesecondary) {
		p->gunctrl.invertgunfunc = 0;
	}
}

void bgunSetPassiveMode(s32 enable)
{
	s32 n = 0;
	for (player *pl : g_Vars.players) {
		if (pl) {
			n++;
		}
	}
	const s32 was = g_Vars.players[0] ? g_Vars.players[0]->gunctrl.passivemode : 0;
	for (s32 i = 0; i < n; i++) {
		if (g_Vars.players[i]) {
			g_Vars.players[i]->gunctrl.passivemode = enable ? 1 : 0;
		}
	}
	sysLogPrintf(LOG_NOTE, "LOG.WPN.DIAG: bgunSetPassiveMode players_p0_was=%d enable=%d", was, enable);
}

s32 bgun0f0990b0(struct weaponfunc *func, struct weapon *weapon)
{
	if (!func) {
		return 1;
	}
	const u32 kind = (u32)func->type & 0xff;
	if (kind == 0 || kind == 3) {
		return 1;
	}
	if (kind == 4) {
		const s32 special = reinterpret_cast<weaponfunc_special *>(func)->specialfunc;
		if (special < 5 || special > 7) {
			return 1;
		}
	}
	if (func->ammoindex < 0 || func->ammoindex > 1) {
		return kind == 2 ? 1 : 0;
	}
	inventory_ammo *a = weapon ? weapon->ammos[func->ammoindex] : nullptr;
	return a && bgunGetAmmoCount((s32)a->type) <= 0 ? 1 : 0;
}

void bgunSetSightVisible(u32 reason, s32 visible)
{
	player *p = s_player();
	if (!p) {
		return;
	}
	if (visible) {
		p->gunsightoff &= ~reason;
	} else {
		p->gunsightoff |= reason;
	}
}

} // extern "C"
