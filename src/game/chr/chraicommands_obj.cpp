/*
 * The AI commands on world objects: what a character or player holds,
 * thrown and unclaimed weapons, healthy and activated objects; using,
 * destroying, dropping, giving and moving objects; opening, closing,
 * locking and testing doors; equipping the running character with a weapon
 * or a hat.
 *
 * Objects are named by their one-byte setup tag; a tag that names no
 * object, or an object without a prop, makes a command step over itself
 * (a condition falls through). Commands about a player make that player
 * current for the inventory and gun calls and put the previous one back
 * before they move on. Every command asks its graph gate first; the
 * actions step over themselves whether or not the gate took them.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] holding, thrown and unclaimed weapons, health and activation
 *   [SECTION] use, destroy, drop, give and move
 *   [SECTION] doors
 *   [SECTION] weapons and hats
 */
#include "chraction_local.h"
#include "chrai_local.h"
#include "game/bgun.h"
#include "game/cheats.h"
#include "game/chr.h"
#include "game/door.h"
#include "game/explosion.h"
#include "game/inv.h"
#include "game/lift.h"
#include "game/objectives.h"
#include "game/pad.h"
#include "game/pickup.h"
#include "game/player.h"
#include "game/projectile.h"
#include "game/prop.h"
#include "game/propinteract.h"
#include "game/propobj.h"
#include "game/setup.h"
#include "game/smoke.h"
#include "game/weaponobj.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

extern "C" {
s32 lvGetDifficulty(void);
/* Weapons, hats, pickups, use and smoke live in libraries above the characters'; a program without them finds no
 * thrown weapon, uses nothing and gives nothing. */
weaponobj *weaponFindLanded(s32 weaponnum) __attribute__((weak));
s32 propobjInteract(struct prop *prop) __attribute__((weak));
void doorsActivate(struct prop *doorprop, s32 allowliftclose) __attribute__((weak));
s32 smokeCreateAtProp(prop *prop, s16 type) __attribute__((weak));
s32 propPickupByPlayer(struct prop *prop, s32 showhudmsg) __attribute__((weak));
s32 chrEquipWeapon(weaponobj *weapon, struct chrdata *chr) __attribute__((weak));
struct prop *chrGiveWeapon(struct chrdata *chr, s32 model, s32 weaponnum, u32 flags) __attribute__((weak));
struct prop *hatCreateForChr(struct chrdata *chr, s32 modelnum, u32 flags) __attribute__((weak));
}

namespace {

/* A tag past the stage's tag table is a fault of the list, not an object that is gone: refused with a warning. */
bool s_tagOutsideStage(s32 tag)
{
	return tag < 0 || tag >= g_NumTags;
}

constexpr u8 CHR_ANYPLAYER = 243;
constexpr u32 HIDDEN_GIVENTO_MASK = 0xf0000000;
constexpr u32 OBJFLAG_GUNCLAIMED = 0x00400000;
constexpr u32 OBJHFLAG_DOOR = 0x00000200;
constexpr u32 CHRHFLAG_DROPITEMS = 0x00000001;
constexpr s32 MODEL_EXPLODING_PLANT = 235;
constexpr s32 CHEAT_ROCKETS = 18;
constexpr s32 CHEAT_WEAPONS_UNLIMITED = 20;
constexpr s32 STAGE_INVESTIGATION = 0x33;

/* The tag's object when it has a prop ("exists"), else null. */
defaultobj *s_object(u8 tag)
{
	defaultobj *obj = objFindByTagId(tag);
	return obj && obj->prop ? obj : nullptr;
}

/* A door's record behind the tag, when the tag names a door prop. */
doorobj *s_door(u8 tag)
{
	defaultobj *obj = s_object(tag);
	return obj && obj->prop->type == PROPTYPE_DOOR ? obj->prop->door : nullptr;
}

/* The character's prop when it is the body of a player in a slot. */
prop *s_playerProp(chrdata *chr)
{
	prop *p = chr && chr->prop && chr->prop->type == PROPTYPE_PLAYER ? chr->prop : nullptr;
	return p && playermgrGetPlayerNumByProp(p) >= 0 ? p : nullptr;
}

/* Runs work as the player whose body is playerprop, putting the current player back afterwards. */
template <typename F> auto s_asPlayer(prop *playerprop, F work)
{
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(playermgrGetPlayerNumByProp(playerprop));
	auto result = work();
	setCurrentPlayerNum(prev);
	return result;
}

chrdata *s_chr(u8 chrbyte)
{
	return chrFindById(g_Vars.chrdata, chrbyte);
}

} // namespace

