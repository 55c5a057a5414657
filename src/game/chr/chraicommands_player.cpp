/*
 * The AI commands on the human players: control taken and given back by
 * reasons, warps to a pad and into an orbit, automatic walking, forced
 * speed, grabbing and releasing, the weapon in hand, invincibility,
 * explosions round a player, killing the main player, clearing
 * inventories, co-operative partners (p1p2) and the tests of a player's
 * state.
 *
 * Most take a chr operand that must be a player's body: the handler makes
 * that player current for its work and puts the previous one back before
 * it moves on. A chr operand that is no player makes an action do nothing
 * and a test fall through (the auto-walk test branches instead). The
 * reasons of the control commands are bit sets shared with the rest of the
 * game, so each command sets and clears only its own.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] control and warps
 *   [SECTION] movement, weapons and the player's state
 *   [SECTION] inventories, grabbing and partners
 */
#include "chrai_local.h"
#include "game/chr.h"
#include "game/objectives.h"
#include "game/player.h"
#include "game/player_tick.h"
#include "game/prop.h"
#include "game/setup.h"
#include "game/guntypes.h"
#include "launchsvc.h"
#include "lib/vars.h"
#include "scenario_source_ai.h"

/* The player layer, the guns, the inventory and the HUD live in libraries above the characters'; a program without
 * them has no player to act on. */
extern "C" {
s32 playermgrGetPlayerNumByProp(struct prop *prop) __attribute__((weak));
void setCurrentPlayerNum(s32 playernum) __attribute__((weak));
s32 playerGetCount(void) __attribute__((weak));
void playerPrepareWarpType1(s16 pad) __attribute__((weak));
void playerPrepareWarpType3(f32 posangle, f32 rotangle, f32 range, f32 height1, f32 height2, s32 padnum)
	__attribute__((weak));
void playerSurroundWithExplosions(s32 delay) __attribute__((weak));
void playerAutoWalk(s16 aimpad, u8 walkspeed, u8 turnspeed, u8 lookup, u8 dist) __attribute__((weak));
void bgunSetSightVisible(u32 reason, s32 visible) __attribute__((weak));
void bgunSetGunAmmoVisible(u32 reason, s32 enable) __attribute__((weak));
void hudmsgsSetOff(u32 reason) __attribute__((weak));
void hudmsgsSetOn(u32 reason) __attribute__((weak));
void countdownTimerSetVisible(u32 reason, s32 visible) __attribute__((weak));
s32 bgunGetAmmoCount(s32 ammotype) __attribute__((weak));
s32 bgunGetWeaponNum(s32 handnum) __attribute__((weak));
void bgunEquipWeapon2(s32 handnum, s32 weaponnum) __attribute__((weak));
void bgunEquipWeapon(s32 weaponnum) __attribute__((weak));
void bgunSetPassiveMode(s32 enable) __attribute__((weak));
s32 currentPlayerGetDeviceState(s32 weaponnum) __attribute__((weak));
void bmoveSetModeForAllPlayers(u32 movemode) __attribute__((weak));
s32 bmoveGetCrouchPos(void) __attribute__((weak));
void bmoveGrabProp(struct prop *prop) __attribute__((weak));
void invClear(void) __attribute__((weak));
s32 invGiveSingleWeapon(s32 weaponnum) __attribute__((weak));
void invRemoveItemByNum(s32 weaponnum) __attribute__((weak));
struct sndstate *sndStart(s32 arg0, s16 sound, struct sndstate **handle, s32 vol, s32 pan, f32 pitch, s32 fxbus,
	s32 forcefx) __attribute__((weak));
void audioPostEvent(struct sndstate *state, s16 type, s32 data) __attribute__((weak));
void playerPrepareWarpType2(warpparams *cmd, s32 hasdir, s32 arg2) __attribute__((weak));
void func0f0056f4(s32 roomnum1, const coord *pos1, s32 roomnum2, const coord *pos2, s32 arg4, f32 *result, s32 arg6)
	__attribute__((weak));
extern s32 var80095200 __attribute__((weak));
extern s32 g_PlayersWithControl[4] __attribute__((weak));
extern s32 g_PlayerInvincible __attribute__((weak));
extern u32 var8007073c __attribute__((weak));
extern missionconfig g_MissionConfig __attribute__((weak));
}

