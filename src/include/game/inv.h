/*
 * Holds the item records and calls for what the current player carries. An item's type says which
 * union member is valid, and its links join it to its neighbours. The calls take no player
 * argument, so the current player is state they share and must be the right one before a call.
 * Weapon checks come in two forms, one leaving the all-guns set out and one counting it in. The
 * index calls treat the items as a numbered list.
 */
#ifndef QV_GAME_INV_H
#define QV_GAME_INV_H
/*
 * The current player's inventory: a ring of items (single weapons, weapon
 * pairs, picked-up props) kept sorted by weapon number, the optional
 * all-guns set, listing by index, cycling, held times and the stage's text
 * overrides.
 */
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct prop prop;
struct defaultobj;
struct textoverride;

/* Not 0, so zero-filled memory isn't a free slot: this value has to be written. */
#define INVITEMTYPE_FREE   (-1)
#define INVITEMTYPE_WEAP   1
#define INVITEMTYPE_PROP   2
#define INVITEMTYPE_DUAL   3

typedef struct invitem_weap {
	s16 weapon1;
	s16 pickuppad; /* pad first picked up from in a match, -1 none */
} invitem_weap;

typedef struct invitem_prop {
	/* A pointer and not a copy: the prop must outlive the item, or the item must go first
	   (invRemoveProp). */
	struct prop *prop;
} invitem_prop;

typedef struct invitem_dual {
	s32 weapon1; /* right hand */
	s32 weapon2; /* left hand */
} invitem_dual;

typedef struct invitem {
	s32 type;
	union {
		invitem_weap type_weap;
		invitem_prop type_prop;
		invitem_dual type_dual;
	};
	/* The links form a ring, so a walk ends on coming back to its start, not at null. */
	struct invitem *next;
	struct invitem *prev;
} invitem;

void invInit(s32 numdoubles);
void invReset(void);
void invClear(void);
invitem *invFindUnusedSlot(void);
void invInsertItem(invitem *item);
void invRemoveItem(invitem *item);
invitem *invSortItem(invitem *item);
s32 invGiveSingleWeapon(s32 weaponnum);
s32 invGiveDoubleWeapon(s32 weapon1, s32 weapon2);
s32 invGiveWeaponsByProp(struct prop *prop);
s32 invGiveProp(struct prop *prop);
void invRemoveItemByNum(s32 weaponnum);
void invRemoveProp(struct prop *prop);
invitem *invFindSingleWeapon(s32 weaponnum);
invitem *invFindDoubleWeapon(s32 weapon1, s32 weapon2);
s32 invHasSingleWeaponExcAllGuns(s32 weaponnum);
s32 invHasDoubleWeaponExcAllGuns(s32 weapon1, s32 weapon2);
s32 invHasSingleWeaponIncAllGuns(s32 weaponnum);
s32 invHasDoubleWeaponIncAllGuns(s32 weapon1, s32 weapon2);
s32 invCanHaveAllGunsWeapon(s32 weaponnum);
s32 currentStageForbidsSlayer(void);
s32 invAddOneIfCantHaveSlayer(s32 index);
s32 invHasSingleWeaponOrProp(s32 weaponnum);
s32 invHasProp(struct prop *prop);
s32 invHasKeyFlags(u32 wantkeyflags);
s32 invHasBriefcase(void);
s32 invHasDataUplink(void);
s32 invGetCount(void);
/* Sorting makes an index shift: with weapons 2 and 5 listed, adding 3 moves 5 from index 1 to 2. */
invitem *invGetItemByIndex(s32 index);
s32 invGetWeaponNumByIndex(s32 index);
s32 invGetNameIdByIndex(s32 index);
char *invGetNameByIndex(s32 index);
char *invGetShortNameByIndex(s32 index);
s32 invGetCurrentIndex(void);
void invSetCurrentIndex(s32 index);
void invCalculateCurrentIndex(void);
void invSetAllGuns(s32 enable);
void invChooseCycleForwardWeapon(s32 *weaponnum, s32 *weaponnum2, s32 onlywithammo);
void invChooseCycleBackWeapon(s32 *weaponnum, s32 *weaponnum2, s32 onlywithammo);
void invIncrementHeldTime(s32 weapon1, s32 weapon2);
/* The choice comes back only through the two pointers. */
void invGetWeaponOfChoice(s32 *weapon1, s32 *weapon2);
void invInsertTextOverride(struct textoverride *override);
struct textoverride *invGetTextOverrideForObj(struct defaultobj *obj);
struct textoverride *invGetTextOverrideForWeapon(s32 weaponnum);
char *invGetPickupTextByObj(struct defaultobj *obj);
char *invGetPickupTextByWeaponNum(s32 weaponnum);

#ifdef __cplusplus
}
#endif

#endif
