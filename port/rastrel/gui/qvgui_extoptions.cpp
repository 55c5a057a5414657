/*
 * "Extended Options": the desktop-only options as console dialog tables and
 * their handlers.
 *
 * The tables are plain console definitions; a renderer asks each item's
 * handler for its state and reports the user's changes (codes: 1 option
 * count, 3 option text, 6 set, 7 selected option, 8 checkbox, 9 slider
 * value, 10 slider text, 12 disabled, 22 colour, 24 hidden; any other code
 * does nothing). Sliders carry their range in the item's third parameter
 * and scale to the setting as each handler states; reading rounds to the
 * nearest step.
 *
 * Player choice: the controller, game-options and bindings entries first
 * push "Select Player"; choosing a player sets g_ExtMenuPlayer, writes its
 * digit into the next dialog's title (the eighth character of "Player 1 ...")
 * and pushes that dialog. Every per-player handler reads that player's entry
 * of g_PlayerExtCfg, its controller slot and its bindings.
 *
 * Bindings: each of the 19 rows lists the action's gameplay bindings that
 * fit the player's device (pad keys for a player with an assigned
 * controller, the other keys otherwise). Choosing one opens the bind-key
 * dialog, whose key capture is polled every frame it is on top: Escape
 * leaves without binding, Delete clears the slot, any other key is bound.
 *
 * Index:
 *   [SECTION] state and small helpers
 *   [SECTION] player choice
 *   [SECTION] video, audio and HUD
 *   [SECTION] mouse
 *   [SECTION] controller
 *   [SECTION] game options
 *   [SECTION] bindings
 *   [SECTION] dialog tables
 *   [SECTION] registration
 */
#include "qvgui_extoptions.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "game/camera.h"
#include "game/menuitem.h"
#include "game/tex.h"
#include "gamesettings.h"
#include "input.h"
#include "lib/joy.h"
#include "qvgui_hotswap.h"
#include "qvgui_typeddialog.h"
#include "video.h"
#include "virtkey.h"

// [SECTION] state and small helpers

extern "C" {
// Index of the player whose settings the per-player handlers edit. menuhandlerSelectPlayer writes
// it and s_player reads it; it keeps its value after the dialogs close, until another player is
// chosen.
s32 g_ExtMenuPlayer = 0;
// The dialog waiting behind "Select Player". s_openForPlayer sets it before pushing the choice,
// and menuhandlerSelectPlayer pushes it afterwards; null means nothing is waiting, and then
// choosing a player opens nothing.
struct menudialogdef *g_ExtNextDialog = nullptr;
// The action and trigger slot that the next captured key goes to. menuhandlerBind fills both
// before it pushes the bind-key dialog, and menuhandlerDoBind reads them when a key arrives, often
// many frames later.
InputAction g_BindAction = ACTION_FIRE_PRIMARY;
s32 g_BindIndex = 0;

// A row is addressed by its position here: BIND_ROW(n) in s_BindsItems shows entry n, so both
// lists must change together, along with EXT_NUM_BINDS. The action decides what is bound and the
// two texts are labels for it, which need not resemble its name: ACTION_DPAD_DOWN is listed as
// "Radial Menu".
const menubind menuBinds[EXT_NUM_BINDS] = {
	{ ACTION_FIRE_PRIMARY, "Fire\n", "Tovan Z Trigger\n" },
	{ ACTION_FIRE_MODE, "Fire Mode\n", "Tovan L Trigger\n" },
	{ ACTION_FIRE_SECONDARY, "Aim Mode\n", "Tovan R Trigger\n" },
	{ ACTION_USE, "Use / Accept\n", "Tovan A Button\n" },
	{ ACTION_CANCEL_USE, "Use / Cancel\n", "Tovan B Button\n" },
	{ ACTION_PAUSE, "Pause Menu\n", "Tovan Start\n" },
	{ ACTION_DPAD_UP, "D-Pad Up\n", "Tovan D-Pad Up\n" },
	{ ACTION_DPAD_RIGHT, "D-Pad Right\n", "Tovan D-Pad Right\n" },
	{ ACTION_WEAPON_PREV, "Prev Weapon\n", "Tovan D-Pad Left\n" },
	{ ACTION_DPAD_DOWN, "Radial Menu\n", "Tovan D-Pad Down\n" },
	{ ACTION_MOVE_FORWARD, "Forward\n", "Tovan C-Up\n" },
	{ ACTION_MOVE_BACKWARD, "Backward\n", "Tovan C-Down\n" },
	{ ACTION_MOVE_RIGHT, "Strafe Right\n", "Tovan C-Right\n" },
	{ ACTION_MOVE_LEFT, "Strafe Left\n", "Tovan C-Left\n" },
	{ ACTION_RELOAD, "Reload\n", "Tovan Ext X\n" },
	{ ACTION_WEAPON_NEXT, "Next Weapon\n", "Tovan Ext Y\n" },
	{ ACTION_SPRINT, "Sprint\n", "Tovan Ext 8000\n" },
	{ ACTION_JUMP, "Jump\n", "Tovan Ext 4000\n" },
	{ ACTION_CROUCH, "Crouch\n", "Tovan Ext 2000\n" },
};
}

/* The per-player titles: writable, their eighth character is the player digit. */
static char s_TitleController[] = "Player 1 Controller Options";
static char s_TitleGame[] = "Player 1 Game Options";
static char s_TitleBinds[] = "Player 1 Bindings";
// Counted from zero: "Player " takes indices 0 to 6, so the digit is at 7. A title added to
// s_titleOf must begin with the same seven characters, or the digit overwrites something else.
#define TITLE_DIGIT 7

/* The bind-key dialog's first line: the action being bound. */
static char s_BindKeyLabel[64] = "";
// Keeps qvguiMenuExtOptionsRegister from registering the renderer twice.
static bool s_Registered = false;

