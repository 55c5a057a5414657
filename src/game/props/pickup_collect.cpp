/*
 * Collecting objects: the per-player scan of nearby props, the test whether
 * the current player may collect an object now, and the pickup itself.
 *
 * Each test returns 0 before anything changes; the pickup gives what the
 * inventory accepts and answers with the tick operation for the prop:
 * TICKOP_NONE, TICKOP_FREE (consumed and already freed) or
 * TICKOP_ATTACHTOPLAYER (kept in the inventory as an item).
 */
#include <math.h>
#include <stdio.h>

#include "game/bg.h"
#include "game/bgun.h"
#include "game/guntypes.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/setupsvc.h"
#include "game/objdamage.h"
#include "game/objectivesvc.h"
#include "game/pickup.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/propobj.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "framesvc.h"
#include "launchsvc.h"
#include "net.h"
#include "playerstats.h"
#include "system.h"
#include "weapon_graph_registry.h"

/* The network library's (a weak reference: not every program has it). */
extern "C" u32 netmsgSvcPropPickupWrite(netbuf *dst, struct netclient *cl, prop *prop, s32 tickop) __attribute__((weak));
extern "C" netbuf g_NetMsgRel __attribute__((weak));
/* The player library's cutscene state and the use action's weapon sound (weak: not every program has them). */
extern "C" s32 playerAnyCutsceneInProgress(void) __attribute__((weak));
extern "C" void weaponPlayPickupSound(s32 weaponnum) __attribute__((weak));
/* The match's scenario pick-up of the briefcase (weak: not every program has the match). */
extern "C" s32 scenarioPickUpBriefcase(struct chrdata *chr, prop *prop) __attribute__((weak));
extern "C" s32 scenarioPickUpUplink(struct chrdata *chr, prop *prop) __attribute__((weak));
/* The weapon objects' entity graph of a lying weapon (weak: not every program has them). */
extern "C" const weapon_graph_entity_runtime_t *weaponGetEntityGraphForGameplay(weaponobj *weapon)
	__attribute__((weak));
/* The weapon objects' sticky-device graph of a custom weapon (weak: not every program has them). */
extern "C" const weapon_graph_entity_runtime_t *weaponGetStickyDeviceGraph(weaponobj *weapon) __attribute__((weak));

