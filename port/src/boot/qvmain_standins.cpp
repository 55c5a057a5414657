/*
 * Least forms of what the main loop and the frame scheduler call of
 * subsystems not built yet (declared in framesvc.h).
 *
 * The calls that shape a stage pass log a verbose "FRAME.STANDIN:" line
 * every time, so the order of a stage change can be followed in the log.
 */
#include "qvgui_chrome.h"
#include <string.h>

#include "boot.h"
#include "bootsvc.h"
#include "framesvc.h"
#include "game/camera.h"
#include "game/env.h"
#include "game/menurender.h"
#include "game/player.h"
#include "game/utils.h"
#include "lib/anim.h"
#include "lib/memp.h"
#include "lib/vars.h"
#include "qvsched.h"
#include "standin.h"
#include "system.h"

#define TRACE(...) sysLogPrintf(LOG_VERBOSE, "FRAME.STANDIN: " __VA_ARGS__)

extern "C" {

s32 g_lv_frame60;
__attribute__((weak)) s32 g_NetDebugDraw;

// [SECTION] networking and online services
// The session calls are weak: the network library's real ones replace them
// wherever it is linked.

__attribute__((weak)) void netStartFrame(void)
{
	LINK_FALLBACK();
}

__attribute__((weak)) void netEndFrame(void)
{
	LINK_FALLBACK();
}

__attribute__((weak)) Gfx *netDebugRender(Gfx *gdl)
{
	LINK_FALLBACK();
	return gdl;
}


// [SECTION] player, characters

// Weak: the character library's real ones replace them wherever it is linked.
__attribute__((weak)) void racesInit(void)
{
	LINK_FALLBACK();
}

__attribute__((weak)) void bodiesInit(void)
{
	LINK_FALLBACK();
}

// [SECTION] GUI, level editor

// Weak: the GUI's UI textures bring the real one; test programs without them set up the chrome styles here.
__attribute__((weak)) void qvguiThemeLateInit(void)
{
	LINK_FALLBACK();
	qvguiChromeInitializeBaseMod();
}

// Weak: the GUI's toasts bring the real one; frame test programs without the GUI get this.
__attribute__((weak)) void qvguiToastTick(void)
{
	LINK_FALLBACK();
}

// Weak: the GUI's diagnostics bring the real one; frame test programs without the GUI get this.
__attribute__((weak)) void qvguiMenuStackOverlayToggle(void)
{
	LINK_FALLBACK();
}

// Weak: the editor session (qv_forge) brings the real one; test programs
// that link the frame loop without it get this.
__attribute__((weak)) void forgeTick(void)
{
	LINK_FALLBACK();
}

// Weak, for the empty-map launch in test programs without the editor.
extern "C" __attribute__((weak)) s32 qvguiForgeStartSessionOn(s32 stagenum)
{
	LINK_FALLBACK();
	(void)stagenum;
	return 0;
}

// Weak: the editor core (qv_forge) brings the real one; test programs that
// link the frame loop without it get this.
__attribute__((weak)) void forgeCoreTick(void)
{
	LINK_FALLBACK();
}

// Weak: the editor's window (qv_forge) brings the real one.
__attribute__((weak)) void qvguiForgeEditorTick(void)
{
	LINK_FALLBACK();
}

// [SECTION] automation drivers

// Weak: the solo library brings the real driver; test programs that link
// the frame loop without it get this.
__attribute__((weak)) void autocampaignTick(void)
{
	LINK_FALLBACK();
}

// Weak: the swarm library brings the real driver; test programs that link
// the frame loop without it get this.
__attribute__((weak)) void swarmTestTick(void)
{
	LINK_FALLBACK();
}

// [SECTION] what the launch latch ticks call

__attribute__((weak)) s32 netStartServer(u32 port, s32 maxclients)
{
	LINK_FALLBACK();
	(void)port;
	(void)maxclients;
	return -1;
}

__attribute__((weak)) s32 netStartClient(const char *addr)
{
	LINK_FALLBACK();
	(void)addr;
	return -1;
}

// The character library places characters wherever it is linked; programs of the frame loop without it move none.
__attribute__((weak)) s32 chrMoveToPos(struct chrdata *chr, struct coord *pos, s16 *rooms, f32 angle, s32 force)
{
	LINK_FALLBACK();
	(void)chr;
	(void)pos;
	(void)rooms;
	(void)angle;
	(void)force;
	return 0;
}

// The machines library mounts hoverbikes in the program; test programs without it mount none.
__attribute__((weak)) s32 currentPlayerTryMountHoverbike(struct prop *prop)
{
	(void)prop;
	return 0;
}

// The player's frame replaces these three in the program; they stay for the
// test programs that link the frame loop without it.
__attribute__((weak)) void player0f0b9a20(void)
{
	LINK_FALLBACK();
	// Normal play starts with the stage's environment, as the real one does.
	envChooseAndApply(g_Vars.stagenum, 0);
}

__attribute__((weak)) void playerSetCameraMode(s32 mode)
{
	LINK_FALLBACK();
	if (g_Vars.currentplayer) {
		g_Vars.currentplayer->cameramode = mode;
	}
}

__attribute__((weak)) void playerSetCamProperties(struct coord *pos, struct coord *up, struct coord *look, s32 room)
{
	LINK_FALLBACK();
	player *p = g_Vars.currentplayer;
	if (p) {
		p->cam_pos = *pos;
		p->cam_up = *up;
		p->cam_look = *look;
		p->cam_room = room;
	}
}

// The simulant library defines the list; test programs without it keep this one.
__attribute__((weak)) struct chrdata *g_MpBotChrPtrs[MAX_MPBOTS];

}
