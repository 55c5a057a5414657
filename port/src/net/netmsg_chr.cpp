/*
 * World event messages of characters: a hit on a character or a player's
 * body, and a gun lost from a player's hand.
 *
 * The server's character damage sends the hit unchanged before applying
 * it; a client replays it through the same damage function with the
 * victim's player current, so the game's own rules decide what it does.
 * A disarm either explodes the gun in the hand (positive damage, with the
 * gun's position) or takes the weapon from the player.
 *
 * Readers read the whole payload, optional sections included, before they
 * act; a non-finite value refuses the message, and only a character the
 * message names by sync id is touched. Game functions come through weak
 * references: not every program with networking links the characters.
 */
#include "netmsg_chr.h"

#include <math.h>
#include <string.h>

#include "game/chr.h"
#include "game/guntypes.h"
#include "game/player.h"
#include "game/prop.h"
#include "game/setup.h"
#include "lib/vars.h"
#include "net_internal.h"
#include "netsync.h"
#include "system.h"

extern "C" {
void chrDamage(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, s32 damageshield,
	prop *prop2, struct modelnode *node, struct model *model, s32 side, s16 *hitpos, s32 explosion,
	coord *explosionpos) __attribute__((weak));
void objSetDropped(prop *prop, u32 droptype) __attribute__((weak));
void objDamageReceived(defaultobj *obj, f32 damage, coord *pos, s32 weaponnum, s32 playernum) __attribute__((weak));
s32 weaponHasFlag(s32 weaponnum, u32 flag) __attribute__((weak));
void weaponDeleteFromChr(chrdata *chr, s32 hand) __attribute__((weak));
void invRemoveItemByNum(s32 weaponnum) __attribute__((weak));
s32 bgunSetState(s32 handnum, s32 state) __attribute__((weak));
void bgunEquipWeapon2(s32 handnum, s32 weaponnum) __attribute__((weak));
}

namespace {

constexpr u32 WEAPONFLAG_UNDROPPABLE = 0x8000000;
constexpr s32 WEAPON_RCP120 = 13;
constexpr s32 WEAPON_CLOAKER = 41;

bool s_inGame()
{
	return g_NetLocalClient && g_NetLocalClient->state == CLSTATE_GAME;
}

bool s_finite(const coord &c)
{
	return isfinite(c.x) && isfinite(c.y) && isfinite(c.z);
}

/* The player number whose body is this prop, or -1. */
s32 s_playerOfProp(const prop *p)
{
	if (!p || p->type != PROPTYPE_PLAYER) {
		return -1;
	}
	for (s32 i = 0; i < 8; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->prop == p) {
			return i;
		}
	}
	return -1;
}

/* The gun held in hand 0, else hand 1. */
prop *s_heldGun(chrdata *chr)
{
	for (s32 h = 0; h < 2; h++) {
		prop *g = chr->weapons_held[h];
		if (g && g->obj) {
			return g;
		}
	}
	return nullptr;
}

void s_explodeHeldGun(chrdata *chr, u32 syncid, f32 damage, coord *pos, s32 weapon)
{
	prop *gun = s_heldGun(chr);
	if (!gun) {
		sysLogPrintf(LOG_WARNING, "NET: trying to explode chr %u's gun, but there's no gun", syncid);
		return;
	}
	if (objSetDropped) {
		objSetDropped(gun, 1);
	}
	chr->hidden |= 1;
	if (objDamageReceived) {
		/* Negated: the objects take a negative amount as the server's report. */
		objDamageReceived(gun->obj, -damage, pos, weapon, g_Vars.currentplayernum);
	}
}