namespace {

// Falls back to player 0 when g_ExtMenuPlayer is outside 0..3, because the result indexes
// g_PlayerExtCfg and is passed on as the controller slot.
s32 s_player(void)
{
	return g_ExtMenuPlayer >= 0 && g_ExtMenuPlayer < 4 ? g_ExtMenuPlayer : 0;
}

// Points into the global settings, so a write through it takes effect at once. The setter lambdas
// call it again instead of capturing the pointer, since a lambda with captures would not convert
// to the plain function pointer the helpers take.
extplayerconfig *s_cfg(void)
{
	return &g_PlayerExtCfg[s_player()];
}

// Rounds to the nearest whole number, halves away from zero. Sliders need this because a stored
// step such as v / 10.0f may multiply back to slightly less than v, and truncation would then show
// the slider one step too low.
s32 s_round(f32 v)
{
	return (s32)lroundf(v);
}

// The option index the renderer is asking about or has chosen. The list handlers read it before
// they look at the operation, so data must not be null even for operations that ignore it; the
// value has a meaning just for the option text and set operations.
s32 s_index(const handlerdata *data)
{
	return data->list.values32;
}

// The state goes back as the return value, not through data as the lists and sliders do. Both
// directions reduce the value to 0 or 1, so a setter never sees another number.
MenuItemHandlerResult s_checkbox(s32 op, handlerdata *data, s32 current, void (*set)(s32))
{
	if (op == MENUOP_GET) {
		return current ? 1 : 0;
	}
	if (op == MENUOP_SET) {
		set(data->checkbox.value ? 1 : 0);
	}
	return 0;
}

/* A list of fixed texts: 1 count, 3 text (none past the end), 7 current, 6 set (indices past the end ignored). */
MenuItemHandlerResult s_list(s32 op, handlerdata *data, const char *const *texts, s32 count, s32 current,
	void (*set)(s32))
{
	const s32 i = s_index(data);
	switch (op) {
	case MENUOP_GETOPTIONCOUNT: data->dropdown.value = (uintptr_t)count; break;
	// The text pointer travels in the integer result, and 0 stands for no text. The strings must
	// therefore outlive the call, which is why the callers keep their arrays static.
	case MENUOP_GETOPTIONTEXT: return i >= 0 && i < count ? (MenuItemHandlerResult)texts[i] : 0;
	// A stored setting outside the list, for instance from an edited configuration, is shown as
	// the first entry; the setting itself stays as it is until the user chooses something.
	case MENUOP_GETSELECTEDINDEX: data->dropdown.value = (uintptr_t)(current >= 0 && current < count ? current : 0); break;
	case MENUOP_SET:
		if (i >= 0 && i < count) {
			set(i);
		}
		break;
	default: break;
	}
	return 0;
}

/* A slider 0..max: 9 current, 6 set (clamped to the range). */
MenuItemHandlerResult s_slider(s32 op, handlerdata *data, s32 max, s32 current, void (*set)(s32))
{
	if (op == MENUOP_GETSLIDER) {
		data->slider.value = (u32)(current < 0 ? 0 : current > max ? max : current);
	} else if (op == MENUOP_SET) {
		// The slider field is unsigned. Read as signed, a wrapped negative such as 0xffffffff
		// becomes -1 and clamps to 0 instead of jumping to the maximum.
		const s32 v = (s32)data->slider.value;
		set(v < 0 ? 0 : v > max ? max : v);
	}
	return 0;
}

// The label buffer belongs to the caller and is taken to hold 16 bytes, terminator included;
// longer text is cut. A null label is skipped, so a caller that wants no text may pass none.
void s_sliderText(handlerdata *data, const char *fmt, f64 value)
{
	if (data->slider.label) {
		snprintf(data->slider.label, 16, fmt, value);
	}
}

/* The mouse speed scale (value / 100, shown with two decimals); reading clamps to 0..10. */
MenuItemHandlerResult s_speed(s32 op, handlerdata *data, f32 current, void (*set)(f32))
{
	switch (op) {
	case MENUOP_GETSLIDER:
		// Worked values: a speed of 1.25 reads as 125, and 12.0 reads as 1000, the top of the
		// range. The bounds are tested before the multiplication, so a huge setting cannot
		// overflow the conversion to an integer.
		data->slider.value = (u32)(current < 0.0f ? 0 : current > 10.0f ? 1000 : s_round(current * 100.0f));
		break;
	case MENUOP_SET: {
		// Setting reverses the scale: 125 stores 1.25, and anything above 1000 stores 10.0.
		const s32 v = (s32)data->slider.value;
		set((f32)(v < 0 ? 0 : v > 1000 ? 1000 : v) / 100.0f);
		break;
	}
	case MENUOP_GETSLIDERLABEL: s_sliderText(data, "%.2f", (f64)(s32)data->slider.value / 100.0); break;
	default: break;
	}
	return 0;
}

} // namespace

// [SECTION] player choice

namespace {

// Finds the writable title by the dialog's address. A null result means the dialog's title carries
// no player digit, and the caller then leaves it alone; a new per-player dialog needs an entry
// here to show the right number.
char *s_titleOf(const menudialogdef *def)
{
	if (def == &g_ExtendedControllerMenuDialog) {
		return s_TitleController;
	}
	if (def == &g_ExtPlayerGameOptionsMenuDialog) {
		return s_TitleGame;
	}
	if (def == &g_ExtendedBindsMenuDialog) {
		return s_TitleBinds;
	}
	return nullptr;
}

// First half of the player choice: it remembers the target and pushes the selection dialog. The
// target has to be stored first, because menuhandlerSelectPlayer has no other way to learn where
// to go.
MenuItemHandlerResult s_openForPlayer(s32 op, menudialogdef *next)
{
	if (op == MENUOP_SET) {
		g_ExtNextDialog = next;
		menuPushDialog(&g_ExtendedSelectPlayerMenuDialog);
	}
	return 0;
}

} // namespace

extern "C" {

MenuItemHandlerResult menuhandlerOpenControllerMenu(s32 op, struct menuitem *, union handlerdata *)
{
	return s_openForPlayer(op, &g_ExtendedControllerMenuDialog);
}

MenuItemHandlerResult menuhandlerOpenGameMenu(s32 op, struct menuitem *, union handlerdata *)
{
	return s_openForPlayer(op, &g_ExtPlayerGameOptionsMenuDialog);
}

MenuItemHandlerResult menuhandlerOpenBindsMenu(s32 op, struct menuitem *, union handlerdata *)
{
	return s_openForPlayer(op, &g_ExtendedBindsMenuDialog);
}

MenuItemHandlerResult menuhandlerSelectPlayer(s32 op, struct menuitem *item, union handlerdata *)
{
	if (op != MENUOP_SET || !item) {
		return 0;
	}
	// The item's first parameter is the player's position, set in s_SelectPlayerItems; a value of
	// 4 or more falls back to the first player.
	const s32 position = item->param < 4 ? item->param : 0;
	g_ExtMenuPlayer = position;
	// The digit is written before the dialog is pushed, so the dialog already opens under the
	// right title. Position 2 gives '1' + 2, which is '3'.
	if (char *title = s_titleOf(g_ExtNextDialog)) {
		title[TITLE_DIGIT] = (char)('1' + position);
	}
	if (g_ExtNextDialog) {
		menuPushDialog(g_ExtNextDialog);
	}
	return 0;
}

// [SECTION] video, audio and HUD

MenuItemHandlerResult menuhandlerFullScreen(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, videoGetFullscreen(), videoSetFullscreen);
}

MenuItemHandlerResult menuhandlerCenterWindow(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, videoGetCenterWindow(), videoSetCenterWindow);
}

MenuItemHandlerResult menuhandlerDisplayFPS(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, videoGetDisplayFPS(), videoSetDisplayFPS);
}

MenuItemHandlerResult menuhandlerTexDetail(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, videoGetDetailTextures(), videoSetDetailTextures);
}

