// The hot-swap registry: bindings by definition, type fallbacks, the
// per-frame queue drawn in the GUI pass of the same frame, and the toggle.
#include "qvgui_fixture.h"

#include <string>
#include <vector>

#include "game/menurender.h"
#include "gbi.h"

using namespace guitest;

namespace {

struct Draw {
	std::string fn;
	menudialog *dialog;
	struct menu *menu;
	s32 w, h;
};
// Draws in the order they ran. It is not emptied by a frame, so a test that counts one frame's
// draws clears it first or allows for the earlier ones.
std::vector<Draw> g_Draws;

// Records its letter and exactly the arguments it was given, so a test can tell which binding ran
// and for which dialog.
s32 s_drawA(menudialog *d, menu *m, s32 w, s32 h)
{
	g_Draws.push_back({ "A", d, m, w, h });
	return 1;
}

s32 s_drawB(menudialog *d, menu *m, s32 w, s32 h)
{
	g_Draws.push_back({ "B", d, m, w, h });
	return 1;
}

s32 s_drawType2(menudialog *d, menu *m, s32 w, s32 h)
{
	g_Draws.push_back({ "type2", d, m, w, h });
	return 1;
}

class Hotswap : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		g_Draws.clear();
	}
	static menudialogdef makeDef(u8 type)
	{
		menudialogdef d = {};
		d.type = type;
		return d;
	}
};

TEST_F(Hotswap, RegisteringTwiceReplacesInPlace)
{
	// Bindings go by the definition's address. Being static, it remains valid after the test body
	// returns, while the fixture is still being taken down.
	static menudialogdef def = makeDef(1);
	const u32 since = sysLogEntryGetSequence();
	const s32 idx = qvguiHotswapRegister(&def, s_drawA, "first");
	ASSERT_GE(idx, 0);
	// The second call keeps the slot and swaps the draw function. A null name is logged as '?'.
	EXPECT_EQ(idx, qvguiHotswapRegister(&def, s_drawB, nullptr));
	EXPECT_EQ(1, logCount("qvgui_hotswap: Registered 'first' (", since));
	EXPECT_EQ(1, logCount("qvgui_hotswap: Updated '?'", since));
	EXPECT_EQ(-1, qvguiHotswapRegister(nullptr, s_drawA, "null"));
	EXPECT_EQ(1, qvguiHotswapCheck(&def, nullptr, nullptr));
	frame();
	ASSERT_EQ(1u, g_Draws.size());
	EXPECT_EQ("B", g_Draws[0].fn);
}

TEST_F(Hotswap, CheckTakesBindingThenTypeFallbackElseNothing)
{
	static menudialogdef bound = makeDef(2), unbound2 = makeDef(2), unbound9 = makeDef(9), nulled = makeDef(2);
	qvguiHotswapRegister(&bound, s_drawA, "bound");
	// A binding without a draw function still counts as a binding. It keeps the type 2 fallback
	// from taking this dialog, so the check returns 0 and nothing is drawn.
	qvguiHotswapRegister(&nulled, nullptr, "taken by none");
	ASSERT_EQ(0, qvguiHotswapRegisterType(2, s_drawType2, "type 2"));
	// Type 8 is already out of range for a fallback, and a null function is refused here, unlike
	// in a binding by definition.
	EXPECT_EQ(-1, qvguiHotswapRegisterType(8, s_drawType2, "type 8"));
	EXPECT_EQ(-1, qvguiHotswapRegisterType(3, nullptr, "null"));

	struct Case {
		menudialogdef *def;
		s32 taken;
		const char *drawnBy;
	} cases[] = {
		{ &bound, 1, "A" }, { &unbound2, 1, "type2" }, { &unbound9, 0, nullptr }, { &nulled, 0, nullptr },
		{ nullptr, 0, nullptr },
	};
	for (const Case &c : cases) {
		g_Draws.clear();
		EXPECT_EQ(c.taken, qvguiHotswapCheck(c.def, nullptr, nullptr));
		frame();
		if (c.drawnBy) {
			ASSERT_EQ(1u, g_Draws.size());
			EXPECT_EQ(c.drawnBy, g_Draws[0].fn);
		} else {
			EXPECT_TRUE(g_Draws.empty());
		}
	}
	// This answers 1 even for a definition whose check has just returned 0, so it does not tell
	// whether a dialog has a binding or a fallback.
	EXPECT_EQ(1, qvguiHotswapIsDialogSwapped(&unbound9));
}

TEST_F(Hotswap, SameDefinitionTwiceInAFrameDrawsOnceWithTheSecondCheck)
{
	static menudialogdef bound = makeDef(1), viaType = makeDef(3);
	qvguiHotswapRegister(&bound, s_drawA, "bound");
	qvguiHotswapRegisterType(3, s_drawType2, "type 3");
	menudialog d1 = {}, d2 = {};
	// These are only distinct addresses to compare. The recorders store them and never read
	// through them.
	menu *m1 = reinterpret_cast<menu *>(&d1), *m2 = reinterpret_cast<menu *>(&d2);
	for (menudialogdef *def : { &bound, &viaType }) {
		g_Draws.clear();
		// The queue holds one entry per definition. The second check replaces the dialog and menu
		// of the first, whether the draw function comes from a binding or from the type.
		qvguiHotswapCheck(def, &d1, m1);
		qvguiHotswapCheck(def, &d2, m2);
		EXPECT_TRUE(qvguiHotswapHasQueued());
		frame();
		ASSERT_EQ(1u, g_Draws.size());
		EXPECT_EQ(&d2, g_Draws[0].dialog);
		EXPECT_EQ(m2, g_Draws[0].menu);
		EXPECT_EQ(640, g_Draws[0].w); // the headless window size
		EXPECT_EQ(480, g_Draws[0].h);
		EXPECT_FALSE(qvguiHotswapHasQueued()) << "emptied by the pass";
		EXPECT_TRUE(qvguiHotswapWasActive());
	}
	// Nothing was queued for this frame, so its pass clears the active flag that the previous one
	// had set.
	frame();
	EXPECT_FALSE(qvguiHotswapWasActive());
}

