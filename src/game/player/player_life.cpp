/*
 * A player's life: the spawn that follows the per-stage reset (weapons in
 * hand, shield, the match loadout, the third-person body, and for the
 * counter-operative the enemy chr whose body it takes over), the choice of
 * the player's body and head models (catalog ids first in a match), the
 * death (who killed whom, where the player died) and the new life after a
 * death in matches and co-op (spawn point, clear position, ground,
 * inventory and ammunition rules and the replayed intro weapons). Lives are
 * timed by the player's mission clock.
 *
 * Which rules apply depends on `g_Vars`' mplayerisrunning and
 * normmplayerisrunning flags (set for combat-simulator matches and for
 * co-op and counter-op games) and the player's role; a solo campaign runs
 * with both clear.
 */
#include <stdio.h>
#include <string.h>

#include "player_local.h"
#include "player_spawn_local.h"
#include "bootsvc.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "framesvc.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/chraction.h"
#include "game/chrmgr.h"
#include "game/hudmsg.h"
#include "game/modelhit.h"
#include "game/modelmgr.h"
#include "game/mplayer.h"
#include "game/pak.h"
#include "game/splat.h"
#include "game/mpstats.h"
#include "game/weapontypes.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
#include "lib/model.h"
#include "lib/mtx.h"
#include "lib/rng.h"
#include "game/lv.h"
#include "game/menu.h"
#include "game/menumodel.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/setupsvc.h"
#include "lib/vars.h"
#include "matchconfig.h"
#include "net.h"
#include "system.h"