namespace {

constexpr s32 kMaxRooms = 20;
constexpr s32 kMaxProps = 256;
constexpr s32 kSfxPickupKeycard = 229;
constexpr s32 kSfxPickupAmmo = 234;
constexpr s32 kSfxPickupShield = 461;

/* No player sound of a pickup plays during a cutscene. */
bool s_inCutscene(void)
{
	return playerAnyCutsceneInProgress ? playerAnyCutsceneInProgress() != 0 : g_Vars.tickmode == 6;
}

void s_sound(s32 sound)
{
	if (!s_inCutscene()) {
		pickupPlaySound(sound);
	}
}

bool s_isPickupLike(defaultobj *obj)
{
	return func0f085194(obj) != 0;
}

/* Whether the current player may take ammunition of the type: room in the reserve, or a weapon it gives. */
bool s_wantsAmmo(s32 ammotype)
{
	if (ammotype < 1 || ammotype > 32) {
		return false;
	}
	if (bgunGetReservedAmmoCount(ammotype) < bgunGetCapacityByAmmotype(ammotype)) {
		return true;
	}
	switch (ammotype) {
	case 7: case 9: case 12: case 13: case 14: case 18: case 20: case 21:
		return !invHasSingleWeaponIncAllGuns(ammotypeGetGivenWeapon(ammotype));
	default:
		return false;
	}
}

bool s_weaponIsUntakeable(weaponobj *w)
{
	const s32 num = w->gunsettings.weaponnum;
	switch (num) {
	case WEAPON_GRENADE:
	case WEAPON_GRENADEROUND:
	case WEAPON_NBOMB:
	case WEAPON_SKROCKET:
	case WEAPON_TIMEDMINE:
	case WEAPON_PROXIMITYMINE:
	case WEAPON_REMOTEMINE:
	case WEAPON_ECMMINE:
	case WEAPON_COMMSRIDER:
	case WEAPON_TRACERBUG:
	case WEAPON_TARGETAMPLIFIER:
		return w->timer240 >= 0;
	case WEAPON_DRAGON:
		return w->timer240 >= 0 && w->gunsettings.weaponfunc == 1;
	case WEAPON_ROCKET:
	case WEAPON_HOMINGROCKET:
	case WEAPON_BOLT:
	case WEAPON_COMBATKNIFE:
		return (w->base.hidden & OBJHFLAG_PROJECTILE) != 0;
	default:
		break;
	}
	// A custom device whose graph keeps it out of reach once armed.
	if (num >= WEAPON_CATALOG_FIRST && w->timer240 >= 0 && weaponGetStickyDeviceGraph) {
		const weapon_graph_entity_runtime_t *sticky = weaponGetStickyDeviceGraph(w);
		return sticky && sticky->sticky_pickup_none;
	}
	return false;
}

void s_queueObjText(defaultobj *obj, s32 longtext, s32 shorttext, u32 flags)
{
	char buffer[PICKUP_MSGLEN];
	buffer[0] = '\0';
	const char *own = invGetPickupTextByObj(obj);
	const char *text = own ? own : langGet(L_PROPOBJ_000 + (pickupIsFullWidth() ? longtext : shorttext));
	if (text) {
		snprintf(buffer, sizeof(buffer), "%s", text);
	}
	pickupQueueHudmsg(buffer, flags);
}

/* The weapon's own pickup text, else (when something was given) the weapon message; whether one was queued. */
bool s_queueWeaponText(s32 weaponnum, s32 given)
{
	if (const char *own = invGetPickupTextByWeaponNum(weaponnum)) {
		char buffer[PICKUP_MSGLEN];
		snprintf(buffer, sizeof(buffer), "%s", own);
		pickupQueueHudmsg(buffer, 9);
		return true;
	}
	if (given) {
		currentPlayerQueuePickupWeaponHudmsg((u32)weaponnum, given == 2);
		return true;
	}
	return false;
}

} // namespace

s32 objCanPickupFromSafe(defaultobj *obj)
{
	if (!(obj->flags2 & OBJFLAG2_INSAFE)) {
		return 1;
	}
	s32 steps = 0;
	for (safeitemobj *link = g_SafeItems; link; link = link->next) {
		if (++steps > g_NumSafeItems + 1) {
			sysLogPrintf(LOG_WARNING, "PICKUP: safe item list runs past its %d links, walk stopped", g_NumSafeItems);
			break;
		}
		if (link->item == obj && link->door && link->door->frac <= 0.5f * link->door->maxfrac) {
			return 0;
		}
	}
	return 1;
}