namespace {

/* A tag past the stage's tag table is a fault of the list, not an object that is gone: refused with a warning. */
bool s_tagOutsideStage(s32 tag)
{
	return tag < 0 || tag >= g_NumTags;
}

constexpr u32 SIGHT_REASON_AI = 4;
constexpr u32 AMMO_REASON_AI = 2;
constexpr u32 HUDMSG_REASON_AI = 2;
constexpr u32 COUNTDOWN_REASON_AI = 16;
constexpr u8 REVOKE_KEEP_HUDMSGS = 0x02;
constexpr u8 REVOKE_KEEP_COUNTDOWN = 0x04;
constexpr s32 CROUCHPOS_STAND = 2;
constexpr s16 SFX_RELOAD_VAZADIRO = 1075;
constexpr s16 SFX_FIRE_SHOTGUN = (s16)0x8055;
constexpr s16 SNDEVT_PITCH = 16;
/* Angles are 1/65536 of a turn against this constant (not quite 2 pi), kept so warps land where scripts expect. */
constexpr f32 WARP_TURN = 6.282185f;
/* The warp latch: armed by 00F5, moved on by the player's warp when it has placed its camera. */
constexpr u32 WARPLATCH_ARMED = 1;
constexpr u32 WARPLATCH_DONE = 2;

/* The player number of the character's body, -1 when it is no player's. */
s32 s_playerNum(u8 chrbyte)
{
	chrdata *chr = chrFindById(g_Vars.chrdata, chrbyte);
	if (!chr || !chr->prop || chr->prop->type != PROPTYPE_PLAYER || !playermgrGetPlayerNumByProp || !setCurrentPlayerNum) {
		return -1;
	}
	const s32 num = playermgrGetPlayerNumByProp(chr->prop);
	return num >= 0 && num < MAX_PLAYERS && g_Vars.players[num] ? num : -1;
}

/* Runs work as player num (when it is one) and puts the current player back; false when num is no player. */
template <typename F> bool s_asPlayer(s32 num, F work)
{
	if (num < 0) {
		return false;
	}
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(num);
	work();
	setCurrentPlayerNum(prev);
	return true;
}

/* A teleport sound on the effects bank, pitched down to 0.4. */
void s_teleportSound(s16 sound)
{
	if (!sndStart || !&var80095200) {
		return;
	}
	struct sndstate *handle = sndStart(var80095200, sound, nullptr, -1, -1, -1.0f, -1, -1);
	if (handle && audioPostEvent) {
		union {
			f32 f;
			s32 i;
		} bits;
		bits.f = 0.4f;
		audioPostEvent(handle, SNDEVT_PITCH, bits.i);
	}
}

/* The player the teleport commands work on: the addressed one when it is a player, else the current one. */
template <typename F> void s_asPlayerOrCurrent(u8 chrbyte, F work)
{
	if (!s_asPlayer(s_playerNum(chrbyte), work) && g_Vars.currentplayer) {
		work();
	}
}

bool s_alive(const player *p)
{
	return p && !p->isdead;
}

} // namespace

