/*
 * A player's life: the spawn that follows the per-stage reset (weapons in
 * hand, shield, the match loadout) and the choice of the player's body and
 * head models.
 *
 * Which rules apply depends on `g_Vars`' mplayerisrunning and
 * normmplayerisrunning flags (set for combat-simulator matches and for
 * co-op and counter-op games) and the player's role; a solo campaign runs
 * with both clear.
 */
#include "player_spawn_local.h"
#include "bootsvc.h"
#include "game/lv.h"
#include "game/menumodel.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "game/prop.h"
#include "game/setupsvc.h"
#include "lib/vars.h"
#include "system.h"

extern "C" {

namespace {

bool s_isAntiPlayer(void)
{
	return g_Vars.antiplayernum >= 0 && g_Vars.currentplayernum == g_Vars.antiplayernum;
}

} // namespace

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
		bgunEquipWeapon2(1, g_DefaultWeapons[1]);
		bgunEquipWeapon2(0, g_DefaultWeapons[0]);
	}

	if (g_Vars.currentplayernum == 0) {
		sysLogPrintf(LOG_NOTE,
				"LOG.WPN.DIAG: playerSpawn done player=0 chr=%p model00d4=%p haschrbody=%d gunctrl_wpn=%d switchto=%d passive=%d R(wpn=%d inuse=%d visible=%d) L(wpn=%d inuse=%d visible=%d) varekmovemode=%d invcount=%d",
				p->prop ? (void *)p->prop->chr : nullptr, (void *)p->model00d4, p->haschrbody, (s32)p->gunctrl.weaponnum,
				(s32)p->gunctrl.switchtoweaponnum, (s32)p->gunctrl.passivemode, (s32)p->hands[0].gset.weaponnum,
				(s32)p->hands[0].inuse, (s32)p->hands[0].visible, (s32)p->hands[1].gset.weaponnum, (s32)p->hands[1].inuse,
				(s32)p->hands[1].visible, p->varekmovemode, 0);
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
	if (g_Vars.normmplayerisrunning) {
		const s32 index = g_Vars.playerstats[g_Vars.currentplayernum & 7].mpindex;
		const mpplayerconfig *cfg = index >= 0 && index < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[index] : nullptr;
		const s32 mphead = cfg ? cfg->base.mpheadnum : 0, mpbody = cfg ? cfg->base.mpbodynum : 0;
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
	static const outfitrow rows[15] = {
		{86, 4, 62}, {103, 5, 5}, {93, 9, 9}, {98, 4, 62}, {109, 12, 62}, {97, 12, 62}, {149, 4, 62}, {135, 4, 62},
		{136, 47, 62}, {137, 60, 62}, {138, 4, 62}, {134, 12, 62}, {91, 8, 8}, {87, 41, 41}, {150, 12, 62},
	};
	const outfitrow &r = rows[outfit >= 1 && outfit <= 14 ? outfit : 0];
	*bodynum = r.body;
	*headnum = main ? r.head : r.buddyhead;
}

} // extern "C"