s32 propPickupByPlayer(struct prop *prop, s32 showhudmsg)
{
	player *pl = g_Vars.currentplayer;
	if (!prop || !prop->obj || !pl || pl->isdead || g_Vars.lvupdate240 == 0) {
		return TICKOP_NONE;
	}
	defaultobj *obj = prop->obj;
	s32 op = TICKOP_NONE;
	bool given = false;
	const char *stat = nullptr;

	switch (obj->type) {
	case OBJTYPE_KEY:
		s_sound(kSfxPickupKeycard);
		if (showhudmsg) {
			s_queueObjText(obj, 40, 40, 9);
		}
		op = TICKOP_ATTACHTOPLAYER;
		stat = "items.keys_picked_up";
		break;
	case OBJTYPE_AMMOCRATE: {
		ammocrateobj *crate = (ammocrateobj *)obj;
		ammoHandlePickup(crate->ammotype, ammocrateGetPickupAmmoQty(crate), !s_inCutscene(), showhudmsg);
		op = TICKOP_FREE;
		stat = "items.ammo_crates";
		break;
	}
	case OBJTYPE_MULTIAMMOCRATE: {
		multiammocrateobj *crate = (multiammocrateobj *)obj;
		for (s32 i = 0; i < 19; i++) {
			s32 qty = crate->slots[i].quantity;
			if (!g_Vars.normmplayerisrunning && qty > 1) {
				qty = (s32)(qty * g_AmmoQuantityScale);
			}
			ammoHandlePickup(i + 1, qty, 0, showhudmsg);
		}
		s_sound(kSfxPickupAmmo);
		op = TICKOP_FREE;
		stat = "items.ammo_crates";
		break;
	}
	case OBJTYPE_SHIELD:
		playerSetShieldFrac(((shieldobj *)obj)->amount);
		s_sound(kSfxPickupShield);
		if (showhudmsg) {
			s_queueObjText(obj, 41, 42, 1);
		}
		op = TICKOP_FREE;
		stat = "items.shields_picked_up";
		break;
	case OBJTYPE_WEAPON: {
		weaponobj *w = (weaponobj *)obj;
		const s32 weaponnum = w->gunsettings.weaponnum;
		// In Hold the briefcase (1) and Capture the case (5) the scenario hands the briefcase over itself, or
		// leaves it lying.
		if (g_Vars.normmplayerisrunning && weaponnum == WEAPON_BRIEFCASE2 && scenarioPickUpBriefcase && pl->prop &&
			(g_MpSetup.scenario == 1 || g_MpSetup.scenario == 5)) {
			op = scenarioPickUpBriefcase(pl->prop->chr, prop) ? TICKOP_FREE : TICKOP_NONE;
			given = true;
			stat = "items.weapons_picked_up";
			break;
		}
		// In Hacker central (2) the scenario hands the uplink over and tells the others.
		if (g_Vars.normmplayerisrunning && weaponnum == WEAPON_DATAUPLINK && scenarioPickUpUplink && pl->prop &&
			g_MpSetup.scenario == 2) {
			op = scenarioPickUpUplink(pl->prop->chr, prop) ? TICKOP_FREE : TICKOP_NONE;
			given = true;
			stat = "items.weapons_picked_up";
			break;
		}
		// A weapon whose graph gives its interaction a sound sounds with that, any other with its pickup sound.
		const weapon_graph_entity_runtime_t *entity =
			weaponGetEntityGraphForGameplay ? weaponGetEntityGraphForGameplay(w) : nullptr;
		if (entity && entity->has_interaction && entity->interaction_sound > 0) {
			s_sound(entity->interaction_sound);
		} else if (weaponPlayPickupSound && !s_inCutscene()) {
			weaponPlayPickupSound(weaponnum);
		}
		if (weaponnum == WEAPON_BOLT) {
			ammoHandlePickup(3, 1, !s_inCutscene(), showhudmsg);
			op = TICKOP_FREE;
		} else {
			const s32 result = invGiveWeaponsByProp(prop);
			given = true;
			const bool shown = showhudmsg && s_queueWeaponText(weaponnum, result);
			op = (obj->hidden & OBJHFLAG_ITEMPROP) ? TICKOP_ATTACHTOPLAYER : TICKOP_FREE;
			const s32 qty = weaponGetPickupAmmoQty(w);
			weapon *def = weaponFindById(weaponnum);
			const s32 ammoindex = def && def->functions[0] ? def->functions[0]->ammoindex : -1;
			const s32 ammotype = ammoindex >= 0 && ammoindex <= 1 && def->ammos[ammoindex] ? (s32)def->ammos[ammoindex]->type : 0;
			if (ammotype > 0 && qty > 0 && bgunGetReservedAmmoCount(ammotype) < bgunGetCapacityByAmmotype(ammotype)) {
				bgunSetAmmoQuantity(ammotype, bgunGetReservedAmmoCount(ammotype) + qty);
				if (showhudmsg && !shown) {
					currentPlayerQueuePickupAmmoHudmsg(ammotype, qty);
				}
			}
		}
		stat = "items.weapons_picked_up";
		break;
	}
	default:
		s_sound(kSfxPickupKeycard);
		if (showhudmsg) {
			s_queueObjText(obj, 43, 43, 9);
		}
		op = TICKOP_ATTACHTOPLAYER;
		break;
	}

	if (op != TICKOP_NONE) {
		// What the pickup gave, in the terms the HUD shows: an ammunition crate's reserve, a shield's amount.
		const s32 ammotype = obj->type == OBJTYPE_AMMOCRATE ? ((ammocrateobj *)obj)->ammotype : -1;
		sysLogPrintf(LOG_NOTE, "PICKUP: player=%d object type=%d pad=%d op=%d ammotype=%d reserve=%d shield=%.2f",
				g_Vars.currentplayernum, obj->type, obj->pad, op, ammotype,
				ammotype > 0 && ammotype <= 32 ? bgunGetReservedAmmoCount(ammotype) : -1, playerGetShieldFrac());
	}

	if (g_NetMode == NETMODE_SERVER && pl->client && netmsgSvcPropPickupWrite) {
		netmsgSvcPropPickupWrite(&g_NetMsgRel, pl->client, prop, op);
	}

	if (op != TICKOP_NONE && g_Vars.currentplayernum < playerGetCount()) {
		statIncrement("items.picked_up", 1);
		if (stat) {
			statIncrement(stat, 1);
		}
	}

	if (op == TICKOP_FREE && !(obj->hidden & OBJHFLAG_TAGGED)) {
		objFree(obj, 0, (obj->hidden2 & OBJH2FLAG_CANREGEN) != 0);
		return TICKOP_FREE;
	}
	if (op != TICKOP_NONE) {
		if (!given) {
			invGiveProp(prop);
		}
		return TICKOP_ATTACHTOPLAYER;
	}
	return TICKOP_NONE;
}