extern "C" {

// [SECTION] control and warps

s32 aiRevokeControl(void)
{
	const u8 chrbyte = chraiByte(2), flags = chraiByte(3);
	if (scenarioSourceAiGraphExecuteRevokeControl(g_Vars.chrdata, chrbyte, flags)) {
		return 0;
	}
	const s32 num = s_playerNum(chrbyte);
	s_asPlayer(num, [&] {
		if (bgunSetSightVisible) {
			bgunSetSightVisible(SIGHT_REASON_AI, 0);
		}
		if (bgunSetGunAmmoVisible) {
			bgunSetGunAmmoVisible(AMMO_REASON_AI, 0);
		}
		if (!(flags & REVOKE_KEEP_HUDMSGS) && hudmsgsSetOff) {
			hudmsgsSetOff(HUDMSG_REASON_AI);
		}
		if (!(flags & REVOKE_KEEP_COUNTDOWN) && countdownTimerSetVisible) {
			countdownTimerSetVisible(COUNTDOWN_REASON_AI, 0);
		}
		if (g_PlayersWithControl && num < 4) {
			g_PlayersWithControl[num] = 0;
		}
	});
	chraiNext(4);
	return 0;
}

s32 aiGrantControl(void)
{
	const u8 chrbyte = chraiByte(2);
	if (scenarioSourceAiGraphExecuteGrantControl(g_Vars.chrdata, chrbyte)) {
		return 0;
	}
	const s32 num = s_playerNum(chrbyte);
	s_asPlayer(num, [&] {
		if (bgunSetSightVisible) {
			bgunSetSightVisible(SIGHT_REASON_AI, 1);
		}
		if (bgunSetGunAmmoVisible) {
			bgunSetGunAmmoVisible(AMMO_REASON_AI, 1);
		}
		if (hudmsgsSetOn) {
			hudmsgsSetOn(HUDMSG_REASON_AI);
		}
		if (countdownTimerSetVisible) {
			countdownTimerSetVisible(COUNTDOWN_REASON_AI, 1);
		}
		if (g_PlayersWithControl && num < 4) {
			g_PlayersWithControl[num] = 1;
		}
	});
	chraiNext(3);
	return 0;
}

s32 aiWarpMirToPad(void)
{
	const u16 pad = chraiWord(2);
	if (scenarioSourceAiGraphExecuteWarpMirToPad(pad)) {
		return 0;
	}
	if (playerPrepareWarpType1) {
		playerPrepareWarpType1((s16)pad);
	}
	chraiNext(4);
	return 0;
}

s32 ai00f4(void)
{
	const u16 range = chraiWord(2), pad = chraiWord(8), posangle = chraiWord(12);
	const s16 height1 = (s16)chraiWord(4), rotangle = (s16)chraiWord(6), height2 = (s16)chraiWord(10);
	if (scenarioSourceAiGraphExecutePrepareWarpOrbit(range, height1, rotangle, pad, height2, posangle)) {
		return 0;
	}
	if (playerPrepareWarpType3) {
		playerPrepareWarpType3(posangle * WARP_TURN / 65536.0f, rotangle * WARP_TURN / 65536.0f, (f32)range,
				(f32)height1, (f32)height2, pad);
	}
	chraiNext(14);
	return 0;
}

/* Arms the warp latch, so a list can wait (00F6) for the next warp to reach its shot. */
s32 ai00f5(void)
{
	if (scenarioSourceAiGraphExecuteBeginWarpLatch()) {
		return 0;
	}
	if (&var8007073c) {
		var8007073c = WARPLATCH_ARMED;
	}
	chraiNext(2);
	return 0;
}

s32 ai00f6(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfWarpLatchComplete(label)) {
		return 0;
	}
	chraiBranch(&var8007073c && var8007073c == WARPLATCH_DONE, label, 3);
	return 0;
}

/* Warps to the position of a tagged setup command; a tag without such a command warps nowhere. */
s32 ai00df(void)
{
	const u8 tagnum = chraiByte(2);
	const u16 hasdir = chraiWord(3), arg2 = chraiWord(5);
	if (s_tagOutsideStage(tagnum)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteWarpMirToTag(tagnum, hasdir, arg2)) {
		return 0;
	}
	tag *t = tagFindById(tagnum);
	const s32 index = t ? setupGetCmdIndexByTag(t) : -1;
	u32 *cmd = index >= 0 ? setupGetCmdByIndex(index + t->cmdoffset) : nullptr;
	if (cmd && setupGetCmdLength(cmd) * 4 >= (s32)sizeof(warpparams) && playerPrepareWarpType2) {
		playerPrepareWarpType2((warpparams *)cmd, hasdir, arg2);
	}
	chraiNext(7);
	return 0;
}

s32 aiChrBeginOrEndTeleport(void)
{
	const u16 pad = chraiWord(2);
	const u8 chrbyte = chraiByte(4);
	if (scenarioSourceAiGraphExecuteChrBeginOrEndTeleport(g_Vars.chrdata, chrbyte, pad)) {
		return 0;
	}
	s_asPlayerOrCurrent(chrbyte, [&] {
		player *p = g_Vars.currentplayer;
		if (pad) {
			p->teleporttime = 0;
			p->teleportstate = 1;
			p->teleportpad = pad;
			p->teleportcamerapad = 0;
			s_teleportSound(SFX_RELOAD_VAZADIRO);
		} else {
			p->teleportstate = 4;
			p->teleporttime = 0;
		}
	});
	chraiNext(5);
	return 0;
}

