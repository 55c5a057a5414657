/*
 * The GUI's look: palettes, the GUI style and the console-style drawing.
 *
 * One palette is active at a time: a pointer to one of seven read-only
 * built-in palettes (Blue at start) or to the writable custom palette that
 * themes fill. A palette is 24 colour words 0xRRGGBBAA; words 0-14 are the
 * console menus' colour set, words 15-23 extensions where 0 means "derive
 * from the base words" (the getters do that). The GUI's packed colour is
 * 0xAABBGGRR, so every word handed to the GUI is byte-swapped. Every
 * palette change re-applies the GUI style.
 *
 * The drawing routines are immediate: a few rectangles per call into the
 * current window's draw list, timed by the GUI clock (shimmers travel once
 * every 20 s, the focus pulse beats twice a second). The dialog frame's
 * close box turns a click into one Escape key for the GUI per frame, so
 * every screen closes the way its Escape handling already does.
 *
 * Index:
 *   [SECTION] palettes and state
 *   [SECTION] selection, conversions and getters
 *   [SECTION] style
 *   [SECTION] theme record and chrome switch
 *   [SECTION] texture answers
 *   [SECTION] shimmer, pulse and glows
 *   [SECTION] dialog frame
 *   [SECTION] window shimmers
 */
#include "qvgui_style.h"

#include <math.h>
#include <string.h>

#include "qvgui_imgui.h"
#include "qvgui_internal.h"
#include "qvgui_theme.h"
#include "system.h"

// [SECTION] palettes and state

#define QVPAL(b1, tb, b2, tf, bb, u14, iu, idis, ifi, cc, ifo, lhb, lhf, u34, u38) \
	{ b1, tb, b2, tf, bb, u14, iu, idis, ifi, cc, ifo, lhb, lhf, u34, u38, 0, 0, 0, 0, 0, 0, 0, 0, 0 }

// Each word here has alpha 00. Colours taken with the word's own alpha are invisible under this
// palette, and only those given an explicit alpha show.
static const qvgui_palette s_PaletteGrey = QVPAL(0x20202000, 0x20202000, 0x20202000, 0x4F4F4F00, 0x00000000,
		0x00000000, 0x4F4F4F00, 0x4F4F4F00, 0x4F4F4F00, 0x4F4F4F00, 0x00000000, 0x00000000, 0x4F4F4F00, 0x00000000,
		0x00000000);
static const qvgui_palette s_PaletteBlue = QVPAL(0x0060BF7F, 0x0000507F, 0x00F0FF7F, 0xFFFFFFFF, 0x00002F9F,
		0x00006F7F, 0x00FFFFFF, 0x007F7FFF, 0xFFFFFFFF, 0x8FFFFFFF, 0x000044FF, 0x000030FF, 0x7F7FFFFF, 0xFFFFFFFF,
		0x6644FF7F);
static const qvgui_palette s_PaletteRed = QVPAL(0xBF00007F, 0x5000007F, 0xFF00007F, 0xFFFF00FF, 0x2F00009F,
		0x6F00007F, 0xFF9070FF, 0x7F0000FF, 0xFFFF00FF, 0xFFA090FF, 0x440000FF, 0x003000FF, 0xFFFF00FF, 0xFFFFFFFF,
		0xFF44447F);
static const qvgui_palette s_PaletteGreen = QVPAL(0x00BF007F, 0x0050007F, 0x00FF007F, 0xFFFF00FF, 0x002F009F,
		0x00FF0028, 0x55FF55FF, 0x006F00AF, 0xFFFFFFFF, 0x00000000, 0x004400FF, 0x003000FF, 0xFFFF00FF, 0xFFFFFFFF,
		0x44FF447F);
static const qvgui_palette s_PaletteWhite = QVPAL(0xFFFFFFFF, 0xFFFFFF7F, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF9F,
		0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x00000000, 0xFFFFFF5F, 0xFFFFFFFF, 0xFFFFFF7F,
		0xFFFFFFFF);
static const qvgui_palette s_PaletteSilver = QVPAL(0xAAAAAAFF, 0xAAAAAA7F, 0xAAAAAAFF, 0xFFFFFFFF, 0xFFFFFF9F,
		0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF8888FF, 0xFFFFFFFF, 0x00000000, 0xFFFFFF5F, 0xFFFFFFFF, 0xFFFFFF7F,
		0xFFFFFFFF);
static const qvgui_palette s_PaletteBlackGold = QVPAL(0xBF8F207F, 0x1408007F, 0xFFC8407F, 0xFFD060FF, 0x0A06009F,
		0x3F2A107F, 0xDDA830FF, 0x6F5020FF, 0xFFFFFFFF, 0xFFD060FF, 0x2A1800FF, 0x1A0E00FF, 0xDDA830FF, 0xFFFFFFFF,
		0xBF8F207F);

// The position in this table is the palette index that qvguiSetPalette takes and qvguiGetPalette
// returns, so reordering entries changes what a stored index means.
static const qvgui_palette *const s_BuiltinPalettes[] = {
	&s_PaletteGrey,
	&s_PaletteBlue,
	&s_PaletteRed,
	&s_PaletteGreen,
	&s_PaletteWhite,
	&s_PaletteSilver,
	&s_PaletteBlackGold,
};
// Must equal the number of entries in s_BuiltinPalettes: the range checks trust it before they
// index the table.
#define QVGUI_PALETTE_BUILTINS 7
#define QVGUI_PALETTE_BLUE 1

// Never null: it points at a table entry or at s_PaletteCustom, so the code below reads through it
// without a check.
static const qvgui_palette *s_ActivePalette = &s_PaletteBlue;
// Keeps its words while a built-in palette is active, which lets qvguiStylePaletteRestore bring it
// back without a copy. Until something fills it, it is all zero, that is, transparent black.
static qvgui_palette s_PaletteCustom;
// Changes together with s_ActivePalette. The extension setters use it to decide whether a restyle
// is needed.
static bool s_UsingCustomPalette;

