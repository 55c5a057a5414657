// The GUI's look and shared widgets on the headless GUI context: palettes,
// conversions, the style, the chrome switch, the dialog frame's close box,
// insets and scanline metrics, scale, action bar, popup dimming, the
// confirmation modal, menu sounds and the hold ring. Menu sounds are
// recorded through the linker's wrapping of the menu engine's player, with
// the effects volume at each call.
#include "qvgui_fixture.h"

#include <fstream>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "audio.h"
#include "bootprogress.h"
#include "qvgui_bootoverlay.h"
#include "qvgui_chrome.h"
#include "qvgui_filebrowser.h"
#include "fs.h"
#include <unistd.h>
#include "qvgui_prompts.h"
#include "bootsvc.h"
#include "lib/snd.h"
#include "qvgui_style.h"
#include "qvgui_theme.h"
#include "qvgui_widgets.h"
#include "system.h"
#include "video.h"

using namespace guitest;

// One recorded menu sound: its id and the effects volume in force at the moment of the call. The
// volume shows whether a widget switched to the UI volume before playing.
struct SoundCall {
	s32 id;
	u16 sfxVolume;
};
static std::vector<SoundCall> s_Sounds;

extern "C" void __real_menuPlaySound(s32 menusound);
// The call is not passed on, so nothing is played and the id and volume are the only trace of it.
extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back({ menusound, g_SfxVolume });
}

namespace {

class Look : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// As the GUI starts, whatever an earlier case chose: relative names are the working folder's, and the
		// chrome is off with its default style.
		fsResetForTests();
		qvguiThemeSetUiChromeEnabled(0);
		qvguiThemeSetUiChromeStyleId(nullptr);
		// The list is shared by all cases in this program, so it starts empty in each one.
		s_Sounds.clear();
		qvguiSetPalette(1);
		// One mouse event per frame is applied as given.
		ImGui::GetIO().ConfigInputTrickleEventQueue = false;
		// The scale multiplier is a video setting that outlives the GUI fixture. It is noted here
		// and put back in TearDown, because several cases change it.
		m_SavedMult = videoGetUiScaleMult();
	}
	void TearDown() override
	{
		videoSetUiScaleMult(m_SavedMult);
		qvguiSetPalette(1);
		GuiTest::TearDown();
	}
	// One GUI frame of the test's own at 1920 x 1080 with one window open.
	void begin()
	{
		// The fixed display and window geometry give the cases stable coordinates. The window has
		// no title bar and saves no settings, so an earlier run cannot move it.
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(1920, 1080);
		io.DeltaTime = 1.0f / 60.0f;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(1200, 900));
		ImGui::Begin("look", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings);
	}
	void end()
	{
		// Pairs with begin. Draw lists and item rectangles are inspected between the two calls,
		// while the window is still the current one.
		ImGui::End();
		ImGui::Render();
	}
	static void mouse(ImVec2 p, bool down)
	{
		// Position and button change go into the queue together. They take effect in the same
		// frame only because SetUp turned event trickling off.
		ImGui::GetIO().AddMousePosEvent(p.x, p.y);
		ImGui::GetIO().AddMouseButtonEvent(0, down);
	}
	f32 m_SavedMult = 1.0f;
};

TEST_F(Look, PaletteSelectionAndCustomPalette)
{
	// Palette 3 is chosen first so that the fallback to 1 shows as a change. An index outside the
	// list does not keep the old palette; it selects 1.
	for (s32 index : { 7, -1, 99 }) {
		qvguiSetPalette(3);
		qvguiSetPalette(index);
		EXPECT_EQ(1, qvguiGetPalette()) << index;
		EXPECT_EQ(0x0060BF7Fu, qvguiGetActivePaletteRaw()[0]) << index;
	}
	qvguiSetPalette(6);
	EXPECT_EQ(6, qvguiGetPalette());
	EXPECT_EQ(0xBF8F207Fu, qvguiGetPaletteColor(0));

	u32 custom[15];
	// Each entry carries its own index in the low byte, so entry 14 must read back as 0x1020300E.
	for (u32 i = 0; i < 15; i++) {
		custom[i] = 0x10203000u + i;
	}
	qvguiSetPaletteCustom(nullptr);
	EXPECT_EQ(6, qvguiGetPalette()) << "a null palette changes nothing";
	qvguiSetPaletteCustom(custom);
	// A custom palette has no index in the built-in list, and -1 marks it as active.
	EXPECT_EQ(-1, qvguiGetPalette());
	EXPECT_EQ(0x1020300Eu, qvguiGetPaletteColor(14));

	// Extensions while a built-in palette is active: only the custom palette changes, the style stays.
	qvguiSetPalette(1);
	// Copied by value, because the style is changed in place and a reference would compare equal
	// to itself.
	const ImVec4 hovered = ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered];
	// Five distinct words make it visible where each one goes: the second turns up below as the
	// positive text colour and the fourth as the hovered button.
	qvguiSetPaletteExtensions(0x11111111, 0x22222222, 0x33333333, 0x44444444, 0x55555555);
	EXPECT_EQ(0, memcmp(&hovered, &ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered], sizeof(ImVec4)));
	EXPECT_EQ(0x4CFF80FFu, qvguiGetTextPositive()) << "Blue has no extension words";
	qvguiSetPaletteCustom(custom);
	EXPECT_EQ(0x22222222u, qvguiGetTextPositive()) << "the custom palette kept its extensions";
	EXPECT_FLOAT_EQ(0x44 / 255.0f, ImGui::GetStyle().Colors[ImGuiCol_ButtonHovered].x);
	qvguiSetPaletteExtensions2(0x66666666, 0, 0, 0);
	EXPECT_EQ(0x66666666u, qvguiGetTitleGlow());
}

TEST_F(Look, ConversionsAndDerivedColours)
{
	// The palette has 15 colours, 0 to 14. An index on either side reads as 0, which becomes
	// opaque black for the GUI when the alpha is 255 or -1.
	EXPECT_EQ(0u, qvguiGetPaletteColor(15));
	EXPECT_EQ(0xFF000000u, qvguiPalImU32(15, 255));
	EXPECT_EQ(0xFF000000u, qvguiPalImU32(-1, -1));
	// The palette stores red in the high byte while Dear ImGui's packed colour has red in the low
	// byte, so 0x11223344 turns into 0x44332211. Alpha -1 keeps the colour's own alpha; another
	// value replaces it and is not multiplied in, as 0x44 and 0xFF both end up as 0x80.
	struct Case {
		u32 rgba;
		s32 alpha;
		u32 packed;
	} cases[] = {
		{ 0x11223344, -1, 0x44332211 },
		{ 0x11223344, 0x80, 0x80332211 },
		{ 0x112233FF, 0x80, 0x80332211 },
		{ 0x11223344, 0x1FF, 0xFF332211 }, // only the low byte of alpha
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.packed, qvguiRgbaToImU32(c.rgba, c.alpha)) << std::hex << c.rgba << " " << c.alpha;
	}
	// Blue's derived colours.
	EXPECT_EQ(0x00F0FFFFu, qvguiGetTitleGlow());
	EXPECT_EQ(0x0060BF70u, qvguiGetToolbarTint());
	EXPECT_EQ(0xFFD950FFu, qvguiGetTextWarning());
	EXPECT_EQ(0x8FFFFFFFu, qvguiGetCheckmarkColor());
	EXPECT_EQ(0x0060BFFFu, qvguiGetTintInfo());
	EXPECT_EQ(0xFFFFF000u, qvguiImU32TitleGlow(-1));
	EXPECT_EQ(0x4070C040u, qvguiImU32TintSuccess(0x40));
	EXPECT_EQ(0xFF4040C0u, qvguiImU32TintDanger(-1));
	// The checkmark colour depends on the palette: Blue above has a colour of its own for it.
	qvguiSetPalette(3); // Green: no tick colour, so the checkmark is border 2
	EXPECT_EQ(0x00FF00FFu, qvguiGetCheckmarkColor());
}

TEST_F(Look, StyleFollowsThePalette)
{
	qvguiSetPalette(1);
	// A reference on purpose: the last check switches the palette and reads the new colours
	// through the same variable.
	const ImGuiStyle &st = ImGui::GetStyle();
	// Takes the expected colour as one RGBA word and compares each byte, divided by 255, with the
	// style's float channel.
	auto expectColour = [&](ImGuiCol col, u32 rgba, const char *name) {
		const ImVec4 v = st.Colors[col];
		EXPECT_NEAR((rgba >> 24) / 255.0f, v.x, 1e-6) << name;
		EXPECT_NEAR(((rgba >> 16) & 0xFF) / 255.0f, v.y, 1e-6) << name;
		EXPECT_NEAR(((rgba >> 8) & 0xFF) / 255.0f, v.z, 1e-6) << name;
		EXPECT_NEAR((rgba & 0xFF) / 255.0f, v.w, 1e-6) << name;
	};
	expectColour(ImGuiCol_Text, 0x00FFFFFF, "Text");
	expectColour(ImGuiCol_WindowBg, 0, "WindowBg");
	expectColour(ImGuiCol_ChildBg, 0x00002F66, "ChildBg");
	expectColour(ImGuiCol_ScrollbarGrabActive, 0x00F0FFFF, "ScrollbarGrabActive (OR 0xFF)");
	expectColour(ImGuiCol_SeparatorHovered, 0x00F0FFFF, "SeparatorHovered (7F OR C7)");
	expectColour(ImGuiCol_CheckMark, 0x8FFFFFFF, "CheckMark");
	expectColour(ImGuiCol_ButtonHovered, 0x0060BF66, "ButtonHovered from border 1");
	expectColour(ImGuiCol_TabActive, 0x0060BFFF, "TabSelected");
	expectColour(ImGuiCol_NavHighlight, 0x00F0FFFF, "NavCursor");
	EXPECT_FLOAT_EQ(0.75f, st.Colors[ImGuiCol_ModalWindowDimBg].w);
	EXPECT_EQ(0.0f, st.FrameRounding);
	EXPECT_EQ(18.0f, st.ScrollbarSize);
	EXPECT_EQ(ImVec2(6, 3).x, st.FramePadding.x);
	EXPECT_EQ(0.02f, st.WindowTitleAlign.x);
	qvguiSetPalette(3); // Green has no tick colour
	expectColour(ImGuiCol_CheckMark, 0x00FF00FF, "CheckMark from border 2");
}

