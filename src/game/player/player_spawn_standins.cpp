/*
 * Least forms of what the player reset, spawn pool, spawn choice and life
 * call of modules built beside them or later (declared in
 * player_spawn_local.h). All are weak: the owners' real ones replace them
 * wherever they are linked.
 *
 * Inventory and hand calls do nothing; the weapon lookup asks the catalog
 * and no weapon carries flags;
 * the kill feed is not shown in programs without the GUI; Dev i Viv's death rules (the
 * match module's) are absent;
 * the shield, tick mode, swirl and match-start orchestration do nothing;
 * the camera goes where it is told; the scenario layer has no spawn rule of
 * its own, so it asks the general choice.
 */
#include "player_spawn_local.h"

#include "assetcatalog_svc.h"
#include "game/player.h"
#include "game/playerspawn.h"
#include "lib/vars.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* The GUI's kill feed replaces it; player test programs link without the GUI. */
QV_WEAK void qvguiKillfeedPush(const char *attacker, s32 attackerteam, const char *victim, s32 victimteam, s32 suicide)
{
	LINK_FALLBACK();
	(void)attacker;
	(void)attackerteam;
	(void)victim;
	(void)victimteam;
	(void)suicide;
}

QV_WEAK void pacHandleDeath(s32 aplayernum, s32 vplayernum)
{
	LINK_FALLBACK();
	(void)aplayernum;
	(void)vplayernum;
}

QV_WEAK void netDistribSendKillFeed(const char *attacker, const char *victim, const char *weapon, u32 flags)
{
	LINK_FALLBACK();
	(void)attacker;
	(void)victim;
	(void)weapon;
	(void)flags;
}

QV_WEAK void playerSetShieldFrac(f32 frac)
{
	LINK_FALLBACK();
	(void)frac;
}

QV_WEAK void playerSetTickMode(s32 tickmode)
{
	LINK_FALLBACK();
	(void)tickmode;
}

QV_WEAK void playerSetCamPropertiesWithRoom(coord *pos, coord *up, coord *look, s32 room)
{
	LINK_FALLBACK();
	player *p = g_Vars.currentplayer;
	if (!p) {
		return;
	}
	p->cam_pos = *pos;
	p->cam_up = *up;
	p->cam_look = *look;
	p->cam_room = room;
}

QV_WEAK void playersBeginMpSwirl(void)
{
	LINK_FALLBACK();
}

QV_WEAK void player0f0b9a20(void)
{
	LINK_FALLBACK();
}

QV_WEAK f32 scenarioChooseSpawnLocation(f32 chrradius, coord *pos, RoomNum *rooms, struct prop *prop)
{
	LINK_FALLBACK();
	return playerChooseGeneralSpawnLocation(chrradius, pos, rooms, prop);
}

} // extern "C"