extern "C" {

// [SECTION] holding, thrown and unclaimed weapons, health and activation

s32 aiIfChrHasObject(void)
{
	const u8 chrbyte = chraiByte(2), tag = chraiByte(3), label = chraiByte(4);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfChrHasObject(g_Vars.chrdata, chrbyte, tag, label)) {
		return 0;
	}
	defaultobj *obj = s_object(tag);
	prop *playerprop = s_playerProp(s_chr(chrbyte));
	bool holds = false;
	if (obj && playerprop) {
		holds = s_asPlayer(playerprop, [&] { return invHasProp(obj->prop) != 0; });
	}
	chraiBranch(holds, label, 5);
	return 0;
}

s32 aiIfWeaponThrown(void)
{
	const u8 weaponnum = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfWeaponThrown(weaponnum, label)) {
		return 0;
	}
	chraiBranch(weaponFindLanded && weaponFindLanded(weaponnum) != nullptr, label, 4);
	return 0;
}

s32 aiIfWeaponThrownOnObject(void)
{
	const u8 weaponnum = chraiByte(2), tag = chraiByte(3), label = chraiByte(4);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfWeaponThrownOnObject(weaponnum, tag, label)) {
		return 0;
	}
	bool holds = false;
	if (defaultobj *obj = s_object(tag)) {
		for (prop *child = obj->prop->child; child && !holds; child = child->next) {
			holds = child->type == PROPTYPE_WEAPON && child->weapon &&
					child->weapon->gunsettings.weaponnum == weaponnum;
		}
	}
	chraiBranch(holds, label, 5);
	return 0;
}

s32 aiIfChrHasWeaponEquipped(void)
{
	const u8 chrbyte = chraiByte(2), weaponnum = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfChrHasWeaponEquipped(g_Vars.chrdata, chrbyte, weaponnum, label)) {
		return 0;
	}
	prop *playerprop = s_playerProp(s_chr(chrbyte));
	bool holds = false;
	if (playerprop) {
		holds = s_asPlayer(playerprop, [&] { return bgunGetWeaponNum(0) == weaponnum; });
	}
	chraiBranch(holds, label, 5);
	return 0;
}

s32 aiIfGunUnclaimed(void)
{
	const u8 tag = chraiByte(2), mode = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfGunUnclaimed(g_Vars.chrdata, tag, mode, label)) {
		return 0;
	}
	bool holds = false;
	if (mode) {
		prop *gun = g_Vars.chrdata ? g_Vars.chrdata->gunprop : nullptr;
		if (gun && gun->type == PROPTYPE_WEAPON && !gun->parent && gun->weapon && gun->weapon->base.prop) {
			gun->weapon->base.flags |= OBJFLAG_GUNCLAIMED;
			holds = true;
		}
	} else {
		holds = s_object(tag) != nullptr;
	}
	chraiBranch(holds, label, 5);
	return 0;
}

s32 aiIfObjectHealthy(void)
{
	const u8 tag = chraiByte(2), label = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfObjectHealthy(tag, label)) {
		return 0;
	}
	defaultobj *obj = s_object(tag);
	chraiBranch(obj && objIsHealthy(obj), label, 4);
	return 0;
}