/* The current player gives up the weapon, as the server's disarm did. */
void s_takeWeapon(player *p, chrdata *chr, s32 weapon)
{
	if ((weaponHasFlag && weaponHasFlag(weapon, WEAPONFLAG_UNDROPPABLE)) || weapon < 2 || weapon > 35) {
		return;
	}
	if (weapon == WEAPON_RCP120) {
		p->devicesactive &= ~0x80u;
	} else if (weapon == WEAPON_CLOAKER) {
		p->devicesactive &= ~0x40u;
	}
	if (weaponDeleteFromChr) {
		weaponDeleteFromChr(chr, 0);
		weaponDeleteFromChr(chr, 1);
	}
	if (invRemoveItemByNum) {
		invRemoveItemByNum(weapon);
	}
	if (bgunSetState) {
		bgunSetState(0, 0);
		bgunSetState(1, 0);
	}
	if (p->visionmode == 2) {
		if (p->slayerrocket && p->slayerrocket->base.prop) {
			p->slayerrocket->timer240 = 0;
		}
		p->visionmode = 0;
	}
	if (bgunEquipWeapon2) {
		bgunEquipWeapon2(0, 1);
		bgunEquipWeapon2(1, 0);
	}
}

} // namespace

extern "C" {

// [SECTION] character damage

u32 netmsgSvcChrDamageWrite(netbuf *dst, chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop,
	s32 hitpart, s32 damageshield, prop *prop2, s32 side, s16 *hitpos, s32 explosion, coord *explosionpos)
{
	/* A victim without an id would read as missing and cost the rest of the packet. */
	if (!chr || !chr->prop || !chr->prop->syncid || !isfinite(damage)) {
		return dst->error;
	}
	const coord vec = vector ? *vector : coord{0, 0, 0};
	u8 flags = damageshield ? NETCHRDMG_SHIELD : 0;
	flags |= explosion ? NETCHRDMG_EXPLOSION : 0;
	flags |= gset ? NETCHRDMG_GSET : 0;
	flags |= aprop ? NETCHRDMG_ATTACKER : 0;
	flags |= prop2 ? NETCHRDMG_PROP2 : 0;
	flags |= hitpos ? NETCHRDMG_HITPOS : 0;
	flags |= explosionpos ? NETCHRDMG_EXPLOSIONPOS : 0;
	netmsgWriteId(dst, SVC_CHR_DAMAGE);
	netbufWriteU8(dst, flags);
	netbufWritePropPtr(dst, chr->prop);
	netbufWriteF32(dst, damage);
	netbufWriteCoord(dst, &vec);
	netbufWriteS16(dst, (s16)hitpart);
	netbufWriteS16(dst, (s16)side);
	if (gset) {
		netbufWriteGset(dst, gset);
	}
	if (aprop) {
		netbufWritePropPtr(dst, aprop);
	}
	if (prop2) {
		netbufWritePropPtr(dst, prop2);
	}
	if (hitpos) {
		for (s32 i = 0; i < 3; i++) {
			netbufWriteS16(dst, hitpos[i]);
		}
	}
	if (explosionpos) {
		netbufWriteCoord(dst, explosionpos);
	}
	return dst->error;
}

u32 netmsgSvcChrDamageRead(netbuf *src, netclient *cl)
{
	(void)cl;
	const u8 flags = netbufReadU8(src);
	prop *victim = netbufReadPropPtr(src);
	const f32 damage = netbufReadF32(src);
	coord vector;
	netbufReadCoord(src, &vector);
	const s16 hitpart = netbufReadS16(src);
	const s16 side = netbufReadS16(src);
	gset gs = {};
	if (flags & NETCHRDMG_GSET) {
		netbufReadGset(src, &gs);
	}
	prop *attacker = (flags & NETCHRDMG_ATTACKER) ? netbufReadPropPtr(src) : nullptr;
	prop *prop2 = (flags & NETCHRDMG_PROP2) ? netbufReadPropPtr(src) : nullptr;
	s16 hitpos[3] = {};
	if (flags & NETCHRDMG_HITPOS) {
		for (s32 i = 0; i < 3; i++) {
			hitpos[i] = netbufReadS16(src);
		}
	}
	coord expos = {};
	if (flags & NETCHRDMG_EXPLOSIONPOS) {
		netbufReadCoord(src, &expos);
	}
	if (src->error) {
		return src->error;
	}
	/* Passed over in the lobby, as the player stats are: the match's
	 * broadcasts reach lobby clients too. */
	if (!s_inGame()) {
		return 0;
	}
	chrdata *chr = victim && (victim->type == PROPTYPE_CHR || victim->type == PROPTYPE_PLAYER) ? victim->chr : nullptr;
	if (!chr) {
		return 1;
	}
	if (!isfinite(damage) || !s_finite(vector) || !s_finite(expos)) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_CHR_DAMAGE: refusing a non-finite hit on prop %u", victim->syncid);
		return 1;
	}
	const s32 prev = g_Vars.currentplayernum;
	const s32 victimnum = s_playerOfProp(victim);
	if (victimnum >= 0) {
		setCurrentPlayerNum(victimnum);
	}
	if (chrDamage) {
		chrDamage(chr, damage, &vector, (flags & NETCHRDMG_GSET) ? &gs : nullptr, attacker, hitpart,
			(flags & NETCHRDMG_SHIELD) ? 1 : 0, prop2, nullptr, nullptr, side,
			(flags & NETCHRDMG_HITPOS) ? hitpos : nullptr, (flags & NETCHRDMG_EXPLOSION) ? 1 : 0,
			(flags & NETCHRDMG_EXPLOSIONPOS) ? &expos : nullptr);
	}
	if (victimnum >= 0) {
		setCurrentPlayerNum(prev);
	}
	return 0;
}

