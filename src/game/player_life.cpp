/*
 * A player's life: the spawn that follows the per-stage reset (weapons in
 * hand, shield, the match loadout), the choice of the player's body and
 * head models, the death (who killed whom, where the player died) and the
 * new life after a death in matches and co-op (spawn point, clear
 * position, ground, inventory rules and the replayed intro weapons).
 *
 * Which rules apply depends on `g_Vars`' mplayerisrunning and
 * normmplayerisrunning flags (set for combat-simulator matches and for
 * co-op and counter-op games) and the player's role; a solo campaign runs
 * with both clear.
 */
#include <string.h>

#include "player_local.h"
#include "player_spawn_local.h"
#include "bootsvc.h"
#include "assetcatalog.h"
#include "framesvc.h"
#include "game/bmove.h"
#include "game/chr.h"
#include "game/modelmgr.h"
#include "game/mpstats.h"
#include "game/weapontypes.h"
#include "game/setup.h"
#include "lib/collision.h"
#include "lib/libsvc.h"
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

// It answers for whichever player is selected as current, so callers must have selected the right
// one. A negative antiplayernum means nobody holds the role.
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
	// Simulants are numbered on from the players: with two players, the simulant in slot 2 gets
	// index 4.
	for (s32 i = 0; i < g_BotCount && i < MAX_MPBOTS; i++) {
		if (g_MpBotChrPtrs[i] == chr) {
			return playerGetCount() + i;
		}
	}
	return -1;
}

// playerStartNewLife hands this to playerWalkIntro to replay the setup's intro. Kind 1 gives
// weapons and kind 2 sets ammo; other kinds, and commands whose cmd[3] is not zero, are passed
// over.
void s_replayIntroCmd(void *ctx, s32 kind, const s32 *cmd, s32 words)
{
	(void)ctx;
	(void)words;
	if (kind == 1 && cmd[3] == 0) {
		const s32 right = cmd[1], left = cmd[2];
		// A negative left number means no second weapon: R=5 with L=-1 gives one weapon, provided
		// 5 is defined. One undefined number in a pair drops the whole pair.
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
	// Here row is an index in the match's weapon table, needed for the ammo, and weapon is the
	// number that is given and equipped. A failed look-up leaves weapon at 0, which leads to the
	// fallbacks below.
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
		// The table is searched by weapon number only to find the ammo. If no row matches, row
		// stays -1 and the weapon is given without its ammo being set.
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
		sysLogPrintf(LOG_NOTE, "SPAWN: player %d spawned with weapon %d -- auto-equipped to right hand",
				g_Vars.currentplayernum, weapon);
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
	}
	(void)p;
}

} // namespace

// It finishes a spawn for the current player and is also called near the end of
// playerStartNewLife, once position and inventory are in place.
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
	p->lifestarttime60 = lvGetStageTime60();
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

	if (g_Vars.mplayerisrunning && !s_isAntiPlayer()) {
		if (cheatIsActive(1)) {
			invGiveSingleWeapon(WEAPON_CLOAKINGDEVICE);
			bgunSetAmmoQuantity(20, 7200);
		}
		if (cheatIsActive(21)) {
			invGiveSingleWeapon(WEAPON_NIGHTVISION);
		}
		if (g_Vars.normmplayerisrunning && (g_MpSetup.options & 0x200000)) {
			s_spawnWithWeapon(p);
		} else {
			bgunEquipWeapon2(1, g_DefaultWeapons[1]);
			bgunEquipWeapon2(0, g_DefaultWeapons[0]);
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
				(s32)p->hands[1].visible, p->varekmovemode, 0);
	}
}

