// The agent create screen on the headless GUI context over the real menu
// engine, catalog and file manager: the main menu's "Change Agent", then the
// agent list's "New Agent" row opens it, as in the program. The catalog holds
// the test's own bodies and heads; the save folder's EEPROM image starts
// empty, so Create saves the first agent into it. Display names, the
// disabled Create, the name limits, the integrated head, Auto-match, body
// wrap-around, Create and Cancel.
#include "qvgui_fixture.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "args_fixture.h"
#include "assetcatalog.h"
#include "assetcatalog_svc.h"
#include "bootsvc.h"
#include "catalogmgr.h"
#include "fs.h"
#include "game/filemgr.h"
#include "game/gamefile.h"
#include "game/menurender.h"
#include "game/pak.h"
#include "gbi.h"
#include "menugraph.h"
#include "menupool.h"
#include "oscalls.h"
#include "qvgui_agentcreate.h"
#include "qvgui_agentselect.h"
#include "qvgui_bridge.h"
#include "qvgui_mainmenu.h"
#include "system.h"

using namespace guitest;

static std::vector<s32> s_Sounds;

extern "C" void __wrap_menuPlaySound(s32 menusound)
{
	s_Sounds.push_back(menusound);
}

namespace {

TEST(AgentCreateNames, FormatCatalogId)
{
	const struct {
		const char *id, *prefix, *text;
	} cases[] = {
		{ "base:head_vantis_combat", "head_", "Vantis Combat" },
		{ "base:sp_head_12", "head_", "Head 12" },
		{ "mod:sp_body_7", "body_", "Body 7" },
		{ "mod:sp_head_x1", "head_", "X1" },            // special, but not only digits
		{ "base:body_TRENCH_coat", "body_", "Trench Coat" },
		{ "head_no_namespace", "head_", "No Namespace" },
		{ "base:vantis_combat", "body_", "Vantis Combat" }, // no type prefix
		{ "a:b:head_x", "head_", "B:head X" },          // only the first ':' ends the namespace
		{ "base:sp_head_", "head_", "" },
		{ "", "head_", "" },
		{ nullptr, "head_", "" },
	};
	for (const auto &c : cases) {
		char out[64] = "junk";
		formatCatalogId(c.id, c.prefix, out, sizeof(out));
		EXPECT_STREQ(c.text, out) << (c.id ? c.id : "(null)");
	}
	// At most 63 characters, and never past a smaller buffer.
	const std::string longId = "base:head_" + std::string(100, 'a');
	char out[64];
	formatCatalogId(longId.c_str(), "head_", out, sizeof(out));
	EXPECT_EQ(63u, strlen(out));
	char small[6];
	formatCatalogId("base:head_vantis_combat", "head_", small, sizeof(small));
	EXPECT_STREQ("Vanti", small);
}

/* The test's bodies and heads. Body numbers 152 and up are the catalog
 * manager's installed slots, so their records (the complete flag) are the
 * test's own. */
void fillCatalog(void)
{
	assetCatalogInit();
	assetCatalogRegisterHead("base:head_zed", 160, 0);
	assetCatalogRegisterHead("base:head_amber", 161, 0);
	assetCatalogRegisterHead("base:sp_head_3", 162, 0);
	// Sorted: "Ghost Suit", "Mariner", "Vantis Combat"; the catalog order differs.
	asset_entry *vantis = assetCatalogRegisterBody("base:body_vantis_combat", 170, 0, 161, 0);
	asset_entry *mariner = assetCatalogRegisterBody("base:body_mariner", 171, 0, 160, 0);
	asset_entry *ghost = assetCatalogRegisterBody("base:body_ghost_suit", 172, 0, 161, 0);
	for (asset_entry *e : { vantis, mariner, ghost }) {
		e->mp_index = -1;
		body_data_t rec = {};
		rec.unk00_01 = e == ghost; // the ghost suit carries its own head
		catalogManagerRegisterBody(e->id, &rec);
	}
}

class AgentCreate : public GuiTest {
protected:
	void SetUp() override
	{
		GuiTest::SetUp();
		useFreshSaveDir();
		fillCatalog();
		qvguiMenuAgentSelectResetForTests();
		qvguiMenuAgentSelectRegister();
		qvguiMenuAgentCreateResetForTests();
		qvguiMenuAgentCreateRegister();
		qvguiMenuMainMenuResetRegistrationForTests();
		qvguiMenuMainMenuRegister();
		menuStageReset();
		g_PlayersWithControl[0] = 0;
		menupoolReleaseAll();
		memset(&g_PlayerConfigsArray[0].base, 0, sizeof(g_PlayerConfigsArray[0].base));
		s_Sounds.clear();
	}
	void TearDown() override
	{
		while (g_Menus[0].curdialog) {
			menuPopDialog();
		}
		func0f110bf8();
		menupoolReleaseAll();
		menuStageClear();
		m_Args.reset();
		GuiTest::TearDown();
	}
	/* A save folder of the test's own with an empty EEPROM image, as a first start. */
	void useFreshSaveDir(void)
	{
		m_Dir = std::string("agentcreate_fx/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
		ASSERT_EQ(0, system(("rm -rf '" + m_Dir + "' && mkdir -p '" + m_Dir + "'").c_str()));
		char cwd[1024];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		m_Args.reset(new Args({ "--savedir", std::string(cwd) + "/" + m_Dir }));
		fsInit();
		memset(eeprom, 0, sizeof(eeprom));
		eepromPath[0] = '\0';
		eepromLoaded = 0;
		paksInit();
	}
	// One game frame: the menu render pass queues the open dialog, the GUI draws it.
	void tick(void)
	{
		if (g_MenuData.count > 0 || g_Menus[0].curdialog) {
			static Gfx s_List[4096];
			menuRender(s_List);
		}
		frame();
	}
	void tapKey(SDL_Scancode sc)
	{
		amtest::key(sc, true);
		tick();
		amtest::key(sc, false);
		tick();
	}
	void type(const char *text)
	{
		ImGui::GetIO().AddInputCharactersUTF8(text);
		tick();
	}
	void click(const AgentCreateRect &r)
	{
		ASSERT_LT(r.x0, r.x1) << "the control was drawn";
		ImGuiIO &io = ImGui::GetIO();
		io.AddMousePosEvent((r.x0 + r.x1) / 2.0f, (r.y0 + r.y1) / 2.0f);
		tick();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
		tick();
		io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
		tick();
		tick(); // the frame after the press shows its result
	}
	/* Main menu, "Change Agent" over the empty image, Return on "New Agent". */
	void open(void)
	{
		qvguiMainMenuOpenAtView(0, nullptr);
		tick();
		tick();
		ASSERT_EQ(0, menuGraphFirePushDialog(MENU_TYPE_MAIN_MENU, "change_agent", &g_FilemgrFileSelectMenuDialog));
		tick();
		tick();
		ASSERT_EQ(0, g_FileLists[0]->numfiles);
		const u32 since = sysLogEntryGetSequence();
		tapKey(SDL_SCANCODE_RETURN);
		tick();
		ASSERT_EQ(&g_FilemgrEnterNameMenuDialog, current());
		ASSERT_NE(nullptr, ImGui::FindWindowByName("##agent_create"));
		ASSERT_EQ(1, logCount("qvgui_agentcreate: open (3 bodies, 3 heads), name field focused", since));
		s_Sounds.clear();
	}
	const menudialogdef *current(void) const
	{
		return g_Menus[0].curdialog ? g_Menus[0].curdialog->definition : nullptr;
	}
	bool soundPlayed(s32 id) const
	{
		for (s32 s : s_Sounds) {
			if (s == id) {
				return true;
			}
		}
		return false;
	}
	const AgentCreateView &view(void) const { return *agentCreateLastView(); }
	/* The agents of the image, refreshed from the device. */
	std::vector<std::string> agents(void)
	{
		std::vector<std::string> names;
		const s32 n = filelistFindOrCreate(FILETYPE_GAME);
		EXPECT_GE(n, 0);
		g_FileLists[n]->timeuntilupdate = 1;
		filelistsTick();
		for (s32 i = 0; i < g_FileLists[n]->numfiles; i++) {
			char name[11] = {};
			gamefileGetOverview((const u8 *)g_FileLists[n]->files[i].name, name, nullptr, nullptr, nullptr);
			names.push_back(name);
		}
		return names;
	}
	std::string m_Dir;
	std::unique_ptr<Args> m_Args;
};

TEST_F(AgentCreate, ListsAreSortedByDisplayNameAndRebuiltWhenTheCatalogGrows)
{
	open();
	ASSERT_EQ(3, agentCreateBodyCount());
	EXPECT_STREQ("Ghost Suit", getBodyDisplayName(0));
	EXPECT_STREQ("Mariner", getBodyDisplayName(1));
	EXPECT_STREQ("Vantis Combat", getBodyDisplayName(2));
	EXPECT_STREQ("???", getBodyDisplayName(3));
	ASSERT_EQ(3, agentCreateHeadCount());
	EXPECT_STREQ("Amber", getHeadDisplayName(0));
	EXPECT_STREQ("Head 3", getHeadDisplayName(1));
	EXPECT_STREQ("Zed", getHeadDisplayName(2));
	EXPECT_STREQ("Head ???", getHeadDisplayName(-1));
	EXPECT_EQ(1, findBodyIndexById("base:body_mariner"));
	EXPECT_EQ(0, findBodyIndexById("base:body_missing"));
	EXPECT_EQ(0, findHeadIndexById(""));
	EXPECT_EQ(0, findHeadIndexById(nullptr));

	// A body unlocked later (a mod enabled): the next frame lists it in order.
	assetCatalogRegisterBody("mod:body_hazmat", 173, 0, -1, 0)->mp_index = -1;
	tick();
	ASSERT_EQ(4, agentCreateBodyCount());
	EXPECT_STREQ("Hazmat", getBodyDisplayName(1));
	EXPECT_STREQ("Vantis Combat", getBodyDisplayName(3));
}

TEST_F(AgentCreate, CreateStaysDisabledUntilANameIsTyped)
{
	open();
	EXPECT_EQ(0, view().createEnabled);
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_RETURN); // Enter in the empty name field
	click(view().create);
	EXPECT_EQ(&g_FilemgrEnterNameMenuDialog, current());
	EXPECT_EQ(0, logCount("edge=save", since));
	EXPECT_TRUE(s_Sounds.empty()) << "nothing happened, not even a sound";
	EXPECT_TRUE(agents().empty());

