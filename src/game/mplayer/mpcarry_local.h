#ifndef QV_GAME_MPCARRY_LOCAL_H
#define QV_GAME_MPCARRY_LOCAL_H
/*
 * What the scenarios of a carried weapon (the briefcase held for points, the
 * uplink taken to a terminal, the cases captured) do alike: the match's
 * characters and their names, the weapon found lying, in a player's
 * inventory or in a simulant's hands each frame, the ammo crate it takes the
 * place of, the pick-up, the message to the other players, the carrier's
 * radar dot and the glow.
 */
#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/lang.h"
#include "game/menuformat.h"
#include "game/mplayer.h"
#include "game/player.h"
#include "game/prop.h"
#include "lib/rng.h"
#include "lib/vars.h"

/* The radar, the pick-up texts and sounds and the simulants' inventory, libraries above the match. */
extern "C" union Gfx *radarDrawDot(union Gfx *gdl, struct prop *prop, struct coord *offset, u32 colour1, u32 colour2,
	s32 swapcolours) __attribute__((weak));
extern "C" void currentPlayerQueuePickupWeaponHudmsg(u32 weaponnum, s32 dual) __attribute__((weak));
extern "C" void weaponPlayPickupSound(s32 weaponnum) __attribute__((weak));
extern "C" s32 botinvGiveSingleWeapon(struct chrdata *chr, s32 weaponnum) __attribute__((weak));
/* The current player's inventory (inv.h, whose item record the simulants' header also defines). */
extern "C" s32 invGiveSingleWeapon(s32 weaponnum);
extern "C" s32 invHasSingleWeaponIncAllGuns(s32 weaponnum);

namespace mpcarry {

/* How many standing crates the weapon's place is drawn among. */
constexpr s32 kMaxCrates = 20;
/* The sound of a simulant's pick-up. */
constexpr s32 kSfxPickupGun = 232;
/* The props walked at the most, in case a list was left looping. */
constexpr s32 kPropGuard = 100000;

/* The match's characters, clamped to the lists. */
inline s32 numChrs(void)
{
	return g_MpNumChrs < 0 ? 0 : g_MpNumChrs > MP_MAX_PARTICIPANTS ? MP_MAX_PARTICIPANTS : g_MpNumChrs;
}

/* Whether p is weapon weaponnum lying in the world (and not being removed). */
inline bool isLying(const prop *p, s32 weaponnum)
{
	return p && p->type == PROPTYPE_WEAPON && p->weapon && p->weapon->gunsettings.weaponnum == weaponnum &&
		!(p->weapon->base.hidden & OBJHFLAG_REMOVE);
}

/* The first of weaponnum lying, in list order: the active section and the paused one after it. */
inline prop *firstLying(s32 weaponnum)
{
	s32 guard = 0;
	for (prop *p = g_Vars.activeprops; p && guard < kPropGuard; p = p->next, guard++) {
		if (isLying(p, weaponnum)) {
			return p;
		}
	}
	return nullptr;
}

/* Whether human player playernum holds weaponnum (the inventory is the current player's). */
inline bool playerHolds(s32 playernum, s32 weaponnum)
{
	if (playernum < 0 || playernum >= MP_MAX_PLAYERS || !g_Vars.players[playernum]) {
		return false;
	}
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(playernum);
	const bool holds = invHasSingleWeaponIncAllGuns(weaponnum) != 0;
	setCurrentPlayerNum(prev);
	return holds;
}

/* Where weaponnum is this frame: lying in the world (the crate it took the place of kept away meanwhile, forgotten
 * once it is carried, so it regenerates), else in a human player's inventory (the player's prop), else with a
 * simulant (botholds(aibot)); null when nobody has it. */
template <typename BotHolds>
prop *locate(s32 weaponnum, prop **crate, s32 regen60, BotHolds botholds)
{
	prop *found = firstLying(weaponnum);
	if (found && *crate) {
		(*crate)->timetoregen = regen60;
	} else {
		*crate = nullptr;
	}
	for (s32 i = 0; !found && i < MP_MAX_PLAYERS; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->prop && playerHolds(i, weaponnum)) {
			found = g_Vars.players[i]->prop;
		}
	}
	for (s32 i = 0; !found && i < numChrs(); i++) {
		chrdata *chr = g_MpAllChrPtrs[i];
		if (chr && chr->aibot && botholds(*chr->aibot)) {
			found = chr->prop;
		}
	}
	return found;
}

/* One of the standing multi-ammo crates drawn at random and removed (allowed to regenerate): the weapon's place.
 * Null without one; *numcrates (when given), how many there were to draw from. */