namespace {

bool s_isAntiPlayer(void)
{
	return g_Vars.antiplayernum >= 0 && g_Vars.currentplayernum == g_Vars.antiplayernum;
}

constexpr f32 CIRCLE = 6.282185f;

/* On a server, a client's player hears its own statistics (life, death) at once. */
void s_queueStatsForClient(const player *p)
{
	if (g_NetMode == NETMODE_SERVER && p->client && netmsgSvcPlayerStatsWrite) {
		netmsgSvcPlayerStatsWrite(&g_NetMsgRel, p->client);
	}
}

/* The match chr index of a player: its configuration slot in a match, else the player number. */
s32 s_mpIndexOf(s32 playernum)
{
	return g_Vars.normmplayerisrunning ? g_Vars.playerstats[playernum & 7].mpindex : playernum;
}

/* The match chr index of a chr, or -1: players by their prop, simulants after them. */
s32 s_mpIndexOfChr(const chrdata *chr)
{
	if (!chr) {
		return -1;
	}
	for (s32 i = 0; i < MAX_PLAYERS; i++) {
		if (g_Vars.players[i] && g_Vars.players[i]->prop && g_Vars.players[i]->prop->chr == chr) {
			return s_mpIndexOf(i);
		}
	}
	for (s32 i = 0; i < g_BotCount && i < MAX_MPBOTS; i++) {
		if (g_MpBotChrPtrs[i] == chr) {
			return playerGetCount() + i;
		}
	}
	return -1;
}

/* Copies a configured or catalog text for the log (it comes from saves, peers and mods): at most max characters,
 * control characters dropped, the word for none when nothing is left. */
void s_printable(const char *text, size_t max, char *out, size_t outlen, const char *none)
{
	size_t n = 0;
	for (size_t i = 0; text && i < max && text[i] && n + 1 < outlen; i++) {
		const unsigned char ch = (unsigned char)text[i];
		if (ch >= 0x20 && ch != 0x7f) {
			out[n++] = (char)ch;
		}
	}
	out[n] = '\0';
	if (!n) {
		snprintf(out, outlen, "%s", none);
	}
}

/* The weapon's short name up to its first line break, at most 63 characters. */
void s_shortName(s32 weaponnum, char *out, size_t outlen)
{
	const char *name = bgunGetShortName(weaponnum);
	const char *nl = name ? strchr(name, '\n') : nullptr;
	const size_t len = name ? (nl ? (size_t)(nl - name) : strlen(name)) : 0;
	s_printable(name, len < 63 ? len : 63, out, outlen, "");
}

void s_replayIntroCmd(void *ctx, s32 kind, const s32 *cmd, s32 words)
{
	(void)ctx;
	(void)words;
	if (kind == 1 && cmd[3] == 0) {
		const s32 right = cmd[1], left = cmd[2];
		const bool ok = right >= 1 && right <= 95 && weaponFindById(right) && (left < 0 || (left <= 95 && weaponFindById(left)));
		if (!ok) {
			sysLogPrintf(LOG_WARNING, "LOAD: new life intro weapon R=%d L=%d has no weapon definition -- skipped", right, left);
		} else if (left >= 0) {
			invGiveDoubleWeapon(right, left);
		} else {
			invGiveSingleWeapon(right);
		}
	} else if (kind == 2 && cmd[3] == 0) {
		if (cmd[1] >= 0 && cmd[1] <= 32) {
			bgunSetAmmoQuantity(cmd[1], cmd[2]);
		} else {
			sysLogPrintf(LOG_WARNING, "LOAD: new life intro ammo type %d out of range -- skipped", cmd[1]);
		}
	}
}

/* The match's spawn weapon: a random row of the match's pool, the first setup slot, or a weapon number. */
void s_spawnWithWeapon(player *p)
{
	const s32 mode = g_MatchConfig.spawnWeaponMode, num = g_MatchConfig.spawnWeaponNum;
	s32 row = -1, weapon = 0;
	if (mode == 2 || num == 254) {
		row = spawnWeaponPickFromMatchManifest();
		if (row <= 0 || !catalogGetMpWeaponNumChecked(row, &weapon)) {
			weapon = 0;
		}
	} else if (num == 0 || num == 255) {
		row = g_MpSetup.weapons[0];
		if (row == 0 || row == 39 || row == 40 || !catalogGetMpWeaponNumChecked(row, &weapon)) {
			weapon = 0;
			row = -1;
		}
	} else {
		weapon = num;
		for (s32 r = 1; r <= 50 && r < NUM_MPWEAPONS; r++) {
			if (g_MpWeapons[r].weaponnum == weapon) {
				row = r;
				break;
			}
		}
	}
	// The number comes from the network or a room: only a defined weapon counts.
	if (!playerSpawnWeaponIsValid(weapon)) {
		weapon = 0;
	}
	if (weapon > 0) {
		modelmgrLoadProjectileModeldefs(weapon);
		invGiveSingleWeapon(weapon);
		if (row > 0) {
			s32 qty = 0;
			const s32 type = spawnWeaponAmmoForRow(row, &qty);
			if (type >= 0 && type <= 32) {
				bgunSetAmmoQuantity(type, qty);
			}
		}
		bgunEquipWeapon2(1, 0);
		bgunEquipWeapon2(0, weapon);
		const struct weapon *w = weaponFindById(weapon);
		const weaponfunc *pri = w ? w->functions[0] : nullptr, *sec = w ? w->functions[1] : nullptr;
		sysLogPrintf(LOG_NOTE, "SPAWN.WEAPON: player=%d weapon=%d shortname=%u name=%u primary_name=%u secondary_name=%u",
				g_Vars.currentplayernum, weapon, w ? (u32)w->shortname : 0u, w ? (u32)w->name : 0u,
				pri ? (u32)pri->name : 0u, sec ? (u32)sec->name : 0u);
		char shortname[64];
		s_shortName(weapon, shortname, sizeof(shortname));
		sysLogPrintf(LOG_NOTE, "SPAWN: player %d spawned with weapon %d (%s) -- auto-equipped to right hand",
				g_Vars.currentplayernum, weapon, shortname);
	} else if (g_DefaultWeapons[0] || g_DefaultWeapons[1]) {
		bgunEquipWeapon2(1, g_DefaultWeapons[1]);
		bgunEquipWeapon2(0, g_DefaultWeapons[0]);
		sysLogPrintf(LOG_WARNING,
				"SPAWN.CATALOG.MISS: player %d -- spawn-with-weapon catalog miss (spawnWeaponNum=%d weapons[0]=%d), falling back to INTROCMD defaults R=%d L=%d",
				g_Vars.currentplayernum, num, g_MpSetup.weapons[0], g_DefaultWeapons[0], g_DefaultWeapons[1]);
	} else {
		bgunEquipWeapon2(1, 0);
		bgunEquipWeapon2(0, WEAPON_UNARMED);
		sysLogPrintf(LOG_ERROR,
				"SPAWN.CATALOG.MISS: player %d -- spawn-with-weapon catalog miss (spawnWeaponNum=%d weapons[0]=%d) AND no INTROCMD defaults; forcing WEAPON_UNARMED",
				g_Vars.currentplayernum, num, g_MpSetup.weapons[0]);
		hudmsgCreate("Weapon load failed -- spawning unarmed", 0);
	}
	(void)p;
}

/* A match configuration's body and head: its catalog ids when they resolve, else its list numbers. */
struct CustomCharacter {
	s32 body, head;
	char bodyid[64], headid[64];   /* printable copies, "(empty)" for none */
	char bodyrig[32], headrig[32]; /* the resolved entries' rig classes, "(none)" for none */
};

/* The catalog entry of a configured id of the type, or null; an empty id asks nothing. */
const asset_entry *s_catalogCharacterPart(const char id[64], bool body)
{
	char text[64];
	memcpy(text, id, sizeof(text));
	text[63] = '\0'; // the configuration may come from a save or a peer
	if (!text[0]) {
		return nullptr;
	}
	catalog_body_result_t r;
	const s32 ok = body ? catalogResolveBody(text, &r) : catalogResolveHead(text, &r);
	if (!ok || !r.entry || (body ? r.entry->ext.body.bodynum : r.entry->ext.head.headnum) < 0) {
		return nullptr;
	}
	return r.entry;
}

CustomCharacter s_resolveCharacter(const mpchrconfig *cfg, s32 *third)
{
	CustomCharacter c = {};
	const s32 mphead = cfg ? cfg->mpheadnum : 0, mpbody = cfg ? cfg->mpbodynum : 0;
	const asset_entry *head = cfg ? s_catalogCharacterPart(cfg->head_id, false) : nullptr;
	const asset_entry *body = cfg ? s_catalogCharacterPart(cfg->body_id, true) : nullptr;
	if (head) {
		c.head = head->ext.head.headnum;
	} else if (mphead < mpGetNumHeads2()) {
		c.head = mpGetHeadId(mphead);
	} else {
		c.head = mphead - mpGetNumHeads2();
		if (third) {
			*third = 1;
		}
	}
	c.body = body ? body->ext.body.bodynum : mpGetBodyId(mpbody);
	s_printable(cfg ? cfg->body_id : nullptr, 63, c.bodyid, sizeof(c.bodyid), "(empty)");
	s_printable(cfg ? cfg->head_id : nullptr, 63, c.headid, sizeof(c.headid), "(empty)");
	s_printable(body ? body->ext.body.rig_class : nullptr, 31, c.bodyrig, sizeof(c.bodyrig), "(none)");
	s_printable(head ? head->ext.head.rig_class : nullptr, 31, c.headrig, sizeof(c.headrig), "(none)");
	return c;
}

/* Objects a player carries into its next life outside co-op are removed with the old one. */
void s_hideAttachedObjects(prop *pr)
{
	s32 guard = 0;
	for (prop *child = pr->child; child && guard < 256; child = child->next, guard++) {
		if ((child->type == PROPTYPE_OBJ || child->type == PROPTYPE_DOOR || child->type == PROPTYPE_WEAPON) && child->obj) {
			child->obj->hidden |= OBJHFLAG_REMOVE;
		}
	}
}

/* Co-op keeps the reserve ammo of the types the weapons still held fire (primary function); the rest goes. */
void s_keepHeldWeaponsAmmo(player *p)
{
	bool keep[33] = {};
	const s32 count = catalogManagerWeaponCount();
	for (s32 w = 1; w <= 95 && w < count; w++) {
		if (invHasSingleWeaponIncAllGuns(w)) {
			const s32 type = bgunGetAmmoTypeForWeapon((u32)w, 0);
			if (type >= 0 && type < 33) {
				keep[type] = true;
			}
		}
	}
	for (s32 t = 0; t < 33; t++) {
		if (!keep[t]) {
			p->ammoheldarr[t] = 0;
		}
	}
}

/* The weapon in a chr's hand (0 right, 1 left), or 0. */
s32 s_heldWeaponNum(chrdata *chr, s32 hand)
{
	prop *held = chrGetHeldProp(chr, hand);
	return held && held->type == PROPTYPE_WEAPON && held->weapon ? held->weapon->gunsettings.weaponnum : 0;
}

/* The main player's aim ray in the world: origin and direction through its crosshair. */
bool s_mainAimRay(coord *origin, coord *dir)
{
	const s32 self = g_Vars.currentplayernum, main = g_Vars.varekplayernum;
	player *mp = main >= 0 && main < MAX_PLAYERS ? g_Vars.players[main] : nullptr;
	if (!mp || !mp->projectionmtx) {
		return false;
	}
	setCurrentPlayerNum(main);
	coord pos = {}, aim = {};
	bgun0f0a0c08(&pos, &aim);
	mtx4RotateVec(mp->projectionmtx, &aim, dir);
	mtx4TransformVec(mp->projectionmtx, &pos, origin);
	setCurrentPlayerNum(self);
	return true;
}

/* The chr info record of a chr model's root node, or null when the root is no chr info node. */
modelrwdata_chrinfo *s_rootChrInfo(model *m)
{
	modelnode *root = m->definition ? m->definition->rootnode : nullptr;
	if (!root || (root->type & 0xff) != MODELNODETYPE_CHRINFO) {
		return nullptr;
	}
	return (modelrwdata_chrinfo *)modelGetNodeRwData(m, root);
}

constexpr s32 ANTI_MAX_CANDIDATES = 9;

/*
 * The counter-operative's life: a suicide pill and bare hands, then the body of the enemy chr nearest the main
 * player (one in the main player's sights counts as far away seven times in eight), lightly shuffled.
 */
void s_spawnCounterOperative(player *p)
{
	invGiveSingleWeapon(WEAPON_SUICIDEPILL);
	bgunEquipWeapon2(1, 0);
	bgunEquipWeapon2(0, WEAPON_UNARMED);
	coord aimorigin = {}, aimdir = {};
	const bool playing = g_Vars.lvframenum > 0;
	const bool aim = playing && s_mainAimRay(&aimorigin, &aimdir);
	if (!p->model00d4 && playerTickChrBody) {
		playerTickChrBody();
	}

	const prop *from = g_Vars.varek && g_Vars.varek->prop ? g_Vars.varek->prop : p->prop;
	chrdata *cands[ANTI_MAX_CANDIDATES];
	f32 dists[ANTI_MAX_CANDIDATES];
	s32 count = 0;
	for (s32 i = 0; from && g_ChrSlots && i < g_NumChrSlots; i++) {
		chrdata *chr = &g_ChrSlots[i];
		if (!chr->model || !chr->prop || chr->prop->type != PROPTYPE_CHR
			|| !(chr->prop->flags & PROPFLAG_ENABLED) || !(chr->hidden & 0x00400000u)
			|| (chr->chrflags & CHRC_HIDDEN) || chrIsDead(chr)) {
			continue;
		}
		const f32 dx = chr->prop->pos.x - from->pos.x, dy = chr->prop->pos.y - from->pos.y,
				  dz = chr->prop->pos.z - from->pos.z;
		f32 dist = dx * dx + dy * dy + dz * dz;
		if (aim && (chr->hidden & CHRH_SEENBYVAREK)
			&& func0f06b39c(&aimorigin, &aimdir, &chr->prop->pos, modelGetEffectiveScale(chr->model))
			&& (rngRandom() & 7) != 0) {
			dist += 1000000;
		}
		// Ascending; equal distances keep the chr slot order.
		s32 at = count;
		while (at > 0 && dists[at - 1] > dist) {
			at--;
		}
		if (at >= ANTI_MAX_CANDIDATES) {
			continue;
		}
		for (s32 k = (count < ANTI_MAX_CANDIDATES ? count : ANTI_MAX_CANDIDATES - 1); k > at; k--) {
			cands[k] = cands[k - 1];
			dists[k] = dists[k - 1];
		}
		cands[at] = chr;
		dists[at] = dist;
		if (count < ANTI_MAX_CANDIDATES) {
			count++;
		}
	}
	if (count > 1 && (rngRandom() & 1) == 0) {
		chrdata *t = cands[0];
		cands[0] = cands[1];
		cands[1] = t;
	}
	if (count > 2 && (rngRandom() & 3) == 0) {
		chrdata *t = cands[0];
		cands[0] = cands[2];
		cands[2] = t;
	}
	bool taken = false;
	for (s32 force = 0; force < 2 && !taken; force++) {
		for (s32 i = 0; i < count && !taken; i++) {
			taken = playerSpawnAnti(cands[i], force) != 0;
		}
	}
	if (chrdata *body = p->prop ? p->prop->chr : nullptr) {
		body->blurdrugamount = 0;
		body->blurnumtimesdied = 0;
	}
}

} // namespace

