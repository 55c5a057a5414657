// The modding hub on the headless GUI: which tool it opens on, when a tool's
// activation step runs, the tab inputs and their skin-editor exception, the
// cancel guard after opening, which clicks close it, and the skin override
// ending when the skin editor is left. The tools' pages, activation steps
// and the skin editor's hooks are reached through the linker's wrapping,
// which records each call before passing it on.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "qvgui_charpreview.h"
#include "qvgui_mainmenu.h"
#include "qvgui_moddinghub_tools.h"
#include "system.h"

using namespace guitest;

namespace {

std::vector<s32> s_Sounds;
s32 s_Rendered = -1;              /* the tool whose page was drawn last */
s32 s_Activations[10];            /* activation steps run, per tool */
s32 s_Dismissed = 0;
s32 s_SkinConsumes = 0;           /* what the skin editor's escape hook answers */
bool s_RequestClose = false;      /* the mod manager asks to close */
bool s_ModalInTool = false;       /* the mod manager shows a modal popup */

} // namespace

extern "C" {
void __real_qvguiPlaySound(s32 id);
void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

void __real_qvguiModManagerRenderContent(float w, float h, float scale, int *closeRequest);
void __wrap_qvguiModManagerRenderContent(float w, float h, float scale, int *closeRequest)
{
	s_Rendered = 0;
	if (s_ModalInTool) {
		ImGui::OpenPopup("Hub test modal");
		if (ImGui::BeginPopupModal("Hub test modal", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
			ImGui::TextUnformatted("modal");
			ImGui::EndPopup();
		}
	}
	(void)w;
	(void)h;
	(void)scale;
	if (s_RequestClose) {
		*closeRequest = 1;
	}
}

#define HUB_WRAP_RENDER(sym, tool)                          \
	void __real_##sym(float w, float h, float s);           \
	void __wrap_##sym(float w, float h, float s)            \
	{                                                       \
		s_Rendered = tool;                                  \
		(void)w;                                            \
		(void)h;                                            \
		(void)s;                                            \
	}
#define HUB_WRAP_STEP(sym, tool)     \
	void __real_##sym(void);         \
	void __wrap_##sym(void)          \
	{                                \
		s_Activations[tool]++;       \
		__real_##sym();              \
	}

HUB_WRAP_RENDER(_Z15renderIniEditorfff, 1)
HUB_WRAP_RENDER(_Z15renderScaleToolfff, 2)
HUB_WRAP_RENDER(_Z14renderPackToolfff, 3)
HUB_WRAP_RENDER(qvguiAudioModRender, 4)
HUB_WRAP_RENDER(qvguiSkinEditorRender, 5)
HUB_WRAP_RENDER(_Z15renderMapImportfff, 6)
HUB_WRAP_RENDER(_Z16renderChromeToolfff, 7)
HUB_WRAP_RENDER(_Z14renderFontToolfff, 8)
HUB_WRAP_RENDER(_Z16renderWeaponToolfff, 9)

HUB_WRAP_STEP(qvguiModManagerRefreshSnapshot, 0)
HUB_WRAP_STEP(_Z17iniRefreshEntriesv, 1)
HUB_WRAP_STEP(_Z19scaleRefreshEntriesv, 2)
HUB_WRAP_STEP(qvguiAudioModRefresh, 4)
HUB_WRAP_STEP(qvguiSkinEditorRefresh, 5)
HUB_WRAP_STEP(_Z11importResetv, 6)
HUB_WRAP_STEP(_Z15chromeToolResetv, 7)
HUB_WRAP_STEP(_Z13fontToolResetv, 8)
HUB_WRAP_STEP(_Z17weaponToolRefreshv, 9)

void __real_qvguiSkinEditorDismissTransientUi(void);
void __wrap_qvguiSkinEditorDismissTransientUi(void)
{
	s_Dismissed++;
}

int __real_qvguiSkinEditorTryConsumeHubEscape(void);
int __wrap_qvguiSkinEditorTryConsumeHubEscape(void)
{
	return s_SkinConsumes;
}
}

namespace {

class ModdingHub : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The hub stands over the main menu, whose input context is up.
		inputCtxPush(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		reset();
	}
	void TearDown() override
	{
		qvguiModdingHubHide();
		s_WeaponTemplateMenuOpen = false;
		inputCtxPopDeferred(&g_CtxImGuiMenu);
		inputCtxEndFrame();
		GuiTest::TearDown();
	}
	void reset(void)
	{
		qvguiModdingHubHide();
		s_Sounds.clear();
		s_Rendered = -1;
		memset(s_Activations, 0, sizeof(s_Activations));
		s_Dismissed = 0;
		s_SkinConsumes = 0;
		s_RequestClose = false;
		s_ModalInTool = false;
		s_WeaponTemplateMenuOpen = false;
	}
	void frames(s32 n = 1)
	{
		for (s32 i = 0; i < n; i++) {
			frame();
		}
	}
	void tap(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		frame();
		amtest::key(sc, false);
		frame();
	}
	/* Opens the hub and lets the cancel guard run out. */
	void openSettled(s32 tool = -2)
	{
		if (tool == -2) {
			qvguiModdingHubShow();
		} else {
			qvguiModdingHubShowTool(tool);
		}
		frames(6);
	}
	/* A left click at (x, y) with the frames a mouse takes. */
	void clickAt(f32 x, f32 y)
	{
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent(x, y);
		frame();
		io.AddMouseButtonEvent(0, true);
		frame();
		io.AddMouseButtonEvent(0, false);
		frame();
		io.AddMousePosEvent(-1.0f, -1.0f);
		frame();
	}
	void panel(f32 *x, f32 *y, f32 *w, f32 *h)
	{
		qvguiMenuPos(x, y);
		*w = qvguiMenuWidth();
		*h = 0.8f * ImGui::GetIO().DisplaySize.y;
	}
};

TEST_F(ModdingHub, ShowToolOpensTheToolAndRunsItsStepOnce)
{
	// Indexes outside 0..9 (compared unsigned) open tool 0.
	const struct {
		s32 asked, opened;
	} cases[] = { { -1, 0 }, { 10, 0 }, { 0x7fffffff, 0 }, { 3, 3 }, { 7, 7 }, { 9, 9 } };
	for (const auto &c : cases) {
		reset();
		const u32 since = sysLogEntryGetSequence();
		qvguiModdingHubShowTool(c.asked);
		frames(2);
		EXPECT_EQ(1, qvguiModdingHubIsVisible()) << c.asked;
		EXPECT_EQ(c.opened, s_Rendered) << c.asked;
		EXPECT_EQ(c.opened == 3 ? 0 : 1, s_Activations[c.opened]) << c.asked;
		EXPECT_EQ(1, logCount(("MODHUB: opened on tool " + std::to_string(c.opened)).c_str(), since)) << c.asked;
	}
	const char *const labels[10] = { "Mod Manager", "INI Editor", "Scale Tool", "Mod Pack", "Audio Mods", "Skin Editor",
		"Map Import", "Menu Style", "Font Mod", "Weapons" };
	for (s32 i = 0; i < 10; i++) {
		EXPECT_STREQ(labels[i], hubToolName(i));
	}
	EXPECT_STREQ("Unknown", hubToolName(-1));
	EXPECT_STREQ("Unknown", hubToolName(10));
}

TEST_F(ModdingHub, SecondShowChangesNothingButShowToolStepsAgain)
{
	const u32 since = sysLogEntryGetSequence();
	qvguiModdingHubShow();
	frames(2);
	EXPECT_EQ(0, s_Rendered);
	EXPECT_EQ(1, s_Activations[0]);
	qvguiModdingHubShowTool(4);
	frames(2);
	EXPECT_EQ(1, s_Activations[4]);
	s_WeaponTemplateMenuOpen = true;
	qvguiModdingHubShow();
	frames(2);
	// Shown already: tool, creator view and snapshot stay as they were.
	EXPECT_TRUE(s_WeaponTemplateMenuOpen);
	EXPECT_EQ(1, s_Activations[0]);
	EXPECT_EQ(1, logCount("MODHUB: opened", since) - logCount("MODHUB: opened on tool", since));
	s_WeaponTemplateMenuOpen = false;
	frames(1);
	EXPECT_EQ(4, s_Rendered);
	// Show on a tool while shown runs the step again and closes the creator view.
	s_WeaponTemplateMenuOpen = true;
	qvguiModdingHubShowTool(4);
	frames(1);
	EXPECT_EQ(2, s_Activations[4]);
	EXPECT_FALSE(s_WeaponTemplateMenuOpen);
	EXPECT_EQ(4, s_Rendered);
	EXPECT_EQ(1, logCount("modhub: active tool -> 4 (Audio Mods)", since));
}

TEST_F(ModdingHub, TabInputsWalkTheToolsExceptOnTheSkinEditor)
{
	openSettled();
	const u32 since = sysLogEntryGetSequence();
	tap(SDL_SCANCODE_PAGEDOWN);
	EXPECT_EQ(1, s_Rendered);
	EXPECT_EQ(1, s_Activations[1]);
	tap(SDL_SCANCODE_PAGEUP);
	tap(SDL_SCANCODE_PAGEUP);
	EXPECT_EQ(9, s_Rendered);
	EXPECT_EQ(1, s_Activations[9]);
	tap(SDL_SCANCODE_PAGEDOWN);
	EXPECT_EQ(0, s_Rendered);
	EXPECT_EQ(4, countOf(s_Sounds, 0));
	for (const char *line : { "modhub: active tool -> 1 (INI Editor)", "modhub: active tool -> 0 (Mod Manager)",
			 "modhub: active tool -> 9 (Weapons)" }) {
		EXPECT_LE(1, logCount(line, since)) << line;
	}

	qvguiModdingHubShowTool(5);
	frames(2);
	s_Sounds.clear();
	tap(SDL_SCANCODE_PAGEDOWN);
	tap(SDL_SCANCODE_PAGEUP);
	EXPECT_EQ(5, s_Rendered);
	EXPECT_EQ(0, countOf(s_Sounds, 0));
	EXPECT_EQ(0, s_Activations[4] + s_Activations[6]);
}

// A paint session's canvas dresses the character previews only while the skin editor is the hub's tool.
TEST_F(ModdingHub, LeavingTheSkinEditorEndsItsSkinOverride)
{
	const struct {
		const char *how;
		s32 to; /* -1: the Scale Tool's tab button */
		s32 kept;
	} cases[] = { { "tab button", -1, 0 }, { "show on another tool", 0, 0 }, { "show on the skin editor", 5, 1 } };
	for (const auto &c : cases) {
		reset();
		openSettled(5);
		ASSERT_EQ(5, s_Rendered) << c.how;
		qvguiCharPreviewSetSkinOverride(77, 64, 64);
		if (c.to < 0) {
			ASSERT_TRUE(menuClick("##modhub", "Scale Tool")) << c.how;
			EXPECT_EQ(2, s_Rendered) << c.how;
		} else {
			qvguiModdingHubShowTool(c.to);
			frames(2);
			EXPECT_EQ(c.to, s_Rendered) << c.how;
		}
		EXPECT_EQ(c.kept, qvguiCharPreviewHasSkinOverride()) << c.how;
		EXPECT_EQ(c.kept ? 77u : 0u, qvguiCharPreviewGetSkinOverrideTexId()) << c.how;
	}
	qvguiCharPreviewClearSkinOverride();
}

TEST_F(ModdingHub, TabButtonStepsOnlyAnotherTool)
{
	openSettled();
	ASSERT_TRUE(menuClick("##modhub", "Mod Manager"));
	EXPECT_EQ(1, s_Activations[0]); // the one of opening
	EXPECT_EQ(0, s_Rendered);
	ASSERT_TRUE(menuClick("##modhub", "Scale Tool"));
	EXPECT_EQ(1, s_Activations[2]);
	EXPECT_EQ(2, s_Rendered);
	ASSERT_TRUE(menuClick("##modhub", "Scale Tool"));
	EXPECT_EQ(1, s_Activations[2]);
	// Only the buttons' own sound: no switch sound.
	EXPECT_EQ(3, countOf(s_Sounds, 3));
	EXPECT_EQ(0, countOf(s_Sounds, 0));
}

TEST_F(ModdingHub, EveryToolButtonStaysInsideThePanelAndTheLastOneOpensItsTool)
{
	const char *const labels[10] = { "Mod Manager", "INI Editor", "Scale Tool", "Mod Pack", "Audio Mods", "Skin Editor",
		"Map Import", "Menu Style", "Font Mod", "Weapons" };
	const ImVec2 sizes[] = { ImVec2(640, 480), ImVec2(1024, 768), ImVec2(1920, 1080) };
	for (const ImVec2 &size : sizes) {
		reset();
		ImGui::GetIO().DisplaySize = size;
		openSettled();
		f32 x, y, w, h;
		panel(&x, &y, &w, &h);
		for (const char *label : labels) {
			QvguiRecItem it;
			ASSERT_TRUE(qvguiItemRecFind("##modhub", label, &it)) << label << " at " << size.x;
			EXPECT_GE(it.x0, x - 0.5f) << label << " at " << size.x;
			EXPECT_LE(it.x1, x + w + 0.5f) << label << " at " << size.x;
		}
		ASSERT_TRUE(menuClick("##modhub", "Weapons")) << size.x;
		EXPECT_EQ(9, s_Rendered) << size.x;
		EXPECT_EQ(1, s_Activations[9]) << size.x;
	}
}

TEST_F(ModdingHub, CancelIsIgnoredForFourFramesAfterOpening)
{
	// The hub appears on the first frame after Show; the cancel lands k frames later.
	const struct {
		s32 k;
		bool closes;
	} cases[] = { { 1, false }, { 3, false }, { 4, false }, { 5, true }, { 9, true } };
	for (const auto &c : cases) {
		reset();
		qvguiModdingHubShow();
		frames(c.k);
		const u32 since = sysLogEntryGetSequence();
		amtest::key(SDL_SCANCODE_ESCAPE, true);
		frame();
		amtest::key(SDL_SCANCODE_ESCAPE, false);
		frame();
		EXPECT_EQ(c.closes ? 0 : 1, qvguiModdingHubIsVisible()) << c.k;
		EXPECT_EQ(c.closes ? 1 : 0, logCount("MODHUB: closed (escape-or-b-button)", since)) << c.k;
		if (c.closes) {
			// Closing resets the chrome tool, tells the skin editor, plays the cancel sound.
			EXPECT_EQ(1, s_Activations[7]) << c.k;
			EXPECT_EQ(1, s_Dismissed) << c.k;
			EXPECT_EQ(1, countOf(s_Sounds, 13)) << c.k;
		}
	}
}

TEST_F(ModdingHub, SkinEditorAndCreatorViewTakeTheCancelFirst)
{
	openSettled(5);
	s_SkinConsumes = 1;
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, qvguiModdingHubIsVisible());
	s_SkinConsumes = 0;
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(0, qvguiModdingHubIsVisible());

	openSettled();
	s_WeaponTemplateMenuOpen = true;
	s_WeaponMeshPickerOpen = true;
	frames(1);
	QvguiRecItem it;
	EXPECT_TRUE(qvguiItemRecFind("##modhub", "Back", &it));
	EXPECT_FALSE(qvguiItemRecFind("##modhub", "Mod Manager", &it));
	s_Sounds.clear();
	tap(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, qvguiModdingHubIsVisible());
	EXPECT_FALSE(s_WeaponTemplateMenuOpen);
	EXPECT_FALSE(s_WeaponMeshPickerOpen);
	EXPECT_EQ(1, countOf(s_Sounds, 0));
	s_WeaponTemplateMenuOpen = true;
	frames(1);
	ASSERT_TRUE(menuClick("##modhub", "Back"));
	EXPECT_FALSE(s_WeaponTemplateMenuOpen);
	EXPECT_EQ(1, qvguiModdingHubIsVisible());
}

