/*
 * This folder holds characters and AI: character state, bodies, actions, movement, combat and the AI lists and commands.
 *
 * The damage path: every injury to a character or a player's body passes
 * through chrDamage, whatever caused it (shots, punches, explosions, gas,
 * lasers, impacts, a server's replayed hit). In order it checks cutscene
 * protection, tells the clients (on a server), picks a choke sound type,
 * refuses what the game's team and mode rules forbid, scales the amount for
 * the mode and difficulty, lets a shield or a hat take the hit, counts the
 * shot by body region, applies the body-part multipliers, and then either
 * hurts and perhaps kills a player or hands a character to its reaction or
 * death (chr_death.cpp).
 *
 * Damage units: a character dies when `damage` reaches `maxdamage`; a
 * player's health runs from 1 to 0 and one unit costs 0.125 of it before the
 * player's health scale.
 *
 * Index:
 *   [SECTION] helpers
 *   [SECTION] the damage path
 *   [SECTION] entry points
 *   [SECTION] shields, statistics, drugs, knock-outs, chokes, flinches
 */
#include <math.h>
#include <string.h>

#include <initializer_list>

#include "game/chrdamage.h"

#include "game/bgun.h"
#include "game/bot.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/lv.h"
#include "game/mplayer.h"
#include "game/mpstats.h"
#include "game/player.h"
#include "game/player_body.h"
#include "game/prop.h"
#include "game/propsnd.h"
#include "launchsvc.h"
#include "lib/joy.h"
#include "lib/model.h"
#include "lib/rng.h"
#include "lib/vars.h"
#include "net.h"
#include "system.h"

extern "C" {

// What the damage path calls of the player, weapon, match, sound and network code. Declared weak so the
// characters' own tests link without them; each call is skipped when its owner is not linked.
void bgunDisarm(prop *attackerprop) __attribute__((weak));
// An unlinked weak function has a null address, so every call needs a test of its name first.
void playerDisplayHealth(void) __attribute__((weak));
void playerDisplayDamage(void) __attribute__((weak));
void playerDisplayShield(void) __attribute__((weak));
void playerCheckIfShotInBack(s32 attackerplayernum, f32 x, f32 z) __attribute__((weak));
void playerDieByShooter(s32 shooter, s32 force) __attribute__((weak));
struct sndstate *playerSndStart(s32 sndplayer, s16 sound, struct sndstate **handle, s32 playernum, f32 pitch,
		s32 fxbus, s32 fxmix) __attribute__((weak));
void pakRumble(s8 device, f32 numsecs, s32 onduration, s32 offduration) __attribute__((weak));
f32 mpHandicapToDamageScale(u8 h) __attribute__((weak));
s32 mpPlayerGetIndex(chrdata *chr) __attribute__((weak));
void mpstatsIncrementPlayerShotCount2(gset *gset, s32 region) __attribute__((weak));
void mpstatsIncrementTotalKnockoutCount(void) __attribute__((weak));
u8 mpstatsGetTotalKnockoutCount(void) __attribute__((weak));
s32 catalogGetHeadIsMale(s32 headnum) __attribute__((weak));
void shieldhitCreate(prop *root, f32 shield, prop *hitprop, struct modelnode *node, struct model *model, s32 side,
		s16 *pos) __attribute__((weak));
u32 netmsgSvcChrDamageWrite(netbuf *dst, chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop,
		s32 hitpart, s32 damageshield, prop *prop2, s32 side, s16 *hitpos, s32 explosion,
		coord *explosionpos) __attribute__((weak));
u32 netmsgSvcPlayerStatsWrite(netbuf *dst, netclient *cl) __attribute__((weak));
f32 qvmodeGetEnemyHealth(void) __attribute__((weak));
f32 qvmodeGetEnemyDamage(void) __attribute__((weak));
s32 psCreateIfNotDupe(prop *prop, s16 soundnum, s32 type) __attribute__((weak));
void psStopSound(prop *prop, s32 type, u16 flags) __attribute__((weak));
void objSetDropped(prop *prop, u32 droptype);
void chrDropConcealedItems(chrdata *chr);
void chrRecordKill(chrdata *chr, s32 aplayernum);
void chrDropHeldGuns(chrdata *chr);
/* The simulants' library; a program without simulants has none to disarm. */
void botDisarm(chrdata *chr, prop *attackerprop) __attribute__((weak));
void chrFlinchBody(chrdata *chr);
void chrFlinchHead(chrdata *chr, f32 angle);
// For a weak variable the address is what may be null. Code here tests &g_PlayerInvincible, and
// likewise &g_NetMsgRel, before it uses the variable.
extern s32 g_PlayerInvincible __attribute__((weak));
extern netbuf g_NetMsgRel __attribute__((weak));
s32 lvIsPaused(void) __attribute__((weak));

}

namespace {

// Bits of a weapon function's flags as returned by s_funcFlags. They combine freely, so each is
// tested by itself.
constexpr u32 FUNCFLAG_DRUG = 0x200;
constexpr u32 FUNCFLAG_DISARM = 0x400;
constexpr u32 FUNCFLAG_KNOCKOUT = 0x8000;
constexpr u32 FUNCFLAG_FLINCHONLY = 0x10000;
constexpr u32 FUNCFLAG_TURNAGAINSTALLIES = 0x200000;
constexpr u32 FUNCFLAG_BOTDRUGLIMIT = 0x400000;
constexpr s32 FUNCTYPE_MELEE = 3;

constexpr s32 TEAM_COOPALLIES = 0x10;
constexpr s32 STAGE_TRAINING = 38;
constexpr s32 PSTYPE_PAIN = 9;
constexpr s32 PSTYPE_CHOKE = 13;

// [SECTION] helpers

bool s_isPlayerProp(const prop *p)
{
	return p && p->type == PROPTYPE_PLAYER;
}

s32 s_playerNumOfProp(prop *p)
{
	return s_isPlayerProp(p) ? playermgrGetPlayerNumByProp(p) : -1;
}

// The number is range-checked before it indexes g_Vars.players; a prop that is not a player, or
// has no valid number, gives null.
player *s_playerOfProp(prop *p)
{
	const s32 n = s_playerNumOfProp(p);
	return n >= 0 && n < MAX_PLAYERS ? g_Vars.players[n] : nullptr;
}

// The type is tested before chr is read, so weapons, doors and other props give null even if the
// caller passes them as attackers.
chrdata *s_chrOfProp(prop *p)
{
	return p && (p->type == PROPTYPE_CHR || p->type == PROPTYPE_PLAYER) ? p->chr : nullptr;
}

bool s_isDeadAction(const chrdata *chr)
{
	return chr->actiontype == ACT_DIE || chr->actiontype == ACT_DEAD;
}

u32 s_funcFlags(gset *gs)
{
	if (!gs) {
		return 0;
	}
	weaponfunc *f = gsetGetWeaponFunction(gs);
	return f ? f->flags : 0;
}

bool s_isMelee(gset *gs)
{
	if (!gs) {
		return false;
	}
	weaponfunc *f = gsetGetWeaponFunction(gs);
	// Only the low byte of the type holds the kind of function; a comparison without the mask
	// would fail as soon as a higher bit is set.
	return f && (f->type & 0xff) == FUNCTYPE_MELEE;
}

const char *s_roleOf(const prop *p)
{
	if (!p) {
		return "NULL";
	}
	if (p->type == PROPTYPE_PLAYER) {
		return "PLAYER";
	}
	if (p->type == PROPTYPE_CHR && p->chr) {
		return p->chr->aibot ? "BOT" : "NPC";
	}
	return "???";
}

s32 s_teamOf(prop *p)
{
	chrdata *c = s_chrOfProp(p);
	return c ? c->team : 0;
}

/* The match index (multiplayer) or player number (solo) of an attacker, -1 for none. */
s32 s_attackerPlayerNum(prop *aprop)
{
	if (!aprop) {
		return -1;
	}
	// The two modes number attackers differently, so the result must not index g_Vars.players.
	// Code that needs the player, such as the shot count in chrDamage, calls s_playerNumOfProp
	// instead.
	if (g_Vars.mplayerisrunning) {
		chrdata *c = s_chrOfProp(aprop);
		return c && mpPlayerGetIndex ? mpPlayerGetIndex(c) : -1;
	}
	return s_playerNumOfProp(aprop);
}

// The result is a divisor: 2 halves the damage. A missing function, a bad index or a scale that is
// not above zero gives 1, so callers can divide without a test.
f32 s_handicapScale(s32 playernum)
{
	if (!mpHandicapToDamageScale || playernum < 0 || playernum >= MAX_PLAYERS) {
		return 1;
	}
	const s32 slot = g_Vars.playerstats[playernum].mpindex;
	if (slot < 0 || slot >= MP_MAX_PLAYERS) {
		return 1;
	}
	const f32 s = mpHandicapToDamageScale(g_PlayerConfigsArray[slot].handicap);
	return s > 0 ? s : 1;
}

bool s_oneHitKills(void)
{
	return g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x1);
}