s32 playerSpawnAnti(chrdata *hostchr, s32 force)
{
	player *p = g_Vars.currentplayer;
	chrdata *self = p && p->prop ? p->prop->chr : nullptr;
	prop *hostprop = hostchr ? hostchr->prop : nullptr;
	if (!self || !hostprop) {
		return 0;
	}
	hostchr->chrflags |= CHRC_NOGEO;
	self->hidden |= 0x00100000u;
	self->radius = hostchr->radius;
	if (!chrMoveToPos(self, &hostprop->pos, hostprop->rooms, chrGetInverseTheta(hostchr), 0) && !force) {
		hostchr->chrflags &= ~(u32)CHRC_NOGEO;
		return 0;
	}

	const auto asDragon = [](s32 w) { return w == WEAPON_VUDAVARIRUD ? (s32)WEAPON_DRAGON : w; };
	const s32 right = asDragon(s_heldWeaponNum(hostchr, 0)), left = asDragon(s_heldWeaponNum(hostchr, 1));
	if (right > 0 && left > 0) {
		invGiveSingleWeapon(right);
		invGiveDoubleWeapon(right, right);
		bgunEquipWeapon2(0, right);
		bgunEquipWeapon2(1, right);
	} else {
		const s32 weapon = right > 0 ? right : left > 0 ? left : (s32)WEAPON_UNARMED;
		invGiveSingleWeapon(weapon);
		bgunEquipWeapon2(0, weapon);
	}
	p->invdowntime = -40;
	p->usedowntime = -40;
	bgunGiveMaxAmmo(1);

	const f32 health = (hostchr->maxdamage - hostchr->damage) * 0.125f;
	p->varekhealth = health > 1 ? 1 : health;
	playerSetShieldFrac(chrGetShield(hostchr) * 0.125f);

	p->haschrbody = 0;
	p->model00d4 = nullptr;
	chrRemove(p->prop, 0);
	const bool tallbody = hostchr->bodynum == 92;
	g_Vars.antiheadnum = tallbody ? 8 : hostchr->headnum;
	g_Vars.antibodynum = tallbody ? 91 : hostchr->bodynum;

	if (playerTickChrBody) {
		playerTickChrBody();
	}
	chrdata *body = p->prop->chr;
	model *hostmodel = hostchr->model;
	if (body && p->model00d4 && hostmodel) {
		modelCopyAnimData(hostmodel, p->model00d4);
		func0f02e9a0(body, 12);
		const modelrwdata_chrinfo *src = s_rootChrInfo(hostmodel);
		modelrwdata_chrinfo *dst = s_rootChrInfo(p->model00d4);
		if (src && dst) {
			*dst = *src;
			dst->unk24.y = dst->unk24.y < 10 ? 10 : dst->unk24.y;
			dst->unk34.y = dst->unk34.y < 10 ? 10 : dst->unk34.y;
		}
	}
	if (body) {
		body->radius = hostchr->radius;
	}
	p->varek2.radius = hostchr->radius;

	chrRemove(hostprop, 1);
	propDeregisterRooms(hostprop);
	propDelist(hostprop);
	propDisable(hostprop);
	propFree(hostprop);
	return 1;
}