s32 aiIfChrTeleportFullWhite(void)
{
	const u8 label = chraiByte(2), chrbyte = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfChrTeleportFullWhite(g_Vars.chrdata, chrbyte, label)) {
		return 0;
	}
	bool white = false;
	s_asPlayerOrCurrent(chrbyte, [&] {
		player *p = g_Vars.currentplayer;
		if (p->teleportstate > 2) {
			s_teleportSound(SFX_FIRE_SHOTGUN);
			p->teleportstate = 3;
			white = true;
		}
	});
	chraiBranch(white, label, 4);
	return 0;
}

// [SECTION] movement, weapons and the player's state

s32 aiPlayerAutoWalk(void)
{
	const u8 chrbyte = chraiByte(2);
	const s16 pad = (s16)chraiWord(3);
	const u8 walk = chraiByte(5), turn = chraiByte(6), lookup = chraiByte(7), dist = chraiByte(8);
	if (scenarioSourceAiGraphExecutePlayerAutoWalk(g_Vars.chrdata, chrbyte, pad, walk, turn, lookup, dist)) {
		return 0;
	}
	s_asPlayer(s_playerNum(chrbyte), [&] {
		if (playerAutoWalk) {
			playerAutoWalk(pad, walk, turn, lookup, dist);
		}
	});
	chraiNext(9);
	return 0;
}

/* A chr that is no player counts as finished, so a waiting list never hangs on it. */
s32 aiIfPlayerAutoWalkFinished(void)
{
	const u8 chrbyte = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfPlayerAutoWalkFinished(g_Vars.chrdata, chrbyte, label)) {
		return 0;
	}
	bool finished = true;
	s_asPlayer(s_playerNum(chrbyte), [&] { finished = g_Vars.tickmode != TICKMODE_AUTOWALK; });
	chraiBranch(finished, label, 4);
	return 0;
}

s32 ai00ee(void)
{
	const u8 chrbyte = chraiByte(2);
	const s8 forward = (s8)chraiByte(3), sideways = (s8)chraiByte(4);
	if (scenarioSourceAiGraphExecuteSetPlayerForceSpeed(g_Vars.chrdata, chrbyte, forward, sideways)) {
		return 0;
	}
	s_asPlayer(s_playerNum(chrbyte), [&] {
		g_Vars.currentplayer->varekforcespeed.x = forward;
		g_Vars.currentplayer->varekforcespeed.y = 0;
		g_Vars.currentplayer->varekforcespeed.z = sideways;
	});
	chraiNext(5);
	return 0;
}

s32 aiChrDrawWeapon(void)
{
	const u8 chrbyte = chraiByte(2);
	const s8 weapon = (s8)chraiByte(3);
	if (scenarioSourceAiGraphExecuteChrDrawWeapon(g_Vars.chrdata, chrbyte, weapon)) {
		return 0;
	}
	s_asPlayer(s_playerNum(chrbyte), [&] {
		if (bgunEquipWeapon2) {
			bgunEquipWeapon2(0, weapon);
			bgunEquipWeapon2(1, 0);
		}
	});
	chraiNext(4);
	return 0;
}

s32 aiChrDrawWeaponInCutscene(void)
{
	const u8 chrbyte = chraiByte(2);
	const s8 weapon = (s8)chraiByte(3);
	if (scenarioSourceAiGraphExecuteChrDrawWeaponInCutscene(g_Vars.chrdata, chrbyte, weapon)) {
		return 0;
	}
	s_asPlayer(s_playerNum(chrbyte), [&] {
		if (bgunEquipWeapon) {
			bgunEquipWeapon(weapon);
		}
	});
	chraiNext(4);
	return 0;
}

/* One flag for all players: in co-operative play either player's command protects both. */
s32 aiChrSetInvincible(void)
{
	const u8 chrbyte = chraiByte(2);
	if (scenarioSourceAiGraphExecuteChrSetInvincible(g_Vars.chrdata, chrbyte)) {
		return 0;
	}
	if (s_playerNum(chrbyte) >= 0 && &g_PlayerInvincible) {
		g_PlayerInvincible = 1;
	}
	chraiNext(3);
	return 0;
}

s32 aiIfPlayerIsInvincible(void)
{
	const u8 chrbyte = chraiByte(2), label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfPlayerIsInvincible(g_Vars.chrdata, chrbyte, label)) {
		return 0;
	}
	chraiBranch(s_playerNum(chrbyte) >= 0 && &g_PlayerInvincible && g_PlayerInvincible, label, 4);
	return 0;
}