bool s_isMainPlayerProp(const prop *p)
{
	return p && g_Vars.varek && g_Vars.varek->prop == p;
}

/* Whether the rules of the mode forbid this hit altogether. */
bool s_refused(chrdata *chr, prop *vprop, prop *aprop)
{
	player *cur = g_Vars.currentplayer;
	const bool victimIsCurrent = cur && vprop && cur->prop == vprop;
	if (victimIsCurrent && !cur->training && g_Vars.stagenum == STAGE_TRAINING) {
		return true;
	}
	if (victimIsCurrent && cur->invincible) {
		return true;
	}
	// Checked before the team rules, since attacker and victim then share a team and would be
	// refused. The training and invincible tests above still apply to self-inflicted hits.
	if (aprop == vprop) {
		return false; // a self-inflicted hit passes every team rule
	}
	const bool attackerIsPlayer = s_isPlayerProp(aprop);
	const bool victimIsPlayer = s_isPlayerProp(vprop);
	if (g_Vars.antiplayernum >= 0 && g_Vars.anti && attackerIsPlayer && !s_isMainPlayerProp(aprop)
			&& (chr->chrflags & CHRC_ANTIPROTECTED)) {
		return true;
	}
	if (g_Vars.coopplayernum >= 0 && !g_Vars.coopfriendlyfire && attackerIsPlayer && victimIsPlayer) {
		return true;
	}
	// In a co-op mission without friendly fire, players and TEAM_COOPALLIES characters count as
	// one side and cannot hurt that team. Allied characters, though not players, are also kept
	// from hurting anyone flagged CHRC_ANTIPROTECTED.
	if (g_MissionConfig.iscoop && !g_Vars.coopfriendlyfire && aprop) {
		const bool attackerAlly = attackerIsPlayer || s_teamOf(aprop) == TEAM_COOPALLIES;
		if (attackerAlly && chr->team == TEAM_COOPALLIES) {
			return true;
		}
		if (!attackerIsPlayer && s_teamOf(aprop) == TEAM_COOPALLIES && (chr->chrflags & CHRC_ANTIPROTECTED)) {
			return true;
		}
	}
	// Team protection in a match needs option 0x2 set and 0x2000000 clear. An attacker without a
	// character has no team and is let through.
	if (g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x2) && !(g_MpSetup.options & 0x2000000) && aprop
			&& s_chrOfProp(aprop) && s_teamOf(aprop) == chr->team) {
		return true;
	}
	return false;
}

/* A divisor that lists, graphs and mods can set: below the floor (or not a number) it counts as the floor,
 * so a hit never turns infinite. */
f32 s_divisorFloor(f32 v)
{
	// The comparison is written so that NaN fails it and yields the floor. Turned round to test
	// for v below the floor, it would let NaN through.
	return v >= 0.001f ? v : 0.001f;
}

bool s_finite(const coord *v)
{
	// A null vector passes, because both the direction and the explosion position are optional.
	return !v || (isfinite(v->x) && isfinite(v->y) && isfinite(v->z));
}

/* Damage or a direction that is not a number would spread NaN through health, pushes and throws: the hit
 * is refused, with one warning for the run and a count on the later ones. */
bool s_refuseNonFinite(const chrdata *chr, f32 damage, const coord *vector, const coord *explosionpos)
{
	if (isfinite(damage) && s_finite(vector) && s_finite(explosionpos)) {
		return false;
	}
	static u32 s_refusals;
	// The counter rises in this test, so the branch below sees the new value: a warning at the
	// first refusal, then a note at 1024, 2048 and so on.
	if (s_refusals++ == 0) {
		sysLogPrintf(LOG_WARNING,
			"COMBAT: refused a hit on chr=%d with non-finite damage or direction (damage=%f); check the list, "
			"graph or mod that dealt it; later refusals are counted",
			chr->chrnum, damage);
	} else if ((s_refusals & 1023) == 0) {
		sysLogPrintf(LOG_NOTE, "COMBAT: %u hits refused for non-finite damage or direction", s_refusals);
	}
	return true;
}

