/*
 * Interaction: every frame the stage render asks which prop the current
 * player could use, and when the player uses it, the use action by type.
 *
 * The search walks the on-screen list (sorted far to near) from its nearest
 * slot. Each object that passes its test replaces the choice, so among
 * objects the farthest passing one wins; a door claims only while nothing
 * is chosen and then ends the walk. The choice (g_InteractProp) also drives
 * the use prompt.
 *
 * Index:
 *   [SECTION] the search and the object test
 *   [SECTION] the use action
 *   [SECTION] the prompt
 */
#include "game/propinteract.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "actionmap.h"
#include "game/alarm.h"
#include "game/bgun.h"
#include "game/bmove.h"
#include "game/door.h"
#include "game/gamefile_svc.h"
#include "game/guntypes.h"
#include "game/hover.h"
#include "game/inv.h"
#include "game/lang.h"
#include "game/lift.h"
#include "game/menu.h"
#include "game/mplayer.h"
#include "game/objectives.h"
#include "game/pickup.h"
#include "game/player.h"
#include "game/propobj.h"
#include "game/weaponobj.h"
#include "lib/collision.h"
#include "lib/vars.h"
#include "bootsvc.h"
#include "game/player_body.h"
#include "net.h"
#include "propinteract_local.h"

/* The pickups' sound start, which logs each one (a weak reference: not every program links the pickups). */
extern "C" void pickupPlaySound(s32 sound) __attribute__((weak));

// The network library is absent from some programs: its writer and buffer are weak references.
extern "C" u32 netmsgSvcPropUseWrite(netbuf *dst, struct netclient *cl, struct prop *p, s32 tickop)
	__attribute__((weak));
extern "C" netbuf g_NetMsgRel __attribute__((weak));

namespace {

constexpr f32 kTurn = 6.282185f;
constexpr f32 kHalfTurn = 3.1410925f;
constexpr s32 kHubStage = 38;
constexpr s32 kSfxTyping8118 = 33048;
constexpr s32 kSfxPressSwitch = 186;
constexpr s32 kSfxPickupKeycard = 229;
constexpr s32 kSfxPickupGun = 232;
constexpr s32 kSfxPickupKnife = 233;
constexpr s32 kSfxPickupAmmo = 234;
constexpr s32 kSfxPickupMine = 235;
constexpr s32 kSfxPickupLaser = 242;
constexpr s32 kTextMisc306 = 44 * 512 + 306;
constexpr s32 kUseHoldDefaultMs = 300;
constexpr s32 kCrouchPosStand = 2;

f32 s_InteractCastHalfAngleRad = 0.2617994f;
char s_EnterVehicleInteractLabel[128];

/* Walking, standing up straight: what grabbing and the bike's mount ask of the player. */
bool s_standing(const player *pl)
{
	return pl->varekmovemode == MOVEMODE_WALK && bmoveGetCrouchPos() == kCrouchPosStand && pl->crouchoffset == 0.0f;
}

/* The training data's flags byte: bit 0 while a session runs. */
bool s_inTraining(const struct trainingdata *data)
{
	return data && (*(const u8 *)data & 0x1);
}

f32 s_reach(const defaultobj *obj)
{
	switch (obj->modelnum) {
	case 200: return 500.0f;
	case 134: return 300.0f;
	case 400: return 280.0f;
	}
	return (obj->flags3 & OBJFLAG3_SHORTUSERANGE) ? 100.0f : 200.0f;
}

} // namespace