TEST_F(Look, ThemeRecordAndChromeSwitchLogChanges)
{
	// Setting the palette through the theme also moves the active palette underneath, so both
	// records agree.
	qvguiThemeSetPalette(2);
	EXPECT_EQ(2, qvguiGetPalette());
	EXPECT_EQ(0xFF0000FFu, qvguiThemeGetTextGlowColor()) << "Red's border 2 with 0x80 OR-ed in";

	// Marks the current place in the log. The counts below take in only entries written after it,
	// so lines from earlier cases do not matter.
	const u32 since = sysLogEntryGetSequence();
	// Values other than 0 count as 1: the step to 5 is the one change that logs, and the step from
	// 5 to 1 is none.
	qvguiChromeSetEnabled(0);
	qvguiChromeSetEnabled(5);
	qvguiChromeSetEnabled(1);
	EXPECT_EQ(1, qvguiChromeIsEnabled());
	EXPECT_EQ(1, logCount("UI.CHROME: enabled=1", since));
	qvguiSetPanelNineSlice("mod:chrome_a");
	// Naming the chrome that is already active writes no second log line.
	qvguiSetPanelNineSlice("mod:chrome_a");
	EXPECT_EQ(1, logCount("UI.CHROME: active chrome set to 'mod:chrome_a'", since));
	// Of the 100 characters 63 are kept. The log line for clearing quotes the shortened id as
	// well.
	const std::string longId(100, 'x');
	qvguiSetPanelNineSlice(longId.c_str());
	EXPECT_EQ(longId.substr(0, 63), qvguiGetPanelNineSlice());
	qvguiClearPanelNineSlice();
	EXPECT_EQ(nullptr, qvguiGetPanelNineSlice());
	EXPECT_EQ(1, logCount(("UI.CHROME: cleared active chrome (was '" + longId.substr(0, 63) + "')").c_str(), since));
	// Nothing is active any more, so a second clear leaves the count of matching lines at 1.
	qvguiClearPanelNineSlice();
	EXPECT_EQ(1, logCount("UI.CHROME: cleared", since));
	qvguiChromeSetEnabled(0);
}

TEST_F(Look, TitleBarHeightAndCloseBoxGiveOneEscapePerFrame)
{
	// The title does not grow in proportion to the dialog: ten times the height, from 100 to 1000,
	// only takes it from 20 to 32.
	EXPECT_EQ(20.0f, qvguiDialogTitleHeight(100));
	EXPECT_EQ(32.0f, qvguiDialogTitleHeight(1000));
	EXPECT_EQ(24.0f, qvguiDialogTitleHeight(300));

	// A 600-wide, 1000-high dialog at (100, 50): close box side 24 at (672, 54).
	begin();
	end();
	// The pointer goes to the middle of the box: 672 + 12 and 54 + 12. It arrives one frame before
	// the press.
	ImGui::GetIO().AddMousePosEvent(684, 66);
	begin();
	ImGui::SetWindowFocus();
	end();
	// Queued ahead of begin, since NewFrame is what turns queued events into this frame's click.
	ImGui::GetIO().AddMouseButtonEvent(0, true);
	begin();
	ASSERT_TRUE(ImGui::IsMouseClicked(0));
	qvguiDrawQvDialog(100, 50, 600, 1000, "t", 1);
	qvguiDrawQvDialog(100, 50, 600, 1000, "t", 1); // a second frame drawn over the same box
	s32 escapes = 0;
	// The close box works by putting an Escape press into Dear ImGui's own event queue. The queue
	// is read here, before the next NewFrame consumes it, and only the down event counts. Two
	// drawings of the same box must not add two of them.
	for (const ImGuiInputEvent &e : GImGui->InputEventsQueue) {
		escapes += e.Type == ImGuiInputEventType_Key && e.Key.Key == ImGuiKey_Escape && e.Key.Down;
	}
	EXPECT_EQ(1, escapes);
	EXPECT_EQ(1, qvguiConsumeTitleClose());
	EXPECT_EQ(0, qvguiConsumeTitleClose()) << "consuming clears the record";
	end();

	// A click outside the box injects nothing; a click consumed two frames later is stale.
	ImGui::GetIO().AddMouseButtonEvent(0, false);
	begin();
	end();
	// The pointer still rests on the box, so this press hits it again. The record is left
	// unclaimed for two frames on purpose.
	ImGui::GetIO().AddMouseButtonEvent(0, true);
	begin();
	qvguiDrawQvDialog(100, 50, 600, 1000, "t", 1);
	end();
	ImGui::GetIO().AddMouseButtonEvent(0, false);
	begin();
	end();
	begin();
	EXPECT_EQ(0, qvguiConsumeTitleClose());
	end();
}

TEST_F(Look, TitleBarStylesInsetsAndScanlineMetrics)
{
	// Styles run from 0 to 4. A value outside that range selects style 0 instead of keeping the
	// previous one.
	for (s32 style : { 7, -1, 5 }) {
		qvguiThemeSetTitleBarStyle(style);
		EXPECT_EQ(0, qvguiThemeGetTitleBarStyle()) << style;
	}
	qvguiThemeSetTitleBarStyle(4);
	EXPECT_EQ(4, qvguiThemeGetTitleBarStyle());
	EXPECT_STREQ("Diagonal Stripes", qvguiThemeGetTitleBarStyleName(4));
	// The name lookup treats an unknown index like the setter does and gives the name of style 0.
	EXPECT_STREQ("Classic (gradient)", qvguiThemeGetTitleBarStyleName(9));
	qvguiThemeSetTitleBarStyle(0);

	f32 l, r, t, b;
	// With the chrome off each side still gets an inset of 2.
	qvguiThemeGetContentInset(&l, &r, &t, &b);
	EXPECT_EQ(2.0f, l);
	EXPECT_EQ(2.0f, b);
	// A supplied nine-slice with a texture gives its destination insets (at least 2).
	qvguiLookSetProviders(
			[](const char *id, QvguiNineSliceInfo *out) -> s32 {
				// The provider knows one id and answers 0 for others, as a lookup that finds
				// nothing would.
				if (strcmp(id, "base:ui_chrome_frame") != 0) {
					return 0;
				}
				*out = {};
				// The test hands out a non-zero texture id along with a size, since the insets are
				// taken from a nine-slice that has a texture.
				out->texId = 7;
				out->texW = out->texH = 64;
				out->dst_left = 16;
				out->dst_right = 16;
				out->dst_top = 16;
				// Deliberately below the minimum: the bottom inset comes out as 2 while the other
				// sides keep their 16.
				out->dst_bottom = 1;
				return 1;
			},
			nullptr);
	qvguiThemeSetUiChromeEnabled(1);
	qvguiThemeGetContentInset(&l, &r, &t, &b);
	EXPECT_EQ(16.0f, l);
	EXPECT_EQ(16.0f, t);
	EXPECT_EQ(2.0f, b);
	// With insets of 16, 16, 16 and 2, x moves to 26, the width would be 20 - 32 = -12 and is held
	// at 0, and the height is 100 - 18 = 82.
	f32 x = 10, y = 10, w = 20, h = 100;
	qvguiThemeApplyContentInset(&x, &y, &w, &h);
	EXPECT_EQ(26.0f, x);
	EXPECT_EQ(0.0f, w) << "never below 0";
	EXPECT_EQ(82.0f, h);
	qvguiThemeSetUiChromeEnabled(0);
	// The provider is global state, so it is removed before other cases ask for insets.
	qvguiLookSetProviders(nullptr, nullptr);

	struct Case {
		f32 height, vscale, thick, stride;
	} cases[] = { { 1080, 1, 1, 2 }, { 2160, 1, 2, 4 }, { 1080, 0.25f, 1, 2 }, { 540, 1, 1, 2 }, { 1080, 4, 1, 8 } };
	// With the multiplier held at 1, only the display height and the vertical scale can move the
	// results.
	videoSetUiScaleMult(1.0f);
	// Doubling the height to 2160 doubles line and spacing to 2 and 4. The vertical scale works on
	// the spacing alone: 4 stretches it from 2 to 8 with a line of 1, while 0.25 cannot push it
	// below 2.
	for (const Case &c : cases) {
		ImGui::GetIO().DisplaySize = ImVec2(c.height * 16 / 9, c.height);
		qvguiThemeSetScanlineVerticalScale(c.vscale);
		f32 thick, stride;
		qvguiResolveScanlineMetrics(&thick, &stride);
		EXPECT_EQ(c.thick, thick) << c.height << " " << c.vscale;
		EXPECT_EQ(c.stride, stride) << c.height << " " << c.vscale;
	}
	qvguiThemeSetScanlineVerticalScale(1.0f);
}