inline prop *takeCrate(s32 *numcrates = nullptr)
{
	prop *crates[kMaxCrates];
	s32 n = 0;
	s32 guard = 0;
	for (prop *p = g_Vars.activeprops; p && n < kMaxCrates && guard < kPropGuard; p = p->next, guard++) {
		if (p->type == PROPTYPE_OBJ && p->obj && p->obj->type == OBJTYPE_MULTIAMMOCRATE &&
			!(p->obj->hidden & OBJHFLAG_REMOVE)) {
			crates[n++] = p;
		}
	}
	if (numcrates) {
		*numcrates = n;
	}
	if (n == 0) {
		return nullptr;
	}
	prop *crate = crates[rngRandom() % (u32)n];
	crate->obj->hidden |= OBJHFLAG_REMOVE;
	crate->obj->hidden2 |= OBJH2FLAG_CANREGEN;
	return crate;
}

/* The name of match chr index i without its line break. */
inline void chrName(s32 i, char *out, u32 size)
{
	const mpchrconfig *c = i >= 0 && i < numChrs() ? g_MpAllChrConfigPtrs[i] : nullptr;
	u32 n = 0;
	while (c && n + 1 < size && n < sizeof(c->name) && c->name[n] && c->name[n] != '\n') {
		out[n] = c->name[n];
		n++;
	}
	out[n] = '\0';
}

/* The other human players are told that chr index carrier took weaponnum (textid names both). */
inline void tellTaken(s32 carrier, s32 weaponnum, s32 textid)
{
	char name[16];
	chrName(carrier, name, sizeof(name));
	const char *weapon = bgunGetShortName(weaponnum);
	const menufmtarg args[2] = {menuFmtStr(name), menuFmtStr(weapon ? weapon : "")};
	char text[64];
	menuFormat(text, sizeof(text), langGet(textid), args, 2);
	for (s32 i = 0; i < MP_MAX_PLAYERS && i < numChrs(); i++) {
		const chrdata *other = g_MpAllChrPtrs[i];
		if (other && !other->aibot && i != carrier) {
			scenarioCreateHudmsg(i, text);
		}
	}
}

/* weaponnum into chr's hands from prop: a simulant's inventory (the prop goes), or the current player's with its
 * message and sound. 1 when the player's pick-up took it (the pick-up code frees the prop), else 0. */
inline s32 give(struct chrdata *chr, struct prop *prop, s32 weaponnum)
{
	if (chr->aibot) {
		scenarioPlaySound(kSfxPickupGun);
		if (botinvGiveSingleWeapon) {
			botinvGiveSingleWeapon(chr, weaponnum);
		}
		if (prop->obj) {
			prop->obj->hidden |= OBJHFLAG_REMOVE;
		}
		return 0;
	}
	invGiveSingleWeapon(weaponnum);
	if (currentPlayerQueuePickupWeaponHudmsg) {
		currentPlayerQueuePickupWeaponHudmsg(weaponnum, 0);
	}
	if (weaponPlayPickupSound) {
		weaponPlayPickupSound(weaponnum);
	}
	return 1;
}

/* The carrier's dot on the current player's radar while option is on: prop carries carried (a character's or
 * player's prop), in its team's colour when teams play, else black. 1 when drawn. */
inline s32 radarCarrier(union Gfx **gdl, struct prop *prop, const struct prop *carried, u32 option)
{
	const player *p = g_Vars.currentplayer;
	if (!(g_MpSetup.options & option) || !prop || prop != carried || !prop->chr ||
		(prop->type != PROPTYPE_CHR && prop->type != PROPTYPE_PLAYER) || !radarDrawDot || !p || !p->prop) {
		return 0;
	}
	coord offset = {prop->pos.x - p->prop->pos.x, prop->pos.y - p->prop->pos.y, prop->pos.z - p->prop->pos.z};
	const s32 index = mpPlayerGetIndex(prop->chr);
	const mpchrconfig *c = index >= 0 ? g_MpAllChrConfigPtrs[index] : nullptr;
	const u32 colour =
		(g_MpSetup.options & MPOPTION_TEAMSENABLED) && c ? scenarioTeamColour(c->team) : 0xFF000000u;
	*gdl = radarDrawDot(*gdl, prop, &offset, colour, 0, 0);
	return 1;
}

/* The glow of the carried weapon and the scenario's other props: green, a quarter strong. */
inline s32 glow(s32 *colour)
{
	colour[0] = 0;
	colour[1] = 255;
	colour[2] = 0;
	colour[3] = 64;
	return 1;
}

} // namespace mpcarry

#endif
