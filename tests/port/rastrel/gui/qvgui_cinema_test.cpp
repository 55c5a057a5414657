// The cinema list on the headless GUI context over the real menu engine:
// the console cinema dialog here carries the test's own list handler (a
// table of scenes in three groups that records what is chosen), and the
// main menu's registration binds the screen to it. Group titles where the
// handler's start indexes put them, the selection's wrap through "Back",
// selecting by accept and by click, and leaving through the graph's pop.
#include "qvgui_fixture.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "qvgui_mainmenu.h"
#include "qvgui_widgets.h"
#include "system.h"

using namespace guitest;

namespace {

struct Drawn {
	std::string text;
	f32 y;
};

std::vector<Drawn> s_Drawn;
std::vector<s32> s_Sounds;
std::vector<s32> s_Selected;
u32 s_Unlocked = 4;
const s32 kStarts[3] = { 0, 2, 9 };
const char *const kTitles[3] = { "Group A", "Group B", "Group C" };
char s_Text[32];

MenuItemHandlerResult testCinemaHandler(s32 operation, struct menuitem *item, union handlerdata *data)
{
	(void)item;
	const u32 i = (u32)data->list.value;
	switch (operation) {
	case MENUOP_GETOPTIONCOUNT: data->list.value = s_Unlocked + 1; break;
	case MENUOP_GETOPTGROUPCOUNT: data->list.value = 3; break;
	case MENUOP_GETOPTIONTEXT:
		if (i == 0) {
			return (MenuItemHandlerResult) "Play All";
		}
		snprintf(s_Text, sizeof(s_Text), "Scene %u", i);
		return (MenuItemHandlerResult)s_Text;
	case MENUOP_GETOPTGROUPTEXT: return i < 3 ? (MenuItemHandlerResult)kTitles[i] : 0;
	case MENUOP_GETGROUPSTARTINDEX: data->list.groupstartindex = i < 3 ? kStarts[i] : 0; break;
	case MENUOP_SET:
		s_Selected.push_back((s32)i);
		menuPopDialog();
		break;
	default: break;
	}
	return 0;
}

menuitem s_Items[] = {
	menuitem(MENUITEMTYPE_LIST, 0, 0, 0, 0, testCinemaHandler),
	menuitem(MENUITEMTYPE_END, 0, 0, 0, 0, nullptr),
};

} // namespace

extern "C" {
menudialogdef g_CinemaMenuDialog = { MENUDIALOGTYPE_DEFAULT, 0, s_Items, nullptr, 0, nullptr };

void __real__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end);
void __wrap__ZN5ImGui15TextUnformattedEPKcS1_(const char *text, const char *end)
{
	s_Drawn.push_back({ end ? std::string(text, end) : std::string(text), ImGui::GetCursorScreenPos().y });
	__real__ZN5ImGui15TextUnformattedEPKcS1_(text, end);
}

void __real_menuPlaySound(s32 menusound);
void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}
}

namespace {

class CinemaList : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		qvguiMenuMainMenuResetRegistrationForTests();
		qvguiMenuMainMenuRegister();
		menuStageReset();
		menupoolReleaseAll();
		s_Unlocked = 4;
		s_Selected.clear();
		s_Sounds.clear();
	}
	void TearDown() override
	{
		menuStageClose();
		GuiTest::TearDown();
	}
	void tick(void)
	{
		s_Drawn.clear();
		menuFrames();
	}
	void tapKey(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	void open(void)
	{
		menuPushRootDialog(&g_CinemaMenuDialog, MENUROOT_MAINMENU);
		s_Pushed = s_Sounds.size();
		tick();
		tick();
		ASSERT_EQ(&g_CinemaMenuDialog, g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr);
	}
	static f32 titleY(const char *title)
	{
		for (const Drawn &d : s_Drawn) {
			if (d.text == title) {
				return d.y;
			}
		}
		return -1.0f;
	}
	size_t s_Pushed = 0; // sounds played up to the push (the menu engine's own)
	static bool closed(void)
	{
		return g_Menus[0].curdialog == nullptr;
	}
};