s32 objTestForPickup(struct prop *prop)
{
	defaultobj *obj = prop->obj;
	player *pl = g_Vars.currentplayer;
	if (!obj || !pl || !pl->prop || (obj->hidden & OBJHFLAG_REMOVE) || g_NetMode == NETMODE_CLIENT) {
		return TICKOP_NONE;
	}
	if (s_isPickupLike(obj) && obj->type != OBJTYPE_HAT) {
		if (obj->flags & OBJFLAG_UNCOLLECTABLE) {
			return TICKOP_NONE;
		}
	} else if (!(obj->flags & OBJFLAG_COLLECTABLE)) {
		return TICKOP_NONE;
	}
	if (obj->flags & OBJFLAG_PICKUPDISABLED) {
		return TICKOP_NONE;
	}
	// A thrown or fired object is not taken back at once by whoever stands beside it (its thrower or firer).
	const projectile *flying = (obj->hidden & OBJHFLAG_PROJECTILE) ? obj->projectile : nullptr;
	if (flying && flying->pickuptimer240 > 0
			&& (flying->pickupby ? flying->pickupby != pl->prop : flying->bouncecount == 0)) {
		return TICKOP_NONE;
	}
	if (!objCanPickupFromSafe(obj)) {
		return TICKOP_NONE;
	}

	switch (obj->type) {
	case OBJTYPE_WEAPON:
		if (s_weaponIsUntakeable((weaponobj *)obj)) {
			return TICKOP_NONE;
		}
		break;
	case OBJTYPE_AMMOCRATE:
		if (!s_wantsAmmo(((ammocrateobj *)obj)->ammotype)) {
			return TICKOP_NONE;
		}
		break;
	case OBJTYPE_MULTIAMMOCRATE: {
		if (obj->hidden2 & OBJH2FLAG_DESTROYED) {
			return TICKOP_NONE;
		}
		bool any = false;
		for (s32 i = 0; i < 19 && !any; i++) {
			any = ((multiammocrateobj *)obj)->slots[i].quantity > 0 && s_wantsAmmo(i + 1);
		}
		if (!any) {
			return TICKOP_NONE;
		}
		break;
	}
	case OBJTYPE_SHIELD:
		if (!(((shieldobj *)obj)->amount > playerGetShieldFrac())) {
			return TICKOP_NONE;
		}
		break;
	default:
		break;
	}

	if (pl->vv_verta * 6.282185f / 360.0f < -1.0470308f && pl->magnetattracttime < 0) {
		return TICKOP_NONE;
	}

	const bool cheatrange = (obj->flags3 & OBJFLAG3_CHEATPICKUPRANGE) && cheatIsActive(17);
	const f32 dx = prop->pos.x - pl->prop->pos.x;
	const f32 dz = prop->pos.z - pl->prop->pos.z;
	const f32 dy = prop->pos.y - pl->prop->pos.y;
	const f32 d2 = dx * dx + dz * dz;
	if (pl->magnetattracttime >= 60) {
		if (d2 > 122500.0f || dy < -500.0f || dy > 500.0f) {
			return TICKOP_NONE;
		}
	} else if (d2 > (cheatrange ? 40000.0f : 10000.0f) || dy < -200.0f || dy > 200.0f) {
		return TICKOP_NONE;
	}

	if (!(obj->flags2 & OBJFLAG2_PICKUPWITHOUTLOS) && !cheatrange &&
			!cdTestLos05(&pl->prop->pos, pl->prop->rooms, &prop->pos, prop->rooms, 34, 28)) {
		return TICKOP_NONE;
	}
	return propPickupByPlayer(prop, 1);
}