/* Mode and difficulty scaling; sets the head-shot factor. */
f32 s_scaleForMode(chrdata *chr, prop *vprop, prop *aprop, f32 d, s32 explosion, f32 *headfactor)
{
	*headfactor = 1;
	const bool victimIsPlayer = s_isPlayerProp(vprop);
	const bool attackerIsPlayer = s_isPlayerProp(aprop);
	const f32 enemyDamage = qvmodeGetEnemyDamage ? qvmodeGetEnemyDamage() : 1;
	const f32 enemyHealth = s_divisorFloor(qvmodeGetEnemyHealth ? qvmodeGetEnemyHealth() : 1);
	// In a match only the victim player's own damagescale applies. The head-shot factor stays 1
	// and the enemy health and damage settings are not used.
	if (g_Vars.normmplayerisrunning) {
		if (victimIsPlayer) {
			const s32 vnum = s_playerNumOfProp(vprop);
			const f32 scale = vnum >= 0 && vnum < MAX_PLAYERS ? g_Vars.playerstats[vnum].damagescale : 1;
			sysLogPrintf(LOG_NOTE, "COMBAT: MP_SCALE damagescale=%.2f dmg_before=%.2f", scale, d);
			d *= scale;
		}
		return d;
	}
	if (g_Vars.antiplayernum >= 0) {
		// "Player" means the main player; the counter-operative counts as a character.
		const bool victimIsMain = s_isMainPlayerProp(vprop);
		const bool attackerIsMain = s_isMainPlayerProp(aprop);
		const bool attackerIsAnti = g_Vars.anti && aprop && g_Vars.anti->prop == aprop;
		// Explosions leave before the enemy health division, so that setting does not soften them;
		// the same holds outside counter-operative play below.
		if (explosion) {
			return victimIsMain ? d * g_ExplosionDamageTxScale : d;
		}
		if (attackerIsMain) {
			d *= g_PlayerDamageTxScale;
			*headfactor = 25;
		} else if (aprop && victimIsMain) {
			d *= enemyDamage * g_PlayerDamageRxScale;
		}
		if (!victimIsMain) {
			// Enemy health works as a divisor of damage: at 2, a hit of 3 counts as 1.5. maxdamage
			// itself is not changed.
			d /= enemyHealth;
		}
		if (attackerIsAnti && !victimIsMain) {
			d *= 100;
		}
		return d;
	}
	const bool coop = g_Vars.mplayerisrunning && g_Vars.coopplayernum >= 0;
	if (explosion) {
		return victimIsPlayer ? d * g_ExplosionDamageTxScale : d;
	}
	if (attackerIsPlayer) {
		// One co-op player hitting another gets neither the player damage scale nor the head-shot
		// factor. The damage-received scale is skipped too, as it belongs to attackers who are not
		// players.
		if (!(coop && victimIsPlayer)) {
			d *= g_PlayerDamageTxScale;
			*headfactor = 25;
		}
	} else if (aprop && victimIsPlayer) {
		d *= enemyDamage * g_PlayerDamageRxScale;
	}
	if (!victimIsPlayer) {
		d /= enemyHealth;
	}
	(void)chr;
	return d;
}

/* The shot count's body region of a hit part, 0 for none. */
s32 s_shotRegion(s32 hitpart)
{
	// Hit parts not named here, such as limbs, fall into region 3. HITPART_GENERAL counts as the
	// torso, matching how chrDamage treats it later.
	switch (hitpart) {
	case 0:
		return 0;
	case HITPART_HEAD:
		return 1;
	case HITPART_PELVIS:
	case HITPART_TORSO:
	case HITPART_GENERAL:
	case HITPART_GENERALHALF:
		return 2;
	case HITPART_GUN:
		return 4;
	case HITPART_HAT:
		return 5;
	default:
		return 3;
	}
}

// The gun is remembered in gunprop before it is dropped. chrDamage reads that field: a character
// with empty hands but a gunprop is not knocked out merely for being unarmed, unless surrendering
// or surprised.
void s_dropHeldGun(chrdata *chr, s32 hand)
{
	prop *gun = chr->weapons_held[hand];
	if (gun) {
		chr->gunprop = gun;
		objSetDropped(gun, 1);
		chr->hidden |= CHRH_DROPITEMS;
	}
}

/* Shotgun pellets from a character hit harder up close: one random draw picks within each band. */
f32 s_shotgunRange(chrdata *chr, prop *aprop, f32 d)
{
	const f32 dx = aprop->pos.x - chr->prop->pos.x;
	const f32 dy = aprop->pos.y - chr->prop->pos.y;
	const f32 dz = aprop->pos.z - chr->prop->pos.z;
	const f32 dist2 = dx * dx + dy * dy + dz * dz;
	// Limits are squared distances, which saves a square root: 200, 400, 800 and 1600 units. At
	// 300 units the square is 90000, so the factor is 3 or 4. Past 1600 there is no draw at all,
	// so a change to a limit also changes how often the generator advances.
	if (dist2 < 40000) {
		return d * (f32)(4 + rngRandom() % 3);
	}
	if (dist2 < 160000) {
		return d * (f32)(3 + rngRandom() % 2);
	}
	if (dist2 < 640000) {
		return d * (f32)(2 + rngRandom() % 2);
	}
	if (dist2 < 2560000) {
		return d * (f32)(1 + rngRandom() % 2);
	}
	return d;
}

