/*
 * The title sequence's mode machine.
 *
 * One mode runs at a time; a screen asks for the next one with
 * titleSetNextMode and titleTick applies the request. Between two screens
 * the picture goes black for a gap: a change requested in tick T takes
 * effect in tick T + 3 (ticks T + 1 and T + 2 are black, draw nothing, and
 * the old mode still ticks after its exit ran). A request made while the
 * mode is -1 (program start, stage reset) takes effect in the same tick.
 * A screen that keeps asking for the same change during the gap does not
 * restart it, because a request equal to the waiting mode is dropped.
 *
 * Screens ignore buttons and most time-outs until the skip guard
 * (titleGuardCanSkip: real milliseconds since the last mode change)
 * allows; the screen's own clock g_TitleTimer counts 60ths of a second.
 *
 * Index:
 *   [SECTION] state
 *   [SECTION] mode machine
 *   [SECTION] mode ticks
 *   [SECTION] inits and exits of the plain screens
 *   [SECTION] stage 0x4e entry points
 *   [SECTION] local players and weapon names
 */
#include "title_local.h"

#include "actionmap.h"
#include "framesvc.h"
#include "game/lv.h"
#include "game/player.h"
#include "game/stagetable.h"
#include "game/bossfile.h"
#include "game/debug.h"
#include "launchsvc.h"
#include "lib/joy.h"
#include "lib/memp.h"
#include "lib/music.h"
#include "lib/vars.h"
#include "lib/vi.h"
#include "oslib.h"
#include "qvmain.h"
#include "screenmanifest.h"
#include "standin.h"
#include "system.h"
#include "video.h"

extern "C" {

// [SECTION] state

s32 g_TitleMode = TITLEMODE_NONE;
s32 g_TitleNextMode = TITLEMODE_NONE;
s32 g_TitleDelayedMode = TITLEMODE_NONE;
s32 g_TitleDelayedTimer = 2;
s32 g_TitleTimer;
s32 g_TitleFastForward;
s32 g_TitleButtonPressed;
s16 g_TitleViewHeight = 480;
u8 *var8009cca0;
s32 g_NumPlayers = 1;

/* Weak: programs without the credits module (qv_credits) link this. */
__attribute__((weak)) void creditsRequestAltTitle(void)
{
	LINK_FALLBACK();
}

static const char *const s_ModeNames[] = {
	"LEGAL", "CHECKCONTROLLERS", "QVLOGO", "MARIVOLOGO", "VOSSIKLOGO", "SKIP",
	"NOCONTROLLER", "VOSSIKPRESENTS1", "VOSSIKPRESENTS2", "MODE9", "NOEXPANSION",
};

const char *titleModeName(s32 mode)
{
	if (mode < 0 || mode > TITLEMODE_NOEXPANSION) {
		return "UNKNOWN";
	}
	return s_ModeNames[mode];
}

/* The skip actions, tested for player 0 in this order. */
static s32 titleAnyButtonPressed(void)
{
	static const s32 actions[] = {
		ACTION_FIRE_PRIMARY, ACTION_FIRE_SECONDARY, ACTION_USE, ACTION_CANCEL_USE, ACTION_PAUSE, ACTION_RELOAD,
	};
	for (s32 action : actions) {
		if (actionPressed(0, action)) {
			return 1;
		}
	}
	return 0;
}

/* The title's view, 576 wide at (0, 0), for the video layer and the player manager. */
static void titleSetView(s16 height)
{
	viSetSize(TITLE_VIEW_WIDTH, height);
	viSetBufSize(TITLE_VIEW_WIDTH, height);
	viSetViewSize(TITLE_VIEW_WIDTH, height);
	viSetViewPosition(0, 0);
	playermgrSetViewSize(TITLE_VIEW_WIDTH, height);
	playermgrSetViewPosition(0, 0);
}

static void titleSetLogoProjection(f32 fovy)
{
	viSetFovY(fovy);
	viSetAspect(videoGetAspect());
	viSetZRange(100, 10000);
	viSetUseZBuf(0);
}

// [SECTION] mode machine

static void titleInitLegal(void);
static void titleInitCheckControllers(void);
static void titleExitCheckControllers(void);
static void titleInitSkip(void);
static void titleInitNoController(void);
static void titleTickMode(s32 mode);

void titleInit(void)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleInit() called - setting up title sequence");
	g_TitleMode = TITLEMODE_NONE;
	g_TitleNextMode = TITLEMODE_LEGAL;
	sysLogPrintf(LOG_NOTE, "INTRO: titleInit() - g_TitleNextMode set to TITLEMODE_LEGAL (%d)", TITLEMODE_LEGAL);
	g_TitleTimer = 0;
	g_TitleNextStage = -1;
	// Every return to the title resets the custom difficulty's enemy settings.
	g_MissionConfig.qvmodereaction = 0;
	g_MissionConfig.qvmodehealth = 128;
	g_MissionConfig.qvmodedamage = 128;
	g_MissionConfig.qvmodeaccuracy = 128;
}