s32 aiChrExplosions(void)
{
	const u8 chrbyte = chraiByte(2);
	if (scenarioSourceAiGraphExecuteChrExplosions(g_Vars.chrdata, chrbyte)) {
		return 0;
	}
	s_asPlayer(s_playerNum(chrbyte), [] {
		if (playerSurroundWithExplosions) {
			playerSurroundWithExplosions(0);
		}
	});
	chraiNext(3);
	return 0;
}

s32 aiKillVarek(void)
{
	if (scenarioSourceAiGraphExecuteKillVarek()) {
		return 0;
	}
	if (g_Vars.varek) {
		g_Vars.varek->isdead = 1;
	}
	chraiNext(2);
	return 0;
}

s32 aiIfNumPlayersLessThan(void)
{
	const s8 count = (s8)chraiByte(2);
	const u8 label = chraiByte(3);
	if (scenarioSourceAiGraphExecuteIfNumPlayersLessThan(count, label)) {
		return 0;
	}
	const s32 players = playerGetCount ? playerGetCount() : 0;
	chraiBranch(players < count, label, 4);
	return 0;
}

s32 aiIfChrAmmoQuantityLessThan(void)
{
	const u8 chrbyte = chraiByte(2), label = chraiByte(5);
	const s8 type = (s8)chraiByte(3), quantity = (s8)chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfChrAmmoQuantityLessThan(g_Vars.chrdata, chrbyte, type, quantity, label)) {
		return 0;
	}
	bool less = false;
	s_asPlayer(s_playerNum(chrbyte), [&] { less = bgunGetAmmoCount && bgunGetAmmoCount(type) < quantity; });
	chraiBranch(less, label, 6);
	return 0;
}

s32 aiIfPlayerUsingCmpOrAr34(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfPlayerUsingCmpOrAr34(label)) {
		return 0;
	}
	const s32 weapon = bgunGetWeaponNum && g_Vars.currentplayer ? bgunGetWeaponNum(0) : -1;
	chraiBranch(weapon == WEAPON_VOZ150 || weapon == WEAPON_AR34, label, 3);
	return 0;
}

s32 aiIfPlayerLookingAtObject(void)
{
	const u8 chrbyte = chraiByte(2), tag = chraiByte(3), label = chraiByte(4);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteIfPlayerLookingAtObject(g_Vars.chrdata, chrbyte, tag, label)) {
		return 0;
	}
	defaultobj *obj = objFindByTagId(tag);
	bool looking = false;
	if (obj && obj->prop) {
		s_asPlayer(s_playerNum(chrbyte), [&] { looking = g_Vars.currentplayer->lookingatprop.prop == obj->prop; });
	}
	chraiBranch(looking, label, 5);
	return 0;
}

s32 aiIfPlayerUsingDevice(void)
{
	const u8 chrbyte = chraiByte(2), device = chraiByte(3), label = chraiByte(4);
	if (scenarioSourceAiGraphExecuteIfPlayerUsingDevice(g_Vars.chrdata, chrbyte, device, label)) {
		return 0;
	}
	bool using_ = false;
	s_asPlayer(s_playerNum(chrbyte), [&] {
		using_ = currentPlayerGetDeviceState && currentPlayerGetDeviceState(device) == 1;
	});
	chraiBranch(using_, label, 5);
	return 0;
}

/* Whether the running character is within earshot (3000 units through the portals) of the current player. */
s32 ai01aa(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfPlayerChrPortalDistanceLessThan(g_Vars.chrdata, label)) {
		return 0;
	}
	const prop *mine = g_Vars.chrdata ? g_Vars.chrdata->prop : nullptr;
	const prop *theirs = g_Vars.currentplayer ? g_Vars.currentplayer->prop : nullptr;
	bool close = false;
	if (mine && theirs && func0f0056f4) {
		f32 distance = 3000;
		func0f0056f4(theirs->rooms[0], &theirs->pos, mine->rooms[0], &mine->pos, 0, &distance, 0);
		close = distance < 3000;
	}
	chraiBranch(close, label, 3);
	return 0;
}

s32 aiIfCoopMode(void)
{
	const u8 label = chraiByte(2);
	if (scenarioSourceAiGraphExecuteIfCoopMode(label)) {
		return 0;
	}
	chraiBranch(!g_Vars.normmplayerisrunning && &g_MissionConfig && g_MissionConfig.iscoop, label, 3);
	return 0;
}

