/*
 * Least forms of what the player manager, cutscene state and camera call of
 * subsystems not built yet (declared in player_local.h). All are weak: the
 * owning subsystem's real ones replace them wherever it is linked.
 *
 * A stage has no network players to assign and no
 * match characters beyond the players; a body gets no held weapon model;
 * the aim runs straight ahead; a teleport keeps 60 degrees; no menu covers
 * the full screen and no cutscene tween runs.
 */
#include "player_local.h"

#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 g_MpNumChrs;
QV_WEAK mpchrconfig *g_MpAllChrConfigPtrs[MAX_MPCHRS];
QV_WEAK s32 var8009dfc0;
QV_WEAK s32 g_CutsceneTweenDuration60;
QV_WEAK f32 g_CutsceneTweenFrac;

QV_WEAK struct prop *weaponCreateForChr(struct chrdata *chr, s32 modelnum, s32 weaponnum, u32 flags,
	struct weaponobj *obj, struct modeldef *def)
{
	LINK_FALLBACK();
	(void)chr;
	(void)modelnum;
	(void)weaponnum;
	(void)flags;
	(void)obj;
	(void)def;
	return nullptr;
}

QV_WEAK void weaponDeleteFromChr(struct chrdata *chr, s32 hand)
{
	LINK_FALLBACK();
	(void)chr;
	(void)hand;
}

QV_WEAK void bgun0f0a0c08(coord *pos, coord *dir)
{
	LINK_FALLBACK();
	pos->x = 0;
	pos->y = 0;
	pos->z = 0;
	dir->x = 0;
	dir->y = 0;
	dir->z = -1;
}

QV_WEAK f32 playerGetTeleportFovY(void)
{
	LINK_FALLBACK();
	return 60.0f;
}

}