s32 playerSpawnMissionTime(void)
{
	if (playerGetMissionTime) {
		return (s32)playerGetMissionTime();
	}
	// Programs without the player's frame library: the field its clock reads.
	return g_Vars.currentplayer ? g_Vars.currentplayer->varekviewlevtime60 : 0;
}

void playerSpawn(void)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	p->deathanimfinished = 0;
	p->redbloodfinished = 0;
	p->startnewvarekdie = 1;
	p->killsthislife = 0;
	p->lifestarttime60 = playerSpawnMissionTime();
	p->healthdisplaytime60 = 0;

	invGiveSingleWeapon(WEAPON_UNARMED);
	playerSetShieldFrac(0);
	if (cheatIsActive(13)) {
		playerSetShieldFrac(1);
	}
	if (cheatIsActive(14)) {
		playerSetShieldFrac(1);
		p->armourscale = 2;
	}

	if (g_Vars.mplayerisrunning && s_isAntiPlayer()) {
		s_spawnCounterOperative(p);
	} else if (g_Vars.mplayerisrunning) {
		if (cheatIsActive(1)) {
			invGiveSingleWeapon(WEAPON_CLOAKINGDEVICE);
			bgunSetAmmoQuantity(20, 7200);
		}
		if (cheatIsActive(21)) {
			invGiveSingleWeapon(WEAPON_NIGHTVISION);
		}
		if (spawnWithWeaponShouldApply(g_Vars.normmplayerisrunning, g_MpSetup.options, 0x200000)) {
			s_spawnWithWeapon(p);
		} else {
			bgunEquipWeapon2(1, g_DefaultWeapons[1]);
			bgunEquipWeapon2(0, g_DefaultWeapons[0]);
		}
		if (!p->model00d4 && playerTickChrBody) {
			playerTickChrBody();
		}
	}

	playerUpdatePerimInfo();
	s_queueStatsForClient(p);

	if (g_Vars.currentplayernum == 0) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: playerSpawn done player=0 chr=%p model00d4=%p haschrbody=%d gunctrl_wpn=%d switchto=%d passive=%d R(wpn=%d inuse=%d visible=%d) L(wpn=%d inuse=%d visible=%d) varekmovemode=%d invcount=%d",
				p->prop ? (void *)p->prop->chr : nullptr, (void *)p->model00d4, p->haschrbody, (s32)p->gunctrl.weaponnum,
				(s32)p->gunctrl.switchtoweaponnum, (s32)p->gunctrl.passivemode, (s32)p->hands[0].gset.weaponnum,
				(s32)p->hands[0].inuse, (s32)p->hands[0].visible, (s32)p->hands[1].gset.weaponnum, (s32)p->hands[1].inuse,
				(s32)p->hands[1].visible, p->varekmovemode, invGetCount());
	}
}

