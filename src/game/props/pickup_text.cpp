/*
 * Pickup messages for ammunition and weapons, and the ammunition pickup: the texts come from the
 * prop-object bank (first entry L_PROPOBJ_000); pairs hold the long form
 * for a full-width screen and, at the next id, the short form for a split
 * screen. Every text goes into a message buffer of PICKUP_MSGLEN bytes,
 * bounded there, whatever length the bank (a mod's) gives.
 */
#include <string.h>

#include "game/bgun.h"
#include "game/gamefile_svc.h"
#include "game/guntypes.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/objectivesvc.h"
#include "game/pickup.h"
#include "game/player.h"
#include "game/weapontypes.h"
#include "lib/vars.h"

namespace {

/* Prop-object bank offsets; -1 none. */
struct AmmoText {
	// Types 1, 2, 4 and 9 have an offset here too, but ammotypeGetPickupName handles them before
	// it reads this field.
	s8 name;
	bool plural;
	// The determiner for a quantity of exactly 1, then for any other. Both are the long form, and
	// the short one is found by adding 1, so a value here needs its partner at the next id.
	s8 detone, detmore;
};

// Indexed directly by ammunition type, so the order is part of the data. Entry 0 just holds the
// place, since s_text turns type 0 away.
const AmmoText s_Texts[33] = {
	/* 0 */ {-1, false, -1, -1},
	/* 1 */ {10, false, 2, 2}, /* 2 */ {10, false, 2, 2}, /* 3 */ {45, true, 4, 2}, /* 4 */ {10, false, 2, 2},
	/* 5 */ {11, true, 4, 2}, /* 6 */ {46, true, 6, 2}, /* 7 */ {14, true, 4, 2}, /* 8 */ {16, true, 4, 2},
	/* 9 */ {21, false, 4, 2}, /* 10 */ {12, true, 4, 2}, /* 11 */ {15, true, 4, 2}, /* 12 */ {18, true, 4, 2},
	/* 13 */ {19, true, 4, 2}, /* 14 */ {20, true, 4, 2}, /* 15 */ {47, false, 4, 2}, /* 16 */ {17, true, 4, 2},
	/* 17 */ {25, true, 4, 2}, /* 18 */ {26, true, 6, 2}, /* 19 */ {27, false, 2, 2}, /* 20 */ {48, false, 4, 4},
	/* 21 */ {49, true, 4, 2}, /* 22 */ {27, true, 2, 2}, /* 23 */ {-1, true, -1, -1}, /* 24 */ {35, true, 4, 2},
	/* 25 */ {36, true, 4, 2}, /* 26 */ {39, true, 2, 2}, /* 27 */ {-1, true, -1, -1}, /* 28 */ {-1, true, -1, -1},
	/* 29 */ {-1, true, -1, -1}, /* 30 */ {38, true, 8, 2}, /* 31 */ {-1, true, -1, -1}, /* 32 */ {-1, true, 6, 2},
};

const AmmoText *s_text(s32 ammotype)
{
	return ammotype >= 1 && ammotype <= 32 ? &s_Texts[ammotype] : nullptr;
}

// Adds to what dst already holds, so dst must be terminated before the first call. Text that does
// not fit is cut without notice, and null adds nothing.
void s_append(char *dst, const char *text)
{
	if (!text) {
		return;
	}
	// Stopping at PICKUP_MSGLEN - 1 keeps the unsigned subtraction below from wrapping and leaves
	// one byte for the terminator.
	const size_t len = strnlen(dst, PICKUP_MSGLEN - 1);
	size_t room = PICKUP_MSGLEN - 1 - len;
	size_t add = strnlen(text, room);
	memcpy(dst + len, text, add);
	dst[len + add] = '\0';
}

void s_appendBank(char *dst, s32 offset)
{
	s_append(dst, langGet(L_PROPOBJ_000 + offset));
}

void s_trimNewline(char *dst)
{
	const size_t len = strnlen(dst, PICKUP_MSGLEN - 1);
	if (len > 0 && dst[len - 1] == '\n') {
		dst[len - 1] = '\0';
	}
}

} // namespace

// Two players get the long texts unless the split option is 1; three or more get the short ones.
s32 pickupIsFullWidth(void)
{
	const s32 n = playerGetCount();
	return n <= 1 || (n == 2 && optionsGetScreenSplit() != 1);
}

void ammotypeGetPickedUpText(char *dst)
{
	s_appendBank(dst, 0);
}

// Type 6 with quantity 1 takes offset 6 at full width and 7 on a split screen; with quantity 5 it
// takes 2 or 3.
void ammotypeGetDeterminer(char *dst, s32 ammotype, s32 qty)
{
	const AmmoText *t = s_text(ammotype);
	if (!t || t->detone < 0) {
		return;
	}
	const s32 id = qty == 1 ? t->detone : t->detmore;
	s_appendBank(dst, pickupIsFullWidth() ? id : id + 1);
}