static qvgui_theme s_Theme = { 1, 0.0f, 0x0060BF7F, 0.6f, 0x0080FFFF, 0 };

static bool s_ChromeEnabled;
// Empty means no chrome is chosen. The buffer holds 63 characters and the terminator, and longer
// ids are cut.
static char s_ChromeNineSliceId[64];
// The GUI frame of a close-box click that qvguiConsumeTitleClose has not yet taken, or -1 for
// none.
static s32 s_TitleCloseFrame = -1;
static s32 s_CloseClickConsumedFrame = -1;

static inline u32 s_word(s32 index)
{
	// Reads the struct as a plain array, so every field must stay a 32-bit word in palette order.
	// There is no range check here: both callers check the index first.
	return reinterpret_cast<const u32 *>(s_ActivePalette)[index];
}

static inline u32 s_withAlpha(u32 rgba, u32 alpha)
{
	// Replaces the alpha byte whatever it was: 0x0060BF7F with 0x70 gives 0x0060BF70. Compare
	// s_or, which can only add bits.
	return (rgba & 0xFFFFFF00u) | (alpha & 0xFFu);
}

// An extension word left 0 by its palette takes the colour derived for it.
static inline u32 s_extension(u32 word, u32 derived)
{
	// The test is on the whole word, so a theme that wants an invisible colour must leave some
	// other byte non-zero, such as 0x01000000.
	return word ? word : derived;
}

// [SECTION] selection, conversions and getters

void qvguiSetPalette(s32 index)
{
	// Any bad index selects Blue, including the -1 that qvguiGetPalette returns for the custom
	// palette. To go back to a saved index, use qvguiStylePaletteRestore.
	if (index < 0 || index >= QVGUI_PALETTE_BUILTINS) {
		index = QVGUI_PALETTE_BLUE;
	}
	s_ActivePalette = s_BuiltinPalettes[index];
	s_UsingCustomPalette = false;
	qvguiApplyQvStyle();
}

// Read-only words, so the built-in theme writer may read them from a boot worker.
const u32 *qvguiGetBuiltinPaletteRaw(s32 index)
{
	// Unlike qvguiSetPalette there is no fallback to Blue: a bad index gives null, which the
	// caller must check.
	if (index < 0 || index >= QVGUI_PALETTE_BUILTINS) {
		return nullptr;
	}
	return reinterpret_cast<const u32 *>(s_BuiltinPalettes[index]);
}

s32 qvguiGetPalette(void)
{
	if (s_UsingCustomPalette) {
		return -1;
	}
	// Matches by address, not by content, so palettes with equal colours would still be told
	// apart.
	for (s32 i = 0; i < QVGUI_PALETTE_BUILTINS; i++) {
		if (s_ActivePalette == s_BuiltinPalettes[i]) {
			return i;
		}
	}
	return QVGUI_PALETTE_BLUE;
}

// Needs 15 readable words. The nine extension words are left as they were, so values from an
// earlier theme stay in force until the two extension setters overwrite them.
void qvguiSetPaletteCustom(const u32 *colors15)
{
	if (!colors15) {
		return;
	}
	memcpy(&s_PaletteCustom, colors15, 15 * sizeof(u32));
	s_ActivePalette = &s_PaletteCustom;
	s_UsingCustomPalette = true;
	qvguiApplyQvStyle();
}

// Writes to the custom palette even while a built-in one is active. The built-in palettes are not
// affected, and the values show once the custom palette is selected. Passing 0 returns a slot to
// its derived colour.
void qvguiSetPaletteExtensions(u32 toolbarTint, u32 textPositive, u32 textWarning, u32 buttonHover, u32 buttonActive)
{
	s_PaletteCustom.toolbar_tint = toolbarTint;
	s_PaletteCustom.text_positive = textPositive;
	s_PaletteCustom.text_warning = textWarning;
	s_PaletteCustom.button_hover = buttonHover;
	s_PaletteCustom.button_active = buttonActive;
	if (s_UsingCustomPalette) {
		qvguiApplyQvStyle();
	}
}

void qvguiSetPaletteExtensions2(u32 titleGlow, u32 tintSuccess, u32 tintDanger, u32 tintInfo)
{
	s_PaletteCustom.title_glow = titleGlow;
	s_PaletteCustom.tint_success = tintSuccess;
	s_PaletteCustom.tint_danger = tintDanger;
	s_PaletteCustom.tint_info = tintInfo;
	if (s_UsingCustomPalette) {
		qvguiApplyQvStyle();
	}
}

// The pointer follows the palette active at the time of the call. Fetch it again after a palette
// change: an old pointer still reads the previous palette, and one to the custom palette sees its
// words change in place.
const u32 *qvguiGetActivePaletteRaw(void)
{
	return reinterpret_cast<const u32 *>(s_ActivePalette);
}

u32 qvguiGetToolbarTint(void)
{
	return s_extension(s_ActivePalette->toolbar_tint, s_withAlpha(s_ActivePalette->dialog_border1, 0x70));
}

u32 qvguiGetTextPositive(void)
{
	return s_extension(s_ActivePalette->text_positive, 0x4CFF80FFu);
}

u32 qvguiGetTextWarning(void)
{
	return s_extension(s_ActivePalette->text_warning, 0xFFD950FFu);
}

u32 qvguiGetCheckmarkColor(void)
{
	// Alpha is forced to FF, so a half-transparent palette word still gives a solid tick.
	return s_withAlpha(s_extension(s_ActivePalette->checkbox_checked, s_ActivePalette->dialog_border2), 0xFF);
}

u32 qvguiGetTitleGlow(void)
{
	// Only the derived colour is made opaque; a glow word set by the theme keeps its own alpha.
	return s_extension(s_ActivePalette->title_glow, s_withAlpha(s_ActivePalette->dialog_border2, 0xFF));
}

u32 qvguiGetTintSuccess(void)
{
	return s_extension(s_ActivePalette->tint_success, 0x40C070FFu);
}