MenuItemHandlerResult menuhandlerTexFilter2D(s32 op, struct menuitem *, union handlerdata *data)
{
	// Two places hold this setting: the video layer and g_TexFilter2D, which stores a flag value
	// instead of 0 or 1. Both are written together; changing one alone would leave them in
	// disagreement.
	return s_checkbox(op, data, videoGetTextureFilter2D(), [](s32 on) {
		videoSetTextureFilter2D(on);
		g_TexFilter2D = on ? 0x2000 : 0;
	});
}

MenuItemHandlerResult menuhandlerFullScreenMode(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "Borderless", "Exclusive" };
	// A nonzero mode counts as "Exclusive", and the chosen index is passed on unchanged, so the
	// order of the two texts is the meaning of the stored value.
	return s_list(op, data, k, 2, videoGetFullscreenMode() ? 1 : 0, videoSetFullscreenMode);
}

MenuItemHandlerResult menuhandlerResolution(s32 op, struct menuitem *, union handlerdata *data)
{
	// One shared buffer for the option texts: each request overwrites the previous one, so a
	// caller must draw or copy the text before asking for the next option.
	static char text[32];
	const s32 count = videoGetNumDisplayModes();
	const s32 i = s_index(data);
	switch (op) {
	case MENUOP_GETOPTIONCOUNT: data->dropdown.value = (uintptr_t)(count > 0 ? count : 0); break;
	case MENUOP_GETOPTIONTEXT: {
		displaymode mode = {};
		// The index is checked before the video layer is asked, and a refused mode gives no text.
		// The mode list is read anew on each call, so an index kept from an earlier, longer list
		// may no longer be valid.
		if (i < 0 || i >= count || !videoGetDisplayMode(&mode, i)) {
			return 0;
		}
		// A mode of zero by zero is a placeholder entry without a size of its own, hence a word
		// instead of "0x0".
		if (mode.width == 0 && mode.height == 0) {
			snprintf(text, sizeof(text), "Custom");
		} else {
			snprintf(text, sizeof(text), "%dx%d", mode.width, mode.height);
		}
		return (MenuItemHandlerResult)text;
	}
	case MENUOP_GETSELECTEDINDEX: {
		const s32 cur = videoGetDisplayModeIndex();
		data->dropdown.value = (uintptr_t)(cur >= 0 && cur < count ? cur : 0);
		break;
	}
	case MENUOP_SET:
		if (i >= 0 && i < count) {
			videoSetDisplayMode(i);
		}
		break;
	// The list is greyed out in borderless full screen, that is, with full screen on and the mode
	// at 0. It stays usable in a window and in exclusive full screen.
	case MENUOP_CHECKDISABLED: return videoGetFullscreen() && !videoGetFullscreenMode() ? 1 : 0;
	default: break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerMSAA(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "Off", "2x (MSAA)", "4x (MSAA)", "8x (MSAA)", "16x (MSAA)" };
	const s32 samples = videoGetMSAA();
	// Maps a sample count to the list index, rounding down between entries: 4 gives 2, 6 also
	// gives 2, and 16 or more gives 4. The setter goes back with 1 << index, so index 2 asks for 4
	// samples and index 0 for 1, which reads back as "Off".
	const s32 current = samples < 2 ? 0 : samples < 4 ? 1 : samples < 8 ? 2 : samples < 16 ? 3 : 4;
	return s_list(op, data, k, 5, current, [](s32 index) { videoSetMSAA(1 << index); });
}

MenuItemHandlerResult menuhandlerVsync(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "Adaptive", "Off", "On" };
	static char text[24];
	const s32 i = s_index(data);
	switch (op) {
	// Ten options stand for the intervals -1 to 8, so the index is always the interval plus one: 0
	// is adaptive (-1), 1 is off (0), 2 is on (1).
	case MENUOP_GETOPTIONCOUNT: data->dropdown.value = 10; break;
	case MENUOP_GETOPTIONTEXT:
		if (i >= 0 && i < 3) {
			return (MenuItemHandlerResult)k[i];
		}
		if (i >= 3 && i < 10) {
			// From index 3 on the text is built: index 3 reads "On (2 frames)" and index 9 "On (8
			// frames)". The buffer is shared, so the text lasts until the next such request.
			snprintf(text, sizeof(text), "On (%d frames)", i - 1);
			return (MenuItemHandlerResult)text;
		}
		return 0;
	case MENUOP_SET:
		if (i < 0 || i >= 10) {
			break;
		}
		videoSetVsync(i - 1);
		// The driver may refuse a swap interval: report what the layer kept.
		data->dropdown.value = (uintptr_t)(videoGetVsync() + 1);
		break;
	case MENUOP_GETSELECTEDINDEX: {
		const s32 cur = videoGetVsync() + 1;
		// An interval beyond the list is shown as the first entry, which keeps the index within
		// the ten options.
		data->dropdown.value = (uintptr_t)(cur >= 0 && cur < 10 ? cur : 0);
		break;
	}
	default: break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerFramerateLimit(s32 op, struct menuitem *, union handlerdata *data)
{
	if (op == MENUOP_GETSLIDERLABEL) {
		// The label is made from the slider's own value, not from the stored limit, so it follows
		// the knob while the user drags it. Zero means no limit.
		const s32 v = (s32)data->slider.value;
		if (data->slider.label) {
			if (v == 0) {
				snprintf(data->slider.label, 16, "Off");
			} else {
				snprintf(data->slider.label, 16, "%d FPS", v);
			}
		}
		return 0;
	}
	return s_slider(op, data, 240, videoGetFramerateLimit(), videoSetFramerateLimit);
}

MenuItemHandlerResult menuhandlerUncapTickrate(s32 op, struct menuitem *, union handlerdata *data)
{
	// The box is the inverse of the divisor: checked stores 0 and unchecked stores 1. A divisor
	// other than 0 shows as unchecked, and clearing the box replaces it with 1.
	return s_checkbox(op, data, g_TickRateDiv == 0, [](s32 on) { g_TickRateDiv = on ? 0 : 1; });
}

MenuItemHandlerResult menuhandlerTexFilter(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "Nearest", "Bilinear", "Three Point" };
	return s_list(op, data, k, 3, videoGetTextureFilter(), [](s32 i) { videoSetTextureFilter((u32)i); });
}

MenuItemHandlerResult menuhandlerCenterHUD(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "None", "4:3", "Wide" };
	// A choice sets three globals that belong together: the mode and the left and right align
	// values. Index 1, for example, stores 1, 48 and 48. s_list has already checked the index, so
	// it stays inside the three rows.
	return s_list(op, data, k, 3, g_HudCenter, [](s32 i) {
		static const s32 margins[3][2] = { { 16, 32 }, { 48, 48 }, { 80, 96 } };
		g_HudCenter = i;
		g_HudAlignModeL = margins[i][0];
		g_HudAlignModeR = margins[i][1];
	});
}

MenuItemHandlerResult menuhandlerAxMuzzleFlashes(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, g_BgunAxMuzzleFlashes, [](s32 on) { g_BgunAxMuzzleFlashes = on; });
}