TEST_F(Hotswap, NinthDialogOfAFrameIsReportedButNotDrawnWarnedOnce)
{
	static menudialogdef defs[10];
	for (menudialogdef &d : defs) {
		d.type = 1;
		qvguiHotswapRegister(&d, s_drawA, "many");
	}
	const u32 since = sysLogEntryGetSequence();
	// Ten dialogs are checked in each of two frames. All ten are reported as taken, but only eight
	// are drawn. The second round shows that the queue starts afresh, and that the warning is not
	// repeated.
	for (s32 round = 0; round < 2; round++) {
		g_Draws.clear();
		for (menudialogdef &d : defs) {
			EXPECT_EQ(1, qvguiHotswapCheck(&d, nullptr, nullptr));
		}
		frame();
		EXPECT_EQ(8u, g_Draws.size());
	}
	EXPECT_EQ(1, logCount("qvgui_hotswap: more than 8 GUI dialogs in one frame", since));
}

TEST_F(Hotswap, FullRegistryRefusesThe257thAndItFallsBackByType)
{
	// The GUI start binds the screens' dialogs: count from an empty registry.
	qvguiHotswapInit();
	// One definition more than the registry can hold; the last one is the one to be refused.
	static menudialogdef defs[QVGUI_HOTSWAP_MAX_ENTRIES + 1];
	for (s32 i = 0; i < QVGUI_HOTSWAP_MAX_ENTRIES; i++) {
		defs[i].type = 2;
		ASSERT_EQ(i, qvguiHotswapRegister(&defs[i], s_drawA, "fill"));
	}
	defs[QVGUI_HOTSWAP_MAX_ENTRIES].type = 2;
	const u32 since = sysLogEntryGetSequence();
	EXPECT_EQ(-1, qvguiHotswapRegister(&defs[QVGUI_HOTSWAP_MAX_ENTRIES], s_drawA, "extra"));
	EXPECT_EQ(1, logCount("qvgui_hotswap: Registry full, can't add 'extra'", since));
	// Type fallbacks do not take up registry slots, so this works with a full registry, and the
	// refused definition is drawn by its type.
	qvguiHotswapRegisterType(2, s_drawType2, "type 2");
	qvguiHotswapCheck(&defs[QVGUI_HOTSWAP_MAX_ENTRIES], nullptr, nullptr);
	frame();
	ASSERT_EQ(1u, g_Draws.size());
	EXPECT_EQ("type2", g_Draws[0].fn);
}

TEST_F(Hotswap, DialogPushedThroughTheMenuEngineIsDrawnInTheSameFrame)
{
	menuStageReset();

	// The flags mark the label and the title as plain strings instead of text ids, so no language
	// bank is needed.
	static menuitem items[2] = { menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Go", 0, nullptr),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0) };
	static menudialogdef def{ MENUDIALOGTYPE_DEFAULT, "Title", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr };
	qvguiHotswapRegister(&def, s_drawA, "pushed");
	menuPushDialog(&def);
	ASSERT_NE(g_Menus[0].curdialog, nullptr);
	g_MenuData.count = 1; // as the menu tick counts the players with an open menu

	// The stage render's menu pass, then the GUI pass of the same frame.
	static Gfx s_List[4096]; /* the pass draws backgrounds before the hand-over */
	// The test never calls the check itself: the menu engine's render pass has to queue the
	// dialog, and the frame that follows draws it.
	menuRender(s_List);
	frame();
	ASSERT_EQ(1u, g_Draws.size());
	EXPECT_EQ("A", g_Draws[0].fn);
	EXPECT_EQ(g_Menus[0].curdialog, g_Draws[0].dialog);
	EXPECT_EQ(&g_Menus[0], g_Draws[0].menu);
	EXPECT_EQ(640, g_Draws[0].w);
	EXPECT_EQ(480, g_Draws[0].h);
	frame();
	// The list was not cleared, so a count still at 1 means that the second frame added no draw.
	EXPECT_EQ(1u, g_Draws.size()) << "nothing handed over, nothing drawn";
	menuPopDialog();
	EXPECT_EQ(nullptr, g_Menus[0].curdialog);
	menuStageClear();
}

TEST_F(Hotswap, ToggleOnlyLogs)
{
	const u32 since = sysLogEntryGetSequence();
	// The toggle switches nothing. It writes its message and leaves the queue empty.
	qvguiHotswapToggle();
	EXPECT_EQ(1, logCount("qvgui_hotswap: ImGui menus are permanent (legacy rendering removed)", since));
	EXPECT_FALSE(qvguiHotswapHasQueued());
}

} // namespace
