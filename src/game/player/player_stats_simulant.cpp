/*
 * The simulants' part of a death's record: the victim remembers who killed
 * it, the attacker counts kills and self-kills by the weapon in its hand.
 * Kept apart from the player statistics because the simulant record's
 * header and the player inventory's define their item types differently.
 */
// Not player_spawn_local.h: it brings the player inventory's item types (declared there for the callers).
#include "game/bot.h"
#include "game/chr.h"

/* The simulants' weapon-slot lookup; weak, since the simulants sit above the player code. */
extern "C" s32 mpGetWeaponSlotByWeaponNum(s32 weaponnum) __attribute__((weak));

extern "C" {

void mpstatsSetSimulantKiller(chrdata *chr, s32 aplayernum)
{
	if (chr && chr->aibot) {
		chr->aibot->lastkilledbyplayernum = (s16)aplayernum;
	}
}

void mpstatsCreditSimulantWeapon(chrdata *chr, s32 suicide)
{
	aibot *bot = chr ? chr->aibot : nullptr;
	if (!bot || !mpGetWeaponSlotByWeaponNum) {
		return;
	}
	const s32 slot = mpGetWeaponSlotByWeaponNum(bot->weaponnum);
	if (slot < 0 || slot >= 6) {
		return;
	}
	f32(&table)[6][2] = suicide ? bot->suicidesbygunfunc : bot->killsbygunfunc;
	table[slot][bot->gunfunc]++;
}

} // extern "C"