u32 qvguiGetTintDanger(void)
{
	return s_extension(s_ActivePalette->tint_danger, 0xC04040FFu);
}

u32 qvguiGetTintInfo(void)
{
	return s_extension(s_ActivePalette->tint_info, s_withAlpha(s_ActivePalette->dialog_border1, 0xFF));
}

u32 qvguiGetPaletteColor(s32 index)
{
	// Only the 15 base words can be reached by index. Out of range gives 0, while qvguiPalImU32
	// gives opaque black for the same index.
	return index >= 0 && index < 15 ? s_word(index) : 0;
}

// A negative alpha keeps the word's own, and otherwise the low eight bits of the argument replace
// it, so 256 would become 0. For example 0x0060BF7F with -1 splits into r 00, g 60, b BF, a 7F and
// is packed as 0x7FBF6000.
u32 qvguiRgbaToImU32(u32 rgba, s32 alpha)
{
	const u32 r = (rgba >> 24) & 0xFF, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF;
	const u32 a = alpha < 0 ? (rgba & 0xFF) : ((u32)alpha & 0xFF);
	return (a << 24) | (b << 16) | (g << 8) | r;
}

u32 qvguiPalImU32(s32 index, s32 alpha)
{
	if (index < 0 || index >= 15) {
		return 0xFF000000u;
	}
	return qvguiRgbaToImU32(s_word(index), alpha);
}

u32 qvguiImU32TitleGlow(s32 alpha)
{
	return qvguiRgbaToImU32(qvguiGetTitleGlow(), alpha);
}

u32 qvguiImU32TintSuccess(s32 alpha)
{
	return qvguiRgbaToImU32(qvguiGetTintSuccess(), alpha);
}

u32 qvguiImU32TintDanger(s32 alpha)
{
	return qvguiRgbaToImU32(qvguiGetTintDanger(), alpha);
}

u32 qvguiImU32TintInfo(s32 alpha)
{
	return qvguiRgbaToImU32(qvguiGetTintInfo(), alpha);
}

// [SECTION] style

static ImVec4 s_vec(u32 rgba)
{
	return ImVec4((f32)((rgba >> 24) & 0xFF) / 255.0f, (f32)((rgba >> 16) & 0xFF) / 255.0f,
			(f32)((rgba >> 8) & 0xFF) / 255.0f, (f32)(rgba & 0xFF) / 255.0f);
}

static ImVec4 s_alpha(u32 rgba, u32 a)
{
	return s_vec(s_withAlpha(rgba, a));
}

static ImVec4 s_or(u32 rgba, u32 a)
{
	// ORs the bits in, so the result can be more opaque than the number suggests: a palette alpha
	// of 7F with C7 gives FF. Only a word whose alpha is 00 ends up with exactly the value passed.
	return s_vec(rgba | (a & 0xFF));
}

void qvguiApplyQvStyle(void)
{
	// A palette may be chosen before the GUI context exists. The choice is kept but no style is
	// written, so this has to run again once there is a context.
	if (!ImGui::GetCurrentContext()) {
		return;
	}
	const qvgui_palette &p = *s_ActivePalette;
	ImGuiStyle &st = ImGui::GetStyle();
	ImVec4 *c = st.Colors;
	c[ImGuiCol_Text] = s_vec(p.item_unfocused);
	c[ImGuiCol_TextDisabled] = s_vec(p.item_disabled);
	// Windows paint no background of their own. qvguiDrawQvDialog paints a translucent body, and a
	// colour here would show through beneath it.
	c[ImGuiCol_WindowBg] = ImVec4(0, 0, 0, 0);
	c[ImGuiCol_ChildBg] = s_alpha(p.dialog_bodybg, 0x66);
	c[ImGuiCol_PopupBg] = s_alpha(p.dialog_bodybg, 0xD9);
	c[ImGuiCol_Border] = s_vec(p.dialog_border1);
	c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
	c[ImGuiCol_FrameBg] = s_alpha(p.dialog_bodybg, 0x8A);
	c[ImGuiCol_FrameBgHovered] = s_alpha(p.dialog_border1, 0x66);
	c[ImGuiCol_FrameBgActive] = s_alpha(p.dialog_border1, 0xAA);
	c[ImGuiCol_TitleBg] = s_vec(p.dialog_titlebg);
	c[ImGuiCol_TitleBgActive] = s_vec(p.dialog_border1);
	c[ImGuiCol_TitleBgCollapsed] = s_alpha(p.dialog_titlebg, 0x66);
	c[ImGuiCol_ScrollbarBg] = s_alpha(p.dialog_bodybg, 0xCC);
	c[ImGuiCol_ScrollbarGrab] = s_alpha(p.dialog_border2, 0xE0);
	c[ImGuiCol_ScrollbarGrabHovered] = s_alpha(p.dialog_border2, 0xF5);
	c[ImGuiCol_ScrollbarGrabActive] = s_or(p.dialog_border2, 0xFF);
	c[ImGuiCol_CheckMark] = s_or(p.checkbox_checked ? p.checkbox_checked : p.dialog_border2, 0xFF);
	c[ImGuiCol_SliderGrab] = s_or(p.dialog_border1, 0xFF);
	c[ImGuiCol_SliderGrabActive] = s_or(p.dialog_border2, 0xFF);
	c[ImGuiCol_Button] = s_alpha(p.dialog_bodybg, 0x99);
	// A theme's hover and active words are used with their own alpha, while the derived colours
	// get a fixed one.
	c[ImGuiCol_ButtonHovered] = p.button_hover ? s_vec(p.button_hover) : s_alpha(p.dialog_border1, 0x66);
	c[ImGuiCol_ButtonActive] = p.button_active ? s_vec(p.button_active) : s_alpha(p.dialog_border1, 0xAA);
	c[ImGuiCol_Header] = s_alpha(p.dialog_border1, 0x66);
	c[ImGuiCol_HeaderHovered] = s_alpha(p.dialog_border1, 0xCC);
	c[ImGuiCol_HeaderActive] = s_or(p.dialog_border1, 0xFF);
	c[ImGuiCol_Separator] = s_vec(p.dialog_border1);
	c[ImGuiCol_SeparatorHovered] = s_or(p.dialog_border2, 0xC7);
	c[ImGuiCol_SeparatorActive] = s_or(p.dialog_border2, 0xFF);
	c[ImGuiCol_ResizeGrip] = s_alpha(p.dialog_border1, 0x33);
	c[ImGuiCol_ResizeGripHovered] = s_alpha(p.dialog_border2, 0xAA);
	c[ImGuiCol_ResizeGripActive] = s_or(p.dialog_border2, 0xF2);
	c[ImGuiCol_TabHovered] = s_alpha(p.dialog_border1, 0xCC);
	c[ImGuiCol_Tab] = s_alpha(p.dialog_titlebg, 0xDB);
	c[ImGuiCol_TabActive] = s_or(p.dialog_border1, 0xFF);
	c[ImGuiCol_TextSelectedBg] = s_alpha(p.dialog_border2, 0x99);
	c[ImGuiCol_NavHighlight] = s_or(p.dialog_border2, 0xFF);
	c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.75f);

	// These are plain pixel sizes written afresh on each call, so any scaling applied to these
	// fields earlier is lost at the next palette change.
	st.WindowRounding = st.ChildRounding = st.FrameRounding = st.PopupRounding = 0.0f;
	st.ScrollbarRounding = st.GrabRounding = st.TabRounding = 0.0f;
	st.WindowBorderSize = st.ChildBorderSize = st.PopupBorderSize = st.FrameBorderSize = 1.0f;
	st.WindowPadding = ImVec2(8, 8);
	st.FramePadding = ImVec2(6, 3);
	st.ItemSpacing = ImVec2(8, 4);
	st.ItemInnerSpacing = ImVec2(4, 4);
	st.ScrollbarSize = 18.0f;
	st.GrabMinSize = 14.0f;
	st.WindowTitleAlign = ImVec2(0.02f, 0.5f);
}

