/*
 * STANDIN: least forms of what the AI graph gates call of the characters,
 * props and weapons subsystems (port/include/scenario_source_ai_svc.h).
 * Weak, so the real operations replace them at link time. Actions start
 * nothing, queries answer "none"; the few pure lookups keep their meaning.
 * The actions the AI command handlers call too (fade-out, the attack
 * tries, impact damage, the chopper's modes) are the character library's
 * stand-ins (src/game/chr/chrai_standins.cpp), which every user of the gates
 * links.
 */
#include "scenario_source_ai_svc.h"

#include "game/chr.h"
#include "game/setup.h"
#include "lib/libsvc.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

QV_WEAK s32 chrGoToPad(chrdata *chr, s32 padnum, u32 goposflags)
{
	LINK_FALLBACK();
	(void)chr;
	(void)padnum;
	(void)goposflags;
	return 0;
}

/* The character library's; programs without it find no cover. */
QV_WEAK s32 chrAssignCoverByCriteria(chrdata *chr, u16 criteria, s32 refdist)
{
	LINK_FALLBACK();
	(void)chr;
	(void)criteria;
	(void)refdist;
	return -1;
}

QV_WEAK s32 chrHasLosToProp(chrdata *chr, prop *prop)
{
	LINK_FALLBACK();
	(void)chr;
	(void)prop;
	return 0;
}

/* The character library's lookup is the real one; programs without it find the same entries here. */
QV_WEAK path *pathFindById(u32 path_id)
{
	LINK_FALLBACK();
	for (s32 i = 0; g_StageSetup.paths && i < 256 && g_StageSetup.paths[i].pads; i++) {
		if (g_StageSetup.paths[i].id == path_id) {
			return &g_StageSetup.paths[i];
		}
	}
	return nullptr;
}

} // extern "C"