/* Tests and clears the activation bit: a list branches once per use of the object. */
s32 aiIfChrActivatedObject(void)
{
	const u8 chrbyte = chraiByte(2), tag = chraiByte(3), label = chraiByte(4);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfChrActivatedObject(chrbyte, tag, label)) {
		return 0;
	}
	defaultobj *obj = s_object(tag);
	bool holds = false;
	if (obj && chrbyte == CHR_ANYPLAYER) {
		holds = (obj->hidden & (OBJHFLAG_ACTIVATEDBYVAREK | OBJHFLAG_ACTIVATEDBYCOOP)) != 0;
		obj->hidden &= ~(u32)(OBJHFLAG_ACTIVATEDBYVAREK | OBJHFLAG_ACTIVATEDBYCOOP);
	} else if (obj) {
		chrdata *chr = s_chr(chrbyte);
		prop *chrprop = chr ? chr->prop : nullptr;
		if (!chrprop) {
		} else if (g_Vars.varek && chrprop == g_Vars.varek->prop && (obj->hidden & OBJHFLAG_ACTIVATEDBYVAREK)) {
			obj->hidden &= ~(u32)OBJHFLAG_ACTIVATEDBYVAREK;
			holds = true;
		} else if (g_Vars.coopplayernum >= 0 && g_Vars.coop && chrprop == g_Vars.coop->prop &&
				(obj->hidden & OBJHFLAG_ACTIVATEDBYCOOP)) {
			obj->hidden &= ~(u32)OBJHFLAG_ACTIVATEDBYCOOP;
			holds = true;
		}
	}
	chraiBranch(holds, label, 5);
	return 0;
}

// [SECTION] use, destroy, drop, give and move