TEST_F(ModdingHub, ClicksCloseOnlyOutsideThePanelWithoutPopup)
{
	f32 x, y, w, h;
	const struct {
		const char *what;
		f32 fx, fy; /* the click as a share of the panel (outside below 0 or above 1) */
		bool modal;
		bool closes;
	} cases[] = {
		{ "inside", 0.01f, 0.5f, false, false },
		{ "left of it", -0.1f, 0.5f, false, true },
		{ "below it", 0.5f, 1.05f, false, true },
		{ "outside with a modal open", -0.1f, 0.5f, true, false },
	};
	for (const auto &c : cases) {
		reset();
		s_ModalInTool = c.modal;
		openSettled();
		panel(&x, &y, &w, &h);
		const u32 since = sysLogEntryGetSequence();
		clickAt(x + c.fx * w, y + c.fy * h);
		EXPECT_EQ(c.closes ? 0 : 1, qvguiModdingHubIsVisible()) << c.what;
		EXPECT_EQ(c.closes ? 1 : 0, logCount("MODHUB: closed (outside-click)", since)) << c.what;
		// No sound for an outside click.
		EXPECT_EQ(0, countOf(s_Sounds, 13)) << c.what;
	}
}

TEST_F(ModdingHub, CloseButtonAndModManagerRequestClose)
{
	openSettled();
	u32 since = sysLogEntryGetSequence();
	ASSERT_TRUE(menuClick("##modhub", "Close"));
	EXPECT_EQ(0, qvguiModdingHubIsVisible());
	EXPECT_EQ(1, logCount("MODHUB: closed (close-button)", since));
	EXPECT_EQ(1, countOf(s_Sounds, 13));

	// The mod manager closes on the menu cancel too: within the opening frames its request is the opening press.
	since = sysLogEntryGetSequence();
	s_RequestClose = true;
	qvguiModdingHubShow();
	frames(5);
	EXPECT_EQ(1, qvguiModdingHubIsVisible());
	frames(1);
	EXPECT_EQ(0, qvguiModdingHubIsVisible());
	EXPECT_EQ(1, logCount("MODHUB: closed (mod-manager-request)", since));
	qvguiModdingHubHide();
	EXPECT_EQ(0, logCount("explicit-hide", since)); // a hidden hub ignores the call
}

TEST_F(ModdingHub, PathHelpers)
{
	const struct {
		const char *path;
		bool absolute;
	} cases[] = { { "/x", true }, { "\\x", true }, { "C:x", true }, { "z:/y", true }, { "1:x", false },
		{ "x/y", false }, { "", false }, { nullptr, false } };
	for (const auto &c : cases) {
		EXPECT_EQ(c.absolute, hubPathIsAbsolute(c.path)) << (c.path ? c.path : "(null)");
	}
	EXPECT_FALSE(hubPathExists(""));
	EXPECT_FALSE(hubPathExists(nullptr));
	EXPECT_FALSE(hubPathExists("no_such_hub_file.bin"));
	EXPECT_TRUE(hubPathExists("."));
}

} // namespace