// [SECTION] theme record and chrome switch

void qvguiThemeSetPalette(s32 index)
{
	s_Theme.paletteIndex = index;
	qvguiSetPalette(index);
	// Must follow qvguiSetPalette, because it reads the palette just made active. It also replaces
	// any glow colour set before, so a theme with its own glow calls qvguiThemeSetTextGlow after
	// this.
	s_Theme.textGlowColor = s_ActivePalette->dialog_border2 | 0x80;
}

void qvguiThemeSetTint(f32 strength, u32 color)
{
	s_Theme.tintStrength = strength;
	s_Theme.tintColor = color;
	qvguiApplyQvStyle();
}

void qvguiThemeSetTextGlow(f32 intensity, u32 color)
{
	s_Theme.textGlowIntensity = intensity;
	s_Theme.textGlowColor = color;
}

f32 qvguiThemeGetTintStrength(void)
{
	return s_Theme.tintStrength;
}

f32 qvguiThemeGetTextGlowIntensity(void)
{
	return s_Theme.textGlowIntensity;
}

u32 qvguiThemeGetTextGlowColor(void)
{
	return s_Theme.textGlowColor;
}

void qvguiThemeSetSoundPack(s32 pack)
{
	s_Theme.soundPack = pack;
}

s32 qvguiThemeGetSoundPack(void)
{
	return s_Theme.soundPack;
}

void qvguiChromeSetEnabled(s32 enabled)
{
	const bool on = enabled != 0;
	// Logs only real changes, and any non-zero value counts as on, so going from 1 to 2 is no
	// change.
	if (on != s_ChromeEnabled) {
		s_ChromeEnabled = on;
		sysLogPrintf(LOG_NOTE, "UI.CHROME: enabled=%d", on ? 1 : 0);
	}
}

s32 qvguiChromeIsEnabled(void)
{
	return s_ChromeEnabled ? 1 : 0;
}

void qvguiSetPanelNineSlice(const char *id)
{
	if (!id || !id[0]) {
		if (s_ChromeNineSliceId[0]) {
			sysLogPrintf(LOG_NOTE, "UI.CHROME: cleared active chrome (was '%s')", s_ChromeNineSliceId);
			s_ChromeNineSliceId[0] = '\0';
		}
		return;
	}
	// The id is cut to the buffer size before it is compared. Comparing the uncut text would make
	// an id longer than 63 characters look new on every call and log each time.
	char next[sizeof(s_ChromeNineSliceId)];
	snprintf(next, sizeof(next), "%s", id);
	if (strcmp(next, s_ChromeNineSliceId) == 0) {
		return;
	}
	memcpy(s_ChromeNineSliceId, next, sizeof(next));
	sysLogPrintf(LOG_NOTE, "UI.CHROME: active chrome set to '%s'", s_ChromeNineSliceId);
}

const char *qvguiGetPanelNineSlice(void)
{
	// Gives null rather than an empty string when no chrome is set. The pointer is to the static
	// buffer, so its text changes with the next set or clear.
	return s_ChromeNineSliceId[0] ? s_ChromeNineSliceId : nullptr;
}

void qvguiClearPanelNineSlice(void)
{
	qvguiSetPanelNineSlice(nullptr);
}

// [SECTION] texture answers

// The UI texture and nine-slice modules answer here once they exist; until
// then there is no texture, so frames draw flat bodies and insets stay 2.
static s32 (*s_NineSliceProvider)(const char *, QvguiNineSliceInfo *);
static u32 (*s_TextureProvider)(const char *);

void qvguiLookSetProviders(s32 (*nineSlice)(const char *, QvguiNineSliceInfo *), u32 (*texture)(const char *))
{
	// Either pointer may be null, which puts that lookup back to answering that there is nothing.
	s_NineSliceProvider = nineSlice;
	s_TextureProvider = texture;
}