/* Steps for a player's body: health, death, push, displays; the current player is the victim meanwhile. */
void s_damagePlayer(chrdata *chr, prop *vprop, prop *aprop, f32 d, coord *vector, gset *gs, s32 choketype,
		s32 aplayernum, bool shieldTook)
{
	const s32 vnum = s_playerNumOfProp(vprop);
	if (vnum < 0) {
		return;
	}
	const s32 prev = g_Vars.currentplayernum;
	// The display, disarm and death calls below act on the current player. Every path after this
	// point must reach the restoring call at the end, so do not add an early return in between.
	setCurrentPlayerNum(vnum);
	player *p = g_Vars.currentplayer;
	const u32 flags = s_funcFlags(gs);
	const bool oneHit = s_oneHitKills();
	if (g_Vars.normmplayerisrunning) {
		// The victim's handicap is applied here only for damage that got past the shield; a
		// shielded hit arrives with d at 0.
		d /= s_handicapScale(vnum);
	}
	if (p && !p->isdead && !(&g_PlayerInvincible && g_PlayerInvincible)) {
		// Disarming and drugging do not depend on d, so they work even when a shield has taken the
		// damage.
		if ((flags & FUNCFLAG_DISARM) && bgunDisarm) {
			bgunDisarm(aprop);
		}
		if ((flags & FUNCFLAG_DRUG) && !p->invincible) {
			chrdata *achr = s_chrOfProp(aprop);
			// A simulant using a weapon with the limit flag stops adding blur once the victim is
			// above 4499. Other attackers can go on up to the field's top.
			const bool botLimited = achr && achr->aibot && (flags & FUNCFLAG_BOTDRUGLIMIT) && chr->blurdrugamount > 4499;
			if (!botLimited) {
				const s32 mult = achr && achr->bodynum == 123 ? 4 : 1;
				// Summed in 32 bits because blurdrugamount is an s16: 32000 plus 1000 is stored as
				// 32767 instead of wrapping to a negative value.
				const s32 level = chr->blurdrugamount + gsetGetBlurAmount(gs) * mult;
				chr->blurdrugamount = (s16)(level > 32767 ? 32767 : level);
			}
			chr->blurnumtimesdied = 0;
		}
		if (!p->invincible && d > 0) {
			f32 amount = oneHit ? p->varekhealth : d * 0.125f;
			sysLogPrintf(LOG_NOTE,
				"COMBAT: PLAYER_HIT varekhealth_before=%.4f damage=%.2f amount=%.4f healthscale=%.2f onehitkills=%d "
				"invincible=%d",
				p->varekhealth, d, amount, p->healthscale, oneHit ? 1 : 0, p->invincible);
			// Called before health is reduced, since the statistic is capped at the health that
			// was left. A hit worth 0.5 on a player with 0.2 left counts as 0.2.
			playerUpdateDamageStats(aprop, vprop, oneHit ? p->varekhealth : fminf(amount, p->varekhealth));
			if (playerDisplayHealth) {
				playerDisplayHealth();
			}
			if (oneHit) {
				p->varekhealth = 0;
			}
			const f32 scale = s_divisorFloor(p->healthscale);
			// With healthscale at 1 a hit of 2 costs 0.25 of full health; at 2 it costs 0.125. The
			// floor keeps a zero scale from making the loss infinite.
			p->varekhealth -= amount / scale;
			chr->lastattacker = s_chrOfProp(aprop);
			sysLogPrintf(LOG_NOTE, "COMBAT: PLAYER_HIT_RESULT varekhealth_after=%.4f dead=%s", p->varekhealth,
				p->varekhealth <= 0 ? "YES" : "NO");
			// A player in training can reach zero health without dying.
			if (!p->training && p->varekhealth <= 0 && playerDieByShooter) {
				playerDieByShooter(aplayernum, 0);
				chr->blurnumtimesdied++;
			}
			if (!(lvIsPaused && lvIsPaused()) && choketype >= 0) {
				chrChoke(chr, choketype);
			}
			if (p->haschrbody) {
				chrFlinchBody(chr);
			}
			if (playerDisplayDamage) {
				playerDisplayDamage();
			}
		}
		// The melee test comes first because it is false for a null gs, which keeps the read of
		// weaponnum valid. The push itself is given even when no damage was done.
		const f32 push = (s_isMelee(gs) && gs->weaponnum == WEAPON_REAPER) ? 0.1f
				: g_Vars.normmplayerisrunning                          ? 0.75f
																		   : 1.0f;
		if (vector) {
			p->varekshotspeed.x += vector->x * push;
			p->varekshotspeed.z += vector->z * push;
		}
		if (shieldTook) {
			if (playerDisplayShield) {
				playerDisplayShield();
			}
			if (g_Vars.normmplayerisrunning && s_isPlayerProp(aprop) && playerCheckIfShotInBack && vector) {
				playerCheckIfShotInBack(aplayernum, vector->x, vector->z);
			}
		}
		// Sent last, after health and blur have changed, so the message is written from the new
		// values.
		if (g_NetMode == NETMODE_SERVER && p->client && netmsgSvcPlayerStatsWrite && &g_NetMsgRel) {
			netmsgSvcPlayerStatsWrite(&g_NetMsgRel, p->client);
		}
	}
	setCurrentPlayerNum(prev);
}

/* Damage at the body's own position with the shield's node and model; the shield's hit part replaces
 * hitpart only when asked. */
void s_damageThroughShield(chrdata *chr, f32 damage, coord *vector, gset *gs, prop *aprop, s32 hitpart,
		bool shieldpart)
{
	if (g_NetMode == NETMODE_CLIENT || !chr || !chr->prop) {
		return;
	}
	struct modelnode *node = nullptr;
	struct model *model = nullptr;
	s32 side = 0;
	if (chr->model) {
		coord pos = chr->prop->pos;
		coord zero = {0, 0, 0};
		s32 part = hitpart;
		chrCalculateShieldHit(chr, &pos, vector ? vector : &zero, &node, &part, &model, &side);
		// The part found on the shield also picks the body multiplier in chrDamage, so using it
		// can change the damage as well as the effect.
		hitpart = shieldpart ? part : hitpart;
	}
	chrDamage(chr, damage, vector, gs, aprop, hitpart, 1, chr->prop, node, model, side, nullptr, 0, nullptr);
}

/* A knock-out cuts the pain cry short; the choke still sounds. */
void s_knockOutSilenced(chrdata *chr, f32 angle, s32 hitpart, gset *gs, s32 choketype)
{
	chrKnockOut(chr, angle, hitpart, gs);
	if (psStopSound) {
		psStopSound(chr->prop, PSTYPE_PAIN, 0xffff);
	}
	if (choketype >= 0) {
		chrChoke(chr, choketype);
	}
}