TEST_F(CinemaList, GroupTitlesStandBeforeTheirFirstSceneAndOnlyForUnlockedOnes)
{
	open();
	EXPECT_EQ(1, countOf(std::vector<s32>(s_Sounds.begin() + (long)s_Pushed, s_Sounds.end()), 1));
	QvguiRecItem all, s1, s2, s3, s4, back;
	ASSERT_TRUE(qvguiItemRecFind("##cinema_list", "Play All", &all));
	ASSERT_TRUE(qvguiItemRecFind("##cinema_list", "Scene 1", &s1));
	ASSERT_TRUE(qvguiItemRecFind("##cinema_list", "Scene 2", &s2));
	ASSERT_TRUE(qvguiItemRecFind("##cinema_list", "Scene 3", &s3));
	ASSERT_TRUE(qvguiItemRecFind("##cinema_list", "Scene 4", &s4));
	ASSERT_TRUE(qvguiItemRecFind("##cinema_list", "Back", &back));
	EXPECT_FALSE(qvguiItemRecFind("##cinema_list", "Scene 5", &back));
	// Group A (start 0) before option 1, Group B (start 2) before option 3; Group C (start 9) is past the last.
	const f32 a = titleY("Group A"), b = titleY("Group B");
	EXPECT_GT(a, all.y1 - 1.0f);
	EXPECT_LT(a, s1.y0);
	EXPECT_GT(b, s2.y1 - 1.0f);
	EXPECT_LT(b, s3.y0);
	EXPECT_LT(titleY("Group C"), 0.0f);
	// The first title has no spacing line above it: it follows Play All by less than Group B follows Scene 2.
	EXPECT_LT(a - all.y1, b - s2.y1);
	// Each entry is 36 x scale tall; its hit box also spans the item spacing.
	EXPECT_NEAR(36.0f * qvguiScaleFactor() + ImGui::GetStyle().ItemSpacing.y, s1.y1 - s1.y0, 1.0f);
}

TEST_F(CinemaList, UpFromTheFirstEntryGoesToBackAndDownFromBackWraps)
{
	open();
	s_Sounds.clear();
	tapKey(SDL_SCANCODE_UP); // Play All -> Back
	EXPECT_EQ(1, countOf(s_Sounds, 2));
	tick();
	tick();
	tapKey(SDL_SCANCODE_DOWN); // Back -> Play All
	tapKey(SDL_SCANCODE_DOWN); // Scene 1
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(std::vector<s32>({ 1 }), s_Selected);
	EXPECT_EQ(1, countOf(s_Sounds, 3));
	EXPECT_TRUE(closed());

	// Down through every entry comes back to Play All.
	s_Selected.clear();
	open();
	for (u32 i = 0; i < s_Unlocked + 2; i++) {
		tapKey(SDL_SCANCODE_DOWN);
	}
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_EQ(std::vector<s32>({ 0 }), s_Selected);
}

TEST_F(CinemaList, AcceptOnBackAndCancelLeaveThroughTheGraph)
{
	const u32 since = sysLogEntryGetSequence();
	open();
	tapKey(SDL_SCANCODE_UP);
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_TRUE(closed());
	EXPECT_TRUE(s_Selected.empty());
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=cinema edge=back", since));

	open();
	s_Sounds.clear();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_TRUE(closed());
	EXPECT_EQ(1, countOf(s_Sounds, 13));
	EXPECT_EQ(2, logCount("MENU.GRAPH.FIRE source=cinema edge=back", since));
}

TEST_F(CinemaList, AClickedSceneIsHandedToTheHandler)
{
	s_Unlocked = 12;
	open();
	ASSERT_TRUE(menuClick("##cinema_list", "Scene 3"));
	EXPECT_EQ(std::vector<s32>({ 3 }), s_Selected);
	EXPECT_TRUE(closed());
}

} // namespace