void titleReset(void)
{
	g_TitleMode = TITLEMODE_NONE;
	g_TitleDelayedTimer = 2;
	g_TitleDelayedMode = TITLEMODE_NONE;
	var8009cca0 = (u8 *)mempAlloc(TITLE_MODEL_BUFFER_SIZE, MEMPOOL_STAGE);
	axtitleReset();
}

void titleSetNextMode(s32 mode)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleSetNextMode(%d=%s) [cur=%d, delayed=%d]", mode, titleModeName(mode),
		g_TitleMode, g_TitleDelayedMode);
	if (mode != g_TitleDelayedMode) {
		g_TitleNextMode = mode;
	}
}

s32 titleIsChangingMode(void)
{
	return g_TitleNextMode >= 0;
}

s32 titleIsKeepingMode(void)
{
	return g_TitleNextMode < 0 && g_TitleMode != TITLEMODE_NONE && g_TitleMode != TITLEMODE_SKIP;
}

static void titleExitMode(s32 mode, bool withpresents)
{
	switch (mode) {
	case TITLEMODE_CHECKCONTROLLERS: titleExitCheckControllers(); break;
	case TITLEMODE_QVLOGO: titleExitQvLogo(); break;
	case TITLEMODE_MARIVOLOGO: titleExitMarivoLogo(); break;
	case TITLEMODE_VOSSIKLOGO: titleExitVossikLogo(); break;
	case TITLEMODE_VOSSIKPRESENTS1:
	case TITLEMODE_VOSSIKPRESENTS2:
		if (withpresents) {
			titleExitVossikPresents();
		}
		break;
	default: break;
	}
}

static void titleApplyInit(s32 mode)
{
	static const char *const lines[] = {
		"INTRO: -> titleInitLegal",
		"INTRO: -> titleInitCheckControllers",
		"INTRO: -> titleInitQvLogo",
		"INTRO: -> titleInitMarivoLogo",
		"INTRO: -> titleInitVossikLogo",
		"INTRO: -> titleInitSkip (will call mainChangeToStage)",
		"INTRO: -> titleInitNoController",
	};
	if (mode < 0 || mode > TITLEMODE_NOCONTROLLER) {
		return;
	}
	sysLogPrintf(LOG_NOTE, "%s", lines[mode]);
	switch (mode) {
	case TITLEMODE_LEGAL: titleInitLegal(); break;
	case TITLEMODE_CHECKCONTROLLERS: titleInitCheckControllers(); break;
	case TITLEMODE_QVLOGO: titleInitQvLogo(); break;
	case TITLEMODE_MARIVOLOGO: titleInitMarivoLogo(); break;
	case TITLEMODE_VOSSIKLOGO: titleInitVossikLogo(); break;
	case TITLEMODE_SKIP: titleInitSkip(); break;
	case TITLEMODE_NOCONTROLLER: titleInitNoController(); break;
	default: break;
	}
}