s32 qvguiLookNineSlice(const char *catalogId, QvguiNineSliceInfo *out)
{
	// On every failure out is left untouched, so callers must test the result before they read it.
	if (!catalogId || !catalogId[0] || !out || !s_NineSliceProvider) {
		return 0;
	}
	QvguiNineSliceInfo info = {};
	// A provider's yes is accepted only with a texture and a positive size, because s_nineSlice
	// divides by the width and height.
	if (!s_NineSliceProvider(catalogId, &info) || info.texId == 0 || info.texW <= 0 || info.texH <= 0) {
		return 0;
	}
	*out = info;
	return 1;
}

u32 qvguiLookTexture(const char *catalogId)
{
	if (!catalogId || !catalogId[0] || !s_TextureProvider) {
		return 0;
	}
	return s_TextureProvider(catalogId);
}

// [SECTION] shimmer, pulse and glows

static f32 s_time(void)
{
	return (f32)ImGui::GetTime();
}

static f32 s_frac(f32 v)
{
	// The result is the distance above the next lower whole number, so negative input works too:
	// -0.25 gives 0.75.
	return v - floorf(v);
}

// Draws one band of light, 2 * width long, along the longer axis of the rectangle. Its place comes
// only from the clock and the coordinates, so no state is kept between frames.
void qvguiDrawShimmerExact(ImDrawList *dl, f32 x1, f32 y1, f32 x2, f32 y2, s32 baseAlpha, s32 width, bool reverse)
{
	if (!dl || width <= 0) {
		return;
	}
	const f32 frac = s_frac(s_time() / 20.0f);
	const bool vertical = (x2 - x1) <= (y2 - y1);
	s32 len = vertical ? (s32)(y2 - y1) : (s32)(x2 - x1);
	// Short edges are treated as 100 pixels long, so on them the band spends part of each pass
	// beyond the end, where nothing is drawn.
	if (len < 100) {
		len = 100;
	}
	// The offset covers six whole lengths per 20 second phase, so the band crosses the edge about
	// every 3.3 seconds. Being a whole number of lengths, it does not jump when the phase returns
	// to 0. Forward bands move towards the start of the edge, reversed ones towards its end.
	const s32 offset = reverse ? (s32)(frac * 6.0f * (f32)len) : (s32)((1.0f - frac) * 6.0f * (f32)len);
	// Adding the position puts edges at different places out of step. With negative screen
	// coordinates the remainder can be negative, and the correction below brings it back into 0 to
	// len - 1.
	s32 c = ((s32)y1 + (s32)x1 + offset) % len;
	if (c < 0) {
		c += len;
	}
	s32 a0 = baseAlpha * 180 / 100;
	if (a0 > 255) {
		a0 = 255;
	}
	const s32 w = 2 * width;
	const s32 s = vertical ? (s32)y1 : (s32)x1;
	const s32 e = vertical ? (s32)y2 : (s32)x2;
	s32 head = c + s;
	s32 tail = head - w;
	s32 clipStart = 0, clipEnd = 0;
	// A band that hangs over an end is cut there, and the amount cut dims the rest so it fades
	// rather than snaps. With width 10 the band is 20 long; a head 5 pixels in gives clipStart 15,
	// f = 191, and an a0 of 228 drops to 57.
	if (tail < s) {
		clipStart = w - (head - s);
		tail = s;
	}
	if (head > e) {
		clipEnd = head - e;
		head = e;
	}
	if (head < s || tail > e) {
		return;
	}
	s32 f = (clipStart > clipEnd ? clipStart : clipEnd) * 255 / w;
	if (f > 255) {
		f = 255;
	}
	s32 a = a0 * (255 - f) / 255;
	a = a < 0 ? 0 : (a > 255 ? 255 : a);
	const ImU32 lit = IM_COL32(255, 255, 255, a);
	const ImU32 clear = IM_COL32(255, 255, 255, 0);
	// The bright end is the one that leads: the tail when the band moves towards the start, the
	// head when reversed.
	const ImU32 atTail = reverse ? clear : lit;
	const ImU32 atHead = reverse ? lit : clear;
	if (vertical) {
		// The four colours go clockwise from the top left. The tail is the top side here and the
		// left side in the horizontal case, hence the different order.
		dl->AddRectFilledMultiColor(ImVec2(x1, (f32)tail), ImVec2(x2, (f32)head), atTail, atTail, atHead, atHead);
	} else {
		dl->AddRectFilledMultiColor(ImVec2((f32)tail, y1), ImVec2((f32)head, y2), atTail, atHead, atHead, atTail);
	}
}

static u32 s_pulseWord(void)
{
	// The sine completes two cycles a second and is shifted into 0 to 1, where 0 is the outer
	// colour and 1 the inner.
	const f32 weight = sinf(s_time() * 2.0f * (f32)M_PI * 2.0f) * 0.5f + 0.5f;
	const u32 outer = s_ActivePalette->item_focused_outer, inner = s_ActivePalette->item_focused_inner;
	u32 out = 0;
	// Each byte, alpha included, is blended on its own so nothing carries into its neighbour. In
	// Blue, halfway from 0x000044FF to 0xFFFFFFFF is 0x7F7FA1FF.
	for (s32 shift = 24; shift >= 0; shift -= 8) {
		const s32 o = (s32)((outer >> shift) & 0xFF), in = (s32)((inner >> shift) & 0xFF);
		s32 v = o + (s32)((f32)(in - o) * weight);
		v = v < 0 ? 0 : (v > 255 ? 255 : v);
		out |= (u32)v << shift;
	}
	return out;
}

void qvguiDrawItemHighlight(f32 x, f32 y, f32 w, f32 h)
{
	if (!ImGui::GetCurrentContext() || !GImGui->CurrentWindow) {
		return;
	}
	// Goes into the draw list at once, so call it before drawing the item's text, or the highlight
	// covers the text.
	ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), qvguiRgbaToImU32(s_pulseWord(), -1));
}

