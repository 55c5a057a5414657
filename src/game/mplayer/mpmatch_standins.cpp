/*
 * Least forms of what the match's start, reset, end and scenario dispatch call of subsystems not built
 * yet (declared in mpmatch_local.h). All are weak: the owner's real one
 * replaces its stand-in wherever it is linked.
 *
 * Stage limits go nowhere (the stage loop takes them where it is linked); the stage has no end reason
 * and no spawn choice; no weapon has a name. The network's view of its clients is the
 * network library's (a null form in the core).
 */
#include "game/menu.h"
#include "game/mplayer.h"
#include "launchsvc.h"
#include "mpmatch_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

/* STANDIN (data): the music's switch flag without the audio library. */
QV_WEAK s32 g_MpEnableMusicSwitching;

QV_WEAK void mpSetStageLimits(s32 time60, s32 score, s32 teamscore)
{
	LINK_FALLBACK();
	(void)time60;
	(void)score;
	(void)teamscore;
}

/* Without the title library (tests of the match alone) there is no
 * player count or title mode to set; the title code has the real ones. */
QV_WEAK void mpSetNumPlayers(s32 numplayers)
{
	(void)numplayers;
}

QV_WEAK void mpSetTitleModePlay(void)
{
}

/* STANDIN (data): the dedicated-server role without the network library. */
QV_WEAK s32 g_NetDedicated;
/* STANDIN (data): no end reason without the stage loop. */
QV_WEAK s32 g_NumReasonsToEndMpMatch;

/* Without spawn pads the spawn stays where it is, facing angle 0. */
QV_WEAK f32 playerChooseGeneralSpawnLocation(f32 radius, struct coord *pos, s16 *rooms, struct prop *prop)
{
	LINK_FALLBACK();
	(void)radius;
	(void)pos;
	(void)rooms;
	(void)prop;
	return 0.0f;
}

/* STANDIN (data): the presets' names and configurations; their required
 * features are worked out by the challenges at start-up (none until then). */
QV_WEAK mppreset g_MpPresets[MP_NUM_PRESETS] = {
	{21529, 7, {}}, {21530, 12, {}}, {21531, 13, {}}, {21532, 11, {}}, {21533, 9, {}}, {21534, 2, {}},
	{21535, 8, {}}, {21536, 1, {}}, {21537, 10, {}}, {21538, 5, {}}, {21539, 0, {}}, {21540, 4, {}},
	{21541, 3, {}}, {21542, 6, {}},
};
/* No weapon names without the weapon code. */
QV_WEAK const char *bgunGetName(s32 weaponnum)
{
	LINK_FALLBACK();
	(void)weaponnum;
	return nullptr;
}
}