void titleTick(void)
{
	const f32 aspect = videoGetAspect();
	viSetAspect(aspect);
	playermgrSetAspectRatio(aspect);
	titleSetView(g_TitleViewHeight);

	if (g_TitleNextMode >= 0) {
		g_TitleDelayedTimer = 3;
		g_TitleDelayedMode = g_TitleNextMode;
		if (g_TitleMode >= TITLEMODE_CHECKCONTROLLERS && g_TitleMode <= TITLEMODE_VOSSIKLOGO) {
			titleExitMode(g_TitleMode, false);
		}
		if (g_TitleMode != TITLEMODE_CHECKCONTROLLERS) {
			viBlack(1);
		}
		g_TitleNextMode = TITLEMODE_NONE;
	}

	if (g_TitleDelayedTimer != 0) {
		g_TitleDelayedTimer--;
		if (g_TitleMode == TITLEMODE_NONE) {
			g_TitleDelayedTimer = 0;
		}
		if (g_TitleDelayedTimer == 0 && g_TitleDelayedMode >= 0) {
			g_TitleNextMode = g_TitleDelayedMode;
			g_TitleDelayedMode = TITLEMODE_NONE;
		}
	}

	if (g_TitleNextMode >= 0) {
		sysLogPrintf(LOG_NOTE, "INTRO: Applying mode transition: %d -> %d", g_TitleMode, g_TitleNextMode);
		g_TitleMode = g_TitleNextMode;
		g_TitleNextMode = TITLEMODE_NONE;
		g_TitleFastForward = 0;
		titleGuardReset();
		titleApplyInit(g_TitleMode);
		if (g_TitleMode != TITLEMODE_CHECKCONTROLLERS && g_TitleMode != TITLEMODE_SKIP) {
			viBlack(0);
		}
	}

	if (g_TitleMode >= TITLEMODE_LEGAL && g_TitleMode <= TITLEMODE_NOCONTROLLER) {
		titleTickMode(g_TitleMode);
	}
}

void titleTickOld(void)
{
	if (!titleIsKeepingMode()) {
		return;
	}
	joy00014810(0);
	if (g_TitleDelayedTimer != 0) {
		return;
	}
	if ((g_TitleMode >= TITLEMODE_LEGAL && g_TitleMode <= TITLEMODE_VOSSIKLOGO)
		|| g_TitleMode == TITLEMODE_VOSSIKPRESENTS1 || g_TitleMode == TITLEMODE_VOSSIKPRESENTS2) {
		titleTickMode(g_TitleMode);
	}
}

Gfx *titleRender(Gfx *gdl)
{
	if (g_TitleDelayedTimer != 0) {
		return gdl;
	}
	switch (g_TitleMode) {
	case TITLEMODE_LEGAL: return titleRenderLegal(gdl);
	case TITLEMODE_CHECKCONTROLLERS: return titleRenderCheckControllers(gdl);
	case TITLEMODE_QVLOGO: return titleRenderQvLogo(gdl);
	case TITLEMODE_MARIVOLOGO: return titleRenderMarivoLogo(gdl);
	case TITLEMODE_VOSSIKLOGO: return titleRenderVossikLogo(gdl);
	case TITLEMODE_NOCONTROLLER: return titleRenderNoController(gdl);
	case TITLEMODE_VOSSIKPRESENTS1:
	case TITLEMODE_VOSSIKPRESENTS2: return titleRenderVossikPresents(gdl);
	default: return gdl;
	}
}

void titleExit(void)
{
	titleExitMode(g_TitleMode, true);
	g_TitleMode = TITLEMODE_NONE;
	g_TitleNextMode = TITLEMODE_NONE;
}

// [SECTION] mode ticks

static void titleTickLegal(void)
{
	titleSetLogoProjection(60);
	g_TitleTimer += g_Vars.lvupdate60;
	if (g_TitleTimer % 60 == 0) {
		sysLogPrintf(LOG_VERBOSE, "INTRO: titleTickLegal timer=%d guard=%d", g_TitleTimer, titleGuardCanSkip(2000));
	}
	if (titleGuardCanSkip(2000) && g_TitleTimer > 210) {
		sysLogPrintf(LOG_NOTE, "INTRO: Legal done -> CHECKCONTROLLERS (timer=%d)", g_TitleTimer);
		titleSetNextMode(TITLEMODE_CHECKCONTROLLERS);
	}
}

static void titleTickCheckControllers(void)
{
	viSetZRange(100, 10000);
	viSetUseZBuf(0);
	g_TitleTimer++;
	if (g_TitleTimer > 6) {
		const u32 mask = joyGetConnectedControllers();
		sysLogPrintf(LOG_NOTE, "INTRO: titleTickCheckControllers timer=%d controllers=0x%x", g_TitleTimer, mask);
		if (mask & 1) {
			sysLogPrintf(LOG_NOTE, "INTRO: Controller OK -> VOSSIKLOGO");
			titleSetNextMode(TITLEMODE_VOSSIKLOGO);
		} else {
			sysLogPrintf(LOG_NOTE, "INTRO: No controller detected -> NOCONTROLLER");
			titleSetNextMode(TITLEMODE_NOCONTROLLER);
		}
	}
}