/* What follows a positive amount of damage on a character that is not a player's body. */
void s_damageChr(chrdata *chr, prop *aprop, f32 d, f32 rawdamage, coord *vector, gset *gs, s32 hitpart,
		s32 choketype, s32 aplayernum, f32 angle, prop *prop2, s32 explosion, coord *explosionpos)
{
	const u32 flags = s_funcFlags(gs);
	const s32 weaponnum = gs ? gs->weaponnum : 0;
	const bool melee = s_isMelee(gs);
	if (flags & FUNCFLAG_DISARM) {
		if (chr->aibot) {
			if (botDisarm) {
				botDisarm(chr, aprop);
			}
		} else if (chr->flags & CHRFLAG_LOSEGUNWHENSHOT) {
			s_dropHeldGun(chr, 0);
			s_dropHeldGun(chr, 1);
		}
	}
	// A character already at its limit takes nothing more in a match, or while its reaction waits
	// in ACT_PREARGH. Disarming has been done by then.
	if (chr->damage >= chr->maxdamage && (g_Vars.normmplayerisrunning || chr->actiontype == ACT_PREARGH)) {
		return;
	}
	// An s8 in the record: it stops at its top rather than wrapping negative.
	if (chr->numarghs < 127) {
		chr->numarghs++;
	}
	bool drugged = false;
	if ((flags & FUNCFLAG_DRUG) && chr->race != RACE_DRZUDEDO && chr->race != RACE_ROBOT) {
		// A weapon with this flag sets a bit in hidden instead of adding blur, so it never leads
		// to a knock-out through the drug level.
		if (flags & FUNCFLAG_TURNAGAINSTALLIES) {
			chr->hidden |= 0x80000000;
		} else {
			const s32 level = chr->blurdrugamount + gsetGetBlurAmount(gs);
			chr->blurdrugamount = (s16)(level > 32767 ? 32767 : level);
			chr->blurnumtimesdied = 0;
			// Above 4999 the drug takes effect. A bolt adds 5000 and does it at once; a
			// tranquilizer adds 2000 and needs three hits from zero. Simulants collect blur but
			// are never knocked out by it.
			drugged = !chr->aibot && chr->blurdrugamount > 4999;
		}
	}
	if (chr->aibot && vector) {
		const f32 push = (melee && weaponnum == WEAPON_REAPER) ? 0.1f : 0.75f;
		chr->aibot->shotspeed.x += vector->x * push;
		chr->aibot->shotspeed.z += vector->z * push;
	}
	const bool koWeapon = (flags & FUNCFLAG_KNOCKOUT) || weaponnum == WEAPON_TRANQUILIZER
			|| weaponnum == WEAPON_PSYCHOSISGUN;
	// Drugged humans fall here without losing health. Other races go on, and are dealt with
	// further down if the damage would have killed them.
	if (drugged && chr->race == RACE_HUMAN && !chr->aibot) {
		s_knockOutSilenced(chr, angle, hitpart, gs, choketype);
		return;
	}
	// A negative amount heals (scripts use it); nothing at all changes nothing.
	if (d == 0) {
		return;
	}
	if (!g_Vars.normmplayerisrunning && (flags & FUNCFLAG_DRUG) && !koWeapon) {
		return; // outside matches a drug that does not knock out does no harm
	}
	const f32 room = chr->maxdamage - chr->damage;
	if (d > 0) {
		// Statistics count only what the character had left, in units of player health. With 3 of
		// 4 damage taken, a hit of 5 adds 1 times 0.125.
		playerUpdateDamageStats(aprop, chr->prop, (d < room ? d : room) * 0.125f);
	}
	const u32 wasInvincible = chr->chrflags & CHRC_INVINCIBLE;
	chr->damage += d;
	chr->lastattacker = s_chrOfProp(aprop);
	chr->chrflags |= CHRC_DAMAGED;
	// The hit's own line is a note; its scaled and applied figures are detail for verbose runs (each line costs more
	// than the rest of a hit).
	sysLogPrintf(LOG_VERBOSE, "COMBAT: DMG_APPLIED dmg_scaled=%.2f hp_after=%.2f/%.2f dead=%s invincible=%d", d,
		chr->damage, chr->maxdamage, chr->damage >= chr->maxdamage ? "YES" : "NO", wasInvincible ? 1 : 0);

	if (chr->aibot) {
		if (s_oneHitKills()) {
			// Fills the damage before the death test below, so the smallest hit that reaches this
			// point kills a simulant.
			chr->damage = chr->maxdamage;
		}
		if (choketype >= 0) {
			chrChoke(chr, choketype);
		}
		chrFlinchBody(chr);
		if (chr->damage >= chr->maxdamage) {
			chrDie(chr, aplayernum);
		}
	} else if (explosion) {
		// An explosion that does any damage kills a character without an aibot, however small the
		// amount. The three races named below die by chrBeginDeath; others are thrown, with the
		// unscaled damage as the force.
		chr->damage = chr->maxdamage;
		if (chr->race == RACE_DRZUDEDO || chr->race == RACE_EYESPY || chr->race == RACE_ROBOT) {
			chrBeginDeath(chr, vector, angle, hitpart, gs, 0, aplayernum);
		} else if (explosionpos) {
			chrYeetFromPos(chr, explosionpos, rawdamage);
		}
		if (choketype >= 0) {
			chrChoke(chr, choketype);
		}
		chrRecordKill(chr, aplayernum);
		chrDropConcealedItems(chr);
		chrDropHeldGuns(chr);
	} else {
		if (choketype >= 0 && chr->actiontype != ACT_DRUGGEDKO) {
			chrChoke(chr, choketype);
		}
		if (drugged && chr->damage >= chr->maxdamage) {
			// The drugged character would have died, so it is left just alive and knocked out
			// instead: with a maxdamage of 4 it stays at 3.9.
			chr->damage = chr->maxdamage - 0.1f;
			chrKnockOut(chr, angle, hitpart, gs);
		} else {
			f32 endframe = -1;
			// Damage below zero means healing has left the character with more than full health,
			// so a hit only makes it flinch. A flinch-only weapon does the same until the damage
			// is enough to kill.
			if (chr->damage < 0 || ((flags & FUNCFLAG_FLINCHONLY) && chr->damage < chr->maxdamage)) {
				if (!chrIsAnimPreventingArgh(chr, &endframe)) {
					chrFlinchBody(chr);
				}
			} else if (hitpart != HITPART_HAT) {
				if (chrIsAnimPreventingArgh(chr, &endframe)) {
					if (chr->model && endframe >= 0) {
						// Brings the end of the running animation forward, so the delayed reaction
						// does not wait for its full length.
						modelSetAnimEndFrame(chr->model, endframe);
					}
					chr->actiontype = ACT_PREARGH;
					// The direction and the gset are stored by value because the caller's pointers
					// need not outlive this call. A missing direction or gset is stored as zeros.
					chr->act_preargh.dir = vector ? *vector : coord{0, 0, 0};
					chr->act_preargh.relshotdir = angle;
					chr->act_preargh.hitpart = hitpart;
					gset stored = gs ? *gs : gset{};
					memcpy(&chr->act_preargh.gset, &stored, sizeof(stored));
					chr->act_preargh.aplayernum = aplayernum;
					chr->sleep = 0;
				} else {
					chrReactToDamage(chr, vector, angle, hitpart, gs, aplayernum);
				}
			}
		}
	}

	if (weaponnum == WEAPON_UNARMED && aprop && prop2) {
		// The push points from the attacker to prop2, so entry points that pass a null prop2 give
		// none. Equal positions have length 0 and are skipped, which avoids a division by zero.
		coord dir = {prop2->pos.x - aprop->pos.x, prop2->pos.y - aprop->pos.y, prop2->pos.z - aprop->pos.z};
		const f32 len = sqrtf(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
		if (len > 0) {
			const coord unit = {dir.x / len, dir.y / len, dir.z / len};
			chrPushLivingBody(chr, &unit, 2);
		}
	}
}

} // namespace