extern "C" {

// [SECTION] the search and the object test

u32 propobjGetCiTagId(prop *prop)
{
	if (!prop || !prop->obj || g_Vars.stagenum != kHubStage) {
		return 0;
	}
	static const s32 kTags[] = {14, 15, 16, 71, 70, 69, 27, 127};
	for (s32 tag : kTags) {
		if (objFindByTagId(tag) == prop->obj) {
			return (u32)tag;
		}
	}
	return 0;
}

s32 objTestForInteract(prop *prop)
{
	defaultobj *obj = prop ? prop->obj : nullptr;
	player *pl = g_Vars.currentplayer;
	if (!obj || !pl || !pl->prop) {
		return 1;
	}

	// 1: eligibility (the hub tags' look-ups last: this runs for every object on screen every frame).
	bool eligible = obj->type == OBJTYPE_ALARM || (obj->flags & OBJFLAG_PICKUPDISABLED)
		|| (obj->flags3 & (OBJFLAG3_HACKABLE | OBJFLAG3_USABLE)) || (obj->hidden & 0x3) || propobjGetCiTagId(prop) != 0;
	if (!eligible) {
		if (obj->type == OBJTYPE_HOVERBIKE) {
			eligible = pl->varekmovemode == MOVEMODE_GRAB || s_standing(pl);
		} else {
			eligible = (obj->flags3 & OBJFLAG3_GRABBABLE) && s_standing(pl);
		}
	}
	if (!eligible) {
		return 1;
	}

	// 2: exclusions.
	if (((obj->hidden & OBJHFLAG_RIDDEN) && bmoveGetHoverbike() == prop) || !(prop->flags & PROPFLAG_ONSCREEN)
		|| !objIsHealthy(obj) || (obj->flags & OBJFLAG_UNUSABLE)) {
		return 1;
	}

	// 3: reach, strictly inside.
	const f32 reach = s_reach(obj);
	const f32 dx = prop->pos.x - pl->prop->pos.x, dy = prop->pos.y - pl->prop->pos.y,
		dz = prop->pos.z - pl->prop->pos.z;
	if (!(dx * dx + dz * dz < reach * reach && dy > -reach && dy < reach)) {
		return 1;
	}

	// 4: the cone about the player's heading.
	f32 a = atan2f(dx, dz) - (360.0f - pl->vv_theta) * kTurn / 360.0f;
	if (a < 0.0f) {
		a += kTurn;
	}
	if (a > kHalfTurn) {
		a = kTurn - a;
	}

	// 5: inside, and seen when the object asks for it.
	if (s_InteractCastHalfAngleRad >= a
		&& (!(obj->flags2 & OBJFLAG2_USENEEDSLOS)
			|| cdTestLos06(&pl->prop->pos, pl->prop->rooms, &prop->pos, prop->rooms, CDBIT_BACKGROUND))) {
		g_InteractProp = prop;
	}
	return 1;
}

prop *propFindForInteract(s32 usingeyespy)
{
	g_InteractProp = nullptr;
	if (!g_Vars.onscreenprops || !g_Vars.endonscreenprops) {
		return nullptr;
	}
	for (prop **slot = g_Vars.endonscreenprops - 1; slot >= g_Vars.onscreenprops; slot--) {
		prop *p = *slot;
		if (!p) {
			continue;
		}
		s32 more = 1;
		if (p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON) {
			if (!usingeyespy) {
				more = objTestForInteract(p);
			}
		} else if (p->type == PROPTYPE_DOOR) {
			more = doorTestForInteract(p);
		}
		if (!more) {
			break;
		}
	}
	return g_InteractProp;
}

s32 propFindForUplink(void)
{
	if (!g_Vars.onscreenprops || !g_Vars.endonscreenprops) {
		return 1;
	}
	for (prop **slot = g_Vars.endonscreenprops - 1; slot >= g_Vars.onscreenprops; slot--) {
		prop *p = *slot;
		if (p && (p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON) && !objTestForInteract(p)) {
			return 0;
		}
	}
	return 1;
}

f32 propGetInteractCastHalfAngleRad(void)
{
	return s_InteractCastHalfAngleRad;
}

void propSetInteractCastHalfAngleRad(f32 radians)
{
	// (A NaN stores 0.)
	s_InteractCastHalfAngleRad = !(radians > 0.0f) ? 0.0f : radians > 1.5707964f ? 1.5707964f : radians;
}

// [SECTION] the use action

void weaponPlayPickupSound(s32 weaponnum)
{
	s32 sound;
	switch (weaponnum) {
	case WEAPON_COMBATKNIFE: sound = kSfxPickupKnife; break;
	case WEAPON_TIMEDMINE:
	case WEAPON_PROXIMITYMINE:
	case WEAPON_REMOTEMINE:
	case WEAPON_ECMMINE:
	case WEAPON_COMMSRIDER:
	case WEAPON_TRACERBUG:
	case WEAPON_TARGETAMPLIFIER: sound = kSfxPickupMine; break;
	case WEAPON_GRENADE:
	case WEAPON_GRENADEROUND:
	case WEAPON_ROCKET:
	case WEAPON_HOMINGROCKET: sound = kSfxPickupAmmo; break;
	case WEAPON_LASER: sound = kSfxPickupLaser; break;
	case WEAPON_BOLT: sound = kSfxPickupGun; break;
	case WEAPON_EYESPY: sound = kSfxPickupKeycard; break;
	default: sound = weaponnum > 36 ? kSfxPickupKeycard : kSfxPickupGun; break;
	}
	if (pickupPlaySound) {
		pickupPlaySound(sound);
	} else {
		playerSndStart(0, (s16)sound, nullptr, g_Vars.currentplayernum, -1.0f, -1, -1);
	}
}

/* A thrown laptop gun taken back by the current player, as its latch allows. */
static void s_takeBackLaptop(autogunobj *laptop)
{
	player *pl = g_Vars.currentplayer;
	thrownlaptoplatch *latch = thrownLaptopLatchGet(laptop);
	if (latch && !latch->valid) {
		latch = nullptr;
	}
	const s32 playernum = g_Vars.normmplayerisrunning
		? (pl->prop && pl->prop->chr ? mpPlayerGetIndex(pl->prop->chr) : -1)
		: g_Vars.currentplayernum;
	if ((latch && latch->pickuprecover == 0) || playernum < 0) {
		return;
	}
	const bool own = g_ThrownLaptops && playernum < THROWNLAPTOP_MAX_SLOTS && laptop == &g_ThrownLaptops[playernum];
	s32 weaponnum;
	if (own) {
		weaponnum = latch ? latch->recoverweaponnum : WEAPON_LAPTOPGUN;
	} else if (latch && latch->interactanyone) {
		weaponnum = latch->recoverweaponnum;
	} else {
		return;
	}

	laptop->base.hidden |= OBJHFLAG_REMOVE;
	invGiveSingleWeapon(weaponnum);
	currentPlayerQueuePickupWeaponHudmsg((u32)weaponnum, 0);
	if (latch && latch->pickupsound > 0) {
		playerSndStart(0, (s16)latch->pickupsound, nullptr, g_Vars.currentplayernum, -1.0f, -1, -1);
	} else {
		weaponPlayPickupSound(weaponnum);
	}
	const s32 qty = laptop->ammoquantity;
	if (!(latch && latch->recoverammonone) && qty != 0 && qty != 255) {
		const s32 ammotype = bgunGetAmmoTypeForWeapon((u32)weaponnum, 0);
		if (ammotype > 0) {
			bgunSetAmmoQuantity(ammotype, bgunGetReservedAmmoCount(ammotype) + qty);
		}
	}
}

/* Grabbing a pushable object: walking, standing and off any ladder. */
static void s_tryGrab(prop *prop, const defaultobj *obj)
{
	player *pl = g_Vars.currentplayer;
	if ((obj->flags3 & OBJFLAG3_GRABBABLE) && s_standing(pl) && !pl->onladder) {
		bmoveGrabProp(prop);
	}
}

s32 propobjInteract(prop *prop)
{
	defaultobj *obj = prop ? prop->obj : nullptr;
	player *pl = g_Vars.currentplayer;
	if (!obj || !pl) {
		return TICKOP_NONE;
	}
	s32 op = TICKOP_NONE;
	const u32 tag = propobjGetCiTagId(prop);

	if (tag != 0) {
		menudialogdef *dialog = nullptr;
		s32 root = 13;
		if (ciIsTourDone()) {
			if (tag == 16) {
				dialog = s_inTraining(dtGetData()) ? &g_DtDetailsMenuDialog : &g_DtListMenuDialog;
			} else if (tag == 69) {
				dialog = s_inTraining(getHoloTrainingData()) ? &g_HtDetailsMenuDialog : &g_HtListMenuDialog;
			} else if (tag == 127) {
				dialog = frIsInTraining() ? &g_FrTrainingInfoInGameMenuDialog : &g_FrWeaponListMenuDialog;
			}
		}
		switch (tag) {
		case 14: dialog = &g_BioListMenuDialog; break;
		case 15: dialog = &g_CheatsMenuDialog; break;
		case 27: dialog = &g_FrWeaponsAvailableMenuDialog; break;
		case 70: dialog = &g_HangarListMenuDialog; break;
		case 71:
			dialog = &g_CiMenuViaPcMenuDialog;
			root = 2;
			break;
		}
		if (dialog) {
			func0f0f85e0(dialog, root);
			sndStart(0, (s16)kSfxTyping8118, nullptr, -1, -1, -1.0f, -1, -1);
		}
		func0f0fd494(&prop->pos);
	} else if (obj->type == OBJTYPE_ALARM) {
		sndStart(0, (s16)kSfxPressSwitch, nullptr, -1, -1, -1.0f, -1, -1);
		if (alarmIsActive()) {
			alarmDeactivate();
		} else {
			alarmActivate();
		}
	} else if (obj->flags & OBJFLAG_PICKUPDISABLED) {
		if (obj->type == OBJTYPE_AUTOGUN) {
			s_takeBackLaptop((autogunobj *)obj);
		} else {
			op = propPickupByPlayer(prop, 1);
		}
	} else if (obj->type == OBJTYPE_HOVERBIKE && g_Vars.currentplayerstats
		&& optionsGetControlMode(g_Vars.currentplayerstats->mpindex) == 8) {
		if (pl->pcinteractusekind == 2) {
			s_tryGrab(prop, obj);
		}
	} else if (!currentPlayerTryMountHoverbike(prop)) {
		s_tryGrab(prop, obj);
	}

	// 7: who used it, and a lift it calls.
	if (g_Vars.normmplayerisrunning) {
		if (pl->prop && pl->prop->chr) {
			scenarioHandleActivatedProp(pl->prop->chr, prop);
		}
	} else if (g_Vars.currentplayernum == g_Vars.coopplayernum) {
		obj->hidden |= OBJHFLAG_ACTIVATEDBYCOOP;
	} else if (g_Vars.currentplayernum == g_Vars.varekplayernum) {
		obj->hidden |= OBJHFLAG_ACTIVATEDBYVAREK;
	}
	doorCallLift(prop, 0);
	return op;
}

s32 currentPlayerInteract(s32 eyespy)
{
	prop *p = propFindForInteract(eyespy);
	player *pl = g_Vars.currentplayer;
	if (!p || !pl) {
		return 1;
	}
	if (g_NetMode == NETMODE_CLIENT) {
		// A client works doors itself; the server answers every other use.
		if (p->type == PROPTYPE_DOOR) {
			propdoorInteract(p);
		}
		return 0;
	}
	s32 op = TICKOP_NONE;
	if (p->type == PROPTYPE_OBJ || p->type == PROPTYPE_WEAPON) {
		op = propobjInteract(p);
	} else if (p->type == PROPTYPE_DOOR) {
		op = propdoorInteract(p);
	}
	// The message names the prop, so it goes out before an operation that may free it.
	if (g_NetMode == NETMODE_SERVER && pl->client && netmsgSvcPropUseWrite) {
		netmsgSvcPropUseWrite(&g_NetMsgRel, pl->client, p, op);
	}
	propExecuteTickOperation(p, op);
	return 0;
}

// [SECTION] the prompt

s32 propLangCopyTitleSegment(char *buffer, s32 size, s32 textid)
{
	if (!buffer || size <= 0) {
		return 0;
	}
	buffer[0] = '\0';
	const char *text = langGet(textid);
	if (!text) {
		return 0;
	}
	const s32 limit = size - 1 < 71 ? size - 1 : 71;
	s32 n = 0;
	while (n < limit && text[n] && text[n] != '|' && text[n] != '\n' && text[n] != '\r') {
		buffer[n] = text[n];
		n++;
	}
	buffer[n] = '\0';
	return n;
}

s32 propDefaultVehicleTitleLangId(defaultobj *obj)
{
	(void)obj;
	return kTextMisc306;
}

const char *propBuildEnterVehicleInteractLabel(defaultobj *obj)
{
	if (!obj || obj->type != OBJTYPE_HOVERBIKE) {
		return nullptr;
	}
	char name[72];
	const textoverride *o = invGetTextOverrideForObj(obj);
	if (!(o && o->inventorytext && propLangCopyTitleSegment(name, sizeof(name), (s32)o->inventorytext) > 0)
		&& propLangCopyTitleSegment(name, sizeof(name), propDefaultVehicleTitleLangId(obj)) <= 0) {
		snprintf(name, sizeof(name), "Hoverbike");
	}
	snprintf(s_EnterVehicleInteractLabel, sizeof(s_EnterVehicleInteractLabel), "Enter %s", name);
	return s_EnterVehicleInteractLabel;
}

const char *propInteractPromptLabel(void)
{
	prop *p = g_InteractProp;
	if (!p || !p->obj) {
		return nullptr;
	}
	switch (p->type) {
	case PROPTYPE_DOOR: return "Open";
	case PROPTYPE_WEAPON: return "Pick up";
	case PROPTYPE_OBJ:
		if (p->obj->type == OBJTYPE_HOVERBIKE) {
			return propBuildEnterVehicleInteractLabel(p->obj);
		}
		if (p->obj->flags3 & OBJFLAG3_HACKABLE) {
			return "Access";
		}
		return (p->obj->flags3 & OBJFLAG3_USABLE) ? "Use" : "Pick up";
	}
	return "Use";
}

static s32 s_useHoldMs(void)
{
	const s32 ms = actionmapGetEffectiveHoldMs(ACTION_USE);
	return ms > 0 ? ms : kUseHoldDefaultMs;
}

s32 propInteractPromptHoldThresholdMs(void)
{
	s32 ms = s_useHoldMs();
	if (g_InteractProp && g_InteractProp->obj && (g_InteractProp->obj->flags3 & OBJFLAG3_HACKABLE)) {
		ms += actionmapGetInteractHoldExtraTerminalMs();
	}
	return ms > 0 ? ms : 1;
}

s32 propInteractPromptPreferPressStyle(void)
{
	prop *p = g_InteractProp;
	return p && p->type == PROPTYPE_OBJ && p->obj && p->obj->type == OBJTYPE_HOVERBIKE;
}

s32 propGetActionUseHoldThresholdMs(void)
{
	return g_InteractProp && propInteractPromptLabel() ? propInteractPromptHoldThresholdMs() : s_useHoldMs();
}

} // extern "C"