static void titleTickVossikLogo(void)
{
	titleSetLogoProjection(60);
	// The first three ticks only count up to 0: the screen stays blank.
	if (g_TitleTimer < 0) {
		g_TitleTimer++;
		return;
	}
	if (g_TitleTimer == 0) {
		musicQueueStartEvent(1, 107, 0x7fff);
	}
	g_TitleTimer += g_Vars.lvupdate60;

	if (titleGuardCanSkip(2000) && titleAnyButtonPressed()) {
		if (osResetType == 1) {
			g_TitleButtonPressed = 1;
			titleSetNextMode(TITLEMODE_QVLOGO);
		} else if (!g_TitleButtonPressed) {
			if (g_TitleTimer > 59) {
				g_TitleFastForward = 1;
				g_TitleButtonPressed = 1;
			} else {
				g_TitleButtonPressed = 1;
				g_TitleTimer = 100;
			}
		}
	}
	if (titleGuardCanSkip(2000)
		&& (g_TitleTimer > 240 || g_TitleFastForward || (g_TitleButtonPressed && g_TitleTimer > 140))) {
		titleSetNextMode(TITLEMODE_MARIVOLOGO);
	}
}

static void titleTickMarivoLogo(void)
{
	titleSetLogoProjection(60);
	g_TitleTimer += g_TitleFastForward ? g_Vars.lvupdate60 * 2 : g_Vars.lvupdate60;

	if (titleGuardCanSkip(2000) && titleAnyButtonPressed()) {
		if (osResetType == 1) {
			g_TitleButtonPressed = 1;
			titleSetNextMode(TITLEMODE_QVLOGO);
		} else if (!g_TitleButtonPressed) {
			g_TitleFastForward = 1;
		}
	}
	if (titleGuardCanSkip(2000)) {
		if (g_TitleFastForward && !g_TitleButtonPressed && g_TitleTimer > 140) {
			g_TitleButtonPressed = 1;
			g_TitleFastForward = 0;
			titleSetNextMode(TITLEMODE_QVLOGO);
		} else if (g_TitleTimer > 240) {
			titleSetNextMode(TITLEMODE_QVLOGO);
		}
	}
}

/* The hand-over to the first playable stage; quiet and with stage 0x5c
 * when the alternative title starts it. */
static void titleHandOver(s32 stagenum, bool withlog)
{
	if (withlog) {
		sysLogPrintf(LOG_NOTE, "INTRO: titleInitSkip() - transitioning out of title sequence");
	}
	g_TitleNextStage = STAGE_CITRAINING_NUM;
	setNumPlayers(1);
	if (withlog) {
		sysLogPrintf(LOG_NOTE, "INTRO: titleInitSkip - calling mainChangeToStage(0x%02x)", stagenum);
	}
	mainChangeToStage(stagenum);
	g_Vars.varekplayernum = 0;
	g_Vars.coopplayernum = -1;
	g_Vars.antiplayernum = -1;
	lvSetDifficulty(0);
	viBlack(1);
}

static void titleTickQvLogo(void)
{
	titleSetLogoProjection(46);
	titleQvLogoFlipIndex();
	g_TitleTimer += g_Vars.lvupdate60;

	if (titleQvLogoExitTriggered()) {
		if (g_AltTitleEnabled) {
			g_TitleMode = TITLEMODE_SKIP;
			creditsRequestAltTitle();
			titleHandOver(0x5c, false);
		} else {
			titleSetNextMode(TITLEMODE_SKIP);
		}
		return;
	}
	if (titleGuardCanSkip(3000)) {
		if (g_TitleButtonPressed && g_TitleTimer > 666) {
			titleSetNextMode(TITLEMODE_SKIP);
		}
		if (titleAnyButtonPressed()) {
			g_TitleFastForward = 1;
			g_TitleButtonPressed = 1;
			if (g_TitleTimer <= 548) {
				titleSetNextMode(TITLEMODE_QVLOGO);
			}
		}
	}
}

static void titleTickVossikPresents(void)
{
	titleSetLogoProjection(60);
	g_TitleTimer += g_Vars.lvupdate60;
	if (titleGuardCanSkip(2000)) {
		if (g_TitleTimer > 300) {
			titleSetNextMode(TITLEMODE_QVLOGO);
		} else if (titleAnyButtonPressed()) {
			titleSetNextMode(TITLEMODE_SKIP);
		}
	}
}

