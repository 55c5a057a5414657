/*
 * Player options: small getters and setters over the option bits, control
 * mode and controller numbers of each player's match configuration
 * (g_PlayerConfigsArray, by configuration index), and the global subtitle,
 * screen and music-volume options. A configuration index outside the table
 * reads 0 and is not written. The screen size in force, which asks the
 * menus and the player table, is with the view code (player_view.cpp).
 */
#include "game/options.h"

#include "audio.h"
#include "bootsvc.h"
#include "system.h"

#define VOLUME_DEFAULT 20480

u8 g_InGameSubtitles = 1;
u8 g_CutsceneSubtitles = 0;
s32 g_ScreenSize = 0;
s32 g_ScreenRatio = 0;
u8 g_ScreenSplit = 0;

static u16 s_MusicVolume = VOLUME_DEFAULT;

static mpplayerconfig *s_config(s32 mpchrnum)
{
	return mpchrnum >= 0 && mpchrnum < MAX_MPPLAYERCONFIGS ? &g_PlayerConfigsArray[mpchrnum] : nullptr;
}

static s32 s_getBit(s32 mpchrnum, u16 bit)
{
	const mpplayerconfig *c = s_config(mpchrnum);
	return c && (c->options & bit) ? 1 : 0;
}

static void s_setBit(s32 mpchrnum, u16 bit, s32 enable)
{
	mpplayerconfig *c = s_config(mpchrnum);
	if (c) {
		c->options = enable ? (u16)(c->options | bit) : (u16)(c->options & ~bit);
	}
}

#define OPTION_BIT(Name, bit) \
	extern "C" s32 optionsGet##Name(s32 mpchrnum) \
	{ \
		return s_getBit(mpchrnum, bit); \
	} \
	extern "C" void optionsSet##Name(s32 mpchrnum, s32 enable) \
	{ \
		s_setBit(mpchrnum, bit, enable); \
	}

OPTION_BIT(ForwardPitch, OPTION_FORWARDPITCH)
OPTION_BIT(LookAhead, OPTION_LOOKAHEAD)
OPTION_BIT(SightOnScreen, OPTION_SIGHTONSCREEN)
OPTION_BIT(AutoAim, OPTION_AUTOAIM)
OPTION_BIT(AimControl, OPTION_AIMCONTROL)
OPTION_BIT(AmmoOnScreen, OPTION_AMMOONSCREEN)
OPTION_BIT(ShowGunFunction, OPTION_SHOWGUNFUNCTION)
OPTION_BIT(HeadRoll, OPTION_HEADROLL)
OPTION_BIT(AlwaysShowTarget, OPTION_ALWAYSSHOWTARGET)
OPTION_BIT(ShowZoomRange, OPTION_SHOWZOOMRANGE)
OPTION_BIT(Paintball, OPTION_PAINTBALL)
OPTION_BIT(ShowMissionTime, OPTION_SHOWMISSIONTIME)

extern "C" s32 optionsGetControlMode(s32 mpchrnum)
{
	const mpplayerconfig *c = s_config(mpchrnum);
	return c ? c->controlmode : 0;
}

extern "C" void optionsSetControlMode(s32 mpchrnum, s32 mode)
{
	mpplayerconfig *c = s_config(mpchrnum);
	if (c) {
		c->controlmode = (u8)mode;
	}
}

extern "C" s32 optionsGetContpadNum1(s32 mpchrnum)
{
	const mpplayerconfig *c = s_config(mpchrnum);
	return c ? c->contpad1 : 0;
}

extern "C" s32 optionsGetContpadNum2(s32 mpchrnum)
{
	const mpplayerconfig *c = s_config(mpchrnum);
	return c ? c->contpad2 : 0;
}

extern "C" s32 optionsGetInGameSubtitles(void)
{
	return g_InGameSubtitles;
}

extern "C" void optionsSetInGameSubtitles(s32 enable)
{
	g_InGameSubtitles = (u8)enable;
}

extern "C" s32 optionsGetCutsceneSubtitles(void)
{
	return g_CutsceneSubtitles;
}

extern "C" void optionsSetCutsceneSubtitles(s32 enable)
{
	g_CutsceneSubtitles = (u8)enable;
}

extern "C" s32 optionsGetScreenSize(void)
{
	return g_ScreenSize;
}

extern "C" void optionsSetScreenSize(s32 size)
{
	g_ScreenSize = size;
}

extern "C" u8 optionsGetScreenSplit(void)
{
	return g_ScreenSplit;
}

extern "C" void optionsSetScreenSplit(u8 split)
{
	g_ScreenSplit = split;
}

extern "C" s32 optionsGetScreenRatio(void)
{
	return g_ScreenRatio;
}

/* One ratio only: whatever a dialog offers, 0 is stored. */
extern "C" void optionsSetScreenRatio(s32 ratio)
{
	(void)ratio;
	g_ScreenRatio = 0;
}

extern "C" u16 optionsGetMusicVolume(void)
{
	return s_MusicVolume;
}

extern "C" void optionsSetMusicVolume(u16 volume)
{
	// Logged every time, so a run shows who set which volume (the dedicated server mutes it).
	sysLogPrintf(LOG_VERBOSE, "OPTIONS: music volume %u", (u32)volume);
	s_MusicVolume = volume;
	musicSetVolume(volume);
}