extern "C" {

// [SECTION] the damage path

void chrDamage(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, s32 damageshield,
		prop *prop2, struct modelnode *node, struct model *model, s32 side, s16 *hitpos, s32 explosion,
		coord *explosionpos)
{
	if (!chr || !chr->prop) {
		return;
	}
	// Comes before the network write, so a refused hit is not sent to clients either.
	if (s_refuseNonFinite(chr, damage, vector, explosionpos)) {
		return;
	}
	prop *vprop = chr->prop;
	chrdata *achr = s_chrOfProp(aprop);
	if (chr->cutscene_protect) {
		sysLogPrintf(LOG_NOTE, "CUTSCENE.DAMAGE.IGNORED chr=%d attacker=%d", chr->chrnum, achr ? achr->chrnum : -1);
		return;
	}
	sysLogPrintf(LOG_NOTE,
		"COMBAT: chrDamage sender=%s receiver=%s pos=(%.0f,%.0f,%.0f) dmg_raw=%.2f hp=%.2f/%.2f shield=%.2f weapon=%d "
		"hitpart=%d explosion=%d",
		s_roleOf(aprop), s_roleOf(vprop), vprop->pos.x, vprop->pos.y, vprop->pos.z, damage, chr->damage,
		chr->maxdamage, chr->cshield, gset ? gset->weaponnum : -1, hitpart, explosion);
	// The raw damage is sent, before any rule or scaling. A client that runs the hit through
	// chrDamage does the scaling itself, so a scaled amount here would be scaled twice.
	if (g_NetMode == NETMODE_SERVER && netmsgSvcChrDamageWrite && &g_NetMsgRel) {
		netmsgSvcChrDamageWrite(&g_NetMsgRel, chr, damage, vector, gset, aprop, hitpart, damageshield, prop2, side,
			hitpos, explosion, explosionpos);
	}

	// Choke type: -1 none, else the kind of sound a choking hit makes.
	const s32 weaponnum = gset ? gset->weaponnum : 0;
	const s32 func = gset ? gset->weaponfunc : 0;
	s32 choketype = hitpart == HITPART_HEAD ? 1 : 0;
	if (weaponnum == WEAPON_COMBATKNIFE) {
		// Function 2 of the knife makes no choke sound and function 3 has its own kind; its other
		// functions keep the choice made from the hit part.
		choketype = func == 2 ? -1 : func == 3 ? 2 : choketype;
	} else if (weaponnum == WEAPON_TRANQUILIZER && func == 1) {
		choketype = 1;
	}

	if (s_refused(chr, vprop, aprop)) {
		return;
	}
	// Set only once the mode's rules have let the hit through, but before shields, so a fully
	// absorbed hit still marks the character.
	chr->chrflags |= CHRC_WASHIT;
	if (achr && achr != chr && chrGetTargetProp(achr) == vprop) {
		achr->chrflags |= CHRC_HURTTARGET;
	}

	const u32 flags = s_funcFlags(gset);
	const bool victimIsPlayer = s_isPlayerProp(vprop);
	f32 d = damage;
	// An unarmed disarm takes the weapon without hurting a player, or anyone in a match. The flags
	// stay in force, so the disarm still happens later.
	if ((flags & FUNCFLAG_DISARM) && weaponnum == WEAPON_UNARMED && (victimIsPlayer || g_Vars.normmplayerisrunning)) {
		d = 0;
	}
	f32 headfactor = 1;
	d = s_scaleForMode(chr, vprop, aprop, d, explosion, &headfactor);
	player *vp = s_playerOfProp(vprop);
	sysLogPrintf(LOG_VERBOSE, "COMBAT: DMG_SCALED dmg_final=%.2f healthscale=%.2f armourscale=%.2f mplayerisrunning=%d",
		d, vp ? vp->healthscale : 1.0f, vp ? vp->armourscale : 1.0f, g_Vars.mplayerisrunning ? 1 : 0);

	if (vp && pakRumble) {
		// Both pads start at -1 and are used only if the lookup fills them in, so a player with
		// one pad gets one rumble.
		s32 pad1 = -1, pad2 = -1;
		joyGetContpadNumsForPlayer((s8)s_playerNumOfProp(vprop), &pad1, &pad2);
		if (pad1 >= 0) {
			pakRumble((s8)pad1, 0.25f, -1, -1);
		}
		if (pad2 >= 0) {
			pakRumble((s8)pad2, 0.25f, -1, -1);
		}
	}
	const s32 aplayernum = s_attackerPlayerNum(aprop);

	if (weaponnum == WEAPON_SHOTGUN && achr && !s_isPlayerProp(aprop)) {
		d = s_shotgunRange(chr, aprop, d);
	}
	if (weaponnum == WEAPON_VAZADIRO) {
		d *= 10;
		// Makes the shield count even for callers that passed 0, such as chrDamageByMisc.
		damageshield = 1;
	}

	bool shieldTook = false;
	// A shield takes the whole hit, with nothing carried over to the body. With shield 1, armour 1
	// and a hit of 8, the shield drops to 0 and d becomes 0. With armour 4 the same hit costs the
	// shield only 2.
	if (damageshield && chr->cshield > 0) {
		const f32 armour = chr->aibot && chr->aibot->config && chr->aibot->config->type == 11 ? 4
				: vp && vp->armourscale > 0                                               ? vp->armourscale
																						   : 1;
		if (g_Vars.normmplayerisrunning) {
			d /= s_handicapScale(g_Vars.currentplayernum);
		}
		chr->chrflags |= CHRC_SHIELDHIT;
		if (node && model && prop2) {
			// Must run before the shield is lowered: func0f034080 does nothing at zero shield and
			// passes on the strength it reads.
			func0f034080(chr, node, prop2, model, side, hitpos);
		} else if (shieldhitCreate) {
			shieldhitCreate(vprop, chr->cshield, nullptr, nullptr, nullptr, 0, nullptr);
		}
		f32 shield = chr->cshield - d / armour;
		if (shield < 0 || s_oneHitKills()) {
			shield = 0;
		}
		chrSetShield(chr, shield);
		d = 0;
		shieldTook = true;
	}

	// A worn hat is knocked off and takes the damage. The d test means a shield that already
	// absorbed the hit also saves the hat.
	if (hitpart == HITPART_HAT && d > 0 && chr->weapons_held[2]) {
		objSetDropped(chr->weapons_held[2], 4);
		chr->hidden |= CHRH_DROPITEMS;
		d = 0;
	}

	const bool victimDead = chr->actiontype == ACT_DEAD || (vp && vp->isdead);
	// Counted ahead of the returns for invincible and dying characters, so shots at an invincible
	// one still count. Explosions and hits without a part do not.
	if (s_isPlayerProp(aprop) && !explosion && !victimDead && hitpart != 0 && mpstatsIncrementPlayerShotCount2) {
		const s32 prev = g_Vars.currentplayernum;
		setCurrentPlayerNum(s_playerNumOfProp(aprop));
		mpstatsIncrementPlayerShotCount2(gset, s_shotRegion(hitpart));
		setCurrentPlayerNum(prev);
	}

	const bool melee = s_isMelee(gset);
	if (chr->chrflags & CHRC_INVINCIBLE) {
		chrFlinchBody(chr);
		return;
	}
	// A dying or dead body takes no more damage. While it is still falling, a head hit that is not
	// melee makes the head jerk, except for RACE_ZOZEVO.
	if (s_isDeadAction(chr)) {
		if (hitpart == HITPART_HEAD && !melee && chr->actiontype == ACT_DIE && chr->race != RACE_ZOZEVO) {
			chrFlinchHead(chr, 0);
		}
		return;
	}

	// The attacker's direction relative to the victim's facing.
	f32 angle = 0;
	if (aprop) {
		coord from = aprop->pos;
		angle = chrGetAngleToPos(chr, &from);
	} else if (vector) {
		// Without an attacker, a point one vector length back along the direction of the hit
		// stands in for the attacker's position.
		coord from = {vprop->pos.x - vector->x, vprop->pos.y - vector->y, vprop->pos.z - vector->z};
		angle = chrGetAngleToPos(chr, &from);
	}
	// Angles are in radians with 0 straight ahead, so this is the third of the circle behind the
	// victim, about 120 to 240 degrees.
	const bool fromBehind = angle > 2.0940616f && angle < 4.1881237f;
	bool knockedout = false;
	// A knife attack from behind on a character that is not alert, or has not yet seen its target,
	// multiplies damage by 1000.
	if (weaponnum == WEAPON_COMBATKNIFE && func == 0 && fromBehind
			&& (chr->alertness < 100 || chr->lastseetarget60 == 0)) {
		d *= 1000;
	}
	// Knock-out weapons are judged by side: within about 60 degrees of the front damage falls to
	// 0.4, at the flanks to 0.7. From behind, a character with alertness under 100 is knocked out,
	// and so is an unarmed one from any side.
	if (flags & FUNCFLAG_KNOCKOUT) {
		if (angle < 1.0470308f || angle > 5.235154f) {
			d *= 0.4f;
		} else if (angle < 2.0940616f || angle > 4.1881237f) {
			d *= 0.7f;
		} else if (chr->alertness < 100) {
			knockedout = true;
		}
		if (!chr->weapons_held[0] && !chr->weapons_held[1]) {
			if (!chr->gunprop || chr->actiontype == ACT_SURRENDER || chr->actiontype == ACT_SURPRISED) {
				knockedout = true;
			}
		}
	}
	bool nodrug = false;
	// These two become torso hits, which are doubled below, so the factors combine: 0.5 times 2
	// leaves a general hit unchanged, and 0.25 times 2 halves it.
	if (hitpart == HITPART_GENERAL) {
		hitpart = HITPART_TORSO;
		d *= 0.5f;
	} else if (hitpart == HITPART_GENERALHALF) {
		hitpart = HITPART_TORSO;
		d *= 0.25f;
	}
	if (chr->race == RACE_ZOZEVO && hitpart == HITPART_TAIL) {
		d *= 10;
	} else if (hitpart == HITPART_HEAD) {
		if (chr->race == RACE_ZOZEVO) {
			chrFlinchHead(chr, angle);
			d *= 2;
		} else {
			d *= 4;
			if (!shieldTook && !melee) {
				chrFlinchHead(chr, angle);
				// Applied on top of the factor 4: where headfactor is 25, an amount of 1 becomes
				// 100, and a knife outside function 3 makes it 200.
				d *= headfactor;
				if (weaponnum == WEAPON_COMBATKNIFE && func != 3) {
					d *= 2;
				}
			}
		}
	} else if (hitpart == HITPART_TORSO) {
		d *= 2;
	} else if (hitpart == HITPART_GUN || hitpart == HITPART_HAT) {
		d = 0;
		// Passing a null gset from here on hides the weapon's flags, so a hit on the gun or hat
		// neither drugs nor disarms.
		nodrug = true;
	}

	if (victimIsPlayer) {
		s_damagePlayer(chr, vprop, aprop, d, vector, nodrug ? nullptr : gset, choketype, aplayernum, shieldTook);
		return;
	}
	// Simulants and other races cannot be knocked out this way; they go on to s_damageChr with the
	// amount worked out above.
	if (knockedout && chr->race == RACE_HUMAN && !chr->aibot) {
		s_knockOutSilenced(chr, angle, hitpart, gset, choketype);
		return;
	}
	s_damageChr(chr, aprop, d, damage, vector, nodrug ? nullptr : gset, hitpart, choketype, aplayernum, angle,
		prop2, explosion, explosionpos);
}

// [SECTION] entry points

void chrDamageByMisc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop)
{
	// This entry point and the ones after it do nothing on a client. chrDamage has no such test,
	// so a replayed hit can still be applied by calling it directly.
	if (g_NetMode != NETMODE_CLIENT) {
		// The 0 after the hit part lets the damage pass by the shield, which the other entry
		// points do not do.
		chrDamage(chr, damage, vector, gset, aprop, HITPART_GENERAL, 0, nullptr, nullptr, nullptr, 0, nullptr, 0,
			nullptr);
	}
}