MenuItemHandlerResult menuhandlerScreenShake(s32 op, struct menuitem *, union handlerdata *data)
{
	// The multiplier is kept in tenths on the slider: 1.0 shows as 10, and the top position 20
	// stores 2.0.
	return s_slider(op, data, 20, s_round(g_ViShakeIntensityMult * 10.0f),
		[](s32 v) { g_ViShakeIntensityMult = (f32)v / 10.0f; });
}

MenuItemHandlerResult menuhandlerDisableMpDeathMusic(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, g_MusicDisableMpDeath, [](s32 on) { g_MusicDisableMpDeath = on; });
}

// [SECTION] mouse

MenuItemHandlerResult menuhandlerMouseEnabled(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, inputMouseIsEnabled(), inputMouseEnable);
}

MenuItemHandlerResult menuhandlerMouseAimLock(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, s_cfg()->mouseaimmode, [](s32 on) { s_cfg()->mouseaimmode = on; });
}

MenuItemHandlerResult menuhandlerMouseLockMode(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "Always Off", "Always On", "Auto" };
	return s_list(op, data, k, 3, inputGetMouseLockMode(), inputSetMouseLockMode);
}

MenuItemHandlerResult menuhandlerMenuMouseControl(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, g_MenuMouseControl, [](s32 on) {
		g_MenuMouseControl = on;
		// Turning the option off also clears the in-use flag; otherwise the menu would still count
		// as mouse-driven although the mouse no longer controls it.
		if (!on) {
			g_MenuUsingMouse = 0;
		}
	});
}

MenuItemHandlerResult menuhandlerMouseSpeedX(s32 op, struct menuitem *, union handlerdata *data)
{
	f32 x = 0.0f, y = 0.0f;
	inputMouseGetSpeed(&x, &y);
	// The input layer takes both axes in one call, so the setter fetches the current pair and
	// replaces just its own half. It reads the pair again because a lambda used as a plain
	// function pointer cannot capture the values read above.
	return s_speed(op, data, x, [](f32 v) {
		f32 ox = 0.0f, oy = 0.0f;
		inputMouseGetSpeed(&ox, &oy);
		inputMouseSetSpeed(v, oy);
	});
}

MenuItemHandlerResult menuhandlerMouseSpeedY(s32 op, struct menuitem *, union handlerdata *data)
{
	f32 x = 0.0f, y = 0.0f;
	inputMouseGetSpeed(&x, &y);
	// The mirror image of the X handler: the X speed is read back and passed through unchanged.
	return s_speed(op, data, y, [](f32 v) {
		f32 ox = 0.0f, oy = 0.0f;
		inputMouseGetSpeed(&ox, &oy);
		inputMouseSetSpeed(ox, v);
	});
}

MenuItemHandlerResult menuhandlerMouseAimSpeedX(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_speed(op, data, s_cfg()->mouseaimspeedx, [](f32 v) { s_cfg()->mouseaimspeedx = v; });
}

MenuItemHandlerResult menuhandlerMouseAimSpeedY(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_speed(op, data, s_cfg()->mouseaimspeedy, [](f32 v) { s_cfg()->mouseaimspeedy = v; });
}

MenuItemHandlerResult menuhandlerRadialMenuSpeed(s32 op, struct menuitem *, union handlerdata *data)
{
	// This setting is taken from the first player's entry, whichever player was chosen last.
	return s_speed(op, data, g_PlayerExtCfg[0].radialmenuspeed, [](f32 v) { g_PlayerExtCfg[0].radialmenuspeed = v; });
}

// [SECTION] controller