void qvguiDrawTextGlow(f32 x, f32 y, f32 textW, f32 textH)
{
	if (s_Theme.textGlowIntensity <= 0.0f || !ImGui::GetCurrentContext() || !GImGui->CurrentWindow) {
		return;
	}
	u32 colour = qvguiGetTitleGlow();
	// Only the colour bytes are tested: a black title glow falls back to the theme's text glow
	// colour whatever its alpha.
	if ((colour & 0xFFFFFF00u) == 0) {
		colour = s_Theme.textGlowColor;
	}
	// At intensity 0.6 this is 36, and the three rectangles get 36, 18 and 12 as they grow by 3, 6
	// and 9 pixels; they overlap, so the glow is strongest near the text. Only eight bits are
	// kept, so the intensity has to stay at or below 4.25.
	const s32 alpha = (s32)((u32)(s32)(60.0f * s_Theme.textGlowIntensity) & 0xFF);
	ImDrawList *dl = ImGui::GetWindowDrawList();
	for (s32 p = 1; p <= 3; p++) {
		const f32 grow = 3.0f * (f32)p;
		dl->AddRectFilled(ImVec2(x - grow, y - grow), ImVec2(x + textW + grow, y + textH + grow),
				qvguiRgbaToImU32(colour, alpha / p), 1.5f * (f32)p);
	}
}

void qvguiDrawButtonEdgeGlow(f32 x, f32 y, f32 w, f32 h, s32 isActive)
{
	if (!ImGui::GetCurrentContext() || !GImGui->CurrentWindow) {
		return;
	}
	ImDrawList *dl = ImGui::GetWindowDrawList();
	// Pulses between 0.6 and 1.0 when active and between 0.3 and 0.7 otherwise, about every 1.6
	// seconds. The peak of 1.0 gives alpha 255, the most the byte below can hold.
	const f32 base = (sinf(s_time() * 4.0f) * 0.5f + 0.5f) * 0.4f + (isActive ? 0.6f : 0.3f);
	const s32 alpha = (s32)((u32)(s32)(base * 255.0f) & 0xFF);
	for (s32 p = 1; p <= 2; p++) {
		const f32 t = 1.5f * (f32)p;
		const ImU32 col = qvguiPalImU32(QVPAL_DIALOG_BORDER2, alpha / p);
		// The top and bottom strips include the corners and the side strips do not, so the
		// translucent colour is not laid twice there. Everything lies outside the button's own
		// rectangle.
		dl->AddRectFilled(ImVec2(x - t, y - t), ImVec2(x + w + t, y), col);
		dl->AddRectFilled(ImVec2(x - t, y + h), ImVec2(x + w + t, y + h + t), col);
		dl->AddRectFilled(ImVec2(x - t, y), ImVec2(x, y + h), col);
		dl->AddRectFilled(ImVec2(x + w, y), ImVec2(x + w + t, y + h), col);
	}
	s32 shimmer = (s32)(base * 200.0f);
	shimmer = shimmer > 255 ? 255 : shimmer;
	qvguiDrawShimmerExact(dl, x, y - 1, x + w, y, shimmer, 20, false);
	qvguiDrawShimmerExact(dl, x, y + h, x + w, y + h + 1, shimmer, 20, true);
	qvguiDrawShimmerExact(dl, x - 1, y, x, y + h, shimmer, 20, false);
	qvguiDrawShimmerExact(dl, x + w, y, x + w + 1, y + h, shimmer, 20, true);
}

// [SECTION] dialog frame

f32 qvguiDialogTitleHeight(f32 h)
{
	// Eight per cent of the height, held between 20 and 32: a height of 300 gives 24, 200 gives 20
	// and 500 gives 32. Screens that place content below the title must use this same value.
	const f32 t = h * 0.08f;
	return t < 20.0f ? 20.0f : (t > 32.0f ? 32.0f : t);
}

static void s_titleBar(ImDrawList *dl, f32 x, f32 y, f32 w, f32 t)
{
	const ImU32 bg = qvguiPalImU32(QVPAL_DIALOG_TITLEBG, -1);
	const ImU32 b1 = qvguiPalImU32(QVPAL_DIALOG_BORDER1, -1);
	const f32 mid = y + t * 0.5f;
	const s32 style = qvguiThemeGetTitleBarStyle();
	// Styles 1 and 4 start from a flat border colour and 2 from the flat title colour. Anything
	// else, unknown numbers included, gets the gradient, and the second chain then adds the
	// pattern for 2, 3 and 4.
	if (style == 1 || style == 4) {
		dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + t), b1);
	} else if (style == 2) {
		dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + t), bg);
	} else {
		dl->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + w, mid), bg, bg, b1, b1);
		dl->AddRectFilledMultiColor(ImVec2(x, mid), ImVec2(x + w, y + t), b1, b1, bg, bg);
	}
	if (style == 2) {
		const ImU32 bar = qvguiPalImU32(QVPAL_DIALOG_BORDER1, 0x60);
		for (f32 bx = x; bx < x + w; bx += 8.0f) {
			dl->AddRectFilled(ImVec2(bx, y), ImVec2(bx + 1.0f, y + t), bar);
		}
	} else if (style == 3) {
		const ImU32 line = IM_COL32(0, 0, 0, 0x28);
		for (f32 ly = y + 1.0f; ly < y + t; ly += 2.0f) {
			dl->AddRectFilled(ImVec2(x, ly), ImVec2(x + w, ly + 1.0f), line);
		}
	} else if (style == 4) {
		const ImU32 stripe = qvguiPalImU32(QVPAL_DIALOG_TITLEBG, 0x80);
		// Each stripe leans right by the bar's height, so the first starts that far left of the
		// bar to fill the corner. The clip trims what sticks out at both ends.
		dl->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + t), true);
		for (f32 sx = x - t; sx < x + w; sx += 10.0f) {
			dl->AddQuadFilled(ImVec2(sx, y), ImVec2(sx + 4.0f, y), ImVec2(sx + 4.0f + t, y + t), ImVec2(sx + t, y + t),
					stripe);
		}
		dl->PopClipRect();
	}
}