void ammotypeGetPickupName(char *dst, s32 ammotype, s32 qty)
{
	const AmmoText *t = s_text(ammotype);
	if (!t) {
		return;
	}
	if (ammotype == 1 || ammotype == 2 || ammotype == 4) {
		s_appendBank(dst, 10);
		return;
	}
	if (ammotype == 9) {
		s_appendBank(dst, 21);
		s_appendBank(dst, qty == 1 ? 22 : 23);
	} else if (t->name >= 0) {
		s_appendBank(dst, t->name);
	}
	/* The plural column: not for 15, 19 and 20, nor the knife, whose text 023 is already plural. */
	if (qty > 1 && t->plural) {
		s_appendBank(dst, 24);
	}
}

// Clears dst first because the helpers below append. With g_Jpn set the name comes before the
// picked-up text and there is no determiner; otherwise the order is picked-up text, determiner,
// name.
void ammotypeGetPickupMessage(char *dst, s32 ammotype, s32 qty)
{
	dst[0] = '\0';
	const bool full = pickupIsFullWidth();
	if (g_Jpn) {
		ammotypeGetPickupName(dst, ammotype, qty);
		if (full) {
			ammotypeGetPickedUpText(dst);
		}
		s_append(dst, "\n");
		return;
	}
	if (full) {
		ammotypeGetPickedUpText(dst);
	}
	ammotypeGetDeterminer(dst, ammotype, qty);
	ammotypeGetPickupName(dst, ammotype, qty);
	s_append(dst, ".\n");
}

void currentPlayerQueuePickupAmmoHudmsg(s32 ammotype, s32 qty)
{
	char buffer[PICKUP_MSGLEN];
	ammotypeGetPickupMessage(buffer, ammotype, qty);
	pickupQueueHudmsg(buffer, 1);
}

void weaponGetPickupText(char *buffer, s32 weaponnum, s32 dual)
{
	buffer[0] = '\0';
	const bool full = pickupIsFullWidth();
	const weapon *w = weaponFindById(weaponnum);
	const u32 flags = w ? w->flags : 0;
	if (dual) {
		s_appendBank(buffer, 1);
	} else if (!g_Jpn) {
		const player *pl = g_Vars.currentplayer;
		if (weaponnum == WEAPON_EYESPY && pl && pl->eyespy) {
			s_appendBank(buffer, full ? 50 : 51);
		} else if (full) {
			s_appendBank(buffer, 0);
			// The first matching bit decides. The long and short forms test different bits, so one
			// weapon may get another kind of determiner on a split screen.
			s_appendBank(buffer, (flags & 0x20000000) ? 2 : (flags & 0x00400000) ? 6 : (flags & 0x01000000) ? 8 : 4);
		} else {
			s_appendBank(buffer, (flags & 0x10000000) ? 3 : (flags & 0x00200000) ? 7 : (flags & 0x00800000) ? 9 : 5);
		}
	}
	s_append(buffer, full ? bgunGetName(weaponnum) : bgunGetShortName(weaponnum));
	// The same bit that chose determiner 2 or 3 makes the name plural. A newline at the end of the
	// name has to go first, or the "s" would land on the next line.
	if (flags & (full ? 0x20000000 : 0x10000000)) {
		s_trimNewline(buffer);
		s_append(buffer, "s");
	}
	if (g_Jpn && full) {
		s_trimNewline(buffer);
		s_appendBank(buffer, 0);
		s_append(buffer, "\n");
	}
	// Also takes off the newline the g_Jpn branch has just added, so the full stop follows the
	// text directly.
	s_trimNewline(buffer);
	s_append(buffer, ".\n");
}

void currentPlayerQueuePickupWeaponHudmsg(u32 weaponnum, s32 dual)
{
	char buffer[PICKUP_MSGLEN];
	weaponGetPickupText(buffer, (s32)weaponnum, dual);
	pickupQueueHudmsg(buffer, 9);
}

void ammoHandlePickup(s32 ammotype, s32 quantity, s32 withsound, s32 withhudmsg)
{
	// propPickupByPlayer passes all 19 slots of a multi-ammo crate, empty ones included, and
	// relies on this to drop them without sound, message or weapon.
	if (quantity <= 0 || ammotype < 1 || ammotype > 32) {
		return;
	}
	const s32 reserve = bgunGetReservedAmmoCount(ammotype);
	if (reserve < bgunGetCapacityByAmmotype(ammotype)) {
		bgunSetAmmoQuantity(ammotype, reserve + quantity);
		if (withhudmsg) {
			currentPlayerQueuePickupAmmoHudmsg(ammotype, quantity);
		}
	}
	// Sound and weapon do not depend on room in the reserve: s_wantsAmmo also lets a player with a
	// full reserve collect a type whose weapon is not yet held.
	if (withsound) {
		ammotypePlayPickupSound((u32)ammotype);
	}
	if (const s32 weaponnum = ammotypeGetGivenWeapon(ammotype)) {
		invGiveSingleWeapon(weaponnum);
	}
}
