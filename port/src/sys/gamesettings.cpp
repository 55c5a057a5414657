/*
 * Game-wide settings. gameConfigInit runs as a static constructor, so the
 * keys exist, bound to their variables, before "$S/qv.ini" is read; the
 * variables' initial values are the defaults. gameInit derives the heap
 * size, the zoom multipliers and the HUD margins once the file was read.
 */
#include "gamesettings.h"

#include "config.h"
#include "strutil.h"

// Binds settings to plain globals by handing each variable's address to the config registry, so
// other code reads the variable itself and needs no lookup. Values that must be computed from a
// setting are worked out in gameInit; run before the file is read, it would work from the
// defaults.
s32 g_OsMemSizeMb = 64;
s32 g_HudCenter = 0;
s32 g_MenuMouseControl = 1;
f32 g_ViShakeIntensityMult = 1.0f;
s32 g_TickRateDiv = 1;
s32 g_TickExtraSleep = 1;
s32 g_SkipIntro = 0;
s32 g_MusicDisableMpDeath = 0;
s32 g_BgunAxMuzzleFlashes = 0;
s32 g_JumpLoggingEnabled = 0;
s32 g_InteractCastDebugDraw = 0;
// Not registered as keys: gameInit overwrites this pair when g_HudCenter is 1 or 2, and these
// values stand for 0.
s32 g_HudAlignModeL = 16;
s32 g_HudAlignModeR = 32;

#define EXTCFG_DEFAULT                                                                             \
	{ .fovy = 60.0f, .fovzoommult = 1.0f, .fovzoom = 1, .mouseaimmode = 0, .mouseaimspeedx = 0.7f, \
	  .mouseaimspeedy = 0.7f, .radialmenuspeed = 4.0f, .crosshairsway = 1.0f, .crouchmode = 3,     \
	  .extcontrols = 1, .crosshaircolour = 0x00FF0028, .crosshairsize = 2, .crosshairhealth = 0,   \
	  .usereloads = 0, .jumpheight = 0.0f }

// Eight initialisers are spelled out because an entry left out would be zeroed, not given the
// defaults. Only the first four entries have config keys.
extplayerconfig g_PlayerExtCfg[MAX_EXT_PLAYERS] = {
	EXTCFG_DEFAULT, EXTCFG_DEFAULT, EXTCFG_DEFAULT, EXTCFG_DEFAULT,
	EXTCFG_DEFAULT, EXTCFG_DEFAULT, EXTCFG_DEFAULT, EXTCFG_DEFAULT,
};

// Runs before main. The variables have constant initialisers, so they already hold their defaults
// here.
__attribute__((constructor)) void gameConfigInit(void)
{
	configRegisterInt("Game.MemorySize", &g_OsMemSizeMb, 64, 2048);
	configRegisterInt("Game.CenterHUD", &g_HudCenter, 0, 2);
	configRegisterInt("Game.MenuMouseControl", &g_MenuMouseControl, 0, 1);
	configRegisterFloat("Game.ScreenShakeIntensity", &g_ViShakeIntensityMult, 0.0f, 10.0f);
	configRegisterInt("Game.TickRateDivisor", &g_TickRateDiv, 0, 10);
	configRegisterInt("Game.ExtraSleep", &g_TickExtraSleep, 0, 1);
	configRegisterInt("Game.SkipIntro", &g_SkipIntro, 0, 1);
	configRegisterInt("Game.DisableMpDeathMusic", &g_MusicDisableMpDeath, 0, 1);
	configRegisterInt("Game.AXMuzzleFlashes", &g_BgunAxMuzzleFlashes, 0, 1);
	configRegisterInt("Debug.JumpLogging", &g_JumpLoggingEnabled, 0, 1);
	configRegisterInt("Debug.InteractCastDebugDraw", &g_InteractCastDebugDraw, 0, 1);

	// Key names count from 1 and the array from 0: "Game.Player1.FovY" is bound to
	// g_PlayerExtCfg[0].
	for (s32 n = 1; n <= 4; n++) {
		extplayerconfig *c = &g_PlayerExtCfg[n - 1];
		configRegisterFloat(strFmt("Game.Player%d.FovY", n), &c->fovy, 5.0f, 175.0f);
		configRegisterInt(strFmt("Game.Player%d.FovAffectsZoom", n), &c->fovzoom, 0, 1);
		configRegisterInt(strFmt("Game.Player%d.MouseAimMode", n), &c->mouseaimmode, 0, 1);
		configRegisterFloat(strFmt("Game.Player%d.MouseAimSpeedX", n), &c->mouseaimspeedx, 0.0f, 10.0f);
		configRegisterFloat(strFmt("Game.Player%d.MouseAimSpeedY", n), &c->mouseaimspeedy, 0.0f, 10.0f);
		configRegisterFloat(strFmt("Game.Player%d.RadialMenuSpeed", n), &c->radialmenuspeed, 0.0f, 10.0f);
		configRegisterFloat(strFmt("Game.Player%d.CrosshairSway", n), &c->crosshairsway, 0.0f, 10.0f);
		configRegisterInt(strFmt("Game.Player%d.CrouchMode", n), &c->crouchmode, 0, 3);
		configRegisterInt(strFmt("Game.Player%d.ExtendedControls", n), &c->extcontrols, 0, 1);
		// Registered as unsigned because the upper bound 0xFFFFFFFF does not fit a signed 32-bit
		// integer.
		configRegisterUInt(strFmt("Game.Player%d.CrosshairColour", n), &c->crosshaircolour, 0, 0xFFFFFFFFu);
		configRegisterUInt(strFmt("Game.Player%d.CrosshairSize", n), &c->crosshairsize, 0, 4);
		configRegisterInt(strFmt("Game.Player%d.CrosshairHealth", n), &c->crosshairhealth, 0, 2);
		configRegisterInt(strFmt("Game.Player%d.UseKeyReloads", n), &c->usereloads, 0, 0);
		configRegisterFloat(strFmt("Game.Player%d.JumpHeight", n), &c->jumpheight, 0.0f, 20.0f);
	}
}

void gameInit(void)
{
	// The cast comes before the multiplication: the maximum of 2048 gives 2147483648 bytes, which
	// overflows s32 but fits u32.
	osMemSize = (u32)g_OsMemSizeMb * 1048576u;

	for (s32 i = 0; i < 4; i++) {
		extplayerconfig *c = &g_PlayerExtCfg[i];
		// Relative to the default 60 degrees: a fovy of 90 gives 1.5. With fovzoom off the
		// multiplier stays 1.
		c->fovzoommult = c->fovzoom ? c->fovy / 60.0f : 1.0f;
	}

	// Mode 1 gives both sides the same value; mode 2 keeps them distinct.
	if (g_HudCenter == 1) {
		g_HudAlignModeL = 48;
		g_HudAlignModeR = 48;
	} else if (g_HudCenter == 2) {
		g_HudAlignModeL = 80;
		g_HudAlignModeR = 96;
	}
}
