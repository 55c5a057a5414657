// The control-style chooser and the multiplayer control options on the
// headless GUI, opened through the real menu engine, hot-swap registry and
// menu graph, reading and writing the player configurations through the
// real GUI bridge: the style a stored number opens on and reads as, a
// click storing the chosen style (keys only move the highlight), Accept
// closing the chooser, the options dialog's entry to the chooser, and its
// switches.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "bootsvc.h"
#include "game/mplayer.h"
#include "menupool.h"
#include "qvgui_internal.h"
#include "qvgui_menu_controldiagram.h"
#include "system.h"

using namespace guitest;

extern "C" {
extern struct menudialogdef g_SoloMissionControlStyleMenuDialog;
extern struct menudialogdef g_MpControlMenuDialog;
}

namespace {

// These flags stand in for the player's input. A flag reads as pressed in every frame until the
// test clears it, so a test sets it, runs its frames and clears it again.
bool s_Cancel = false;
bool s_Accept = false;
bool s_Down = false;
// Ids pile up over frames and dialogs. SetUp empties the list, and a test that expects an exact
// count later on has to clear it first.
std::vector<s32> s_Sounds;
std::vector<std::string> s_Texts;
std::vector<std::pair<std::string, bool>> s_Selectables;

std::string s_str(const char *b, const char *e)
{
	return b ? (e ? std::string(b, e) : std::string(b)) : std::string("(null)");
}

} // namespace

extern "C" {

// Functions named __wrap_ work with the linker's --wrap option, which sends other objects' calls
// to the symbol here. They need C linkage so that their names stay exactly as spelled.
s32 __wrap_qvguiMenuCancelPressed(void)
{
	return s_Cancel ? 1 : 0;
}

s32 __wrap_qvguiMenuAcceptPressed(void)
{
	return s_Accept ? 1 : 0;
}

s32 __wrap_qvguiMenuDownRepeat(void)
{
	return s_Down ? 1 : 0;
}

s32 __wrap_qvguiMenuUpRepeat(void)
{
	// Up never fires, so the highlight can move by key only downwards.
	return 0;
}

void __wrap_qvguiPlaySound(s32 id)
{
	s_Sounds.push_back(id);
}

char *__wrap_langGet(s32)
{
	// Every language string is empty, so text that a test finds on screen does not come from the
	// language table.
	return (char *)"";
}

s32 __wrap_matchStartFromChallenge(s32)
{
	return 0;
}

// The name holds the mangled C++ signature, so the parameters must match that overload exactly.
// The __real_ twin reaches ImGui's own function, which keeps the drawing and layout unchanged.
void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	s_Texts.push_back(s_str(text, end));
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e);
// A member function is wrapped as a free one: the object pointer arrives as the first argument.
// This hook catches text put straight on a draw list, which the hook above does not see.
void __wrap__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(ImDrawList *dl, const ImVec2 &pos, ImU32 col, const char *b,
	const char *e)
{
	s_Texts.push_back(s_str(b, e));
	__real__ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_(dl, pos, col, b, e);
}

bool __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size);
// Only the overload taking the selected state by value is caught. The state is noted as passed in,
// before a click in this frame can change anything.
bool __wrap__ZN5ImGui10SelectableEPKcbiRK6ImVec2(const char *label, bool selected, int flags, const ImVec2 &size)
{
	s_Selectables.emplace_back(s_str(label, nullptr), selected);
	return __real__ZN5ImGui10SelectableEPKcbiRK6ImVec2(label, selected, flags, size);
}

} // extern "C"

namespace {

// The chooser reads and writes this slot, while the options dialog shows the style of slot 0.
constexpr s32 kSoloSlot = 4;

class ControlStyles : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		// The reset has to come before the registration, because registering a second time without
		// it does nothing.
		qvguiMenuControlDiagramResetForTests();
		qvguiMenuControlDiagramRegister();
		menuStageReset();
		menupoolReleaseAll();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		s_Cancel = s_Accept = s_Down = false;
		s_Sounds.clear();
	}
	void TearDown() override
	{
		menuStageClose();
		memset(g_PlayerConfigsArray, 0, sizeof(g_PlayerConfigsArray));
		GuiTest::TearDown();
	}
	void open(menudialogdef *def)
	{
		menuPushRootDialog(def, MENUROOT_MPPAUSE);
		menuFrames(3);
	}
	void reopen(menudialogdef *def)
	{
		// Closing the stage first makes the new dialog the root instead of stacking it on the
		// previous one.
		menuStageClose();
		menuStageReset();
		open(def);
	}
	// The records are emptied before drawing, so drew() and selectedRow() answer for this draw and
	// not for earlier frames.
	void drawFrame(void)
	{
		s_Texts.clear();
		s_Selectables.clear();
		menuFrames();
	}
	static bool drew(const std::string &text)
	{
		for (const std::string &t : s_Texts) {
			// Whole strings are compared, so a drawn "1.1 Vudor" does not count as "1.1".
			if (t == text) {
				return true;
			}
		}
		return false;
	}
	static std::string selectedRow(void)
	{
		for (const auto &s : s_Selectables) {
			if (s.second) {
				return s.first;
			}
		}
		return "";
	}
	// Null means no dialog is open, so a check that a dialog is not on screen passes both when
	// another took its place and when the menu closed.
	static menudialogdef *onScreen(void)
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
};

