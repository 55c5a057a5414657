/*
 * Cloaking state: the cloaked bit (CHRH_CLOAKED in `hidden`) with its
 * sounds, the pause after firing, the upkeep of the devices that keep a
 * simulant or a player's body cloaked, and the fade byte.
 *
 * The fade: while cloaking `cloakfadefrac` rises by (lvupdate240 * 5) / 8 a
 * frame to 127, then `cloakfadefinished` is set and the fraction cycles
 * 0..126 for the shimmer; uncloaking jumps it to the shimmer's level and it
 * falls back to 0 at the same rate. Guards keep whatever their AI list set.
 */
#include <math.h>

#include "game/bot.h"
#include "game/chr.h"
#include "game/cloak.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/vars.h"

extern "C" {

#define SFX_CLOAK_ON 91
#define SFX_CLOAK_OFF 92

/* The weapons code and the player manager: not in every program that ticks characters. */
s32 bgunGetReservedAmmoCount(s32 ammotype) __attribute__((weak));
void bgunSetAmmoQuantity(s32 ammotype, s32 quantity) __attribute__((weak));
s32 botactGetAmmoQuantityByWeapon(aibot *aibot, s32 weaponnum, s32 funcnum, s32 include_equipped)
	__attribute__((weak));
s32 botactGetAmmoTypeByFunction(s32 weaponnum, s32 funcnum) __attribute__((weak));
s32 playermgrGetPlayerNumByProp(struct prop *prop) __attribute__((weak));
void setCurrentPlayerNum(s32 playernum) __attribute__((weak));

static bool s_cloaked(const chrdata *chr)
{
	return (chr->hidden & CHRH_CLOAKED) != 0;
}

static void s_sound(chrdata *chr, s32 sound)
{
	if (chr->prop) {
		psCreate(nullptr, chr->prop, sound, -1, -1, 0, 0, 0, nullptr, -1.0f, nullptr, -1, -1.0f, -1.0f, -1.0f);
	}
}

// One cosine wave over 127 steps, cut to a whole number: 0 gives 0, 32 gives 10, 63 gives the peak
// of 19, and it falls back to 0 by 126.
s32 cloakShimmerLevel(s32 frac)
{
	return (s32)((1.0f - cosf((f32)frac / 127.0f * 2.0f * 3.1415927f)) * 20.0f * 0.5f);
}

// Sets only the bit; chrUpdateCloak does the fade. It does not check for a character already
// cloaked, so the callers below do, or the sound would play again.
void chrCloak(chrdata *chr, s32 withsound)
{
	if (!chr || chrIsDead(chr)) {
		return;
	}
	chr->hidden |= CHRH_CLOAKED;
	if (withsound) {
		s_sound(chr, SFX_CLOAK_ON);
	}
}

void chrUncloak(chrdata *chr, s32 withsound)
{
	if (!chr || !s_cloaked(chr)) {
		return;
	}
	chr->hidden &= ~CHRH_CLOAKED;
	if (withsound) {
		s_sound(chr, SFX_CLOAK_OFF);
	}
}

// The device flags stay as they are, so chrUpdateCloak cloaks the character again once the pause
// has run out. The pause is set even if there was no cloak to drop.
void chrUncloakTemporarily(chrdata *chr)
{
	if (!chr) {
		return;
	}
	chrUncloak(chr, 1);
	chr->cloakpause = CLOAK_PAUSE_FRAMES;
}

static void s_updateSimulant(chrdata *chr)
{
	aibot *bot = chr->aibot;
	const bool dead = chrIsDead(chr);
	// The device goes before the RCP120: while it is enabled the gun's cloak uses no ammo. Charge
	// drains only while the cloaked bit is set, so the pause after firing costs nothing.
	if (bot->cloakdeviceenabled) {
		s32 *charge = bot->ammoheld ? &bot->ammoheld[CLOAK_DEVICE_AMMO] : nullptr;
		if (!charge || *charge <= 0 || dead) {
			bot->cloakdeviceenabled = 0;
		} else if (s_cloaked(chr)) {
			*charge -= g_Vars.lvupdate60;
			if (*charge < 0) {
				*charge = 0;
			}
		}
	} else if (bot->rcp120cloakenabled) {
		// Without the weapons code the amount counts as 0, which switches this cloak off.
		const s32 held = botactGetAmmoQuantityByWeapon ? botactGetAmmoQuantityByWeapon(bot, WEAPON_RCP120, 0, 1) : 0;
		if (bot->weaponnum != WEAPON_RCP120 || dead || held <= 0) {
			bot->rcp120cloakenabled = 0;
		} else if (s_cloaked(chr)) {
			// Whole rounds are taken and the fraction is kept: at one tick a frame the timer runs
			// 0.4, 0.8, 1.2, then one round goes and 0.2 stays.
			bot->rcpcloaktimer60 += 0.4f * g_Vars.lvupdate60f;
			if (bot->rcpcloaktimer60 >= 1) {
				const s32 k = (s32)bot->rcpcloaktimer60;
				bot->rcpcloaktimer60 -= (f32)k;
				// The magazine pays first and the reserve only once it is empty. A cost above what
				// is loaded stops at 0 and is not carried over to the reserve.
				if (bot->loadedammo[0] > 0) {
					bot->loadedammo[0] = bot->loadedammo[0] - k < 0 ? 0 : bot->loadedammo[0] - k;
				} else if (bot->ammoheld && botactGetAmmoTypeByFunction) {
					const s32 type = botactGetAmmoTypeByFunction(WEAPON_RCP120, 0);
					if (type >= 0 && type < CLOAK_DEVICE_AMMO + 1 && bot->ammoheld[type] > 0) {
						bot->ammoheld[type] = bot->ammoheld[type] - k < 0 ? 0 : bot->ammoheld[type] - k;
					}
				}
			}
		}
	}
	if (bot->cloakdeviceenabled || bot->rcp120cloakenabled) {
		if (!s_cloaked(chr) && chr->cloakpause <= 0) {
			chrCloak(chr, 1);
		}
	} else if (s_cloaked(chr)) {
		chrUncloak(chr, 1);
	}
}

static void s_updatePlayerBody(chrdata *chr)
{
	const s32 num = playermgrGetPlayerNumByProp ? playermgrGetPlayerNumByProp(chr->prop) : -1;
	if (num < 0 || num >= 8 || !g_Vars.players[num]) {
		return;
	}
	player *pl = g_Vars.players[num];
	// The ammo calls take no player number, so the body's player is made current for them and the
	// previous one is put back at the end. The early return above comes before the switch.
	const s32 prev = g_Vars.currentplayernum;
	if (setCurrentPlayerNum) {
		setCurrentPlayerNum(num);
	}
	if (pl->devicesactive & CLOAK_DEVICE_BIT) {
		const s32 charge = bgunGetReservedAmmoCount ? bgunGetReservedAmmoCount(CLOAK_DEVICE_AMMO) : 0;
		if (charge <= 0) {
			// Clearing the bit here lets the test below drop the cloak in the same frame.
			pl->devicesactive &= ~CLOAK_DEVICE_BIT;
		} else if (s_cloaked(chr) && bgunSetAmmoQuantity) {
			const s32 left = charge - g_Vars.lvupdate60;
			bgunSetAmmoQuantity(CLOAK_DEVICE_AMMO, left < 0 ? 0 : left);
		}
	}
	// The RCP120 bit counts only while that gun is the current weapon; the bit itself is left set
	// when it is not.
	if ((pl->devicesactive & CLOAK_DEVICE_BIT)
			|| (pl->gunctrl.weaponnum == WEAPON_RCP120 && (pl->devicesactive & CLOAK_RCP120_BIT))) {
		if (!s_cloaked(chr) && chr->cloakpause <= 0) {
			chrCloak(chr, 1);
		}
	} else if (s_cloaked(chr)) {
		chrUncloak(chr, 1);
	}
	if (setCurrentPlayerNum) {
		setCurrentPlayerNum(prev);
	}
}

void chrUpdateCloak(chrdata *chr)
{
	if (!chr) {
		return;
	}
	if (chr->cloakpause > 0) {
		chr->cloakpause = (s16)(chr->cloakpause - g_Vars.lvupdate60 < 0 ? 0 : chr->cloakpause - g_Vars.lvupdate60);
	}
	if (chr->aibot) {
		s_updateSimulant(chr);
	} else if (chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		s_updatePlayerBody(chr);
	}

	// Whole-number division: 4 ticks give a step of 2, 8 give 5. The upkeep above has run by now,
	// so the fade follows this frame's cloaked bit.
	const s32 step = (g_Vars.lvupdate240 * 5) / 8;
	s32 frac = chr->cloakfadefrac;
	if (s_cloaked(chr)) {
		if (chr->cloakfadefinished) {
			frac = (frac + g_Vars.lvupdate60) % 127;
		} else if (frac + step > 127) {
			chr->cloakfadefinished = 1;
			frac = 0;
		} else {
			frac += step;
		}
	} else {
		if (chr->cloakfadefinished) {
			chr->cloakfadefinished = 0;
			// Picks the fraction whose fading alpha in chrGetCloakAlpha, 255 - 2 * frac, matches
			// the shimmer, so there is no jump. At fraction 32 the level is 10, which gives 122
			// and an alpha of 11.
			frac = (254 - cloakShimmerLevel(frac)) / 2;
		}
		if (frac) {
			frac = frac - step < 0 ? 0 : frac - step;
		}
	}
	chr->cloakfadefrac = (u8)(frac < 0 ? 0 : frac > 127 ? 127 : frac);
}

} // extern "C"