MenuItemHandlerResult menuhandlerController(s32 op, struct menuitem *, union handlerdata *data)
{
	// Holds 34 characters and a terminator; longer controller names are cut. The buffer is shared
	// by all options, so a name lasts until the next request.
	static char name[35];
	s32 ids[8];
	s32 count = inputGetConnectedControllers(ids);
	// Keeps the count within the eight ids, because the loops and index checks below rely on it.
	count = count < 0 ? 0 : count > 8 ? 8 : count;
	const s32 i = s_index(data);
	const s32 cidx = s_player();
	switch (op) {
	// One option more than there are controllers, since "None" comes first. With ids { 3, 7 } the
	// options are None, 3 and 7, so option 2 means ids[1], which is 7.
	case MENUOP_GETOPTIONCOUNT: data->dropdown.value = (uintptr_t)(count + 1); break;
	case MENUOP_GETOPTIONTEXT:
		if (i == 0) {
			return (MenuItemHandlerResult) "None";
		}
		if (i < 1 || i > count) {
			return 0;
		}
		snprintf(name, sizeof(name), "%s", inputGetConnectedControllerName(ids[i - 1]) ? inputGetConnectedControllerName(ids[i - 1]) : "");
		return (MenuItemHandlerResult)name;
	case MENUOP_GETSELECTEDINDEX: {
		const s32 assigned = inputGetAssignedControllerId(cidx);
		s32 index = 0;
		// Looks up the player's controller by id, not by position, because the list is built anew
		// on each call. A negative id means none is assigned; that case, and an assigned
		// controller that is no longer connected, both show "None".
		for (s32 n = 0; n < count && assigned >= 0; n++) {
			if (ids[n] == assigned) {
				index = n + 1;
			}
		}
		data->dropdown.value = (uintptr_t)index;
		break;
	}
	case MENUOP_SET:
		if (i < 0 || i > count) {
			break;
		}
		// The id -1 releases the player's slot. The choice also decides which bindings the player
		// sees later, as s_filteredSlots tests for an assigned controller.
		inputAssignController(cidx, i == 0 ? -1 : ids[i - 1]);
		joyReset();
		break;
	default: break;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerAnalogMovement(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, inputControllerGetDualAnalog(s_player()),
		[](s32 on) { inputControllerSetDualAnalog(s_player(), on); });
}

MenuItemHandlerResult menuhandlerSwapSticks(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_checkbox(op, data, inputControllerGetSticksSwapped(s_player()),
		[](s32 on) { inputControllerSetSticksSwapped(s_player(), on); });
}

/* The stick rows in order: (left, X), (left, Y), (right, X), (right, Y), from the item's first parameter. */
static s32 s_stickRow(const menuitem *item)
{
	return item && item->param < 4 ? item->param : 0;
}

MenuItemHandlerResult menuhandlerStickSpeed(s32 op, struct menuitem *item, union handlerdata *data)
{
	// Splits the row into stick and axis: row 0 is stick 0, axis 0, and row 3 is stick 1, axis 1,
	// matching the order of the items in s_StickItems.
	const s32 row = s_stickRow(item), stick = row / 2, axis = row % 2, cidx = s_player();
	if (op == MENUOP_GETSLIDER) {
		// The scale is kept in tenths, so 1.5 reads as 15 and the top position 20 stores 2.0.
		const s32 v = s_round(inputControllerGetAxisScale(cidx, stick, axis) * 10.0f);
		data->slider.value = (u32)(v < 0 ? 0 : v > 20 ? 20 : v);
	} else if (op == MENUOP_SET) {
		const s32 v = (s32)data->slider.value;
		inputControllerSetAxisScale(cidx, stick, axis, (f32)(v < 0 ? 0 : v > 20 ? 20 : v) / 10.0f);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerStickDeadzone(s32 op, struct menuitem *item, union handlerdata *data)
{
	const s32 row = s_stickRow(item), stick = row / 2, axis = row % 2, cidx = s_player();
	if (op == MENUOP_GETSLIDER) {
		// Deadzones move in steps of 1/32, so a stored 0.25 reads as 8, and the top position 32
		// stores 1.0.
		const s32 v = s_round(inputControllerGetAxisDeadzone(cidx, stick, axis) * 32.0f);
		data->slider.value = (u32)(v < 0 ? 0 : v > 32 ? 32 : v);
	} else if (op == MENUOP_SET) {
		const s32 v = (s32)data->slider.value;
		inputControllerSetAxisDeadzone(cidx, stick, axis, (f32)(v < 0 ? 0 : v > 32 ? 32 : v) / 32.0f);
	}
	return 0;
}

MenuItemHandlerResult menuhandlerVibration(s32 op, struct menuitem *, union handlerdata *data)
{
	// Answers both questions alike: without rumble support for the player's controller the slider
	// is disabled and hidden. These operations return here because s_slider does not handle them.
	if (op == MENUOP_CHECKDISABLED || op == MENUOP_CHECKHIDDEN) {
		return inputRumbleSupported(s_player()) ? 0 : 1;
	}
	return s_slider(op, data, 10, s_round(inputRumbleGetStrength(s_player()) * 10.0f),
		[](s32 v) { inputRumbleSetStrength(s_player(), (f32)v / 10.0f); });
}

// [SECTION] game options

MenuItemHandlerResult menuhandlerCrouchMode(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "Hold", "Analog", "Toggle", "Toggle + Analog" };
	return s_list(op, data, k, 4, s_cfg()->crouchmode, [](s32 i) { s_cfg()->crouchmode = i; });
}

MenuItemHandlerResult menuhandlerFieldOfView(s32 op, struct menuitem *, union handlerdata *data)
{
	if (op == MENUOP_GETSLIDER) {
		const s32 v = s_round(s_cfg()->fovy);
		data->slider.value = (u32)(v < 0 ? 0 : v > 170 ? 170 : v);
	} else if (op == MENUOP_SET) {
		const s32 v = (s32)data->slider.value;
		// Positions 0 to 14 are ignored rather than clamped, so dragging the slider to the bottom
		// leaves the last accepted angle in force. The slider still runs from 0, and the next read
		// puts the knob back on the stored value.
		if (v > 14 && v <= 170) {
			extplayerconfig *c = s_cfg();
			c->fovy = (f32)v;
			// The zoom factor is relative to a 60 degree view: an angle of 75 stores 1.25. With
			// the fovzoom option off, the old factor is kept.
			if (c->fovzoom) {
				c->fovzoommult = (f32)v / 60.0f;
			}
			// Gets the player's index and no angle, so it comes after both fields are written;
			// called earlier, it would work from the old view.
			playerClampGunZoomFovY(s_player());
		}
	}
	return 0;
}

MenuItemHandlerResult menuhandlerCrosshairSway(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_slider(op, data, 20, s_round(s_cfg()->crosshairsway * 10.0f),
		[](s32 v) { s_cfg()->crosshairsway = (f32)v / 10.0f; });
}

MenuItemHandlerResult menuhandlerCrosshairSize(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_slider(op, data, 4, (s32)s_cfg()->crosshairsize, [](s32 v) { s_cfg()->crosshairsize = (u32)v; });
}

} // extern "C"

namespace {

// One byte of the packed colour as a slider; Shift picks the byte, 24 for red down to 0 for alpha.
// The shift is a template parameter because the setter must be a plain function pointer and could
// not capture it.
template <int Shift> MenuItemHandlerResult s_colourByte(s32 op, handlerdata *data)
{
	return s_slider(op, data, 255, (s32)((s_cfg()->crosshaircolour >> Shift) & 0xff), [](s32 v) {
		u32 &c = s_cfg()->crosshaircolour;
		// Clears the byte, then inserts the new one. With the colour 0x11223344, a shift of 16 and
		// v = 255, the mask leaves 0x11003344 and the result is 0x11ff3344. The value is already
		// clamped to 0..255, so it cannot spill into a neighbouring byte.
		c = (c & ~(0xffu << Shift)) | ((u32)v << Shift);
	});
}

} // namespace

extern "C" {

MenuItemHandlerResult menuhandlerCrosshairR(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_colourByte<24>(op, data);
}

MenuItemHandlerResult menuhandlerCrosshairG(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_colourByte<16>(op, data);
}

MenuItemHandlerResult menuhandlerCrosshairB(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_colourByte<8>(op, data);
}

MenuItemHandlerResult menuhandlerCrosshairA(s32 op, struct menuitem *, union handlerdata *data)
{
	return s_colourByte<0>(op, data);
}

MenuItemHandlerResult menuhandlerCrosshairColorPreview(s32 op, struct menuitem *, union handlerdata *data)
{
	if (op == MENUOP_GETCOLOUR) {
		// Both colours get the same value, so the box shows the one colour exactly as stored,
		// alpha included.
		data->label.colour1 = s_cfg()->crosshaircolour;
		data->label.colour2 = s_cfg()->crosshaircolour;
	}
	return 0;
}

MenuItemHandlerResult menuhandlerCrosshairHealth(s32 op, struct menuitem *, union handlerdata *data)
{
	static const char *const k[] = { "Off", "On (Green)", "On (White)" };
	return s_list(op, data, k, 3, s_cfg()->crosshairhealth, [](s32 i) { s_cfg()->crosshairhealth = i; });
}

MenuItemHandlerResult menuhandlerUseKeyReloads(s32 op, struct menuitem *, union handlerdata *data)
{
	// Greyed out while the player's extended controls are off; the stored choice is kept and
	// applies again once they are on.
	if (op == MENUOP_CHECKDISABLED) {
		return s_cfg()->extcontrols ? 0 : 1;
	}
	return s_checkbox(op, data, s_cfg()->usereloads, [](s32 on) { s_cfg()->usereloads = on; });
}

MenuItemHandlerResult menuhandlerPlayerJumpHeight(s32 op, struct menuitem *, union handlerdata *data)
{
	const f32 jh = s_cfg()->jumpheight;
	switch (op) {
	// Tenths again: a height of 1.5 reads as 15. Zero and negative heights read as 0, which the
	// label shows as "Match" instead of a number.
	case MENUOP_GETSLIDER: data->slider.value = (u32)(jh <= 0.0f ? 0 : jh > 20.0f ? 200 : s_round(jh * 10.0f)); break;
	case MENUOP_SET: {
		const s32 v = (s32)data->slider.value;
		s_cfg()->jumpheight = (f32)(v < 0 ? 0 : v > 200 ? 200 : v) / 10.0f;
		break;
	}
	case MENUOP_GETSLIDERLABEL:
		if ((s32)data->slider.value == 0) {
			if (data->slider.label) {
				snprintf(data->slider.label, 16, "Match");
			}
		} else {
			s_sliderText(data, "%.1f", (f64)(s32)data->slider.value / 10.0);
		}
		break;
	default: break;
	}
	return 0;
}

} // extern "C"

// [SECTION] bindings

namespace {

// Row of an item in the bindings dialog; a missing item or a number past the table falls back to
// row 0, so the result can index menuBinds directly.
s32 s_bindRow(const menuitem *item)
{
	return item && item->param < EXT_NUM_BINDS ? item->param : 0;
}

// Pad keys fill the half-open range from VK_JOY_BEGIN up to VK_TOTAL_COUNT; every other code
// counts as the other device, which includes the value 0, so callers rule out empty slots first.
bool s_isPadKey(u32 vk)
{
	return vk >= VK_JOY_BEGIN && vk < VK_TOTAL_COUNT;
}

/* The real slots of the row's bindings that fit the player's device, in slot order; returns how many. */
s32 s_filteredSlots(s32 row, s32 *slots)
{
	const InputMapping &m = g_ImcGameplay.mappings[menuBinds[row].action];
	const bool pad = inputGetAssignedControllerId(s_player()) >= 0;
	s32 n = 0;
	for (s32 i = 0; i < ACTIONMAP_MAX_TRIGGERS; i++) {
		const u32 vk = m.triggers[i].vk;
		// Slot numbers are kept, not keys, because gaps and the other device's bindings make list
		// positions differ from slots. If slots 0 and 2 hold keyboard keys and slot 1 a pad key, a
		// player without a controller gets { 0, 2 }. The array needs room for
		// ACTIONMAP_MAX_TRIGGERS entries.
		if (vk != 0 && s_isPadKey(vk) == pad) {
			slots[n++] = i;
		}
	}
	return n;
}

/* The slot an option binds into. A choice past the listed bindings takes the first empty slot, so a key never
 * replaces the other device's binding unseen; with none empty the option's own slot is used. */
s32 s_realSlot(s32 row, s32 option)
{
	s32 slots[ACTIONMAP_MAX_TRIGGERS];
	const s32 n = s_filteredSlots(row, slots);
	// In that example option 1 resolves to slot 2. A player with a controller but no pad binding
	// has an empty list, so option 0 continues below to the first empty slot.
	if (option >= 0 && option < n) {
		return slots[option];
	}
	const InputMapping &m = g_ImcGameplay.mappings[menuBinds[row].action];
	for (s32 i = 0; i < ACTIONMAP_MAX_TRIGGERS; i++) {
		if (m.triggers[i].vk == 0) {
			return i;
		}
	}
	return option;
}

} // namespace

extern "C" {

char *menutextBind(struct menuitem *item)
{
	const menubind &b = menuBinds[s_bindRow(item)];
	// The player's control scheme picks the wording, not the device. The cast merely fits the text
	// callback's type: the label is constant and must not be written to.
	return const_cast<char *>(s_cfg()->extcontrols ? b.pclabel : b.consolelabel);
}

MenuItemHandlerResult menuhandlerBind(s32 op, struct menuitem *item, union handlerdata *data)
{
	static char name[128];
	const s32 row = s_bindRow(item);
	s32 slots[ACTIONMAP_MAX_TRIGGERS];
	const s32 n = s_filteredSlots(row, slots);
	const s32 i = s_index(data);
	switch (op) {
	// A row without a fitting binding still offers one option, shown as "NONE"; with no option at
	// all there would be nothing to choose and no way to bind a key.
	case MENUOP_GETOPTIONCOUNT: data->dropdown.value = (uintptr_t)(n > 0 ? n : 1); break;
	case MENUOP_GETOPTIONTEXT: {
		const u32 vk = i >= 0 && i < n ? g_ImcGameplay.mappings[menuBinds[row].action].triggers[slots[i]].vk : 0;
		const char *key = vk ? inputGetKeyName(vk) : nullptr;
		snprintf(name, sizeof(name), "%s", key && *key ? key : "NONE");
		// Key names use underscores where the menu shows spaces. The change is made in the local
		// copy, so the input layer's own string is left alone.
		for (char *c = name; *c; c++) {
			*c = *c == '_' ? ' ' : *c;
		}
		return (MenuItemHandlerResult)name;
	}
	case MENUOP_SET: {
		if (i < 0 || i >= ACTIONMAP_MAX_TRIGGERS) {
			break;
		}
		// All the capture needs is stored before the dialog is pushed: the label on its first
		// line, then the action and the slot. s_realSlot runs now, while the list still matches
		// what the user saw.
		snprintf(s_BindKeyLabel, sizeof(s_BindKeyLabel), "%s", menuBinds[row].pclabel);
		g_BindAction = menuBinds[row].action;
		g_BindIndex = s_realSlot(row, i);
		// Forgets keys pressed so far, so the capture starts from zero. Otherwise the press that
		// chose this option could be taken as the new binding as soon as the dialog opens.
		inputClearLastKey();
		menuPushDialog(&g_ExtendedBindKeyMenuDialog);
		break;
	}
	case MENUOP_GETSELECTEDINDEX:
		// No option stands chosen: every binding shown is a slot to replace, so choosing any of them
		// (also the first) opens the key capture.
		data->dropdown.value = (uintptr_t)-1;
		break;
	default: break;
	}
	return 0;
}

// Ignores its arguments and works from the last key and the two bind globals. The result is 1 when
// it closed the dialog and 0 while it still waits; renderBindKeyDialog relies on this to stop
// drawing. Escape and Delete have their own meaning here, so neither can be bound through this
// dialog.
MenuItemHandlerResult menuhandlerDoBind(s32 op, struct menuitem *item, union handlerdata *data)
{
	(void)op;
	(void)item;
	(void)data;
	const u32 key = inputGetLastKey();
	if (key == VK_ESCAPE) {
		inputClearLastKey();
		menuPopDialog();
		return 1;
	}
	if (key == 0) {
		return 0;
	}
	// The key is used up before the dialog closes, so it is not found again by a later capture.
	inputClearLastKey();
	// Delete stores 0, the value s_filteredSlots and s_realSlot treat as an empty slot, so a
	// removed binding leaves the list and its slot can be reused. The bindings are saved right
	// after, with no separate confirmation.
	actionmapBind(&g_ImcGameplay, s_player(), g_BindAction, g_BindIndex, key == VK_DELETE ? 0 : key);
	actionmapSaveBinds();
	menuPopDialog();
	return 1;
}

// Shared by the two reset rows. It restores the defaults for the chosen player and saves at once,
// so there is no undo.
static MenuItemHandlerResult s_resetBinds(s32 op)
{
	if (op == MENUOP_SET) {
		actionmapSetDefaults(&g_ImcGameplay, s_player());
		actionmapSaveBinds();
	}
	return 0;
}

MenuItemHandlerResult menuhandlerResetBindsPC(s32 op, struct menuitem *, union handlerdata *)
{
	return s_resetBinds(op);
}

MenuItemHandlerResult menuhandlerResetBindsTovan(s32 op, struct menuitem *, union handlerdata *)
{
	return s_resetBinds(op);
}

} // extern "C"

// [SECTION] dialog tables

#define LIT MENUITEMFLAG_LITERAL_TEXT
// The last argument is the dialog to open, not a handler, and the flag tells the menu so. ACTION
// rows carry a function there instead.
#define OPENS(text, dialog) menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_OPENS_DIALOG | LIT, text, 0, dialog)
#define ACTION(text, fn) menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, text, 0, fn)
#define CHECK(text, fn) menuitem(MENUITEMTYPE_CHECKBOX, 0, LIT, text, 0, fn)
#define LIST(text, fn) menuitem(MENUITEMTYPE_DROPDOWN, 0, LIT, text, 0, fn)
// The maximum here sets the range the user sees, while the handler clamps on its own. Change both
// together: a larger value here would give positions that the handler cuts back.
#define SLIDER(text, max, fn) menuitem(MENUITEMTYPE_SLIDER, 0, LIT, text, max, fn)
// As SLIDER, with a row number in the first parameter, so that one handler can serve several rows.
#define SLIDER_ROW(row, text, max, fn) menuitem(MENUITEMTYPE_SLIDER, row, LIT, text, max, fn)
#define SEPARATOR menuitem(MENUITEMTYPE_SEPARATOR, 0, 0, 0, 0, nullptr)
// The text is a number, not a string, so the literal-text flag must stay off. The row needs no
// handler because the flag alone closes the dialog.
#define BACK menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_SELECT_CLOSES_DIALOG, 22229, 0, nullptr)
#define END menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr)
// The label comes from menutextBind at run time, hence no literal-text flag; the row number
// reaches both callbacks through the item.
#define BIND_ROW(row) menuitem(MENUITEMTYPE_DROPDOWN, row, 0, menutextBind, 0, menuhandlerBind)
#define DIALOG(type, title, items) { type, title, items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr }

namespace {

// The rows for controller, game and bindings are actions, not direct links, because they must pass
// through the player choice first.
menuitem s_ExtendedItems[] = {
	OPENS("Video", &g_ExtendedVideoMenuDialog),
	OPENS("Audio", &g_ExtendedAudioMenuDialog),
	OPENS("Mouse", &g_ExtendedMouseMenuDialog),
	ACTION("Controller", menuhandlerOpenControllerMenu),
	ACTION("Game", menuhandlerOpenGameMenu),
	ACTION("Key Bindings", menuhandlerOpenBindsMenu),
	SEPARATOR, BACK, END,
};

// The first parameter is the zero-based player index that menuhandlerSelectPlayer reads; the text
// counts from one.
menuitem s_SelectPlayerItems[] = {
	menuitem(MENUITEMTYPE_SELECTABLE, 0, LIT, "Player 1", 0, menuhandlerSelectPlayer),
	menuitem(MENUITEMTYPE_SELECTABLE, 1, LIT, "Player 2", 0, menuhandlerSelectPlayer),
	menuitem(MENUITEMTYPE_SELECTABLE, 2, LIT, "Player 3", 0, menuhandlerSelectPlayer),
	menuitem(MENUITEMTYPE_SELECTABLE, 3, LIT, "Player 4", 0, menuhandlerSelectPlayer),
	SEPARATOR, BACK, END,
};

menuitem s_VideoItems[] = {
	CHECK("Full Screen", menuhandlerFullScreen),
	LIST("Full Screen Mode", menuhandlerFullScreenMode),
	LIST("Resolution", menuhandlerResolution),
	CHECK("Center Window", menuhandlerCenterWindow),
	LIST("Anti-aliasing", menuhandlerMSAA),
	SEPARATOR,
	LIST("Vsync", menuhandlerVsync),
	SLIDER("Framerate Limit", 240, menuhandlerFramerateLimit),
	CHECK("Uncap Tickrate", menuhandlerUncapTickrate),
	CHECK("Display FPS", menuhandlerDisplayFPS),
	SEPARATOR,
	LIST("Texture Filtering", menuhandlerTexFilter),
	CHECK("GUI Texture Filtering", menuhandlerTexFilter2D),
	CHECK("Detail Textures", menuhandlerTexDetail),
	SEPARATOR,
	LIST("HUD Centering", menuhandlerCenterHUD),
	CHECK("AX64-style Muzzle Flashes", menuhandlerAxMuzzleFlashes),
	SLIDER("Explosion Shake", 20, menuhandlerScreenShake),
	SEPARATOR, BACK, END,
};

menuitem s_AudioItems[] = {
	CHECK("Disable MP Death Music", menuhandlerDisableMpDeathMusic),
	SEPARATOR, BACK, END,
};

menuitem s_MouseItems[] = {
	CHECK("Mouse Enabled", menuhandlerMouseEnabled),
	CHECK("Mouse Aim Lock", menuhandlerMouseAimLock),
	LIST("Mouse Lock Mode", menuhandlerMouseLockMode),
	CHECK("Mouse Menu Navigation", menuhandlerMenuMouseControl),
	SEPARATOR,
	SLIDER("Mouse Speed X", 1000, menuhandlerMouseSpeedX),
	SLIDER("Mouse Speed Y", 1000, menuhandlerMouseSpeedY),
	SLIDER("Crosshair Speed X", 1000, menuhandlerMouseAimSpeedX),
	SLIDER("Crosshair Speed Y", 1000, menuhandlerMouseAimSpeedY),
	SLIDER("Radial Menu Speed", 1000, menuhandlerRadialMenuSpeed),
	SEPARATOR, BACK, END,
};

menuitem s_ControllerItems[] = {
	LIST("Controller", menuhandlerController),
	CHECK("Analog Movement", menuhandlerAnalogMovement),
	CHECK("Swap Sticks", menuhandlerSwapSticks),
	OPENS("Stick Settings...", &g_ExtendedStickMenuDialog),
	SLIDER("Vibration", 10, menuhandlerVibration),
	SEPARATOR, BACK, END,
};

// The row numbers 0 to 3 repeat in both groups, since the two handlers read them separately but
// split them in the same way.
menuitem s_StickItems[] = {
	SLIDER_ROW(0, "LStick Scale X", 20, menuhandlerStickSpeed),
	SLIDER_ROW(1, "LStick Scale Y", 20, menuhandlerStickSpeed),
	SLIDER_ROW(2, "RStick Scale X", 20, menuhandlerStickSpeed),
	SLIDER_ROW(3, "RStick Scale Y", 20, menuhandlerStickSpeed),
	SEPARATOR,
	SLIDER_ROW(0, "LStick Deadzone X", 32, menuhandlerStickDeadzone),
	SLIDER_ROW(1, "LStick Deadzone Y", 32, menuhandlerStickDeadzone),
	SLIDER_ROW(2, "RStick Deadzone X", 32, menuhandlerStickDeadzone),
	SLIDER_ROW(3, "RStick Deadzone Y", 32, menuhandlerStickDeadzone),
	SEPARATOR, BACK, END,
};

menuitem s_GameItems[] = {
	LIST("Crouch Mode", menuhandlerCrouchMode),
	SLIDER("Vert FOV", 170, menuhandlerFieldOfView),
	SLIDER("Crosshair Sway", 20, menuhandlerCrosshairSway),
	SLIDER("Crosshair Size", 4, menuhandlerCrosshairSize),
	OPENS("Crosshair Colour", &g_ExtendedGameCrosshairColourMenuDialog),
	LIST("Crosshair Colour by Health", menuhandlerCrosshairHealth),
	CHECK("Use Key Reloads", menuhandlerUseKeyReloads),
	SLIDER("Jump Height", 200, menuhandlerPlayerJumpHeight),
	SEPARATOR, BACK, END,
};

menuitem s_CrosshairColourItems[] = {
	SLIDER("Red", 255, menuhandlerCrosshairR),
	SLIDER("Green", 255, menuhandlerCrosshairG),
	SLIDER("Blue", 255, menuhandlerCrosshairB),
	SLIDER("Alpha", 255, menuhandlerCrosshairA),
	menuitem(MENUITEMTYPE_COLORBOX, 0, LIT, "Preview", 0, menuhandlerCrosshairColorPreview),
	SEPARATOR, BACK, END,
};

// The number in a row is the index into menuBinds. One past the table would not fail visibly but
// would show and edit row 0.
menuitem s_BindsItems[] = {
	BIND_ROW(0), BIND_ROW(1), BIND_ROW(2), BIND_ROW(3), BIND_ROW(4), BIND_ROW(5), BIND_ROW(6),
	BIND_ROW(7), BIND_ROW(8), BIND_ROW(9), BIND_ROW(10), BIND_ROW(11), BIND_ROW(12), BIND_ROW(13),
	BIND_ROW(14), BIND_ROW(15), BIND_ROW(16), BIND_ROW(17), BIND_ROW(18),
	SEPARATOR,
	ACTION("Reset to PC Defaults", menuhandlerResetBindsPC),
	ACTION("Reset to Tovan Defaults", menuhandlerResetBindsTovan),
	SEPARATOR, BACK, END,
};

// The labels share the capture as their handler, and the first one is also the item
// renderBindKeyDialog hands over. There is no BACK row: menuhandlerDoBind closes the dialog
// itself.
menuitem s_BindKeyItems[] = {
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, (const char *)s_BindKeyLabel, 0, menuhandlerDoBind),
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "Press new key or button...", 0, menuhandlerDoBind),
	menuitem(MENUITEMTYPE_LABEL, 0, LIT, "ESC to cancel, DEL to remove binding", 0, menuhandlerDoBind),
	END,
};

} // namespace

