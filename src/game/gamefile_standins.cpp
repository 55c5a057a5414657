/*
 * Weak stand-ins for what the solo game file reads and writes of modules not
 * built yet (declared in game/gamefile_svc.h): the per-slot player options,
 * the global display and subtitle options, the resolution mode, challenge
 * completions, the firing range's found weapons, the cheats and the file
 * manager's refresh flags. They keep what they are given, so settings make
 * the round trip through a saved file; each goes when its owner brings the
 * real one. The sound module's volume and mode have null forms here for
 * executables without the audio library.
 */
#include <string.h>

#include "game/gamefile_svc.h"
#include "standin.h"

#define QV_WEAK __attribute__((weak))

namespace {

enum {
	OPT_FORWARDPITCH,
	OPT_AUTOAIM,
	OPT_AIMCONTROL,
	OPT_SIGHTONSCREEN,
	OPT_LOOKAHEAD,
	OPT_AMMOONSCREEN,
	OPT_HEADROLL,
	OPT_SHOWGUNFUNCTION,
	OPT_ALWAYSSHOWTARGET,
	OPT_SHOWZOOMRANGE,
	OPT_SHOWMISSIONTIME,
	OPT_PAINTBALL,
};

struct {
	u32 bits[OPTION_SLOTS];
	s32 controlmode[OPTION_SLOTS];
	s32 ingamesubtitles, cutscenesubtitles, screenratio, screensize;
	u8 screensplit;
	u8 challenges[30][4];
	u64 weaponsfound;
} s_Live;

bool s_slotOk(s32 slot)
{
	return slot >= 0 && slot < OPTION_SLOTS;
}

s32 s_get(s32 slot, s32 opt)
{
	return s_slotOk(slot) ? (s32)((s_Live.bits[slot] >> opt) & 1) : 0;
}

void s_set(s32 slot, s32 opt, s32 enable)
{
	if (s_slotOk(slot)) {
		s_Live.bits[slot] = enable ? s_Live.bits[slot] | (1u << opt) : s_Live.bits[slot] & ~(1u << opt);
	}
}

} // namespace

#define SLOT_OPTION(Name, opt) \
	QV_WEAK s32 optionsGet##Name(s32 slot) \
	{ \
		STANDIN(); \
		return s_get(slot, opt); \
	} \
	QV_WEAK void optionsSet##Name(s32 slot, s32 enable) \
	{ \
		STANDIN(); \
		s_set(slot, opt, enable); \
	}

SLOT_OPTION(ForwardPitch, OPT_FORWARDPITCH)
SLOT_OPTION(AutoAim, OPT_AUTOAIM)
SLOT_OPTION(AimControl, OPT_AIMCONTROL)
SLOT_OPTION(SightOnScreen, OPT_SIGHTONSCREEN)
SLOT_OPTION(LookAhead, OPT_LOOKAHEAD)
SLOT_OPTION(AmmoOnScreen, OPT_AMMOONSCREEN)
SLOT_OPTION(HeadRoll, OPT_HEADROLL)
SLOT_OPTION(ShowGunFunction, OPT_SHOWGUNFUNCTION)
SLOT_OPTION(AlwaysShowTarget, OPT_ALWAYSSHOWTARGET)
SLOT_OPTION(ShowZoomRange, OPT_SHOWZOOMRANGE)
SLOT_OPTION(ShowMissionTime, OPT_SHOWMISSIONTIME)
SLOT_OPTION(Paintball, OPT_PAINTBALL)

QV_WEAK s32 optionsGetControlMode(s32 slot)
{
	STANDIN();
	return s_slotOk(slot) ? s_Live.controlmode[slot] : 0;
}

QV_WEAK void optionsSetControlMode(s32 slot, s32 mode)
{
	STANDIN();
	if (s_slotOk(slot)) {
		s_Live.controlmode[slot] = mode;
	}
}

#define GLOBAL_OPTION(Name, type, field) \
	QV_WEAK type optionsGet##Name(void) \
	{ \
		STANDIN(); \
		return s_Live.field; \
	} \
	QV_WEAK void optionsSet##Name(type value) \
	{ \
		STANDIN(); \
		s_Live.field = value; \
	}

GLOBAL_OPTION(InGameSubtitles, s32, ingamesubtitles)
GLOBAL_OPTION(CutsceneSubtitles, s32, cutscenesubtitles)
GLOBAL_OPTION(ScreenRatio, s32, screenratio)
GLOBAL_OPTION(ScreenSize, s32, screensize)

QV_WEAK void optionsSetScreenSplit(u8 split)
{
	STANDIN();
	s_Live.screensplit = split;
}

/* STANDIN: no video mode switch exists yet; the game file keeps the high-resolution choice here. */
QV_WEAK s32 g_ViRes;
QV_WEAK u8 var80075bd0[4];

// Null forms of the sound module's settings for executables without the audio library.
QV_WEAK u16 g_SfxVolume = 32767;
QV_WEAK s32 g_SoundMode = 1;

QV_WEAK void sndSetSoundMode(s32 mode)
{
	g_SoundMode = mode;
}

QV_WEAK void challengeSetCompletedByAnyPlayerWithNumPlayers(s32 challenge, s32 numplayers, s32 completed)
{
	STANDIN();
	if (challenge >= 0 && challenge < 30 && numplayers >= 1 && numplayers <= 4) {
		s_Live.challenges[challenge][numplayers - 1] = completed ? 1 : 0;
	}
}

QV_WEAK s32 challengeIsCompletedByAnyPlayerWithNumPlayers(s32 challenge, s32 numplayers)
{
	STANDIN();
	if (challenge >= 0 && challenge < 30 && numplayers >= 1 && numplayers <= 4) {
		return s_Live.challenges[challenge][numplayers - 1];
	}
	return 0;
}

QV_WEAK void challengeDetermineUnlockedFeatures(void)
{
	STANDIN();
}

QV_WEAK void frSetWeaponFound(s32 weapon)
{
	STANDIN();
	if (weapon >= 0 && weapon < 64) {
		s_Live.weaponsfound |= 1ull << weapon;
	}
}

QV_WEAK s32 frIsWeaponFound(s32 weapon)
{
	STANDIN();
	return weapon >= 0 && weapon < 64 ? (s32)((s_Live.weaponsfound >> weapon) & 1) : 0;
}

QV_WEAK void cheatsInit(void)
{
	STANDIN();
}