TEST_F(Look, ScaleActionBarAndDimming)
{
	struct Case {
		f32 h, mult, scale;
	} cases[] = { { 540, 1, 0.5f }, { 300, 1, 0.5f }, { 540, 0.5f, 0.25f }, { 0, 0.7f, 0.7f } };
	// The scale is the height over 1080, held at 0.5 or more, and then multiplied: 300 would be
	// 0.28 and gives 0.5, while 540 with a multiplier of 0.5 gives 0.25. The lower limit therefore
	// applies before the multiplier. A height of 0 counts as a scale of 1.
	for (const Case &c : cases) {
		ImGui::GetIO().DisplaySize = ImVec2(c.h * 16 / 9, c.h);
		videoSetUiScaleMult(c.mult);
		EXPECT_FLOAT_EQ(c.scale, qvguiScaleFactor()) << c.h << " " << c.mult;
	}

	// At scale 0.25 (height 540, multiplier 0.5) the bar is 48 high and its buttons 24.
	videoSetUiScaleMult(0.5f);
	ImGuiIO &io = ImGui::GetIO();
	io.DisplaySize = ImVec2(960, 540);
	io.DeltaTime = 1.0f / 60.0f;
	ImGui::NewFrame();
	ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoSavedSettings);
	// At this scale the bar keeps a readable height instead of shrinking along with everything
	// else.
	EXPECT_EQ(48.0f, qvguiActionBarHeight());
	// Even for an argument as small as 10 the body gets 90 units at scale 0.25, or 22.5 pixels.
	EXPECT_FLOAT_EQ(90.0f * 0.25f, qvguiBodyHeightForActionBar(10));
	qvguiBeginActionBar(nullptr);
	EXPECT_EQ(0, qvguiActionBarButton("Back", 0, 0.0f));
	EXPECT_EQ(24.0f, ImGui::GetItemRectSize().y);
	EXPECT_EQ(1.0f, ImGui::GetItemRectSize().x) << "width below 1 becomes 1";
	qvguiEndActionBar();
	ImGui::End();

	ImDrawList *bg = ImGui::GetBackgroundDrawList();
	struct Dim {
		std::vector<f32> asks;
		s32 alpha; // -1: nothing drawn
	} dims[] = { { { 0.3f, 0.65f }, 165 }, { { 0.65f, 0.3f }, 165 }, { { 1.7f }, 255 }, { {}, -1 } };
	// The strongest request of a frame wins, whatever the order: 0.65 times 255 is 165.75 and is
	// cut to 165. A request of 1.7 is held at full opacity, and no request draws nothing.
	for (const Dim &d : dims) {
		qvguiPopupDarkenBeginFrame();
		for (f32 a : d.asks) {
			qvguiPopupDarkenBehind(a);
		}
		// The vertex count is the evidence for drawing. All rounds share one Dear ImGui frame, so
		// the background list keeps growing and each round compares with its own start.
		const int before = bg->VtxBuffer.Size;
		qvguiPopupDarkenFlush();
		if (d.alpha < 0) {
			EXPECT_EQ(before, bg->VtxBuffer.Size);
		} else {
			ASSERT_GT(bg->VtxBuffer.Size, before);
			// The alpha is the top byte of a packed colour, and the last vertex belongs to the
			// dimming just drawn.
			EXPECT_EQ((u32)d.alpha, bg->VtxBuffer.back().col >> 24);
		}
		const int after = bg->VtxBuffer.Size;
		qvguiPopupDarkenFlush();
		EXPECT_EQ(after, bg->VtxBuffer.Size) << "drawn once";
	}
	ImGui::Render();
}