extern "C" {
// The item tables above refer to these definitions by address alone, as do s_titleOf and the open
// handlers, so they may be used before this point as long as the header declares them.
struct menudialogdef g_ExtendedMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, "Extended Options", s_ExtendedItems);
struct menudialogdef g_ExtendedSelectPlayerMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, "Select Player", s_SelectPlayerItems);
struct menudialogdef g_ExtendedVideoMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, "Extended Video Options", s_VideoItems);
struct menudialogdef g_ExtendedAudioMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, "Extended Audio Options", s_AudioItems);
struct menudialogdef g_ExtendedMouseMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, "Extended Mouse Options", s_MouseItems);
// Uses the writable array as its title, so the digit that menuhandlerSelectPlayer writes belongs
// to this dialog. A string literal here would cut that link.
struct menudialogdef g_ExtendedControllerMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, (const char *)s_TitleController,
	s_ControllerItems);
struct menudialogdef g_ExtendedStickMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, "Analog Stick Settings", s_StickItems);
struct menudialogdef g_ExtPlayerGameOptionsMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, (const char *)s_TitleGame,
	s_GameItems);
struct menudialogdef g_ExtendedGameCrosshairColourMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, "Crosshair Colour",
	s_CrosshairColourItems);
struct menudialogdef g_ExtendedBindsMenuDialog = DIALOG(MENUDIALOGTYPE_DEFAULT, (const char *)s_TitleBinds,
	s_BindsItems);
