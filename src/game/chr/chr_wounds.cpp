/*
 * What a hit leaves on a character: sparks at the point of impact in the
 * colours of the body's blood. Bodies bleed one of four colours; the same
 * colour tints the body's environment colour and the wall splats, and the
 * blood sparks (types 2 and 3) take their colours from it.
 *
 * Sparks are chosen in this order: a paintball shot makes paint; a shield, a
 * struck object or held item (hit parts 100 and 110) makes plain sparks;
 * machines (Dr Zudedo, drones, robots) spark; a body without blood makes
 * none; anyone else bleeds, sometimes with a first spark thrown forwards.
 * Dr Zudedo also sparks on her list's command, with the shield sound.
 *
 * A thrown knife's poison blurs the victim's view for its last seven
 * seconds and then kills it; in a match each dose adds fourteen seconds and
 * the poison wears the victim down every three seconds instead, credited to
 * the thrower.
 *
 * Index:
 *   [SECTION] blood colours
 *   [SECTION] sparks
 *   [SECTION] poison
 *   [SECTION] carried items
 *   [SECTION] beams and the spawn fade-in
 */
#include "game/bgun_mem.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chrdamage.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "game/prop.h"
#include "lib/rng.h"

extern "C" {

/* The world effects; a program without them has no sparks to make. */
void sparksCreate(s32 room, prop *prop, coord *pos, coord *dir, coord *normal, s32 typenum) __attribute__((weak));
s32 chrIsUsingPaintball(chrdata *chr) __attribute__((weak));
void chrFlinchHead(chrdata *chr, f32 angle);
void objSetDropped(prop *prop, u32 reason);
/* The guns' fire slots and tracers; a program without the guns has no beams to advance. */
extern fireslot g_Fireslots[] __attribute__((weak));
void beamTick(beam *beam) __attribute__((weak));

}

namespace {

constexpr s32 SPARKTYPE_DEFAULT = 0;
constexpr s32 SPARKTYPE_MACHINE = 1;
constexpr s32 SPARKTYPE_BLOOD = 2;
constexpr s32 SPARKTYPE_BLOODMIST = 3;
constexpr s32 SPARKTYPE_BLOODSPRAY = 4;
constexpr s32 SPARKTYPE_PAINT = 25;

constexpr s32 SFX_SHIELD_DAMAGE = 100;

constexpr s32 HITPART_GUN_ = 100;
constexpr s32 HITPART_HAT_ = 110;

struct bloodrow {
	u8 colour[3];
	u32 sparks[3];
};

const bloodrow s_green = {{10, 64, 10}, {0x103010ff, 0x104010ff, 0x005611a0}};
const bloodrow s_brown = {{64, 25, 10}, {0x302010ff, 0x402010ff, 0x560011a0}};
const bloodrow s_oil = {{10, 10, 10}, {0xb0b030a0, 0xe0e030a0, 0xe0e050a0}};
const bloodrow s_red = {{64, 10, 10}, {0x301010ff, 0x401010ff, 0x560011a0}};

const bloodrow &s_bloodOf(s16 bodynum)
{
	switch (bodynum) {
	case 87:
	case 103:
	case 148:
		return s_green;
	case 91:
	case 92:
	case 123:
	case 147:
		return s_brown;
	case 107:
	case 108:
	case 118:
		return s_oil;
	default:
		return s_red;
	}
}

void s_spark(chrdata *chr, coord *pos, coord *dir, s32 type)
{
	sparksCreate(chr->prop->rooms[0], chr->prop, pos, dir, nullptr, type);
}

} // namespace