void chrDamageByLaser(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop)
{
	if (g_NetMode != NETMODE_CLIENT && chr) {
		// With node and model null, the shield branch of chrDamage uses its plain effect, though
		// prop2 is given.
		chrDamage(chr, damage, vector, gset, aprop, HITPART_GENERAL, 1, chr->prop, nullptr, nullptr, 0, nullptr, 0,
			nullptr);
	}
}

void func0f0341dc(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart, prop *prop2,
		struct modelnode *node, struct model *model, s32 side, s16 *hitpos)
{
	if (g_NetMode != NETMODE_CLIENT) {
		chrDamage(chr, damage, vector, gset, aprop, hitpart, 1, prop2, node, model, side, hitpos, 0, nullptr);
	}
}

void chrDamageByImpact(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop, s32 hitpart)
{
	s_damageThroughShield(chr, damage, vector, gset, aprop, hitpart, true);
}

void func0f034248(chrdata *chr, f32 damage, coord *vector, gset *gset, prop *aprop)
{
	// The shield lookup still supplies the node, but the part stays HITPART_GENERAL, so the damage
	// does not depend on where the shield was struck.
	s_damageThroughShield(chr, damage, vector, gset, aprop, HITPART_GENERAL, false);
}

void chrDamageByExplosion(chrdata *chr, f32 damage, coord *vector, prop *aprop, coord *explosionpos)
{
	if (g_NetMode != NETMODE_CLIENT) {
		// A null gset means no weapon number and no function flags, so an explosion cannot drug,
		// disarm or knock out.
		chrDamage(chr, damage, vector, nullptr, aprop, HITPART_GENERAL, 1, nullptr, nullptr, nullptr, 0, nullptr, 1,
			explosionpos);
	}
}

// [SECTION] shields, statistics, drugs, knock-outs, chokes, flinches

s32 func0f034080(chrdata *chr, struct modelnode *node, prop *prop2, struct model *model, s32 side, s16 *hitpos)
{
	// The result tells whether a shield was up. It is 1 even when the node is of another type and
	// no effect is created.
	if (!chr || chrGetShield(chr) <= 0) {
		return 0;
	}
	if (node && node->type == MODELNODETYPE_BBOX && shieldhitCreate) {
		shieldhitCreate(chr->prop, chrGetShield(chr), prop2, node, model, side, hitpos);
	}
	return 1;
}

// Amounts are in player health, not character damage, so callers convert by 0.125 first. Either
// side that is not a player is passed over, and a hit between two players counts for both.
void playerUpdateDamageStats(prop *attacker, prop *victim, f32 amount)
{
	const s32 a = s_playerNumOfProp(attacker);
	const s32 v = s_playerNumOfProp(victim);
	if (a >= 0 && a < MAX_PLAYERS) {
		g_Vars.playerstats[a].damtransmitted += amount;
	}
	if (v >= 0 && v < MAX_PLAYERS) {
		g_Vars.playerstats[v].damreceived += amount;
	}
}

s32 gsetGetBlurAmount(gset *gset)
{
	const s32 weaponnum = gset ? gset->weaponnum : 0;
	switch (weaponnum) {
	case WEAPON_NBOMB:
		return 100;
	case WEAPON_BOLT:
		return 5000;
	case WEAPON_TRANQUILIZER:
		return 2000;
	default:
		// Outside matches each such hit adds 250, so 20 hits reach the 5000 that s_damageChr needs
		// for a knock-out, if the level does not fall in between.
		return g_Vars.normmplayerisrunning ? 1000 : 250;
	}
}

