/*
 * Least forms of what the player's frame calls of subsystems not built yet
 * (declared in player_tick_local.h and player_tick.h). All are weak: the
 * owning subsystem's real ones replace them wherever it is linked.
 *
 * A life starts unarmed; no buddy or explosion appears; beams and shakes do
 * nothing; the pause dialog can always be chosen (away from the training
 * stage it is the solo pause dialog). The third-person body keeps its
 * animation and plays a remote player's sounds at the default volume.
 */
#include "game/eyespy.h"
#include "game/menu.h"
#include "game/player.h"
#include "game/player_body.h"
#include "game/player_tick.h"
#include "game/stagetable.h"
#include "lib/vars.h"
#include "player_tick_local.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

extern "C" {

extern struct menudialogdef g_SoloMissionPauseMenuDialog;

QV_WEAK s32 g_GlobalMenuRoot;
QV_WEAK s32 g_DefaultWeapons[2];

QV_WEAK void bgunSetGunAmmoVisible(u32 reason, s32 visible)
{
	LINK_FALLBACK();
	(void)reason;
	(void)visible;
}

QV_WEAK void bgunEquipWeapon2(s32 handnum, s32 weaponnum)
{
	LINK_FALLBACK();
	(void)handnum;
	(void)weaponnum;
}

QV_WEAK struct skeleton *g_Skel20;

/* The drone's own (eyespy.cpp) for programs without it: a launch is refused and nothing steers. */
QV_WEAK s32 eyespyTryLaunch(void)
{
	LINK_FALLBACK();
	return 0;
}

QV_WEAK void eyespyProcessInput(s32 allowbuttons)
{
	LINK_FALLBACK();
	(void)allowbuttons;
}

/* Programs without the training modes have no device record. */
QV_WEAK struct trainingdata *dtGetData(void)
{
	LINK_FALLBACK();
	return nullptr;
}

/* The body keeps the animation it has. */
QV_WEAK void playerChooseThirdPersonAnimation(struct chrdata *chr, s32 crouchpos, f32 speedsideways,
	f32 speedforwards, f32 speedtheta, f32 *angleoffset, attackanimconfig **animcfgptr)
{
	LINK_FALLBACK();
	(void)chr;
	(void)crouchpos;
	(void)speedsideways;
	(void)speedforwards;
	(void)speedtheta;
	(void)angleoffset;
	if (animcfgptr) {
		*animcfgptr = nullptr;
	}
}

/* A remote player's sound plays at the default volume and pan. */
QV_WEAK void psGetTheoreticalVolPan(coord *pos, RoomNum *rooms, s16 soundnum, s32 *vol, s32 *pan)
{
	LINK_FALLBACK();
	(void)pos;
	(void)rooms;
	(void)soundnum;
	(void)vol;
	(void)pan;
}

// [SECTION] null forms for executables without the machines library

QV_WEAK void alarmStopAudio(void)
{
}

}