void playerDieByShooter(s32 shooter, s32 force)
{
	player *p = g_Vars.currentplayer;
	if (!p || p->isdead || (!force && p->invincible)) {
		return;
	}
	const s32 playernum = g_Vars.currentplayernum;
	const s32 prevmenuplayer = g_MpPlayerNum;
	g_MpPlayerNum = s_mpIndexOf(playernum);
	func0f0f8120();
	g_MpPlayerNum = prevmenuplayer;
	if (hudmsgsRemoveForDeadPlayer) {
		hudmsgsRemoveForDeadPlayer(playernum);
	}
	if (g_Vars.mplayerisrunning) {
		mpstatsRecordDeath(shooter, s_mpIndexOf(playernum));
		setCurrentPlayerNum(playernum);
	}
	if (chrdata *body = p->prop ? p->prop->chr : nullptr) {
		chrUncloak(body, 1);
	}
	// A counter-operative who killed itself keeps what it carries.
	const bool antiSelfKill = s_isAntiPlayer() && shooter == g_Vars.antiplayernum;
	if (g_Vars.mplayerisrunning && !antiSelfKill && currentPlayerDropAllItems) {
		currentPlayerDropAllItems();
	}
	p->isdead = 1;
	const s32 bit = g_Vars.normmplayerisrunning ? s_mpIndexOf(playernum) : playernum;
	if (bit >= 0 && bit <= 31) {
		g_PlayersOwnerCleanupPending |= (s32)(1u << bit);
	}
	p->varekdie = p->varek2;
	p->thetadie = p->vv_theta;
	p->vertadie = p->vv_verta;
	if (p->prop) {
		p->posdie = p->prop->pos;
	}
	if (p->varekmovemode == MOVEMODE_BIKE || (p->varekmovemode == MOVEMODE_WALK && p->unk1af0)) {
		p->varektankexplode = 1;
	}
	bmoveSetMode(MOVEMODE_WALK);
	bgunHandlePlayerDead();
	const s32 now = playerSpawnMissionTime();
	const s32 life = now - p->lifestarttime60;
	playerstats *st = &g_Vars.playerstats[playernum & 7];
	if (life < st->shortestlife) {
		st->shortestlife = life;
	}
	p->lifestarttime60 = now;
}