// [SECTION] disarming

u32 netmsgSvcChrDisarmWrite(netbuf *dst, chrdata *chr, prop *attacker, s32 weaponnum, f32 damage, coord *pos)
{
	if (!chr || !chr->prop || !chr->prop->syncid || !isfinite(damage)) {
		return dst->error;
	}
	netmsgWriteId(dst, SVC_CHR_DISARM);
	netbufWritePropPtr(dst, chr->prop);
	netbufWritePropPtr(dst, attacker);
	netWriteWeaponRef(dst, weaponnum);
	netbufWriteF32(dst, damage);
	if (damage > 0.0f) {
		/* The reader expects the position with every positive damage. */
		netbufWriteCoord(dst, pos ? pos : &chr->prop->pos);
	}
	return dst->error;
}

u32 netmsgSvcChrDisarmRead(netbuf *src, netclient *cl)
{
	(void)cl;
	prop *victim = netbufReadPropPtr(src);
	(void)netbufReadPropPtr(src); /* the attacker: the client's disarm needs no one to blame */
	const s32 weapon = netReadWeaponRef(src);
	const f32 damage = netbufReadF32(src);
	coord pos = {};
	if (damage > 0.0f) {
		netbufReadCoord(src, &pos);
	}
	if (src->error) {
		return src->error;
	}
	chrdata *chr = victim ? victim->chr : nullptr;
	if (!chr) {
		return 1;
	}
	if (!s_inGame() || victim->type != PROPTYPE_PLAYER) {
		/* Only players lose guns this way; a character's hand is the server's. */
		return 0;
	}
	if (!isfinite(damage) || !s_finite(pos)) {
		sysLogPrintf(LOG_WARNING, "NET: SVC_CHR_DISARM: refusing a non-finite disarm of prop %u", victim->syncid);
		return 1;
	}
	if (damage > 0.0f) {
		if (weapon >= 1 && weapon <= 95) {
			s_explodeHeldGun(chr, victim->syncid, damage, &pos, weapon);
		}
		return 0;
	}
	const s32 victimnum = s_playerOfProp(victim);
	if (victimnum < 0) {
		return 0;
	}
	const s32 prev = g_Vars.currentplayernum;
	setCurrentPlayerNum(victimnum);
	s_takeWeapon(g_Vars.players[victimnum], chr, weapon);
	setCurrentPlayerNum(prev);
	return 0;
}

} // extern "C"