void chrKnockOut(chrdata *chr, f32 angle, s32 hitpart, gset *gset)
{
	(void)angle, (void)hitpart, (void)gset;
	if (!chr || chr->actiontype == ACT_DRUGGEDDROP || chr->actiontype == ACT_DRUGGEDKO
			|| chr->actiontype == ACT_DRUGGEDCOMINGUP) {
		return;
	}
	// The first two knocked out lie for good; later ones may fade away.
	if (mpstatsGetTotalKnockoutCount && mpstatsGetTotalKnockoutCount() < 2) {
		chr->chrflags |= CHRC_KOCOUNTSALIVE;
	}
	if (mpstatsIncrementTotalKnockoutCount) {
		mpstatsIncrementTotalKnockoutCount();
	}
	chr->actiontype = ACT_DRUGGEDCOMINGUP;
	chr->act_druggedcomingup.timer60 = 0;
	chr->sleep = 0;
}

namespace {

// Counters are shared by all characters, so cries picked from them rotate through their list
// whoever makes them, and two victims in a row do not sound the same.
struct chokestate {
	u32 drzudedo;
	u32 shock;
	u32 male;
	u32 female;
	u32 doroz;
	u32 zozevo;
};
chokestate s_choke;

bool s_headIn(s32 headnum, std::initializer_list<s32> heads)
{
	for (s32 h : heads) {
		if (h == headnum) {
			return true;
		}
	}
	return false;
}

} // namespace

void chrChoke(chrdata *chr, s32 choketype)
{
	if (!chr || !chr->prop || chr->race == RACE_EYESPY || chr->race == RACE_ROBOT) {
		return;
	}
	player *p = s_playerOfProp(chr->prop);
	if (p && p->isdead) {
		return;
	}
	static const s16 drzudedo[] = {576, 588, 592, 593, 601, 602};
	s32 sound = -1;
	const bool male = catalogGetHeadIsMale ? catalogGetHeadIsMale(chr->headnum) != 0 : true;
	bool humanRow = false;
	if (chr->race == RACE_DRZUDEDO) {
		// One timer serves the whole race. Until it passes 10 again sound stays -1, and the
		// function returns without playing anything.
		if (g_DrZudedoDyingTimer > 10) {
			g_DrZudedoDyingTimer = 0;
			sound = drzudedo[s_choke.drzudedo++ % 6];
		}
	} else if (s_headIn(chr->headnum, {15, 5, 41, 58})) {
		sound = 1503 + (s32)(rngRandom() % 3);
		s_choke.doroz++;
	} else if (chr->race == RACE_ZOZEVO && chr->bodynum == 123) {
		sound = 1334 + (s32)(rngRandom() % 5);
		s_choke.zozevo++;
	} else if (chr->race == RACE_ZOZEVO) {
		sound = 1325 + (s32)(rngRandom() % 3);
		s_choke.zozevo++;
	} else {
		humanRow = true;
		if (chr->headnum == 10) {
			// Thirteen even-numbered male cries, then the first odd one.
			const u32 i = s_choke.shock++ % 14;
			// Values run 0x86, 0x88 and so on up to 0x9e for i from 0 to 12, then 0x87 for 13.
			sound = i < 13 ? 0x86 + (s32)i * 2 : 0x87;
		} else if (male) {
			sound = 0x86 + (s32)(s_choke.male++ % 25);
		} else if (s_headIn(chr->headnum, {4, 12, 47, 60})) {
			sound = 682 + (s32)(rngRandom() % 10);
		} else {
			sound = 13 + (s32)(s_choke.female++ % 3);
		}
	}
	// The random draw is last in the test, so it is made only for humans with choke type 1. Moving
	// it forward would advance the generator for other hits too.
	if (humanRow && choketype == 1 && (rngRandom() % 8) == 0) {
		static const s16 chokes[] = {846, 1457, 1458};
		sound = chokes[rngRandom() % 3];
		chr->soundgap = 10;
		chr->soundtimer = 0;
	} else if (humanRow && choketype == 2) {
		// Male heads draw from 1455 and 1456, others from 1451 to 1454. This replaces the cry
		// chosen above, whose counter or draw has already been used.
		sound = male ? (rngRandom() % 2 ? 1456 : 1455) : 1451 + (s32)(rngRandom() % 4);
		chr->soundgap = 10;
		chr->soundtimer = 0;
	}
	if (sound < 0) {
		return;
	}
	if (p) {
		const s32 pnum = s_playerNumOfProp(chr->prop);
		// A player has one handle, and a new cry waits until it is empty, so cries do not overlap.
		if (!p->chokehandle && playerSndStart) {
			playerSndStart(0, (s16)sound, &p->chokehandle, pnum, -1.0f, -1, -1);
		}
		return;
	}
	if (psStopSound) {
		psStopSound(chr->prop, PSTYPE_PAIN, 0xffff);
	}
	if (psCreateIfNotDupe) {
		psCreateIfNotDupe(chr->prop, (s16)sound, PSTYPE_CHOKE);
	}
}

s32 chrGetNumArghs(chrdata *chr)
{
	return chr ? chr->numarghs : 0;
}

s32 chrGetNumCloseArghs(chrdata *chr)
{
	return chr ? chr->numclosearghs : 0;
}

// A flinch in progress is left to finish, so rapid hits do not restart it. The direction, 0 to 7,
// is random and sits in bits 13 to 15 of hidden2; bit 0x1000 is cleared because it marks a head
// flinch.
void chrFlinchBody(chrdata *chr)
{
	if (!chr || chr->actiontype == ACT_DEAD || chr->flinchcnt >= 0) {
		return;
	}
	chr->flinchcnt = 1;
	chr->hidden2 &= ~(0x1000 | 0xe000);
	chr->hidden2 |= (u16)((rngRandom() & 7) << 13);
}

void chrFlinchHead(chrdata *chr, f32 angle)
{
	if (!chr) {
		return;
	}
	// Unlike a body flinch, a head flinch may interrupt one in progress. A count above 8 goes back
	// to 4, while 0 to 8 is left to run on.
	if (chr->flinchcnt < 0) {
		chr->flinchcnt = 1;
	} else if (chr->flinchcnt > 8) {
		chr->flinchcnt = 4;
	}
	// Divides the circle into eight directions; the added angle is half of one, so the result is
	// the nearest direction rather than the one below.
	s32 dir = (s32)((angle + 0.39263657f) * 8 / CHR_TURN);
	dir = dir < 0 ? 0 : dir > 7 ? 7 : dir;
	// Keeps the low 12 bits, which belong to other uses. The clamp above matters here: a direction
	// of 8 shifted by 13 would fall outside the 16 bits and be lost.
	chr->hidden2 = (u16)((chr->hidden2 & 0xfff) | 0x1000 | (dir << 13));
}

} // extern "C"