void playerDie(s32 force)
{
	player *p = g_Vars.currentplayer;
	if (!p || g_NetMode == 2) {
		return;
	}
	chrdata *chr = p->prop ? p->prop->chr : nullptr;
	const s32 attacker = s_mpIndexOfChr(chr ? chr->lastattacker : nullptr);
	playerDieByShooter(attacker >= 0 ? attacker : g_Vars.currentplayernum, force);
	s_queueStatsForClient(p);
}

/* On a server the new life's place is the server's choice. Without the
 * force bits the remote player's client kept reporting where it died, and
 * the interpolation toward that report drew the player straight back, so a
 * networked new life began at the death. The received moves are moved to the
 * new place too, so nothing draws it back before the client has taken it. */
static void s_forceRemoteClientToNewLife(player *p)
{
	if (g_NetMode != NETMODE_SERVER || !p->isremote || !p->prop) {
		return;
	}
	p->ucmd |= UCMD_FORCEMOVE;
	if (netclient *cl = p->client) {
		cl->inmove[0].pos = p->prop->pos;
		cl->inmove[1].pos = p->prop->pos;
	}
}

void playerStartNewLife(void)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	const bool coop = g_Vars.coopplayernum >= 0;
	const bool anti = s_isAntiPlayer();
	chrdata *chr = p->prop ? p->prop->chr : nullptr;
	pakEnableRumbleForPlayer((s8)g_Vars.currentplayernum);
	p->dostartnewlife = 0;
	if (!coop && p->prop) {
		s_hideAttachedObjects(p->prop);
	}
	if (chr) {
		splatResetChr(chr);
	}

	playerLoadDefaults();
	p->isdead = 0;
	p->healthdamagetype = 7;
	p->damagetype = 7;
	p->gunammooff = 0;
	p->gunsightoff = 2;
	if (chr) {
		chr->blurdrugamount = 0;
		chr->poisoncounter = 0;
	}
	if (hudmsgsSetOn) {
		hudmsgsSetOn(0xffffffffu);
	}

	coord pos = {};
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	const f32 radius = chr && chr->radius > 0 ? chr->radius : 30;
	const f32 height = spawnPoolGetChrCapsuleHeight(chr);
	f32 angle = CIRCLE - scenarioChooseSpawnLocation(30, &pos, rooms, p->prop);
	// A position that cannot be cleared after four choices is used as it stands.
	for (s32 i = 0; i < 3 && !spawnPoolFindClearPosition(&pos, rooms, radius, height); i++) {
		angle = CIRCLE - scenarioChooseSpawnLocation(30, &pos, rooms, p->prop);
	}
	s32 inlift = 0;
	prop *lift = nullptr;
	f32 ground = cdFindGroundInfoAtCyl(&pos, 30, rooms, &p->floorcol, &p->floortype, &p->floorflags, &p->floorroom,
		&inlift, &lift);
	if (!playerResetGroundIsValid(ground)) {
		sysLogPrintf(LOG_WARNING, "SPAWN.NEWLIFE: cdFindGroundInfoAtCyl sentinel groundy=%g at pad pos=(%.0f,%.0f,%.0f) -- using pad Y",
				ground, pos.x, pos.y, pos.z);
		ground = pos.y;
	}
	playerPlaceAt(p, &pos, rooms[0], ground, angle);
	s_forceRemoteClientToNewLife(p);

	if (coop) {
		s_keepHeldWeaponsAmmo(p);
	} else {
		invClear();
		memset(p->ammoheldarr, 0, sizeof(p->ammoheldarr));
	}
	invGiveSingleWeapon(WEAPON_UNARMED);
	if (!anti && g_StageSetup.intro && g_AxCreditsData) {
		playerWalkIntro(g_AxCreditsData, g_SetupBlockSize, g_StageSetup.intro, 9999, s_replayIntroCmd, nullptr);
	}
	if (coop && p->stealhealth > 0) {
		p->varekhealth = p->stealhealth;
		p->oldhealth = 0;
		p->oldarmour = 0;
		p->apparenthealth = 0;
		p->apparentarmour = 0;
	}
	if (p->prop) {
		bmoveUpdateRooms(p);
	}
	playerSpawn();
	// The counter-operative's spawn may have put it in another body.
	if (playerStartChrFade) {
		playerStartChrFade(g_Vars.normmplayerisrunning ? 120 : 0, 1);
	}
	if (chrdata *body = p->prop ? p->prop->chr : nullptr) {
		body->chrflags &= ~(u32)CHRC_HIDDEN;
	}
}