	click(view().nameField);
	type("B");
	EXPECT_STREQ("B", agentCreateGetName());
	EXPECT_EQ(1, view().createEnabled);
}

TEST_F(AgentCreate, AFifteenCharacterNameIsCutToTenInTheGameFileOnly)
{
	open();
	type("\xC3\xA9" "AB"); // printable ASCII only
	type("CDEFGHIJKLMNOPQ"); // and 15 characters
	ASSERT_STREQ("ABCDEFGHIJKLMNO", agentCreateGetName());
	tapKey(SDL_SCANCODE_RETURN);
	EXPECT_STREQ("ABCDEFGHIJ", g_GameFile.name);
	EXPECT_STREQ("ABCDEFGHIJKLMN", mpPlayerConfigGetName(0)) << "the configuration keeps 14 of the 15";
	EXPECT_EQ(std::vector<std::string>{ "ABCDEFGHIJ" }, agents());
}

TEST_F(AgentCreate, ABodyWithItsOwnHeadDisablesTheHeadChoice)
{
	open();
	// Ghost Suit first, integrated.
	EXPECT_STREQ("Ghost Suit", view().bodyBox);
	EXPECT_STREQ("(integrated)", view().headBox);
	EXPECT_STREQ("(N/A)", view().headCount);
	EXPECT_EQ(1, view().headDisabled);
	EXPECT_EQ(0, view().autoMatch);
	const s32 head = agentCreateGetSelectedHead();
	click(view().headNext);
	EXPECT_EQ(head, agentCreateGetSelectedHead()) << "a disabled arrow does nothing";
	EXPECT_EQ(0, agentCreateIsHeadOverridden());

	click(view().bodyNext);
	EXPECT_STREQ("Mariner", view().bodyBox);
	EXPECT_STREQ("Zed", view().headBox) << "the body's default head";
	EXPECT_STREQ("(3/3)", view().headCount);
	EXPECT_EQ(0, view().headDisabled);
	EXPECT_TRUE(soundPlayed(2));
}

TEST_F(AgentCreate, SteppingTheHeadOffersAutoMatchBackToTheBodysDefault)
{
	open();
	click(view().bodyNext); // Mariner, default head Zed
	ASSERT_EQ(2, view().autoMatch);
	ASSERT_STREQ("Zed", view().headBox);
	click(view().headNext); // wraps to Amber
	EXPECT_STREQ("Amber", view().headBox);
	EXPECT_STREQ("(1/3)", view().headCount);
	EXPECT_EQ(1, agentCreateIsHeadOverridden());
	EXPECT_EQ(1, view().autoMatch);

	s_Sounds.clear();
	click(view().autoMatchButton);
	EXPECT_STREQ("Zed", view().headBox);
	EXPECT_EQ(0, agentCreateIsHeadOverridden());
	EXPECT_EQ(2, view().autoMatch);
	EXPECT_TRUE(soundPlayed(8));

	// A body change takes the head back to the new body's default, overridden or not.
	click(view().headNext);
	click(view().bodyNext); // Vantis Combat, default head Amber
	EXPECT_STREQ("Amber", view().headBox);
	EXPECT_EQ(0, agentCreateIsHeadOverridden());
}

TEST_F(AgentCreate, PreviousOnTheFirstBodySelectsTheLast)
{
	open();
	ASSERT_EQ(0, agentCreateGetSelectedBody());
	click(view().bodyPrev);
	EXPECT_EQ(2, agentCreateGetSelectedBody());
	EXPECT_STREQ("Vantis Combat", view().bodyBox);
	EXPECT_STREQ("(3/3)", view().bodyCount);
	click(view().bodyNext);
	EXPECT_STREQ("(1/3)", view().bodyCount);
}

TEST_F(AgentCreate, CreateSavesANewAgentWithoutLoadingIt)
{
	open();
	click(view().bodyNext); // Mariner
	click(view().headNext); // Amber, chosen
	click(view().nameField);
	type("BOB");
	const u32 since = sysLogEntryGetSequence();
	click(view().create);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=agent_create edge=save", since));
	EXPECT_EQ(1, logCount("qvgui_agentcreate: Saved new agent 'BOB' body_id=\"base:body_mariner\" "
		"head_id=\"base:head_amber\" (not loaded, requires selection)", since));
	EXPECT_TRUE(soundPlayed(14));
	EXPECT_EQ(&g_FilemgrFileSelectMenuDialog, current()) << "back on the agent list";
	EXPECT_STREQ("base:body_mariner", mpPlayerConfigGetBodyId(0));
	EXPECT_STREQ("base:head_amber", mpPlayerConfigGetHeadId(0));
	EXPECT_STREQ("BOB", mpPlayerConfigGetName(0));
	EXPECT_EQ(std::vector<std::string>{ "BOB" }, agents());
	EXPECT_EQ(0, logCount("edge=load", since)) << "the new agent is not loaded";
	EXPECT_STREQ("", agentCreateGetName()) << "the choice is cleared";

	// Opened again: the look starts from the configuration, the head as chosen.
	tick();
	g_FileLists[0]->timeuntilupdate = 1;
	tick();
	ASSERT_EQ(1, g_FileLists[0]->numfiles);
	tapKey(SDL_SCANCODE_DOWN); // the New Agent row
	tapKey(SDL_SCANCODE_RETURN);
	tick();
	ASSERT_EQ(&g_FilemgrEnterNameMenuDialog, current());
	EXPECT_STREQ("Mariner", view().bodyBox);
	EXPECT_STREQ("Amber", view().headBox);
	EXPECT_EQ(1, agentCreateIsHeadOverridden());
}

TEST_F(AgentCreate, CancelGoesBackWithItsSoundAndKeepsNothing)
{
	open();
	type("EVE");
	click(view().bodyNext);
	const u32 since = sysLogEntryGetSequence();
	tapKey(SDL_SCANCODE_ESCAPE);
	EXPECT_EQ(1, logCount("MENU.GRAPH.FIRE source=agent_create edge=cancel", since));
	EXPECT_TRUE(soundPlayed(13));
	EXPECT_EQ(&g_FilemgrFileSelectMenuDialog, current());
	EXPECT_STREQ("", agentCreateGetName());
	EXPECT_EQ(0, agentCreateGetSelectedBody());
	EXPECT_STREQ("", mpPlayerConfigGetBodyId(0));
	EXPECT_TRUE(agents().empty());
}

} // namespace