s32 aiObjInteract(void)
{
	const u8 tag = chraiByte(2);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (!scenarioSourceAiGraphExecuteObjInteract(tag)) {
		if (defaultobj *obj = s_object(tag)) {
			if (obj->prop->type == PROPTYPE_DOOR) {
				if (doorsActivate) {
					doorsActivate(obj->prop, 0);
				}
			} else if ((obj->prop->type == PROPTYPE_OBJ || obj->prop->type == PROPTYPE_WEAPON) && propobjInteract) {
				propobjInteract(obj->prop);
			}
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiDestroyObject(void)
{
	const u8 tag = chraiByte(2);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (!scenarioSourceAiGraphExecuteDestroyObject(tag)) {
		defaultobj *obj = s_object(tag);
		if (obj && objGetDestroyedLevel(obj) == 0) {
			prop *p = obj->prop;
			if (p->obj && p->obj->modelnum == MODEL_EXPLODING_PLANT) {
				p->obj->flags = (p->obj->flags & ~0x00030000u) | 0x00020000u;
				explosionCreateSimple(p, &p->pos, p->rooms, 3, 0);
				if (smokeCreateAtProp) {
					smokeCreateAtProp(p, 22);
				}
			} else {
				objDamage(obj, (f32)(obj->maxdamage - obj->damage + 1) / 250.0f, &p->pos, 34, -1);
			}
		}
	}
	chraiNext(3);
	return 0;
}

/* Drops the object clear of the character holding it; the holder releases it on its next full tick. */
s32 ai0067(void)
{
	const u8 tag = chraiByte(2);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (!scenarioSourceAiGraphExecuteDropObjectFromChr(tag)) {
		defaultobj *obj = s_object(tag);
		prop *holder = obj ? obj->prop->parent : nullptr;
		if (holder && holder->type == PROPTYPE_CHR && holder->chr) {
			objSetDropped(obj->prop, 2);
			holder->chr->hidden |= CHRHFLAG_DROPITEMS;
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiChrDropItems(void)
{
	const u8 chrbyte = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteChrDropItems(g_Vars.chrdata, chrbyte)) {
		chrdata *chr = s_chr(chrbyte);
		if (chr && chr->prop) {
			chrDropConcealedItems(chr);
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiChrDropWeapon(void)
{
	const u8 chrbyte = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteChrDropWeapon(g_Vars.chrdata, chrbyte)) {
		chrdata *chr = s_chr(chrbyte);
		if (prop *playerprop = s_playerProp(chr)) {
			s_asPlayer(playerprop, [] {
				invRemoveItemByNum(bgunGetWeaponNum(0));
				bgunCycleBack();
				return 0;
			});
		} else if (chr && chr->prop) {
			for (s32 hand = 0; hand < 2; hand++) {
				if (chr->weapons_held[hand]) {
					objSetDropped(chr->weapons_held[hand], 1);
					chr->hidden |= CHRHFLAG_DROPITEMS;
				}
			}
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiGiveObjectToChr(void)
{
	const u8 tag = chraiByte(2), chrbyte = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	defaultobj *obj = s_object(tag);
	chrdata *chr = s_chr(chrbyte);
	if (!scenarioSourceAiGraphExecuteGiveObjectToChr(g_Vars.chrdata, tag, chrbyte) && obj && chr && chr->prop) {
		prop *p = obj->prop;
		if (prop *playerprop = s_playerProp(chr)) {
			const s32 playernum = playermgrGetPlayerNumByProp(playerprop);
			s_asPlayer(playerprop, [&] {
				if (p->parent) {
					objDetach(p);
					objFreeEmbedmentOrProjectile(p);
					propActivate(p);
				}
				if (propPickupByPlayer) {
					propExecuteTickOperation(p, propPickupByPlayer(p, 0));
				}
				return 0;
			});
			obj->hidden = (obj->hidden & ~HIDDEN_GIVENTO_MASK) | ((u32)playernum << 28);
		} else {
			if (p->parent) {
				objDetach(p);
			} else {
				propDeregisterRooms(p);
				propDelist(p);
				propDisable(p);
			}
			const bool equipped = obj->type == OBJTYPE_WEAPON && chrEquipWeapon && chrEquipWeapon((weaponobj *)obj, chr);
			if (!equipped) {
				propReparent(p, chr->prop);
			}
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiObjectMoveToPad(void)
{
	const u8 tag = chraiByte(2);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	const u16 padnum = chraiWord(3);
	pad p{};
	padUnpack(padnum, PADFIELD_POS | PADFIELD_LOOK | PADFIELD_UP | PADFIELD_ROOM, &p);
	if (p.room < 0) {
		return chraiRefuseCommand("pad outside the stage's pads");
	}
	if (!scenarioSourceAiGraphExecuteObjectMoveToPad(tag, padnum)) {
		if (defaultobj *obj = s_object(tag)) {
			Mtxf mtx;
			mtx00016b58(&mtx, 0, 0, 0, -p.look.x, -p.look.y, -p.look.z, p.up.x, p.up.y, p.up.z);
			if (obj->model) {
				mtx00015f4c(obj->model->scale, &mtx);
			}
			RoomNum rooms[2] = {(RoomNum)p.room, -1};
			func0f06a730(obj, &p.pos, &mtx, rooms, &p.pos);
		}
	}
	chraiNext(5);
	return 0;
}

// [SECTION] doors

s32 aiOpenDoor(void)
{
	const u8 tag = chraiByte(2);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (!scenarioSourceAiGraphExecuteOpenDoor(tag)) {
		if (doorobj *door = s_door(tag)) {
			if (!doorCallLift(door->base.prop, 0)) {
				doorsRequestMode(door, 1);
			}
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiCloseDoor(void)
{
	const u8 tag = chraiByte(2);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (!scenarioSourceAiGraphExecuteCloseDoor(tag)) {
		if (doorobj *door = s_door(tag)) {
			doorsRequestMode(door, 2);
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiIfDoorState(void)
{
	const u8 tag = chraiByte(2), mask = chraiByte(3), label = chraiByte(4);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfDoorState(tag, mask, label)) {
		return 0;
	}
	defaultobj *obj = s_object(tag);
	u8 state = 0;
	if (obj && obj->type == OBJTYPE_DOOR) {
		const doorobj *door = (const doorobj *)obj;
		switch (door->mode) {
		case 0: state = door->frac <= 0 ? 0x01 : 0x02; break;
		case 1:
		case 3: state = 0x08; break;
		case 2: state = 0x04; break;
		default: break;
		}
	}
	chraiBranch((state & mask) != 0, label, 5);
	return 0;
}

s32 aiIfObjectIsDoor(void)
{
	const u8 tag = chraiByte(2), label = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfObjectIsDoor(tag, label)) {
		return 0;
	}
	defaultobj *obj = s_object(tag);
	chraiBranch(obj && obj->type == OBJTYPE_DOOR && (obj->hidden & OBJHFLAG_DOOR), label, 4);
	return 0;
}

s32 aiLockDoor(void)
{
	const u8 tag = chraiByte(2), bits = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (!scenarioSourceAiGraphExecuteLockDoor(tag, bits)) {
		if (doorobj *door = s_door(tag)) {
			door->keyflags |= bits;
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiUnlockDoor(void)
{
	const u8 tag = chraiByte(2), bits = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (!scenarioSourceAiGraphExecuteUnlockDoor(tag, bits)) {
		if (doorobj *door = s_door(tag)) {
			door->keyflags &= ~(u32)bits;
		}
	}
	chraiNext(4);
	return 0;
}

s32 aiIfDoorLocked(void)
{
	const u8 tag = chraiByte(2), bits = chraiByte(3), label = chraiByte(4);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfDoorLocked(tag, bits, label)) {
		return 0;
	}
	doorobj *door = s_door(tag);
	chraiBranch(door && (door->keyflags & bits) == bits, label, 5);
	return 0;
}

// [SECTION] weapons and hats

/* Cheat 18 turns the guards' guns into rocket launchers, except the laser, the unarmed and the gadget numbers. */
static bool s_rocketCheatReplaces(s32 weaponnum)
{
	if (weaponnum == 16) {
		return !(g_Vars.stagenum == STAGE_INVESTIGATION && lvGetDifficulty() == 2);
	}
	return weaponnum >= 2 && weaponnum <= 34 && weaponnum != 29;
}

s32 aiTryEquipWeapon(void)
{
	s32 model = chraiWord(2);
	s32 weaponnum = chraiByte(4);
	u32 flags = chraiLong(5);
	const u8 label = chraiByte(9);
	if (scenarioSourceAiGraphExecuteTryEquipWeapon((u32)model, weaponnum, flags, label)) {
		return 0;
	}
	chrdata *self = g_Vars.chrdata;
	if (!self || !self->prop || !self->model) {
		chraiNext(10);
		return 0;
	}
	if (cheatIsActive(CHEAT_WEAPONS_UNLIMITED)) {
		flags = (flags & ~0x10000000u) | 0x20000000u;
	} else if (cheatIsActive(CHEAT_ROCKETS) && s_rocketCheatReplaces(weaponnum)) {
		model = 264;
		weaponnum = 24;
	}
	chraiBranch(chrGiveWeapon && chrGiveWeapon(self, model, weaponnum, flags) != nullptr, label, 10);
	return 0;
}

s32 aiTryEquipHat(void)
{
	const s32 model = chraiWord(2);
	const u32 flags = chraiLong(4);
	const u8 label = chraiByte(8);
	if (scenarioSourceAiGraphExecuteTryEquipHat((u32)model, flags, label)) {
		return 0;
	}
	chrdata *self = g_Vars.chrdata;
	const bool made = self && self->prop && self->model && hatCreateForChr && hatCreateForChr(self, model, flags) != nullptr;
	chraiBranch(made, label, 9);
	return 0;
}

} // extern "C"