s32 weaponTestForPickup(struct prop *prop)
{
	return objTestForPickup(prop);
}

void propsTestForPickup(void)
{
	player *pl = g_Vars.currentplayer;
	if (!pl || !pl->prop) {
		return;
	}
	if (g_Vars.currentplayernum == 0 && g_Vars.lvframenum % 120 == 5) {
		const bool anti_ok = g_Vars.antiplayernum < 0 || g_Vars.currentplayernum == g_Vars.varekplayernum;
		const bool move_ok = pl->varekmovemode != 5;
		const bool inv_ok = g_PlayerInvincible == 0;
		sysLogPrintf(LOG_NOTE,
			"LOG.WPN.DIAG: pickup probe player=0 frame=%d gate_pass=%d movemode_ok=%d (movemode=%d) invincible_ok=%d anti_ok=%d",
			g_Vars.lvframenum, move_ok && inv_ok && anti_ok, move_ok, pl->varekmovemode, inv_ok, anti_ok);
	}
	if (pl->varekmovemode == 5 || g_PlayerInvincible ||
			(g_Vars.antiplayernum >= 0 && g_Vars.currentplayernum != g_Vars.varekplayernum)) {
		return;
	}

	RoomNum rooms[kMaxRooms + 1];
	rooms[0] = -1;
	roomsAppend(pl->prop->rooms, rooms, kMaxRooms);
	for (s32 i = 0; i < 8 && pl->prop->rooms[i] != -1; i++) {
		RoomNum neighbours[11];
		const s32 n = bgRoomGetNeighbours(pl->prop->rooms[i], neighbours, 10);
		neighbours[n < 0 ? 0 : (n > 10 ? 10 : n)] = -1;
		roomsAppend(neighbours, rooms, kMaxRooms);
	}

	s16 propnums[kMaxProps + 1];
	roomGetProps(rooms, propnums, kMaxProps);
	for (s32 i = 0; i < kMaxProps && propnums[i] >= 0; i++) {
		prop *p = &g_Vars.props[propnums[i]];
		s32 op = TICKOP_NONE;
		if (p->timetoregen <= 0 && p->obj) {
			if (p->type == PROPTYPE_OBJ) {
				op = objTestForPickup(p);
			} else if (p->type == PROPTYPE_WEAPON) {
				op = weaponTestForPickup(p);
			}
		}
		propExecuteTickOperation(p, op);
	}
}