TEST_F(ControlStyles, RegisterAllBindsBothDialogs)
{
	qvguiMenuControlDiagramResetForTests();
	qvguiHotswapInit();
	// Taken after the reset, so the line logged by SetUp's registration is not counted.
	const u32 since = sysLogEntryGetSequence();
	qvguiMenusRegisterAll();
	qvguiMenuControlDiagramRegister();
	EXPECT_EQ(logCount("qvgui_menu_controldiagram: registered (Batch 10, 2 dialogs)", since), 1) << "registered once";
	open(&g_SoloMissionControlStyleMenuDialog);
	EXPECT_NE(ImGui::FindWindowByName("##cd_smc"), nullptr);
	reopen(&g_MpControlMenuDialog);
	EXPECT_NE(ImGui::FindWindowByName("##cd_mpctrl"), nullptr);
}

TEST_F(ControlStyles, StoredStyleOpensItsRowAndReadsAsItsShortName)
{
	struct Case {
		s32 stored;
		s32 row;
		const char *rowName;
		const char *shortName;
	};
	// Numbers 0 to 8 open the row of the same number. 12 has no row: the highlight falls back to
	// row 0, yet the short name is "--" and not "1.1".
	const Case cases[] = {
		{ 0, 0, "1.1 Vudor", "1.1" },
		{ 3, 3, "1.4 Ridivori", "1.4" },
		{ 4, 4, "2.1 Double Vudor", "2.1" },
		{ 6, 6, "2.3 Double Deded", "2.3" },
		{ 7, 7, "2.4 Double Ridivori", "2.4" },
		{ 8, 8, "Ext (PC)", "Ext (PC)" },
		{ 12, 0, "1.1 Vudor", "--" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.stored);
		char buf[16];
		EXPECT_STREQ(qvguiControlStyleShortName(c.stored, buf, sizeof(buf)), c.shortName);

		qvguiMenuControlDiagramResetForTests();
		qvguiMenuControlDiagramRegister();
		// The number must be stored before the dialog opens, since opening picks the row.
		g_PlayerConfigsArray[kSoloSlot].controlmode = (u8)c.stored;
		reopen(&g_SoloMissionControlStyleMenuDialog);
		drawFrame();
		EXPECT_EQ(qvguiControlStyleCursor(), c.row);
		EXPECT_EQ(selectedRow(), c.rowName);
		EXPECT_TRUE(drew(c.rowName)) << "the info panel's heading";

		g_PlayerConfigsArray[0].controlmode = (u8)c.stored;
		reopen(&g_MpControlMenuDialog);
		drawFrame();
		EXPECT_TRUE(drew(c.shortName));
	}
}

TEST_F(ControlStyles, AClickStoresTheStyleInTheSoloSlotAndKeysOnlyMoveTheHighlight)
{
	open(&g_SoloMissionControlStyleMenuDialog);
	ASSERT_TRUE(menuClick("##cd_smc", "Ext (PC)"));
	EXPECT_EQ(g_PlayerConfigsArray[kSoloSlot].controlmode, 8) << "row 8 stores 8";
	EXPECT_EQ(g_PlayerConfigsArray[0].controlmode, 0);
	EXPECT_GE(countOf(s_Sounds, 3), 1);
	ASSERT_TRUE(menuClick("##cd_smc", "2.3 Double Deded"));
	EXPECT_EQ(g_PlayerConfigsArray[kSoloSlot].controlmode, 6);

	// Down moves the highlight, not the style, and stops at the last row.
	ImGui::GetIO().AddMousePosEvent(-1.0f, -1.0f);
	s_Down = true;
	// Row 6 was clicked last, so two presses reach row 8 and the others must leave the highlight
	// there without wrapping.
	for (s32 i = 0; i < 5; i++) {
		menuFrames();
	}
	s_Down = false;
	EXPECT_EQ(qvguiControlStyleCursor(), 8);
	EXPECT_EQ(g_PlayerConfigsArray[kSoloSlot].controlmode, 6);
}

TEST_F(ControlStyles, AcceptClosesTheChooserAndCancelLeavesTheOptions)
{
	open(&g_SoloMissionControlStyleMenuDialog);
	s_Accept = true;
	menuFrames();
	s_Accept = false;
	EXPECT_EQ(countOf(s_Sounds, 13), 1);
	EXPECT_NE(onScreen(), &g_SoloMissionControlStyleMenuDialog);

	reopen(&g_MpControlMenuDialog);
	// Accept has already played sound 13, which would make the count below 2.
	s_Sounds.clear();
	s_Cancel = true;
	menuFrames();
	s_Cancel = false;
	EXPECT_EQ(countOf(s_Sounds, 13), 1);
	EXPECT_NE(onScreen(), &g_MpControlMenuDialog);
}

TEST_F(ControlStyles, OptionsOpenTheChooserAndWriteTheSwitchesThroughTheBridge)
{
	open(&g_MpControlMenuDialog);
	const u16 before = g_PlayerConfigsArray[0].options;
	ASSERT_TRUE(menuClick("##cd_mpctrl", "Head Roll"));
	// The switches are checked as flipped bits: from 0, "Head Roll" gives 0x80 and "Paintball"
	// then gives 0x880, so the second click must keep the first one's bit.
	EXPECT_EQ(g_PlayerConfigsArray[0].options, (u16)(before ^ 0x80));
	ASSERT_TRUE(menuClick("##cd_mpctrl", "Paintball"));
	EXPECT_EQ(g_PlayerConfigsArray[0].options, (u16)(before ^ 0x880));

	ASSERT_TRUE(menuClick("##cd_mpctrl", "Control Style"));
	EXPECT_EQ(onScreen(), &g_SoloMissionControlStyleMenuDialog);
	ASSERT_TRUE(menuClick("##cd_smc", "Ext (PC)"));
	EXPECT_EQ(g_PlayerConfigsArray[kSoloSlot].controlmode, 8) << "the solo slot, whichever dialog opened it";
	EXPECT_EQ(g_PlayerConfigsArray[0].controlmode, 0);
}

} // namespace
