#ifndef QV_GAME_PICKUP_H
#define QV_GAME_PICKUP_H
/*
 * Pickups (src/game/props/pickup.cpp): the quantities a crate or a weapon object
 * gives per ammunition type, and the ticks of crates and weapons that hang
 * on other props.
 */
#include "types.h"
#include "game/prop.h"
#include "game/setup.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Weapon-object bits of flags. */
#define OBJFLAG_WEAPON_LEFTHANDED 0x10000000
#define OBJFLAG_WEAPON_NOAMMO     0x40000000

/* What a crate of its type gives; 0 for types outside 1..32. */
s32 ammocrateGetPickupAmmoQty(ammocrateobj *crate);
/* What a lying weapon gives of its primary ammunition (20 with no weapon). */
s32 weaponGetPickupAmmoQty(weaponobj *weapon);
/* The weapon that ammunition of the type also gives (thrown or used items), 0 none. */
s32 ammotypeGetGivenWeapon(s32 ammotype);
/* The pickup message buffer, and the first text of the prop-object bank. */
#define PICKUP_MSGLEN 104
#define L_PROPOBJ_000 20992

/* Whether this screen is full width: one player, or two without the split option 1. */
s32 pickupIsFullWidth(void);
/* Texts append to dst, a buffer of PICKUP_MSGLEN bytes, bounded there. */
void ammotypeGetPickedUpText(char *dst);
void ammotypeGetDeterminer(char *dst, s32 ammotype, s32 qty);
void ammotypeGetPickupName(char *dst, s32 ammotype, s32 qty);
/* Writes the whole message (the buffer is cleared first). */
void ammotypeGetPickupMessage(char *dst, s32 ammotype, s32 qty);
void currentPlayerQueuePickupAmmoHudmsg(s32 ammotype, s32 qty);
/* The weapon's pickup message ("picked up a ..."; for the second of a dual pair "... and another"). */
void weaponGetPickupText(char *buffer, s32 weaponnum, s32 dual);
void currentPlayerQueuePickupWeaponHudmsg(u32 weaponnum, s32 dual);
/* The pickup sound of an ammunition type (0: none), and playing it for the current player. */
s32 ammotypeGetPickupSound(s32 ammotype);
void ammotypePlayPickupSound(u32 ammotype);
/* Every pickup sound and message goes through these: the current player's sound, the HUD line. */
void pickupPlaySound(s32 sound);
void pickupQueueHudmsg(const char *text, u32 flags);
/* Adds ammunition below capacity (with the message), the sound, and the weapon the type gives. */
void ammoHandlePickup(s32 ammotype, s32 quantity, s32 withsound, s32 withhudmsg);
/* The per-player-pass scan of the props near the current player. */
void propsTestForPickup(void);
/* Whether the current player collects the object now: 0, or what propPickupByPlayer returned. */
s32 objTestForPickup(struct prop *prop);
s32 weaponTestForPickup(struct prop *prop);
/* The pickup for the current player: TICKOP_NONE, TICKOP_FREE (already freed) or TICKOP_ATTACHTOPLAYER. */
s32 propPickupByPlayer(struct prop *prop, s32 showhudmsg);
/* 0 for an item in a safe whose door is open at most half way. */
s32 objCanPickupFromSafe(defaultobj *obj);
/* A crate flagged by a weapon hit explodes (type 12) and is removed. */
void ammocrateTick(struct prop *prop);
/* Ticks of crates and weapons under another prop; nothing unless arg1 is set. */
void func0f07063c(struct prop *prop, s32 arg1);

#ifdef __cplusplus
}
#endif

#endif