static void s_closeBox(ImDrawList *dl, f32 x, f32 y, f32 w, f32 t)
{
	f32 side = t - 8.0f;
	// A 20 pixel title would leave a 12 pixel box, so the side is raised to 14, which still ends
	// inside the bar.
	side = side < 14.0f ? 14.0f : side;
	const ImVec2 a(x + w - 4.0f - side, y + 4.0f);
	const ImVec2 b(a.x + side, a.y + side);
	const bool hovered = ImGui::IsMouseHoveringRect(a, b, false);
	dl->AddRectFilled(a, b,
			hovered ? qvguiPalImU32(QVPAL_DIALOG_BORDER2, 224) : qvguiPalImU32(QVPAL_DIALOG_BORDER1, 176));
	dl->AddRect(a, b, qvguiPalImU32(QVPAL_DIALOG_BORDER2, 0xFF), 0.0f, 0, 1.0f);
	const ImU32 cross = hovered ? qvguiPalImU32(QVPAL_DIALOG_TITLEBG, -1) : qvguiPalImU32(QVPAL_DIALOG_TITLEFG, -1);
	const f32 in = 0.28f * side;
	dl->AddLine(ImVec2(a.x + in, a.y + in), ImVec2(b.x - in, b.y - in), cross, 2.0f);
	dl->AddLine(ImVec2(b.x - in, a.y + in), ImVec2(a.x + in, b.y - in), cross, 2.0f);

	const s32 frame = ImGui::GetFrameCount();
	// The hover test knows only the rectangle, not which window is on top, so the focus test keeps
	// a dialog behind from reacting. The frame check keeps several frames drawn in one GUI frame
	// from sending more than one Escape.
	if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
			ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && s_CloseClickConsumedFrame != frame) {
		s_CloseClickConsumedFrame = frame;
		s_TitleCloseFrame = frame;
		ImGuiIO &io = ImGui::GetIO();
		// Queued input is read when a later GUI frame starts, so screens see this Escape after the
		// frame of the click.
		io.AddKeyEvent(ImGuiKey_Escape, true);
		io.AddKeyEvent(ImGuiKey_Escape, false);
	}
}

static void s_nineSlice(ImDrawList *dl, const QvguiNineSliceInfo &ns, f32 x, f32 y, f32 w, f32 h, ImU32 tint)
{
	const f32 tw = (f32)ns.texW, th = (f32)ns.texH;
	// The dst insets are in screen pixels and the src insets in texture pixels, so corners keep
	// their size while the edges and the middle stretch.
	const f32 xs[4] = { x, x + ns.dst_left, x + w - ns.dst_right, x + w };
	const f32 ys[4] = { y, y + ns.dst_top, y + h - ns.dst_bottom, y + h };
	const f32 us[4] = { 0.0f, ns.src_left / tw, 1.0f - ns.src_right / tw, 1.0f };
	const f32 vs[4] = { 0.0f, ns.src_top / th, 1.0f - ns.src_bottom / th, 1.0f };
	const ImTextureID tex = (ImTextureID)(uintptr_t)ns.texId;
	for (s32 j = 0; j < 3; j++) {
		for (s32 i = 0; i < 3; i++) {
			// Columns or rows left with no room by the insets are skipped, so a panel smaller than
			// its borders draws no inverted pieces.
			if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j]) {
				dl->AddImage(tex, ImVec2(xs[i], ys[j]), ImVec2(xs[i + 1], ys[j + 1]), ImVec2(us[i], vs[j]),
						ImVec2(us[i + 1], vs[j + 1]), tint);
			}
		}
	}
}

static void s_hazeLayers(ImDrawList *dl, u32 tex, f32 x0, f32 y0, f32 x1, f32 y1)
{
	for (s32 layer = 0; layer < 2; layer++) {
		f32 p = s_frac(s_time() / 20.0f);
		if (layer == 1) {
			// The second layer runs half a period behind and turns the other way, so when one has
			// faded out to restart, the other is at full strength.
			p = s_frac(p + 0.5f);
		}
		const f32 angle = (layer == 0 ? 1.0f : -1.0f) * 2.0f * (f32)M_PI * p;
		// Fades in over the first fifth of the turn and out over the last tenth, with a peak of
		// 0.5, which becomes alpha 48 when drawn.
		const f32 a = p < 0.2f ? p / 0.2f * 0.5f : (p > 0.9f ? (1.0f - p) / 0.1f * 0.5f : 0.5f);
		const f32 cs = cosf(angle), sn = sinf(angle);
		static const f32 corners[4][2] = { { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } };
		ImVec2 uv[4];
		for (s32 i = 0; i < 4; i++) {
			// The corners turn about the texture's centre at twice its size, so coordinates leave
			// the 0 to 1 range and the result there depends on how the texture wraps.
			uv[i] = ImVec2(corners[i][0] * cs - corners[i][1] * sn + 0.5f, corners[i][0] * sn + corners[i][1] * cs + 0.5f);
		}
		dl->AddImageQuad((ImTextureID)(uintptr_t)tex, ImVec2(x0, y0), ImVec2(x1, y0), ImVec2(x1, y1), ImVec2(x0, y1),
				uv[0], uv[1], uv[2], uv[3], IM_COL32(0, 0xAF, 0, (s32)(a * 96.0f)));
	}
}