void playerChooseBodyAndHead(s32 *bodynum, s32 *headnum, s32 *third)
{
	player *p = g_Vars.currentplayer;
	if (third) {
		*third = 0;
	}
	if (g_Vars.antiplayernum >= 0 && s_isAntiPlayer() && g_Vars.antiheadnum >= 0 && g_Vars.antibodynum >= 0) {
		*headnum = g_Vars.antiheadnum;
		*bodynum = g_Vars.antibodynum;
		return;
	}
	const s32 index = g_Vars.playerstats[g_Vars.currentplayernum & 7].mpindex;
	const mpchrconfig *cfg = index >= 0 && index < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[index].base : nullptr;
	if (g_Vars.normmplayerisrunning) {
		const CustomCharacter c = s_resolveCharacter(cfg, third);
		*headnum = c.head;
		*bodynum = c.body;
		if (g_Vars.currentplayernum == 0) {
			sysLogPrintf(LOG_NOTE,
					"LOG.WPN.DIAG: playerChooseBodyAndHead normmp player=0 resolved_body=%d resolved_head=%d cfg_mpbody=%u cfg_mphead=%u body_id='%s' head_id='%s' body_rig='%s' head_rig='%s'",
					c.body, c.head, cfg ? (u32)cfg->mpbodynum : 0u, cfg ? (u32)cfg->mpheadnum : 0u, c.bodyid, c.headid,
					c.bodyrig, c.headrig);
		}
		return;
	}
	if (g_NetMode != NETMODE_NONE && (g_Vars.coopplayernum >= 0 || g_Vars.antiplayernum >= 0) && cfg
		&& (cfg->head_id[0] || cfg->body_id[0] || cfg->mpbodynum || cfg->mpheadnum)) {
		const CustomCharacter c = s_resolveCharacter(cfg, third);
		*headnum = c.head;
		*bodynum = c.body;
		sysLogPrintf(LOG_NOTE, "NET: co-op player %d using custom character body=%d head=%d (body_id='%s' head_id='%s' mpbody=%u mphead=%u)",
				g_Vars.currentplayernum, c.body, c.head, c.bodyid, c.headid, (u32)cfg->mpbodynum, (u32)cfg->mpheadnum);
		return;
	}

	const bool main = !(g_Vars.coopplayernum >= 0 && g_Vars.currentplayernum == g_Vars.coopplayernum);
	if (cheatIsActive(17)) {
		*bodynum = 103;
		*headnum = 5;
		return;
	}
	s32 outfit = p ? (s32)p->varektype : 0;
	if (g_Vars.stagenum == 0x2c && lvGetDifficulty() > 1) {
		outfit = 14;
	}
	if (p && p->disguised && g_Vars.stagenum == 0x27) {
		*bodynum = 134;
		*headnum = main ? 12 : 62;
		return;
	}
	if (p && p->disguised && g_Vars.stagenum == 0x35) {
		*bodynum = 138;
		*headnum = main ? 4 : 62;
		return;
	}
	struct outfitrow {
		s16 body, head, buddyhead;
	};
	static const outfitrow rows[15] = {
		{86, 4, 62}, {103, 5, 5}, {93, 9, 9}, {98, 4, 62}, {109, 12, 62}, {97, 12, 62}, {149, 4, 62}, {135, 4, 62},
		{136, 47, 62}, {137, 60, 62}, {138, 4, 62}, {134, 12, 62}, {91, 8, 8}, {87, 41, 41}, {150, 12, 62},
	};
	const outfitrow &r = rows[outfit >= 1 && outfit <= 14 ? outfit : 0];
	*bodynum = r.body;
	*headnum = main ? r.head : r.buddyhead;
}