extern "C" {

// [SECTION] blood colours

void chrGetBloodColour(s16 bodynum, u8 *colour, u32 *sparkcolours)
{
	const bloodrow &row = s_bloodOf(bodynum);
	if (colour) {
		colour[0] = row.colour[0];
		colour[1] = row.colour[1];
		colour[2] = row.colour[2];
	}
	if (sparkcolours) {
		sparkcolours[0] = row.sparks[0];
		sparkcolours[1] = row.sparks[1];
		sparkcolours[2] = row.sparks[2];
	}
}

// [SECTION] sparks

void chrEmitSparks(chrdata *chr, prop *hitprop, s32 hitpart, coord *pos, coord *dir, chrdata *shooter)
{
	if (!chr || !chr->prop || !pos || !sparksCreate) {
		return;
	}
	coord none = {0, 0, 0};
	dir = dir ? dir : &none;
	if (shooter && chrIsUsingPaintball && chrIsUsingPaintball(shooter)) {
		s_spark(chr, pos, dir, SPARKTYPE_PAINT);
		return;
	}
	if (chr->cshield > 0) {
		s_spark(chr, pos, dir, SPARKTYPE_DEFAULT);
		return;
	}
	const bool item = hitprop
			&& (hitprop->type == PROPTYPE_OBJ || hitprop->type == PROPTYPE_WEAPON || hitprop->type == PROPTYPE_DOOR);
	if (item || hitpart == HITPART_GUN_ || hitpart == HITPART_HAT_) {
		s_spark(chr, pos, dir, SPARKTYPE_DEFAULT);
		return;
	}
	if (chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || chr->race == RACE_ROBOT) {
		s_spark(chr, pos, dir, SPARKTYPE_MACHINE);
		return;
	}
	if (chr->noblood) {
		return;
	}
	if ((rngRandom() & 0x04) == 0) {
		coord ahead = {pos->x + 42 * dir->x, pos->y + 42 * dir->y, pos->z + 42 * dir->z};
		s_spark(chr, &ahead, dir, SPARKTYPE_BLOODSPRAY);
	}
	s_spark(chr, pos, dir, SPARKTYPE_BLOOD);
	s_spark(chr, pos, dir, SPARKTYPE_BLOODMIST);
}

void chrDrZudedoEmitSparks(chrdata *chr)
{
	if (!chr || !chr->prop) {
		return;
	}
	psCreate(nullptr, chr->prop, SFX_SHIELD_DAMAGE, -1, -1, 0, 0, 0, nullptr, -1, nullptr, -1, -1, -1, -1);
	if (sparksCreate) {
		s_spark(chr, &chr->prop->pos, nullptr, SPARKTYPE_MACHINE);
	}
}

// [SECTION] poison

void chrSetPoisoned(chrdata *chr, prop *poisonprop)
{
	if (!chr) {
		return;
	}
	if (g_Vars.normmplayerisrunning) {
		chr->poisonprop = poisonprop;
		const s32 counter = chr->poisoncounter + 3360;
		chr->poisoncounter = (s16)(counter > 32767 ? 32767 : counter);
	} else if (chr->poisoncounter == 0) {
		chr->poisoncounter = 1680;
		chr->poisonprop = poisonprop;
	}
}

void chrTickPoisoned(chrdata *chr)
{
	if (!chr || chr->poisoncounter <= 0) {
		return;
	}
	gset gs = {WEAPON_COMBATKNIFE, 0, 0, 3};
	coord none = {0, 0, 0};
	const bool match = g_Vars.normmplayerisrunning != 0;
	bool stopped = chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD;
	if (!stopped && chr->prop && chr->prop->type == PROPTYPE_PLAYER) {
		const s32 num = playermgrGetPlayerNumByProp(chr->prop);
		const player *p = num >= 0 && num < MAX_PLAYERS ? g_Vars.players[num] : nullptr;
		if (p && p->varekhealth < 0.001f) {
			if (!match) {
				return;
			}
			stopped = true;
		}
	}
	if (stopped) {
		if (!match) {
			chr->poisoncounter = 0;
		} else {
			if (chr->poisoncounter > 3600) {
				chr->poisoncounter = 3600;
			}
			if (g_MpSetup.options & 0x1) {
				chr->poisoncounter = 0;
			}
		}
		return;
	}
	const s32 step = g_Vars.lvupdate240;
	const s32 counter = chr->poisoncounter - step;
	if (counter <= 0) {
		chr->poisoncounter = 0;
		if (!match) {
			chrDamageByMisc(chr, 100, &none, &gs, chr->poisonprop);
			chrFlinchHead(chr, 3.1415927f);
		}
	} else {
		chr->poisoncounter = (s16)counter;
		if (counter <= 1679) {
			const s32 blur = chr->blurdrugamount + 10 * step;
			chr->blurdrugamount = (s16)(blur > 32767 ? 32767 : blur);
		}
	}
	if (match && chr->poisoncounter / 720 != (chr->poisoncounter + step) / 720) {
		chrDamageByMisc(chr, 1.3f, &none, &gs, chr->poisonprop);
	}
}

// [SECTION] carried items

/* Dropping only flags each object; it falls at the object tick, so the child list stays whole while walked. */
void chrDropConcealedItems(chrdata *chr)
{
	if (!chr || !chr->prop) {
		return;
	}
	for (prop *child = chr->prop->child; child; child = child->next) {
		if (child == chr->weapons_held[0] || child == chr->weapons_held[1] || child == chr->weapons_held[2]) {
			continue;
		}
		const defaultobj *obj = child->obj;
		if (obj && !(obj->hidden & 0x00000040) && !(obj->flags & 0x00002000)) {
			objSetDropped(child, 1);
		}
	}
	chr->hidden |= CHRH_DROPITEMS;
}

void chrDropItemsForOwnerReap(chrdata *chr)
{
	if (!chr || !chr->prop) {
		return;
	}
	for (prop *child = chr->prop->child; child; child = child->next) {
		if (child == chr->weapons_held[2]) {
			continue;
		}
		const defaultobj *obj = child->obj;
		if (obj && !(obj->flags & 0x00002000)) {
			objSetDropped(child, 6);
		}
	}
	chr->hidden |= CHRH_DROPITEMS;
}

// [SECTION] beams and the spawn fade-in

s32 chrTickBeams(prop *prop)
{
	chrdata *chr = prop ? prop->chr : nullptr;
	if (!chr) {
		return TICKOP_NONE;
	}
	for (s32 i = 0; i < 2; i++) {
		const s32 slot = chr->fireslots[i];
		if (slot >= 0 && slot < BGUN_MAX_FIRESLOTS && g_Fireslots && beamTick) {
			beamTick(&g_Fireslots[slot].beam);
		}
	}
	// Until this counts down a new simulant is drawn at alpha 0.
	if (chr->aibot && chr->aibot->fadeintimer60) {
		const s32 left = chr->aibot->fadeintimer60 - g_Vars.lvupdate60;
		chr->aibot->fadeintimer60 = (u8)(left > 0 ? left : 0);
	}
	return TICKOP_NONE;
}

} // extern "C"