// Call it inside a window and before the window's contents, since later items in the same draw
// list are painted over it.
void qvguiDrawQvDialog(f32 x, f32 y, f32 w, f32 h, const char *title, s32 focused)
{
	(void)title;
	(void)focused;
	if (!ImGui::GetCurrentContext() || !GImGui->CurrentWindow) {
		return;
	}
	ImDrawList *dl = ImGui::GetWindowDrawList();
	const f32 t = qvguiDialogTitleHeight(h);
	// The shimmers take their strength from the border colour's alpha, so a palette with alpha 00
	// there, such as Grey, shows none.
	const s32 b1Alpha = (s32)(s_ActivePalette->dialog_border1 & 0xFF);

	s_titleBar(dl, x, y, w, t);
	qvguiDrawShimmerExact(dl, x, y, x + w, y + 3.0f, b1Alpha, 40, false);
	qvguiDrawShimmerExact(dl, x, y + t - 3.0f, x + w, y + t, b1Alpha, 40, true);
	s_closeBox(dl, x, y, w, t);

	QvguiNineSliceInfo ns;
	if (s_ChromeEnabled && s_ChromeNineSliceId[0] && qvguiLookNineSlice(s_ChromeNineSliceId, &ns)) {
		s_nineSlice(dl, ns, x, y + t, w, h - t, qvguiPalImU32(QVPAL_DIALOG_BORDER1, 0xFF));
	} else {
		// The body stops one pixel short at each side, so the translucent fill does not mix with
		// the side lines drawn below.
		dl->AddRectFilled(ImVec2(x + 1.0f, y + t), ImVec2(x + w - 1.0f, y + h), qvguiPalImU32(QVPAL_DIALOG_BODYBG, -1));
		const u32 haze = qvguiLookTexture(qvguiThemeGetBgTexId());
		if (haze) {
			s_hazeLayers(dl, haze, x + 1.0f, y + t, x + w - 1.0f, y + h);
		}
		dl->AddRectFilled(ImVec2(x + w - 1.0f, y + t), ImVec2(x + w, y + h), qvguiPalImU32(QVPAL_DIALOG_BORDER2, -1));
		dl->AddRectFilled(ImVec2(x, y + t), ImVec2(x + 1.0f, y + h), qvguiPalImU32(QVPAL_DIALOG_BORDER1, -1));
		dl->AddRectFilled(ImVec2(x, y + h - 1.0f), ImVec2(x + w, y + h), qvguiPalImU32(QVPAL_DIALOG_BORDER1, -1));
	}
	qvguiDrawShimmerExact(dl, x, y + t, x + 1.0f, y + h, b1Alpha, 10, false);
	qvguiDrawShimmerExact(dl, x + w - 1.0f, y + t, x + w, y + h, b1Alpha, 10, false);
	qvguiDrawShimmerExact(dl, x, y + h - 1.0f, x + w, y + h, b1Alpha, 10, false);
}

s32 qvguiConsumeTitleClose(void)
{
	// Reading clears the click, so only the first caller sees it, even when the answer turns out
	// to be 0.
	const s32 clicked = s_TitleCloseFrame;
	s_TitleCloseFrame = -1;
	if (clicked < 0 || !ImGui::GetCurrentContext()) {
		return 0;
	}
	const s32 age = ImGui::GetFrameCount() - clicked;
	// Accepts a click from this frame or the one before, in step with the Escape arriving a frame
	// later. Older clicks lapse, and a negative age, possible when the frame count has restarted,
	// is refused.
	return age >= 0 && age <= 1 ? 1 : 0;
}

// [SECTION] window shimmers

static void s_windowShimmers(ImDrawList *dl, ImGuiWindow *win)
{
	const f32 x = win->Pos.x, y = win->Pos.y, w = win->Size.x, h = win->Size.y;
	// Without a title bar the side lines start at the very top and the two title shimmers are left
	// out.
	const f32 th = (win->Flags & ImGuiWindowFlags_NoTitleBar) ? 0.0f : win->TitleBarHeight();
	const s32 a1 = (s32)(s_ActivePalette->dialog_border1 & 0xFF);
	const s32 a2 = (s32)(s_ActivePalette->dialog_border2 & 0xFF);
	qvguiDrawShimmerExact(dl, x, y + th, x + 1.0f, y + h, a1, 10, false);
	qvguiDrawShimmerExact(dl, x + w - 1.0f, y + th, x + w, y + h, a2, 10, true);
	qvguiDrawShimmerExact(dl, x, y + h - 1.0f, x + w, y + h, a1, 10, false);
	if (th > 0.0f) {
		qvguiDrawShimmerExact(dl, x, y, x + w, y + 1.0f, a1, 40, false);
		qvguiDrawShimmerExact(dl, x, y + th - 1.0f, x + w, y + th, a1, 40, true);
	}
}

void qvguiRenderAllWindowShimmers(void)
{
	if (!ImGui::GetCurrentContext()) {
		return;
	}
	// The foreground list is painted above all windows, so a shimmer here also shows over a window
	// that covers its owner.
	ImDrawList *dl = ImGui::GetForegroundDrawList();
	for (ImGuiWindow *win : GImGui->Windows) {
		// A window must have been active in the previous frame too, which leaves out one that has
		// only just appeared. Tooltips and windows without a background have no frame to trace.
		if (!win->Active || !win->WasActive || win->Hidden ||
				(win->Flags & (ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoBackground))) {
			continue;
		}
		s_windowShimmers(dl, win);
	}
}

void qvguiRenderWindowBg(void)
{
	// Uses the window's own draw list, so contents drawn afterwards, and windows in front, cover
	// these shimmers.
	if (ImGui::GetCurrentContext() && GImGui->CurrentWindow) {
		s_windowShimmers(ImGui::GetWindowDrawList(), GImGui->CurrentWindow);
	}
}

// The GUI pass's overlay slot for the window shimmers.
extern "C" void qvguiWindowShimmersRender(s32 w, s32 h)
{
	(void)w;
	(void)h;
	qvguiRenderAllWindowShimmers();
}

void qvguiStylePaletteRestore(s32 index)
{
	// The counterpart of qvguiGetPalette: save its result, switch palettes, then pass it back. Any
	// negative index selects the custom palette with the words it still holds, so a refill in
	// between shows the new words.
	if (index < 0) {
		s_ActivePalette = &s_PaletteCustom;
		s_UsingCustomPalette = true;
		qvguiApplyQvStyle();
	} else {
		qvguiSetPalette(index);
	}
}