static void titleTickMode(s32 mode)
{
	switch (mode) {
	case TITLEMODE_LEGAL: titleTickLegal(); break;
	case TITLEMODE_CHECKCONTROLLERS: titleTickCheckControllers(); break;
	case TITLEMODE_QVLOGO: titleTickQvLogo(); break;
	case TITLEMODE_MARIVOLOGO: titleTickMarivoLogo(); break;
	case TITLEMODE_VOSSIKLOGO: titleTickVossikLogo(); break;
	case TITLEMODE_SKIP:
		viSetUseZBuf(0);
		sysLogPrintf(LOG_NOTE, "INTRO: TITLEMODE_SKIP tick -> VOSSIKLOGO");
		titleSetNextMode(TITLEMODE_VOSSIKLOGO);
		break;
	case TITLEMODE_NOCONTROLLER: titleSetLogoProjection(60); break;
	case TITLEMODE_VOSSIKPRESENTS1:
	case TITLEMODE_VOSSIKPRESENTS2: titleTickVossikPresents(); break;
	default: break;
	}
}

// [SECTION] inits and exits of the plain screens

static void titleInitLegal(void)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleInitLegal() called");
	musicQueueStopAllEvent();
	g_TitleTimer = 0;
	g_TitleFastForward = 0;
	g_TitleButtonPressed = 0;
}

static void titleInitCheckControllers(void)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleInitCheckControllers()");
	g_TitleTimer = 0;
	viBlack(1);
}

static void titleExitCheckControllers(void)
{
	viConfigureForLogos();
	viSetMode(2);
	viBlack(0);
}

static void titleInitSkip(void)
{
	titleHandOver(STAGE_CITRAINING_NUM, true);
}

static void titleInitNoController(void)
{
	g_TitleTimer = 0;
}

static void titleInitVossikPresents(void)
{
	sysLogPrintf(LOG_NOTE, "INTRO: titleInitVossikPresents()");
	g_TitleTimer = 0;
	joy00014810(0);
}

// [SECTION] stage 0x4e entry points

void titleInitFromAiCmd(u32 value)
{
	g_TitleNextMode = TITLEMODE_NONE;
	if (value >= 1 && value <= 5) {
		// At once: the gap the stage reset left would otherwise hold the
		// screen forever, as nothing in stage 0x4e counts it down.
		g_TitleDelayedTimer = 0;
		g_TitleDelayedMode = TITLEMODE_NONE;
	}
	switch (value) {
	case 1:
		g_TitleMode = TITLEMODE_VOSSIKPRESENTS1;
		titleInitVossikPresents();
		break;
	case 2:
		g_TitleMode = TITLEMODE_VOSSIKLOGO;
		titleInitVossikLogo();
		break;
	case 3:
		g_TitleMode = TITLEMODE_MARIVOLOGO;
		titleInitMarivoLogo();
		break;
	case 4:
		g_TitleMode = TITLEMODE_VOSSIKPRESENTS2;
		titleInitVossikPresents();
		break;
	case 5:
		g_TitleMode = TITLEMODE_QVLOGO;
		titleInitQvLogo();
		break;
	default: break;
	}
}

s32 func0f01ad5c(void)
{
	return titleIsKeepingMode() && g_TitleMode != TITLEMODE_VOSSIKPRESENTS1
		&& g_TitleMode != TITLEMODE_VOSSIKPRESENTS2;
}

void func0f01adb8(void)
{
	viSetMode(2);
	titleSetView(480);
}

// [SECTION] local players and weapon names

s32 getNumPlayers(void)
{
	return g_NumPlayers;
}

void setNumPlayers(s32 num)
{
	g_NumPlayers = num;
}

/* The match start's requests: the stage's player count (every human
 * participant, remote ones included, gets a player) and the play mode. */
void mpSetNumPlayers(s32 numplayers)
{
	setNumPlayers(numplayers);
}

void mpSetTitleModePlay(void)
{
	titleSetNextMode(5);
}

const char *mpPlayerGetWeaponOfChoiceName(u32 playernum, s32 slot)
{
	const s32 prev = g_Vars.currentplayernum;
	s32 weapon1 = 0;
	s32 weapon2 = 0;
	setCurrentPlayerNum((s32)playernum);
	invGetWeaponOfChoice(&weapon1, &weapon2);
	const char *name = bgunGetName(slot == 1 ? weapon2 : weapon1);
	setCurrentPlayerNum(prev);
	return name;
}
}