TEST_F(Look, WidgetSoundsPlayAtTheUiVolume)
{
	audioSetUiVolume(0.25f);
	sndSetSfxVolume(30000);
	const u16 recorded = g_SfxVolume;
	const u16 ui = audioGetUiVolumeScaled();
	// A precondition of the test: were the two volumes equal, a sound played at the wrong one
	// would go unnoticed.
	ASSERT_NE(recorded, ui);

	bool v = false;
	s32 slider = 3;
	ImVec2 boxCentre, sliderCentre;
	begin();
	qvguiCheckbox("Subtitles", &v);
	// GetItemRect functions refer to the widget submitted last, so each centre is taken right
	// after its widget and before the next one.
	boxCentre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2, (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
	qvguiSliderInt("Volume", &slider, 0, 10, "%d");
	// Aims 4 pixels inside the right end and not at the middle, so that a click takes the slider
	// to its maximum of 10.
	sliderCentre = ImVec2(ImGui::GetItemRectMax().x - 4, (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
	end();
	// Step 0 moves the pointer, step 1 presses and step 2 releases. Each frame must submit both
	// widgets again, since Dear ImGui handles input only for widgets drawn in that frame.
	auto clickAt = [&](ImVec2 p) {
		for (int step = 0; step < 3; step++) {
			if (step == 0) {
				ImGui::GetIO().AddMousePosEvent(p.x, p.y);
			} else {
				mouse(p, step == 1);
			}
			begin();
			qvguiCheckbox("Subtitles", &v);
			qvguiSliderInt("Volume", &slider, 0, 10, "%d");
			end();
		}
	};
	clickAt(boxCentre);
	EXPECT_TRUE(v);
	clickAt(boxCentre);
	EXPECT_FALSE(v);
	clickAt(sliderCentre);
	EXPECT_EQ(10, slider) << "the slider moved";
	// Sound 8 belongs to switching the box on and 9 to switching it off. The slider moved from 3
	// to 10 without adding a third entry.
	ASSERT_EQ(2u, s_Sounds.size()) << "sliders are silent";
	EXPECT_EQ(8, s_Sounds[0].id);
	EXPECT_EQ(9, s_Sounds[1].id);
	EXPECT_EQ(ui, s_Sounds[0].sfxVolume) << "played at the UI volume";
	EXPECT_EQ(recorded, g_SfxVolume) << "the recorded effects volume is put back";

	// Hidden ids: "##" + label, truncated; null buffers give the constant.
	char buf[8];
	// Eight bytes hold seven characters and the terminator: two hash signs and the first five
	// letters.
	EXPECT_STREQ("##Volum", qvguiSettingsHashId("Volume", buf, sizeof(buf)));
	EXPECT_STREQ("##", qvguiSettingsHashId(nullptr, buf, sizeof(buf)));
	EXPECT_STREQ("##", qvguiSettingsHashId("x", nullptr, 4));
	// The UI volume is global and has to be back at full for later cases.
	audioSetUiVolume(1.0f);
}

TEST_F(Look, AComboChangePlaysTheStepSound)
{
	static const char *const items[] = { "Low", "Medium", "High" };
	int current = 0;
	// Submits the combo once. When a pointer is given it receives the centre of the combo, so the
	// first call can measure what later calls click.
	auto frameWith = [&](ImVec2 *rect) {
		begin();
		qvguiCombo("Detail", &current, items, 3);
		if (rect) {
			*rect = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2,
					(ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
		}
		end();
	};
	ImVec2 combo;
	frameWith(&combo);
	auto click = [&](ImVec2 p) {
		ImGui::GetIO().AddMousePosEvent(p.x, p.y);
		frameWith(nullptr);
		ImGui::GetIO().AddMouseButtonEvent(0, true);
		frameWith(nullptr);
		ImGui::GetIO().AddMouseButtonEvent(0, false);
		frameWith(nullptr);
	};
	click(combo);
	ImGuiWindow *popup = nullptr;
	// Dear ImGui gives combo popups internal names that start with ##Combo_ and keeps closed
	// windows in its list. The Active flag picks the one submitted in the current frame.
	for (ImGuiWindow *w : GImGui->Windows) {
		if (strncmp(w->Name, "##Combo_", 8) == 0 && w->Active) {
			popup = w;
		}
	}
	ASSERT_NE(popup, nullptr) << "the combo opened";
	// Keyboard navigation in the open list: down twice, then Enter.
	for (ImGuiKey k : { ImGuiKey_DownArrow, ImGuiKey_DownArrow, ImGuiKey_Enter }) {
		// Press and release fall in separate frames, so the second down arrow counts as a new key
		// press and not as one long hold.
		ImGui::GetIO().AddKeyEvent(k, true);
		frameWith(nullptr);
		ImGui::GetIO().AddKeyEvent(k, false);
		frameWith(nullptr);
	}
	EXPECT_EQ(2, current);
	// Moving through the open list is silent: two steps down and an Enter leave a single sound,
	// for the change of value.
	ASSERT_EQ(1u, s_Sounds.size());
	EXPECT_EQ(10, s_Sounds[0].id);
}

// The caller's side of a confirmation: open it in one frame, then ask every frame.
class Confirm : public Look {
protected:
	void SetUp() override
	{
		Look::SetUp();
		// The modal reads accept and cancel as menu actions, and the Return and Escape keys stand
		// for these while the menu context is active.
		imcActivate(&g_ImcMenu);
	}
	void TearDown() override
	{
		imcDeactivate(&g_ImcMenu);
		Look::TearDown();
	}
	s32 frameWith(bool accept, bool cancel)
	{
		if (accept) {
			amtest::key(SDL_SCANCODE_RETURN, true);
		}
		if (cancel) {
			amtest::key(SDL_SCANCODE_ESCAPE, true);
		}
		begin();
		// The popup is opened inside the window that asks for it, because Dear ImGui derives a
		// popup's id from the current id stack. The frame number noted here is what the modal
		// measures its age by.
		if (m_Open) {
			ImGui::OpenPopup("confirm_delete");
			m_OpenFrame = ImGui::GetFrameCount();
			m_Open = false;
		}
		// The answer is 0 while nothing is decided, 1 for confirm and 2 for cancel. The frame
		// variable is passed by address because the modal resets it on closing.
		const s32 r = qvguiRenderConfirmModal("confirm_delete", "Delete agent?", "This cannot be undone.", "Delete",
				&m_OpenFrame);
		end();
		amtest::endFrame();
		// The keys are released and a second action frame is ended, so the next call with the same
		// key is a new press and not a continued hold.
		amtest::key(SDL_SCANCODE_RETURN, false);
		amtest::key(SDL_SCANCODE_ESCAPE, false);
		amtest::endFrame();
		return r;
	}
	bool m_Open = true;
	// -1 stands for no known opening frame; the modal writes it back when it closes.
	s32 m_OpenFrame = -1;
};

TEST_F(Confirm, ActionsInTheFirstTwoFramesAreIgnored)
{
	// The opening frame and the two after it ignore the key, so the press that led to the question
	// cannot also answer it. The fourth call is the first that may confirm.
	EXPECT_EQ(0, frameWith(true, false)); // frame 0: the opening frame
	EXPECT_EQ(0, frameWith(true, false)); // 1
	EXPECT_EQ(0, frameWith(true, false)); // 2
	EXPECT_EQ(1, frameWith(true, true)) << "accept and cancel in one frame confirm";
	EXPECT_EQ(-1, m_OpenFrame);
	EXPECT_EQ(0, frameWith(true, false)) << "closed";
	// The three ignored presses made no sound, and the fourth made one.
	ASSERT_EQ(1u, s_Sounds.size());
	EXPECT_EQ(3, s_Sounds[0].id);
	EXPECT_EQ(1, qvguiGetPalette()) << "the palette is restored after the popup";
}

TEST_F(Confirm, CancelAndANegativeFrameVariableActAtOnce)
{
	EXPECT_EQ(0, frameWith(false, false));
	m_OpenFrame = -5; // the caller lost its frame: frames open counts as 6
	EXPECT_EQ(2, frameWith(false, true));
	ASSERT_EQ(1u, s_Sounds.size());
	EXPECT_EQ(13, s_Sounds[0].id);
	EXPECT_EQ(1, qvguiGetPalette());

	// Null arguments and a closed popup answer 0 and reset the frame variable.
	s32 frameVar = 12;
	// A missing id or a missing variable returns before the variable is touched, so it still holds
	// 12. A popup that is not open is a valid question and resets it to -1.
	begin();
	EXPECT_EQ(0, qvguiRenderConfirmModal(nullptr, "t", "b", "ok", &frameVar));
	EXPECT_EQ(0, qvguiRenderConfirmModal("p", "t", "b", "ok", nullptr));
	EXPECT_EQ(12, frameVar);
	EXPECT_EQ(0, qvguiRenderConfirmModal("never_opened", "t", "b", "ok", &frameVar));
	EXPECT_EQ(-1, frameVar);
	end();
}

TEST_F(Look, HoldRingTrackAndArc)
{
	begin();
	ImDrawList *dl = ImGui::GetWindowDrawList();
	qvguiDrawHoldProgressRingAroundBox(nullptr, 0, 0, 10, 10, 1.0f); // no list: nothing
	const int base = dl->VtxBuffer.Size;
	// Progress this close to 0 draws the track without an arc. Its vertex count serves below to
	// skip the track and look at the arc alone.
	qvguiDrawHoldProgressRingAroundBox(dl, 100, 100, 40, 20, 0.0005f);
	const int trackOnly = dl->VtxBuffer.Size - base;
	EXPECT_GT(trackOnly, 0);
	for (int i = base; i < dl->VtxBuffer.Size; i++) {
		// Red is the low byte of a packed colour, and this value of it identifies the track.
		EXPECT_EQ(0x14u, dl->VtxBuffer[i].col & 0xFF) << "only the track's colour";
	}
	const int before = dl->VtxBuffer.Size;
	qvguiDrawHoldProgressRingAroundBox(dl, 100, 100, 40, 20, 1.0f);
	bool done = false;
	// The box has the same size as before, so its track takes the same number of vertices and the
	// arc starts right after them. The mask drops the alpha, which does not matter for recognising
	// the colour.
	for (int i = before + trackOnly; i < dl->VtxBuffer.Size; i++) {
		done |= (dl->VtxBuffer[i].col & 0x00FFFFFFu) == 0x00FFF0B4u;
	}
	EXPECT_TRUE(done) << "a full ring in the completion colour";
	end();
}

// The boot overlay from fed snapshots: panel size, easing up, dropping at once, status texts.
TEST_F(Look, BootOverlayLaysOutFedSnapshots)
{
	boot_progress_snapshot_t snap = {};
	QvguiBootOverlayLayout L;
	// Runs one frame of the overlay and fetches the layout it worked out. The width is a parameter
	// of its own, so the panel can be tried on narrow and wide screens without changing the
	// display.
	auto draw = [&](f32 progress, f32 W) {
		snap.overall_progress = progress;
		begin();
		qvguiBootOverlayDraw(&snap, W, 720);
		end();
		qvguiBootOverlayGetLayout(&L);
	};
	// Starting at 0 also clears what an earlier case left in the eased value, because a drop is
	// shown at once. The panel is 700 - 48 = 652 wide, as the screen is too narrow for the full
	// 640 plus its margins to matter less than the screen's own width.
	draw(0.0f, 700);
	EXPECT_EQ(652.0f, L.panelW);
	EXPECT_EQ(0.0f, L.fillW);
	EXPECT_STREQ("0%", L.percent);
	EXPECT_STREQ("", L.status) << "total 0 and no status: no status line";
	draw(1.0f, 1280);
	EXPECT_EQ(640.0f, L.panelW);
	EXPECT_EQ((1280.0f - 640.0f) / 2.0f, L.panelX);
	// The panel sits a little above the middle: (720 - 148) / 2 is 286, less 4 % of the height,
	// 28.8, gives 257.2.
	EXPECT_FLOAT_EQ((720.0f - 148.0f) / 2.0f - 0.04f * 720.0f, L.panelY);
	EXPECT_FLOAT_EQ(0.3f, L.displayed) << "a rise moves 30 % of the way";
	draw(1.0f, 1280);
	// The second step covers 30 % of what is left: 0.3 + 0.3 × 0.7 = 0.51.
	EXPECT_FLOAT_EQ(0.51f, L.displayed);
	EXPECT_STREQ("51%", L.percent);
	// The bar's full length is 584, which is 56 less than the panel, and it is filled by the
	// displayed value and not by the reported one.
	EXPECT_FLOAT_EQ(584.0f * 0.51f, L.fillW);
	draw(0.1f, 1280);
	EXPECT_FLOAT_EQ(0.1f, L.displayed) << "a drop shows at once";

	struct Case {
		const char *status;
		s32 value, total;
		const char *line;
	} cases[] = { { "Extracting", 3, 40, "Extracting  (3 / 40)" }, { "", 3, 40, "3 / 40" },
		{ "Checking ROM", 0, 0, "Checking ROM" }, { "", 5, 0, "" } };
	// The count appears only with a total above 0, in brackets after a status text and alone
	// without one. A value of 5 with a total of 0 therefore shows nothing.
	for (const Case &c : cases) {
		snprintf(snap.status_label, sizeof(snap.status_label), "%s", c.status);
		snap.current_value = c.value;
		snap.current_total = c.total;
		draw(0.5f, 1280);
		EXPECT_STREQ(c.line, L.status);
	}
}

// Prompts: the binding shown follows the device used last and the search order of the contexts.
class Prompts : public Look {
protected:
	void TearDown() override
	{
		imcDeactivate(&g_ImcMenu);
		Look::TearDown();
	}
	static void bindOnly(InputMappingContext *imc, s32 action, std::vector<u32> vks)
	{
		// Replaces the whole binding of one action. The old triggers are wiped, and has_mapping is
		// kept in step with the list, so an empty list leaves the action unbound. The order of vks
		// becomes the trigger order, which the cases rely on.
		InputMapping &m = imc->mappings[action];
		memset(&m, 0, sizeof(m));
		m.action = (InputAction)action;
		for (size_t i = 0; i < vks.size(); i++) {
			m.triggers[i].vk = vks[i];
		}
		m.num_triggers = (s32)vks.size();
		imc->has_mapping[action] = vks.empty() ? 0 : 1;
	}
	static std::string label(s32 action)
	{
		char buf[24];
		qvguiGlyphGetActionLabel(action, buf, sizeof(buf));
		return buf;
	}
	static std::string vkLabel(u32 vk)
	{
		char buf[24];
		qvguiGlyphVkShortLabel(vk, buf, sizeof(buf));
		return buf;
	}
	// Keyboard codes are SDL scancodes, while the pad buttons used here begin at 519.
	static constexpr u32 VK_PAD_B = 520, VK_R = SDL_SCANCODE_R, VK_T = SDL_SCANCODE_T;
};

TEST_F(Prompts, KeyAndPadBindingSwitchesHalfASecondAfterThePadIsUsed)
{
	// The pad button comes first in the trigger list, so showing R proves that the device decides
	// and not the order.
	bindOnly(&g_ImcGameplay, ACTION_RELOAD, { VK_PAD_B, VK_R });
	amtest::endFrame();
	EXPECT_EQ(QVGUI_GLYPH_DEVICE_KBM, qvguiGlyphGetDevice());
	EXPECT_EQ("R", label(ACTION_RELOAD)) << "keyboard first, although the pad button is listed first";

	amtest::padButton(SDL_CONTROLLER_BUTTON_B, true);
	// The clock belongs to the test, so the half second is checked to the millisecond: 499 keeps
	// the keyboard and 500 switches to the pad.
	amtest::g_Now += 499;
	amtest::endFrame();
	EXPECT_EQ("R", label(ACTION_RELOAD)) << "not yet: 499 ms";
	amtest::g_Now += 1;
	amtest::endFrame();
	EXPECT_EQ(QVGUI_GLYPH_DEVICE_GAMEPAD, qvguiGlyphGetDevice());
	EXPECT_EQ("B", label(ACTION_RELOAD));
	amtest::padButton(SDL_CONTROLLER_BUTTON_B, false);

	// Pad-only: the button shows even on the pad; key-only: the key shows on the pad.
	bindOnly(&g_ImcGameplay, ACTION_USE, { VK_R });
	EXPECT_EQ("R", label(ACTION_USE)) << "second pass";
	bindOnly(&g_ImcGameplay, ACTION_USE, {});
	// The buffer starts with other text, so the question mark must have been written by the
	// failing call: the function returns 0 but still leaves something printable.
	char buf[24] = "x";
	EXPECT_EQ(0, qvguiGlyphGetActionLabel(ACTION_USE, buf, sizeof(buf)));
	EXPECT_STREQ("?", buf);
	EXPECT_EQ(0, qvguiGlyphGetActionLabel(ACTION_USE, nullptr, 4));
	EXPECT_EQ(0u, qvguiGlyphGetPrimaryVk(121)) << "past the last action";
}

TEST_F(Prompts, PadOnlyShowsThePadAndMenuBeatsGameplay)
{
	bindOnly(&g_ImcGameplay, ACTION_RELOAD, { VK_PAD_B });
	EXPECT_EQ(QVGUI_GLYPH_DEVICE_KBM, qvguiGlyphGetDevice());
	// The keyboard is the active device here, yet the pad button is shown, because it is the
	// action's sole binding.
	EXPECT_EQ("B", label(ACTION_RELOAD));

	bindOnly(&g_ImcGameplay, ACTION_RELOAD, { VK_R });
	// Both contexts bind the same action to different keys, so the label tells which context was
	// asked first. A binding in an inactive context does not take part.
	bindOnly(&g_ImcMenu, ACTION_RELOAD, { VK_T });
	EXPECT_EQ("R", label(ACTION_RELOAD)) << "the menu context is not active";
	imcActivate(&g_ImcMenu);
	EXPECT_EQ("T", label(ACTION_RELOAD));
	// The context is a global, so the extra binding is taken out again.
	bindOnly(&g_ImcMenu, ACTION_RELOAD, {});
}

TEST_F(Prompts, PadLabelsFollowTheInputClass)
{
	char name555[64];
	// Code 555 lies 32 above 523, which is Back on the first pad. Its label comes from the input
	// layer's own key name, or is a question mark when that is empty, and must not be mistaken for
	// the first pad's.
	snprintf(name555, sizeof(name555), "%s", inputGetKeyName(555));
	EXPECT_EQ(vkLabel(555), name555[0] ? std::string(name555) : std::string("?")) << "second pad: the key name";
	EXPECT_NE("Back", vkLabel(555));
	EXPECT_EQ("Back", vkLabel(523));
	EXPECT_EQ("RT", vkLabel(550));
	EXPECT_EQ("LS-U", vkLabel(519 + 24));
	EXPECT_EQ("B", vkLabel(520)) << "keyboard class and standard controllers";

	// A plain joystick (custom class) numbers its buttons and names its axes.
	amtest::joyButton(0, true, 4242);
	// 600 milliseconds are past the half second needed for a change of device, so the joystick is
	// now the one used last.
	amtest::g_Now += 600;
	amtest::endFrame();
	amtest::joyButton(0, false, 4242);
	// The labels below hold for the custom input class only, so a failed switch stops the test
	// here instead of producing misleading label errors.
	ASSERT_GE(actionmapGetLastInputClass(), 2);
	EXPECT_EQ("Btn2", vkLabel(520));
	// Each pad has 32 codes: 551 is 519 + 32, the first button again. For a custom class the pad
	// number is dropped from the label.
	EXPECT_EQ("Btn1", vkLabel(551)) << "any pad";
	EXPECT_EQ("Axis1-", vkLabel(519 + 22));
	// The same code, 550, reads RT on a standard controller above. Only the input class has
	// changed.
	EXPECT_EQ("Axis6+", vkLabel(519 + 31));
}

TEST_F(Prompts, KeyLabels)
{
	struct Case {
		u32 vk;
		const char *label;
	} cases[] = { { 0, "?" }, { 4, "A" }, { 29, "Z" }, { 30, "1" }, { 39, "0" }, { 40, "Enter" }, { 44, "Space" },
		{ 49, "\\" }, { 53, "`" }, { 58, "F1" }, { 69, "F12" }, { 73, "Ins" }, { 82, "Up" }, { 224, "LCtrl" },
		{ 229, "RShft" }, { 512, "LMB" }, { 518, "WhDn" } };
	// Covers the ends of the letter, digit and function key ranges, where an offset that is wrong
	// by one would show. In scancode order the digit 0 follows 9, so 30 is 1 and 39 is 0.
	for (const Case &c : cases) {
		EXPECT_EQ(c.label, vkLabel(c.vk)) << c.vk;
	}
	char tiny[3];
	// Three bytes leave room for two characters and the terminator, so the Escape label is cut and
	// not written past the end.
	qvguiGlyphVkShortLabel(41, tiny, sizeof(tiny));
	EXPECT_STREQ("Es", tiny) << "always terminated within the caller's size";
}

TEST_F(Prompts, PromptWidthsAndHoldRing)
{
	EXPECT_EQ(0.0f, qvguiDrawActionPrompt(ACTION_RELOAD, 0, 0, "Reload")) << "no frame: nothing drawn";
	bindOnly(&g_ImcGameplay, ACTION_RELOAD, { VK_R });
	begin();
	const f32 s = qvguiScaleFactor();
	// The key cap is as wide as its label plus 16 scaled pixels. All widths below build on this
	// value.
	const f32 capW = ImGui::CalcTextSize("R").x + 16 * s;
	EXPECT_FLOAT_EQ(capW, qvguiDrawActionPrompt(ACTION_RELOAD, 10, 10, ""));
	// A verb adds a gap of 6 scaled pixels and its own text width.
	EXPECT_FLOAT_EQ(capW + 6 * s + ImGui::CalcTextSize("Reload").x,
			qvguiDrawActionPromptCentered(ACTION_RELOAD, 500, 10, "Reload"));
	ImDrawList *fg = ImGui::GetForegroundDrawList();
	const int before = fg->VtxBuffer.Size;
	// A negative hold value asks for a press prompt, which puts the word Press in front. Its two
	// gaps of 6 make the 12 in the expected width.
	const f32 press = qvguiDrawActionPromptCenteredWithHold(ACTION_RELOAD, 500, 100, nullptr, -1.0f);
	EXPECT_FLOAT_EQ(ImGui::CalcTextSize("Press ").x + 12 * s + capW, press) << "the second gap counts without a verb";
	bool ring = false;
	for (int i = before; i < fg->VtxBuffer.Size; i++) {
		// This is the colour of the ring's track, so its absence shows that not even an empty ring
		// was drawn.
		ring |= (fg->VtxBuffer[i].col & 0x00FFFFFFu) == 0x002C1C14u;
	}
	EXPECT_FALSE(ring) << "a press prompt has no ring";
	const int held = fg->VtxBuffer.Size;
	qvguiDrawActionPromptCenteredWithHold(ACTION_RELOAD, 500, 200, "Skip", 1.4f);
	bool full = false;
	for (int i = held; i < fg->VtxBuffer.Size; i++) {
		// The completion colour appears for 1.4, so progress is limited to a full turn. The search
		// starts after the earlier prompts' vertices.
		full |= (fg->VtxBuffer[i].col & 0x00FFFFFFu) == 0x00FFF0B4u;
	}
	EXPECT_TRUE(full) << "progress above 1 draws the full ring";
	end();
}

// Chrome styles: the generated base frame, the manifest reader, folders and the style list.
class Chrome : public Look {
protected:
	// Each test in a folder of its own (tests run side by side), which is
	// also where the scan's relative "mods" root lies.
	void SetUp() override
	{
		Look::SetUp();
		// The starting folder is kept as an absolute path, since the relative way back is lost
		// once the test has changed into its own folder.
		ASSERT_NE(getcwd(m_Home, sizeof(m_Home)), nullptr);
		m_Dir = std::string("chrome_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		// Leftovers of an aborted run are removed first, so the directory scans see nothing but
		// what this case writes.
		ASSERT_EQ(0, system(("rm -rf '" + m_Dir + "' && mkdir -p '" + m_Dir + "/chrome_fx'").c_str()));
		ASSERT_EQ(0, chdir(m_Dir.c_str()));
	}
	void TearDown() override
	{
		// The chrome is switched off and its choice cleared before the files behind it are
		// deleted.
		qvguiThemeSetUiChromeEnabled(0);
		qvguiChromeSetEnabled(0);
		qvguiClearPanelNineSlice();
		qvguiThemeSetUiChromeStyleId(nullptr);
		// The folder name is relative, so it is removed only after the return to the starting
		// folder has worked. Otherwise the command would act on a path inside the wrong directory.
		if (chdir(m_Home) == 0) {
			system(("rm -rf '" + m_Dir + "'").c_str());
		}
		Look::TearDown();
	}
	char m_Home[1024] = "";
	std::string m_Dir;
	static void write(const std::string &path, const std::string &text)
	{
		// Binary mode keeps the bytes exactly as given. The stream does not create folders, so the
		// parent has to exist already.
		std::ofstream(path, std::ios::binary) << text;
	}
	// A chrome folder with its manifest and texture file.
	static void chromeDir(const std::string &dir, const std::string &id, const std::string &file = "frame.png",
			const std::string &name = "Fancy")
	{
		ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
		// The texture is always written as frame.png, while the manifest names whatever file the
		// caller passes. That gap lets a case point a manifest at a file that is absent or
		// elsewhere.
		write(dir + "/frame.png", "png");
		write(dir + "/mod.json", manifest(id, file, name));
	}
	static std::string manifest(const std::string &id, const std::string &file, const std::string &name = "Fancy")
	{
		// The text is valid JSON with a few traps for the reader: a fraction, an exponent and a
		// nested block it has no use for and must skip. The texture comes before the nine-slice
		// and carries the same id.
		return "{\"name\":\"" + name + "\",\"tags\":[\"ui\",\"chrome\"],\"components\":{\"textures\":[{\"id\":\"" + id +
			"\",\"file\":\"" + file + "\"}],\"nineslice\":[{\"id\":\"" + id +
			"\",\"src_inset\":{\"top\":12.9,\"bottom\":4e1,\"left\":3,\"right\":3},\"dst_corner_px\":{\"top\":20,"
			"\"bottom\":20,\"left\":20,\"right\":20},\"top_mode\":\"tile\",\"center_mode\":\"tile\"}]},"
			"\"chrome_authoring\":{\"x\":[1,2,{\"y\":null}]}}";
	}
	static s32 parse(const std::string &text, QvguiChromeManifest *m)
	{
		std::vector<char> exact(text.begin(), text.end()); // no terminator: a read past the end is caught
		return qvguiChromeParseManifest(exact.data(), exact.size(), m);
	}
};

TEST_F(Chrome, BaseFrameEqualsTheScriptsBytes)
{
	// The script works out the same frame independently in Python, pixel by pixel in blue, green,
	// red, alpha order. Changes to the generator's constants or its order of operations have to be
	// made in both places, because the comparison allows no tolerance.
	write("chrome_fx/frame.py",
			"import math, struct, sys\n"
			"def cl(v): return 0.0 if v < 0 else (1.0 if v > 1 else v)\n"
			"out = bytearray()\n"
			"for y in range(64):\n"
			"  for x in range(64):\n"
			"    dx = min(x, 63 - x); dy = min(y, 63 - y); m = min(dx, dy)\n"
			"    r, g, b, a = 0.0, 0.0, 0.184, 0.62\n"
			"    if dx <= 15 and dy <= 15:\n"
			"      cx = 15 if x <= 15 else 48; cy = 15 if y <= 15 else 48\n"
			"      d = math.sqrt((x - cx) ** 2 + (y - cy) ** 2)\n"
			"      if d > 16: r = g = b = a = 0.0\n"
			"      elif d > 12:\n"
			"        t = cl((15 - d) / 3); r = (1 - t) * 0.56 * 0.6; g = 0.941 + (1 - t) * 0.059 * 0.6; b = 1.0\n"
			"        a = 0.86 if 16 - d > 1 else (16 - d) * 0.86\n"
			"      elif d > 7:\n"
			"        t = cl((12 - d) / 5); r = 0.0; g = (1 - t) * 0.376; b = (1 - t) * 0.749 + t * 0.184; a = (1 - 0.3 * t) * 0.62\n"
			"    elif m <= 2:\n"
			"      s = (1 - m / 3) * (0.7 if (x <= 2 or y <= 2) else 0.3)\n"
			"      r = 0.56 * s; g = 0.941 + 0.059 * s; b = 1.0; a = 0.86\n"
			"    elif m <= 7:\n"
			"      t = (m - 3) / 5; r = 0.0; g = (1 - t) * 0.376; b = (1 - t) * 0.749 + 0.184 * t; a = (1 - 0.3 * t) * 0.62\n"
			"    elif m > 15:\n"
			"      h = (x * 7919 + y * 6271 + 0xA5A5A5A5) & 0xFFFFFFFF\n"
			"      h ^= (h << 13) & 0xFFFFFFFF; h ^= h >> 17; h ^= (h << 5) & 0xFFFFFFFF\n"
			"      n = (((h >> 16) & 0xFF) / 255 - 0.5) * 0.02; r = g = n; b = 0.184 + n; a = 0.62\n"
			"    out += bytes([int(cl(b) * 255), int(cl(g) * 255), int(cl(r) * 255), int(cl(a) * 255)])\n"
			"open(sys.argv[1], 'wb').write(out)\n");
	// Needs python3 on the path; without it the test stops here and compares nothing.
	ASSERT_EQ(0, system("python3 chrome_fx/frame.py chrome_fx/frame.bgra"));
	std::ifstream f("chrome_fx/frame.bgra", std::ios::binary);
	std::vector<u8> want((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
	std::vector<u8> got(64 * 64 * 4);
	qvguiChromeGenerateFrameBgra(got.data());
	ASSERT_EQ(want.size(), got.size());
	EXPECT_EQ(0, memcmp(want.data(), got.data(), got.size()));
	const u8 *p00 = &got[0];
	EXPECT_EQ(0, p00[3]) << "corner pixel transparent";
	// Pixel x 31, y 1 lies on the bright rim. With m = 1 the highlight is (1 - 1/3) × 0.7 = 0.467,
	// so red is 0.56 × 0.467 × 255 = 66, green 0.9685 × 255 = 246 and alpha 0.86 × 255 = 219, each
	// cut to a whole number.
	const u8 *rim = &got[(1 * 64 + 31) * 4];
	EXPECT_EQ(255, rim[0]);
	EXPECT_EQ(246, rim[1]);
	EXPECT_EQ(66, rim[2]);
	EXPECT_EQ(219, rim[3]);
	// The centre carries noise of at most 0.01 either way, about 2.6 steps of 255, around a blue
	// of 0.184 × 255 = 46. That is the reason for the tolerance of 3; the alpha has no noise and
	// is exact.
	const u8 *inner = &got[(31 * 64 + 31) * 4];
	EXPECT_NEAR(46, inner[0], 3);
	EXPECT_EQ(158, inner[3]);

	QvguiChromeNineSlice ns;
	qvguiChromeBaseNineSlice(&ns);
	EXPECT_STREQ(QVGUI_CHROME_BASE_ID, ns.id);
	EXPECT_EQ(16, ns.dst_left);
	EXPECT_EQ(1, ns.center_tile);
	EXPECT_EQ(0, ns.top_tile);
}

TEST_F(Chrome, ManifestReaderAcceptsOnlyCompleteChromeManifests)
{
	QvguiChromeManifest m;
	ASSERT_EQ(1, parse(manifest("mod:frame", "frame.png"), &m));
	EXPECT_STREQ("Fancy", m.name);
	EXPECT_STREQ("mod:frame", m.texId);
	EXPECT_STREQ("frame.png", m.texFile);
	EXPECT_EQ(12, m.nineslice.src_top) << "base-10 integers: 12.9 reads 12";
	EXPECT_EQ(4, m.nineslice.src_bottom) << "an exponent is part of the number; its integer text reads 4";
	EXPECT_EQ(20, m.nineslice.dst_left);
	EXPECT_EQ(1, m.nineslice.has_split);
	// The manifest gives modes for the top and the centre and none for the left side, which
	// therefore stays stretched.
	EXPECT_EQ(1, m.nineslice.top_tile);
	EXPECT_EQ(0, m.nineslice.left_tile);
	EXPECT_EQ(1, m.nineslice.center_tile);

	// The damaged inputs are cut from a manifest known to be accepted, so each refusal is due to
	// the damage alone. Three characters into the file name is the middle of a string.
	const std::string good = manifest("mod:frame", "frame.png");
	struct Case {
		const char *what;
		std::string text;
	} refused[] = {
		{ "no chrome tag", "{\"tags\":[\"ui\"],\"components\":{\"textures\":[{\"id\":\"a\",\"file\":\"f.png\"}],"
						   "\"nineslice\":[{\"id\":\"a\"}]}}" },
		{ "nine-slice before textures", "{\"tags\":[\"chrome\"],\"components\":{\"nineslice\":[{\"id\":\"a\"}],"
										"\"textures\":[{\"id\":\"a\",\"file\":\"f.png\"}]}}" },
		{ "no nine-slice", "{\"tags\":[\"chrome\"],\"components\":{\"textures\":[{\"id\":\"a\",\"file\":\"f.png\"}]}}" },
		{ "cut mid-string", good.substr(0, good.find("frame.png") + 3) },
		{ "trailing backslash", good.substr(0, good.find("frame.png") + 3) + "\\" },
		{ "stray character", "{\"tags\":[\"chrome\"] @" },
		{ "not an object", "[\"chrome\"]" },
		{ "empty", "" },
		{ "over 64 KiB", good + std::string(64 * 1024, ' ') },
	};
	// The order of the two lists matters: the same entries are refused when the nine-slice comes
	// before the textures. Trailing blanks alone are enough to exceed the size limit.
	for (const Case &c : refused) {
		EXPECT_EQ(0, parse(c.text, &m)) << c.what;
	}
	// A key without a colon ends the parse with the verdict so far.
	EXPECT_EQ(1, parse(good.substr(0, good.size() - 1) + ",\"x\" 1}", &m));
}

TEST_F(Chrome, FoldersRegisterStylesWithSafeFilesOnly)
{
	chromeDir("chrome_fx/ok", "mod:ok");
	chromeDir("chrome_fx/abs", "mod:abs", "/etc/hostname");
	// This path does lead to an existing file, so the refusal is about leaving the style's folder
	// and not about a missing texture.
	chromeDir("chrome_fx/up", "mod:up", "../ok/frame.png");
	chromeDir("chrome_fx/link", "mod:link", "escape.png");
	// A link's target is resolved from the folder the link is in, so this one reaches the file in
	// ok. The name in the manifest looks harmless; only following the link shows that it leaves
	// the folder.
	ASSERT_EQ(0, symlink("../ok/frame.png", "chrome_fx/link/escape.png"));
	chromeDir("chrome_fx/missing", "mod:missing", "nothere.png");
	write("chrome_fx/big/mod.json", "");
	ASSERT_EQ(0, system("mkdir -p chrome_fx/big"));
	// A valid manifest padded beyond the size limit: apart from its length there is no reason to
	// refuse it.
	write("chrome_fx/big/mod.json", manifest("mod:big", "frame.png") + std::string(70000, ' '));
	write("chrome_fx/big/frame.png", "png");

	qvguiThemeRescanChromeStyles();
	// The number of styles before the test adds its own, and so the index at which the first new
	// one will appear.
	const s32 base = qvguiThemeGetChromeStyleCount();
	EXPECT_EQ(1, qvguiThemeRegisterChromeFolder("chrome_fx/ok", "ok", 0));
	EXPECT_EQ(0, qvguiThemeRegisterChromeFolder("chrome_fx/ok", "ok", 0)) << "known id without allow_existing";
	EXPECT_EQ(1, qvguiThemeRegisterChromeFolder("chrome_fx/ok", "ok", 1));
	for (const char *bad : { "chrome_fx/abs", "chrome_fx/up", "chrome_fx/link", "chrome_fx/missing", "chrome_fx/big" }) {
		EXPECT_EQ(0, qvguiThemeRegisterChromeFolder(bad, "x", 1)) << bad;
	}
	// One more than before: the repeated registration and the five refused folders added no
	// entries.
	ASSERT_EQ(base + 1, qvguiThemeGetChromeStyleCount());
	EXPECT_STREQ("mod:ok", qvguiThemeGetChromeStyleId(base));
	EXPECT_STREQ("Fancy", qvguiThemeGetChromeStyleName(base));
	EXPECT_STREQ("", qvguiThemeGetChromeStyleId(base + 1));

	// The list holds 32: the 33rd style is not listed.
	for (s32 i = 0; i < 40; i++) {
		// 40 additions are more than the list can take, whatever it holds already. The surplus is
		// dropped and the entries before it stay.
		qvguiThemeAddChromeStyle(("mod:s" + std::to_string(i)).c_str(), "s");
	}
	EXPECT_EQ(32, qvguiThemeGetChromeStyleCount());
	EXPECT_STREQ("", qvguiThemeGetChromeStyleId(32));
}

TEST_F(Chrome, ScanFindsStylesOneLevelDownWithoutFollowingLinks)
{
	chromeDir("mods/alpha", "mod:alpha");
	chromeDir("mods/pack/inner", "mod:inner");        // a plain folder: its children are tried
	chromeDir("mods/shared/style", "mod:shared");     // passed over at the top level
	chromeDir("mods/old.legacy_backup", "mod:old");   // passed over
	chromeDir("mods/modded/inner2", "mod:inner2");    // has a mod.json: children not tried
	write("mods/modded/mod.json", "{\"name\":\"not chrome\"}");
	chromeDir("mods/deep/a/b", "mod:deep");           // two levels down: not found
	chromeDir("chrome_fx/outside", "mod:outside");
	// The link sits in mods, so its target is written from there. It leads to a complete style,
	// which would be listed if the scan followed links.
	ASSERT_EQ(0, symlink("../chrome_fx/outside", "mods/linked"));
	// Chooses a style that no folder provides, to see what the rescan makes of the choice.
	qvguiThemeSetUiChromeStyleId("mod:gone");
	qvguiThemeRescanChromeStyles();
	std::vector<std::string> ids;
	for (s32 i = 0; i < qvguiThemeGetChromeStyleCount(); i++) {
		ids.push_back(qvguiThemeGetChromeStyleId(i));
	}
	// Comparing the whole list checks three things at once: what is found, that nothing else is,
	// and that the built-in style comes first.
	EXPECT_EQ((std::vector<std::string>{ QVGUI_CHROME_BASE_ID, "mod:alpha", "mod:inner" }), ids);
	EXPECT_STREQ(QVGUI_CHROME_BASE_ID, qvguiThemeGetUiChromeStyleId()) << "a style that is gone falls back";
	EXPECT_STREQ(QVGUI_CHROME_BASE_ID, qvguiGetPanelNineSlice());
}

TEST_F(Chrome, ActivationTurnsChromeOnAndSavesTheSettings)
{
	chromeDir("chrome_fx/fresh", "mod:fresh");
	// "$S" is this test's own save folder.
	ASSERT_EQ(0, system("mkdir -p chrome_fx/save"));
	char cwd[1024];
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	// Static, so the strings and the pointer array handed to sysInitArgs remain valid after this
	// function returns.
	static std::string args[3];
	args[0] = "qv_gui_look_test";
	args[1] = "--savedir";
	args[2] = std::string(cwd) + "/chrome_fx/save";
	static char *argv[4] = { args[0].data(), args[1].data(), args[2].data(), nullptr };
	sysInitArgs(3, argv);
	// The save folder is taken from the arguments, so they have to be set before the file system
	// starts.
	fsInit();
	// The settings the activation saves: each case's fixture empties the registry, the GUI registers them once.
	qvguiThemeResetForTests();
	qvguiThemeInit();
	const u32 since = sysLogEntryGetSequence();
	// The last argument asks for activation: one call registers the style, turns the chrome on,
	// selects the style and saves both settings.
	ASSERT_EQ(1, qvguiThemeRegisterChromeModDir("chrome_fx/fresh", 1));
	EXPECT_EQ(1, logCount("UI.CHROME: activated newly-registered style 'mod:fresh'", since));
	EXPECT_EQ(1, qvguiChromeIsEnabled());
	EXPECT_STREQ("mod:fresh", qvguiGetPanelNineSlice());
	char iniBuf[512];
	const std::string ini = fsFullPath("$S/qv.ini", iniBuf, sizeof(iniBuf));
	// The saved file is read back by Python's own parser, independently of the code that wrote it.
	// Interpolation is off so that a percent sign in a value is taken as it is, and repeated
	// sections are tolerated.
	write("chrome_fx/read.py", "import configparser, sys\n"
							   "c = configparser.ConfigParser(strict=False, interpolation=None)\n"
							   "c.read(sys.argv[1])\n"
							   "print(c['Video']['UiChromeEnabled'] + ' ' + c['Video']['UiChromeStyleId'])\n");
	ASSERT_EQ(0, system(("python3 chrome_fx/read.py '" + ini + "' > chrome_fx/read.txt").c_str()));
	std::ifstream f("chrome_fx/read.txt");
	std::string line;
	std::getline(f, line);
	EXPECT_EQ("1 mod:fresh", line);
	// Asking for activation does not help a folder that does not exist: the call answers 0.
	EXPECT_EQ(0, qvguiThemeRegisterChromeModDir("chrome_fx/none", 1));
}

// The file browser over a directory tree written by the test.
class Browser : public Chrome {
protected:
	void TearDown() override
	{
		// The browser is closed before the base class deletes the folder it is showing.
		qvguiFileBrowserClose();
		imcDeactivate(&g_ImcMenu);
		Chrome::TearDown();
	}
	std::string here()
	{
		// The browser reports absolute paths, so the cases put this in front of their relative
		// names when comparing.
		char cwd[1024];
		return getcwd(cwd, sizeof(cwd)) ? cwd : "";
	}
	std::vector<std::string> names()
	{
		std::vector<std::string> out;
		for (s32 i = 0; i < qvguiFileBrowserEntryCount(); i++) {
			out.push_back(qvguiFileBrowserEntryName(i));
		}
		return out;
	}
	s32 frame()
	{
		// Draws the browser once and ends the action frame, so a key press counts for one call.
		// The result is 1 in the frame in which a file is confirmed and 0 otherwise.
		begin();
		const s32 r = qvguiFileBrowserRender();
		end();
		amtest::endFrame();
		return r;
	}
};

TEST_F(Browser, FiltersMatchWholeLowerCaseExtensions)
{
	struct Case {
		const char *filters;
		const char *name;
		s32 passes;
	} cases[] = { { ".PNG;.jpg", "A.png", 1 }, { ".PNG;.jpg", "b.JPG", 1 }, { ".PNG;.jpg", "c.gif", 0 },
		{ ".PNG;.jpg", "png", 0 }, { ".gz", "archive.tar.gz", 1 }, { ".tar.gz", "archive.tar.gz", 0 },
		{ ".png ;.jpg", "x.png", 0 }, { ".png ;.jpg", "y.jpg", 1 }, { " ;; .ttf", "f.TTF", 1 },
		{ ".averyveryverylongext;.a", "x.averyveryverylongext", 0 }, { "", "anything", 1 } };
	// Only the part after the last dot is compared: .gz matches archive.tar.gz and .tar.gz does
	// not. Spaces before an extension and empty parts are skipped, but a space after one stays
	// part of it and prevents a match. An empty filter lets everything through.
	for (const Case &c : cases) {
		qvguiFileBrowserOpen("t", ".", c.filters);
		EXPECT_EQ(c.passes, qvguiFileBrowserMatches(c.name)) << c.filters << " " << c.name;
	}
	char buf[32];
	// 6000000000 / 1048576 is 5722.05, shown in MB as the largest unit. The size is a 64-bit
	// value, since this one does not fit in 32 bits. For a directory the size is ignored.
	for (auto [size, dir, text] : { std::tuple<s64, s32, const char *>{ 5, 1, "<DIR>" }, { 1023, 0, "1023 B" },
			 { 1536, 0, "1.5 KB" }, { 3 * 1048576LL / 2, 0, "1.5 MB" }, { 6000000000LL, 0, "5722.0 MB" } }) {
		qvguiFileBrowserFormatSize(size, dir, buf, sizeof(buf));
		EXPECT_STREQ(text, buf);
	}
}

TEST_F(Browser, ListsDirectoriesFirstUpToTheCapAndReportsUnreadableFolders)
{
	ASSERT_EQ(0, system("mkdir -p tree/Zeta tree/alpha && cd tree && touch b.txt A.png 'p%s%n##x.png' && "
						"for i in $(seq 1 600); do touch f$i.png; done"));
	qvguiFileBrowserOpen("Pick", "tree", ".png");
	EXPECT_EQ(here() + "/tree", qvguiFileBrowserCurrentDir()) << "a relative start is joined to the working folder";
	const std::vector<std::string> n = names();
	// More than 600 names exist, and the parent entry and the folders count towards the 512 as
	// well.
	ASSERT_EQ(512u, n.size()) << "the cap";
	EXPECT_EQ("..", n[0]);
	// alpha stands before Zeta, so the order ignores case; a plain byte comparison would put the
	// capital first.
	EXPECT_EQ("alpha", n[1]);
	EXPECT_EQ("Zeta", n[2]);
	EXPECT_EQ("A.png", n[3]);
	EXPECT_TRUE(qvguiFileBrowserEntryIsDir(2));
	EXPECT_FALSE(qvguiFileBrowserEntryIsDir(3));
	EXPECT_EQ("f1.png", n[4]);
	EXPECT_EQ(std::find(n.begin(), n.end(), "b.txt"), n.end()) << "filtered out";
	// Parent steps and the trailing slash are resolved before the path is stored, so later
	// comparisons and moves upwards work on a plain path.
	qvguiFileBrowserOpen("Pick", "tree/../tree/alpha/", "");
	EXPECT_EQ(here() + "/tree/alpha", qvguiFileBrowserCurrentDir());

	// A name with "%" and "##" is listed whole and drawn without harm.
	ASSERT_EQ(0, system("mkdir -p odd && touch 'odd/p%s%n##x.png'"));
	qvguiFileBrowserOpen("Pick", "odd", "");
	ASSERT_EQ(2, qvguiFileBrowserEntryCount());
	EXPECT_STREQ("p%s%n##x.png", qvguiFileBrowserEntryName(1));
	EXPECT_EQ(0, frame());

	write("plainfile", "x");
	const u32 since = sysLogEntryGetSequence();
	qvguiFileBrowserOpen("Pick", "plainfile", "");
	// A path that cannot be scanned gives no entries at all, not even the one for the parent.
	EXPECT_EQ(0, qvguiFileBrowserEntryCount());
	EXPECT_EQ(1, logCount(("filebrowser: cannot scan '" + here() + "/plainfile'").c_str(), since));
	EXPECT_EQ(0, frame()) << "an empty list still draws";
}

// However long the wrapped path above it, the list keeps rows to show and leaves room for the buttons inside the
// dialog; a path taller than the dialog shows its end.
TEST_F(Browser, ConfirmAndCancelStayInsideTheDialogUnderALongPath)
{
	// Each level adds a slash and 60 equal letters, so 14 levels make a path of 4 + 14 × 61 = 858
	// characters.
	auto nested = [](int levels) {
		std::string dir = "deep";
		for (int i = 0; i < levels; i++) {
			dir += "/" + std::string(60, (char)('a' + i));
		}
		return dir;
	};
	const struct {
		const char *what;
		std::string dir;
	} cases[] = { { "short path", "deep" }, { "path of some lines", nested(3) }, { "path of many lines", nested(8) },
		{ "path taller than the dialog", nested(14) } };
	// Creating the deepest folder creates the shallower ones on the way, which covers every case
	// in the table.
	ASSERT_EQ(0, system(("mkdir -p '" + nested(14) + "'").c_str()));
	for (const auto &c : cases) {
		qvguiFileBrowserOpen("Pick", c.dir.c_str(), "");
		ASSERT_EQ(here() + "/" + c.dir, qvguiFileBrowserCurrentDir()) << c.what;
		EXPECT_EQ(0, frame());
		// Drawn twice, because Dear ImGui knows the content size of a new window only from the
		// frame before.
		EXPECT_EQ(0, frame());
		ImGuiWindow *dialog = ImGui::FindWindowByName("Pick");
		ASSERT_NE(dialog, nullptr) << c.what;
		const ImRect inner = dialog->InnerRect;
		ImGuiWindow *list = nullptr;
		for (ImGuiWindow *w : GImGui->Windows) {
			// A child window's full name is built from its parent's, so the list is recognised by
			// its parent and a part of its name.
			if (w->ParentWindow == dialog && strstr(w->Name, "##fb_list")) {
				list = w;
			}
		}
		ASSERT_NE(list, nullptr) << c.what;
		// The long path must not squeeze the list away: three rows remain even when the path is
		// taller than the dialog.
		EXPECT_GE(list->Size.y, 3.0f * ImGui::GetTextLineHeightWithSpacing()) << c.what << ": rows to show";
		EXPECT_GE(list->Pos.y, dialog->DC.CursorStartPos.y + ImGui::GetTextLineHeight()) << c.what << ": the path";
		for (const char *label : { "Confirm", "Cancel" }) {
			QvguiRecItem it;
			ASSERT_TRUE(qvguiItemRecFind("Pick", label, &it)) << c.what << " " << label;
			// Checks the layout from top to bottom: path, list, then buttons, with the lower edge
			// of each button within the dialog's inner area.
			EXPECT_GE(it.y0, list->Pos.y + list->Size.y) << c.what << " " << label << " under the list";
			EXPECT_LE(it.y1, inner.Max.y) << c.what << " " << label << " inside the dialog";
			EXPECT_GE(it.x0, inner.Min.x) << c.what << " " << label;
			EXPECT_LE(it.x1, inner.Max.x) << c.what << " " << label;
		}
		qvguiFileBrowserClose();
		EXPECT_EQ(0, frame());
	}
}

TEST_F(Browser, DoubleClickReturnsThePathOnceAndCancelMovesUpNeverAboveRoot)
{
	ASSERT_EQ(0, system("mkdir -p pick/sub && touch pick/zz.png"));
	qvguiFileBrowserOpen("Pick", "pick", "");
	ASSERT_EQ((std::vector<std::string>{ "..", "sub", "zz.png" }), names());
	EXPECT_EQ(0, frame());
	EXPECT_EQ(0, frame());
	ImGuiWindow *list = nullptr;
	for (ImGuiWindow *w : GImGui->Windows) {
		if (strstr(w->Name, "##fb_list")) {
			list = w;
		}
	}
	ASSERT_NE(list, nullptr);
	// The distance from one row to the next is a text line plus the style's vertical spacing. Row
	// 2, counted from 0, is zz.png, and 3 pixels more land inside it.
	const f32 row = ImGui::GetTextLineHeight() + ImGui::GetStyle().ItemSpacing.y;
	const ImVec2 file(list->DC.CursorStartPos.x + 5, list->DC.CursorStartPos.y + 2 * row + 3);
	ImGui::GetIO().AddMousePosEvent(file.x, file.y);
	// One frame with the pointer in place before the first press, so the row is already hovered
	// when the button goes down.
	EXPECT_EQ(0, frame());
	s32 results = 0;
	// Two clicks over four frames of 1/60 second are well within Dear ImGui's default double-click
	// time. The results are added up, so a second confirmation would make the sum 2.
	for (bool down : { true, false, true, false }) {
		ImGui::GetIO().AddMouseButtonEvent(0, down);
		results += frame();
	}
	EXPECT_EQ(1, results) << "one confirmation";
	EXPECT_FALSE(qvguiFileBrowserIsOpen());
	EXPECT_EQ(here() + "/pick/zz.png", qvguiFileBrowserGetPath());
	EXPECT_EQ(0, frame());
	EXPECT_EQ(here() + "/pick/zz.png", qvguiFileBrowserGetPath()) << "readable after closing";

	// Escape counts as cancel only while the menu context is active.
	imcActivate(&g_ImcMenu);
	qvguiFileBrowserOpen("Pick", "pick/sub", "");
	amtest::key(SDL_SCANCODE_ESCAPE, true);
	frame();
	amtest::key(SDL_SCANCODE_ESCAPE, false);
	EXPECT_EQ(here() + "/pick", qvguiFileBrowserCurrentDir()) << "cancel moves up, not down into 'sub/..'";
	qvguiFileBrowserOpen("Pick", "/", "");
	amtest::key(SDL_SCANCODE_ESCAPE, true);
	frame();
	amtest::key(SDL_SCANCODE_ESCAPE, false);
	EXPECT_STREQ("/", qvguiFileBrowserCurrentDir()) << "never above /";
	// The root folder may hold nothing the browser can list, so an empty list is accepted; what
	// must not appear is a parent entry.
	EXPECT_TRUE(names().empty() || names()[0] != "..") << "the top has no parent entry";
}

} // namespace