struct menudialogdef g_ExtendedBindKeyMenuDialog = DIALOG(MENUDIALOGTYPE_SUCCESS, "Bind", s_BindKeyItems);
}

// [SECTION] registration

/* The bind-key dialog: its key capture runs first each frame it is on top; once it closed the dialog, nothing is
 * drawn (so the same key is not also taken as the dialog's own accept or cancel). */
static s32 renderBindKeyDialog(struct menudialog *dialog, struct menu *menu, s32 winW, s32 winH)
{
	// A dialog without a definition has nothing to draw, and the capture is not polled for it
	// either.
	if (!dialog || !dialog->definition) {
		return 0;
	}
	// Polls just while this dialog is on top; otherwise a key meant for a dialog above it would be
	// taken as a binding.
	if (menu && menu->curdialog == dialog) {
		handlerdata data;
		memset(&data, 0, sizeof(data));
		// The data is a zeroed dummy, as the capture does not read it. After a result of 1 the
		// dialog has been popped, so it must not be used again in this call.
		if (menuhandlerDoBind(MENUOP_ITEMTICK, &s_BindKeyItems[0], &data)) {
			return 1;
		}
	}
	return qvguiTypedDialogRenderSuccess(dialog, menu, winW, winH);
}

extern "C" void qvguiMenuExtOptionsRegister(void)
{
	// Later calls return early, so start-up code may call this more than once.
	if (s_Registered) {
		return;
	}
	s_Registered = true;
	// Just the bind-key dialog gets a renderer of its own here, because it has to poll for a key
	// in each frame; this function registers nothing for the other dialogs.
	qvguiHotswapRegister(&g_ExtendedBindKeyMenuDialog, renderBindKeyDialog, "Extended Bind Key (key capture)");
}

extern "C" void qvguiMenuExtOptionsResetForTests(void)
{
	// Lets the next register call reach the registry again; the entry already made there is not
	// removed. Player settings and bindings are not touched either.
	s_Registered = false;
	g_ExtMenuPlayer = 0;
	g_ExtNextDialog = nullptr;
	g_BindAction = ACTION_FIRE_PRIMARY;
	g_BindIndex = 0;
	// Puts the digit back in all three titles, to match the player index of 0 set above.
	s_TitleController[TITLE_DIGIT] = s_TitleGame[TITLE_DIGIT] = s_TitleBinds[TITLE_DIGIT] = '1';
	s_BindKeyLabel[0] = '\0';
}
