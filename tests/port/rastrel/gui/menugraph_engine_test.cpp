// The menu graph's steps on the real menu engine and menu pool: pushes,
// sibling switches and pops change the player's dialog stack.
#include "qvgui_fixture.h"

#include "menugraph.h"
#include "menupool.h"

using namespace guitest;

namespace {

// Dialogs of the test's own, each with one item, registered under pool types.
struct Dialog {
	// def points at this object's own items, so a copied or moved Dialog would still refer to the
	// first one's array. The MENUITEMTYPE_END entry closes the list.
	menuitem items[2] = { menuitem(MENUITEMTYPE_SELECTABLE, 0, MENUITEMFLAG_LITERAL_TEXT, "Go", 0, nullptr),
		menuitem(MENUITEMTYPE_END, 0, 0, 0, 0) };
	menudialogdef def{ MENUDIALOGTYPE_DEFAULT, "Title", items, nullptr, MENUDIALOGFLAG_LITERALTITLE, nullptr };
	// Hands out the address of def with no destructor to take it back. The tests hold their
	// dialogs as statics, so the address outlives the test body.
	explicit Dialog(s32 type) { menupoolRegisterDialogdef(&def, type); }
};

s32 s_five(void *)
{
	return 5;
}

class MenuGraphEngine : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		menuStageReset();
	}
	void TearDown() override
	{
		// The sibling test ends with its dialogs still open. Closing them here, before the pool
		// slots are released, keeps them out of the next test.
		func0f0f8120();
		menupoolReleaseAll();
		menuStageClear();
		GuiTest::TearDown();
	}
	static menu &M() { return g_Menus[0]; }
};

TEST_F(MenuGraphEngine, PushThenBackPopsOneDialogAndCloseEndsTheStack)
{
	static Dialog advanced(MENU_TYPE_MP_ADVANCED), handicaps(MENU_TYPE_MP_SETTINGS);
	menuPushDialog(&advanced.def);
	ASSERT_EQ(1, M().depth);
	// Accepted because handicaps was registered under MENU_TYPE_MP_SETTINGS, the type this edge
	// targets.
	EXPECT_EQ(0, menuGraphFirePushDialog(MENU_TYPE_MP_ADVANCED, "handicaps", &handicaps.def));
	ASSERT_EQ(2, M().depth);
	EXPECT_EQ(&handicaps.def, M().curdialog->definition);
	EXPECT_EQ(1, menupoolIsActive(MENU_TYPE_MP_SETTINGS));

	EXPECT_EQ(5, menuGraphFirePopOp(MENU_TYPE_MP_SETTINGS, "back", s_five, nullptr));
	EXPECT_EQ(2, M().depth) << "a failed operation pops nothing";
	EXPECT_EQ(0, menuGraphFirePop(MENU_TYPE_MP_SETTINGS, "back"));
	EXPECT_EQ(1, M().depth);
	EXPECT_EQ(&advanced.def, M().curdialog->definition);

	// The edge is looked up under the type passed in, not the open dialog: the main menu's "close"
	// ends the stack although advanced is on top.
	EXPECT_EQ(0, menuGraphFirePop(MENU_TYPE_MAIN_MENU, "close"));
	EXPECT_EQ(0, M().depth);
	EXPECT_EQ(nullptr, M().curdialog);
	EXPECT_EQ(0, menupoolCountActive());
}

TEST_F(MenuGraphEngine, SiblingSwitchTakesOnlyTheTargetType)
{
	static Dialog pause(MENU_TYPE_SOLO_MISSION_PAUSE), inventory(MENU_TYPE_SOLO_INVENTORY),
		options(MENU_TYPE_SOLO_OPTIONS);
	// Linked before the push, which counts the chain pause, inventory, options as 3 siblings.
	pause.def.nextsibling = &inventory.def;
	inventory.def.nextsibling = &options.def;
	menuPushDialog(&pause.def);
	ASSERT_EQ(&pause.def, M().curdialog->definition);
	ASSERT_EQ(3, M().layers[0].numsiblings);

	EXPECT_EQ(-3, menuGraphFireSwitchSibling(MENU_TYPE_SOLO_MISSION_PAUSE, "inventory", &options.def));
	EXPECT_EQ(&pause.def, M().curdialog->definition) << "nothing switched";
	EXPECT_EQ(0, menuGraphFireSwitchSibling(MENU_TYPE_SOLO_MISSION_PAUSE, "inventory", &inventory.def));
	EXPECT_EQ(&inventory.def, M().curdialog->definition);
	EXPECT_EQ(0, menuGraphFireSwitchSibling(MENU_TYPE_SOLO_INVENTORY, "back", &pause.def));
	EXPECT_EQ(&pause.def, M().curdialog->definition);
}

} // namespace