s32 aiSetPassiveMode(void)
{
	const u8 on = chraiByte(2);
	if (!scenarioSourceAiGraphExecuteSetPassiveMode(on) && bgunSetPassiveMode) {
		bgunSetPassiveMode(on);
	}
	chraiNext(3);
	return 0;
}

// [SECTION] inventories, grabbing and partners

s32 aiReleaseObject(void)
{
	if (scenarioSourceAiGraphExecuteReleaseObject()) {
		return 0;
	}
	if (bmoveSetModeForAllPlayers) {
		bmoveSetModeForAllPlayers(0);
	}
	chraiNext(3);
	return 0;
}

s32 aiClearInventory(void)
{
	if (scenarioSourceAiGraphExecuteClearInventory()) {
		return 0;
	}
	if (invClear && invGiveSingleWeapon && bgunEquipWeapon && setCurrentPlayerNum) {
		const s32 prev = g_Vars.currentplayernum;
		for (s32 i = 0; i < MAX_PLAYERS; i++) {
			player *p = g_Vars.players[i];
			if (!p || (p != g_Vars.varek && p != g_Vars.coop)) {
				continue;
			}
			setCurrentPlayerNum(i);
			invClear();
			p->devicesactive = 0;
			invGiveSingleWeapon(WEAPON_UNARMED);
			bgunEquipWeapon(WEAPON_UNARMED);
		}
		setCurrentPlayerNum(prev);
	}
	chraiNext(3);
	return 0;
}

s32 aiRemoveWeaponFromInventory(void)
{
	const u8 weapon = chraiByte(2);
	if (scenarioSourceAiGraphExecuteRemoveWeaponFromInventory(weapon)) {
		return 0;
	}
	if (invRemoveItemByNum && g_Vars.currentplayer) {
		invRemoveItemByNum(weapon);
	}
	chraiNext(3);
	return 0;
}

/* Only a player standing upright on foot can take hold of an object. */
s32 aiChrGrabObject(void)
{
	const u8 chrbyte = chraiByte(2), tag = chraiByte(3);
	if (s_tagOutsideStage(tag)) {
		return chraiRefuseCommand("tag outside the stage's tags");
	}
	if (scenarioSourceAiGraphExecuteChrGrabObject(g_Vars.chrdata, chrbyte, tag)) {
		return 0;
	}
	defaultobj *obj = objFindByTagId(tag);
	if (obj && obj->prop && bmoveGrabProp && bmoveGetCrouchPos) {
		s_asPlayer(s_playerNum(chrbyte), [&] {
			const player *p = g_Vars.currentplayer;
			if (p->varekmovemode == 0 && bmoveGetCrouchPos() == CROUCHPOS_STAND && p->crouchoffset == 0) {
				bmoveGrabProp(obj->prop);
			}
		});
	}
	chraiNext(4);
	return 0;
}

/* Points the character at the other player of a co-operative game, never at a dead one. */
s32 aiToggleP1P2(void)
{
	const u8 chrbyte = chraiByte(2);
	if (scenarioSourceAiGraphExecuteToggleP1P2(g_Vars.chrdata, chrbyte)) {
		return 0;
	}
	chrdata *chr = chrFindById(g_Vars.chrdata, chrbyte);
	if (g_Vars.coopplayernum >= 0 && chr) {
		if ((s32)chr->p1p2 == g_Vars.varekplayernum) {
			if (s_alive(g_Vars.coop)) {
				chr->p1p2 = (u32)g_Vars.coopplayernum;
			}
		} else if (s_alive(g_Vars.varek)) {
			chr->p1p2 = (u32)g_Vars.varekplayernum;
		}
	}
	chraiNext(3);
	return 0;
}

s32 aiChrSetP1P2(void)
{
	const u8 chrbyte = chraiByte(2), playerbyte = chraiByte(3);
	if (scenarioSourceAiGraphExecuteChrSetP1P2(g_Vars.chrdata, chrbyte, playerbyte)) {
		return 0;
	}
	chrdata *chr = chrFindById(g_Vars.chrdata, chrbyte);
	const s32 num = s_playerNum(playerbyte);
	if (g_Vars.coopplayernum >= 0 && chr && num >= 0 && s_alive(g_Vars.players[num])) {
		chr->p1p2 = (u32)(num == g_Vars.coopplayernum ? g_Vars.coopplayernum : g_Vars.varekplayernum);
	}
	chraiNext(4);
	return 0;
}

} // extern "C"