// It acts on the current player and does nothing if that player is already dead, so one life is
// not counted twice. force overrides invincible but not isdead. shooter is a match chr index, as
// given by s_mpIndexOfChr.
void playerDieByShooter(s32 shooter, s32 force)
{
	player *p = g_Vars.currentplayer;
	if (!p || p->isdead || (!force && p->invincible)) {
		return;
	}
	const s32 playernum = g_Vars.currentplayernum;
	const s32 prevmenuplayer = g_MpPlayerNum;
	// func0f0f8120 runs with g_MpPlayerNum set to the dying player's index, and the old value is
	// put back afterwards so that the selection is unchanged for other code.
	g_MpPlayerNum = s_mpIndexOf(playernum);
	func0f0f8120();
	g_MpPlayerNum = prevmenuplayer;
	if (hudmsgsRemoveForDeadPlayer) {
		hudmsgsRemoveForDeadPlayer(playernum);
	}
	if (g_Vars.mplayerisrunning) {
		mpstatsRecordDeath(shooter, s_mpIndexOf(playernum));
		// The dying player is selected again after the statistics call, because the steps below
		// work on the current player.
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
	// A match marks the configuration index, other games the player number: index 9 sets bit
	// 0x200. The range check keeps the shift within 32 bits.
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
	// This must be tested before bmoveSetMode, since the switch to walking would hide that the
	// player was on a bike.
	if (p->varekmovemode == MOVEMODE_BIKE || (p->varekmovemode == MOVEMODE_WALK && p->unk1af0)) {
		p->varektankexplode = 1;
	}
	bmoveSetMode(MOVEMODE_WALK);
	bgunHandlePlayerDead();
	const s32 now = lvGetStageTime60();
	// A life begun at 600 and ended at 900 lasted 300 sixtieths and replaces a shortest life of
	// 450.
	const s32 life = now - p->lifestarttime60;
	playerstats *st = &g_Vars.playerstats[playernum & 7];
	if (life < st->shortestlife) {
		st->shortestlife = life;
	}
	p->lifestarttime60 = now;
}

// It finds the killer from the body's last attacker and leaves the death itself to
// playerDieByShooter. Nothing happens in net mode 2.
void playerDie(s32 force)
{
	player *p = g_Vars.currentplayer;
	if (!p || g_NetMode == 2) {
		return;
	}
	chrdata *chr = p->prop ? p->prop->chr : nullptr;
	const s32 attacker = s_mpIndexOfChr(chr ? chr->lastattacker : nullptr);
	// With no known attacker the player counts as its own shooter, which for the counter-operative
	// also means that nothing is dropped.
	playerDieByShooter(attacker >= 0 ? attacker : g_Vars.currentplayernum, force);
	// The statistics are queued even when the death was refused, for example for an invincible
	// player without force.
	s_queueStatsForClient(p);
}

// The order matters: defaults are loaded, a place is chosen, the player is put there, the
// inventory is rebuilt, and playerSpawn then equips the weapons.
void playerStartNewLife(void)
{
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	const bool coop = g_Vars.coopplayernum >= 0;
	const bool anti = g_Vars.antiplayernum >= 0 && g_Vars.currentplayernum == g_Vars.antiplayernum;
	p->dostartnewlife = 0;
	playerLoadDefaults();
	p->isdead = 0;
	p->healthdamagetype = 7;
	p->damagetype = 7;
	p->gunammooff = 0;
	p->gunsightoff = 2;

	coord pos = {};
	RoomNum rooms[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
	chrdata *chr = p->prop ? p->prop->chr : nullptr;
	const f32 radius = chr && chr->radius > 0 ? chr->radius : 30;
	const f32 height = spawnPoolGetChrCapsuleHeight(chr);
	// The angle runs the other way round from the one returned: 1.5 becomes about 4.78. Each new
	// choice below renews it, so the angle belongs to the position used.
	f32 angle = CIRCLE - scenarioChooseSpawnLocation(30, &pos, rooms, p->prop);
	// A position that cannot be cleared after four choices is used as it stands.
	for (s32 i = 0; i < 3 && !spawnPoolFindClearPosition(&pos, rooms, radius, height); i++) {
		angle = CIRCLE - scenarioChooseSpawnLocation(30, &pos, rooms, p->prop);
	}
	s32 inlift = 0;
	prop *lift = nullptr;
	f32 ground = cdFindGroundInfoAtCyl(&pos, 30, rooms, &p->floorcol, &p->floortype, &p->floorflags, &p->floorroom,
		&inlift, &lift);
	// When no valid floor is found, the returned value is no use as a height, so the chosen
	// position's own height is taken.
	if (!playerResetGroundIsValid(ground)) {
		sysLogPrintf(LOG_WARNING, "SPAWN.NEWLIFE: cdFindGroundInfoAtCyl sentinel groundy=%g at pad pos=(%.0f,%.0f,%.0f) -- using pad Y",
				ground, pos.x, pos.y, pos.z);
		ground = pos.y;
	}
	playerPlaceAt(p, &pos, rooms[0], ground, angle);

	// Co-op players keep their ammo. For others it is cleared before the intro replay, whose
	// amounts would otherwise be wiped.
	if (!coop) {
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
	if (chr) {
		chr->chrflags &= ~0x00000400u;
	}
}

// The first rule that fits decides: counter-operative models, match configuration, cheat 17,
// disguise, then outfit. bodynum and headnum must point to storage, while third may be null.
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
	if (g_Vars.normmplayerisrunning) {
		const s32 index = g_Vars.playerstats[g_Vars.currentplayernum & 7].mpindex;
		const mpplayerconfig *cfg = index >= 0 && index < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[index] : nullptr;
		const s32 mphead = cfg ? cfg->base.mpheadnum : 0, mpbody = cfg ? cfg->base.mpbodynum : 0;
		// Head numbers past the first range count into a second one, flagged by third: with 75
		// heads in the first, 77 gives head 2 and third 1.
		if (mphead < mpGetNumHeads2()) {
			*headnum = mpGetHeadId(mphead);
		} else {
			*headnum = mphead - mpGetNumHeads2();
			if (third) {
				*third = 1;
			}
		}
		*bodynum = mpGetBodyId(mpbody);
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
	// Indexed by outfit: 3 gives body 98 with head 4, or head 62 for the co-op partner.
	static const outfitrow rows[15] = {
		{86, 4, 62}, {103, 5, 5}, {93, 9, 9}, {98, 4, 62}, {109, 12, 62}, {97, 12, 62}, {149, 4, 62}, {135, 4, 62},
		{136, 47, 62}, {137, 60, 62}, {138, 4, 62}, {134, 12, 62}, {91, 8, 8}, {87, 41, 41}, {150, 12, 62},
	};
	// Outfit 0 and numbers outside the table use row 0, so 20 gives body 86.
	const outfitrow &r = rows[outfit >= 1 && outfit <= 14 ? outfit : 0];
	*bodynum = r.body;
	*headnum = main ? r.head : r.buddyhead;
}

